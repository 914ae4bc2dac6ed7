// SQLite behind the server. A database name used as a file name must be a plain name, so
// that a connect cannot reach outside the current directory; "file=" names a path itself.
#include "platform/dbserver/sqlite.h"

#include <sqlite3.h>

#include <cstdlib>

#include <cctype>
#include <sstream>

namespace {
bool plainName(const std::string& n) {
  if (n.empty() || n[0] == '.') return false;
  for (unsigned char c : n)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.' && c != '$') return false;
  return true;
}

Answer fail(const std::string& what, sqlite3* db) {
  Answer a;
  a.status = -1;
  a.message = what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string());
  return a;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
}  // namespace

std::string connectionValue(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    std::size_t eq = line.find('=', b);
    if (eq == std::string::npos) continue;
    std::string key = line.substr(b, eq - b);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    if (key != name) continue;
    std::string v = line.substr(eq + 1);
    std::size_t vb = v.find_first_not_of(" \t");
    v = vb == std::string::npos ? std::string() : v.substr(vb);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
    return v;
  }
  return std::string();
}

Answer SqliteBackend::open(const ConnectRequest& req) {
  if (db_) return fail("Database " + req.database + " is already open", nullptr);
  std::string file = connectionValue(req.connection, "file");
  if (file.empty()) {
    if (!plainName(req.database))
      return fail("Database name " + req.database + " cannot name a file; give file=", nullptr);
    file = req.database + ".sqlite";
  }
  bool readOnly = connectionValue(req.connection, "mode") == "ro";
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    Answer a = fail("Cannot open database file " + file, db);
    sqlite3_close(db);
    return a;
  }
  sqlite3_busy_timeout(db, 5000);
  // The schema read makes an unreadable or foreign file fail here, at the connect. No
  // transaction opens here: a write opens one (statements.cpp), a read lasts as long as its
  // statement, so readers never lock writers out. WAL lets a writer commit while others read.
  if (!exec(db, "SELECT count(*) FROM sqlite_master")) {
    Answer a = fail("Cannot open database file " + file, db);
    sqlite3_close(db);
    return a;
  }
  if (!readOnly) exec(db, "PRAGMA journal_mode=WAL");
  db_ = db;
  auto cap = [&](const char* name) {
    std::string v = connectionValue(req.connection, name);
    int n = v.empty() ? 0 : std::atoi(v.c_str());
    return n > 0 ? n : 0;
  };
  fetchRows = cap("fetchrows");
  insertRows = cap("insertrows");
  Answer a;
  a.message = "Connected to " + req.database + " (" + file + ")";
  return a;
}

Answer SqliteBackend::close(bool endTransaction) {
  Answer a;
  a.message = "Disconnected";
  if (!db_) return a;
  if (endTransaction && !sqlite3_get_autocommit(db_)) {
    if (!exec(db_, commitOnDisconnect ? "COMMIT" : "ROLLBACK")) a = fail("Disconnect action failed", db_);
  }
  sqlite3_close(db_);
  db_ = nullptr;
  return a;
}


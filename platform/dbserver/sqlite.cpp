// SQLite behind the server. A database name used as a file name must be a plain name, so
// that a connect cannot reach outside the current directory; "file=" names a path itself.
#include "platform/dbserver/sqlite.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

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

constexpr double kWriterWaitSeconds = 3600;

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The process holding the write lock of a database file: SQLite's write lock byte of its WAL
// index ("-shm", byte 120), else the reserved byte of the file itself; 0 when none is seen.
// Read from /proc/locks: opening and closing the files here would drop this process's own
// locks on them (POSIX locks belong to the process and go with any close of the file).
int lockHolder(const std::string& file) {
  for (const auto& [name, at] : {std::pair<std::string, unsigned long long>{file + "-shm", 120}, {file, 0x40000001}}) {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) continue;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
      if (line.find("->") != std::string::npos) continue;  // a waiter, not a holder
      std::istringstream in(line);
      std::string id, kind, advisory, type, where, from, to;
      long pid = 0;
      if (!(in >> id >> kind >> advisory >> type >> pid >> where >> from >> to) || kind != "POSIX" || type != "WRITE")
        continue;
      unsigned maj = 0, min = 0;
      unsigned long long ino = 0;
      if (std::sscanf(where.c_str(), "%x:%x:%llu", &maj, &min, &ino) != 3 || ino != st.st_ino ||
          maj != major(st.st_dev) || min != minor(st.st_dev) || pid == getpid())
        continue;
      unsigned long long a = std::strtoull(from.c_str(), nullptr, 10);
      unsigned long long b = to == "EOF" ? ~0ULL : std::strtoull(to.c_str(), nullptr, 10);
      if (a <= at && at <= b) return static_cast<int>(pid);
    }
  }
  return 0;
}

// A process's name and its parent, from /proc.
std::string processName(int pid, int* parent = nullptr) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
  if (parent) {
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    rest >> state >> *parent;
  }
  return stat.substr(open + 1, close - open - 1);
}

// The run that holds the write lock: the command whose server holds it, else the holder.
std::string writerRun(const std::string& file) {
  int pid = lockHolder(file);
  if (pid == 0) return "another run";
  int parent = 0;
  std::string name = processName(pid, &parent);
  if (name == "dbserver.exe" || name == "dbserver") {
    std::string run = parent > 1 ? processName(parent) : std::string();
    if (!run.empty()) return run + " (process " + std::to_string(parent) + ")";
  }
  return (name.empty() ? std::string("process") : name) + " (process " + std::to_string(pid) + ")";
}
}  // namespace

int SqliteBackend::waitForWriter(void* self, int count) {
  auto* b = static_cast<SqliteBackend*>(self);
  if (count == 0) {
    b->waitedFrom_ = now();
    b->told_ = false;
  }
  // A server whose starter is gone has no one to wait for.
  if (getppid() != b->starter_) return 0;
  double waited = now() - b->waitedFrom_;
  if (waited > kWriterWaitSeconds) return 0;
  if (!b->told_ && waited >= 1) {
    b->told_ = true;
    std::fprintf(stderr, "Database %s is being written by %s: waiting for its commit\n", b->file_.c_str(),
                 writerRun(b->file_).c_str());
  }
  usleep(count < 20 ? 5000 : 50000);
  return 1;
}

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

int connectionCap(const std::string& text, const char* name) {
  std::string v = connectionValue(text, name);
  int n = v.empty() ? 0 : std::atoi(v.c_str());
  return n > 0 ? n : 0;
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
  file_ = file;
  starter_ = getppid();
  sqlite3_busy_handler(db, &SqliteBackend::waitForWriter, this);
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
  fetchRows = connectionCap(req.connection, "fetchrows");
  insertRows = connectionCap(req.connection, "insertrows");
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


// The test fixture of the database link: the test process is the top processor (message
// owner "GAV") in a fresh directory; at its end every server and named object must be gone.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbms/dbms.h"
#include "dbms/keyed.h"
#include "dbms/stmtarea.h"
#include "dbms/tableload.h"
#include "platform/dbserver/protocol.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/end.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
const std::string kServer = std::string(GAV_BINARY_DIR) + "/bin/dbserver";
const std::string kFake = std::string(GAV_BINARY_DIR) + "/tests/dbfake";
const std::string kChild = std::string(GAV_BINARY_DIR) + "/tests/dbchild";


[[maybe_unused]] bool running(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return false;
  std::size_t c = line.rfind(')');
  return c != std::string::npos && c + 2 < line.size() && line[c + 2] != 'Z';
}

// The named objects of the key that exist.
std::vector<std::string> namedObjects(int32_t key) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(key));
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/dev/shm", ec)) {
    std::string n = e.path().filename().string();
    if (n == std::string("SHM_") + hex || n.rfind(std::string("sem.SEM_") + hex + "_", 0) == 0) found.push_back(n);
  }
  return found;
}

[[maybe_unused]] CsaResult connect(const std::string& db, const std::string& server = kServer, const std::string& conn = "") {
  CsaRequest req;
  CsaResult r = csaMakeRequest(db, server, conn, req);
  return r.status < 0 ? r : dbi_iconnectC(req);
}

// The top processor: message owner "GAV", the link started; at its end every server and
// object of its key must be gone.
class Link : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    gvSetEndThrows(true);
    unsetenv("GAV_DB_PARENT_KEY");
    MESIAM(Field::of("GAV"));
    DBMSREG();
    CALL_SetBase<kBaseDbEvent>(&CsaCheckForCallback);
    CsaInit();
    key_ = csaKey();
  }
  void TearDown() override {
    for (int ch = 0; ch < 5; ++ch)
      if (csaServerPid(ch)) pids_.push_back(csaServerPid(ch));
    CsaShutdown();
    for (pid_t p : pids_) EXPECT_FALSE(running(p)) << "server " << p << " left running";
    EXPECT_TRUE(namedObjects(key_).empty()) << "named objects left";
    gvCallReset();
  }
  void keep(int ch) { pids_.push_back(csaServerPid(ch)); }
  // Opens a statement on "parcels": its area, or the failure's status.
  int32_t open(const std::string& sql) {
    char name[32] = "parcels";
    return dbi_openC(name, sql.c_str()).status;
  }
  TempDir dir_;
  InDir in_{dir_.path()};
  int32_t key_ = 0;
  std::vector<pid_t> pids_;
};

// The top processor connected to the "parcels" database of dbserver on channel 0.
class ParcelsLink : public Link {
 protected:
  void SetUp() override {
    Link::SetUp();
    CsaResult r = connect("parcels");
    ASSERT_EQ(r.status, 0) << r.message;
    keep(0);
  }
};

// "id name" of the current row of a cursor of "select id, name ...".
[[maybe_unused]] std::string idNameRow(int32_t a) { return dbiValueText(a, 0) + " " + dbiValueText(a, 1); }
// Stores an id and a name into the current row and marks it changed, as the value entries do.
[[maybe_unused]] void setIdName(int32_t a, int32_t id, const char* name) {
  CsaColumnView c0, c1;
  ASSERT_TRUE(dbiColumn(a, 0, c0) && dbiColumn(a, 1, c1));
  std::size_t r = static_cast<std::size_t>(dbiCurrentRow(a));
  csa::put32(dbiSegment(), c0.buffer + c0.stride * r, id);
  csa::put16(dbiSegment(), c0.nulls + 2 * r, 0);
  csa::putText(dbiSegment(), c1.buffer + c1.stride * r, c1.stride, name);
  csa::put16(dbiSegment(), c1.nulls + 2 * r, 0);
  dbiRecord(a).pending = 1;
}

// Keyed cursors of the database `db` on its table w (K bigint, NAME varchar(400)) holding
// the row (5000000000, kWideName): a number key beyond 32 bits and a text key of 300
// characters each find the row, read whole, and the key is set to 6000000000 and committed.
// One line per step: its status and what it read.
const std::string kWideName = std::string(299, 'w') + "e";
[[maybe_unused]] std::string wideKeys(const char* db) {
  std::string out;
  char b[160];
  int32_t id = -1, st = 0, got = 0;
  double v = 0;
  Chars<400> t;
  DBICOP(id, Field::of(db), Field::of("w"), Field::of("K"), 1, 2, Field::of(""), st);
  out += "open " + std::to_string(st) + "\n";
  DBICFT(5000000000.0, id, st, Field::of(""));
  DBICGV(v, id, 0, got, t);
  std::snprintf(b, sizeof b, "number key %d %.0f\n", st, v);
  out += b;
  DBICPV(6000000000.0, id, 0, st, Field::of(""));
  DBICWR(id, got);
  std::snprintf(b, sizeof b, "set %d %d\n", st, got);
  out += b;
  DBICEN(id);
  DBICOP(id, Field::of(db), Field::of("w"), Field::of("NAME"), 2, 1, Field::of(""), st);
  DBICFT(0, id, st, Field::of(kWideName));
  DBICGV(v, id, 0, got, t);
  std::snprintf(b, sizeof b, "text key %d %.0f\n", st, v);
  out += b;
  DBICGV(v, id, 1, got, t);
  out += "name " + std::string(t.str() == kWideName ? "whole" : "cut " + std::to_string(t.str().size())) + "\n";
  DBICEN(id);
  DBICMT(Field::of(db), st);
  return out;
}
[[maybe_unused]] const char* kWideKeysSeen = "open 0\nnumber key 0 5000000000\nset 0 0\ntext key 0 6000000000\nname whole\n";

// Output of the sqlite3 program on the file for the SQL.
[[maybe_unused]] std::string runSqlite(const fs::path& file, const std::string& sql = "PRAGMA integrity_check") {
  std::string cmd = "sqlite3 '" + file.string() + "' '" + sql + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char buf[256];
  std::string out;
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// Loads three rows into the table "$X#Y@Z.AAT" (the attribute table of a coverage named
// "$x#y@z", quoted as the database store names it) whose items are the reserved words ORDER,
// FROM and USER and the coverage's "$X#Y@Z#": the load's status (0 when every step succeeded).
[[maybe_unused]] int32_t loadReservedNames(const char* database) {
  DBITBG(Field::of("\"$X#Y@Z.AAT\""));
  struct Item {
    const char* name;
    int32_t type, width;
  };
  const Item items[] = {{"ORDER", 3, 5}, {"FROM", 2, 8}, {"USER", 6, 8}, {"$X#Y@Z#", 5, 4}};
  for (const Item& it : items)
    DBITCO(Field::of(it.name), it.type, it.width, -1, Field::of(""), Field::of(""), Field::of(""));
  DBITEN(Field::of(""));
  int32_t st = -1, id = 0;
  DBITCR(Field::of(database), st);
  if (st != 0) return st;
  DBITIP(id, Field::of(database), st);
  if (st != 0) return st;
  for (int r = 1; r <= 3; ++r) {
    std::string from = "from" + std::to_string(r);
    DBITIV(id, 1, std::array<int32_t, 5>{0, 5, 3, -1, 5}, r * 10.0, Field::of(""));
    DBITIV(id, 2, std::array<int32_t, 5>{1, 8, 2, -1, 8}, 0.0, Field::of(from));
    DBITIV(id, 3, std::array<int32_t, 5>{2, 8, 6, 2, 18}, r + 0.25, Field::of(""));
    DBITIV(id, 4, std::array<int32_t, 5>{3, 4, 5, -1, 10}, r, Field::of(""));
    DBITIX(id, st);
    if (st != 0) return st;
  }
  DBITLE(id, st);
  return st;
}
}  // namespace

// Keyed cursors on dbserver: opening checks of the key column, the update form, positioning,
// stepping, reading and setting values, and the rows written, deleted and added as sqlite3
// then shows them; names that are not identifiers are refused.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "dbms/keyed.h"
#include "dbms/stmtarea.h"
#include "tests/dblink/linkfixture.h"

namespace {
class Keyed : public Link {
 protected:
  void SetUp() override {
    log_ = (fs::current_path() / "statements.log").string();
    setenv("GAV_DBSERVER_LOG", log_.c_str(), 1);
    Link::SetUp();
    ASSERT_EQ(connect("parcels").status, 0);
    keep(0);
    for (const char* sql : {"create table t(K integer, NAME char(20), WHEN_ date)", "create table x(a integer)",
                            "insert into t values(1, 'one', '2024-01-01')", "insert into t values(2, 'two', '2024-01-02')",
                            "insert into t values(2, 'deux', '2024-01-03')", "commit work"})
      run(sql);
  }
  void TearDown() override {
    Link::TearDown();
    unsetenv("GAV_DBSERVER_LOG");
  }
  void run(const char* sql) {
    char db[32] = "parcels";
    CsaResult r = dbi_openC(db, sql);
    ASSERT_GE(r.status, 0) << sql << ": " << r.message;
    dbi_icloseC(r.status);
  }
  int32_t open(const char* table, const char* key, int32_t kind, int32_t mode, int32_t& st) {
    int32_t id = -1;
    DBICOP(id, Field::of("parcels"), Field::of(table), Field::of(key), kind, mode, Field::of(""), st);
    return id;
  }
  static bool allFree() {
    for (int a = 0; a < 10; ++a)
      if (dbiAreaState(a) == 100) return false;
    return true;
  }
  std::string value(int32_t id, int32_t col) {
    double v = 0;
    int32_t st = 0;
    Chars<64> t;
    DBICGV(v, id, col, st, t);
    return col == 0 ? std::to_string(static_cast<int>(v)) : t.str();
  }
  std::string log_;
};
}  // namespace

TEST_F(Keyed, OpeningChecksTheKeyColumnAndBuildsTheUpdateForm) {
  int32_t st = 0;
  open("t", "MISSING", 1, 1, st);
  EXPECT_EQ(st, -5);
  EXPECT_TRUE(allFree());
  open("t", "NAME", 1, 1, st);
  EXPECT_EQ(st, -5);
  open("t", "WHEN_", 2, 1, st);
  EXPECT_EQ(st, -5);
  EXPECT_TRUE(allFree());
  int32_t id = open("t", "K", 1, 2, st);
  ASSERT_EQ(st, 0);
  std::ifstream f(log_);
  std::string l, last;
  while (std::getline(f, l)) last = l;
  EXPECT_EQ(last, "select * from t where K = ?K for update of K,NAME,WHEN_");
  std::array<int32_t, 5> w{};
  MessageCapture cap;
  DBICCL(id, Field::of("name"), w, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Column name not found")) << cap.text();
  DBICCL(id, Field::of("NAME"), w, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(w, (std::array<int32_t, 5>{1, 20, 2, -1, 20}));
  Chars<8> q;
  DBICQO(id, 2, q, st);
  EXPECT_EQ(q.str(), "3");
  DBICEN(id);
  EXPECT_TRUE(allFree());
  // Names that are not identifiers never reach a statement.
  open("t; drop table x", "K", 1, 1, st);
  EXPECT_EQ(st, -3);
  open("t", "K = 1 or 1", 1, 1, st);
  EXPECT_EQ(st, -3);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from sqlite_master where name = \"x\""), "1\n");
}

TEST_F(Keyed, PositionStepReadAndChangeRows) {
  int32_t st = 0;
  int32_t id = open("t", "K", 1, 1, st);
  ASSERT_EQ(st, 0);
  // A value set before the first positioning changes nothing.
  DBICPV(5, id, 1, st, Field::of("early"));
  EXPECT_EQ(st, -1);
  DBICFT(9, id, st, Field::of(""));
  EXPECT_EQ(st, 100);
  DBICFT(2, id, st, Field::of(""));
  ASSERT_EQ(st, 0);
  EXPECT_EQ(value(id, 1), "two");
  DBICNX(id, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(value(id, 1), "deux");
  DBICNX(id, st);
  EXPECT_EQ(st, -10);
  // Write, delete and add: key 1 renamed with a text cut to the column, one key-2 row deleted,
  // a row added under key 7.
  DBICFT(1, id, st, Field::of(""));
  ASSERT_EQ(st, 0);
  DBICPV(0, id, 1, st, Field::of("abcdefghijklmnopqrstuvwxyz1234"));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(value(id, 1), "abcdefghijklmnopqrst");
  DBICWR(id, st);
  EXPECT_EQ(st, 0);
  DBICFT(2, id, st, Field::of(""));
  DBICDL(id, st);
  EXPECT_EQ(st, 0);
  DBICAD(id, 7, Field::of(""), st);
  EXPECT_EQ(st, 0);
  DBICPV(0, id, 1, st, Field::of("seven"));
  DBICEN(id);
  int32_t ok = 0;
  DBICMT(Field::of("parcels"), ok);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select K, NAME from t order by K, NAME"),
            "1|abcdefghijklmnopqrst\n2|deux\n7|seven\n");
}

// Keys and values of a bigint column keep their 64 bits, a text key of 300 characters goes
// whole to the select, and so does a range bound.
TEST_F(Keyed, WideKeysAndBoundsGoWhole) {
  run("create table w(K bigint, NAME varchar(400))");
  run(("insert into w values(5000000000, '" + kWideName + "')").c_str());
  run("commit work");
  EXPECT_EQ(wideKeys("parcels"), kWideKeysSeen);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select K, length(NAME) from w"), "6000000000|300\n");
  int32_t st = 0;
  int32_t id = open("w", "NAME", 2, 1, st);
  ASSERT_EQ(st, 0);
  DBICCH(id, 400 * 4, 4, 1, st);
  ASSERT_EQ(st, 0);
  int32_t h = 0;
  std::array<int32_t, 3> item{0, 400, 2};
  const std::string low = std::string(299, 'w') + "a";
  DBICRG(id, 0, 0, Field::of(kWideName), Field::of(low), h, 2, item, st);
  std::ifstream f(log_);
  std::string l, last;
  while (std::getline(f, l))
    if (l.rfind("select", 0) == 0) last = l;
  EXPECT_EQ(last, "select * from w where NAME >= '" + low + "' and NAME <= '" + kWideName + "'");
  DBICEN(id);
}

// Row caches of key ranges on dbserver: the range statements in the statement log, the rows
// answered from the cache, the refusals of DBICCH, and a selection collected from one table
// filtering the range of another as a sqlite3 join of the same file does.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dbms/keyed.h"
#include "dbms/stmtarea.h"
#include "platform/gvbase/hashtab.h"
#include "tests/dblink/linkfixture.h"

namespace {
class Ranges : public Link {
 protected:
  void SetUp() override {
    log_ = (fs::current_path() / "statements.log").string();
    setenv("GAV_DBSERVER_LOG", log_.c_str(), 1);
    Link::SetUp();
    ASSERT_EQ(connect("parcels").status, 0);
    keep(0);
    run("create table n(K integer, NAME char(20), AREA float)");
    for (int k = 1; k <= 30; ++k)
      run(("insert into n values(" + std::to_string(k) + ", 'p" + std::to_string(k) + "', " + std::to_string(k * 1.5) +
           ")").c_str());
    for (const char* sql :
         {"create table s(NAME char(20), K integer)", "insert into s values('Abel', 1)", "insert into s values('Baker', 2)",
          "insert into s values('Hill', 3)", "insert into s values('O''Brien', 4)", "insert into s values('Zed', 5)",
          "create table d(WHEN_ date, K integer)", "insert into d values('2024-01-01', 1)",
          "create table x(a integer)", "commit work"})
      run(sql);
  }
  void TearDown() override {
    for (int32_t h : hashes_) HSHCLS(h);
    Link::TearDown();
    unsetenv("GAV_DBSERVER_LOG");
  }
  void run(const char* sql) {
    char db[32] = "parcels";
    CsaResult r = dbi_openC(db, sql);
    ASSERT_GE(r.status, 0) << sql << ": " << r.message;
    dbi_icloseC(r.status);
  }
  int32_t open(const char* table, const char* key, int32_t kind, int32_t mode, int32_t& st, const char* where = "") {
    int32_t id = -1;
    DBICOP(id, Field::of("parcels"), Field::of(table), Field::of(key), kind, mode, Field::of(where), st);
    return id;
  }
  void column(int32_t id, const char* name) {
    std::array<int32_t, 5> w{};
    int32_t st = 0;
    DBICCL(id, Field::of(name), w, st);
    ASSERT_EQ(st, 0) << name;
  }
  // A caller's hash table of keys for the ranges that ask HSHFUN.
  int32_t keys(int32_t keylen, const std::vector<std::string>& list) {
    int32_t h = 0, st = 0;
    HSHOPN(Field::of("keys"), 4, 1, keylen, keylen, 100, h, st);
    EXPECT_EQ(st, 0);
    for (const std::string& k : list) {
      std::vector<char> rec(static_cast<std::size_t>(keylen), ' ');
      std::memcpy(rec.data(), k.data(), std::min(k.size(), rec.size()));
      int32_t found = 0;
      HSHFUN(h, rec, 0, found, st);
    }
    hashes_.push_back(h);
    return h;
  }
  static std::string number(double v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
  }
  std::string lastStatement() {
    std::ifstream f(log_);
    std::string l, last;
    while (std::getline(f, l))
      if (l.rfind("select", 0) == 0) last = l;
    return last;
  }
  int32_t range(int32_t& id, double hi, double lo, const char* H, const char* L, int32_t hash, int32_t kind,
                std::array<int32_t, 3> item = {0, 8, 1}) {
    int32_t st = 0;
    DBICRG(id, hi, lo, Field::of(H), Field::of(L), hash, kind, item, st);
    return st;
  }
  std::string text(int32_t id, int32_t col) {
    double v = 0;
    int32_t st = 0;
    Chars<64> t;
    DBICGV(v, id, col, st, t);
    return t.str();
  }
  double num(int32_t id, int32_t col) {
    double v = 0;
    int32_t st = 0;
    Chars<64> t;
    DBICGV(v, id, col, st, t);
    return v;
  }
  std::string log_;
  std::vector<int32_t> hashes_;
};
}  // namespace

TEST_F(Ranges, NumberRangeIsBoundedAndAnsweredFromTheCache) {
  int32_t st = 0;
  int32_t id = open("n", "K", 1, 1, st);
  ASSERT_EQ(st, 0);
  column(id, "NAME");
  DBICCH(id, 8 * 40, 40, 1, st);
  ASSERT_EQ(st, 0);
  std::vector<std::string> wanted;
  for (int k = 10; k <= 20; k += 2) wanted.push_back(number(k));
  int32_t h = keys(8, wanted);
  ASSERT_EQ(range(id, 20, 10, "", "", h, 2), 0);
  EXPECT_EQ(lastStatement(), "select * from n where K > 9.000000 and K < 21.000000");
  DBICFT(14, id, st, Field::of(""));
  ASSERT_EQ(st, 0);
  EXPECT_EQ(text(id, 1), "p14");
  EXPECT_DOUBLE_EQ(num(id, 0), 14);
  DBICFT(13, id, st, Field::of(""));  // in the range but not kept
  EXPECT_EQ(st, -1);
  // Stepping from the first kept key visits the other five, then ends.
  DBICFT(10, id, st, Field::of(""));
  ASSERT_EQ(st, 0);
  int steps = 0;
  for (DBICNX(id, st); st == 0; DBICNX(id, st)) ++steps;
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(st, -10);
  // The search hands back the item's value of the found row.
  double key = 16;
  Chars<24> t;
  std::array<int32_t, 3> item{1, 20, 2};
  DBICSR(id, key, t, item, 2, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(t.str(), "p16");
  key = 17;
  DBICSR(id, key, t, item, 2, st);
  EXPECT_EQ(st, -1);
  // A second cache on the range's cursor is refused.
  DBICCH(id, 8, 1, 1, st);
  EXPECT_EQ(st, -1);
  DBICEN(id);
  for (int a = 0; a < 10; ++a) EXPECT_NE(dbiAreaState(a), 100);
  // A count arrives as the number it is, though SQLite types it as a text.
  EXPECT_EQ(dbi_icountC("parcels", "select count(*) from n"), 30);
  EXPECT_EQ(dbi_icountC("parcels", "select count(*) from n where K > 25"), 5);
  // A counted cache sizes itself by a count of the range first.
  id = open("n", "K", 1, 1, st);
  ASSERT_EQ(st, 0);
  column(id, "NAME");
  DBICCH(id, 8, 1, 2, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(range(id, 20, 10, "", "", h, 2), 0);
  std::ifstream f(log_);
  std::string l, all;
  while (std::getline(f, l)) all += l + "\n";
  EXPECT_NE(all.find("select count(*) from n  where K > 9.000000 and K < 21.000000\n"), std::string::npos);
  DBICFT(20, id, st, Field::of(""));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(text(id, 1), "p20");
  DBICEN(id);
}

TEST_F(Ranges, TextAndDateKeysAndRefusals) {
  int32_t st = 0;
  int32_t h = keys(20, {"Abel", "Baker", "Hill", "O'Brien", "Zed"});
  struct Case {
    const char *high, *low, *clause;
    std::vector<std::string> found, missing;
  };
  for (const Case& c : {Case{"H", "", "select * from s where NAME <= 'H'", {"Abel", "Baker"}, {"Hill", "Zed"}},
                        Case{"", "", "select * from s", {"Abel", "Zed", "O'Brien"}, {}},
                        Case{"O'Brien", "Hill", "select * from s where NAME >= 'Hill' and NAME <= 'O''Brien'",
                             {"Hill", "O'Brien"}, {"Abel", "Zed"}}}) {
    int32_t id = open("s", "NAME", 2, 1, st);
    ASSERT_EQ(st, 0);
    column(id, "K");
    DBICCH(id, 20 * 10, 10, 1, st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(range(id, 0, 0, c.high, c.low, h, 2), 0) << c.clause;
    EXPECT_EQ(lastStatement(), c.clause);
    for (const std::string& k : c.found) {
      DBICFT(0, id, st, Field::of(k));
      EXPECT_EQ(st, 0) << c.clause << " " << k;
    }
    for (const std::string& k : c.missing) {
      DBICFT(0, id, st, Field::of(k));
      EXPECT_EQ(st, -1) << c.clause << " " << k;
    }
    DBICFT(0, id, st, Field::of("O'Brien"));
    if (st == 0) {
      EXPECT_DOUBLE_EQ(num(id, 1), 4);
    }
    DBICEN(id);
  }
  // A date key gets no clause.
  int32_t id = open("d", "WHEN_", 1, 1, st);
  ASSERT_EQ(st, 0);
  DBICCH(id, 8, 1, 1, st);
  ASSERT_EQ(st, 0);
  range(id, 1e9, 0, "", "", keys(8, {}), 2);
  EXPECT_EQ(lastStatement(), "select * from d");
  DBICEN(id);
  // An update cursor, and a row count below 1, are refused.
  id = open("n", "K", 1, 2, st);
  ASSERT_EQ(st, 0);
  DBICCH(id, 8, 1, 1, st);
  EXPECT_EQ(st, -1);
  DBICEN(id);
  id = open("n", "K", 1, 1, st);
  DBICCH(id, 8, 0, 1, st);
  EXPECT_EQ(st, -1);
  DBICEN(id);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from sqlite_master where name = \"x\""), "1\n");
}

TEST_F(Ranges, SelectionFromOneTableFiltersTheRangeOfAnother) {
  for (const char* sql : {"create table a(ID integer, X integer)", "create table b(X integer, LABEL char(10))"}) run(sql);
  for (int i = 1; i <= 12; ++i) run(("insert into a values(" + std::to_string(i) + ", " + std::to_string(i * 3 % 17 + 5) + ")").c_str());
  for (int x = 0; x <= 40; ++x) run(("insert into b values(" + std::to_string(x) + ", 'b" + std::to_string(x) + "')").c_str());
  run("commit work");
  int32_t st = 0;
  int32_t a = open("a", "ID", 1, 1, st);
  ASSERT_EQ(st, 0);
  column(a, "X");
  DBICCH(a, 8 * 20, 20, 3, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(range(a, 0, 0, "", "", 0, 3, {1, 8, 1}), 0);
  EXPECT_EQ(lastStatement(), "select ID,X from a");
  int32_t b = open("b", "X", 1, 1, st);
  ASSERT_EQ(st, 0);
  column(b, "LABEL");
  DBICCH(b, 8 * 50, 50, 1, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(range(b, 0, 0, "", "", 0, 1), 0);
  // Bounded by the lowest and highest X collected.
  std::string lo = runSqlite("parcels.sqlite", "select min(X) - 1 from a"),
              hi = runSqlite("parcels.sqlite", "select max(X) + 1 from a");
  lo.pop_back();
  hi.pop_back();
  EXPECT_EQ(lastStatement(), "select * from b where X > " + lo + ".000000 and X < " + hi + ".000000");
  std::string kept;
  for (int x = -5; x <= 45; ++x) {
    DBICFT(x, b, st, Field::of(""));
    if (st == 0) kept += std::to_string(static_cast<int>(num(b, 0))) + "|" + text(b, 1) + "\n";
  }
  std::string join = runSqlite("parcels.sqlite",
                               "select distinct b.X, b.LABEL from b join a on a.X = b.X order by b.X");
  EXPECT_EQ(kept, join);
  EXPECT_NE(join, "");
  DBICEN(a);
  DBICEN(b);
}

// The caches of keyed cursors and ranges are scratch tables under TMPDIR. A TMPDIR below
// directories with capitals (a user's /home/Ann/Survey) keeps them working: only the tables' own
// names are lower case. Each case runs again in a process of its own under such a directory.
TEST(RangeCaches, WorkUnderAScratchDirectoryWithCapitals) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "Ann" / "Survey";
  fs::create_directories(dir);
  for (const char* test : {"Keyed.WideKeysAndBoundsGoWhole", "Ranges.NumberRangeIsBoundedAndAnsweredFromTheCache",
                           "Ranges.TextAndDateKeysAndRefusals", "Ranges.SelectionFromOneTableFiltersTheRangeOfAnother"})
    EXPECT_EQ(rerunTestsUnder(test, dir), 0) << test;
}

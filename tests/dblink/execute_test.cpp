// SQL execution, access tests, listings, describes, connection facts and value queries on
// dbserver, with sqlite3 reading the same file where it can tell what the rows hold.
#include <gtest/gtest.h>

#include <string>

#include "dbms/dbms.h"
#include "dbms/execute.h"
#include "dbms/stmtarea.h"
#include "platform/gvbase/strcase.h"
#include "tests/dblink/linkfixture.h"

namespace {
// Each test runs on the "parcels" database that ParcelsLink connects on channel 0, and checks both
// what the call-backs return and the text dbserver wrote to its statement log. A select run
// through exec leaves its statement area open under the returned id, so the test must close it
// with DBIXCL before allFree can hold.
class Execute : public ParcelsLink {
 protected:
  void SetUp() override {
    log_ = (fs::current_path() / "statements.log").string();
    // The variable must be set before ParcelsLink::SetUp, which connects and so starts the server:
    // a child process gets its environment at its start.
    setenv("GAV_DBSERVER_LOG", log_.c_str(), 1);
    ParcelsLink::SetUp();
  }
  void TearDown() override {
    ParcelsLink::TearDown();
    // Cleared once the server has ended, so that later tests in the same process start theirs
    // without a log.
    unsetenv("GAV_DBSERVER_LOG");
  }
  // Returns the status: 0 for a statement that is done, 100 for a select left open, -1 for a
  // refusal. The outputs are preset to values that show when the call did not write them.
  int32_t exec(const std::string& sql, int32_t& id, int32_t& count) {
    int32_t st = -99;
    id = -1;
    count = -1;
    DBMSEXECUTE(id, Field::of("parcels"), Field::of(sql), count, st);
    return st;
  }
  // Drops the id, so a select that succeeds here could not be closed afterwards; it suits other
  // statements and expected refusals.
  int32_t exec(const std::string& sql) {
    int32_t id, count;
    return exec(sql, id, count);
  }
  // Work must be committed before runSqlite, a separate process, can see it. A failed ASSERT
  // leaves only this helper, not the calling test.
  void commit() {
    int32_t st = -1;
    DBICMT(Field::of("parcels"), st);
    ASSERT_EQ(st, 0);
  }
  // Rereads the whole log on each call and gives its last line, or an empty string when there is
  // none.
  std::string lastLogged() {
    std::ifstream f(log_);
    std::string l, last;
    while (std::getline(f, l)) last = l;
    return last;
  }
  // Covers areas 0 to 9, taking state 100 as in use.
  static bool allFree() {
    for (int a = 0; a < 10; ++a)
      if (dbiAreaState(a) == 100) return false;
    return true;
  }
  std::string log_;
};
using gvtext::trim;
}  // namespace

TEST_F(Execute, StatementsAreSentAsTheyMustBeAndSelectsPrintWhatSqlite3Prints) {
  MessageCapture cap;
  ASSERT_EQ(exec("create table t(K integer, NAME varchar(20), R double, A decimal(8,2))"), 0);
  EXPECT_TRUE(cap.has("DBMSEXECUTE successful")) << cap.text();
  // Statements other than selects are logged in square brackets, with letters outside quotes made
  // lower case; the insert below shows that quoted 'ABC' keeps its case.
  EXPECT_EQ(lastLogged(), "[create table t(k integer, name varchar(20), r double, a decimal(8,2))]");
  // The statement log holds the data: only its owner may read it.
  EXPECT_EQ(fs::status(log_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(exec("INSERT INTO T VALUES(1, 'ABC', 2.5, 3.14)"), 0);
  EXPECT_EQ(lastLogged(), "[insert into t values(1, 'ABC', 2.5, 3.14)]");
  ASSERT_EQ(exec("insert into t values(2, 'O''Hara', -0.125, -7.25)"), 0);
  cap.clear();
  ASSERT_EQ(exec("update t set R = R * 2 where K = 2"), 0);
  EXPECT_TRUE(cap.has("DBMSEXECUTE successful")) << cap.text();
  EXPECT_EQ(lastLogged(), "[update t set r = r * 2 where k = 2]");
  commit();

  int32_t id = -1, count = -1;
  ASSERT_EQ(exec("  \t SELECT K, NAME, R, A FROM T ORDER BY K", id, count), 100);
  EXPECT_EQ(count, 4);
  // A select is logged without brackets and with one blank added in front: the two blanks before
  // the tab have become three.
  EXPECT_EQ(lastLogged(), "   \t select k, name, r, a from t order by k");
  std::string ours;
  int32_t st = -9;
  while (DBIXNX(id, st) == 0) {
    for (int32_t c = 0; c < count; ++c) {
      Chars<80> line;
      // With 1 the line holds just the value; trimmed and joined by "|", the rows take the form
      // sqlite3 prints. With 0, as further down, the column name comes first and the text is
      // quoted and padded.
      int32_t plain = 1;
      DBIXFM(id, c, plain, line);
      ours += (c ? "|" : "") + trim(line.str());
    }
    ours += "\n";
  }
  EXPECT_EQ(st, 100);
  DBIXCL(id);
  EXPECT_TRUE(allFree());
  EXPECT_EQ(ours, runSqlite("parcels.sqlite", "select K, NAME, R, A from t order by K"));
  // Guards against an empty match: with no rows on our side and no output from sqlite3, the
  // comparison above would pass as well.
  EXPECT_NE(ours.find("ABC"), std::string::npos);

  // The labelled form of one column.
  ASSERT_EQ(exec("select NAME from t where K = 1", id, count), 100);
  ASSERT_EQ(DBIXNX(id, st), 0);
  Chars<80> line;
  int32_t labelled = 0;
  DBIXFM(id, 0, labelled, line);
  EXPECT_EQ(line.str(), "  name            'ABC                 '");
  DBIXCL(id);
}

TEST_F(Execute, RefusedStatementsGiveMinusOne) {
  ASSERT_EQ(exec("create table t(K integer)"), 0);
  MessageCapture cap;
  int32_t id = -1, count = -1;
  EXPECT_EQ(exec("select * from t where K = ?K", id, count), -1);
  EXPECT_TRUE(cap.has("Parameterized statement not allowed")) << cap.text();
  EXPECT_EQ(exec("delete from t where K = ?K"), -1);
  EXPECT_TRUE(allFree());
  cap.clear();
  for (const char* blank : {"", "   ", " \t "}) {
    EXPECT_EQ(exec(blank), -1);
    EXPECT_TRUE(cap.has("Invalid SQL statement")) << cap.text();
  }
  cap.clear();
  const std::string head = "select * from t where K in (";
  // The head has 28 characters, so 4064 digits and the closing bracket make exactly 4093. The
  // later statement with 4065 digits has 4094 and is refused. Status 100 comes back although t is
  // empty: it reports an open select, not a row found.
  std::string longest = head + std::string(4093 - head.size() - 1, '1') + ")";
  ASSERT_EQ(longest.size(), 4093u);
  EXPECT_EQ(exec(longest, id, count), 100);
  DBIXCL(id);
  EXPECT_EQ(exec(longest + "   ", id, count), 100) << "trailing blanks are not part of it";
  DBIXCL(id);
  EXPECT_EQ(exec(head + std::string(4093 - head.size(), '1') + ")"), -1);
  EXPECT_TRUE(cap.has("SQL statement longer than 4093 characters refused")) << cap.text();
  cap.clear();
  EXPECT_EQ(exec("drop table nosuch"), -1);
  EXPECT_TRUE(cap.has("no such table")) << cap.text();
  EXPECT_TRUE(allFree());
}

TEST_F(Execute, AccessTestsAndTheArchiveRegistry) {
  ASSERT_EQ(exec("create table parcel(K integer, OWNER char(20))"), 0);
  ASSERT_EQ(exec("create table x(a integer)"), 0);
  int32_t st = -99;
  auto access = [&](const char* table, const char* cols, const char* mode, const char* where) {
    DBIACC(Field::of("parcels"), Field::of(table), Field::of(cols), Field::of(mode), Field::of(where), st);
    return st;
  };
  EXPECT_EQ(access("parcel", "K,OWNER", "R", ""), 0);
  EXPECT_EQ(lastLogged(), "select K,OWNER from parcel");
  // A condition is appended as a where clause; the empty one before left the clause out
  // altogether.
  EXPECT_EQ(access("parcel", "*", "R", "K > 0"), 0);
  EXPECT_EQ(lastLogged(), "select * from parcel where K > 0");
  // In mode "RW" a condition makes the difference: with one the server gets a VAULT request and
  // the status is 1, without one it is 0.
  EXPECT_EQ(access("parcel", "K", "RW", "K > 0"), 1);
  EXPECT_EQ(lastLogged(), "VAULT parcel");
  EXPECT_EQ(access("parcel", "K", "RW", ""), 0);
  MessageCapture cap;
  EXPECT_EQ(access("nosuch", "*", "R", ""), -3);
  EXPECT_TRUE(cap.has("no such table")) << cap.text();

  ASSERT_EQ(exec("create table vault_registry(name text)"), 0);
  // The name is stored in upper case and still matches the table "parcel" below, while x, which is
  // not registered, keeps status 1.
  ASSERT_EQ(exec("insert into vault_registry values('PARCEL')"), 0);
  EXPECT_EQ(access("x", "a", "RW", "a = 1"), 1);
  cap.clear();
  EXPECT_EQ(access("parcel", "K", "RW", "K > 0"), -7);
  EXPECT_TRUE(cap.has("parcel is a registered Vaultix table.")) << cap.text();
  EXPECT_EQ(access("parcel", "K", "R", ""), 0) << "reading a registered table is allowed";

  // Names go into the statement only when they are plain names; the where clause is the
  // caller's condition.
  cap.clear();
  EXPECT_EQ(access("x; drop table parcel", "*", "R", ""), -1);
  EXPECT_EQ(access("x", "a from parcel --", "R", ""), -1);
  EXPECT_TRUE(cap.has("Table or column name refused: not a plain name")) << cap.text();
  // Committed first so that sqlite3 would see a dropped table: it would then print an error
  // instead of the count 0.
  commit();
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from parcel"), "0\n");
  EXPECT_TRUE(allFree());
}

TEST_F(Execute, ListingsDescribesAndConnections) {
  for (const char* t : {"alpha", "bravo", "charlie", "delta"})
    ASSERT_EQ(exec(std::string("create table ") + t + "(CITY char(10), Z zoned(8,2), N integer not null)"), 0);
  int32_t count = 0, st = -9;
  Chars<64> list;
  DBILTB(Field::of("parcels"), Field::of("*"), list, count, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(list.str(), "alpha,bravo,charlie,delta");
  EXPECT_EQ(count, 4);
  DBILTB(Field::of("parcels"), Field::of("main"), list, count, st);
  EXPECT_EQ(list.str(), "alpha,bravo,charlie,delta");
  // An owner without tables is not an error: the status stays 0 and the count is 0.
  DBILTB(Field::of("parcels"), Field::of("other"), list, count, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 0);
  Chars<20> shortList;
  DBILTB(Field::of("parcels"), Field::of("*"), shortList, count, st);
  // Three names take 19 of the 20 characters, which leaves no room for the dots, so the list stops
  // after two; the count covers just the names listed.
  EXPECT_EQ(shortList.str(), "alpha,bravo...");
  EXPECT_EQ(count, 2);
  MessageCapture cap;
  DBILTB(Field::of("parcels"), Field::of("main' or '1"), list, count, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("not a plain name")) << cap.text();

  int32_t id = -1;
  DBILOP(id, Field::of("parcels"), Field::of("alpha"), count, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(count, 3);
  Chars<80> line;
  DBILFM(id, 0, line);
  EXPECT_EQ(line.str(), "city                             10      CHAR         YES");
  DBILFM(id, 2, line);
  EXPECT_EQ(line.str(), "n                                        INTEGER      NO");
  DBILCL(id);
  DBILOP(id, Field::of("parcels"), Field::of("nosuch"), count, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(count, 0);

  DBIDOP(id, Field::of("parcels"), Field::of("alpha"), count, st);
  ASSERT_EQ(st, 0);
  Chars<32> name;
  int32_t len, type, width, decimals, out;
  DBIDCO(id, 0, name, len, type, width, decimals, out, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(name.str() + " " + std::to_string(len) + " " + std::to_string(type) + " " + std::to_string(width) + " " +
                std::to_string(decimals) + " " + std::to_string(out),
            "city 4 9 11 0 11");
  // The zoned column has a type the describe does not know: the status is still 0, but all five
  // numbers are 0 and a message is given.
  cap.clear();
  DBIDCO(id, 1, name, len, type, width, decimals, out, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::vector<int32_t>({len, type, width, decimals, out}), std::vector<int32_t>(5, 0));
  EXPECT_TRUE(cap.has("Unknown data type.")) << cap.text();
  DBIDCO(id, 2, name, len, type, width, decimals, out, st);
  EXPECT_EQ(std::vector<int32_t>({len, type, width, decimals, out}), std::vector<int32_t>({1, 8, 4, 0, 11}));
  DBIDCO(id, 3, name, len, type, width, decimals, out, st);
  EXPECT_EQ(st, -1);
  // DBIDCN counts columns from 1, so 3 is "n"; DBIDCO counts from 0, where "n" is 2 and 3 is out
  // of range.
  DBIDCN(id, 3, name);
  EXPECT_EQ(name.str(), "n");
  DBIDCL(id);
  EXPECT_TRUE(allFree());

  ASSERT_EQ(connect("roads").status, 1);
  // Records the second server's process too, so that TearDown checks that it has ended.
  keep(1);
  int32_t number = -1;
  Chars<200> text;
  DBIDBI(Field::of("*"), number, text, st);
  EXPECT_EQ(st, 0);
  // For "*" the number is how many databases are connected; for a single name below, "roads" gives
  // 0.
  EXPECT_EQ(number, 2);
  EXPECT_EQ(text.str(), "parcels,roads");
  DBIDBI(Field::of("roads"), number, text, st);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(text.str(), "roads," + kServer + ",");
  cap.clear();
  DBIDBI(Field::of("nosuch"), number, text, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(text.str(), "");
  EXPECT_TRUE(cap.has("No such database name")) << cap.text();
}

TEST_F(Execute, SingleValues) {
  ASSERT_EQ(exec("create table v(K integer, R double, C char(6), D date)"), 0);
  ASSERT_EQ(exec("insert into v values(1, null, null, null)"), 0);
  ASSERT_EQ(exec("insert into v values(2, 2.5, 'Oslo', '2024-02-29')"), 0);
  int32_t id = -1, st = -9;
  auto values = [&](const char* column, const char* where) {
    DBIVOP(id, Field::of("parcels"), Field::of("v"), Field::of(column), 0, Field::of(where), st);
    EXPECT_EQ(st, 0);
    std::string got;
    for (;;) {
      double value = -1;
      // The presets show which output a fetch writes. A number leaves the text as "kept", a text
      // sets the value to 0, and a null gives 0 with the text untouched, so these two outputs
      // alone do not tell a null number from a zero.
      Chars<16> text("kept");
      DBIVGT(value, id, st, text);
      if (st != 0) break;
      got += std::to_string(value) + ":" + text.str() + ";";
    }
    EXPECT_EQ(st, 100);
    DBIVCL(id);
    return got;
  };
  EXPECT_EQ(values("R", "K > 0 order by K"), "0.000000:kept;2.500000:kept;");
  EXPECT_EQ(values("C", "K > 0 order by K"), "0.000000:kept;0.000000:Oslo;");
  // A date arrives as a number, year * 10000 + month * 100 + day: 20240000 + 200 + 29 = 20240229.
  EXPECT_EQ(values("D", "K = 2"), "20240229.000000:kept;");
  EXPECT_EQ(values("K", "K = 3"), "");
  MessageCapture cap;
  // The column argument takes one plain name, so a list of two is refused at the open and no area
  // stays in use.
  DBIVOP(id, Field::of("parcels"), Field::of("v"), Field::of("K, R"), 0, Field::of("1 = 1"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("not a plain name")) << cap.text();
  EXPECT_TRUE(allFree());
}

// Statements on dbserver through the statement areas: the ten areas, the 999 answer, column
// descriptions from real tables, rows in blocks, parameters, control statements, a cursor
// left open across a disconnect, and an out-of-bounds server answer.
#include <gtest/gtest.h>

#include <string>

#include "dbms/dbms.h"
#include "dbms/stmtarea.h"
#include "dbms/tableload.h"
#include "platform/gvfeat/session.h"
#include "tests/dblink/linkfixture.h"

namespace {
// open leaves its area in use, so a test that counts on area numbers has to close what it opened
// before; run closes at once. A status below 0 is a failure, and from 0 up it is the area.
class Statements : public ParcelsLink {
 protected:
  // Opens a statement on the database: its area, or the failure's status.
  int32_t open(const std::string& sql, const char* db = "parcels") {
    char name[32];
    std::snprintf(name, sizeof name, "%s", db);
    CsaResult r = dbi_openC(name, sql.c_str());
    last_ = r.message;
    return r.status;
  }
  // Runs a statement without rows and closes it.
  void run(const std::string& sql) {
    int32_t a = open(sql);
    ASSERT_GE(a, 0) << sql << ": " << last_;
    dbi_icloseC(a);
  }
  std::string last_;
};
}  // namespace

TEST_F(Statements, TenAreasThenNoneAndA999FreesTheChannelsAreas) {
  run("create table t(a integer)");
  // Areas are handed out from the lowest free number, and run has given its own back, so the ten
  // selects get 0 to 9 in order.
  std::vector<int32_t> open10;
  for (int i = 0; i < 10; ++i) open10.push_back(open("select a from t"));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(open10[static_cast<std::size_t>(i)], i);
  CsaResult none = dbi_iallocC();
  EXPECT_EQ(none.status, -1);
  EXPECT_STREQ(none.message, "There are no table channels available");
  EXPECT_EQ(open("select a from t"), -1);
  EXPECT_EQ(last_, "There are no table channels available");

  // A commit in one of the areas drops every statement of the channel: all ten are freed and
  // the drop is reported, as others were open.
  dbi_ifreeC(9);
  MessageCapture cap;
  CsaResult r = dbi_iexecC(0, 9, "commit work");
  EXPECT_EQ(r.status, 0) << r.message;
  for (int a = 0; a < 10; ++a) EXPECT_EQ(dbiAreaState(a), 101) << a;
  EXPECT_TRUE(cap.has("closed by commit")) << cap.text();

  // With only its own statement open nothing is reported.
  int32_t a = open("select a from t");
  cap.clear();
  r = dbi_iexecC(0, a, "commit work");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
}

TEST_F(Statements, DescribesRealColumnsAsTabloItems) {
  run("create table p(id integer not null, area decimal(10,0), rate decimal(10,2), owner char(20),"
      " note varchar(40), born date, x double precision, s smallint, f smallfloat, m money, t tinyint)");
  int32_t a = open("select id, area, rate, owner, note, born, x, s, f, m, t from p");
  ASSERT_GE(a, 0) << last_;
  // 500 is a select without parameters; one with a parameter gives 501. A select from one table is
  // updatable here even without a for update clause, and a row id column follows the eleven named
  // ones.
  EXPECT_EQ(dbiStatementKind(a), 500);
  EXPECT_EQ(dbiUpdatable(a), 1);
  EXPECT_EQ(dbiColumnCount(a, true), 11);
  EXPECT_EQ(dbiColumnCount(a, false), 12);  // the row id after the named columns
  // decimal(10,0) is type 3 and 10 + 1 wide, decimal(10,2) type 4 and 10 + 2 wide but printed in
  // 14. Decimals of -1 mean the type has none. A char or varchar prints at its own width.
  const struct {
    const char* name;
    int32_t width, type, decimals, output;
  } want[] = {{"ID", 4, 5, -1, 10},  {"AREA", 11, 3, -1, 11}, {"RATE", 12, 4, 2, 14}, {"OWNER", 20, 2, -1, 20},
              {"NOTE", 40, 2, -1, 40}, {"BORN", 8, 1, -1, 10}, {"X", 8, 6, 5, 18},    {"S", 2, 5, -1, 5},
              {"F", 4, 6, 3, 12},    {"M", 18, 4, 2, 20},     {"T", 2, 5, -1, 5}};
  for (int c = 0; c < 11; ++c) {
    char name[32];
    int32_t d[5];
    CsaResult r = dbi_idescC(a, c, name, d);
    ASSERT_EQ(r.status, 0) << c;
    const auto& w = want[c];
    EXPECT_STREQ(name, w.name);
    EXPECT_EQ(d[0], c);
    EXPECT_EQ(d[1], w.width) << w.name;
    EXPECT_EQ(d[2], w.type) << w.name;
    EXPECT_EQ(d[3], w.decimals) << w.name;
    EXPECT_EQ(d[4], w.output) << w.name;
  }
  // The view shows the server's own codes, where a negative type marks a nullable column. The
  // width of a decimal carries its precision in the high byte: 10 * 256 = 2560.
  CsaColumnView id, area;
  ASSERT_TRUE(dbiColumn(a, 0, id));
  ASSERT_TRUE(dbiColumn(a, 1, area));
  EXPECT_EQ(id.type, 8);      // not null
  EXPECT_EQ(area.type, -3);   // nullable
  EXPECT_EQ(area.width, 2560);
  char name[32];
  int32_t d[5];
  EXPECT_EQ(dbi_idescC(a, 12, name, d).status, -1);
  dbi_icloseC(a);
}

TEST_F(Statements, IntegersBeyondFourBytesFailTheFetchInsteadOfBeingCut) {
  // A user column and a row id (an integer primary key) past the 4-byte range.
  run("create table big(pin integer primary key, n integer)");
  // 4294967297 is 2^32 + 1 and would turn into 1 if it were cut to 4 bytes.
  run("insert into big values (7, 1), (8, 4294967297)");
  int32_t a = open("select n from big order by pin");
  ASSERT_GE(a, 0) << last_;
  // The large value is in the second row, yet the first fetch fails: rows arrive in blocks, and
  // one value that does not fit fails the block. The message counts columns from 1.
  CsaResult r = dbi_inextC(a);
  EXPECT_LT(r.status, 0) << r.message;
  EXPECT_NE(std::string(r.message).find("4294967297 of column 1 does not fit a 4-byte integer"), std::string::npos)
      << r.message;
  dbi_icloseC(a);
  // With this value back in range only the row id can fail. In SQLite an integer primary key is
  // the row id itself, and 5000000007 is beyond 2147483647. The id is fetched along with n
  // although pin is not selected.
  run("update big set n = 2 where pin = 8");
  run("insert into big values (5000000007, 3)");
  int32_t u = open("select n from big where pin > 7 for update of n");
  ASSERT_GE(u, 0) << last_;
  r = dbi_inextC(u);
  EXPECT_LT(r.status, 0) << r.message;
  EXPECT_NE(std::string(r.message).find("(row id)"), std::string::npos) << r.message;
  dbi_icloseC(u);
  // A table with its own column named rowid is read only.
  run("create table own(rowid integer, n integer)");
  // The table's own column hides SQLite's row id, and with 1 in both rows it could not tell them
  // apart. The open still succeeds, but the rows are not updatable.
  run("insert into own values (1, 10), (1, 20)");
  int32_t o = open("select n from own for update of n");
  ASSERT_GE(o, 0) << last_;
  EXPECT_EQ(dbiUpdatable(o), 0);
  dbi_icloseC(o);
}

TEST_F(Statements, RowsComeInBlocksWithNullsParametersAndRowIds) {
  run("create table r(id integer, name varchar(10), born date)");
  run("insert into r values (1, 'one', '1997-03-05'), (2, NULL, NULL)");
  // The ids 1 to 1198 become 3 to 1200, so with the two rows above the table has 1200 rows and
  // each id equals its place in the order.
  run("insert into r select id + 2, 'n' || id, NULL from (with recursive c(id) as (select 1 union all "
      "select id + 1 from c where id < 1198) select id from c)");
  int32_t a = open("SELECT id, name, born FROM r ORDER BY id FOR UPDATE OF name");
  ASSERT_GE(a, 0) << last_;
  int rows = 0;
  bool sawMore = false;
  for (;;) {
    CsaResult n = dbi_inextC(a);
    if (n.status == 100) break;
    ASSERT_EQ(n.status, 0) << n.message;
    // 101 means that more is still to come from the server. It has to turn up at least once, or
    // the passage from one block to the next would go untested.
    if (dbiRecord(a).fetchStatus == 101) sawMore = true;
    ++rows;
    if (rows == 1) {
      EXPECT_EQ(dbiValueText(a, 0), "1");
      EXPECT_EQ(dbiValueText(a, 1), "one");
      EXPECT_EQ(dbiValueText(a, 2), "19970305");
      EXPECT_EQ(dbiValueText(a, 3), "1");  // the row id
    } else if (rows == 2) {
      EXPECT_EQ(dbiValueText(a, 1), "NULL");
      EXPECT_EQ(dbiValueText(a, 2), "NULL");
    }
    // Holds for each row, so a row lost, doubled or out of order at a block boundary is caught
    // where it happens.
    EXPECT_EQ(dbiValueText(a, 0), std::to_string(rows));
  }
  EXPECT_EQ(rows, 1200);
  EXPECT_TRUE(sawMore);
  dbi_icloseC(a);

  int32_t q = open("select name from r where id = ?wanted");
  ASSERT_GE(q, 0) << last_;
  EXPECT_EQ(dbiStatementKind(q), 501);
  dbi_icloseC(q);
  int32_t u = open("update r set name = ?name where id = ?id");
  ASSERT_GE(u, 0) << last_;
  EXPECT_EQ(dbiStatementKind(u), 521);
  dbi_icloseC(u);
  int32_t j = open("select a.id from r a, r b where a.id = b.id");
  ASSERT_GE(j, 0) << last_;
  EXPECT_EQ(dbiUpdatable(j), 0);
  EXPECT_EQ(dbiColumnCount(j, false), 1);
  dbi_icloseC(j);
  EXPECT_EQ(open("select x from nowhere"), -3);
  EXPECT_NE(last_.find("no such table"), std::string::npos) << last_;
}

TEST_F(Statements, ControlStatementsAndTheDisconnectAction) {
  run("create table c(a integer)");
  run("insert into c values (1)");
  int32_t st = 0;
  // The name is matched without regard to case. The commit makes the first row permanent, while
  // the second stays pending; type 1 with option 1 below then has the disconnect roll it back.
  DBICMT(Field::of("PARCELS"), st);
  EXPECT_EQ(st, 0);
  run("insert into c values (2)");
  int32_t type = 1, option = 1;
  DBICTL(Field::of("parcels"), type, option, st);
  EXPECT_EQ(st, 0);
  {
    // A bad option stops the walk over the databases at the first, before any lookup.
    MessageCapture cap;
    int32_t bad = 2;
    DBICTA(type, bad, st);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(cap.lines().size(), 1u) << cap.text();
    // The verb is checked before the name: both are wrong here, and the verb decides the message
    // and the -1. With a good verb the lookup is reached and the unknown name gives -3.
    int32_t other = 4, zero = 0;
    DBICTL(Field::of("nosuch"), other, zero, st);
    EXPECT_EQ(st, -1);
    EXPECT_TRUE(cap.has("Invalid control verb (dbi_idbsctC).")) << cap.text();
    int32_t one = 1;
    DBICTL(Field::of("nosuch"), one, zero, st);
    EXPECT_EQ(st, -3);
    EXPECT_TRUE(cap.has("No such database name")) << cap.text();
  }
  DBIDIS(Field::of("parcels"));
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlite3 is not installed";
  // The second row was rolled back by the disconnect action.
  EXPECT_EQ(runSqlite(dir_.path() / "parcels.sqlite", "select a from c"), "1\n");
}

TEST_F(Statements, ACursorLeftOpenAcrossADisconnectIsNoLongerValid) {
  run("create table k(a integer)");
  run("insert into k values (7)");
  int32_t a = open("select a from k");
  // Area 0 belongs to channel 0, which roads takes over below. The fetch has to notice that the
  // connection is another one, or it would ask roads for a cursor it never opened.
  ASSERT_EQ(a, 0);
  DBIDIS(Field::of("parcels"));
  ASSERT_EQ(connect("roads").status, 0);  // takes channel 0 again
  keep(0);
  CsaResult n = dbi_inextC(a);
  EXPECT_EQ(n.status, -1);
  EXPECT_STREQ(n.message, "Scan cursor is no longer valid.");
  EXPECT_EQ(dbiRecord(a).cursorState, 1005);
}

TEST_F(Statements, AnAnswerOutsideTheSegmentIsRefused) {
  // parcels holds channel 0, so this connection is channel 1. The failed open must also give area
  // 0 back, or each bad answer would use up one of the ten areas.
  ASSERT_EQ(connect("bad", kFake, "fake=badblock\n").status, 1);
  keep(1);
  char name[32] = "bad";
  CsaResult r = dbi_openC(name, "select 1");
  EXPECT_EQ(r.status, -3);
  EXPECT_STREQ(r.message, "Invalid server answer");
  EXPECT_EQ(dbiAreaState(0), 101);
}

TEST_F(Statements, EveryIdReachesItsRoutineThroughTheCallTable) {
  gvCallReset();
  DBMSREG();
  // The pairs need no order. The loop checks that each id yields its routine; the ids from 16 up
  // must then be exactly 16 to 62, so one left out or listed twice here fails as well.
  const std::pair<int32_t, CallFn> ids[] = {
      {5, gvAsCall(&CsaInitCb)}, {6, gvAsCall(&CsaAttachParent)}, {7, gvAsCall(&CsaShutdownCb)},
      {8, gvAsCall(&DBICON)},    {9, gvAsCall(&DBIDIS)},          {10, gvAsCall(&DBICMA)},
      {11, gvAsCall(&DBIRBA)},   {12, gvAsCall(&DBIRBK)},         {13, gvAsCall(&DBICMT)},
      {14, gvAsCall(&DBICTA)},   {15, gvAsCall(&DBICTL)},         {22, gvAsCall(&DBITBG)},
      {23, gvAsCall(&DBITCO)},   {24, gvAsCall(&DBITEN)},         {25, gvAsCall(&DBITCR)},
      {26, gvAsCall(&DBITDR)},   {27, gvAsCall(&DBITIP)},         {28, gvAsCall(&DBITIV)},
      {29, gvAsCall(&DBITIX)},   {30, gvAsCall(&DBITLE)},         {45, gvAsCall(&DBIDRP)},
      {46, gvAsCall(&DBICOP)},   {47, gvAsCall(&DBICCL)},         {48, gvAsCall(&DBICQO)},
      {49, gvAsCall(&DBICCH)},   {50, gvAsCall(&DBICSR)},         {51, gvAsCall(&DBICRG)},
      {52, gvAsCall(&DBICFT)},   {53, gvAsCall(&DBICNX)},         {54, gvAsCall(&DBICWR)},
      {55, gvAsCall(&DBICDL)},   {56, gvAsCall(&DBICAD)},         {57, gvAsCall(&DBICGV)},
      {58, gvAsCall(&DBICPV)},   {59, gvAsCall(&DBICEN)},         {16, gvAsCall(&DBIQOP)},
      {17, gvAsCall(&DBIQCD)},   {18, gvAsCall(&DBIQBL)},         {19, gvAsCall(&DBIQNX)},
      {20, gvAsCall(&DBIQVL)},   {21, gvAsCall(&DBIQCL)},         {31, gvAsCall(&DBIACC)},
      {32, gvAsCall(&DBMSEXECUTE)}, {33, gvAsCall(&DBIXNX)},      {34, gvAsCall(&DBIXFM)},
      {35, gvAsCall(&DBIXCL)},   {36, gvAsCall(&DBILOP)},         {37, gvAsCall(&DBILFM)},
      {38, gvAsCall(&DBILCL)},   {39, gvAsCall(&DBIDCO)},         {40, gvAsCall(&DBIDOP)},
      {41, gvAsCall(&DBIDCN)},   {42, gvAsCall(&DBIDCL)},         {43, gvAsCall(&DBIDBI)},
      {44, gvAsCall(&DBILTB)},   {60, gvAsCall(&DBIVCL)},         {61, gvAsCall(&DBIVGT)},
      {62, gvAsCall(&DBIVOP)}};
  std::vector<int32_t> seen;
  for (const auto& [id, fn] : ids) {
    EXPECT_EQ(CALL_GetCall(FEAT_Call(id), id), fn) << id;
    if (id >= 16) seen.push_back(id);
  }
  std::sort(seen.begin(), seen.end());
  std::vector<int32_t> all;
  for (int32_t i = 16; i <= 62; ++i) all.push_back(i);
  EXPECT_EQ(seen, all);
  CALL_SetBase<kBaseDbEvent>(&CsaCheckForCallback);
}

TEST_F(Statements, CommitOfEveryDatabaseReportsOneSkippedForWantOfAnArea) {
  ASSERT_EQ(connect("roads").status, 1);
  keep(1);
  run("create table z(a integer)");
  std::vector<int32_t> areas;
  // All ten areas go to parcels, so neither database can get one for its commit. Both are skipped
  // with a message, and the open selects stay as they were, in state 100.
  for (int i = 0; i < 10; ++i) areas.push_back(open("select a from z"));
  MessageCapture cap;
  DBICMA();
  EXPECT_TRUE(cap.has("No free statement area: parcels skipped")) << cap.text();
  EXPECT_TRUE(cap.has("No free statement area: roads skipped")) << cap.text();
  for (int32_t a : areas) EXPECT_EQ(dbiAreaState(a), 100);
  // With one area free the rollback runs on both; on parcels it drops the nine statements
  // still open there, which is reported.
  dbi_icloseC(areas[0]);
  cap.clear();
  DBIRBA();
  EXPECT_FALSE(cap.has("skipped")) << cap.text();
  EXPECT_TRUE(cap.has("9 open statement(s) closed by rollback")) << cap.text();
  for (int32_t a : areas) EXPECT_EQ(dbiAreaState(a), 101);
}

TEST_F(Statements, ConnectTextsAreJoinedIntoTheConnectionText) {
  std::string texts;
  // DBICON reads count fields of 320 characters each: the name, the server, then the connection
  // lines, which are joined with line ends. The name is put in lower case, and the facts show the
  // password as asterisks.
  for (const char* t : {"Survey", kServer.c_str(), "file=survey.db", "user=gis", "password=x"}) {
    std::string f(t);
    f.resize(320, ' ');
    texts += f;
  }
  int32_t count = 5, st = -99;
  DBICON(Field::of(texts), count, st);
  EXPECT_EQ(st, 0);
  keep(1);
  CsaResult facts = CsaChannelFacts(1);
  EXPECT_EQ(std::string(facts.message), "survey," + kServer + ",file=survey.db\nuser=gis\npassword=********\n");
  EXPECT_TRUE(fs::exists(dir_.path() / "survey.db"));
  MessageCapture cap;
  // Two fields are enough to reach the name check, which refuses with -5 as survey is already
  // connected.
  count = 2;
  DBICON(Field::of(texts), count, st);
  EXPECT_EQ(st, -5);
  EXPECT_TRUE(cap.has("Server identifier already in use.")) << cap.text();
  // DBIDIS has no status argument, so the message is how the failure shows.
  DBIDIS(Field::of("nosuch"));
  EXPECT_TRUE(cap.has("Disconnect FAILED - No such database name")) << cap.text();
}

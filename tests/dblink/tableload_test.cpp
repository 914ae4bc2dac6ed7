// Table creation and loading in an external database on dbserver: the definition texts, the
// load in batches of the server's capacity seen in the statement log and by sqlite3, a load
// that loses a batch rolled back whole, and the value encodings.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "dbms/stmtarea.h"
#include "dbms/tableload.h"
#include "platform/gvfeat/session.h"
#include "platform/gvbase/datetext.h"
#include "tests/dblink/linkfixture.h"

// The table entries have their own signatures: another entry's does not fit their slots.
static_assert(!SlotAccepts<FeatCalls, kFeatDbTableBegin, decltype(&DBIQCL)>);
static_assert(SlotAccepts<FeatCalls, kFeatDbInsertValue, decltype(&DBITIV)>);
static_assert(!SlotAccepts<FeatCalls, kFeatDbLoadEnd, decltype(&DBITIV)>);

namespace {
struct Col {
  const char* item;
  int32_t type, width, decimals;
  const char* dbms = "";
  const char* typeText = "";
  const char* extra = "";
};

void define(const char* table, std::initializer_list<Col> cols, const char* storage = "") {
  DBITBG(Field::of(table));
  for (const Col& c : cols)
    DBITCO(Field::of(c.item), c.type, c.width, c.decimals, Field::of(c.dbms), Field::of(c.typeText), Field::of(c.extra));
  DBITEN(Field::of(storage));
}

class TableLoad : public Link {
 protected:
  void SetUp() override {
    log_ = (fs::current_path() / "statements.log").string();
    setenv("GAV_DBSERVER_LOG", log_.c_str(), 1);
    Link::SetUp();
    CsaResult r = connect("parcels", kServer, "insertrows=100");
    ASSERT_EQ(r.status, 0) << r.message;
    keep(0);
  }
  void TearDown() override {
    Link::TearDown();
    unsetenv("GAV_DBSERVER_LOG");
  }
  std::vector<std::string> logLines() {
    std::ifstream f(log_);
    std::vector<std::string> out;
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
  }
  // Loads rows 1..n of PARCELS-like tables: AREA r * 1.5, NAME "P<r>", CODE from code(r).
  template <class F>
  std::vector<int32_t> load(int32_t id, int n, F code) {
    std::vector<int32_t> statuses;
    const std::array<int32_t, 5> area{1, 8, 6, -1, 18}, name{2, 20, 2, -1, 20}, cd{3, 4, 3, -1, 5};
    for (int r = 1; r <= n; ++r) {
      std::string nm = std::to_string(r);
      nm.insert(nm.begin(), 'P');
      DBITIV(id, 1, area, r * 1.5, Field::of(""));
      DBITIV(id, 2, name, 0.0, Field::of(nm));
      DBITIV(id, 3, cd, code(r), Field::of(""));
      int32_t st = 0;
      DBITIX(id, st);
      statuses.push_back(st);
    }
    return statuses;
  }
  std::string log_;
};
}  // namespace

TEST(TableDefinition, TextsOfTheColumnTypes) {
  define("PARCELS", {{"AREA", 6, 8, -1}, {"NAME", 2, 20, -1}, {"CODE", 3, 4, -1}});
  EXPECT_STREQ(dbiCreateText(), "create table \"PARCELS\" (\"AREA\" double precision,\"NAME\" char(20),\"CODE\" smallint)");
  EXPECT_STREQ(dbiInsertText(), "insert into  \"PARCELS\" (\"AREA\",\"NAME\",\"CODE\") values(?AREA,?NAME,?CODE)");
  // Every name is quoted: reserved words and names with "#", "@", "$" stay names; a parameter
  // that is no plain name is quoted too.
  define("\"$X#Y@Z.AAT\"", {{"ORDER", 3, 5, -1}, {"$X#Y@Z#", 5, 4, -1}});
  EXPECT_STREQ(dbiCreateText(), "create table \"$X#Y@Z.AAT\" (\"ORDER\" integer,\"$X#Y@Z#\" integer)");
  EXPECT_STREQ(dbiInsertText(), "insert into  \"$X#Y@Z.AAT\" (\"ORDER\",\"$X#Y@Z#\") values(?ORDER,?\"$X#Y@Z#\")");
  struct Case {
    Col col;
    const char* clause;
  } cases[] = {
      {{"ELEV-M", 6, 4, 3}, "\"ELEV_M\" smallfloat"},
      {{"ELEV-M", 6, 4, 3, "ElevM"}, "\"ElevM\" smallfloat"},
      {{"A", 4, 8, 2}, "\"A\" decimal(7,2)"},
      {{"A", 4, 8, 0}, "\"A\" decimal(8,0)"},
      {{"A", 3, 5, -1}, "\"A\" integer"},
      {{"A", 5, 2, -1}, "\"A\" smallint"},
      {{"A", 5, 4, -1}, "\"A\" integer"},
      {{"A", 1, 8, -1}, "\"A\" date"},
      {{"W", 2, 20, -1, "", "IsoDateTime"}, "\"W\" IsoDateTime(20)"},
      {{"W", 2, 20, -1, "", "IsoDateTime", "not null"}, "\"W\" IsoDateTime(20) not null"},
      {{"W", 2, 20, -1, "", "varchar(8)", "not null"}, "\"W\" varchar(8) not null"},
      {{"W", 2, 20, -1, "", "", "not null"}, "\"W\" char(20)"},
  };
  for (const auto& c : cases) {
    define("T", {c.col});
    EXPECT_EQ(std::string(dbiCreateText()), std::string("create table \"T\" (") + c.clause + ")") << c.clause;
  }
  define("T", {});
  EXPECT_STREQ(dbiCreateText(), "create table \"T\" )");
  EXPECT_STREQ(dbiInsertText(), "insert into  \"T\" ) values)");
  // The storage clause is one quoted text, inner quotes doubled.
  define("T", {{"A", 3, 5, -1}}, "in dbspace2");
  EXPECT_STREQ(dbiCreateText(), "create table \"T\" (\"A\" integer) 'in dbspace2'");
  define("T", {{"A", 3, 5, -1}}, "x' ; drop table T; '");
  EXPECT_STREQ(dbiCreateText(), "create table \"T\" (\"A\" integer) 'x'' ; drop table T; '''");
}

// Items named with reserved words and a coverage's "$X#Y@Z#" are created and loaded; sqlite3
// reads the columns by their names.
TEST_F(TableLoad, ReservedWordsAndCoverageNamesAreColumnNames) {
  ASSERT_EQ(loadReservedNames("parcels"), 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select \"ORDER\", \"FROM\", \"USER\", \"$X#Y@Z#\" from \"$X#Y@Z.AAT\" order by rowid"),
            "10|from1|1.25|1\n20|from2|2.25|2\n30|from3|3.25|3\n");
}

TEST_F(TableLoad, ParcelsGoOutInBatchesOfTheCapacityAndAreCommitted) {
  define("PARCELS", {{"AREA", 6, 8, -1}, {"NAME", 2, 20, -1}, {"CODE", 3, 4, -1}});
  int32_t st = -1, id = -1;
  DBITCR(Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  DBITIP(id, Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(dbiInsertCapacity(id), 100);
  // Rows stay in the insert block until the hundredth; the rest go at the end.
  auto statuses = load(id, 250, [](int r) { return r == 1 ? 3.9 : r == 2 ? -3.9 : r; });
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), 250);
  EXPECT_EQ(dbiInsertCount(id), 50);
  EXPECT_EQ(dbiAreaState(id), 100);  // the insert keeps its area for the whole load
  DBITLE(id, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(dbiAreaState(id), 101);
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "[#autocommit on]",
                            "create table \"PARCELS\" (\"AREA\" double precision,\"NAME\" char(20),\"CODE\" smallint)",
                            "insert into  \"PARCELS\" (\"AREA\",\"NAME\",\"CODE\") values(?AREA,?NAME,?CODE)",
                            "commit work",
                            "[#autocommit off]",
                        }));
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*), sum(AREA) from PARCELS"), "250|47062.5\n");
  EXPECT_EQ(runSqlite("parcels.sqlite", "select NAME, CODE from PARCELS where rowid <= 3 order by rowid"),
            "P1|3\nP2|-3\nP3|3\n");
}

TEST_F(TableLoad, ColumnNamesAndTheStorageClauseReachTheDatabase) {
  define("ELEV", {{"ELEV-M", 6, 8, -1}, {"ID", 5, 4, -1, "Ident"}}, "in dbspace2");
  int32_t st = -1;
  DBITCR(Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select name, lower(type) from pragma_table_info(\"ELEV\")"),
            "ELEV_M|double precision\nIdent|integer\n");
  // An unknown database is refused before anything is sent.
  MessageCapture cap;
  DBITCR(Field::of("nosuch"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Execute FAILED - No such database name")) << cap.text();
  // Dropping the table, as a definition step and as a statement.
  DBITDR(Field::of("parcels"), Field::of("ELEV"));
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from sqlite_master where name = \"ELEV\""), "0\n");
  DBITCR(Field::of("parcels"), st);
  EXPECT_EQ(DBIDRP(Field::of("parcels"), Field::of("ELEV"), st), 0);
  EXPECT_EQ(st, 0);
  int32_t ok = 0;
  DBICMT(Field::of("parcels"), ok);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from sqlite_master where name = \"ELEV\""), "0\n");
  EXPECT_EQ(DBIDRP(Field::of("parcels"), Field::of("ELEV"), st), -1);
}

TEST_F(TableLoad, NamesThatAreNoPlainNamesAreRefusedBeforeAnythingIsSent) {
  // A table of a unicode name is made; names that would change the statement are refused.
  define("PARC\xC3\x89L", {{"AREA", 6, 8, -1}});
  int32_t st = -1, id = -1;
  DBITCR(Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from sqlite_master where name = \"PARC\xC3\x89L\""), "1\n");
  const char* tables[] = {"T (A integer) --", "T\"X", "O'BRIEN", "T;DROP", ".T"};
  for (const char* t : tables) {
    MessageCapture cap;
    define(t, {{"AREA", 6, 8, -1}});
    DBITCR(Field::of("parcels"), st);
    EXPECT_EQ(st, -1) << t;
    DBITIP(id, Field::of("parcels"), st);
    EXPECT_LT(st, 0) << t;
    EXPECT_TRUE(cap.has("Invalid table")) << t << cap.text();
    EXPECT_EQ(DBIDRP(Field::of("parcels"), Field::of(t), st), -1) << t;
  }
  // A column's own database name is checked as well.
  MessageCapture cap;
  define("GOOD", {{"AREA", 6, 8, -1, "A integer, B"}});
  DBITCR(Field::of("parcels"), st);
  EXPECT_EQ(st, -1);
  DBITDR(Field::of("parcels"), Field::of("PARC\xC3\x89L, X"));
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from sqlite_master"), "1\n");
}

TEST_F(TableLoad, ALoadThatLosesABatchIsRolledBackWhole) {
  // The second batch holds a row that the table refuses.
  define("PARCELS", {{"AREA", 6, 8, -1}, {"NAME", 2, 20, -1}, {"CODE", 3, 4, -1, "", "integer", "check (CODE <> 150)"}});
  int32_t st = -1, id = -1;
  DBITCR(Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  DBITIP(id, Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  MessageCapture cap;
  auto statuses = load(id, 250, [](int r) { return r; });
  EXPECT_EQ(statuses[99], 0);
  EXPECT_EQ(statuses[199], -1);
  EXPECT_TRUE(cap.has("CHECK constraint failed")) << cap.text();
  DBITLE(id, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(dbiAreaState(id), 101);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from PARCELS"), "0\n");
  EXPECT_EQ(logLines().at(3), "rollback work");
  // The database goes on. A load without DBITCR runs in the connection's own transaction
  // (autocommit off): DBITLE sends its rows and leaves the commit to the caller.
  DBITIP(id, Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  load(id, 5, [](int r) { return r; });
  DBITLE(id, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from PARCELS"), "0\n");
  DBICMT(Field::of("parcels"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select count(*) from PARCELS"), "5\n");
}

TEST_F(TableLoad, ValuesByColumnTypeAndCutTexts) {
  ASSERT_EQ(messdfC("YMD-- "), 0);
  define("V", {{"D", 1, 8, -1}, {"DT", 1, 8, -1, "", "varchar(12)"}, {"N", 3, 4, -1, "", "varchar(8)"},
               {"F", 6, 8, 2, "", "varchar(10)"}, {"ISO", 1, 8, -1, "", "isodate"}, {"S", 2, 4, -1}});
  int32_t st = -1, id = -1;
  DBITCR(Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  DBITIP(id, Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  double word = 0;
  int32_t w = -42;
  std::memcpy(&word, &w, 4);
  MessageCapture cap;
  DBITIV(id, 1, std::array<int32_t, 5>{1, 8, 1, -1, 10}, 20240229, Field::of(""));
  DBITIV(id, 2, std::array<int32_t, 5>{2, 8, 1, -1, 10}, 20240229, Field::of(""));
  DBITIV(id, 3, std::array<int32_t, 5>{3, 4, 3, -1, 5}, word, Field::of(""));
  DBITIV(id, 4, std::array<int32_t, 5>{4, 8, 6, 2, 10}, 3.14159, Field::of(""));
  DBITIV(id, 5, std::array<int32_t, 5>{5, 8, 1, -1, 10}, 20240229, Field::of(""));
  // char(4) holds 4 characters and the NUL: a text of the stride is cut to 4.
  DBITIV(id, 6, std::array<int32_t, 5>{6, 4, 2, -1, 4}, 0, Field::of("ABCDE"));
  EXPECT_TRUE(cap.has("Input String - truncated")) << cap.text();
  DBITIX(id, st);
  EXPECT_EQ(st, 0);
  DBITLE(id, st);
  EXPECT_EQ(st, 0);
  messdfC("MDY// ");
  EXPECT_EQ(runSqlite("parcels.sqlite", "select D, DT, N, F, ISO, S from V"), "2024-02-29|2024-02-29|-42|3.14|2024-02-29|ABCD\n");
}

// Names from a table definition go into the statements as they are: one that holds anything
// but name characters is refused before a statement is sent, and nothing in the database moves.
TEST_F(TableLoad, NamesThatWouldChangeTheStatementAreRefused) {
  define("KEEP", {{"A", 5, 4, -1}});
  int32_t st = -1;
  DBITCR(Field::of("parcels"), st);
  ASSERT_EQ(st, 0);
  struct Case {
    const char* table;
    Col col;
  };
  const Case cases[] = {
      {"T (A integer); drop table KEEP; create table X", {"A", 5, 4, -1}},
      {"T", {"A", 5, 4, -1, "B integer); drop table KEEP; --"}},
      {"T'", {"A", 5, 4, -1}},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    define(c.table, {c.col});
    DBITCR(Field::of("parcels"), st);
    EXPECT_EQ(st, -1) << c.table;
    int32_t id = 9;
    DBITIP(id, Field::of("parcels"), st);
    EXPECT_EQ(st, -1) << c.table;
    EXPECT_TRUE(cap.has("Invalid table or column name")) << cap.text();
  }
  {
    MessageCapture cap;
    DBITDR(Field::of("parcels"), Field::of("KEEP; drop table KEEP"));
    EXPECT_TRUE(cap.has("Invalid table name")) << cap.text();
    EXPECT_EQ(DBIDRP(Field::of("parcels"), Field::of("KEEP where 1"), st), -1);
  }
  int32_t ok = 0;
  DBICMT(Field::of("parcels"), ok);
  EXPECT_EQ(runSqlite("parcels.sqlite", "select name from sqlite_master order by name"), "KEEP\n");
}

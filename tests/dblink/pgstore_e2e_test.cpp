// The end-to-end tests of TABLO tables held in a database, on PostgreSQL: the workspace's
// setting names a throwaway server, and psql reads what the commands left (the same rows that
// sqlite3 reads from the same run on SQLite).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "tests/dblink/linkfixture.h"
#include "tests/dblink/storerun.h"
#include "tests/dblink/pgserver.h"
#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"

namespace {


// The tables of the test schema, and the rows of the store's own lists: what a run that keeps
// nothing must leave as it found it.
const char* kState =
    "select string_agg(table_name, ',' order by table_name) from information_schema.tables where table_schema = "
    "'public'; select count(*) from gav_items; select tbl, reclen from gav_tables order by tbl;";

class PgStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ThrowawayPostgres& pg = ThrowawayPostgres::get();
    if (!pg.up()) GTEST_SKIP() << pg.why;
    fs::create_directories(ws_.path() / "tablo");
    std::ofstream(ws_.path() / "tablo" / "gavdb.cfg") << "postgresql=" << pg.conninfo() << "\n";
  }
  std::string sql(const std::string& q) { return ThrowawayPostgres::get().psql(q); }
  CommandWorkspace ws_;
};

TEST_F(PgStore, DxfImportKeepsItsTablesInPostgresAsOnSqlite) {
  RunResult r = ws_.gavexec({"dxfimport", kDxf, "sites"}, kAnswers);
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_FALSE(has(r.output, "Unable")) << r.output;
  EXPECT_EQ(sql("select table_name from information_schema.tables where table_name like 'SITES.%' order by 1"),
            "SITES.ACODE\nSITES.BND\nSITES.TIC\nSITES.XCODE\n");
  // The same query reads the same rows from the SQLite run and from PostgreSQL.
  const std::string q =
      "select \"SITES_ID\", trim(\"DXF_LAYER\"), cast(round(\"DXF_ELEVATION\" * 1000) as integer), trim(\"DXF_HANDLE\") "
      "from \"SITES.XCODE\" order by rowid";
  EXPECT_EQ(sql(q + ";"), "1|WELLS|12500|2C\n2|WELLS|0|2D\n");
  if (std::system("command -v sqlite3 >/dev/null 2>&1") == 0) {
    CommandWorkspace lite;
    fs::create_directories(lite.path() / "tablo");
    std::ofstream(lite.path() / "tablo" / "gavdb.cfg") << "database=db.sqlite\n";
    ASSERT_EQ(lite.gavexec({"dxfimport", kDxf, "sites"}, kAnswers).exit, 0);
    EXPECT_EQ(runSqlite(lite.path() / "tablo/db.sqlite", q), sql(q + ";"));
    for (const char* t : {"SITES.ACODE", "SITES.TIC", "SITES.BND"}) {
      std::string count = std::string("select count(*) from \"") + t + "\"";
      EXPECT_EQ(runSqlite(lite.path() / "tablo/db.sqlite", count), sql(count + ";")) << t;
    }
  }
  // gvdump and igdsexport read the tables as they read the file tables of the same run.
  CommandWorkspace files;
  ASSERT_EQ(files.gavexec({"dxfimport", kDxf, "sites"}, kAnswers).exit, 0);
  for (const char* t : {"SITES.ACODE", "SITES.XCODE", "SITES.TIC", "SITES.BND"})
    EXPECT_EQ(ws_.table(t), files.table(t)) << t;
  ASSERT_EQ(ws_.gavexec({"igdsexport", "sites", "out.dgn"}).exit, 0);
  ASSERT_EQ(files.gavexec({"igdsexport", "sites", "out.dgn"}).exit, 0);
  std::ifstream a(ws_.path() / "out.dgn", std::ios::binary), b(files.path() / "out.dgn", std::ios::binary);
  std::string da((std::istreambuf_iterator<char>(a)), {}), db((std::istreambuf_iterator<char>(b)), {});
  EXPECT_FALSE(da.empty());
  EXPECT_EQ(da, db);
}

TEST_F(PgStore, ValuesArriveWholeAndHostileNamesStayNames) {
  const std::string name = "T\"x'; drop table gav_items;--";
  RunResult r = tables(ws_, "load", name, "3");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(sql("select count(*) from gav_items where tbl = 'T\"X''; DROP TABLE GAV_ITEMS;--';"), "8\n");
  // A width-12 integer item is a bigint and keeps its value beyond 32 bits.
  EXPECT_EQ(sql("select \"ID\", rtrim(\"NAME\"), \"COUNT\", pg_typeof(\"COUNT\"), \"AREA\", \"DAY\", length(\"NOTE\"), "
                "\"SPARE\" is null from \"T\"\"X'; DROP TABLE GAV_ITEMS;--\" where \"ID\" = 2;"),
            "2|O'Brien \"2\"; drop table gav_items; --|3000000002|bigint|2.50|2026-01-03|594|t\n");
  r = tables(ws_, "read", name, "0");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(hasLine(r.output, "row 3 ID=3 NAME=O'Brien \"3\"; drop table gav_items; -- COUNT=3000000003 "
                                "AREA=3.75 SIZE=1.00000 DAY=20260104 NOTE=594:xxend3 SPARE="))
      << r.output;
  CommandWorkspace files;
  ASSERT_EQ(tables(files, "load", name, "3").exit, 0);
  EXPECT_EQ(ws_.table(name), files.table(name));
}

// A changed row and a row added are written back as an update by the rowid column and an
// insert: the other rows keep their row ids, the added one follows them.
TEST_F(PgStore, AChangedRowIsWrittenBackAlone) {
  std::string log = changeOneRow(ws_, "CH");
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(has(log, "update \"CH\" set ")) << log;
  EXPECT_FALSE(has(log, "drop table")) << log;
  EXPECT_EQ(sql("select count(*), max(rowid) from \"CH\";"), "51|51\n");
  EXPECT_EQ(sql("select rowid, \"ID\", trim(\"NAME\") from \"CH\" where rowid in (6, 7, 8, 51) order by rowid;"),
            "6|6|O'Brien \"6\"; drop table gav_items; --\n7|-7|changed\n8|8|O'Brien \"8\"; drop table gav_items; --\n51|0|added\n");
}

TEST_F(PgStore, FailedAndKilledRunsLeaveTheDatabaseAsItWas) {
  ASSERT_EQ(tables(ws_, "load", "KEPT", "5").exit, 0);
  const std::string before = sql(kState);
  ASSERT_TRUE(has(before, "KEPT")) << before;
  for (const char* mode : {"error", "fatal"}) {
    RunResult r = tables(ws_, mode, "LOST", "1234");
    EXPECT_NE(r.exit, 0) << mode << r.output;
    EXPECT_EQ(sql(kState), before) << mode;
  }
  ASSERT_GT(killWhenWritten(ws_, "KILLED"), 0);
  for (int i = 0; i < 50 && sql(kState) != before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sql(kState), before);
  RunResult next = tables(ws_, "read", "KEPT", "0");
  EXPECT_TRUE(has(next.output, "open 0 count 5")) << next.output;
  EXPECT_TRUE(has(next.output, "left unfinished: KILLED")) << next.output;
}

TEST_F(PgStore, TwoWritersAndAReaderAtOnce) {
  ASSERT_EQ(tables(ws_, "load", "BASE", "3").exit, 0);
  auto reader = std::async(std::launch::async, [&] { return tables(ws_, "read", "BASE", "hold", "s0"); });
  auto one = std::async(std::launch::async, [&] { return tables(ws_, "hold", "ONE", "300", "s1"); });
  auto two = std::async(std::launch::async, [&] { return tables(ws_, "hold", "TWO", "300", "s2"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // Neither writer's rows are seen before it commits.
  EXPECT_EQ(sql("select count(*) from information_schema.tables where table_name in ('ONE', 'TWO');"), "0\n");
  std::ofstream(ws_.path() / "go") << "";
  RunResult r = reader.get(), a = one.get(), b = two.get();
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "open 0 count 3")) << r.output;
  EXPECT_EQ(a.exit, 0) << a.output;
  EXPECT_EQ(b.exit, 0) << b.output;
  EXPECT_EQ(sql("select count(*) from \"ONE\"; select count(*) from \"TWO\";"), "300\n300\n");
}

// The link itself on PostgreSQL: 64-bit integers and long texts arrive whole, a load of
// values beyond 32 bits goes into a bigint and a smallint load refuses them, keeping none.
TEST_F(PgStore, LinkValuesOfSixtyFourBitsAndLongTexts) {
  const std::string db = "postgresql:" + ThrowawayPostgres::get().conninfo();
  sql("drop table if exists t; create table t(n text, b bigint, i integer); insert into t values (repeat('y', 600), 3000000000, 7), "
      "('short', -5000000000, null);");
  RunResult q = tables(ws_, "query", db, "1000");
  ASSERT_EQ(q.exit, 0) << q.output;
  EXPECT_TRUE(hasLine(q.output, "row 0/600 3000000000/0 7/0")) << q.output;
  EXPECT_TRUE(hasLine(q.output, "row 0/5 -5000000000/0 0/0")) << q.output;
  q = tables(ws_, "query", db, "320");
  EXPECT_TRUE(hasLine(q.output, "row 0/320 3000000000/0 7/0")) << q.output;
  EXPECT_TRUE(has(q.output, "Input String - truncated")) << q.output;
  RunResult l = tables(ws_, "linkload", db, "3");
  EXPECT_TRUE(hasLine(l.output, "load BIG 0")) << l.output;
  EXPECT_TRUE(hasLine(l.output, "load SMALL -1")) << l.output;
  // The link quotes the names it writes: they keep their case, as on SQLite.
  EXPECT_EQ(sql("select \"N\", pg_typeof(\"N\") from \"BIG\" order by 1;"),
            "3000000000|bigint\n3000000001|bigint\n3000000002|bigint\n");
  EXPECT_EQ(sql("select count(*) from \"SMALL\";"), "0\n");
}

// A password in the setting would be kept in the clear: the connect refuses it, and it shows
// nowhere.
TEST_F(PgStore, APasswordInTheSettingIsRefused) {
  std::ofstream(ws_.path() / "tablo" / "gavdb.cfg")
      << "postgresql=" << ThrowawayPostgres::get().conninfo() << " password=sekrit42\n";
  RunResult r = tables(ws_, "load", "P", "1");
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r.output, "use PostgreSQL's password file (PGPASSFILE)")) << r.output;
  EXPECT_TRUE(has(r.output, "user=gav password=********:")) << r.output;
  EXPECT_FALSE(has(r.output, "sekrit42")) << r.output;
  // Nor a quoted password or one with an escaped blank: all of it is hidden.
  for (const char* password : {"password = 'se cret77'", "password=sek\\ ret55"}) {
    std::ofstream(ws_.path() / "tablo" / "gavdb.cfg")
        << "postgresql=" << ThrowawayPostgres::get().conninfo() << " " << password << "\n";
    r = tables(ws_, "load", "P", "1");
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_FALSE(has(r.output, "cret77")) << r.output;
    EXPECT_FALSE(has(r.output, "ret55")) << r.output;
  }
  // Nor in a URI.
  std::ofstream(ws_.path() / "tablo" / "gavdb.cfg") << "postgresql=postgresql://gav:sekrit42@127.0.0.1:1/postgres\n";
  r = tables(ws_, "load", "P", "1");
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_FALSE(has(r.output, "sekrit42")) << r.output;
  EXPECT_EQ(sql("select count(*) from information_schema.tables where table_name = 'P';"), "0\n");
}
// Two first runs at once into one empty database both keep their tables: the second's
// catalogue conflicts with the first's and finds it made.
TEST_F(PgStore, TwoFirstRunsAtOnceIntoAnEmptyDatabase) {
  std::string failure = firstRunsTogether([](int) { return "postgresql=" + ThrowawayPostgres::get().conninfo(); },
                                          [&] { sql("drop schema public cascade; create schema public;"); });
  EXPECT_EQ(failure, "");
}
// A server that cannot be reached (nothing listens on the port) stops the run with one
// message naming the setting's connection.
TEST_F(PgStore, ADatabaseThatCannotBeReachedStopsTheRunWithOneMessage) {
  const std::string conninfo = "host=127.0.0.1 port=1 dbname=postgres user=gav";
  EXPECT_EQ(unreachableRun("postgresql=" + conninfo, "postgresql=" + conninfo, "Connection refused"), "");
}
// A Latin-1 byte of a DXF value (the system's code page) goes into PostgreSQL as the
// character it is and comes back as the byte it was.
TEST_F(PgStore, TextsOfTheCodePageGoInAndComeBackAsTheyWere) {
  std::ifstream in(kDxf, std::ios::binary);
  std::string dxf((std::istreambuf_iterator<char>(in)), {});
  std::size_t at = dxf.find("DASHED");
  ASSERT_NE(at, std::string::npos);
  dxf.replace(at, 6, "STRA\xdf" "E");
  std::ofstream(ws_.path() / "latin1.dxf", std::ios::binary) << dxf;
  RunResult r = ws_.gavexec({"dxfimport", (ws_.path() / "latin1.dxf").string(), "sites"}, kAnswers);
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(sql("select count(*) from \"SITES.ACODE\" t where t::text like '%STRA\xc3\x9f" "E%';"), "2\n")
      << sql("show client_encoding; select t::text, encode(convert_to(t::text, 'UTF8'), 'hex') from \"SITES.ACODE\" t;");
  CommandWorkspace files;
  std::ofstream(files.path() / "latin1.dxf", std::ios::binary) << dxf;
  ASSERT_EQ(files.gavexec({"dxfimport", (files.path() / "latin1.dxf").string(), "sites"}, kAnswers).exit, 0);
  EXPECT_EQ(ws_.table("SITES.ACODE"), files.table("SITES.ACODE"));
  EXPECT_NE(files.table("SITES.ACODE").find("STRA\xdf" "E"), std::string::npos);
}
// A run killed, or ended by a signal through its failure path, in the middle of a table of
// 100,000 rows keeps none of them: the load's batches are the run's transaction's.
TEST_F(PgStore, ARunEndedInTheMiddleOfALoadKeepsNoRow) {
  ASSERT_EQ(tables(ws_, "load", "KEPT", "5").exit, 0);
  const std::string before = sql(kState);
  for (int sig : {SIGKILL, SIGTERM}) {
    ASSERT_TRUE(signalMidLoad(ws_, "BIG", sig)) << sig;
    for (int i = 0; i < 50 && sql(kState) != before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sql(kState), before) << sig;
  }
}
}  // namespace

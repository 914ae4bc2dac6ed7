// TABLO tables held in a database, end to end: commands run through gavexec in a workspace
// whose TABLO directory is set to a SQLite file, and the sqlite3 program reads what they left.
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
#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"

namespace {
bool haveSqlite() { return std::system("command -v sqlite3 >/dev/null 2>&1") == 0; }

// The sqlite3 program's output for the SQL, given on its standard input (any quotes pass).
std::string sqliteOf(const fs::path& file, const std::string& q) {
  static const std::string program = [] {
    std::string p;
    if (FILE* f = popen("command -v sqlite3", "r")) {
      char b[512];
      if (std::fgets(b, sizeof b, f)) p = b;
      pclose(f);
    }
    while (!p.empty() && (p.back() == '\n' || p.back() == ' ')) p.pop_back();
    return p;
  }();
  return runProgram(program, {file.string()}, file.parent_path(), {}, q + "\n").output;
}

// A workspace whose new tables go to tablo/db.sqlite.
void setDatabase(const CommandWorkspace& ws) {
  fs::create_directories(ws.path() / "tablo");
  std::ofstream(ws.path() / "tablo" / "gavdb.cfg") << "# new tables go here\ndatabase=db.sqlite\n";
}
std::string sql(const CommandWorkspace& ws, const std::string& q) { return sqliteOf(ws.path() / "tablo/db.sqlite", q); }

class DbStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
    setDatabase(ws_);
  }
  CommandWorkspace ws_;
};

TEST_F(DbStore, DxfImportKeepsItsTablesInTheDatabase) {
  CommandWorkspace files;
  // A table made before the setting stays a file table.
  fs::remove(ws_.path() / "tablo" / "gavdb.cfg");
  RunResult r = tables(ws_, "load", "BEFORE", "2");
  ASSERT_EQ(r.exit, 0) << r.output;
  setDatabase(ws_);
  r = ws_.gavexec({"dxfimport", kDxf, "sites"}, kAnswers);
  ASSERT_EQ(r.exit, 0) << r.output;
  ASSERT_EQ(files.gavexec({"dxfimport", kDxf, "sites"}, kAnswers).exit, 0);
  EXPECT_EQ(sql(ws_, ".tables BEFORE"), "");
  EXPECT_EQ(sql(ws_, "select name from sqlite_master where name like 'SITES.%' order by name"),
            "SITES.ACODE\nSITES.BND\nSITES.TIC\nSITES.XCODE\n");
  EXPECT_EQ(sql(ws_, "select * from \"SITES.ACODE\" order by rowid"),
            "1|ROADS|5|0.0|DASHED|0.0|2A|0\n2|ROADS|1|0.0|DASHED|0.0|2B|0\n");
  EXPECT_EQ(sql(ws_, "select SITES_ID, DXF_LAYER, DXF_ELEVATION, DXF_HANDLE from \"SITES.XCODE\" order by rowid"),
            "1|WELLS|12.5|2C\n2|WELLS|0.0|2D\n");
  // gvdump reads every table as it reads the file tables of the same run.
  for (const char* t : {"SITES.ACODE", "SITES.XCODE", "SITES.TIC", "SITES.BND"})
    EXPECT_EQ(ws_.table(t), files.table(t)) << t;
  EXPECT_EQ(ws_.coverage("sites"), files.coverage("sites"));
  EXPECT_TRUE(has(ws_.table("BEFORE"), "records 2")) << ws_.table("BEFORE");
  // igdsexport reads the tables back (the ACODE table among them) and writes the same file.
  ASSERT_EQ(ws_.gavexec({"igdsexport", "sites", "out.dgn"}).exit, 0);
  ASSERT_EQ(files.gavexec({"igdsexport", "sites", "out.dgn"}).exit, 0);
  std::ifstream a(ws_.path() / "out.dgn", std::ios::binary), b(files.path() / "out.dgn", std::ios::binary);
  std::string da((std::istreambuf_iterator<char>(a)), {}), db((std::istreambuf_iterator<char>(b)), {});
  EXPECT_FALSE(da.empty());
  EXPECT_EQ(da, db);
  EXPECT_EQ(sql(ws_, "pragma journal_mode"), "wal\n");
}

TEST_F(DbStore, ValuesArriveWholeAndHostileNamesStayNames) {
  const std::string name = "T\"x'; drop table gav_items;--";
  RunResult r = tables(ws_, "load", name, "3");
  ASSERT_EQ(r.exit, 0) << r.output;
  const std::string q = "\"T\"\"X'; DROP TABLE GAV_ITEMS;--\"";
  EXPECT_EQ(sql(ws_, "select count(*) from gav_items where tbl = 'T\"X''; DROP TABLE GAV_ITEMS;--'"), "8\n");
  EXPECT_EQ(sql(ws_, "select ID, NAME, COUNT, typeof(COUNT), AREA, DAY, length(NOTE), SPARE is null from " + q +
                         " where ID = 2"),
            "2|O'Brien \"2\"; drop table gav_items; --|3000000002|integer|2.5|2026-01-03|594|1\n");
  r = tables(ws_, "read", name, "0");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(hasLine(r.output, "row 3 ID=3 NAME=O'Brien \"3\"; drop table gav_items; -- COUNT=3000000003 "
                                "AREA=3.75 SIZE=1.00000 DAY=20260104 NOTE=594:xxend3 SPARE="))
      << r.output;
  // A field of digits that holds no number ("*": the value did not fit) is stored as null, once
  // said.
  r = tables(ws_, "load", "STARS", "2");
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Fields of digits that hold no number are stored as null in table STARS (first: "
                            "item SPARE of record 1)"))
      << r.output;
  EXPECT_EQ(sql(ws_, "select count(*) from STARS where SPARE is null"), "2\n");
  // The same rows kept in files read the same.
  CommandWorkspace files;
  ASSERT_EQ(tables(files, "load", name, "3").exit, 0);
  EXPECT_EQ(ws_.table(name), files.table(name));
}

// A table of the database that the workspace did not make keeps its rows: the new TABLO table
// takes the next free name ("~2"), here one in use whatever its case.
TEST_F(DbStore, ATableOfTheSameNameIsLeftAlone) {
  sql(ws_, "create table \"sites.acode\" (owner text, kept integer); insert into \"sites.acode\" values ('me', 42)");
  RunResult r = ws_.gavexec({"dxfimport", kDxf, "sites"}, "roads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(sql(ws_, "select * from \"sites.acode\""), "me|42\n");
  EXPECT_EQ(sql(ws_, "select count(*) from \"SITES.ACODE~2\""), "2\n");
  EXPECT_TRUE(has(ws_.table("SITES.ACODE"), "records 2")) << ws_.table("SITES.ACODE");
  // A second workspace set to the same file gets names of its own.
  CommandWorkspace other;
  fs::create_directories(other.path() / "tablo");
  std::ofstream(other.path() / "tablo" / "gavdb.cfg") << "database=" << (ws_.path() / "tablo/db.sqlite").string() << "\n";
  r = other.gavexec({"dxfimport", kDxf, "sites"}, "roads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(sql(ws_, "select count(*) from \"SITES.ACODE~3\""), "2\n");
  EXPECT_EQ(other.table("SITES.ACODE"), ws_.table("SITES.ACODE"));
}

// A changed row and a row added are written back as an update and an insert: the other rows
// keep their row ids, the added one follows them.
TEST_F(DbStore, AChangedRowIsWrittenBackAlone) {
  std::string log = changeOneRow(ws_, "CH");
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(has(log, "update \"CH\" set ")) << log;
  EXPECT_FALSE(has(log, "drop table")) << log;
  EXPECT_EQ(sqliteOf(ws_.path() / "tablo/db.sqlite", "select count(*), max(rowid) from \"CH\";"), "51|51\n");
  EXPECT_EQ(sqliteOf(ws_.path() / "tablo/db.sqlite",
                     "select rowid, \"ID\", trim(\"NAME\") from \"CH\" where rowid in (6, 7, 8, 51) order by rowid;"),
            "6|6|O'Brien \"6\"; drop table gav_items; --\n7|-7|changed\n8|8|O'Brien \"8\"; drop table gav_items; --\n51|0|added\n");
}

TEST_F(DbStore, FailedAndKilledRunsLeaveTheDatabaseAsItWas) {
  ASSERT_EQ(tables(ws_, "load", "KEPT", "5").exit, 0);
  const std::string before = sql(ws_, ".dump");
  for (const char* mode : {"error", "fatal"}) {
    RunResult r = tables(ws_, mode, "LOST", "1234");
    EXPECT_NE(r.exit, 0) << mode << r.output;
    EXPECT_EQ(sql(ws_, ".dump"), before) << mode;
    EXPECT_FALSE(has(ws_.gvdump({"table", "tablo", "LOST"}).output, "records")) << mode;
  }
  // A run killed after writing its table: its server rolls back; the next run removes the entry.
  ASSERT_GT(killWhenWritten(ws_, "KILLED"), 0);
  for (int i = 0; i < 50 && !sql(ws_, "select 1").empty() && sql(ws_, ".dump") != before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sql(ws_, ".dump"), before);
  RunResult next = tables(ws_, "read", "KEPT", "0");
  EXPECT_EQ(next.exit, 0) << next.output;
  EXPECT_TRUE(has(next.output, "open 0 count 5")) << next.output;
  EXPECT_TRUE(has(next.output, "left unfinished: KILLED")) << next.output;
  EXPECT_FALSE(has(ws_.gvdump({"table", "tablo", "KILLED"}).output, "records"));
}

TEST_F(DbStore, TwoWritersAndAReaderAtOnce) {
  ASSERT_EQ(tables(ws_, "load", "BASE", "3").exit, 0);
  // The reader holds its command open across the writers' runs; each writer holds its write
  // transaction until "go" appears.
  auto reader = std::async(std::launch::async, [&] { return tables(ws_, "read", "BASE", "hold", "s0"); });
  auto one = std::async(std::launch::async, [&] { return tables(ws_, "hold", "ONE", "300", "s1"); });
  auto two = std::async(std::launch::async, [&] { return tables(ws_, "hold", "TWO", "300", "s2"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::ofstream(ws_.path() / "go") << "";
  RunResult r = reader.get(), a = one.get(), b = two.get();
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "open 0 count 3")) << r.output;
  for (const auto& [w, name] : {std::pair{&a, "ONE"}, std::pair{&b, "TWO"}}) {
    std::string n = sql(ws_, std::string("select count(*) from ") + name);
    // Whole or nothing: a writer that could not have the database left none of its rows.
    if (w->exit == 0) EXPECT_EQ(n, "300\n") << name;
    else EXPECT_TRUE(has(n, "no such table")) << name << n << w->output;
  }
  EXPECT_EQ(a.exit, 0) << a.output;
  EXPECT_EQ(b.exit, 0) << b.output;
  EXPECT_EQ(sql(ws_, "pragma integrity_check"), "ok\n");
}

// The link driven by a command as the feature library drives it, on files made with sqlite3.
TEST_F(DbStore, LinkValuesOfSixtyFourBitsAndLongTexts) {
  fs::path file = ws_.path() / "made.sqlite";
  std::string long600(600, 'y');
  sqliteOf(file, "create table t(n text, b bigint, i integer); insert into t values ('" + long600 +
                      "', 3000000000, 7); insert into t values ('short', -5000000000, null)");
  RunResult q = tables(ws_, "query", file.string(), "1000");
  ASSERT_EQ(q.exit, 0) << q.output;
  EXPECT_TRUE(hasLine(q.output, "row 0/600 3000000000/0 7/0")) << q.output;
  EXPECT_TRUE(hasLine(q.output, "row 0/5 -5000000000/0 0/0")) << q.output;
  EXPECT_FALSE(has(q.output, "truncated")) << q.output;
  // A field shorter than the value receives its start, with the message.
  q = tables(ws_, "query", file.string(), "320");
  EXPECT_TRUE(hasLine(q.output, "row 0/320 3000000000/0 7/0")) << q.output;
  EXPECT_TRUE(has(q.output, "Input String - truncated")) << q.output;
  // A load of values beyond 32 bits: a width-10 integer item becomes a bigint and keeps them;
  // a width-4 one (smallint) refuses them with a message, and nothing of that load stays.
  fs::path made = ws_.path() / "load.sqlite";
  RunResult l = tables(ws_, "linkload", made.string(), "3");
  EXPECT_TRUE(hasLine(l.output, "load BIG 0")) << l.output;
  EXPECT_TRUE(hasLine(l.output, "load SMALL -1")) << l.output;
  EXPECT_TRUE(has(l.output, "Value 3000000000 does not fit the 4-byte integer column 1 (Iencode)")) << l.output;
  EXPECT_EQ(sqliteOf(made, "select n, typeof(n) from BIG"), "3000000000|integer\n3000000001|integer\n3000000002|integer\n");
  EXPECT_EQ(sqliteOf(made, "select count(*) from SMALL"), "0\n");
}

TEST_F(DbStore, BlobLocationKeepsTheCaseOfItsDirectory) {
  fs::path file = ws_.path() / "photos.sqlite";
  sqliteOf(file, "create table b(ID integer, PHOTO textblob); insert into b values (1, 'first photo');"
                 "insert into b values (2, 'second')");
  fs::path dir = ws_.path() / "Blob Files";
  fs::create_directory(dir);
  RunResult r = tables(ws_, "blob", file.string(), dir.string());
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(hasLine(r.output, "blob location 0")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "blob " + (dir / "photo0.txb").string() + " made")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "blob " + (dir / "photo1.txb").string() + " made")) << r.output;
  std::ifstream f(dir / "photo0.txb");
  std::string data((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(data, "first photo");
}
}  // namespace

// Two first runs at once into one empty database both keep their tables.
TEST_F(DbStore, TwoFirstRunsAtOnceIntoAnEmptyDatabase) {
  std::string failure = firstRunsTogether(
      [&](int i) { return "database=" + (ws_.path() / ("first" + std::to_string(i) + ".sqlite")).string(); });
  EXPECT_EQ(failure, "");
}

// A second writer waits for the first's commit, longer than SQLite's own 5 s, says whose run
// it waits for, and then goes on.
TEST_F(DbStore, ASecondWriterWaitsForTheFirstsCommit) {
  auto one = std::async(std::launch::async, [&] { return tables(ws_, "hold", "ONE", "300", "s1"); });
  for (int i = 0; i < 600 && !fs::exists(ws_.path() / "written.ONE"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(ws_.path() / "written.ONE"));
  auto two = std::async(std::launch::async, [&] { return tables(ws_, "load", "TWO", "3", "s2"); });
  EXPECT_EQ(two.wait_for(std::chrono::seconds(7)), std::future_status::timeout);
  std::ofstream(ws_.path() / "go") << "";
  RunResult a = one.get(), b = two.get();
  EXPECT_EQ(a.exit, 0) << a.output;
  EXPECT_EQ(b.exit, 0) << b.output;
  EXPECT_TRUE(has(b.output, "is being written by dbtables (process ")) << b.output;
  EXPECT_TRUE(has(b.output, "waiting for its commit")) << b.output;
  EXPECT_EQ(sql(ws_, "select count(*) from ONE; select count(*) from TWO;"), "300\n3\n");
}

// A database file that cannot be opened stops the run with one message naming it.
TEST_F(DbStore, ADatabaseThatCannotBeReachedStopsTheRunWithOneMessage) {
  const std::string file = (ws_.path() / "no such directory" / "db.sqlite").string();
  EXPECT_EQ(unreachableRun("database=" + file, file, "Cannot open database file"), "");
}

// A run killed, or ended by a signal through its failure path, in the middle of a table of
// 100,000 rows keeps none of them: the load's batches are the run's transaction's.
TEST_F(DbStore, ARunEndedInTheMiddleOfALoadKeepsNoRow) {
  ASSERT_EQ(tables(ws_, "load", "KEPT", "5").exit, 0);
  const std::string state = "select name from sqlite_master order by 1; select count(*) from gav_items; "
                            "select tbl, reclen from gav_tables order by 1;";
  const std::string before = sql(ws_, state);
  for (int sig : {SIGKILL, SIGTERM}) {
    ASSERT_TRUE(signalMidLoad(ws_, "BIG", sig)) << sig;
    for (int i = 0; i < 50 && sql(ws_, state) != before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sql(ws_, state), before) << sig;
  }
}

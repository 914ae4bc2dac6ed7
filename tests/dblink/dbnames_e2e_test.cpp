// Names that SQL reads as words or as no name at all, end to end on both backends: dimeconvert
// with a template whose items are ORDER, FROM and USER, into a coverage named "$x#y@z", with the
// workspace's tables in SQLite and in PostgreSQL; sqlite3 and psql read the columns by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/dblink/linkfixture.h"
#include "tests/dblink/pgserver.h"
#include "tests/e2e/e2e.h"
#include "tests/e2e/workspace.h"

namespace {
// One DIME record of plane coordinates (columns as the template places them).
std::string dimeRecord() {
  std::string s(300, ' ');
  auto put = [&](std::size_t col, const std::string& t) { s.replace(col - 1, t.size(), t); };
  put(1, "N ");
  put(3, "ALPHA");
  put(23, "AVE ");
  put(27, "W ");
  put(30, "TRACT1BLOCK2A");
  put(123, "00010002");
  put(231, "      1      2      3      4");
  return s;
}

// An installation whose DIME template names its first three items ORDER, FROM and USER.
class ReservedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(std::string(GAV_SOURCE_DIR) + "/share", home_.path() / "share", fs::copy_options::recursive);
    fs::remove_all(home_.path() / "share/tablo");
    RunResult t = runProgram(binPath("mkdimedef"),
                             {(home_.path() / "share/tablo").string(), "PRE.DIR=ORDER", "STREET.NAME=FROM",
                              "STREET.TYPE=USER"},
                             home_.path());
    ASSERT_EQ(t.exit, 0) << t.output;
    std::ofstream(ws_.path() / "in.dime") << dimeRecord() << "\n";
    fs::create_directories(ws_.path() / "tablo");
  }
  RunResult convert() {
    return ws_.gavexec({"dimeconvert", "2", "$x#y@z", "in.dime", "0"}, "",
                       {{"GAVHOME", (home_.path() / "share").string()}});
  }
  TempDir home_;
  CommandWorkspace ws_;
};
const char* kColumns = "select \"$X#Y@Z_ID\", trim(\"ORDER\"), trim(\"FROM\"), trim(\"USER\") from \"$X#Y@Z.ACODE\"";
}  // namespace

TEST_F(ReservedNames, DimeItemsAndCoverageNameIntoSqlite) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 program";
  std::ofstream(ws_.path() / "tablo" / "gavdb.cfg") << "database=db.sqlite\n";
  RunResult r = convert();
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(runSqlite(ws_.path() / "tablo/db.sqlite", kColumns), "1|N|ALPHA|AVE\n");
  EXPECT_TRUE(has(ws_.table("$X#Y@Z.ACODE"), "ALPHA")) << ws_.table("$X#Y@Z.ACODE");
}

TEST_F(ReservedNames, DimeItemsAndCoverageNameIntoPostgres) {
  ThrowawayPostgres& pg = ThrowawayPostgres::get();
  if (!pg.up()) GTEST_SKIP() << pg.why;
  std::ofstream(ws_.path() / "tablo" / "gavdb.cfg") << "postgresql=" << pg.conninfo() << "\n";
  RunResult r = convert();
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(pg.psql(std::string(kColumns) + ";"), "1|N|ALPHA|AVE\n");
  EXPECT_TRUE(has(ws_.table("$X#Y@Z.ACODE"), "ALPHA")) << ws_.table("$X#Y@Z.ACODE");
  pg.psql("drop table \"$X#Y@Z.ACODE\", \"$X#Y@Z.BND\", \"$X#Y@Z.TIC\"; delete from gav_items where tbl like '$X#Y@Z.%'; "
          "delete from gav_tables where tbl like '$X#Y@Z.%';");
}

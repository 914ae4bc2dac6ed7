// The connection verbs end to end: a command run through gavexec --program calls the feature
// call-backs by id against dbserver, ends "AOK", leaves no server, and sqlite3 reads its file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/dblink/linkfixture.h"
#include "tests/e2e/e2e.h"

TEST(DbVerbs, CallBacksByIdThroughACommand) {
  TempDir dir;
  std::string program = std::string(GAV_BINARY_DIR) + "/tests/dbverbs";
  RunResult r = gavexec({"--program", program, "--types", "t,t", "Roads", kServer}, dir.path());
  EXPECT_EQ(r.exit, 0) << r.output;
  const char* lines[] = {"sql 0", "13 0", "15 1 1 0", "15 1 2 -1", "15 2 0 0", "9 0"};
  for (const char* l : lines) EXPECT_TRUE(hasLine(r.output, l)) << l << "\n" << r.output;
  EXPECT_TRUE(has(r.output, "Invalid control verb option (dbi_idbsctC).")) << r.output;
  std::size_t at = r.output.find("8 0 pid ");
  ASSERT_NE(at, std::string::npos) << r.output;
  pid_t pid = static_cast<pid_t>(std::atoi(r.output.c_str() + at + 8));
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(running(pid));
  ASSERT_TRUE(fs::exists(dir.path() / "roads.sqlite"));
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlite3 is not installed";
  EXPECT_EQ(runSqlite(dir.path() / "roads.sqlite", "select id, name from roads"), "1|Main\n");
}

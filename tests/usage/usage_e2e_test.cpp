// The usage decoder in a running command: usageprobe started through gavexec reads command
// lines from standard input against tests/usage/fixtures/probe.usage.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace {
RunResult probe(const TempDir& d, const std::string& input) {
  std::string usage = std::string(GAV_SOURCE_DIR) + "/tests/usage/fixtures/probe.usage";
  return runProgram(binPath("gavexec"),
                    {"--session", d.file("session"), "--program", binPath("usageprobe"), "--types", "t", usage},
                    d.path(), {}, input);
}
}  // namespace

TEST(UsageProbe, LinesDecodeAgainstTheUsageFile) {
  TempDir d;
  RunResult r = probe(d, "copy roads roads2\nCOPY a b 12\nshow so\nmove 1 2 3 4\nnames x y z\n"
                         "area 0 0 10 0 10 10\nlast words here\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  const char* expected[] = {
      "COPY status 0 usage 0 arguments 3",
      "  1: text \"roads\"",
      "  2: text \"roads2\"",
      "  3: integer 5",
      "  3: integer 12",
      "SHOW status 0 usage 2 arguments 1",
      "  1: keyword 3",
      "MOVE status 0 usage 0 arguments 2",
      "  2: xy 3 4",
      "NAMES status 0 usage 0 arguments 3",
      "  3: text \"z\"",
      "AREA status 0 usage 0 arguments 1",
      "  1: polygon 4 points (0,0) (10,0) (10,10) (0,0)",
      " status -1",  // no such command: no name to give
      "last line: last words here",
  };
  for (const char* line : expected) EXPECT_TRUE(hasLine(r.output, line)) << line << "\n" << r.output;
}

TEST(UsageProbe, NoFittingLineShowsTheUsageWithTheBestMarked) {
  TempDir d;
  RunResult r = probe(d, "show\nshow a b c\ncopy one\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  // "show a b c": the name and a keyword fit the second line before the extra word.
  EXPECT_TRUE(hasLine(r.output, "Error: Too many arguments entered")) << r.output;
  EXPECT_TRUE(hasLine(r.output, ">Usage: SHOW <name> {BRIEF | FULL}")) << r.output;
  EXPECT_TRUE(hasLine(r.output, " Usage: SHOW <ALL | NONE | SOME>")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "Usage: COPY <in_cover> <out_cover> {count}")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "COPY status -20")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "last line: copy one")) << r.output;
}

// A windowed command run as a user runs it, its user replaced by an event script: scripted
// input reaches the window, and the end of the input ends the command at once with FATAL.
#include <gtest/gtest.h>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace {
RunResult probe(const TempDir& d, const std::vector<std::string>& script) {
  writeLines(d.path() / "events.txt", script);
  return gavexec({"--program", binPath("winprobe"), "--types", "t", "Probe"}, d.path(),
                 {{"GAV_WIN32_SCRIPT", d.file("events.txt")}});
}
}  // namespace

TEST(WindowInput, TheEndOfTheInputEndsTheCommandWithFatal) {
  TempDir d;
  auto r = probe(d, {"command Probe 5", "click left Probe 7 8"});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(hasLine(r.output, "command 5")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "click 7 8")) << r.output;
  EXPECT_TRUE(has(r.output, "End of window input")) << r.output;
}

TEST(WindowInput, AScriptLineNamingNoWindowEndsTheCommandWithItsLine) {
  TempDir d;
  auto r = probe(d, {"command Nobody 5"});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r.output, "Window input line 1 names no window: command Nobody 5")) << r.output;
}

TEST(WindowInput, ClosingTheWindowEndsTheCommandNormally) {
  TempDir d;
  auto r = probe(d, {"close Probe"});
  EXPECT_EQ(r.exit, 0) << r.output;
}

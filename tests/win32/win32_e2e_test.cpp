// A windowed command run as a user runs it, its user replaced by an event script: scripted
// input reaches the window, and the end of the input ends the command at once with FATAL.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace {
RunResult probe(const TempDir& d, const std::vector<std::string>& script,
               const std::vector<std::string>& config = {}) {
  writeLines(d.path() / "events.txt", script);
  writeLines(d.path() / "screen.txt", config);
  return gavexec({"--program", binPath("winprobe"), "--types", "t", "Probe"}, d.path(),
                 {{"GAV_WIN32_SCRIPT", d.file("events.txt")}, {"GAV_WIN32_CONFIG", d.file("screen.txt")}});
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

TEST(WindowInput, TheEndOfTheInputLeavesASnapshotOfEveryWindowWhenConfigured) {
  TempDir d;
  std::filesystem::create_directory(d.path() / "shots");
  auto r = probe(d, {"size Probe 200 100"}, {"snapshots " + d.file("shots"), "window 0 0 300 150"});
  EXPECT_EQ(r.exit, 2) << r.output;
  std::string png = fileBytes(d.path() / "shots" / "Probe.png");
  ASSERT_GT(png.size(), 24u) << r.output;
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height stand big-endian in the header chunk.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 200);
  EXPECT_EQ(be32(20), 100);
}

TEST(WindowInput, ABadConfigurationLineEndsTheCommand) {
  TempDir d;
  auto r = probe(d, {}, {"screen wide"});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r.output, "Bad window configuration line 1: screen wide")) << r.output;
}

// A failed window call shows the error box; No ends the command at once with code 1, before it
// can write its status file, and Yes lets it go on.
TEST(WindowApiError, NoEndsTheCommandWithoutAStatusAndYesGoesOn) {
  struct Case {
    const char* answer;
    int exit;
    bool continued;
  };
  for (const Case& c : {Case{"answer no", 3, false}, Case{"answer yes", 0, true}}) {
    TempDir d;
    writeLines(d.path() / "events.txt", {c.answer});
    RunResult r = gavexec({"--program", binPath("xlprobe"), "--types", ""}, d.path(),
                          {{"GAV_WIN32_SCRIPT", d.file("events.txt")}});
    EXPECT_EQ(r.exit, c.exit) << r.output;
    EXPECT_TRUE(has(r.output, "graphics/win32/xlib/window.cpp: Error 8 from MoveWindow on line ")) << r.output;
    EXPECT_TRUE(has(r.output, "Continue execution?")) << r.output;
    EXPECT_EQ(hasLine(r.output, "continued 0"), c.continued) << r.output;
    EXPECT_EQ(has(r.output, "xlprobe left no status file"), !c.continued) << r.output;
  }
}

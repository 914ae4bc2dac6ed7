// Menus of a pulldown file as a command shows them: the menu bar and the button column of the
// same description, the events their picks give, the pop-up menus of the buttons, the bar in a
// window dump, and a fitted form's snapshot read back with netpbm.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace {
// Three headers, the second without items.
constexpr const char* kMenu = "1\nFile\n  Open  &run open\n  Save  &run save\nQuit  &quit\nHelp\n  About  &about\n";

RunResult menuprobe(const TempDir& d, const std::vector<std::string>& script) {
  writeLines(d.path() / "probe.menu", {kMenu});
  writeLines(d.path() / "events.txt", script);
  writeLines(d.path() / "screen.txt", {});
  return gavexec({"--program", binPath("menuprobe"), "--types", ""}, d.path(),
                 {{"GAV_WIN32_SCRIPT", d.file("events.txt")}, {"GAV_WIN32_CONFIG", d.file("screen.txt")}});
}

// The numbers after the prefix on the output line that starts with it.
std::vector<int> numbers(const std::string& out, const std::string& prefix) {
  std::vector<int> v;
  size_t at = out.find(prefix);
  if (at == std::string::npos) return v;
  std::istringstream line(out.substr(at + prefix.size(), out.find('\n', at) - at - prefix.size()));
  for (int n; line >> n;) v.push_back(n);
  return v;
}
}  // namespace

TEST(MenuWindows, TheBarAndTheButtonColumnGiveTheirPicksAsEvents) {
  TempDir d;
  RunResult r = menuprobe(d, {"menu \"Menu bar\" Quit", "menu \"Menu bar\" File Save", "click left \"Buttons#20000\"",
                              "popup Open", "click left \"Buttons#20000\"", "popup none",
                              "click left \"Buttons#25002\"", "dump \"Menu bar\" bar.txt"});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(hasLine(r.output, "bar 1")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "buttons 1")) << r.output;
  // A header without items is a command of its own: value -2; an item's value is its choice.
  std::string expected = "event 7 -2 1001\nevent 7 2 1001\n";
  // The first button's pop-up opens at its top-right corner; a pick gives its item.
  std::vector<int> first = numbers(r.output, "button 20000 at ");
  ASSERT_EQ(first.size(), 4u) << r.output;
  std::string popup = "popup at " + std::to_string(first[2]) + " " + std::to_string(first[1]) + "\n";
  expected += popup + "event 8 1 1001\n";
  // A pop-up left without a pick gives nothing; a button without pop-up passes its command on.
  expected += popup + "event 8 -2 1001\n";
  EXPECT_TRUE(has(r.output, expected)) << r.output;
  // The buttons stand in a column, numbered by header.
  std::vector<int> second = numbers(r.output, "button 25002 at "), third = numbers(r.output, "button 20002 at ");
  ASSERT_EQ(second.size(), 4u) << r.output;
  ASSERT_EQ(third.size(), 4u) << r.output;
  EXPECT_EQ(second[0], first[0]);
  EXPECT_GT(second[1], first[3]);
  EXPECT_GT(third[1], second[3]);
  // Four dialog units apart, to a pixel.
  EXPECT_NEAR(third[1] - second[3], second[1] - first[3], 1);
  std::string bar = fileBytes(d.path() / "bar.txt");
  EXPECT_TRUE(has(bar, "  item \"File\"\n    item \"Open\" id 1\n    item \"Save\" id 2\n  item \"Quit\" id 25002\n"
                       "  item \"Help\"\n    item \"About\" id 3\n"))
      << bar;
}

TEST(MenuWindows, AFittedFormsSnapshotIsAsWideAsTheForm) {
  TempDir d;
  RunResult first = runProgram("/bin/sh", {"-c", "command -v pngtopnm"}, d.path());
  if (first.exit != 0) GTEST_SKIP() << "netpbm (pngtopnm) is not installed";
  RunResult r = menuprobe(d, {"snapshot Fitted " + d.file("fitted.png")});
  std::vector<int> size = numbers(r.output, "fitted ");
  ASSERT_EQ(size.size(), 2u) << r.output;
  RunResult pnm = runProgram("/bin/sh", {"-c", "pngtopnm fitted.png >fitted.pnm 2>pngtopnm.err && head -c 20 fitted.pnm"}, d.path());
  ASSERT_EQ(pnm.exit, 0) << pnm.output << fileBytes(d.path() / "pngtopnm.err") << r.output;
  std::istringstream header(pnm.output);
  std::string magic;
  int w = 0, h = 0;
  header >> magic >> w >> h;
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(w, size[0]);
  EXPECT_EQ(h, size[1]);
  // Fitted around a 5-character text and a 30-character field of 8-pixel characters.
  EXPECT_GT(w, 36 * 8);
  EXPECT_LT(w, 36 * 8 + 40);
}

// Sliders and picture buttons as a command meets them: scripted scroll events move the sliders
// along their scales and each change comes back as one event; a pressed picture button is read
// back from PNG snapshots through netpbm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/support/pnm.h"

namespace {
RunResult picprobe(const TempDir& d, const std::vector<std::string>& script) {
  writeLines(d.path() / "events.txt", script);
  writeLines(d.path() / "screen.txt", {});
  return gavexec({"--program", binPath("picprobe"), "--types", ""}, d.path(),
                 {{"GAV_WIN32_SCRIPT", d.file("events.txt")}, {"GAV_WIN32_CONFIG", d.file("screen.txt")}});
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(Sliders, ScalesLabelsAndScrolledEvents) {
  TempDir d;
  RunResult r = picprobe(d, {"scroll \"Picture form#8\" linedown", "scroll \"Picture form#8\" thumbposition 2",
                             "scroll \"Picture form#8\" lineup", "scroll \"Picture form#5\" top",
                             "scroll \"Picture form#5\" bottom", "scroll \"Picture form#6\" endscroll"});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_FALSE(has(r.output, "not made")) << r.output;
  EXPECT_FALSE(has(r.output, "not laid out")) << r.output;
  // Set-up: 0.35 goes to position 4 (3.5 away from zero), -1 to position 4 of -5 to 5; a disabled
  // slider keeps its value.
  EXPECT_TRUE(has(r.output, "labels 5 0.000 1.000 ")) << r.output;
  EXPECT_TRUE(has(r.output, " value 0.4\nslider 5 0.400\n")) << r.output;
  EXPECT_TRUE(has(r.output, "labels 6 -5.000 5.000 ")) << r.output;
  EXPECT_TRUE(has(r.output, " value -1\nslider 6 -1.000\n")) << r.output;
  EXPECT_TRUE(has(r.output, "labels 8 1 10 ")) << r.output;
  EXPECT_TRUE(has(r.output, "slider 10 3\n")) << r.output;
  // Labels of 1 and 3 characters leave a length of 3 no room: the bar is one character long.
  int bar = 0, cw = 0;
  size_t at = r.output.find("labels 9 0 100 bar ");
  ASSERT_NE(at, std::string::npos) << r.output;
  ASSERT_EQ(std::sscanf(r.output.c_str() + at, "labels 9 0 100 bar %d cw %d", &bar, &cw), 2);
  EXPECT_GT(cw, 0);
  EXPECT_EQ(bar, cw);
  // Line right from 9 stops at 10, line left from 2 at 1; the end codes go to the range's ends.
  EXPECT_TRUE(has(r.output, "event 7 8 1001\nslider 8 10\nevent 7 8 1001\nslider 8 2\nevent 7 8 1001\nslider 8 1\n"))
      << r.output;
  EXPECT_TRUE(has(r.output, "event 7 5 1001\nslider 5 0.000\nevent 7 5 1001\nslider 5 1.000\n")) << r.output;
  // One command for each change; the end of scrolling is none.
  EXPECT_EQ(countOf(r.output, "event 7 "), 5) << r.output;
  EXPECT_TRUE(has(r.output, "End of window input")) << r.output;
}

// A dragged thumb stays on its bar: a scripted position beyond either end of the bar's range
// arrives as that end, so the slider never leaves its range.
TEST(Sliders, AThumbPositionBeyondTheBarArrivesAtItsEnd) {
  TempDir d;
  RunResult r = picprobe(d, {"scroll \"Picture form#6\" thumbposition 9999", "scroll \"Picture form#6\" thumbtrack -3",
                             "scroll \"Picture form#6\" thumbposition 70000", "scroll \"Picture form#8\" thumbposition 3"});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r.output, "event 7 6 1001\nslider 6 5.000\nevent 7 6 1001\nslider 6 -5.000\n"
                            "event 7 6 1001\nslider 6 5.000\nevent 7 8 1001\nslider 8 3\n"))
      << r.output;
}

TEST(PictureButtons, APressedButtonShowsItsImageSmallerAndItsFocusLower) {
  if (!std::filesystem::exists("/usr/bin/pngtopnm")) GTEST_SKIP() << "netpbm's pngtopnm is not installed";
  TempDir d;
  RunResult r = picprobe(d, {"snapshot \"Picture form\" raised.png", "down left \"Picture form#11\"",
                             "snapshot \"Picture form\" pressed.png", "up left \"Picture form#11\"",
                             "snapshot \"Picture form\" focused.png"});
  int x = 0, y = 0, w = 0, h = 0;
  size_t at = r.output.find("button at ");
  ASSERT_NE(at, std::string::npos) << r.output;
  ASSERT_EQ(std::sscanf(r.output.c_str() + at, "button at %d %d size %d %d", &x, &y, &w, &h), 4);
  // The 16 x 8 picture plus 3 pixels on every side.
  EXPECT_EQ(w, 22);
  EXPECT_EQ(h, 14);
  EXPECT_TRUE(hasLine(r.output, "event 7 11 1001")) << r.output;
  PnmPicture raised = readThroughNetpbm("pngtopnm", d.file("raised.png"), d),
             pressed = readThroughNetpbm("pngtopnm", d.file("pressed.png"), d),
             focused = readThroughNetpbm("pngtopnm", d.file("focused.png"), d);
  ASSERT_GT(raised.w, x + w);
  ASSERT_EQ(pressed.w, raised.w);
  ASSERT_EQ(focused.w, raised.w);
  auto ink = [&](const PnmPicture& p, int i, int j) { return p.at(x + i, y + j) == 0; };
  auto white = [&](const PnmPicture& p, int i, int j) { return p.at(x + i, y + j) == 0xFFFFFF; };
  // Raised: the image fills (3, 3) to (18, 10); pressed: (4, 4) to (17, 9), where (16, 9) is
  // off the dots of the focus rectangle.
  EXPECT_TRUE(ink(raised, 3, 3));
  EXPECT_TRUE(ink(raised, 18, 10));
  EXPECT_FALSE(ink(pressed, 3, 3));
  EXPECT_TRUE(ink(pressed, 4, 4));
  EXPECT_TRUE(ink(pressed, 16, 9));
  EXPECT_FALSE(ink(pressed, 18, 10));
  EXPECT_FALSE(ink(pressed, 18, 4));
  // The focus rectangle, dotted by inversion over the ink: from (5, 5) raised, (6, 6) pressed.
  EXPECT_TRUE(white(focused, 5, 5));
  EXPECT_TRUE(ink(focused, 6, 6));
  EXPECT_TRUE(white(pressed, 6, 6));
  EXPECT_TRUE(ink(pressed, 5, 5));
  EXPECT_TRUE(ink(raised, 5, 5));
}

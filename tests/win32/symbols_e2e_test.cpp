// Symbol lists as a command meets them: a form with a scrolling and a one-row symbol list made
// through the forms bridge, both empty scrolled windows; scrolling, keys and clicks in them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/win32/snapshots.h"

namespace {
RunResult symprobe(const TempDir& d, const std::vector<std::string>& script, const char* backingStore = "on") {
  writeLines(d.path() / "events.txt", script);
  writeLines(d.path() / "screen.txt", {});
  return gavexec({"--program", binPath("symprobe"), "--types", ""}, d.path(),
                 {{"GAV_WIN32_SCRIPT", d.file("events.txt")},
                  {"GAV_WIN32_CONFIG", d.file("screen.txt")},
                  {"USEBACKINGSTORE", backingStore}});
}

size_t occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(SymbolLists, EmptyScrolledWindowsThatScrollAndPostClicks) {
  TempDir d;
  RunResult r = symprobe(d, {"scroll \"Symbol form#1\" lineup", "key \"Symbol form#1\" LEFT",
                             "key \"Symbol form#1\" RIGHT", "command \"Symbol form\" 3099",
                             "scroll \"Symbol form#1\" linedown", "key \"Symbol form#1\" DOWN",
                             "command \"Symbol form\" 3099", "scroll \"Symbol form#1\" bottom",
                             "click left \"Symbol form#2\"", "click left \"Symbol form#1\"",
                             "command \"Symbol form\" 3099", "dump \"Symbol form\" form.txt"});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r.output, "End of window input")) << r.output;
  for (const char* line : {"dialog status 0", "create 1 kind 20 status 0", "create 2 kind 30 status 0",
                           // The map display numbers no list here.
                           "value 1 0 1 0"})
    EXPECT_TRUE(hasLine(r.output, line)) << line << "\n" << r.output;
  // The scrolling list's hidden canvas is 1000 pixels tall; the one-row list's is its own size.
  int max1 = -1, width1 = 0, height1 = 0, id1 = -1, max2 = -1, id2 = -1, w2 = 0, h2 = 0, s1 = -1, s2 = -1;
  size_t at1 = r.output.find("canvas 1 "), at2 = r.output.find("canvas 2 ");
  ASSERT_NE(at1, std::string::npos) << r.output;
  ASSERT_NE(at2, std::string::npos) << r.output;
  std::sscanf(r.output.c_str() + at1, "canvas 1 scrolling %d max %d width %d height %d id %d", &s1, &max1, &width1,
              &height1, &id1);
  std::sscanf(r.output.c_str() + at2, "canvas 2 scrolling %d max %d width %d height %d id %d", &s2, &max2, &w2, &h2,
              &id2);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(s2, 0);
  EXPECT_EQ(height1, 1000);
  EXPECT_GT(max1, 0);
  EXPECT_LT(max1, 1000);
  EXPECT_EQ(max2, 0);  // a bitmap no taller than its window
  EXPECT_NE(id1, id2);
  // Line up at offset 0 and the side keys move nothing and call no ScrollWindowEx: the one
  // call that fails is the line down after them.
  EXPECT_EQ(occurrences(r.output, "ScrollWindowEx"), 1u) << r.output;
  std::string rest = r.output.substr(r.output.find("event 7 99 0"));
  EXPECT_TRUE(rest.rfind("offset 1 0\n", 0) != std::string::npos || has(rest, "offset 1 0")) << r.output;
  EXPECT_TRUE(has(r.output, "offset 1 10")) << r.output;  // a line down and the down key: 5 each
  EXPECT_TRUE(has(r.output, "offset 1 " + std::to_string(max1))) << r.output;
  // Only the scrolling list posts its click: (dialog, control, 1000).
  EXPECT_EQ(occurrences(r.output, "event 7 1 1000"), 1u) << r.output;
  EXPECT_EQ(occurrences(r.output, "event 7 2 "), 0u) << r.output;
  std::ifstream dump(d.file("form.txt"));
  std::stringstream text;
  text << dump.rdbuf();
  EXPECT_EQ(occurrences(text.str(), "BITMAPSCROLLCLASS"), 2u) << text.str();
  EXPECT_EQ(occurrences(text.str(), "SCROLLCANVASCLASS"), 2u) << text.str();
}

// The scrolling list's hidden canvas is its visible window's width less the 17 pixels of the
// scroll bar, and the picture fills the visible client up to there (its client already lacks
// the bar): 103 of the 104 client columns of a 120-pixel list.
TEST(SymbolLists, TheScrolledPictureIsTheVisibleWidthLessTheScrollBar) {
  for (const char* backing : {"on", "off"}) {
    SCOPED_TRACE(backing);
    TempDir d;
    RunResult r = symprobe(d, {"snapshot \"Symbol form\" form.png"}, backing);
    int window = 0, hidden = 0;
    size_t at = r.output.find("canvas 1 ");
    ASSERT_NE(at, std::string::npos) << r.output;
    size_t w = r.output.find(" window ", at);
    ASSERT_NE(w, std::string::npos) << r.output;
    ASSERT_EQ(std::sscanf(r.output.c_str() + w, " window %d hidden %d", &window, &hidden), 2) << r.output;
    EXPECT_EQ(window, 120);
    EXPECT_EQ(hidden, window - 17);
    if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
    // The form's client starts at (4, 23); the list's client at (0, 2) of it.
    SnapshotPicture p = readSnapshotPicture(d, "form.png");
    constexpr uint32_t kFace = 0xC0C0C0;
    for (int y : {30, 60}) {
      uint32_t picture = p.at(4, y);
      EXPECT_NE(picture, kFace) << y;
      for (int x = 0; x < hidden; ++x) ASSERT_EQ(p.at(4 + x, y), picture) << x << "," << y;
      EXPECT_EQ(p.at(4 + hidden, y), kFace) << y;
    }
  }
}

// Form fields as a command meets them: a form with a field of every kind made through the
// forms bridge's entries, its values read back by class before and after scripted typing,
// clicks, list picks and scrolling, its status line as the snapshots show it, and a toolbar
// that follows its dialog's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/support/pnm.h"

namespace {
RunResult fldprobe(const TempDir& d, const std::vector<std::string>& script) {
  writeLines(d.path() / "events.txt", script);
  writeLines(d.path() / "screen.txt", {});
  return gavexec({"--program", binPath("fldprobe"), "--types", ""}, d.path(),
                 {{"GAV_WIN32_SCRIPT", d.file("events.txt")}, {"GAV_WIN32_CONFIG", d.file("screen.txt")}});
}

// The output from the line on.
std::string after(const std::string& output, const std::string& line) {
  size_t at = output.find(line + "\n");
  return at == std::string::npos ? "" : output.substr(at);
}

struct Placement {
  int x = 0, y = 0, w = 0, h = 0, left = 0, top = 0, right = 0, bottom = 0;
};
// The last "NAME client ..." line: client origin in the window, client size, child rectangle.
Placement placement(const std::string& output, const std::string& name) {
  Placement p;
  size_t at = output.rfind(name + " client ");
  if (at != std::string::npos)
    std::sscanf(output.c_str() + at + name.size(), " client %d %d size %d %d child %d %d %d %d", &p.x, &p.y, &p.w, &p.h,
                &p.left, &p.top, &p.right, &p.bottom);
  return p;
}

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kShadow = 0x808080;

// Pixels of the colour in the client rows [top, bottom) and columns [left, right).
int count(const PnmPicture& p, const Placement& at, int left, int top, int right, int bottom, uint32_t colour) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += p.at(at.x + x, at.y + y) == colour ? 1 : 0;
  return n;
}
}  // namespace

TEST(FormFields, ValuesReadBackByClassBeforeAndAfterTheUserActs) {
  TempDir d;
  RunResult r = fldprobe(d, {"text \"Field form#1\" \"!\"", "text \"Field form#4\" \"xy\"",
                             "click left \"Field form#10\"", "select \"Field form#8\" 2",
                             "scroll \"Field form#5\" linedown", "scroll \"Field form#5\" linedown",
                             "click left \"Field form#604\"", "command \"Field form\" 3099",
                             "dump \"Field form\" form.txt"});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r.output, "End of window input")) << r.output;
  // Control number and kind of every field that makes a control.
  const int made[][2] = {{1, 1}, {2, 2}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 10}, {9, 12}, {10, 13},
                         {11, 15}, {14, 10}, {15, 7}};
  for (const auto& m : made) {
    std::string line = "create " + std::to_string(m[0]) + " kind " + std::to_string(m[1]) + " status 0";
    EXPECT_TRUE(hasLine(r.output, line)) << line << "\n" << r.output;
  }
  const char* before[] = {
      "create 12 kind 9 status 5", "create 13 kind 11 status 10", "radio 15 members 1 0", "radio 6 third 604",
      // A check box set with 5, a slider set to a text without a number, a list text no entry has.
      "set 10  status 0", "value 10 0 1 ", "value 5 0 1 0", "set 8 nowhere status -1", "value 8 0 5 north",
      "selection 8 0 0", "selection 1 -1 55", "selection 14 -2 55", "value 4 0 10 pa ss word",
      "value 3 10 40 ", "value 13 10 40 ",
  };
  for (const char* line : before) EXPECT_TRUE(hasLine(r.output, line)) << line << "\n" << r.output;
  std::string later = after(r.output, "event 5 99 0");
  ASSERT_FALSE(later.empty()) << r.output;
  const char* values[] = {
      "value 1 0 6 start!", "value 4 0 12 pa ss wordxy", "value 10 0 0 ", "value 8 0 4 east",
      "selection 8 0 2",    "value 5 0 1 2",             "value 6 0 3 ",  "value 15 0 0 ",
  };
  for (const char* line : values) EXPECT_TRUE(hasLine(later, line)) << line << "\n" << later;
  std::string dump = fileBytes(d.path() / "form.txt");
  EXPECT_TRUE(has(dump, "\"pa ss wordxy\" class edit id 4 ")) << dump;
  EXPECT_TRUE(has(dump, " password\n")) << dump;
  EXPECT_TRUE(has(dump, "class listbox id 8 at ")) << dump;
  EXPECT_TRUE(has(dump, "entries \"north\" \"south\" \"east\" selected 2")) << dump;
  EXPECT_TRUE(has(dump, "\"Alpha\" class button id 6 ")) << dump;
  EXPECT_TRUE(has(dump, "\"Beta\" class button id 603 ")) << dump;
  EXPECT_TRUE(has(dump, "\"Gamma\" class button id 604 ")) << dump;
  EXPECT_TRUE(has(dump, "\"Yes\" class button id 15 ")) << dump;
  EXPECT_TRUE(has(dump, "\"No\" class button id 605 ")) << dump;
  EXPECT_FALSE(has(dump, "Maybe")) << dump;
  EXPECT_TRUE(has(dump, "\"Ready\" class StatusLine id 11 ")) << dump;
}

TEST(FormFields, TheStatusLineIs16PixelsAtTheBottomAndRepaintsAndGreys) {
  if (!std::filesystem::exists("/usr/bin/pngtopnm")) GTEST_SKIP() << "netpbm's pngtopnm is not installed";
  TempDir d;
  RunResult r = fldprobe(d, {"snapshot \"Field form\" ready.png", "command \"Field form\" 3098",
                             "snapshot \"Field form\" saved.png", "command \"Field form\" 3097",
                             "snapshot \"Field form\" grey.png"});
  EXPECT_TRUE(hasLine(r.output, "status line again 0")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "status line height 16 id 11")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "set 11 Saved status 0")) << r.output;
  Placement at = placement(r.output, "form");
  ASSERT_GT(at.h, 16) << r.output;
  PnmPicture ready = readThroughNetpbm("pngtopnm", d.file("ready.png"), d),
             saved = readThroughNetpbm("pngtopnm", d.file("saved.png"), d),
             grey = readThroughNetpbm("pngtopnm", d.file("grey.png"), d);
  ASSERT_GE(ready.w, at.x + at.w);
  ASSERT_GE(ready.h, at.y + at.h);
  ASSERT_EQ(saved.w, ready.w);
  ASSERT_EQ(grey.w, ready.w);
  int top = at.h - 16;
  // The frame line on the line's top row across the whole width, the dialog above it, the
  // highlight edge on the client's last row.
  EXPECT_EQ(count(ready, at, 0, top, at.w, top + 1, kBlack), at.w);
  EXPECT_NE(ready.at(at.x + at.w - 1, at.y + top - 1), kBlack);
  EXPECT_EQ(ready.at(at.x + at.w / 2, at.y + at.h - 1), kWhite);
  EXPECT_EQ(ready.at(at.x + 1, at.y + top + 8), kShadow);
  // The text: ink of the button-text colour, another shape for another text, shadow-grey when
  // the line is disabled.
  auto ink = [&](const PnmPicture& p, uint32_t colour) { return count(p, at, 2, top + 3, at.w - 2, at.h - 2, colour); };
  EXPECT_GT(ink(ready, kBlack), 20);
  EXPECT_GT(ink(saved, kBlack), 20);
  int differ = 0;
  for (int y = top + 3; y < at.h - 2; ++y)
    for (int x = 2; x < at.w - 2; ++x) differ += ready.at(at.x + x, at.y + y) != saved.at(at.x + x, at.y + y);
  EXPECT_GT(differ, 10);
  EXPECT_EQ(ink(grey, kBlack), 0);
  EXPECT_EQ(ink(grey, kShadow), ink(saved, kBlack) + ink(saved, kShadow));
}

TEST(FormFields, AToolbarCoversTheTopAndFollowsTheDialogsSize) {
  if (!std::filesystem::exists("/usr/bin/pngtopnm")) GTEST_SKIP() << "netpbm's pngtopnm is not installed";
  TempDir d;
  RunResult r = fldprobe(d, {"size \"Tool form\" 300 200", "command \"Tool form\" 3001", "snapshot \"Tool form\" tools.png"});
  EXPECT_TRUE(hasLine(r.output, "toolbar 1 again 0")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "tool form status line 0 0 height 0 id -1")) << r.output;
  Placement at = placement(r.output, "tools");
  EXPECT_EQ(at.w, 292) << r.output;
  EXPECT_EQ(at.left, 0);
  EXPECT_EQ(at.top, 0);
  EXPECT_EQ(at.right, at.w);
  EXPECT_EQ(at.bottom, 30);
  PnmPicture p = readThroughNetpbm("pngtopnm", d.file("tools.png"), d);
  ASSERT_GE(p.w, at.x + at.w);
  // Its lower edge is the frame line on row 29, across the new width.
  EXPECT_EQ(count(p, at, 0, 29, at.w, 30, kBlack), at.w);
  EXPECT_EQ(count(p, at, 0, 28, at.w, 29, kBlack), 0);
  EXPECT_EQ(count(p, at, 0, 30, at.w, 31, kBlack), 0);
}

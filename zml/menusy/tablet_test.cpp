// Tablet and digitizer menus: the cells of a file, refused files, the corners, picks turned
// into lines, misses and the end of control.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <utility>

#include "platform/gvbase/chrsort.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/termecho.h"
#include "tests/support/gavtest.h"
#include "zml/menusy/menusy.h"

namespace {
// Checks the reading of menu files and the making of lines from picks, without a device. Points
// queued in points() reach MENUXY through nextPoint, and an empty queue stands for a failed read.
// The fixture's read() writes a menu file and passes unit 0, so MENURD opens it itself; pick()
// queues points and runs MENUGT on an 80-character field. Corners have to be set by MENUPO or
// MENUIN between the two, because reading a file clears them.
std::deque<std::pair<float, float>>& points() {
  static std::deque<std::pair<float, float>> p;
  return p;
}
void nextPoint(float& x, float& y, int32_t& status) {
  if (points().empty()) {
    status = -1;
    return;
  }
  std::tie(x, y) = points().front();
  points().pop_front();
  status = 0;
}

class TabletMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    points().clear();
    // Must follow gvResetProcessState, since the registered cellsReset clears the point source.
    menuSetPointSource(&nextPoint);
  }
  int32_t read(const std::string& text, int32_t kind = 2) {
    std::string p = dir_.file("t.menu");
    std::ofstream(p) << text;
    int32_t zero = 0, st = 0;
    MENURD(Chars<128>(p), kind, zero, zero, st);
    return st;
  }
  // k counts from 1 along row 1, then row 2. The stored length is used so that the trailing blank
  // of 'LINE ' can be compared.
  std::string cell(int32_t k) { return std::string(mencmn().text[static_cast<std::size_t>(k - 1)].data(), static_cast<std::size_t>(mencmn().length[static_cast<std::size_t>(k - 1)])); }
  int32_t code(int32_t k) { return mencmn().code[static_cast<std::size_t>(k - 1)]; }
  std::string pick(std::deque<std::pair<float, float>> at) {
    points() = std::move(at);
    Chars<80> line;
    MENUGT(line);
    return line.str();
  }
  TempDir dir_;
};
const char* kFive = "6\n4 2\n1 1 QUIT\n2 1 2 '&RUN draw'\n1 2 4 2 'LINE '\n";
// On this 4 by 2 grid row 1 holds codes 1, 2, 3 and 6, and the first cell of row 2 holds code 5.
const char* kWords = "5\n4 2\n1 1 1 DRAW\n2 1 2 ARCS\n3 1 3 ALL\n4 1 6 x\n1 2 5 x\n";
}  // namespace

TEST_F(TabletMenus, TheFiveLineExampleGivesItsCells) {
  ASSERT_EQ(read(kFive), 0);
  EXPECT_EQ(mencmn().columns, 4);
  EXPECT_EQ(mencmn().rows, 2);
  EXPECT_EQ(code(1), 3);
  EXPECT_EQ(cell(1), "QUIT");
  EXPECT_EQ(code(2), 2);
  EXPECT_EQ(cell(2), "&RUN draw");
  for (int32_t k = 5; k <= 8; ++k) {
    EXPECT_EQ(code(k), 3);
    EXPECT_EQ(cell(k), "LINE ");
  }
  EXPECT_EQ(code(3), 0);
}

TEST_F(TabletMenus, RefusedFiles) {
  // Record numbers count the header and blank lines too: the blank line in one case moves its bad
  // record from 3 to 4.
  struct {
    const char* text;
    int32_t status;
    const char* message;
  } cases[] = {
      {"5\n20 100\n", -2, "Menu size too large (over 1600 cells)"},
      {"5\n", -3, "Cannot read menu header"},
      {"5\n4\n", -3, "Cannot read menu header"},
      {"5\n0 2\n", -3, "Cannot read menu header"},
      {"5\n4 2\n5 1 X\n", -7, "Invalid column, record 3"},
      {"5\n4 2\n1 3 X\n", -8, "Invalid row, record 3"},
      {"5\n4 2\n1 1 9 X\n", -9, "Invalid code, record 3"},
      {"5\n4 2\n1 1 5 1 X\n", -10, "Invalid end column, record 3"},
      {"5\n4 2\n\n1 1 2 3 X\n", -11, "Invalid end row, record 4"},
      {"5\n4 2\nx 1 X\n", -7, "Invalid column, record 3"},
      {"1\n4 2\n", -3, "does not contain a tablet menu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MessageCapture cap;
    EXPECT_EQ(read(c.text), c.status);
    EXPECT_TRUE(cap.has(c.message)) << cap.text();
  }
  // 40 by 40 is the full 1600 cells, the largest grid accepted.
  EXPECT_EQ(read("5\n40 40\n"), 0);
  MessageCapture cap;
  int32_t zero = 0, st = 0, one = 1;
  // No such file was written, yet kind 1 gives -99 because the digitizer type is checked before
  // the file is opened.
  MENURD(Chars<128>(dir_.file("none.menu")), one, zero, zero, st);
  EXPECT_EQ(st, -99);
  EXPECT_TRUE(cap.has("Digitizer type has not been specified"));
  int32_t two = 2;
  MENURD(Chars<128>(dir_.file("none.menu")), two, zero, zero, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Cannot open menu file"));
}

TEST_F(TabletMenus, CornersAndPicks) {
  ASSERT_EQ(read(kFive), 0);
  // The high corner comes first to show that MENUPO sorts the two into 0, 0, 4, 2.
  points() = {{4, 2}, {0, 0}};
  int32_t st = 0;
  MENUPO(st);
  ASSERT_EQ(st, 0);
  float c[4];
  MENUOT(c[0], c[1], c[2], c[3]);
  EXPECT_EQ(c[0], 0.f);
  EXPECT_EQ(c[3], 2.f);
  // (2.5, 1.5) is column 3 of row 2: cell 7, "LINE " ending the line.
  EXPECT_EQ(pick({{2.5f, 1.5f}}), "LINE");
  // (4.0, 0.5) is column 5: outside, a miss, then the QUIT cell.
  int bells = gvBellCount();
  EXPECT_EQ(pick({{4.0f, 0.5f}, {0.5f, 0.5f}}), "QUIT");
  EXPECT_EQ(gvBellCount(), bells + 1);
  MessageCapture cap;
  // Five misses end control, so the sixth point, on QUIT, is not taken.
  EXPECT_EQ(pick({{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}, {0.5f, 0.5f}}), "&RETURN");
  EXPECT_TRUE(cap.has("Control of this program is now being returned..."));
  EXPECT_EQ(mencmn().misses, 0);
  // A failed point read ends control at once.
  EXPECT_EQ(pick({}), "&RETURN");
  // The two points share x 10, so the width would be 0.
  points() = {{10, 10}, {10, 50}};
  MENUPO(st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Invalid point locations!"));
}

TEST_F(TabletMenus, CodesBuildTheLine) {
  ASSERT_EQ(read(kWords), 0);
  MENUIN(4, 2, 0, 0);
  // ARCS has code 2 and brings its own blank, while DRAW with code 1 does not, hence DRAWARCS ALL.
  EXPECT_EQ(pick({{0.5f, 0.5f}, {1.5f, 0.5f}, {2.5f, 0.5f}}), "DRAWARCS ALL");
  // Code 6 on an empty line rings the bell; after DRAW it takes the W back; code 5 starts
  // afresh.
  int bells = gvBellCount(), back = gvBackCount();
  MessageCapture cap;
  EXPECT_EQ(pick({{3.5f, 0.5f}, {0.5f, 0.5f}, {3.5f, 0.5f}, {2.5f, 0.5f}}), "DRAALL");
  EXPECT_EQ(gvBellCount(), bells + 1);
  EXPECT_EQ(gvBackCount(), back + 1);
  // (0.5, 1.5) is cell 5, whose code 5 drops DRAW before ALL ends the line.
  EXPECT_EQ(pick({{0.5f, 0.5f}, {0.5f, 1.5f}, {2.5f, 0.5f}}), "ALL");
  EXPECT_TRUE(cap.has("**KILLED**"));
}

TEST_F(TabletMenus, TypedLinesAreCutToTheField) {
  ASSERT_EQ(read("5\n1 1\n1 1 8 GO\n"), 0);
  MENUIN(0, 0, 1, 1);
  gvLineQueue({std::string(200, 'x')});
  points() = {{0.5f, 0.5f}};
  Chars<16> line;
  MENUGT(line);
  // GO and the blank from code 8 take 3 of the 16 characters, leaving 13 for the typed line.
  EXPECT_EQ(line.str(), "GO " + std::string(13, 'x'));
}

// What the drawing entries leave on the window, read pixel by pixel from grprobe's snapshots with
// and without backing store: the inverting mode against the drag interaction, a line drawn at
// once after buffered ones, the page matrix behind the window height, and drawing at coordinates
// far beyond any window (huge, infinite, not a number) in bounded time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/win32/probecalls.h"
#include "tests/win32/snapshots.h"

namespace {
// grprobe's 400 x 300 client starts at (4, 23) of a snapshot; the canvas is black once cleared.
constexpr int kLeft = 4, kTop = 23, kH = 300;
constexpr uint32_t kBlack = 0, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00;
const char* const kRedInk = "k0/32000/32000/0";
const char* const kGreenInk = "k32000/0/32000/0";

// The client pixel (x, y) with y counted upwards as the entries count it: row 300 - y.
uint32_t up(const SnapshotPicture& p, int x, int y) { return p.at(kLeft + x, kTop + kH - y); }

struct Spot {
  int x, y;  // counted upwards
  uint32_t colour;
  bool same = true;  // false: any colour but this one
};

struct PictureCase {
  const char* name;
  std::vector<std::string> calls;  // the last one is followed by the snapshot
  std::vector<Spot> spots;
};

// Runs the case with backing store on and off; the snapshot is taken right after the calls,
// without any repaint from the bitmap.
void expectPicture(const PictureCase& c) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  for (const char* backing : {"on", "off"}) {
    SCOPED_TRACE(std::string(c.name) + ", backing store " + backing);
    TempDir d;
    // The display settings as a command reads them (lines are buffered); the window starts
    // black, as its bitmap is, with no repaint left pending (without backing store a repaint
    // leaves the drawing to the map display).
    std::vector<std::string> calls = {"GVWININIT 0", "CLEARVIEW", "pump"};
    calls.insert(calls.end(), c.calls.begin(), c.calls.end());
    calls.push_back("snapshot shot.png");
    ProbeRun how;
    how.env = {{"USEBACKINGSTORE", backing}};
    RunResult r = runProbeCalls(d, calls, how);
    ASSERT_TRUE(hasLine(r.output, "snapshot = 1")) << r.output;
    SnapshotPicture p = readSnapshotPicture(d, "shot.png");
    for (const Spot& s : c.spots)
      EXPECT_EQ(up(p, s.x, s.y) == s.colour, s.same)
          << "at " << s.x << "," << s.y << ": " << std::hex << up(p, s.x, s.y) << "\n" << r.output;
  }
}

std::string ink(const char* entry, const char* colour) { return std::string(entry) + " " + colour; }
const std::string kSquare = "FILLPOLYGON 4 10 10 100 10 100 100 10 100";

TEST(DrawModes, TheInvertingModeInvertsShapesAndLinesTheDragInteractionDoesNot) {
  const PictureCase cases[] = {
      // DRAGMODE 1 is the inverting mode: the red fill inverts the black canvas.
      {"DRAGMODE then FILLPOLYGON", {"DRAGMODE 1", ink("SETFILLCOLOR", kRedInk), kSquare}, {{50, 50, kWhite}, {150, 50, kBlack}}},
      {"setxorline then a batch", {"setxorline 1 0", ink("SETFILLCOLOR", kRedInk), "DRAWBATCHING 1", kSquare, "DRAWBATCHING 0"},
       {{50, 50, kWhite}}},
      {"DRAGMODE then DRAWBOX", {"DRAGMODE 1", ink("SETLINECOLOR", kRedInk), "DRAWBOX 10 10 100 100"}, {{10, 50, kWhite}}},
      // DRAGAE only starts the drag interaction: everything is drawn in its colour.
      {"DRAGAE then DRAWLINE", {"DRAGAE", ink("SETLINECOLOR", kRedInk), "DRAWLINE 10 50 200 50", "MAKECURRENT"},
       {{100, 50, kRed}, {100, 52, kBlack}}},
      {"DRAGAE then FILLPOLYGON", {"DRAGAE", ink("SETFILLCOLOR", kRedInk), kSquare}, {{50, 50, kRed}}},
      {"DRAGAE then a batch", {"DRAGAE", ink("SETFILLCOLOR", kRedInk), "DRAWBATCHING 1", kSquare, "DRAWBATCHING 0"},
       {{50, 50, kRed}}},
      {"DRAGAE then DRAWDOT", {"DRAGAE", "DRAWDOT 60 60 1 " + std::string(kRedInk)}, {{60, 60, kRed}}},
  };
  for (const PictureCase& c : cases) expectPicture(c);
}

TEST(DrawModes, ALineDrawnAtOnceAfterBufferedLinesReachesTheWindow) {
  // The green line waits in the buffer; the inverted one is drawn at once, after it, and both
  // show without a repaint.
  expectPicture({"buffered then inverted",
                 {ink("SETLINECOLOR", kGreenInk), "DRAWLINE 10 50 200 50", "DRAGMODE 1", "DRAWLINE 10 80 200 80"},
                 {{100, 50, kGreen}, {100, 80, kBlack, false}, {100, 82, kBlack}}});
  // A second inverted line over the first takes it away again.
  expectPicture({"inverted twice",
                 {"DRAWLINE 10 50 200 50", "DRAGMODE 1", "DRAWLINE 10 80 200 80", "DRAWLINE 10 80 200 80"},
                 {{100, 80, kBlack}}});
}

TEST(DrawModes, ThePageMatrixComesColumnByColumnIntoTheWindowHeight) {
  // Height 10 through (A11 10 + A12) s/100 with s = 300, the shorter side: 120 and 90 pixels.
  expectCallTable({
      {"IGLTRANS 2 0 0 2 10 20 0.5 0 0 0.5 -5 -10", "IGLTRANS = -"},
      {"SETWINDOWHEIGHT 1 10", "SETWINDOWHEIGHT = -"},
      {"GETZRAST 1", "GETZRAST = 1 120"},
  });
  expectCallTable({
      {"IGLTRANS 1 0 0 3 0 0 1 0 0 0.3333 0 0", "IGLTRANS = -"},
      {"SETCANVASHEIGHT 1 10", "SETCANVASHEIGHT = -"},
      {"GETZRAST 1", "GETZRAST = 1 90"},
  });
  // The canvas, now 120 pixels high at the top of the frame, takes a fill of the whole client
  // only in its own rows.
  expectPicture({"window height",
                 {"IGLTRANS 2 0 0 2 10 20 0.5 0 0 0.5 -5 -10", "SETWINDOWHEIGHT 1 10", ink("SETFILLCOLOR", kRedInk),
                  "FILLPOLYGON 4 0 0 400 0 400 300 0 300"},
                 {{50, 300, kRed}, {50, 181, kRed}, {50, 179, kRed, false}}});
}

TEST(DrawModes, DestroyingTheCurrentWindowWithoutOneNamesNoFrame) {
  ProbeRun how;
  how.steps = "noframe,quiet";
  expectCallTable({{"DESTROYCANVAS 9999", "DESTROYCANVAS = -2"}, {"DESTROYCANVAS 0", "DESTROYCANVAS = -2"}}, how);
}

// Every shape entry at coordinates far outside any window: each call ends with its status and
// the visible part of what reaches into the window is drawn.
TEST(DrawModes, ShapesFarBeyondTheWindowDrawInBoundedTime) {
  auto neg = [](const std::string& a) { return a[0] == '-' ? a.substr(1) : "-" + a; };
  std::vector<std::string> far;
  for (const char* v : {"1e9", "-1e9", "1e20", "1e300", "-1e300", "nan", "inf", "3e38"}) {
    std::string a = v, b = neg(a);
    far.push_back("DRAWLINES 2 " + a + " 10 " + a + " 20");
    far.push_back("DRAWLINES 3 0 0 " + a + " " + a + " 50 50");
    far.push_back("FILLPOLYGON 3 " + a + " 0 0 " + a + " " + a + " " + a);
    far.push_back("TILEPOLYGON 4 " + b + " " + b + " " + a + " " + b + " " + a + " " + a + " 0 " + a);
    far.push_back("SETTILEPAT -1 0 0");
    far.push_back("TILEPOLYGON 3 " + a + " 0 0 " + a + " 5 5");
    far.push_back("SETTILEPAT 1 0 0");
  }
  for (const char* v : {"1000000000", "-1000000000", "2147483647", "-2147483648"}) {
    std::string a = v;
    far.push_back("DRAWLINE " + a + " 0 0 " + a);
    far.push_back("DRAWLINE -5 150 " + a + " 150");
    far.push_back("DRAWBOX " + neg(a) + " 0 " + a + " " + a);
    far.push_back("DRAWDOT " + a + " " + a + " " + a + " i2");
    far.push_back("DRAWDOT 200 200 " + a + " i2");
    far.push_back("SETCLIPEDGE " + a + " 0 " + a + " 0");
  }
  std::vector<std::string> calls = {"GVWININIT 0", "pattern 1 p.xbm", ink("SETFILLCOLOR", kRedInk),
                                    ink("SETLINECOLOR", kGreenInk)};
  calls.insert(calls.end(), far.begin(), far.end());
  // A line from far left to far right through y 100 and a triangle reaching out of the window:
  // their visible parts are where they belong.
  calls.push_back("CLEARVIEW");
  calls.push_back(ink("SETLINECOLOR", kGreenInk));
  // DRAWLINES counts in scaled units, 3 pixels each here: y 40 is pixel 120.
  calls.push_back("DRAWLINES 2 -1e30 40 1e30 40");
  calls.push_back("FILLPOLYGON 3 -1e9 -1e9 1e9 -1e9 200 250");
  calls.push_back("MAKECURRENT");
  calls.push_back("snapshot far.png");
  TempDir d;
  writeLines(d.path() / "p.xbm", {"#define p_width 8", "#define p_height 2", "static char p_bits[] = {", "0x0f, 0xf0};"});
  RunResult r = runProbeCalls(d, calls);
  // Every call answered: the run was not cut short by a fault or the time.
  for (const std::string& c : far) {
    std::string name = c.substr(0, c.find(' '));
    EXPECT_TRUE(has(r.output, name + " = ")) << c << "\n" << r.output;
  }
  EXPECT_FALSE(has(r.output, "bad arguments")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "snapshot = 1")) << r.output;
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  SnapshotPicture p = readSnapshotPicture(d, "far.png");
  EXPECT_EQ(up(p, 0, 120), kGreen);
  EXPECT_EQ(up(p, 399, 120), kGreen);
  // The triangle's sides run from the far corners to (200, 250): inside near its tip, outside
  // beside it, and all of the bottom row inside.
  EXPECT_EQ(up(p, 200, 240), kRed);
  EXPECT_EQ(up(p, 150, 240), kBlack);
  EXPECT_EQ(up(p, 1, 1), kRed);
  EXPECT_EQ(up(p, 398, 1), kRed);
}

}  // namespace

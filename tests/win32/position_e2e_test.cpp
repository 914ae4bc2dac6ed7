// The window and position entries on grprobe's canvas: ids and titles, cursor kinds and
// modes, the two height entries, and the crosshair of the feedback positions, shown, moved and
// removed (snapshots read with pngtopnm), also as a serial tablet on a pseudo-terminal drives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/support/ptytablet.h"
#include "tests/win32/probecalls.h"
#include "tests/win32/snapshots.h"

namespace {
// The client of grprobe's frame starts at (4, 23) of a snapshot.
constexpr int kW = 400, kH = 300, kLeft = 4, kTop = 23;

RunResult runCalls(const TempDir& d, const char* steps, const std::vector<std::string>& calls) {
  ProbeRun how;
  how.steps = steps;
  return runProbeCalls(d, calls, how);
}

TEST(WindowEntries, IdsTitlesCursorKindsAndModes) {
  TempDir d;
  RunResult r = runCalls(d, "quiet",
                         {"GETFRAME4LABEL Canvas probe", "grSelectWindow 1", "GEVTHN", "GETFRAME4LABEL Canvas probe",
                          "GETFRAME4LABEL Canvas", "GETZRAST 9999", "GETZRAST 42", "GETTITLEBAR", "GETBORDERWIDTH",
                          "WINDOWCURSOR 6", "modes", "WINDOWCURSOR 0", "modes", "WINDOWCURSOR 4", "modes",
                          "WINDOWCURSOR 9", "modes", "TRACKAE 1", "DRAGAE", "modes", "TRACKAE 2", "SETBRUSH", "modes",
                          "PANAE", "modes"});
  expectLinesInOrder(r, {
                       // Before it is the current graphics window the canvas answers with its own id.
                       "GETFRAME4LABEL = 1 1",
                       "grSelectWindow = -",
                       "GEVTHN = 1 1",
                       "GETFRAME4LABEL = 1 9999",
                       "GETFRAME4LABEL = 0 -1",
                       "GETZRAST = 1 300",
                       "GETZRAST = 0 -1",
                       "GETTITLEBAR = 19",
                       "GETBORDERWIDTH = 3",
                       "modes = cursor 13 tracking 0 drag 0 pan 0 brush 0 overlays 0",
                       "modes = cursor 0 tracking 0 drag 0 pan 0 brush 0 overlays 0",
                       "modes = cursor 6 tracking 0 drag 0 pan 0 brush 0 overlays 0",
                       "modes = cursor 0 tracking 0 drag 0 pan 0 brush 0 overlays 0",
                       "modes = cursor 3 tracking 1 drag 1 pan 0 brush 0 overlays 0",
                       "modes = cursor 1 tracking 0 drag 1 pan 0 brush 1 overlays 0",
                       "modes = cursor 16 tracking 0 drag 1 pan 1 brush 1 overlays 0",
                   });
}

TEST(WindowEntries, BothHeightEntriesLeaveTheSameWindows) {
  std::string dumps[2];
  const char* entries[] = {"SETWINDOWHEIGHT", "SETCANVASHEIGHT"};
  for (int i = 0; i < 2; ++i) {
    TempDir d;
    std::string e = entries[i];
    RunResult r = runCalls(d, "quiet", {"grSelectWindow 1", e + " 9999 50", "GETZRAST 1", e + " 1 20", "GETZRAST 1"});
    // 50 page units of the identity page matrix are 150 pixels of a 300-pixel short side; then
    // the short side is 150 and 20 units are 30 pixels.
    expectLinesInOrder(r, {"resize 9999 400x150", "GETZRAST = 1 150", "resize 9999 400x30", "GETZRAST = 1 30"});
    for (size_t at; (at = r.output.find(e)) != std::string::npos;) r.output.replace(at, e.size(), "HEIGHT");
    dumps[i] = r.output;
  }
  EXPECT_EQ(dumps[0], dumps[1]);
}

// Client pixels where the two snapshots differ.
std::vector<std::pair<int, int>> differences(const SnapshotPicture& a, const SnapshotPicture& b) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (a.at(kLeft + x, kTop + y) != b.at(kLeft + x, kTop + y)) out.emplace_back(x, y);
  return out;
}

// True when every difference lies on the column or the row, and both have some.
bool crosshairAt(const std::vector<std::pair<int, int>>& diff, int column, int row) {
  int onColumn = 0, onRow = 0;
  for (auto [x, y] : diff) {
    if (x != column && y != row) return false;
    onColumn += x == column;
    onRow += y == row;
  }
  return onColumn > kH / 2 && onRow > kW / 2;
}

TEST(PositionEntries, TheCrosshairIsShownMovedAndRemovedExactly) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  TempDir d;
  RunResult r = runCalls(d, "picture,quiet",
                         {"grSelectWindow 1", "snapshot before.png", "STARTPOSITION 50 50", "modes",
                          "snapshot during.png", "UPDATEPOSITION 60 40", "snapshot moved.png", "ENDPOSITION", "modes",
                          "snapshot after.png"});
  expectLinesInOrder(r, {"modes = cursor 1 tracking 0 drag 0 pan 0 brush 0 overlays 2",
                    "modes = cursor 0 tracking 0 drag 0 pan 0 brush 0 overlays 0"});
  SnapshotPicture before = readSnapshotPicture(d, "before.png");
  // Window units of the identity page matrix are 3 pixels; y counts up from the bottom.
  EXPECT_TRUE(crosshairAt(differences(before, readSnapshotPicture(d, "during.png")), 150, 150));
  EXPECT_TRUE(crosshairAt(differences(before, readSnapshotPicture(d, "moved.png")), 180, 180));
  EXPECT_TRUE(differences(before, readSnapshotPicture(d, "after.png")).empty());
}

// On a graphics frame of its own the crosshair writes the frame's drawing status line, and so
// does every mouse move over its canvas: setting that text is no window error.
TEST(PositionEntries, TheCrosshairOnAGraphicsFrameSetsItsStatusLineQuietly) {
  TempDir d;
  ProbeRun how;
  how.steps = "noframe,quiet";
  how.script = {"move Roads 50 50", "move Roads 60 70"};
  how.screen.push_back("dumps " + d.file("dumps"));
  std::filesystem::create_directory(d.path() / "dumps");
  RunResult r = runProbeCalls(
      d, {"GVWININIT 1", "CREATECANVAS 0 0 300 300 Roads", "STARTPOSITION 10 10", "UPDATEPOSITION 20 20", "ENDPOSITION"},
      how);
  expectLinesInOrder(r, {"CREATECANVAS = 0 1", "STARTPOSITION = -", "UPDATEPOSITION = -", "ENDPOSITION = -"});
  EXPECT_EQ(r.output.find("Windows API Error"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("SetWindowText"), std::string::npos) << r.output;
  std::string dump = fileBytes(d.path() / "dumps" / "Roads.txt");
  EXPECT_NE(dump.find("class DrawingStatusLine id 2"), std::string::npos) << dump;
}

// A record of "(A4,2F8.0)": the key code and the point in thousandths of a unit.
std::string record(const char* code, int x, int y) {
  char b[32];
  std::snprintf(b, sizeof b, "%-4s%8d%8d", code, x * 1000, y * 1000);
  return b;
}

TEST(PositionEntries, ATrackingTabletDrivesTheCrosshair) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  Tablet tablet({record("TRK", 50, 50), record("TRK", 60, 40), record("TRK", 60, 40), record("K1", 70, 30)});
  TempDir d;
  RunResult r = runCalls(d, "picture",
                         {"grSelectWindow 1", "snapshot before.png", "digitize " + tablet.path(), "modes",
                          "snapshot after.png"});
  // The tracking reports move the feedback (the canvas hears the motion); the button ends it.
  expectLinesInOrder(r, {"motion 50.0 50.0 4", "motion 60.0 40.0 4", "digitize = 0 key 1 at 70.00 30.00",
                    "modes = cursor 0 tracking 0 drag 0 pan 0 brush 0 overlays 0"});
  EXPECT_EQ(r.output.find("motion 70.0"), std::string::npos) << r.output;
  EXPECT_TRUE(differences(readSnapshotPicture(d, "before.png"), readSnapshotPicture(d, "after.png")).empty());
}

}  // namespace

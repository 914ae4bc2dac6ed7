// The canvas of a graphics window as a user drives it: grprobe's frame with one canvas, a pan
// drag scripted with the mouse, snapshots read back with netpbm's pngtopnm, minimise and
// restore, the batch state and the saved area, and what a detached canvas leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/win32/snapshots.h"

namespace {
// A 408 x 327 frame: its 400 x 300 client starts at (4, 23) of a snapshot.
constexpr int kW = 400, kH = 300, kLeft = 4, kTop = 23;
const std::vector<std::string> kScreen = {"window 0 0 408 327", "SM_CXFRAME 4", "SM_CYFRAME 4", "SM_CYCAPTION 19"};

RunResult grprobe(const TempDir& d, const std::string& steps, const std::vector<std::string>& script,
                  std::map<std::string, std::string> env = {}) {
  writeLines(d.path() / "events.txt", script);
  writeLines(d.path() / "screen.txt", kScreen);
  env["GAV_WIN32_SCRIPT"] = d.file("events.txt");
  env["GAV_WIN32_CONFIG"] = d.file("screen.txt");
  return gavexec({"--program", binPath("grprobe"), "--types", "t", steps}, d.path(), env);
}

// A snapshot of grprobe's frame.
struct Picture : SnapshotPicture {
  // The client pixel (x, y) of the frame's snapshot.
  uint32_t client(int x, int y) const { return at(kLeft + x, kTop + y); }
};

Picture readSnapshot(const TempDir& d, const std::string& png) { return Picture{readSnapshotPicture(d, png)}; }

// The colour grprobe's picture gives the client pixel (x, y): blocks of 10 x 10.
uint32_t pictureAt(int x, int y) {
  int bx = x / 10 * 10, by = y / 10 * 10;
  return (static_cast<uint32_t>(40 + bx / 2) << 16) | (static_cast<uint32_t>(40 + by / 2) << 8) | 200u;
}

// Counts the client pixels that differ from what the expectation gives.
int mismatches(const Picture& p, const std::function<uint32_t(int, int)>& expected) {
  int bad = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (p.client(x, y) != expected(x, y)) ++bad;
  return bad;
}

// The picture moved by (+30, -10), the uncovered strips black.
uint32_t panned(int x, int y) {
  if (x < 30 || y >= kH - 10) return 0;
  return pictureAt(x - 30, y + 10);
}

const std::vector<std::string> kDrag = {"down left \"Canvas probe\" 100 100", "move \"Canvas probe\" 130 90 "};
}  // namespace

TEST(CanvasPan, ADragShowsThePictureMovedAndTheReleaseShiftsTheBitmap) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  TempDir d;
  std::vector<std::string> script = kDrag;
  for (const char* line : {"snapshot \"Canvas probe\" moved.png", "up left \"Canvas probe\" 130 90",
                           "command \"Canvas probe\" 1", "snapshot \"Canvas probe\" after.png"})
    script.push_back(line);
  RunResult r = grprobe(d, "pan,picture,quiet", script);
  EXPECT_TRUE(hasLine(r.output, "canvas 1 client 400x300 bitmap 400x300")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "batch 1 0 memory yes rop 13")) << r.output;
  // The motion hook hears the cursor in window units of the identity page transform, with
  // shape 4: no overlay is on.
  EXPECT_TRUE(hasLine(r.output, "motion 43.3 70.0 4")) << r.output;
  Picture moved = readSnapshot(d, "moved.png");
  ASSERT_EQ(moved.width, 408);
  ASSERT_EQ(moved.height, 327);
  EXPECT_EQ(mismatches(moved, panned), 0);
  EXPECT_EQ(moved.client(29, 100), 0u);
  EXPECT_EQ(moved.client(30, 100), pictureAt(0, 110));
  EXPECT_EQ(moved.client(200, kH - 10), 0u);
  // Repainted from the backing bitmap after the release: the bitmap itself moved.
  EXPECT_EQ(mismatches(readSnapshot(d, "after.png"), panned), 0);
}

// Without backing store the batch has no memory DC and the bitmap keeps its cleared content:
// painting shows the canvas colour until the application redraws.
TEST(CanvasPan, WithoutBackingStoreTheBatchHasNoMemoryDC) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  TempDir d;
  std::vector<std::string> script = kDrag;
  script.push_back("up left \"Canvas probe\" 130 90");
  script.push_back("command \"Canvas probe\" 1");
  script.push_back("snapshot \"Canvas probe\" after.png");
  RunResult r = grprobe(d, "pan,picture,quiet", script, {{"USEBACKINGSTORE", "off"}});
  EXPECT_TRUE(hasLine(r.output, "batch 1 0 memory no rop 13")) << r.output;
  EXPECT_EQ(mismatches(readSnapshot(d, "after.png"), [](int, int) { return 0u; }), 0);
}

TEST(CanvasPan, BeforeTheReleaseTheBitmapStillHoldsThePicture) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  TempDir d;
  std::vector<std::string> script = kDrag;
  script.push_back("command \"Canvas probe\" 1");
  script.push_back("snapshot \"Canvas probe\" during.png");
  grprobe(d, "pan,picture,quiet", script);
  EXPECT_EQ(mismatches(readSnapshot(d, "during.png"), pictureAt), 0);
}

TEST(CanvasPan, WithDynamicPanTheWindowShowsTheMiddleThirdAndADragMovesOverIt) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  TempDir d;
  std::vector<std::string> script = {"command \"Canvas probe\" 1", "snapshot \"Canvas probe\" painted.png"};
  for (const std::string& line : kDrag) script.push_back(line);
  script.push_back("snapshot \"Canvas probe\" moved.png");
  RunResult r = grprobe(d, "dynpan,pan,picture,quiet", script);
  EXPECT_TRUE(hasLine(r.output, "canvas 1 client 400x300 bitmap 1200x900")) << r.output;
  EXPECT_EQ(mismatches(readSnapshot(d, "painted.png"), pictureAt), 0);
  // The bitmap around the middle third is in the canvas colour: the same strips show.
  EXPECT_EQ(mismatches(readSnapshot(d, "moved.png"), panned), 0);
}

TEST(CanvasWindow, MinimisedItOnlyHidesRestoredItResizesOnce) {
  TempDir d;
  RunResult r = grprobe(d, "quiet", {"minimize \"Canvas probe\"", "dump \"Canvas probe\" min.txt",
                                     "restore \"Canvas probe\"", "close \"Canvas probe\""});
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(fileBytes(d.path() / "min.txt"), " minimized")) << fileBytes(d.path() / "min.txt");
  size_t first = r.output.find("resize ");
  ASSERT_NE(first, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("resize ", first + 1), std::string::npos) << r.output;
  EXPECT_TRUE(hasLine(r.output, "resize 1 400x300")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "detached 1 gdi left 0 procedure own")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "current window none")) << r.output;
}

TEST(CanvasWindow, AFrameDraggedToAnotherSizeResizesTheCanvas) {
  TempDir d;
  RunResult r = grprobe(d, "quiet", {"size \"Canvas probe\" 308 227", "size \"Canvas probe\" 1 300"});
  EXPECT_TRUE(hasLine(r.output, "resize 1 300x200")) << r.output;
  // The frame dragged down to one pixel leaves the canvas no width: nothing more.
  size_t first = r.output.find("resize ");
  EXPECT_EQ(r.output.find("resize ", first + 1), std::string::npos) << r.output;
}

TEST(CanvasWindow, TheSavedAreaStaysWhenTheRectangleIsBackwards) {
  TempDir d;
  RunResult r = grprobe(d, "save,quiet", {"close \"Canvas probe\""});
  EXPECT_TRUE(hasLine(r.output, "save 1 60x30")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "save 0 kept yes")) << r.output;
  // The saved area lives on until the next save: it is the one object left.
  EXPECT_TRUE(hasLine(r.output, "detached 1 gdi left 1 procedure own")) << r.output;
}

// A polygon, a box and the crosshair at a scripted move, read back from the snapshot: the fill
// inside, the canvas colour outside, the crosshair's colour on its row and column; and the
// whole picture against the golden PNG, both through pngtopnm.
TEST(CanvasDrawing, APolygonABoxAndTheCrosshairShowInTheSnapshot) {
  if (!havePngtopnm()) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  TempDir d;
  RunResult r = grprobe(d, "shapes,quiet",
                        {"move \"Canvas probe\" 300 180", "snapshot \"Canvas probe\" shapes.png",
                         "close \"Canvas probe\""});
  EXPECT_TRUE(hasLine(r.output, "shapes 1 1 1")) << r.output;
  Picture p = readSnapshot(d, "shapes.png");
  ASSERT_EQ(p.width, 408);
  const uint32_t green = 0x00C800, red = 0xFF0000, white = 0xFFFFFF;
  // The crosshair: white (CROSSHAIRCOLOR unset) on the black canvas, through the cursor.
  for (int x : {0, 10, 100, 399}) EXPECT_EQ(p.client(x, 180), x >= 40 && x < 200 ? white ^ green : white) << x;
  for (int y : {0, 20, 299}) EXPECT_EQ(p.client(300, y), white) << y;
  // The polygon (page y upwards: rows 300 - 220 to 300 - 40) inside, the canvas outside.
  EXPECT_EQ(p.client(120, 200), green);
  EXPECT_EQ(p.client(50, 150), green);
  EXPECT_EQ(p.client(30, 150), 0u);
  EXPECT_EQ(p.client(120, 70), 0u);
  EXPECT_EQ(p.client(210, 150), 0u);
  // The box outline in the line colour, its inside the canvas colour.
  EXPECT_EQ(p.client(250, 150), red);
  EXPECT_EQ(p.client(349, 150), red);
  EXPECT_EQ(p.client(280, 100), 0u);
  std::filesystem::path golden = std::filesystem::path(GAV_SOURCE_DIR) / "tests/win32/golden/shapes.png";
  if (std::getenv("GAV_UPDATE_GOLDEN"))
    std::filesystem::copy_file(d.path() / "shapes.png", golden, std::filesystem::copy_options::overwrite_existing);
  RunResult want = runProgram("/bin/sh", {"-c", "pngtopnm " + golden.string()}, d.path());
  RunResult got = runProgram("/bin/sh", {"-c", "pngtopnm shapes.png"}, d.path());
  ASSERT_EQ(want.exit, 0) << want.output;
  EXPECT_TRUE(want.output == got.output) << "the snapshot differs from " << golden;
}

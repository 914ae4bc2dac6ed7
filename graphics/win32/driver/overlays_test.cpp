// Feedback overlays, the crosshair, the parallel band and the remembered inverted lines on
// substitute windows: drawn twice every shape gives the client buffer back pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvastesting.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/palette.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/rubber.h"
#include "graphics/win32/driver/settings.h"
#include "graphics/win32/driver/shapes.h"
#include "graphics/win32/driver/sysstate.h"
#include "platform/win32/winhost.h"

namespace {
// Checks that feedback can be taken back exactly, by comparing pixel snapshots of a small client
// area, and in places of the canvas bitmap, from before and after. The fixture builds painted
// canvases whose page units equal pixels, and its tests run on black and white canvases with and
// without a palette. They drive the overlay calls or single shape helpers and then look into the
// canvas record for the stored coordinates. A separate test at the end checks pan strip arithmetic
// and needs no window.
LRESULT ownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

// Page y counts upwards and window rows downwards, so page y 40 is row 100 - 40 = 60.
constexpr int kW = 200, kH = 100;  // one page unit is one pixel
constexpr COLORREF kBlack = 0, kWhite = 0xFFFFFF;

// One combination the fixture runs under; black goes unchanged to sysSetCanvasBlack.
struct Setup {
  int black;
  bool palette;
};

class Overlays : public ::testing::TestWithParam<Setup> {
 protected:
  void SetUp() override {
    // Cleared before the colour is read below, so a setting on the machine running the tests
    // cannot change the expected pixels.
    unsetenv("CROSSHAIRCOLOR");
    canvasTestStart(GetParam().palette ? "palette on\n" : "", "OverlayCanvas", ownProc);
    sysSetCanvasBlack(GetParam().black);
    // With backing store on, the tests can compare the bitmap as well as the window.
    sysSetBackingStore(1);
    sysSetDrawPixel(static_cast<uint32_t>(grEnvCrosshairColor()));
  }
  void TearDown() override {
    palRelease();
    canvasTestEnd();
  }
  // A canvas in page units with page = pixels (y upwards), painted with a few colours.
  HWND canvas(int16_t id) {
    // The frame is larger than the 200 x 100 child, so the canvas lies wholly inside it.
    HWND frame = CreateWindowEx(0, "OverlayCanvas", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr,
                                nullptr, nullptr, nullptr);
    // Just the first canvas sets up the palette; a second one in the same test must not do it
    // again.
    if (GetParam().palette && id == 1) {
      EXPECT_EQ(palInit(frame), 1);
    }
    HWND c = CreateWindowEx(0, "OverlayCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, kW, kH, frame, nullptr, nullptr,
                            nullptr);
    EXPECT_EQ(canvasCreate(c, id, kCanvasOrdinary, 0), 1);
    // The page transform call names no canvas and applies to the current one, so the canvas is
    // selected first.
    EXPECT_EQ(canvasSelect(id), 1);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    EXPECT_EQ(canvasSetPageTransform(identity, identity), 1);
    // The picture is painted straight onto the window and not into the bitmap. The two surfaces
    // differ from the start, and each is compared with its own snapshot.
    HDC dc = GetDC(c);
    RECT all{0, 0, kW, kH};
    HBRUSH back = CreateSolidBrush(GetParam().black ? kBlack : kWhite);
    FillRect(dc, &all, back);
    DeleteObject(back);
    for (int i = 0; i < 4; ++i) {
      // Bands 20 pixels wide start at x 20, 60, 100 and 140 and fill rows 20 to 79. Shapes
      // crossing them are inverted over several colours, while rows above 20 and columns left of
      // 20 stay plain background.
      RECT band{20 + 40 * i, 20, 40 + 40 * i, 80};
      HBRUSH b = CreateSolidBrush(RGB(60 * i, 255 - 60 * i, 128));
      FillRect(dc, &band, b);
      DeleteObject(b);
    }
    ReleaseDC(c, dc);
    return c;
  }
  // Pixels come row by row, so (x, y) is at index y * kW + x.
  static std::vector<COLORREF> client(HWND w) {
    std::vector<COLORREF> out;
    HDC dc = GetDC(w);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out.push_back(GetPixel(dc, x, y));
    ReleaseDC(w, dc);
    return out;
  }
  static std::vector<COLORREF> bitmap(HWND w) {
    HBITMAP b{};
    canvasGetBitmap(w, b);
    std::vector<COLORREF> out;
    HDC m = CreateCompatibleDC(HDC{});
    HGDIOBJ old = SelectObject(m, b);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out.push_back(GetPixel(m, x, y));
    // The old bitmap goes back before the DC is deleted, which releases the canvas's bitmap for
    // selection into another DC.
    SelectObject(m, old);
    DeleteDC(m);
    return out;
  }
  // Compares whole structures, so a left-over flag, anchor or shown coordinate of any overlay
  // makes it fail.
  static bool allZero(const CanvasOverlays& o) {
    CanvasOverlays zero{};
    return std::memcmp(&o, &zero, sizeof zero) == 0;
  }
  // The id must belong to an existing canvas: a failed expectation does not stop the dereference
  // below.
  static CanvasRecord& record(int16_t id) {
    CanvasRecord* r = nullptr;
    EXPECT_EQ(canvasFind(id, r), 1);
    return *r;
  }
};

// Takes each overlay through anchoring, moving, standing still and reset, and expects the starting
// picture back.
TEST_P(Overlays, EveryOverlayMovedAndResetGivesThePictureBack) {
  HWND w = canvas(1);
  const std::vector<COLORREF> before = client(w), bits = bitmap(w);
  struct Case {
    int32_t mask;
    double parameter;
  };
  // The overlays run one at a time because the crosshair would keep the boxes and the
  // parallelogram from being switched on. The circle's 15 units are 15 pixels here.
  for (Case c : {Case{kOverlayCrosshair, 0}, Case{kOverlayRubberCircle, 0}, Case{kOverlayFixedCircle, 15},
                 Case{kOverlayBox, 0}, Case{kOverlayRatioBox, 0.5}, Case{kOverlayParallel, 0},
                 Case{kOverlayRubberLine, 0}, Case{kOverlayPolygon, 0}}) {
    ASSERT_EQ(canvasOverlaysOn(c.mask, c.parameter), 1);
    // Two different anchors are given because the parallelogram and the polygon keep their first
    // one and take the second as another corner. The third call just moves the cursor.
    ASSERT_EQ(canvasMoveCursor(1, 50, 50, 1), 1);
    ASSERT_EQ(canvasMoveCursor(1, 120, 70, 1), 1);
    ASSERT_EQ(canvasMoveCursor(1, 150, 30, 0), 1);
    EXPECT_NE(client(w), before) << c.mask;
    // The same position again leaves one shape on show.
    std::vector<COLORREF> shown = client(w);
    ASSERT_EQ(canvasMoveCursor(1, 150, 30, 0), 1);
    EXPECT_EQ(client(w), shown) << c.mask;
    // One more move, so that the reset has to erase a shape that has already replaced others.
    ASSERT_EQ(canvasMoveCursor(1, 90, 60, 0), 1);
    EXPECT_EQ(bitmap(w), bits) << c.mask;  // feedback is drawn on the window only
    ASSERT_EQ(canvasOverlaysReset(kOverlayAll), 1);
    {
      std::vector<COLORREF> now = client(w);
      int diff = 0, first = -1;
      // Counts the differing pixels and keeps the first, so a failure prints a place and not 20000
      // colours. Index 8030 would read as 8030 % 200 = 30, 8030 / 200 = 40.
      for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != before[i]) {
          if (first < 0) first = static_cast<int>(i);
          ++diff;
        }
      EXPECT_EQ(diff, 0) << c.mask << " first " << first % kW << "," << first / kW;
    }
    EXPECT_TRUE(allZero(record(1).overlays)) << c.mask;
  }
}

// Calls the shape helpers directly with window coordinates, so y counts downwards here and no
// canvas transform takes part.
TEST_P(Overlays, CrosshairAndParallelDrawnTwiceRestoreThePixels) {
  HWND w = canvas(1);
  const std::vector<COLORREF> before = client(w);
  RubberLine v{}, h{};
  ASSERT_EQ(crosshairMove(w, 30, 40, v, h), 1);
  EXPECT_EQ(v.x0, 30);
  EXPECT_EQ(v.y1, kH);
  EXPECT_EQ(h.x1, kW);
  // "CROSSHAIRCOLOR" unset: white on black, black on white.
  COLORREF want = GetParam().black ? kWhite : kBlack;
  // Both samples, (30, 5) and this one's partner (5, 40), lie on one arm of the crosshair and
  // outside the colour bands, so the plain background colour decides what is expected.
  EXPECT_EQ(client(w)[static_cast<size_t>(5 * kW + 30)], want);
  EXPECT_EQ(client(w)[static_cast<size_t>(40 * kW + 5)], want);
  ASSERT_EQ(crosshairMove(w, 60, 70, v, h), 1);
  ASSERT_EQ(crosshairErase(w, v, h), 1);
  EXPECT_EQ(client(w), before);
  // The OR is 0 only if all eight coordinates were cleared.
  EXPECT_EQ(v.x0 | v.y0 | v.x1 | v.y1 | h.x0 | h.y0 | h.x1 | h.y1, 0);
  const int32_t base[4] = {10, 10, 50, 10};
  POINT outline[5] = {};
  ASSERT_EQ(parallelMove(w, 60, 40, base, outline), 1);
  // The fourth corner is first + cursor - second: 10 + 60 - 50 = 20 and 10 + 40 - 10 = 40. The
  // fifth point repeats the first to close the outline.
  const POINT want5[5] = {{10, 10}, {50, 10}, {60, 40}, {20, 40}, {10, 10}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(outline[i].x, want5[i].x) << i;
    EXPECT_EQ(outline[i].y, want5[i].y) << i;
  }
  EXPECT_NE(client(w), before);
  ASSERT_EQ(parallelDraw(w, outline), 1);
  EXPECT_EQ(client(w), before);
}

TEST_P(Overlays, FeedbackShapesAndTheirEdgeCases) {
  HWND w = canvas(1);
  const std::vector<COLORREF> before = client(w);
  COLORREF want = GetParam().black ? kWhite : kBlack;
  // Equal first and third points: one segment, drawn once (not inverted back by the return).
  POINT line[3] = {};
  ASSERT_EQ(polygonFeedbackMove(w, 40, 5, POINT{2, 5}, POINT{2, 5}, line), 1);
  // Row 5 lies above the colour bands. Columns 3 to 38 are checked, which leaves out the ends of
  // the segment.
  for (int x = 3; x < 39; ++x) EXPECT_EQ(client(w)[static_cast<size_t>(5 * kW + x)], want) << x;
  ASSERT_EQ(polygonFeedbackErase(w, line), 1);
  EXPECT_EQ(client(w), before);
  for (const POINT& p : line) EXPECT_EQ(p.x | p.y, 0);
  // A ratio of 0 draws no box.
  POINT box[4] = {};
  ASSERT_EQ(boxFeedbackRatioMove(w, 10, 10, 0.0, POINT{50, 50}, box), 1);
  EXPECT_EQ(client(w), before);
  for (const POINT& p : box) EXPECT_EQ(p.x | p.y, 0);
  // Nor does a ratio that makes a side beyond 16 bits, or no number at all.
  for (double ratio : {1e-300, 1e-4, 1e300, -1e-300, std::nan("")}) {
    // The assertion reports to stderr and lets the call go on to return 1. Fetching the text ends
    // the capture, so each ratio starts its own.
    testing::internal::CaptureStderr();
    ASSERT_EQ(boxFeedbackRatioMove(w, 10, 10, ratio, POINT{50, 50}, box), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Assertion failed"), std::string::npos) << ratio;
    EXPECT_EQ(client(w), before) << ratio;
    for (const POINT& p : box) EXPECT_EQ(p.x | p.y, 0) << ratio;
  }
  // The same array is used again after the refused ratios, and a usable ratio draws and erases as
  // usual.
  ASSERT_EQ(boxFeedbackRatioMove(w, 10, 10, 0.5, POINT{50, 50}, box), 1);
  EXPECT_NE(client(w), before);
  ASSERT_EQ(boxFeedbackErase(w, box), 1);
  EXPECT_EQ(client(w), before);
}

TEST_P(Overlays, MasksAnchorsAndCanvases) {
  HWND w1 = canvas(1);
  HWND w2 = canvas(2);
  // Both bits arrive together, but the crosshair is tested first and then blocks the box. The
  // second request, for the box alone, is refused for the same reason.
  ASSERT_EQ(canvasOverlaysOn(kOverlayCrosshair | kOverlayBox, 0), 1);
  int32_t mask = 0;
  double parameter = 0;
  ASSERT_EQ(canvasOverlayState(1, mask, parameter), 1);
  EXPECT_EQ(mask, kOverlayCrosshair);
  ASSERT_EQ(canvasOverlaysOn(kOverlayBox, 0), 1);
  ASSERT_EQ(canvasOverlayState(2, mask, parameter), 1);
  EXPECT_EQ(mask, kOverlayCrosshair);
  // Moving over canvas 1 moves the crosshair of canvas 2 as well.
  ASSERT_EQ(canvasOverlaysTrack(w1, 30, 40), 1);
  EXPECT_EQ(record(2).overlays.crosshair.vertical.x0, 30);
  // Page y 40 is row 60 in canvas 2 as well, since both canvases have the same size and transform.
  EXPECT_EQ(record(2).overlays.crosshair.horizontal.y0, kH - 40);
  ASSERT_EQ(canvasOverlaysReset(kOverlayAll), 1);
  // The first polygon anchor sets both vertices, the next only the last.
  ASSERT_EQ(canvasOverlaysOn(kOverlayPolygon, 0), 1);
  ASSERT_EQ(canvasOverlaysAnchor(w2, 10, 20), 1);
  // The reference stays good through the next anchor call, which changes the record in place.
  const RubberPolygonOverlay& p = record(2).overlays.rubberPolygon;
  EXPECT_EQ(p.firstWindow.x, 10);
  EXPECT_EQ(p.lastWindow.x, 10);
  EXPECT_EQ(p.first.y, 20);
  ASSERT_EQ(canvasOverlaysAnchor(w2, 70, 30), 1);
  EXPECT_EQ(p.firstWindow.x, 10);
  EXPECT_EQ(p.lastWindow.x, 70);
  EXPECT_EQ(p.lastWindow.y, kH - 30);
  ASSERT_EQ(canvasOverlaysReset(kOverlayAll), 1);
  EXPECT_TRUE(allZero(record(1).overlays));
  EXPECT_TRUE(allZero(record(2).overlays));
}

TEST_P(Overlays, The128thWindowLineKeepsOnlyTheNewest) {
  HWND w = canvas(1);
  const std::vector<COLORREF> before = client(w);
  // Line i runs down column i from row 5 to row 10, so row 7 lies inside each of them. After 127
  // lines the count is 508, and the last one starts again at 0.
  for (int i = 0; i < 128; ++i) ASSERT_EQ(canvasWindowLine(i, 95, i, 90), 1);
  CanvasRecord& r = record(1);
  EXPECT_EQ(r.segmentCount, 4);
  EXPECT_EQ(r.segments[0], 127);
  EXPECT_EQ(r.segments[1], kH - 95);
  std::vector<COLORREF> drawn = client(w);
  ASSERT_EQ(canvasEraseAllLines(), 1);
  std::vector<COLORREF> after = client(w);
  auto at = [](int x, int y) { return static_cast<size_t>(y * kW + x); };
  EXPECT_EQ(after[at(127, 7)], before[at(127, 7)]);  // the newest line is removed
  EXPECT_EQ(after[at(0, 7)], drawn[at(0, 7)]);      // the first stays on the screen
  EXPECT_NE(after[at(0, 7)], before[at(0, 7)]);
  EXPECT_EQ(r.segmentCount, 0);
}

// The hook gets nothing but the id, so the count is kept outside the test.
int redraws = 0;
void countRedraw(int32_t&) { ++redraws; }

// Unlike the overlays, the symbol box is drawn into the bitmap too, so both surfaces are compared.
TEST_P(Overlays, SymbolBoxAndRedraw) {
  HWND w = canvas(1);
  const std::vector<COLORREF> before = client(w), bits = bitmap(w);
  ASSERT_EQ(canvasSymbolBox(1, 1, 10, 10, 60, 40), 1);
  EXPECT_EQ(record(1).symbolBox.shown, 1);
  EXPECT_NE(client(w), before);
  EXPECT_NE(bitmap(w), bits);
  // Shown again elsewhere: the old box goes first; hidden: both surfaces are as they were.
  ASSERT_EQ(canvasSymbolBox(1, 1, 30, 30, 90, 70), 1);
  ASSERT_EQ(canvasSymbolBox(1, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(client(w), before);
  EXPECT_EQ(bitmap(w), bits);
  EXPECT_EQ(record(1).symbolBox.shown, 0);
  // No canvas has id 7, and the call reports that with 0.
  EXPECT_EQ(canvasSymbolBox(7, 1, 0, 0, 1, 1), 0);
  // A redraw calls the resize hook once and switches the overlays back on.
  redraws = 0;
  ASSERT_EQ(canvasSetResizeHook(1, countRedraw), 1);
  // These two do not exclude each other, so the mask read back below is 2 | 8 = 10.
  ASSERT_EQ(canvasOverlaysOn(kOverlayCrosshair | kOverlayRubberLine, 0), 1);
  ASSERT_EQ(canvasMoveCursor(1, 40, 40, 0), 1);
  // The redraw restores the flags but draws no shape; that waits for the next cursor move. The
  // window therefore matches the first snapshot although both overlays are on again.
  ASSERT_EQ(canvasRedraw(1), 1);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(client(w), before);  // the shapes on show were removed
  int32_t mask = 0;
  double parameter = 0;
  ASSERT_EQ(canvasOverlayState(1, mask, parameter), 1);
  EXPECT_EQ(mask, kOverlayCrosshair | kOverlayRubberLine);
  EXPECT_EQ(canvasRedraw(7), 0);
  canvasOverlaysReset(kOverlayAll);
}

INSTANTIATE_TEST_SUITE_P(Canvases, Overlays,
                         ::testing::Values(Setup{1, false}, Setup{0, false}, Setup{1, true}, Setup{0, true}),
                         [](const ::testing::TestParamInfo<Setup>& p) {
                           // Builds names such as BlackTrueColour and WhitePalette; the four must
                           // differ, as the framework does not accept duplicates.
                           return std::string(p.param.black ? "Black" : "White") +
                                  (p.param.palette ? "Palette" : "TrueColour");
                         });

// Takes a 200 x 100 area moved along both axes and expects the two strips it no longer covers.
TEST(PanStrips, ShiftsBothWays) {
  const RECT c{0, 0, 200, 100};
  struct Case {
    RECT shifted, a, b;
  };
  // The strips do not overlap: the second takes the full width and the first just the remaining
  // rows. Moved by (5, 8) they cover 5 * 92 + 200 * 8 = 2060 pixels, which is 20000 less the 195 *
  // 92 still covered.
  for (const Case& k : {Case{{5, 8, 205, 108}, {0, 8, 5, 100}, {0, 0, 200, 8}},
                        Case{{-5, -8, 195, 92}, {195, 0, 200, 92}, {0, 92, 200, 100}},
                        Case{{-5, 8, 195, 108}, {195, 8, 200, 100}, {0, 0, 200, 8}},
                        Case{{5, -8, 205, 92}, {0, 0, 5, 92}, {0, 92, 200, 100}}}) {
    RECT a{}, b{};
    ASSERT_EQ(panExposedStrips(c, k.shifted, a, b), 1);
    EXPECT_TRUE(std::memcmp(&a, &k.a, sizeof a) == 0) << k.shifted.left << "," << k.shifted.top;
    EXPECT_TRUE(std::memcmp(&b, &k.b, sizeof b) == 0) << k.shifted.left << "," << k.shifted.top;
  }
  int16_t x = 0, y = 0;
  // The negative x checks that the sign survives the way into the point value and back.
  ASSERT_EQ(pointGet16(pointMake(-3, 7), x, y), 1);
  EXPECT_EQ(x, -3);
  EXPECT_EQ(y, 7);
}
}  // namespace

// Drawing on canvases of substitute windows, checked pixel by pixel in the client buffers and
// the backing bitmaps: lines and the line buffer, attributes and shapes, rasters.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasdraw.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/canvastesting.h"
#include "graphics/win32/driver/drawstate.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/shapes.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"
#include "platform/win32/winhost.h"

namespace {
// The window procedure for the test windows; it leaves every message to the system's default
// handling.
LRESULT ownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

// A COLORREF holds red in its lowest byte, so 0x0000FF is red.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlack = 0, kWhite = 0xFFFFFF;

// Each test starts with black canvases and line buffering on, so a line may reach the pixels only
// after lineFlush. In the map coordinates used here y grows upward: on a canvas 30 high, y 29 is
// pixel row 1.
class Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    canvasTestStart("", "DrawCanvas", ownProc);
    sysSetCanvasBlack(1);
    sysSetPen(1);
    sysSetUseDrawBuffer(1);
  }
  void TearDown() override { canvasTestEnd(); }
  // Creates a child window in a frame of its own, registers it as a canvas and makes it the
  // current one, which the drawing calls then use.
  HWND canvas(int16_t id, int w = 400, int h = 300) {
    HWND frame = CreateWindowEx(0, "DrawCanvas", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr,
                                nullptr, nullptr, nullptr);
    HWND c = CreateWindowEx(0, "DrawCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, frame, nullptr, nullptr,
                            nullptr);
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a window.
    EXPECT_EQ(canvasCreate(c, id, kCanvasOrdinary, 0), 1);
    EXPECT_EQ(canvasSelect(id), 1);
    // The client shows the canvas colour, as after the first paint.
    HDC dc = GetDC(c);
    RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(sysGetCanvasBlack() ? kBlack : kWhite);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(c, dc);
    return c;
  }
  static COLORREF pixel(HWND w, int x, int y) { return clientPixel(w, x, y); }
  // Reads the backing bitmap instead of the client, for tests that turn the backing store on.
  static COLORREF bitmapPixel(HWND w, int x, int y) {
    HBITMAP b{};
    canvasGetBitmap(w, b);
    return bitmapPixelOf(b, x, y);
  }
  // The pixels of the client (w x h) that differ from the colour.
  static int countNot(HWND win, int w, int h, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += pixel(win, x, y) != colour;
    return n;
  }
};

TEST_F(Draw, AZeroLengthLineSetsOnePixelAndRepeatedPointsAreDropped) {
  HWND w = canvas(1, 40, 30);
  ASSERT_EQ(canvasSetLineColour(kRed), 1);
  // Both points are the same, yet the line keeps its two points in the buffer and paints one
  // pixel: y 10 on a canvas 30 high is row 20.
  const float dot[] = {10, 10, 10, 10};
  ASSERT_EQ(canvasPolyline(2, dot, 1), 1);
  EXPECT_EQ(lineBufferedPoints(), 2);
  ASSERT_EQ(lineFlush(), 1);
  EXPECT_EQ(pixel(w, 10, 20), kRed);
  EXPECT_EQ(countNot(w, 40, 30, kBlack), 1);
  // Three points of which the first two are equal: one is dropped, so the buffer, empty after the
  // flush, holds two.
  const float repeated[] = {1, 1, 1, 1, 2, 2};
  ASSERT_EQ(canvasPolyline(3, repeated, 1), 1);
  EXPECT_EQ(lineBufferedPoints(), 2);
}

TEST_F(Draw, TheBufferFlushesAtItsArcLimitAndCanBeOff) {
  sysSetMaxBufArcs(3);
  HWND w = canvas(1, 40, 30);
  canvasSetLineColour(kRed);
  // The three lines fall on pixel rows 1, 3 and 5.
  const float a[] = {0, 29, 5, 29}, b[] = {0, 27, 5, 27}, c[] = {0, 25, 5, 25};
  canvasPolyline(2, a, 1);
  canvasPolyline(2, b, 1);
  EXPECT_EQ(lineBufferedLines(), 2);
  EXPECT_EQ(pixel(w, 2, 1), kBlack);
  // The third line finds the buffer at its limit: the two waiting lines are drawn first, then the
  // new one is stored alone. That is why row 5 is still black.
  canvasPolyline(2, c, 1);
  EXPECT_EQ(lineBufferedLines(), 1);
  EXPECT_EQ(pixel(w, 2, 1), kRed);
  EXPECT_EQ(pixel(w, 2, 3), kRed);
  EXPECT_EQ(pixel(w, 2, 5), kBlack);
  // Empties the buffer before it is switched off, so that the count of 0 below speaks for the new
  // line only.
  lineFlush();
  sysSetUseDrawBuffer(0);
  const float d[] = {0, 20, 5, 20};
  canvasPolyline(2, d, 1);
  EXPECT_EQ(lineBufferedLines(), 0);
  EXPECT_EQ(pixel(w, 2, 10), kRed);
}

TEST_F(Draw, InvertedLinesAndBrushStrokesAreNeverBuffered) {
  HWND w = canvas(1, 40, 30);
  canvasSetLineColour(kWhite);
  const float a[] = {0, 29, 9, 29};
  // The drag interaction alone inverts nothing: the line is buffered like any other.
  sysSetDragMode(1);
  canvasPolyline(2, a, 1);
  EXPECT_EQ(lineBufferedLines(), 1);
  // The waiting line is thrown away rather than drawn, so row 1 is still black when the inverting
  // line reaches it.
  lineDiscard();
  // The inverting mode does; with the drag interaction on it is the plain R2_NOT.
  sysSetXorMode(1);
  canvasPolyline(2, a, 1);
  EXPECT_EQ(lineBufferedLines(), 0);
  EXPECT_EQ(pixel(w, 3, 1), kWhite);  // R2_NOT of black
  // Inverting the same pixels a second time restores them, which is how a dragged outline is
  // removed.
  canvasPolyline(2, a, 1);
  EXPECT_EQ(pixel(w, 3, 1), kBlack);
  sysSetXorMode(0);
  sysSetDragMode(0);
  sysSetBrushMode(1);
  canvasPolyline(2, a, 1);
  EXPECT_EQ(lineBufferedLines(), 0);
  EXPECT_EQ(pixel(w, 3, 1), kWhite);
  sysSetBrushMode(0);
  HPEN pen = CreatePen(PS_SOLID, 1, kGreen);
  // These points are client pixels, not map coordinates: y 5 is row 5.
  POINT p[2] = {{0, 5}, {9, 5}};
  lineDrawDirect(w, p, 2, pen, 0, 1, nullptr, 0, 1);
  EXPECT_EQ(lineBufferedLines(), 0);
  EXPECT_EQ(pixel(w, 3, 5), kGreen);
  DeleteObject(pen);
}

TEST_F(Draw, DynamicPanPutsWindowOriginAtTheClientSizeOfTheBitmap) {
  sysSetBackingStore(1);
  sysSetDynamicPan(1);
  HWND w = canvas(1, 40, 30);
  canvasSetLineColour(kRed);
  // On a canvas 30 high, y 30 is row 0, so the dot lies in the window's top left corner. In the
  // bitmap the same dot is expected at (40, 30), shifted by one client width and height.
  const float a[] = {0, 30, 0, 30};  // window (0, 0)
  canvasPolyline(2, a, 1);
  lineFlush();
  EXPECT_EQ(bitmapPixel(w, 40, 30), kRed);
  EXPECT_EQ(bitmapPixel(w, 0, 0), kBlack);
  EXPECT_EQ(pixel(w, 0, 0), kRed);
}

TEST_F(Draw, LongPolylinesAreDrawnWholeInPieces) {
  HWND w = canvas(1, 1200, 30);
  canvasSetLineColour(kRed);
  std::vector<float> v;
  for (int i = 0; i < 1100; ++i) {
    v.push_back(static_cast<float>(i));
    v.push_back(20);
  }
  ASSERT_EQ(canvasPolyline(1100, v.data(), 1), 1);
  lineFlush();
  // The columns lie at both ends and around the places where pieces meet, where a gap would show.
  for (int x : {0, 509, 510, 511, 1019, 1020, 1098}) EXPECT_EQ(pixel(w, x, 10), kRed) << x;
  EXPECT_EQ(pixel(w, 1100, 10), kBlack);
  // A buffer smaller than a piece: the two full pieces are drawn at once, the last one (82
  // points) is buffered.
  lineResetState();
  // The remainder of 82 points fits pieces of 510 that share their joining point: 0 to 509, 509 to
  // 1018 and 1018 to 1099. A full piece exceeds the limit of 100, the last does not.
  sysSetMaxBufPoints(100);
  // Moves the line to y 5, which is row 25, away from the pixels the first part painted on row 10.
  for (size_t i = 1; i < v.size(); i += 2) v[i] = 5;
  ASSERT_EQ(canvasPolyline(1100, v.data(), 1), 1);
  EXPECT_EQ(lineBufferedLines(), 1);
  EXPECT_EQ(lineBufferedPoints(), 82);
  EXPECT_EQ(pixel(w, 509, 25), kRed);
  // Still black because this column belongs to the last piece, which waits in the buffer until the
  // flush.
  EXPECT_EQ(pixel(w, 1098, 25), kBlack);
  lineFlush();
  for (int x : {0, 509, 510, 1019, 1098}) EXPECT_EQ(pixel(w, x, 25), kRed) << x;
}

TEST_F(Draw, LineWidthCapsAndJoins) {
  canvas(1, 40, 30);
  ASSERT_EQ(canvasSetLineWidth(0), 1);
  int16_t width = -1;
  canvasGetLineWidth(1, width);
  EXPECT_EQ(width, 0);
  // This line stays in the buffer as a probe: the count below shows whether a width call flushed
  // it.
  const float a[] = {0, 29, 5, 29};
  canvasPolyline(2, a, 1);
  // The same width again does nothing, not even a flush.
  ASSERT_EQ(canvasSetLineWidth(0), 1);
  EXPECT_EQ(lineBufferedLines(), 1);
  // A real change of width empties the buffer, unlike the repeated width 0 above.
  ASSERT_EQ(canvasSetLineWidth(3), 1);
  EXPECT_EQ(lineBufferedLines(), 0);
  int32_t cap = 0;
  sysSetPen(0);
  // With the pen setting at 0 the cap does not come back as given: 256 is read as 512. With the
  // setting at 1 it is kept.
  ASSERT_EQ(canvasSetLineCap(256), 1);
  canvasGetLineCap(1, cap);
  EXPECT_EQ(cap, 512);
  sysSetPen(1);
  ASSERT_EQ(canvasSetLineCap(256), 1);
  canvasGetLineCap(1, cap);
  EXPECT_EQ(cap, 256);
  int32_t join = 0;
  ASSERT_EQ(canvasSetLineJoin(4096), 1);
  canvasGetLineJoin(1, join);
  EXPECT_EQ(join, 4096);
}

TEST_F(Draw, PolygonsCloseOpenRingsAndLargeOnesAreDrawnWhole) {
  sysSetBackingStore(1);
  HWND w = canvas(1, 40, 30);
  canvasSetFillColour(kGreen);
  // An open and a closed ring of the same square fill the same pixels.
  const float open[] = {5, 5, 15, 5, 15, 15, 5, 15};
  const float closed[] = {20, 5, 30, 5, 30, 15, 20, 15, 20, 5};
  ASSERT_EQ(canvasFillPolygon(4, open, 0), 1);
  ASSERT_EQ(canvasFillPolygon(5, closed, 0), 1);
  for (int dy = 0; dy < 15; ++dy)
    for (int dx = 0; dx < 12; ++dx)
      EXPECT_EQ(pixel(w, 3 + dx, 13 + dy), pixel(w, 18 + dx, 13 + dy)) << dx << "," << dy;
  EXPECT_EQ(pixel(w, 10, 20), kGreen);
  EXPECT_EQ(bitmapPixel(w, 10, 20), kGreen);
  EXPECT_EQ(pixel(w, 2, 20), kBlack);
  // 6000 points along the outline of a rectangle.
  std::vector<float> v;
  // Each side gets 1500 points, t running from 0 to just under 4. Point 1500 has t = 1 and starts
  // the second side at (38, 2).
  for (int i = 0; i < 6000; ++i) {
    float t = static_cast<float>(i) / 6000.0f * 4.0f;
    float x, y;
    if (t < 1) {
      x = 2 + 36 * t, y = 2;
    } else if (t < 2) {
      x = 38, y = 2 + 6 * (t - 1);
    } else if (t < 3) {
      x = 38 - 36 * (t - 2), y = 8;
    } else {
      x = 2, y = 8 - 6 * (t - 3);
    }
    v.push_back(x);
    v.push_back(y);
  }
  canvasSetFillColour(kRed);
  ASSERT_EQ(canvasFillPolygon(6000, v.data(), 0), 1);
  // Row 25 is y 5, inside the rectangle. Columns 35 and 4 lie outside both green squares, near
  // opposite ends, so they turn red only if the whole outline was filled.
  EXPECT_EQ(pixel(w, 35, 25), kRed);
  EXPECT_EQ(pixel(w, 4, 25), kRed);
}

TEST_F(Draw, DotsBoxesAndCircles) {
  sysSetBackingStore(1);
  HWND w = canvas(1, 400, 300);
  canvasSetLineColour(kRed);
  // Size 1 is a single pixel; y 10 on a canvas 300 high is row 290.
  ASSERT_EQ(canvasDrawDot(10, 10, 1), 1);
  EXPECT_EQ(pixel(w, 10, 290), kRed);
  EXPECT_EQ(bitmapPixel(w, 10, 290), kRed);
  ASSERT_EQ(canvasDrawDot(100, 100, 5), 1);
  // The outline lies in the square (98, 198)-(103, 203) and touches its sides.
  int inside = 0, outside = 0;
  for (int y = 190; y < 210; ++y)
    for (int x = 90; x < 110; ++x) {
      // Size 5 around pixel (100, 200) reaches two pixels to each side: columns 98 to 102 and rows
      // 198 to 202.
      bool in = x >= 98 && x < 103 && y >= 198 && y < 203;
      if (pixel(w, x, y) == kRed) (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // The corners may come in any vertical order used here: y 100 gives the top at row 200, while y
  // 50 is row 250, and the bottom line lies one above it, at 249. The inside stays unfilled.
  ASSERT_EQ(canvasDrawBox(200, 100, 250, 50), 1);
  EXPECT_EQ(pixel(w, 220, 200), kRed);
  EXPECT_EQ(pixel(w, 220, 249), kRed);
  EXPECT_EQ(pixel(w, 220, 220), kBlack);
  // circleDraw of diameter 0 and 1: one pixel in window and bitmap.
  for (int16_t d : {int16_t{0}, int16_t{1}}) {
    // Adding d moves the second circle one pixel to the right, so its checks for black neighbours
    // do not meet the pixel that the first one painted.
    POINT c{300 + d, 20};
    ASSERT_EQ(circleDraw(w, RECT{c.x, c.y, c.x + d, c.y + d}, c, d, kGreen, HPEN{}, 0, 1, [&] {
      HBITMAP b{};
      canvasGetBitmap(w, b);
      return b;
    }()), 1);
    EXPECT_EQ(pixel(w, c.x, c.y), kGreen);
    EXPECT_EQ(bitmapPixel(w, c.x, c.y), kGreen);
    EXPECT_EQ(pixel(w, c.x + 1, c.y), kBlack);
    EXPECT_EQ(pixel(w, c.x, c.y + 1), kBlack);
  }
}

TEST_F(Draw, ImageReachesTheWindowAndTheBackingBitmap) {
  sysSetBackingStore(1);
  HWND w = canvas(1, 60, 40);
  HDC dc = GetDC(w);
  HBITMAP source = CreateCompatibleBitmap(dc, 4, 4);
  ReleaseDC(w, dc);
  HDC m = CreateCompatibleDC(HDC{});
  HGDIOBJ old = SelectObject(m, source);
  SetPixel(m, 2, 1, kGreen);
  // A bitmap can be selected into only one device context at a time, so it is released here before
  // canvasDrawImage uses it.
  SelectObject(m, old);
  DeleteDC(m);
  // A 3 x 3 piece from source (1, 1) goes to client pixel (20, 10), rows counted from the top. The
  // green pixel at (2, 1) is one right of the piece's corner and lands at (21, 10).
  ASSERT_EQ(canvasDrawImage(source, 20, 10, 3, 3, 1, 1, SRCCOPY), 1);
  // The source's (2, 1) lands one right of the destination corner.
  EXPECT_EQ(pixel(w, 21, 10), kGreen);
  EXPECT_EQ(bitmapPixel(w, 21, 10), kGreen);
  EXPECT_EQ(pixel(w, 19, 10), kBlack);
  EXPECT_EQ(pixel(w, 24, 10), kBlack);
  // Without a current canvas nothing is drawn and the lookup's status comes back.
  canvasDestroy(w);
  EXPECT_NE(canvasDrawImage(source, 20, 10, 3, 3, 1, 1, SRCCOPY), 1);
  DeleteObject(source);
}

TEST_F(Draw, RasterWordPaintsItsOneBitsOnly) {
  HWND w = canvas(1, 40, 30);
  // Only the two outermost of the 16 bits are set, so columns 4 and 4 + 15 = 19 are painted and
  // the 14 between them must keep the background.
  const uint16_t word[] = {0x8001};
  ASSERT_EQ(canvasDrawRaster(word, 1, 1, 4, 6, kRed), 1);
  EXPECT_EQ(pixel(w, 4, 6), kRed);
  EXPECT_EQ(pixel(w, 19, 6), kRed);
  for (int x = 5; x < 19; ++x) EXPECT_EQ(pixel(w, x, 6), kBlack) << x;
  EXPECT_EQ(pixel(w, 20, 6), kBlack);
}

TEST_F(Draw, PatternFillLeavesOutsideAndGapsUnchanged) {
  HWND w = canvas(1, 40, 30);
  // Stripes: rows alternately ones and zeros (8 x 8 pattern).
  uint8_t rows[16] = {};
  // Rows of a CreateBitmap pattern are aligned to 16 bits, so an 8-pixel row takes two bytes and
  // row i starts at 2 * i.
  for (int i = 0; i < 8; i += 2) rows[2 * i] = 0xFF;
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
  ASSERT_EQ(canvasSetTilePattern(pat), 1);
  // The handle is deleted before the fill, so the test also requires that the tile pattern does
  // not depend on the caller's bitmap.
  DeleteObject(pat);
  canvasSetTileColours(kBlack, kGreen);
  const float sq[] = {4, 4, 20, 4, 20, 20, 4, 20};
  ASSERT_EQ(canvasFillPolygon(4, sq, 2), 1);
  int painted = 0, gaps = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      COLORREF c = pixel(w, x, y);
      // The square covers columns 4 to 20 and rows 10 to 26. Pixels near its edge count as neither
      // inside nor outside, so the test does not fix the exact border.
      bool in = x > 5 && x < 19 && y > 11 && y < 25;
      bool out = x < 3 || x > 21 || y < 9 || y > 27;
      if (out) {
        EXPECT_EQ(c, kBlack) << x << "," << y;
      }
      if (in) {
        (c == kGreen ? painted : gaps)++;
        EXPECT_TRUE(c == kGreen || c == kBlack) << x << "," << y;
      }
    }
  // Both counts must be above zero: a solid fill would leave no gaps and an empty one no paint.
  EXPECT_GT(painted, 0);
  EXPECT_GT(gaps, 0);
}

TEST_F(Draw, ColourChangesInsideABatch) {
  HWND w = canvas(1, 40, 30);
  canvasSetLineColour(kRed);
  ASSERT_EQ(canvasBeginBatch(), 1);
  const float a[] = {0, 29, 9, 29}, b[] = {0, 27, 9, 27};
  canvasPolyline(2, a, 1);
  // The first line must keep the colour it was given, although the colour changes before the batch
  // ends.
  canvasSetLineColour(kGreen);
  canvasPolyline(2, b, 1);
  // There is no lineFlush here: ending the batch has to bring both lines to the window.
  ASSERT_EQ(canvasEndBatch(), 1);
  EXPECT_EQ(pixel(w, 3, 1), kRed);
  EXPECT_EQ(pixel(w, 3, 3), kGreen);
}
}  // namespace

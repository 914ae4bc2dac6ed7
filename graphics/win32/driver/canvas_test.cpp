// Canvases on substitute windows: the page-to-window conversions on a 400 x 300 client, the
// draw batching state, subclassing, bitmaps, painting, resizing, lookups and destruction.
#include <gtest/gtest.h>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/canvastesting.h"
#include "graphics/win32/driver/drawstate.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"
#include "platform/gvbase/graphsize.h"
#include "platform/win32/winhost.h"

namespace {
// Checks canvases from creation to destruction on substitute windows, comparing pixels, records
// and GDI object counts with worked values. The helper canvas() makes a frame and a child, turns
// the child into a canvas and selects it, so later calls act on it as the current surface.
// Conversion tests rest on one scale: the shorter client side spans 100 page units, and y is
// counted up from the bottom. Mode switches are global and are read when a canvas or draw state is
// made, so tests set them beforehand.
LRESULT ownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

int resizes = 0;
int32_t lastResizeId = 0;
// Resize hook of the tests: it counts its calls and keeps the external id it was given.
void countResize(int32_t& id) {
  ++resizes;
  lastResizeId = id;
}

// Starts with backing store on, a black canvas and the pen switch set, so resizes replace the
// bitmap and new canvases get flat caps and mitred joins.
class Canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    canvasTestStart("", "TestCanvas", ownProc);
    sysSetBackingStore(1);
    sysSetCanvasBlack(1);
    sysSetPen(1);
    // The counter outlives a test, so it starts over here.
    resizes = 0;
  }
  void TearDown() override { canvasTestEnd(); }
  // A top-level frame with a child of the given client size.
  HWND child(int w, int h, const char* title = "Frame") {
    HWND frame = CreateWindowEx(0, "TestCanvas", title, WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr,
                                nullptr, nullptr);
    // A borderless child's client area equals its window size, so w and h are the client size.
    return CreateWindowEx(0, "TestCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, frame, nullptr, nullptr, nullptr);
  }
  HWND canvas(int16_t id, int w = 400, int h = 300, const char* title = "Frame") {
    HWND c = child(w, h, title);
    EXPECT_EQ(canvasCreate(c, id, kCanvasOrdinary, 0), 1);
    EXPECT_EQ(canvasSelect(id), 1);
    return c;
  }
  static COLORREF pixel(HWND w, int x, int y) { return clientPixel(w, x, y); }
  static COLORREF bitmapPixel(HBITMAP b, int x, int y) { return bitmapPixelOf(b, x, y); }
  static void fillBitmap(HBITMAP b, RECT r, COLORREF colour) { fillBitmapRect(b, r, colour); }
};

// Terms in row order: x' = t0 x + t1 y + t2, then the same for y with the last three.
constexpr PageTransform kIdentity{{1, 0, 0, 0, 1, 0}};

TEST_F(Canvas, WindowUnitsFallOnPixelsOfA400By300Client) {
  HWND w = child(400, 300);
  float u = 0;
  int16_t h = 0;
  ASSERT_EQ(xfWindowUnit(w, u, h), 1);
  // The shorter side sets the scale: 300 / 100 = 3 pixels per page unit.
  EXPECT_FLOAT_EQ(u, 3.0f);
  EXPECT_EQ(h, 300);
  struct Case {
    float x, y;
    int16_t px, py;
  };
  // Window y runs down and page y runs up: (50, 50) gives x = 150 and y = 300 - 150, while (100,
  // 100) reaches the top row at x = 300.
  const Case cases[] = {
      {0, 0, 0, 300}, {100, 100, 300, 0}, {50, 50, 150, 150},
      {-0.5f / 3, -0.5f / 3, 0, 300},  // -0.5 pixel truncates to 0, not -1
      {-1, 0, -3, 300},
  };
  for (const Case& c : cases) {
    int16_t px = 99, py = 99;
    EXPECT_EQ(xfPageToWindow(w, c.x, c.y, kIdentity, px, py), 1);
    EXPECT_EQ(px, c.px) << c.x << "," << c.y;
    EXPECT_EQ(py, c.py) << c.x << "," << c.y;
  }
  int16_t len = 7;
  EXPECT_EQ(xfLengthToPixels(w, 0, 0.0f, MapTransform{}, kIdentity, len), 1);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(xfLengthToPixels(w, 0, 10.0f, MapTransform{}, kIdentity, len), 1);
  EXPECT_EQ(len, 30);
  int16_t ypix = 0;
  EXPECT_EQ(xfPageYToPixels(w, 10.0f, kIdentity, ypix), 1);
  EXPECT_EQ(ypix, 30);
  // Map space goes through its own six terms first.
  MapTransform toPage{{0.5, 0, 10, 0, 0.5, 20}};
  // x is 0.5 * 20 + 10 = 20 page units, or 60 pixels; y is 0.5 * 20 + 20 = 30, or 90 pixels up
  // from the bottom.
  int16_t mx = 0, my = 0;
  EXPECT_EQ(xfMapToWindow(w, 20.0, 20.0, toPage, kIdentity, mx, my), 1);
  EXPECT_EQ(mx, 60);
  EXPECT_EQ(my, 300 - 90);
}

TEST_F(Canvas, ASquareClientAndAZeroShortSide) {
  HWND square = child(200, 200);
  float side = 0;
  EXPECT_EQ(xfWindowSize(square, side), 1);
  EXPECT_FLOAT_EQ(side, 200.0f);
  int16_t px = 0, py = 0;
  xfPageToWindow(square, 100, 100, kIdentity, px, py);
  // 200 / 100 gives 2 pixels per unit, so page (100, 100) is the top right corner.
  EXPECT_EQ(px, 200);
  EXPECT_EQ(py, 0);
  // No short side: everything lies on window unit 0 and the way back divides by nothing.
  HWND flat = child(0, 300);
  float u = 1;
  int16_t h = 0;
  EXPECT_EQ(xfWindowUnit(flat, u, h), 1);
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(xfPageToWindow(flat, 50, 50, kIdentity, px, py), 1);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 300);
  PageTransform shifted{{1, 0, 10, 0, 1, 20}};
  float x = 99, y = 99;
  // Both coordinates count as 0 page units; the forward offsets 10 and 20 are then subtracted, and
  // the identity inverse changes nothing.
  EXPECT_EQ(xfWindowToPage(flat, 5, 5, shifted, kIdentity, x, y), 1);
  EXPECT_FLOAT_EQ(x, -10.0f);
  EXPECT_FLOAT_EQ(y, -20.0f);
}

TEST_F(Canvas, ThePageTransformTakesAPointThereAndBack) {
  HWND w = canvas(1);
  CanvasRecord* r = nullptr;
  ASSERT_EQ(canvasFind(1, r), 1);
  // All-zero matrices take every point to the bottom-left corner.
  int16_t px = 1, py = 1;
  // The new record's matrices are still zero, so page units (0) and map units (1) give the same
  // point.
  EXPECT_EQ(xfToWindow(w, 0, 33.0, 44.0, r->transform.mapMatrix, r->transform.pageMatrix, px, py), 1);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 300);
  EXPECT_EQ(xfToWindow(w, 1, 33.0, 44.0, r->transform.mapMatrix, r->transform.pageMatrix, px, py), 1);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 300);
  // These arrays hold the four factors first and the offsets last, unlike the row order of
  // PageTransform. Page (5, 5) becomes (20, 30), which is 60 pixels across and 90 up, so y is 210.
  const float forward[6] = {2, 0, 0, 2, 10, 20}, inverse[6] = {0.5f, 0, 0, 0.5f, 0, 0};
  ASSERT_EQ(canvasSetPageTransform(forward, inverse), 1);
  const CanvasTransform& t = r->transform;
  EXPECT_EQ(xfPageToWindow(w, 5, 5, t.pageMatrix, px, py), 1);
  EXPECT_EQ(px, 60);
  EXPECT_EQ(py, 210);
  double x = 0, y = 0;
  // Back again: 60 / 3 = 20, less the forward offset 10, times 0.5 gives 5; the inverse carries no
  // offset of its own.
  EXPECT_EQ(canvasToWorld(w, 60, 210, x, y), 1);
  EXPECT_DOUBLE_EQ(x, 5.0);
  EXPECT_DOUBLE_EQ(y, 5.0);
  int16_t height = 0;
  EXPECT_EQ(canvasHeightInPixels(1, 10.0f, height), 1);
  EXPECT_EQ(height, 120);  // (2 * 10 + 20) * 3
}

TEST_F(Canvas, TheDrawStateOpensOnceAndRestoresWhatItSelected) {
  HWND w = child(100, 100);
  HPEN pen = CreatePen(0, 1, 0x0000FF);
  HBRUSH brush = CreateSolidBrush(0x00FF00);
  HDC dc{};
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 100, 100);
  // Counted after the test's own objects are made, so later differences come from the draw state.
  int before = winGdiObjectCount();
  ASSERT_EQ(drawBegin(w, pen, 1, bitmap, brush), 1);
  DrawState first{};
  ASSERT_EQ(drawGetState(first), 1);
  EXPECT_TRUE(first.memoryDc);
  // A second begin is refused while one is open, and the first window and memory DC stay in use.
  EXPECT_EQ(drawBegin(child(50, 50), pen, 0, HBITMAP{}, brush), 0);
  DrawState again{};
  ASSERT_EQ(drawGetState(again), 1);
  EXPECT_EQ(again.window, w);
  EXPECT_EQ(again.memoryDc, first.memoryDc);
  EXPECT_EQ(drawResetState(), 0);
  // The inverting mode off: neither DC was switched from the default raster mode.
  EXPECT_EQ(SetROP2(again.windowDc, R2_COPYPEN), R2_COPYPEN);
  // SetROP2 returns the previous mode, so setting a mode also reads what was there.
  EXPECT_EQ(SetROP2(again.memoryDc, R2_COPYPEN), R2_COPYPEN);
  EXPECT_EQ(drawEnd(), 1);
  EXPECT_EQ(drawEnd(), 0);
  EXPECT_EQ(drawIsActive(), 0);
  EXPECT_EQ(winGdiObjectCount(), before);
  EXPECT_EQ(drawGetState(again), 0);

  // The drag interaction (DRAGAE) is not the inverting mode: the raster mode stays.
  sysSetDragMode(1);
  ASSERT_EQ(drawBegin(w, pen, 0, bitmap, brush), 1);
  DrawState plain{};
  drawGetState(plain);
  EXPECT_EQ(SetROP2(plain.windowDc, R2_COPYPEN), R2_COPYPEN);
  EXPECT_EQ(drawEnd(), 1);
  sysSetDragMode(0);

  // Backing store off: no memory DC; the inverting mode (DRAGMODE) on: R2_NOT until the end.
  sysSetXorMode(1);
  ASSERT_EQ(drawBegin(w, pen, 0, bitmap, brush), 1);
  DrawState s{};
  drawGetState(s);
  EXPECT_FALSE(s.memoryDc);
  EXPECT_EQ(winGdiObjectCount(), before + 1);  // the window DC only
  EXPECT_EQ(SetROP2(s.windowDc, R2_NOT), R2_NOT);
  EXPECT_EQ(drawEnd(), 1);
  EXPECT_EQ(winGdiObjectCount(), before);
  EXPECT_EQ(drawResetState(), 1);
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(bitmap);
}

TEST_F(Canvas, ACanvasIsSubclassedSizedAndPaintedFromItsBitmap) {
  HWND w = canvas(4, 120, 90);
  CanvasRecord* r = nullptr;
  ASSERT_EQ(canvasFind(4, r), 1);
  EXPECT_EQ(r->marker, kCanvasMarker);
  EXPECT_FLOAT_EQ(r->transform.windowUnit, 0.9f);
  EXPECT_EQ(r->transform.clientHeight, 90);
  EXPECT_EQ(r->attributes.lineCap, 512);
  EXPECT_EQ(r->attributes.lineJoin, 8192);
  EXPECT_EQ(r->resizeHook, canvasGetResizeHook(4));
  BITMAP info{};
  GetObject(r->bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 120);
  EXPECT_EQ(info.bmHeight, 90);
  EXPECT_EQ(bitmapPixel(r->bitmap, 5, 5), 0x000000u);
  int32_t gw = 0, gh = 0, gid = 0;
  // canvasSelect reported size and id; 4 is not the current graphics window, so it goes out
  // unchanged.
  gvGraphicsWindowSize(gw, gh, gid);
  EXPECT_EQ(gw, 120);
  EXPECT_EQ(gh, 90);
  EXPECT_EQ(gid, 4);
  // Painted into the bitmap alone, so red in the window must have come through WM_PAINT.
  fillBitmap(r->bitmap, RECT{10, 10, 20, 20}, 0x0000FF);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  EXPECT_EQ(pixel(w, 15, 15), 0x0000FFu);
  EXPECT_EQ(pixel(w, 25, 25), 0x000000u);
  // The window's own procedure still gets what the canvas passes on.
  EXPECT_EQ(SendMessage(w, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(Canvas, WithDynamicPanTheWindowShowsTheMiddleThird) {
  sysSetDynamicPan(1);
  sysSetCanvasBlack(0);
  HWND w = canvas(2, 100, 80);
  HBITMAP b{};
  ASSERT_EQ(canvasGetBitmap(w, b), 1);
  BITMAP info{};
  GetObject(b, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 300);
  EXPECT_EQ(info.bmHeight, 240);
  EXPECT_EQ(bitmapPixel(b, 0, 0), 0xFFFFFFu);
  fillBitmap(b, RECT{100, 80, 110, 90}, 0x00FF00);
  // A blue patch at the bitmap's origin would show at (5, 5) if the copy missed the client-size
  // offset.
  fillBitmap(b, RECT{0, 0, 10, 10}, 0xFF0000);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  EXPECT_EQ(pixel(w, 5, 5), 0x00FF00u);
  EXPECT_EQ(pixel(w, 50, 50), 0xFFFFFFu);
}

TEST_F(Canvas, ResizesBelowTwoPixelsOnlyHideTheOverlays) {
  HWND w = canvas(3, 200, 150);
  ASSERT_EQ(canvasSetResizeHook(3, countResize), 1);
  HBITMAP before{};
  canvasGetBitmap(w, before);
  int hides = canvasOverlayHideCount();
  for (auto [cw, ch] : {std::pair{1, 300}, std::pair{0, 0}, std::pair{300, 1}}) {
    MoveWindow(w, 0, 0, cw, ch, TRUE);
    HBITMAP now{};
    canvasGetBitmap(w, now);
    EXPECT_EQ(now, before) << cw << "x" << ch;
    EXPECT_EQ(resizes, 0) << cw << "x" << ch;
    // The count grows by one per move, because overlays are hidden before the size is tested.
    EXPECT_EQ(canvasOverlayHideCount(), ++hides) << cw << "x" << ch;
  }
  // A minimised size kind is passed on without a new bitmap.
  SendMessage(w, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(200, 150));
  EXPECT_EQ(resizes, 0);
  MoveWindow(w, 0, 0, 250, 100, TRUE);
  // One move gives one hook call: size messages nested in the handling are held off by the guard.
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(lastResizeId, 3);
  HBITMAP now{};
  canvasGetBitmap(w, now);
  BITMAP info{};
  GetObject(now, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 250);
  EXPECT_EQ(info.bmHeight, 100);
  CanvasRecord* r = nullptr;
  canvasFind(3, r);
  EXPECT_FLOAT_EQ(r->transform.windowUnit, 1.0f);
  EXPECT_EQ(r->transform.clientHeight, 100);
  // As the current graphics window its id goes out as 9999.
  grSetCurrentWindow(3);
  MoveWindow(w, 0, 0, 260, 100, TRUE);
  EXPECT_EQ(lastResizeId, kCurrentGraphicsWindow);
}

TEST_F(Canvas, LookupsQueriesAndTitles) {
  HWND older = canvas(5, 100, 100, "Map");
  HWND newer = canvas(6, 100, 100, "Map");
  canvas(7, 100, 100, "Other");
  // A made-up address that is compared, not followed: it shows that a failed lookup leaves the
  // argument alone.
  CanvasRecord* r = reinterpret_cast<CanvasRecord*>(0x10);
  EXPECT_EQ(canvasFind(42, r), 0);
  EXPECT_EQ(r, reinterpret_cast<CanvasRecord*>(0x10));
  HWND w = newer;
  EXPECT_EQ(canvasGetWindow(42, w), 0);
  EXPECT_EQ(w, newer);
  COLORREF colour = 5;
  int16_t width = 5;
  int32_t cap = 5;
  EXPECT_EQ(canvasGetLineColour(42, colour), 0);
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(canvasGetLineWidth(42, width), 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(canvasGetLineCap(42, cap), 0);
  EXPECT_EQ(cap, 0);
  EXPECT_EQ(canvasGetLineCap(5, cap), 1);
  EXPECT_EQ(cap, 512);
  int16_t id = -1;
  EXPECT_EQ(canvasFindByTitle("Map", id), 1);
  // Canvases 5 and 6 share the title; the walk starts at the newest and finds 6.
  EXPECT_EQ(id, 6);
  EXPECT_EQ(canvasFindByTitle("Ma", id), 0);
  EXPECT_EQ(canvasFindByTitle("Other", id), 1);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(canvasSetMotionHook(older, nullptr), 0);
  EXPECT_EQ(canvasSetResizeHook(42, countResize), 0);
  EXPECT_EQ(canvasGetResizeHook(42), nullptr);
  // A record with a wrong marker is refused.
  canvasFind(5, r);
  // The id still matches, but the marker decides: the lookup answers 99 instead of 1.
  r->marker = 7;
  EXPECT_EQ(canvasFind(5, r), 99);
  canvasFind(6, r);
  canvasFindByWindow(older, r);
  r->marker = kCanvasMarker;
}

TEST_F(Canvas, DestroyingLeavesNoObjectAndGivesTheProcedureBack) {
  int before = winGdiObjectCount();
  HWND w = child(100, 100);
  int made = winGdiObjectCount();
  EXPECT_EQ(made, before);
  ASSERT_EQ(canvasCreate(w, 8, kCanvasOrdinary, 0), 1);
  CanvasRecord* r = nullptr;
  canvasFind(8, r);
  // The record owns these once stored, and canvasDestroy deletes them with the bitmap.
  r->attributes.pen = CreatePen(0, 2, 0xFF);
  r->attributes.fillBrush = CreateSolidBrush(0xFF);
  r->attributes.tileBrush = CreateSolidBrush(0xFF00);
  canvasSelect(8);
  HWND current{};
  canvasCurrentWindow(current);
  EXPECT_EQ(current, w);
  ASSERT_EQ(canvasDestroy(w), 1);
  EXPECT_EQ(winGdiObjectCount(), before);
  // SetWindowLong returns the previous procedure, so setting ownProc again shows that it had been
  // put back.
  EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ownProc)), reinterpret_cast<LONG_PTR>(ownProc));
  EXPECT_EQ(canvasFind(8, r), 0);
  EXPECT_EQ(canvasDestroy(w), 0);
  // Later drawing finds no canvas instead of the destroyed one.
  canvasCurrentWindow(current);
  EXPECT_FALSE(current);
  EXPECT_EQ(canvasClear(), 0);
}

TEST_F(Canvas, TheSavedAreaStaysWhenARectangleIsBackwards) {
  HWND w = canvas(9, 100, 100);
  int16_t width = 0, height = 0;
  ASSERT_EQ(canvasSaveArea(10, 10, 30, 20, width, height), 1);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 10);
  HBITMAP saved = canvasSavedArea();
  ASSERT_TRUE(saved);
  // Left is 30 and right is 10, so the call fails and both the earlier area and the reported width
  // stay.
  EXPECT_EQ(canvasSaveArea(30, 10, 10, 20, width, height), 0);
  EXPECT_EQ(canvasSavedArea(), saved);
  EXPECT_EQ(width, 20);
  // Restored elsewhere it shows what the bitmap held at the saved place.
  HBITMAP b{};
  canvasGetBitmap(w, b);
  fillBitmap(b, RECT{0, 0, 100, 100}, 0x00FFFF);
  ASSERT_EQ(canvasSaveArea(0, 0, 10, 10, width, height), 1);
  EXPECT_EQ(canvasRestoreArea(50, 50), 1);
  EXPECT_EQ(pixel(w, 55, 55), 0x00FFFFu);
}

TEST_F(Canvas, ClearingDropsTheLineBufferAndFillsBothSurfaces) {
  sysSetCanvasBlack(0);
  HWND w = canvas(10, 50, 40);
  HBITMAP b{};
  canvasGetBitmap(w, b);
  fillBitmap(b, RECT{0, 0, 50, 40}, 0x0000FF);
  // With the buffer on, the polyline waits instead of being drawn, which gives canvasClear
  // something to drop.
  sysSetUseDrawBuffer(1);
  const float line[] = {1, 1, 20, 20};
  ASSERT_EQ(canvasPolyline(2, line, 1), 1);
  ASSERT_EQ(lineBufferedLines(), 1);
  ASSERT_EQ(canvasClear(), 1);
  EXPECT_EQ(lineBufferedLines(), 0);
  EXPECT_EQ(bitmapPixel(b, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(pixel(w, 10, 10), 0xFFFFFFu);
  ASSERT_EQ(canvasClearRect(0, 0, 10, 10), 1);
}

TEST_F(Canvas, MapUnitsLengthsAndTheWindowHeight) {
  HWND w = canvas(11, 400, 300);
  const float page[6] = {1, 0, 0, 1, 0, 0};
  // Map arrays are in row order, with offsets third and sixth, while the page array has its
  // offsets last.
  const double toPage[6] = {0.5, 0, 0, 0, 0.5, 0}, toMap[6] = {2, 0, 0, 0, 2, 0};
  ASSERT_EQ(canvasSetPageTransform(page, page), 1);
  ASSERT_EQ(canvasSetMapTransform(toPage, toMap), 1);
  int16_t px = 0, py = 0;
  // 40 * 0.5 = 20 units is 60 pixels; 20 * 0.5 = 10 units is 30 up, so y = 300 - 30.
  EXPECT_EQ(canvasWorldToWindow(11, 40.0, 20.0, px, py), 1);
  EXPECT_EQ(px, 60);
  EXPECT_EQ(py, 270);
  int16_t pixels = 0;
  EXPECT_EQ(canvasLengthInPixels(-10.0f, pixels), 1);  // page units: the length truncated
  EXPECT_EQ(pixels, -10);
  // Answers 1 although no canvas changes, so the next length is still in page units.
  EXPECT_EQ(canvasSetUnits(1, kCanvasHidden), 1);  // no canvas of that kind
  EXPECT_EQ(canvasLengthInPixels(-10.0f, pixels), 1);
  EXPECT_EQ(pixels, -10);
  EXPECT_EQ(canvasSetUnits(1, kCanvasOrdinary), 1);
  EXPECT_EQ(canvasLengthInPixels(-10.0f, pixels), 1);  // map units: 15 pixels either way
  // 10 map units * 0.5 * 3 = 15, with the sign dropped.
  EXPECT_EQ(pixels, 15);
  double x = 0, y = 0;
  EXPECT_EQ(canvasToWorld(w, 60, 270, x, y), 1);
  EXPECT_DOUBLE_EQ(x, 40.0);
  EXPECT_DOUBLE_EQ(y, 20.0);
  // A frame's canvas keeps its place in the frame when its height is set.
  MoveWindow(w, 10, 20, 400, 300, TRUE);
  ASSERT_EQ(canvasSetWindowHeight(11, 150), 1);
  RECT r;
  xlGetChildRect(w, r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  // Top 20 plus the new height 150.
  EXPECT_EQ(r.bottom, 170);
}
}  // namespace

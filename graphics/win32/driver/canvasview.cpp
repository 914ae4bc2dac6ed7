// What a canvas shows as a whole: its transform block, clearing, panning by dragging, the
// window height, and one saved screen area. Operations without an id or window work on the
// canvas of the current drawing window.
#include "graphics/win32/driver/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvasblit.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/forwarders.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
// Owned here: canvasSaveArea replaces it and canvasViewReset deletes it.
HBITMAP savedArea{};

// The status is that of the lookup; with any value but 1, r must not be used.
Status16 current(CanvasRecord*& r) {
  HWND window{};
  canvasCurrentWindow(window);
  return canvasFindByWindow(window, r);
}

struct ClientSize {
  int32_t width = 0, height = 0;
};
// A failed query counts as a 0 by 0 area.
ClientSize clientOf(HWND window) {
  RECT c;
  if (xlGetClientRect(window, c) != 1) return {};
  return {c.right - c.left, c.bottom - c.top};
}

// Where window pixels lie in the backing bitmap: its middle third with dynamic pan.
POINT bitmapOffset(const ClientSize& c) {
  // With dynamic pan the bitmap is three client areas wide and high. For a 200 by 100 client,
  // window point (0, 0) lies at (200, 100) in it.
  return sysGetDynamicPan() ? POINT{c.width, c.height} : POINT{0, 0};
}

RECT moved(const RECT& r, POINT by) { return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

// A page value scaled to window pixels and rounded, never below 0.
int32_t scaled(double value, float unit) {
  // Adding 0.5 before truncating rounds positive values: 2.6 becomes 3.1 and then 3.
  auto v = static_cast<int32_t>(std::trunc(value * unit + 0.5));
  return v < 0 ? 0 : v;
}
}  // namespace

// The handle stays owned here and goes stale at the next canvasSaveArea or canvasViewReset.
HBITMAP canvasSavedArea() { return savedArea; }

void canvasViewReset() {
  if (savedArea) DeleteObject(savedArea);
  // Emptied so that a second reset does not delete the same bitmap again.
  savedArea = HBITMAP{};
}

ClipBox canvasClipBox(const CanvasRecord& r) {
  RECT c{};
  GetClientRect(r.window, &c);
  // Takes the larger of the stored height and the real one, so the box covers both when they
  // differ.
  return clipBoxFor(c.right - c.left, std::max<int32_t>(r.transform.clientHeight, c.bottom - c.top),
                    r.attributes.lineWidth);
}

Status16 canvasSetPageTransform(const float forward[6], const float inverse[6]) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  // The lists come by columns: A00, A10, A01, A11, A02, A12.
  auto rows = [](const float c[6]) { return PageTransform{{c[0], c[2], c[4], c[1], c[3], c[5]}}; };
  // Reorders columns into rows: a list 1, 2, 3, 4, 5, 6 is stored as 1, 3, 5, 2, 4, 6.
  r->transform.pageMatrix = rows(forward);
  r->transform.pageInverse = rows(inverse);
  return 1;
}

// Copied in the order given, unlike the page lists above, so the caller must supply the matrix's
// own element order.
Status16 canvasSetMapTransform(const double forward[6], const double inverse[6]) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  for (int i = 0; i < 6; ++i) {
    r->transform.mapMatrix.m[static_cast<size_t>(i)] = forward[i];
    r->transform.mapInverse.m[static_cast<size_t>(i)] = inverse[i];
  }
  return 1;
}

Status16 canvasGetWindowUnit(float& unit) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  unit = r->transform.windowUnit;
  return 1;
}

Status16 canvasGetCurrentId(int16_t& id) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  id = r->id;
  return 1;
}

// Gives 0 for an empty list, but 1 after a walk even when no canvas has the kind asked for.
Status16 canvasSetUnits(int32_t units, int32_t canvasKind) {
  if (objListFirst(kCanvasList) != 1) return 0;
  for (;;) {
    auto* r = static_cast<CanvasRecord*>(objListCurrent(kCanvasList));
    if (!r) break;
    if (r->canvasKind == canvasKind) r->transform.units = units;
    if (objListStep(kCanvasList, 0) != 1) break;
  }
  return 1;
}

Status16 canvasHeightInPixels(int16_t id, float height, int16_t& pixels) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFind(id, r);
  if (s != 1) return s;
  return xfPageYToPixels(r->window, height, r->transform.pageMatrix, pixels);
}

Status16 canvasSetWindowHeight(int16_t id, int16_t pixels) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFind(id, r);
  if (s != 1) return s;
  // A frame's canvas is a child window: it moves in its parent's client coordinates.
  RECT w;
  HWND window = r->window;
  s = GetParent(window) ? xlGetChildRect(window, w) : xlGetWindowRect(window, w);
  if (s != 1) return s;
  // Only the bottom edge changes: top 50 with 300 pixels gives bottom 350.
  w.bottom = static_cast<int16_t>(w.top + pixels);
  return xlMoveWindow(window, w);
}

// Drops the pending line, hides the overlays and erases the recorded lines before painting, then
// blackens both window and backing bitmap so that neither keeps the old picture.
Status16 canvasClear() {
  lineDiscard();
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  canvasHideOverlays(r->window);
  canvasEraseLines(r->id);
  // Looked up afresh after the erase instead of relying on the earlier pointer; 0 when the canvas
  // is no longer found.
  if (canvasFindByWindow(r->window, r) != 1) return 0;
  ClientSize c = clientOf(r->window);
  int32_t black = sysGetCanvasBlack();
  HDC dc{};
  xlGetDC(r->window, dc);
  canvasFillRect(dc, RECT{0, 0, c.width, c.height}, black);
  if (r->backingStore == 1 && r->bitmap) {
    // Dynamic pan needs all nine client-sized parts cleared, or old content would come into view
    // on the next drag.
    int32_t k = sysGetDynamicPan() ? 3 : 1;
    canvasFillBitmap(dc, r->bitmap, RECT{0, 0, c.width * k, c.height * k}, black);
  }
  xlReleaseDC(r->window, dc);
  if (r->canvasKind == kCanvasScrolled) bmscrlRefresh(r->id);
  return 1;
}

// The rectangle is in window pixels. Unlike canvasClear, this does not erase the canvas's recorded
// lines.
Status16 canvasClearRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  lineDiscard();
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  canvasHideOverlays(r->window);
  RECT rect{left, top, right, bottom};
  int32_t black = sysGetCanvasBlack();
  HDC dc{};
  xlGetDC(r->window, dc);
  canvasFillRect(dc, rect, black);
  // The bitmap gets the same rectangle, shifted into the middle third with dynamic pan.
  if (r->backingStore == 1 && r->bitmap)
    canvasFillBitmap(dc, r->bitmap, moved(rect, bitmapOffset(clientOf(r->window))), black);
  xlReleaseDC(r->window, dc);
  return 1;
}

Status16 canvasToWorld(HWND window, int16_t x, int16_t y, double& wx, double& wy) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  const CanvasTransform& t = r->transform;
  return xfFromWindow(window, t.units, x, y, t.pageMatrix, t.pageInverse, t.mapInverse, wx, wy);
}

// Takes x and y as map coordinates whatever the canvas's units setting, and narrows them to float
// on the way.
Status16 canvasWorldToWindow(int16_t id, double x, double y, int16_t& px, int16_t& py) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFind(id, r);
  if (s != 1) return s;
  const CanvasTransform& t = r->transform;
  return xfMapToWindow(r->window, static_cast<float>(x), static_cast<float>(y), t.mapMatrix, t.pageMatrix, px, py);
}

// Gives 0, with x and y untouched, when there is no current canvas or no rubber polygon is on.
Status16 canvasFirstPolygonPoint(float& x, float& y) {
  CanvasRecord* r = nullptr;
  if (current(r) != 1 || !r->overlays.rubberPolygon.on) return 0;
  x = static_cast<float>(r->overlays.rubberPolygon.first.x);
  y = static_cast<float>(r->overlays.rubberPolygon.first.y);
  return 1;
}

Status16 canvasLengthInPixels(float length, int16_t& pixels) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  const CanvasTransform& t = r->transform;
  // Unless units is 1 the length already counts as pixels and is just truncated.
  if (t.units != 1) {
    pixels = xfTruncPixel(length);
    return 1;
  }
  s = xfLengthToPixels(r->window, 1, length, t.mapMatrix, t.pageMatrix, pixels);
  // A mirrored axis can make the converted length negative, but a length has no direction.
  if (s == 1) pixels = static_cast<int16_t>(std::abs(pixels));
  return s;
}

// ---- panning by dragging ----

Status16 canvasPanMove(HWND window, int16_t x, int16_t y) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  int16_t sx = 0, sy = 0;
  sysGetPanStart(sx, sy);
  // Measured from where the button went down, not from the previous move. The bitmap is left
  // unchanged during the drag, so each move redraws from the same picture.
  int32_t dx = x - sx, dy = y - sy;
  sysSetPanLast(x, y);
  canvasHideOverlays(window);
  if (!r->bitmap) return 0;
  ClientSize c = clientOf(window);
  RECT client{0, 0, c.width, c.height};
  HDC dc{};
  xlGetDC(window, dc);
  if (sysGetDynamicPan()) {
    // Moving the source point against the drag moves the picture with it: in a 200 by 100 client,
    // a drag of (30, 10) reads from (170, 90). The outer thirds fill what would otherwise be gaps.
    xlBlitBitmapFrom(dc, r->bitmap, client, POINT{c.width - dx, c.height - dy});
  } else {
    RECT to = moved(client, POINT{dx, dy});
    xlBlitBitmap(dc, r->bitmap, to);
    RECT side, edge;
    // Without the outer thirds, the shifted picture uncovers a strip at the side and one at the
    // top or bottom, which are painted in the canvas's black.
    panExposedStrips(client, to, side, edge);
    canvasFillRect(dc, side, sysGetCanvasBlack());
    canvasFillRect(dc, edge, sysGetCanvasBlack());
  }
  xlReleaseDC(window, dc);
  return 1;
}

Status16 canvasPanEnd(HWND window, int32_t leave) {
  // Comes before the lookup, so the capture taken on the button press is let go even when the
  // canvas is not found.
  ReleaseCapture();
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  int16_t sx = 0, sy = 0, lx = 0, ly = 0;
  sysGetPanStart(sx, sy);
  sysGetPanLast(lx, ly);
  double ax = 0, ay = 0, bx = 0, by = 0;
  // Both ends are converted and then subtracted, so the distance reported is in world units and
  // free of the canvas's offset.
  canvasToWorld(window, sx, sy, ax, ay);
  canvasToWorld(window, lx, ly, bx, by);
  int32_t external = grExternalId(r->id);
  double wdx = bx - ax, wdy = by - ay;
  // Leaving switches the mode off and restores the cursor; the bitmap is not shifted, and -9999 is
  // passed in place of the 1 that a finished drag reports.
  if (leave == 1) {
    sysSetPanMode(0);
    int32_t mode = -9999;
    fwdDUMMPF(external, wdx, wdy, mode);
    grSetCursorMode(0);
    return 1;
  }
  int32_t dx = lx - sx, dy = ly - sy;
  ClientSize c = clientOf(window);
  HDC dc{};
  xlGetDC(window, dc);
  if (r->backingStore == 1 && r->bitmap) {
    HBITMAP copy{};
    // Source and target overlap in the shift, so the picture goes through a copy. If none can be
    // made, the bitmap stays as it was and the drag is still reported.
    if (canvasMakeBitmap(window, copy) == 1) {
      int32_t k = sysGetDynamicPan() ? 3 : 1;
      int32_t bw = c.width * k, bh = c.height * k;
      RECT whole{0, 0, bw, bh}, side, edge;
      // The copy must be taken before the strips are filled, since they overwrite parts of the
      // picture that still have to move.
      xlCopyBitmapOut(dc, r->bitmap, copy, whole);
      panExposedStrips(whole, moved(whole, POINT{dx, dy}), side, edge);
      canvasFillBitmap(dc, r->bitmap, side, sysGetCanvasBlack());
      canvasFillBitmap(dc, r->bitmap, edge, sysGetCanvasBlack());
      xlCopyBitmapIn(dc, copy, r->bitmap, moved(whole, POINT{dx, dy}));
      DeleteObject(copy);
    }
  } else if (r->bitmap) {
    // Without a backing store the bitmap takes over what the window shows, which canvasPanMove has
    // already drawn at its shifted place.
    xlCopyDCToBitmap(dc, r->bitmap, RECT{0, 0, c.width, c.height});
  }
  xlReleaseDC(window, dc);
  int32_t mode = 1;
  fwdDUMMPF(external, wdx, wdy, mode);
  return 1;
}

// ---- the saved area ----

Status16 canvasCaptureRect(const CanvasRecord& record, const RECT& rect, HBITMAP& bitmap) {
  // The caller owns the bitmap, and may receive one even with a failing status, because it is
  // handed over when the copy into it fails too.
  HDC dc{};
  xlGetDC(record.window, dc);
  int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  HBITMAP made{};
  Status16 s = xlCreateCompatibleBitmap(w, h, dc, made);
  if (s == 1) {
    // The backing bitmap is preferred because it holds the area even where other windows cover the
    // canvas.
    if (record.backingStore == 1 && record.bitmap) {
      POINT from = bitmapOffset(clientOf(record.window));
      s = xlCopyBitmapOut(dc, record.bitmap, made, moved(rect, from));
    } else {
      s = canvasCopyWindowArea(dc, POINT{rect.left, rect.top}, made, RECT{0, 0, w, h});
    }
  }
  xlReleaseDC(record.window, dc);
  bitmap = made;
  return s;
}

Status16 canvasSaveArea(double x1, double y1, double x2, double y2, int16_t& width, int16_t& height) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  float u = r->transform.windowUnit;
  int32_t h = r->transform.clientHeight;
  RECT rect;
  rect.left = scaled(x1, u);
  rect.right = scaled(x2, u);
  // Page y runs upwards and pixels downwards. With height 400 and unit 2, y1 = 10 gives bottom 380
  // and y2 = 60 gives top 280, so the area is 100 high.
  rect.bottom = std::max(0, h - scaled(y1, u));
  rect.top = std::max(0, h - scaled(y2, u));
  // Corners given in the wrong order are refused here, before the earlier saved area is dropped;
  // an equal pair passes as a size of 0.
  if (rect.right < rect.left || rect.bottom < rect.top) return 0;
  width = static_cast<int16_t>(rect.right - rect.left);
  height = static_cast<int16_t>(rect.bottom - rect.top);
  canvasViewReset();
  return canvasCaptureRect(*r, rect, savedArea);
}

// Gives the pixel position and the room left to the right of it and below it: px = 150 in a client
// 400 wide leaves 250. Unlike scaled, it lets points outside the window go negative.
Status16 canvasPagePoint(double x, double y, int16_t& px, int16_t& py, int16_t& right, int16_t& bottom) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  float u = r->transform.windowUnit;
  ClientSize c = clientOf(r->window);
  px = static_cast<int16_t>(std::trunc(x * u + 0.5));
  py = static_cast<int16_t>(r->transform.clientHeight - static_cast<int32_t>(std::trunc(y * u + 0.5)));
  right = static_cast<int16_t>(c.width - px);
  bottom = static_cast<int16_t>(c.height - py);
  return 1;
}

Status16 canvasRestoreArea(double x, double y) {
  CanvasRecord* r = nullptr;
  Status16 s = current(r);
  if (s != 1) return s;
  // The area stays saved after a restore, so it can be put back more than once.
  if (!savedArea) return 0;
  int16_t px = 0, py = 0, right = 0, bottom = 0;
  canvasPagePoint(x, y, px, py, right, bottom);
  BITMAP info{};
  GetObject(savedArea, sizeof info, &info);
  // The size comes from the bitmap itself, so the picture is not stretched; (x, y) is its top left
  // corner.
  RECT to{px, py, px + info.bmWidth, py + info.bmHeight};
  HDC dc{};
  xlGetDC(r->window, dc);
  xlBlitBitmap(dc, savedArea, to);
  // Written to the backing bitmap as well, or the next redraw from it would lose the restored
  // area.
  if (r->backingStore == 1 && r->bitmap) {
    POINT off = bitmapOffset(clientOf(r->window));
    xlCopyBitmapIn(dc, savedArea, r->bitmap, moved(to, off));
  }
  xlReleaseDC(r->window, dc);
  return 1;
}

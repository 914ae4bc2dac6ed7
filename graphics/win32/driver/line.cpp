// Line drawing and the line buffer (see line.h). The buffer only ever holds lines of one
// canvas and one pen: everything that changes the pen, the canvas or the target flushes first.
#include "graphics/win32/driver/line.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasdraw.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/drawdc.h"
#include "graphics/win32/driver/drawstate.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
constexpr int32_t kDefaultBufPoints = 12000, kDefaultBufArcs = 1500;

struct Target {
  HWND window{};
  HPEN pen{};
  int32_t inverted = 0, backingStore = 0;
  HBITMAP bitmap{};
};

struct LineState {
  std::vector<POINT> points;  // capacity: the points setting
  std::vector<int32_t> counts;
  int32_t lines = 0, used = 0;
  Target target;
  RECT changed{20000, 20000, 0, 0};
  int32_t pendingScrolled = 0;
  int16_t pendingId = -500;
  COLORREF pointColour = 0;
};
LineState L;

int32_t maxPoints() { return sysGetMaxBufPoints() > 0 ? sysGetMaxBufPoints() : kDefaultBufPoints; }
int32_t maxArcs() { return sysGetMaxBufArcs() > 0 ? sysGetMaxBufArcs() : kDefaultBufArcs; }

void grow(int32_t x, int32_t y, int32_t half) {
  L.changed.left = std::min<LONG>(L.changed.left, x - half);
  L.changed.top = std::min<LONG>(L.changed.top, y - half);
  L.changed.right = std::max<LONG>(L.changed.right, x + half);
  L.changed.bottom = std::max<LONG>(L.changed.bottom, y + half);
}

// A scrolled canvas's window is refreshed when it is made pending and when drawing settles.
void makePending(int32_t scrolled, int16_t id) {
  L.pendingScrolled = scrolled;
  L.pendingId = id;
  if (scrolled) bmscrlRefresh(id);
}
void settlePending() {
  if (L.pendingScrolled && L.pendingId != -500) bmscrlRefresh(L.pendingId);
}

// The raster mode of an inverted line: R2_NOT in tracking or drag mode, else the feedback mode.
int invertRop(HDC dc) {
  if (sysGetTracking() || sysGetDragMode()) return R2_NOT;
  return feedbackRop(dc);
}

// The changed rectangle copied from the bitmap (source moved with dynamic pan) to the window.
void copyChanged(HDC windowDc, HDC memoryDc, POINT by) {
  if (L.changed.right < L.changed.left || L.changed.bottom < L.changed.top) return;
  int32_t w = L.changed.right - L.changed.left + 1, h = L.changed.bottom - L.changed.top + 1;
  if (!BitBlt(windowDc, L.changed.left, L.changed.top, w, h, memoryDc, L.changed.left + by.x,
              L.changed.top + by.y, SRCCOPY))
    xlApiError(__FILE__, static_cast<int16_t>(__LINE__), "BitBlt", GetLastError());
}

// Every buffered polyline on the DC, moved by the offset.
void drawBuffered(HDC dc, POINT by) {
  int32_t at = 0;
  for (int32_t i = 0; i < L.lines; ++i) {
    std::vector<POINT> p = pointsMoved(L.points.data() + at, L.counts[static_cast<size_t>(i)], by);
    lineDraw(dc, p.data(), static_cast<int32_t>(p.size()));
    at += L.counts[static_cast<size_t>(i)];
  }
}

// Draws at once: without backing store on the window; with it into the bitmap, then the
// changed rectangle to the window (copy 1), or on both (copy 0).
void drawNow(HWND window, const POINT* points, int32_t count, HPEN pen, int32_t inverted,
             int32_t backingStore, HBITMAP bitmap, bool copy) {
  WindowDC w(window);
  if (!w.dc()) return;
  if (!backingStore || !copy) {
    DCObjects o(w.dc(), pen, HBRUSH{}, inverted ? invertRop(w.dc()) : 0);
    lineDraw(w.dc(), points, count);
  }
  if (backingStore) {
    POINT by = panOffset(window);
    std::vector<POINT> p = pointsMoved(points, count, by);
    MemoryDC m(w.dc(), bitmap);
    if (m.dc()) {
      {
        DCObjects o(m.dc(), pen, HBRUSH{}, inverted ? invertRop(m.dc()) : 0);
        lineDraw(m.dc(), p.data(), count);
      }
      if (copy) copyChanged(w.dc(), m.dc(), by);
    }
    if (copy) lineResetRect();
  }
}

void drawInState(const POINT* points, int32_t count) {
  DrawState s{};
  drawGetState(s);
  GdiSetBatchLimit(0x7FFFFFFF);
  if (!s.backingStore) {
    lineDraw(s.windowDc, points, count);
  } else {
    POINT by = panOffset(s.window);
    std::vector<POINT> p = pointsMoved(points, count, by);
    lineDraw(s.memoryDc, p.data(), count);
    copyChanged(s.windowDc, s.memoryDc, by);
  }
  settlePending();
  lineResetRect();
  GdiFlush();
}

Status16 lineAppend(const POINT* points, int32_t count) {
  if (L.lines + 1 >= maxArcs() || L.used + count >= maxPoints()) lineFlush();
  if (L.points.empty() || L.counts.empty()) {
    if (L.lines != 0 || L.used != 0) xlAssertFail(__FILE__, static_cast<int16_t>(__LINE__));
    try {
      L.points.assign(static_cast<size_t>(maxPoints()), POINT{0, 0});
      L.counts.assign(static_cast<size_t>(maxArcs()), 0);
    } catch (const std::bad_alloc&) {
      lineFreeBuffers();
      return 999;
    }
  }
  std::copy(points, points + count, L.points.begin() + L.used);
  L.counts[static_cast<size_t>(L.lines)] = count;
  ++L.lines;
  L.used += count;
  return 1;
}
}  // namespace

Status16 lineDraw(HDC dc, const POINT* points, int32_t count) {
  if (count == 2 && points[0].x == points[1].x && points[0].y == points[1].y) {
    SetPixel(dc, points[0].x, points[0].y, L.pointColour);
    return 1;
  }
  if (!Polyline(dc, points, count)) xlApiError(__FILE__, static_cast<int16_t>(__LINE__), "Polyline", GetLastError());
  return 1;
}

Status16 canvasPolyline(int32_t count, const float* values, int32_t flag) {
  if (count > kCanvasPolylinePoints) xlAssertFail(__FILE__, static_cast<int16_t>(__LINE__));
  HWND window{};
  canvasCurrentWindow(window);
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  int32_t half = std::max<int32_t>(r->attributes.lineWidth, 1) - 1;
  int32_t height = r->transform.clientHeight;
  double unit = flag == 1 ? 1.0 : r->transform.windowUnit;
  // Clipped before truncation, with y still counted upwards: a point inside the window's box
  // becomes the same pixel as ever, and no value outside it becomes a pixel at all.
  std::vector<ClipPoint> given;
  given.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) given.push_back(ClipPoint{values[2 * i] * unit, values[2 * i + 1] * unit});
  for (const std::vector<ClipPoint>& run : clipPolyline(canvasClipBox(*r), given)) {
    std::vector<POINT> points;
    for (const ClipPoint& c : run) {
      POINT p;
      p.x = static_cast<LONG>(std::trunc(c.x));
      p.y = flag == 1 ? static_cast<LONG>(std::trunc(height - c.y)) : height - static_cast<LONG>(std::trunc(c.y));
      if (!points.empty() && p.x == points.back().x && p.y == points.back().y) continue;
      points.push_back(p);
      grow(p.x, p.y, half);
    }
    if (points.size() == 1) points.push_back(points[0]);
    // Longer polylines go in pieces of the buffer's size that share their end points.
    for (size_t next = 0; next + 1 < points.size();) {
      size_t n = std::min(points.size() - next, static_cast<size_t>(kCanvasPolylinePoints));
      canvasPreparePen(*r);
      s = linePolyline(window, points.data() + next, static_cast<int32_t>(n), r->attributes.pen,
                       r->attributes.lineColour, sysGetXorMode(), r->backingStore, r->bitmap,
                       r->canvasKind == kCanvasScrolled ? 1 : 0, r->id);
      if (s != 1) return s;
      next += n - 1;
    }
  }
  return 1;
}

Status16 linePolyline(HWND window, const POINT* points, int32_t count, HPEN pen, COLORREF colour,
                      int32_t inverted, int32_t backingStore, HBITMAP bitmap, int32_t scrolled,
                      int16_t id) {
  L.pointColour = colour;
  makePending(scrolled, id);
  for (int32_t i = 0; i < count; ++i) grow(points[i].x, points[i].y, 0);
  // A polyline that could never fit the buffer is drawn at once.
  if (!inverted && !sysGetBrushMode() && sysGetUseDrawBuffer() && count < maxPoints()) {
    if (!drawIsActive()) {
      // A new target draws what the buffer holds for the old one first.
      if (L.lines > 0 && (L.target.window != window || L.target.pen != pen)) lineFlush();
      L.target = Target{window, pen, inverted, backingStore, bitmap};
    }
    return lineAppend(points, count);
  }
  // The buffered lines go first; their flush empties the changed rectangle, which still has to
  // bring this line from the bitmap to the window.
  RECT mine = L.changed;
  lineFlush();
  L.changed = mine;
  if (drawIsActive()) {
    drawInState(points, count);
    return 1;
  }
  drawNow(window, points, count, pen, inverted, backingStore, bitmap, true);
  settlePending();
  return 1;
}

Status16 lineDrawDirect(HWND window, const POINT* points, int32_t count, HPEN pen, int32_t inverted,
                        int32_t backingStore, HBITMAP bitmap, int32_t scrolled, int16_t id) {
  makePending(scrolled, id);
  drawNow(window, points, count, pen, inverted, backingStore, bitmap, false);
  settlePending();
  return 1;
}

Status16 lineFlush() {
  if (L.lines == 0) return 1;
  GdiSetBatchLimit(0x7FFFFFFF);
  if (!drawIsActive()) {
    const Target& t = L.target;
    WindowDC w(t.window);
    if (w.dc()) {
      if (!t.backingStore) {
        DCObjects o(w.dc(), t.pen, HBRUSH{}, t.inverted ? feedbackRop(w.dc()) : 0);
        drawBuffered(w.dc(), POINT{0, 0});
      } else {
        POINT by = panOffset(t.window);
        MemoryDC m(w.dc(), t.bitmap);
        if (m.dc()) {
          {
            DCObjects o(m.dc(), t.pen, HBRUSH{}, t.inverted ? feedbackRop(m.dc()) : 0);
            drawBuffered(m.dc(), by);
          }
          copyChanged(w.dc(), m.dc(), by);
        }
      }
    }
  } else {
    DrawState s{};
    drawGetState(s);
    if (!s.backingStore) {
      drawBuffered(s.windowDc, POINT{0, 0});
    } else {
      POINT by = panOffset(s.window);
      drawBuffered(s.memoryDc, by);
      copyChanged(s.windowDc, s.memoryDc, by);
    }
  }
  L.lines = L.used = 0;
  settlePending();
  GdiFlush();
  lineResetRect();
  return 1;
}

void lineDiscard() { L.lines = L.used = 0; }

void lineFreeBuffers() {
  L.points = {};
  L.counts = {};
  L.lines = L.used = 0;
}

int32_t lineBufferedLines() { return L.lines; }
HWND lineBufferWindow() { return L.lines > 0 ? L.target.window : HWND{}; }
int32_t lineBufferedPoints() { return L.used; }

void lineResetRect() { L.changed = RECT{20000, 20000, 0, 0}; }

void lineResetState() { L = LineState{}; }

Status16 lineInvert(HWND window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t backingStore,
                    HBITMAP bitmap) {
  POINT p[2] = {{x1, y1}, {x2, y2}};
  WindowDC w(window);
  if (!w.dc()) return 0;
  {
    DCObjects o(w.dc(), HPEN{}, HBRUSH{}, R2_NOT);
    lineDraw(w.dc(), p, 2);
  }
  if (backingStore) {
    POINT by = panOffset(window);
    std::vector<POINT> q = pointsMoved(p, 2, by);
    MemoryDC m(w.dc(), bitmap);
    if (m.dc()) {
      DCObjects o(m.dc(), HPEN{}, HBRUSH{}, R2_NOT);
      lineDraw(m.dc(), q.data(), 2);
    }
  }
  return 1;
}

namespace {
// Draws each non-empty line in the feedback pen and raster mode on the window.
void feedbackLines(HWND window, const POINT* const* lines, int32_t n) {
  uint32_t colour = 0;
  sysGetDrawPixel(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  {
    WindowDC w(window);
    if (w.dc()) {
      DCObjects o(w.dc(), pen, HBRUSH{}, feedbackRop(w.dc()));
      for (int32_t i = 0; i < n; ++i) {
        const POINT* l = lines[i];
        if (l[0].x == 0 && l[0].y == 0 && l[1].x == 0 && l[1].y == 0) continue;
        if (!Polyline(w.dc(), l, 2))
          xlApiError(__FILE__, static_cast<int16_t>(__LINE__), "Polyline", GetLastError());
      }
    }
  }
  DeleteObject(pen);
}
}  // namespace

Status16 lineOverlayRedraw(HWND window, const POINT oldLine[2], const POINT newLine[2]) {
  const POINT* lines[2] = {oldLine, newLine};
  feedbackLines(window, lines, 2);
  return 1;
}

Status16 lineOverlayMove(HWND window, int32_t x, int32_t y, const POINT& anchor, POINT line[2]) {
  POINT old[2] = {line[0], line[1]};
  line[0] = anchor;
  line[1] = POINT{x, y};
  return lineOverlayRedraw(window, old, line);
}

Status16 lineOverlayErase(HWND window, POINT line[2]) {
  const POINT* lines[1] = {line};
  feedbackLines(window, lines, 1);
  line[0] = line[1] = POINT{0, 0};
  return 1;
}

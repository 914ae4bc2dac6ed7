// Polygons, boxes, circles and their feedback overlays (see shapes.h).
#include "graphics/win32/driver/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/win32/driver/drawdc.h"
#include "graphics/win32/driver/drawstate.h"
#include "graphics/win32/driver/sysstate.h"

namespace {
// Draws polygons, boxes and circles on a window, and moving feedback shapes over it. The lasting
// shapes mostly pass a lambda to onBoth, which runs it on the window and, when backingStore is 1,
// again on the bitmap at panOffset. polygonFill uses the DCs of an active draw state instead, and
// polygonPatternFill builds a mask and blits it. The feedback functions keep the shape now on
// screen in the caller's array or rectangle: a move draws the old one again to remove it, then the
// new one. Callers must therefore pass the same storage from the first move to the erase.
void report(const char* api, int line) { xlApiError(__FILE__, static_cast<int16_t>(line), api, GetLastError()); }

HBRUSH nullBrush() { return HBRUSH(GetStockObject(NULL_BRUSH)); }
HPEN nullPen() { return HPEN(GetStockObject(NULL_PEN)); }

// Runs the drawing on the window DC and, with backing store, on a memory DC with the bitmap at
// the dynamic-pan offset; both with the pen, brush and (drag mode) R2_NOT.
template <class Draw>
void onBoth(HWND window, HPEN pen, HBRUSH brush, int32_t dragMode, int32_t backingStore, HBITMAP bitmap,
            Draw draw) {
  WindowDC w(window);
  // Without a window DC the bitmap is not drawn either, since the memory DC is made from the
  // window's.
  if (!w.dc()) return;
  {
    // R2_NOT inverts the pixels under the shape whatever the pen colour, so the same call made
    // twice in drag mode restores them.
    DCObjects o(w.dc(), pen, brush, dragMode == 1 ? R2_NOT : 0);
    draw(w.dc(), POINT{0, 0});
  }
  if (backingStore != 1) return;
  MemoryDC m(w.dc(), bitmap);
  if (!m.dc()) return;
  DCObjects o(m.dc(), pen, brush, dragMode == 1 ? R2_NOT : 0);
  draw(m.dc(), panOffset(window));
}

// The feedback pen and raster mode on the window DC.
template <class Draw>
void feedback(HWND window, Draw draw) {
  uint32_t colour = 0;
  sysGetDrawPixel(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  {
    WindowDC w(window);
    if (w.dc()) {
      DCObjects o(w.dc(), pen, nullBrush(), feedbackRop(w.dc()));
      draw(w.dc());
    }
  }
  // Deleted after the inner block has ended, because GDI does not delete a pen that is still
  // selected into a DC.
  DeleteObject(pen);
}

// All zeros marks a shape that is not on screen. A real shape with every point at (0, 0) is
// skipped by the same test.
bool zero(const POINT* p, int n) {
  return std::all_of(p, p + n, [](const POINT& q) { return q.x == 0 && q.y == 0; });
}
bool zero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

void drawLine3(HDC dc, const POINT line[3]) {
  if (zero(line, 3)) return;
  // When both ends coincide, as in (5,5), (9,9), (5,5), the way back would invert the pixels of
  // the way out and the line would vanish. Two points draw the segment once.
  int n = (line[0].x == line[2].x && line[0].y == line[2].y) ? 2 : 3;
  if (!Polyline(dc, line, n)) report("Polyline", __LINE__);
}
void drawBox4(HDC dc, const POINT box[4]) {
  if (zero(box, 4)) return;
  if (!Polygon(dc, box, 4)) report("Polygon", __LINE__);
}
void drawCircle(HDC dc, const RECT& r) {
  if (zero(r)) return;
  if (!Ellipse(dc, r.left, r.top, r.right, r.bottom)) report("Ellipse", __LINE__);
}
}  // namespace

// With an active draw state, its DCs and its own backing-store flag apply, and pen, brush,
// dragMode, backingStore and bitmap go unused. A failing Polygon is reported but the answer is
// still 1.
Status16 polygonFill(HWND window, const POINT* points, int16_t count, HPEN pen, HBRUSH brush,
                     int32_t dragMode, int32_t backingStore, HBITMAP bitmap, int32_t colourFlag,
                     COLORREF text, COLORREF background) {
  auto draw = [&](HDC dc, POINT by) {
    COLORREF oldText = 0, oldBack = 0;
    // GDI paints a monochrome pattern brush with the DC's text and background colours, so they
    // must be set before Polygon and put back after it.
    if (colourFlag == 1) {
      xlSetTextColor(dc, text, oldText);
      xlSetBkColor(dc, background, oldBack);
    }
    // The caller's points stay as they are: the bitmap gets a moved copy.
    std::vector<POINT> p = pointsMoved(points, count, by);
    if (!Polygon(dc, p.data(), count)) report("Polygon", __LINE__);
    if (colourFlag == 1) {
      xlRestoreTextColor(dc, oldText);
      xlRestoreBkColor(dc, oldBack);
    }
  };
  if (drawIsActive()) {
    DrawState s{};
    drawGetState(s);
    draw(s.windowDc, POINT{0, 0});
    if (s.backingStore == 1) draw(s.memoryDc, panOffset(s.window));
    return 1;
  }
  onBoth(window, pen, brush, dragMode, backingStore, bitmap, draw);
  return 1;
}

// The mask starts at the client origin, not at the polygon's left top, so the points can be used
// unchanged in it. Points (10,10), (50,10), (50,30) give a mask of 50 by 30. The pen and drag mode
// parameters are unnamed and have no effect.
Status16 polygonPatternFill(HWND window, const POINT* points, int16_t count, HPEN, HBRUSH pattern,
                            int32_t, int32_t backingStore, HBITMAP bitmap, COLORREF colour) {
  LONG maxX = 0, maxY = 0;
  for (int16_t i = 0; i < count; ++i) {
    maxX = std::max(maxX, points[i].x);
    maxY = std::max(maxY, points[i].y);
  }
  // CreateBitmap answers a zero extent with a 1 by 1 bitmap instead of failing, so this case is
  // caught first.
  if (maxX <= 0 || maxY <= 0) return 0;
  HBITMAP mask = CreateBitmap(maxX, maxY, 1, 1, nullptr);
  if (!mask) return 0;
  WindowDC w(window);
  if (!w.dc()) {
    DeleteObject(mask);
    return 0;
  }
  {
    MemoryDC m(w.dc(), mask);
    // A bitmap created without bits has undefined contents; everything outside the polygon must be
    // 0 to stay unpainted.
    PatBlt(m.dc(), 0, 0, maxX, maxY, BLACKNESS);
    {
      // This pass sets the whole interior to one; the pattern pass then paints over it and settles
      // which bits remain one.
      DCObjects o(m.dc(), nullPen(), HBRUSH(GetStockObject(WHITE_BRUSH)), 0);
      Polygon(m.dc(), points, count);
    }
    {
      DCObjects o(m.dc(), nullPen(), pattern, 0);
      Polygon(m.dc(), points, count);
    }
    auto blit = [&](HDC dc, POINT at) {
      COLORREF oldText = 0, oldBack = 0;
      // Blitting a monochrome source turns 1 bits into the background colour and 0 bits into the
      // text colour. With black for 1 and white for 0, SRCAND clears the wanted pixels and keeps
      // the others. The second blit, with the colour for 1 and black for 0, ORs the colour into
      // the cleared pixels only.
      xlSetBkColor(dc, 0x02000000, oldBack);
      xlSetTextColor(dc, 0x02FFFFFF, oldText);
      if (!BitBlt(dc, at.x, at.y, maxX, maxY, m.dc(), 0, 0, SRCAND)) report("BitBlt", __LINE__);
      // The plain calls are used here because oldText and oldBack already hold the DC's first
      // colours and must not be overwritten.
      SetBkColor(dc, colour);
      SetTextColor(dc, 0x02000000);
      if (!BitBlt(dc, at.x, at.y, maxX, maxY, m.dc(), 0, 0, SRCPAINT)) report("BitBlt", __LINE__);
      xlRestoreTextColor(dc, oldText);
      xlRestoreBkColor(dc, oldBack);
    };
    blit(w.dc(), POINT{0, 0});
    if (backingStore == 1) {
      MemoryDC b(w.dc(), bitmap);
      if (b.dc()) blit(b.dc(), panOffset(window));
    }
  }
  // The mask can be deleted only now that m, which had it selected, has gone out of scope.
  DeleteObject(mask);
  return 1;
}

Status16 boxDraw(HWND window, const RECT& rect, HPEN pen, int32_t dragMode, int32_t backingStore,
                 HBITMAP bitmap) {
  onBoth(window, pen, nullBrush(), dragMode, backingStore, bitmap, [&](HDC dc, POINT by) {
    if (!Rectangle(dc, rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y))
      report("Rectangle", __LINE__);
  });
  return 1;
}

// Drag mode is fixed at 1, so calling this again with the same corners removes the box. The null
// brush leaves the interior out of the inversion.
Status16 boxDrawNot(HWND window, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    int32_t backingStore, HBITMAP bitmap) {
  onBoth(window, HPEN{}, nullBrush(), 1, backingStore, bitmap, [&](HDC dc, POINT by) {
    if (!Rectangle(dc, left + by.x, top + by.y, right + by.x, bottom + by.y)) report("Rectangle", __LINE__);
  });
  return 1;
}

Status16 circleDraw(HWND window, const RECT& rect, POINT centre, int16_t diameter, COLORREF colour,
                    HPEN pen, int32_t dragMode, int32_t backingStore, HBITMAP bitmap) {
  onBoth(window, pen, nullBrush(), dragMode, backingStore, bitmap, [&](HDC dc, POINT by) {
    // Below two pixels across, an ellipse has next to nothing to draw, so a single pixel marks the
    // centre, in colour and not in the pen's.
    if (diameter < 2) {
      SetPixel(dc, centre.x + by.x, centre.y + by.y, colour);
      return;
    }
    if (!Ellipse(dc, rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y))
      report("Ellipse", __LINE__);
  });
  return 1;
}

Status16 polygonFeedbackMove(HWND window, int16_t x, int16_t y, POINT a, POINT b, POINT line[3]) {
  // The old points are saved before line is overwritten, as they are needed to remove the previous
  // line. On the first move they are all zero and nothing is removed.
  POINT old[3] = {line[0], line[1], line[2]};
  line[0] = a;
  line[1] = POINT{x, y};
  line[2] = b;
  feedback(window, [&](HDC dc) {
    drawLine3(dc, old);
    drawLine3(dc, line);
  });
  return 1;
}

Status16 polygonFeedbackErase(HWND window, POINT line[3]) {
  feedback(window, [&](HDC dc) { drawLine3(dc, line); });
  // Zeroing the points makes a second erase draw nothing; otherwise it would bring the line back.
  std::fill(line, line + 3, POINT{0, 0});
  return 1;
}

namespace {
Status16 boxRedraw(HWND window, POINT box[4], const POINT next[4]) {
  POINT old[4] = {box[0], box[1], box[2], box[3]};
  std::copy(next, next + 4, box);
  feedback(window, [&](HDC dc) {
    drawBox4(dc, old);
    drawBox4(dc, box);
  });
  return 1;
}
}  // namespace

Status16 boxFeedbackMove(HWND window, int16_t x, int16_t y, POINT c, POINT box[4]) {
  // c stays fixed and the cursor is the opposite corner: c (10,10) and cursor (30,20) give
  // (10,10), (30,10), (30,20), (10,20).
  POINT next[4] = {c, {x, c.y}, {x, y}, {c.x, y}};
  return boxRedraw(window, box, next);
}

Status16 boxFeedbackRatioMove(HWND window, int16_t ax, int16_t ay, double ratio, POINT c, POINT box[4]) {
  // With a ratio of 0 the comparison below picks the branch that divides by it.
  if (ratio == 0) {
    xlAssertFail(__FILE__, static_cast<int16_t>(__LINE__));
    return 1;
  }
  auto dx = static_cast<int16_t>(c.x - ax), dy = static_cast<int16_t>(c.y - ay);
  double adx = std::abs(dx), ady = std::abs(dy);
  bool tall = ady < ratio * adx;
  double side = tall ? (dy > 0 ? dy + ratio * adx : dy - ratio * adx) : (dx > 0 ? dx + ady / ratio : dx - ady / ratio);
  // A ratio so small or large (or not a number) that the side leaves the 16-bit range makes no
  // box: refused like a ratio of 0.
  if (!(std::fabs(side) <= INT16_MAX)) {
    // The test is a negated <= because comparisons with NaN are false, so NaN ends up here too,
    // before a cast that would be undefined. The stored box is untouched and still matches the one
    // on screen.
    xlAssertFail(__FILE__, static_cast<int16_t>(__LINE__));
    return 1;
  }
  if (tall)
    dy = static_cast<int16_t>(std::trunc(side));
  else
    dx = static_cast<int16_t>(std::trunc(side));
  POINT next[4] = {c, {c.x - dx, c.y}, {c.x - dx, c.y - dy}, {c.x, c.y - dy}};
  return boxRedraw(window, box, next);
}

Status16 boxFeedbackErase(HWND window, POINT box[4]) {
  feedback(window, [&](HDC dc) { drawBox4(dc, box); });
  std::fill(box, box + 4, POINT{0, 0});
  return 1;
}

namespace {
Status16 circleRedraw(HWND window, RECT& circle, const RECT& next) {
  RECT old = circle;
  circle = next;
  feedback(window, [&](HDC dc) {
    drawCircle(dc, old);
    drawCircle(dc, circle);
  });
  return 1;
}
}  // namespace

Status16 circleFeedbackThrough(HWND window, int16_t x, int16_t y, POINT m, RECT& circle) {
  auto dx = static_cast<int16_t>(m.x - x), dy = static_cast<int16_t>(m.y - y);
  // The radius is the distance from m to the cursor: m (50,50) and cursor (47,46) give 3, 4 and so
  // 5, hence the rectangle 45,45,55,55. The squares are added as doubles because two squares of
  // -32768 sum to 2^31, one too many for an int.
  auto r = static_cast<LONG>(std::trunc(std::sqrt(double(dx) * dx + double(dy) * dy)));
  return circleRedraw(window, circle, RECT{m.x - r, m.y - r, m.x + r, m.y + r});
}

Status16 circleFeedbackRadius(HWND window, int16_t x, int16_t y, int16_t radius, RECT& circle) {
  return circleRedraw(window, circle, RECT{x - radius, y - radius, x + radius, y + radius});
}

Status16 circleFeedbackErase(HWND window, RECT& circle) {
  feedback(window, [&](HDC dc) { drawCircle(dc, circle); });
  circle = RECT{};
  return 1;
}

// Rubber-band parallelogram and crosshair (see rubber.h).
#include "graphics/win32/driver/rubber.h"

#include <algorithm>

#include "graphics/win32/driver/sysstate.h"

namespace {
// Draws the polylines with a one-pixel pen of the rubber-band colour in its raster mode.
template <class Draw>
Status16 inverting(HWND window, Draw draw) {
  uint32_t colour = 0;
  sysGetDrawPixel(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HDC dc{};
  if (xlGetDC(window, dc) != 1 || !dc) {
    // Without a device context nothing has been drawn, and the pen is the only thing to give back.
    DeleteObject(pen);
    return 0;
  }
  HPEN previousPen{};
  xlSelectPen(dc, pen, previousPen);
  // The previous raster mode is kept so that it can be put back before the context is released.
  int16_t previousRop = 0;
  sysSetRubberBandMode(dc, previousRop);
  draw(dc);
  xlSetRop2(dc, previousRop);
  // The old pen goes back first, because a GDI pen must not be deleted while it is selected into a
  // device context.
  xlRestorePen(dc, previousPen);
  xlReleaseDC(window, dc);
  DeleteObject(pen);
  return 1;
}

void polyline(HDC dc, const POINT* points, int count) {
  // A failed call is only reported, so the drawing functions still return 1.
  if (!Polyline(dc, points, count)) xlApiError(__FILE__, static_cast<int16_t>(__LINE__), "Polyline", GetLastError());
}

void line(HDC dc, const RubberLine& l) {
  POINT p[2] = {{l.x0, l.y0}, {l.x1, l.y1}};
  polyline(dc, p, 2);
}
}  // namespace

Status16 parallelRedraw(HWND window, const POINT oldOutline[5], const POINT newOutline[5]) {
  // Both outlines go through one context: drawing the old one again removes it, then the new one
  // appears.
  return inverting(window, [&](HDC dc) {
    polyline(dc, oldOutline, 5);
    polyline(dc, newOutline, 5);
  });
}

Status16 parallelDraw(HWND window, const POINT outline[5]) {
  return inverting(window, [&](HDC dc) { polyline(dc, outline, 5); });
}

Status16 parallelMove(HWND window, int16_t x, int16_t y, const int32_t base[4], POINT outline[5]) {
  POINT old[5];
  // The old corners are saved before being overwritten, as they are needed to remove the outline
  // on screen.
  std::copy(outline, outline + 5, old);
  outline[0] = POINT{base[0], base[1]};
  outline[1] = POINT{base[2], base[3]};
  outline[2] = POINT{x, y};
  // With base (10, 10) to (50, 10) and cursor (60, 40), the fourth corner is (60 - 40, 40 - 0) =
  // (20, 40). The fifth point repeats the first to close the figure.
  outline[3] = POINT{x - (base[2] - base[0]), y - (base[3] - base[1])};
  outline[4] = outline[0];
  return parallelRedraw(window, old, outline);
}

Status16 crosshairRedraw(HWND window, const RubberLine& oldVertical, const RubberLine& oldHorizontal,
                         const RubberLine& newVertical, const RubberLine& newHorizontal) {
  return inverting(window, [&](HDC dc) {
    line(dc, oldVertical);
    line(dc, oldHorizontal);
    line(dc, newVertical);
    line(dc, newHorizontal);
  });
}

Status16 crosshairMove(HWND window, int16_t x, int16_t y, RubberLine& vertical, RubberLine& horizontal) {
  RECT client{};
  Status16 s = xlGetClientRect(window, client);
  // On failure the stored lines are untouched and still describe what is on screen.
  if (s != 1) return s;
  RubberLine oldV = vertical, oldH = horizontal;
  vertical = RubberLine{x, 0, x, client.bottom};
  horizontal = RubberLine{0, y, client.right, y};
  return crosshairRedraw(window, oldV, oldH, vertical, horizontal);
}

Status16 crosshairErase(HWND window, RubberLine& vertical, RubberLine& horizontal) {
  Status16 s = inverting(window, [&](HDC dc) {
    line(dc, vertical);
    line(dc, horizontal);
  });
  // The lines are cleared even when drawing failed, so the caller's record then says that none is
  // shown.
  vertical = horizontal = RubberLine{};
  return s;
}

// Expects a client rectangle starting at (0, 0). For an 800 x 600 client shifted by (30, 20),
// stripB is the full-width band {0, 0, 800, 20} and stripA is {0, 20, 30, 600}; it starts below
// stripB so that they do not overlap. Without a shift both strips have no area.
Status16 panExposedStrips(const RECT& c, const RECT& s, RECT& stripA, RECT& stripB) {
  if (s.top >= 0) stripB = RECT{0, 0, c.right, s.top};
  else stripB = RECT{0, s.bottom, c.right, c.bottom};
  LONG top = s.top >= 0 ? s.top : 0, bottom = s.top >= 0 ? c.bottom : s.bottom;
  if (s.left > 0) stripA = RECT{0, top, s.left, bottom};
  else stripA = RECT{s.right, top, c.right, bottom};
  return 1;
}

POINT pointMake(int16_t x, int16_t y) { return POINT{x, y}; }

// Coordinates must fit in 16 bits, since the casts drop the higher ones.
Status16 pointGet16(const POINT& point, int16_t& x, int16_t& y) {
  x = static_cast<int16_t>(point.x);
  y = static_cast<int16_t>(point.y);
  return 1;
}

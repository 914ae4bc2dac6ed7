// Device contexts of windows as painting hands them out, the class background, and scrolling
// of a window's contents.
#include <algorithm>

#include "platform/win32/gdiint.h"

using namespace win32;

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN,
                   RECT* updateRect, UINT flags) {
  if (failed("ScrollWindowEx")) return 0;
  Window* w = win(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  RECT area;
  GetClientRect(hwnd, &area);
  if (scroll) IntersectRect(&area, scroll, &area);
  if (clip) IntersectRect(&area, clip, &area);
  // The strips that the move uncovers.
  RECT exposed{};
  if (dx > 0) exposed = RECT{area.left, area.top, std::min(area.right, area.left + dx), area.bottom};
  if (dx < 0) exposed = RECT{std::max(area.left, area.right + dx), area.top, area.right, area.bottom};
  RECT vert{};
  if (dy > 0) vert = RECT{area.left, area.top, area.right, std::min(area.bottom, area.top + dy)};
  if (dy < 0) vert = RECT{area.left, std::max(area.top, area.bottom + dy), area.right, area.bottom};
  RECT all = exposed;
  if (vert.right > vert.left && vert.bottom > vert.top) {
    if (all.right > all.left)
      all = RECT{std::min(all.left, vert.left), std::min(all.top, vert.top),
                 std::max(all.right, vert.right), std::max(all.bottom, vert.bottom)};
    else
      all = vert;
  }
  // The pixels of the area move; what comes from outside it stays as it was.
  Surface& px = windowSurface(hwnd);
  Surface before = px;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      int sx = x - dx, sy = y - dy;
      if (sx >= area.left && sx < area.right && sy >= area.top && sy < area.bottom && before.inside(sx, sy) &&
          px.inside(x, y))
        px.put(x, y, before.get(sx, sy));
    }
  bool any = all.right > all.left && all.bottom > all.top;
  if (updateRect) *updateRect = any ? all : RECT{};
  if (any && (flags & SW_INVALIDATE)) InvalidateRect(hwnd, &all, (flags & SW_ERASE) ? TRUE : FALSE);
  return any ? SIMPLEREGION : NULLREGION;
}

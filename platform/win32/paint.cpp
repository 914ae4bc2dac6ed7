// Device contexts of windows as painting hands them out, the class background, and scrolling
// of a window's contents.
#include <algorithm>

#include "platform/win32/internal.h"

namespace win32 {

namespace {
std::vector<HWND>& dcs() {
  static std::vector<HWND> d;
  return d;
}
}  // namespace

HDC windowDc(HWND h) {
  auto& d = dcs();
  for (size_t i = 0; i < d.size(); ++i)
    if (!d[i]) {
      d[i] = h;
      return HDC(static_cast<int32_t>(i + 1));
    }
  d.push_back(h);
  return HDC(static_cast<int32_t>(d.size()));
}

void releaseWindowDc(HDC dc) {
  auto& d = dcs();
  if (dc.id >= 1 && static_cast<size_t>(dc.id) <= d.size()) d[static_cast<size_t>(dc.id - 1)] = nullptr;
}

bool eraseBackground(HWND h, HDC) {
  Window* w = win(h);
  return w && w->cls >= 0 && st().classes[static_cast<size_t>(w->cls)].wc.hbrBackground;
}

void resetGdi() { dcs().clear(); }

}  // namespace win32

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
  bool any = all.right > all.left && all.bottom > all.top;
  if (updateRect) *updateRect = any ? all : RECT{};
  if (any && (flags & SW_INVALIDATE)) InvalidateRect(hwnd, &all, (flags & SW_ERASE) ? TRUE : FALSE);
  return any ? SIMPLEREGION : NULLREGION;
}

// Window wrappers: each makes its call and reports a failure through the error box, then
// answers 0 (or null) so that the caller goes on with the failed value.
#include "graphics/win32/xlib/report.h"

namespace {
// Moves, measures and converts window rectangles. Rectangles are held as edges, and the width and
// height that Win32 wants are worked out at each call. The invalidate and update wrappers, and the
// conversions inside xlGetChildRect, go without the error box.
constexpr const char* kSource = "graphics/win32/xlib/window.cpp";
}

HWND xlCreateWindow(const char* className, const char* title, DWORD style, const RECT& rect,
                    HWND parent, HMENU menuOrId) {
  HINSTANCE self = GetModuleHandle(nullptr);
  if (!self) XL_REPORT("GetModuleHandle");
  // A rectangle of {10, 20, 310, 220} makes a window 300 wide and 200 high at (10, 20).
  HWND h = CreateWindowEx(0, className, title, style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, menuOrId, self, nullptr);
  if (!h) XL_REPORT("CreateWindow");
  return h;
}

Status16 xlAdjustWindowRect(RECT& rect, DWORD style) {
  // Grows the client rectangle in place to the outer one. FALSE means no menu bar, so its height
  // is not added.
  if (AdjustWindowRect(&rect, style, FALSE)) return 1;
  XL_REPORT("AdjustWindowRect");
  return 0;
}

Status16 xlMoveWindow(HWND hwnd, const RECT& rect) {
  if (MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE)) return 1;
  XL_REPORT("MoveWindow");
  return 0;
}

Status16 xlGetWindowRect(HWND hwnd, RECT& rect) {
  if (GetWindowRect(hwnd, &rect)) return 1;
  XL_REPORT("GetWindowRect");
  return 0;
}

Status16 xlGetChildRect(HWND hwnd, RECT& rect) {
  if (!GetWindowRect(hwnd, &rect)) {
    XL_REPORT("GetWindowRect");
    return 0;
  }
  HWND parent = GetParent(hwnd);
  // Both corners move from screen to parent client coordinates: with the parent's client origin at
  // (100, 50), a corner at (105, 56) becomes (5, 6).
  POINT a{rect.left, rect.top}, b{rect.right, rect.bottom};
  ScreenToClient(parent, &a);
  ScreenToClient(parent, &b);
  rect = RECT{a.x, a.y, b.x, b.y};
  return 1;
}

Status16 xlSetTopmost(HWND hwnd, int flag) {
  RECT r;
  // Also stops early for a window that cannot be measured, before the foreground changes.
  Status16 s = xlGetWindowRect(hwnd, r);
  if (s != 1) return s;
  HWND after = HWND_NOTOPMOST;
  if (flag == 1) {
    SetForegroundWindow(hwnd);
    after = HWND_TOPMOST;
  }
  // SWP_NOMOVE and SWP_NOSIZE make the call ignore the rectangle, so the window changes its place
  // in the stacking order and stays where it is.
  BOOL ok = SetWindowPos(hwnd, after, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
  if (!ok) XL_REPORT("SetWindowPos");
  return static_cast<Status16>(ok ? 1 : 0);
}

Status16 xlGetClientRect(HWND hwnd, RECT& rect) {
  if (GetClientRect(hwnd, &rect)) return 1;
  XL_REPORT("GetClientRect");
  return 0;
}

Status16 xlScreenToClient(HWND hwnd, POINT& point) {
  if (ScreenToClient(hwnd, &point)) return 1;
  XL_REPORT("ScreenToClient");
  return 0;
}

Status16 xlClientToScreen(HWND hwnd, POINT& point) {
  if (ClientToScreen(hwnd, &point)) return 1;
  XL_REPORT("ClientToScreen");
  return 0;
}

// Marks the whole client area, background included, for a later WM_PAINT; xlUpdateWindow has that
// message sent at once.
BOOL xlInvalidateWindow(HWND hwnd) { return InvalidateRect(hwnd, nullptr, TRUE); }
BOOL xlUpdateWindow(HWND hwnd) { return UpdateWindow(hwnd); }

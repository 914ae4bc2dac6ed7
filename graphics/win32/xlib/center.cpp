// Centring a window over its owner, or on the screen when it would not fit there. A window
// without owner is centred over the desktop.
#include "graphics/win32/xlib/report.h"

namespace {
constexpr const char* kSource = "graphics/win32/xlib/center.cpp";
}

void centerWindow(HWND hwnd) {
  int screenW = GetSystemMetrics(SM_CXSCREEN);
  int screenH = GetSystemMetrics(SM_CYSCREEN);
  HWND reference = GetWindow(hwnd, GW_OWNER);
  if (!reference) reference = GetDesktopWindow();
  RECT ref;
  int refW = 0, refH = 0;
  if (reference) {
    if (!GetWindowRect(reference, &ref)) XL_REPORT("GetWindowRect");
    refW = ref.right - ref.left;
    refH = ref.bottom - ref.top;
  }
  RECT own;
  if (!GetWindowRect(hwnd, &own)) XL_REPORT("GetWindowRect");
  int w = own.right - own.left, h = own.bottom - own.top;
  int x = (refW - w) / 2 + ref.left;
  int y = (refH - h) / 2 + ref.top;
  if (x < 0 || y < 0 || x + w > screenW || y + h > screenH) {
    x = (screenW - w) / 2;
    y = (screenH - h) / 2;
  }
  if (!MoveWindow(hwnd, x, y, w, h, TRUE)) XL_REPORT("MoveWindow");
}

// Device contexts of the drawing modules (see drawdc.h).
#include "graphics/win32/driver/drawdc.h"

#include "graphics/win32/driver/palette.h"
#include "graphics/win32/driver/sysstate.h"

// Wraps device contexts so that what a constructor selects is put back by its destructor in
// reverse order, and adds helpers that shift points into the backing bitmap and read the feedback
// raster mode. A null dc_ makes each destructor return at once.
WindowDC::WindowDC(HWND window) : window_(window) {
  if (xlGetDC(window, dc_) == 1 && dc_) palSelectDC(dc_, palette_);
}

WindowDC::~WindowDC() {
  if (!dc_) return;
  palRestoreDC(dc_, palette_);
  xlReleaseDC(window_, dc_);
}

MemoryDC::MemoryDC(HDC dc, HBITMAP bitmap) {
  if (!bitmap || xlCreateMemoryDC(dc, dc_) != 1 || !dc_) return;
  palSelectDC(dc_, palette_);
  previous_ = SelectObject(dc_, bitmap);
  if (!previous_) xlApiError(__FILE__, static_cast<int16_t>(__LINE__), "SelectObject", GetLastError());
}

MemoryDC::~MemoryDC() {
  if (!dc_) return;
  // The bitmap must leave the DC before the DC is deleted, since GDI does not let a selected
  // bitmap be deleted or selected into another DC.
  if (previous_) SelectObject(dc_, previous_);
  palRestoreDC(dc_, palette_);
  xlDeleteDC(dc_);
}

POINT panOffset(HWND window) {
  POINT p{0, 0};
  if (!sysGetDynamicPan()) return p;
  RECT r{};
  xlGetClientRect(window, r);
  p.x = r.right - r.left;
  p.y = r.bottom - r.top;
  return p;
}

std::vector<POINT> pointsMoved(const POINT* points, int32_t count, POINT by) {
  std::vector<POINT> out(points, points + count);
  for (POINT& p : out) {
    // With dynamic pan on and a 640 by 480 client, panOffset gives (640, 480), so (10, 20) becomes
    // (650, 500).
    p.x += by.x;
    p.y += by.y;
  }
  return out;
}

DCObjects::DCObjects(HDC dc, HPEN pen, HBRUSH brush, int rop) : dc_(dc) {
  if (!dc_) return;
  if (pen) xlSelectPen(dc_, pen, pen_);
  if (brush) xlSelectBrush(dc_, brush, brush_);
  // SetROP2 returns the mode it replaces, or 0 on failure, so a nonzero rop_ means there is a mode
  // to put back.
  if (rop) rop_ = SetROP2(dc_, rop);
}

DCObjects::~DCObjects() {
  if (!dc_) return;
  if (rop_) SetROP2(dc_, rop_);
  if (brush_) xlRestoreBrush(dc_, brush_);
  if (pen_) xlRestorePen(dc_, pen_);
}

int feedbackRop(HDC dc) {
  int16_t previous = 0;
  sysSetFeedbackRop(dc, previous);
  // Putting the earlier mode back returns the one it replaces, which is the feedback mode just
  // set.
  int mode = SetROP2(dc, previous);
  return mode;
}

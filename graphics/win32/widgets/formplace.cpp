// Form window placement in dialog units: an explicit point, the staggered position, or one of
// nine anchors of the window at a point of a reference (the screen, a dialog, a graphics frame).
// A placement that cannot be made puts the window at (0, 0); it never fails.
#include "graphics/win32/widgets/formplace.h"

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/widgets/widgets.h"

namespace {
constexpr int16_t kFirstStagger = 50, kStaggerStep = 25, kLastStagger = 500;
int16_t stagger = kFirstStagger;

int16_t nextStagger() {
  int16_t at = stagger;
  stagger = static_cast<int16_t>(stagger + kStaggerStep);
  if (stagger > kLastStagger) stagger = kFirstStagger;
  return at;
}

// A size or point in pixels in the dialog's units.
void toUnits(int32_t dialog, int32_t x, int32_t y, int32_t& ux, int32_t& uy) {
  HFONT font;
  int16_t cw = 0, ch = 0;
  dlgGetFont(dialog, font, cw, ch);
  RECT u{};
  if (cw > 0 && ch > 0) pixelsToUnits(cw, ch, RECT{x, y, x, y}, u);
  ux = u.left;
  uy = u.top;
}

// The reference rectangle in the dialog's units; false when it cannot be had.
bool referenceRect(int32_t dialog, int32_t reference, RECT& rect) {
  if (reference == -2) return dlgFrameRect(dialog, grCurrentWindow(), rect) == 1;
  if (reference >= 0) return dlgGetRect(reference, rect) == 1;
  if (reference <= -10) return dlgFrameRect(dialog, static_cast<int16_t>(-reference - 10), rect) == 1;
  return false;
}

// The point of the rectangle named by an anchor code 11 to 19; false for another code.
bool anchorPoint(const RECT& r, int32_t code, int32_t& x, int32_t& y) {
  if (code < 11 || code > 19) return false;
  int32_t column = (code - 11) % 3, row = (code - 11) / 3;
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  x = column == 0 ? r.left : column == 1 ? r.left + w / 2 : r.left + w;
  y = row == 0 ? r.top : row == 1 ? r.top + h / 2 : r.top + h;
  return true;
}

// The window's top-left corner for a code placing a w x h window at (px, py) of a reference
// rw x rh; false for the codes that do not place.
bool applyCode(int32_t code, int32_t w, int32_t h, int32_t px, int32_t py, int32_t rw, int32_t rh, int32_t ox,
               int32_t oy, int32_t& x, int32_t& y) {
  switch (code) {
    case 1: x = px; y = py - h; return true;
    case 2: x = px; y = py + rh; return true;
    case 3: x = px - w; y = py; return true;
    case 4: x = px + rw; y = py; return true;
    case 5: x = px + (rw - w) / 2; y = py + (rh - h) / 2; return true;
    case 6: x = px + ox; y = py + oy; return true;
    default: break;
  }
  if (code < 11 || code > 19) return false;
  int32_t column = (code - 11) % 3, row = (code - 11) / 3;
  x = px - (column == 0 ? 0 : column == 1 ? w / 2 : w);
  y = py - (row == 0 ? 0 : row == 1 ? h / 2 : h);
  return true;
}

void shift(RECT& r, int32_t dx, int32_t dy) {
  r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void position(int32_t dialog, const WindowAnchor& a, int32_t w, int32_t h, int32_t& x, int32_t& y) {
  x = y = 0;
  if (a.kind == kAnchorUnset) return;
  if (a.kind == -1) {
    x = y = nextStagger();
    return;
  }
  if (a.kind == 0) {
    toUnits(dialog, a.x, a.y, x, y);
    return;
  }
  RECT ref;
  int32_t rx = a.dx, ry = a.dy;
  if (!referenceRect(dialog, a.refWindow, ref)) {
    int16_t sw = 0, sh = 0;
    dlgScreenSize(dialog, sw, sh);
    ref = RECT{0, 0, sw, sh};
    toUnits(dialog, a.dx, a.dy, rx, ry);
  }
  int32_t px = 0, py = 0;
  if (a.refPoint == 0) {
    px = ref.left + rx;
    py = ref.top + ry;
  } else if (!anchorPoint(ref, a.refPoint, px, py)) {
    return;
  }
  if (!applyCode(a.kind, w, h, px, py, ref.right - ref.left, ref.bottom - ref.top, a.x, a.y, x, y)) x = y = 0;
}
}  // namespace

Status16 frmPlacement(int32_t dialog, const WindowAnchor& anchor, WindowSize& size, RECT& rect) {
  int32_t w = 0, h = 0;
  if (size.width != 0 && size.height != 0) {
    toUnits(dialog, size.width, size.height, w, h);
  } else {
    RECT now{};
    dlgGetRect(dialog, now);
    w = now.right - now.left;
    h = now.bottom - now.top;
    size = WindowSize{0, w, h};
  }
  int32_t x = 0, y = 0;
  position(dialog, anchor, w, h, x, y);
  x = static_cast<int16_t>(x);
  y = static_cast<int16_t>(y);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  rect = RECT{x, y, x + w, y + h};
  int16_t sw = 0, sh = 0;
  dlgScreenSize(dialog, sw, sh);
  if (rect.right > sw) shift(rect, sw - rect.right, 0);
  if (rect.left < 0) shift(rect, -rect.left, 0);
  if (rect.top < 0) shift(rect, 0, -rect.top);
  if (rect.bottom > sh) shift(rect, 0, sh - rect.bottom);
  return 1;
}

Status16 frmKeepOnScreen(HWND window, RECT& rect) {
  int16_t sw = 0, sh = 0;
  xlGetScreenSize(sw, sh);
  if (rect.right > sw) shift(rect, sw - rect.right, 0);
  if (rect.bottom > sh) shift(rect, 0, sh - rect.bottom);
  if (rect.left < 0) shift(rect, -rect.left, 0);
  if (rect.top < 0) shift(rect, 0, -rect.top);
  return xlMoveWindow(window, rect);
}

void frmPlacementReset() { stagger = kFirstStagger; }

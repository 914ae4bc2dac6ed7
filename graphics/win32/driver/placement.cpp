// Placement arithmetic works on 16-bit values, as the anchors are kept: sums and halves are
// formed in 32 bits and stored back as 16 bits.
#include "graphics/win32/driver/placement.h"

namespace {
// The position the next staggered window gets, shared by all callers; it stays between 50 and 500.
int16_t stagger = 50;
FrameLookup frameLookup = nullptr;
DialogLookup dialogLookup = nullptr;

// Keeps the low 16 bits, so 40000 becomes -25536.
int16_t s16(int32_t v) { return static_cast<int16_t>(v); }
int16_t metric(int index) { return s16(GetSystemMetrics(index)); }
}  // namespace

// Replaces both lookups; null is allowed, and placeReference tests for it before calling.
void placeSetLookups(FrameLookup frames, DialogLookup dialogs) {
  frameLookup = frames;
  dialogLookup = dialogs;
}

void placeSetFrameLookup(FrameLookup frames) { frameLookup = frames; }

void placeReset() { stagger = 50; }

// The far edges are added in 32 bits, so x 32000 with width 1000 keeps right at 33000.
RECT rectSet(RECT& rect, int16_t x, int16_t y, int16_t width, int16_t height) {
  rect = RECT{x, y, x + width, y + height};
  return rect;
}

Status16 rectGet(const RECT& rect, int16_t& x, int16_t& y, int16_t& width, int16_t& height) {
  x = s16(rect.left);
  y = s16(rect.top);
  width = s16(rect.right - rect.left);
  height = s16(rect.bottom - rect.top);
  return 1;
}

// An unknown type returns 0 and leaves size alone. The kind 2 set here makes sizeResolve add the
// menu height later.
Status16 sizeByType(int16_t type, WindowSize& size) {
  int32_t sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  switch (type) {
    case 1: size = {2, 640, 480}; break;
    // The fraction is cut off: a 1366-pixel screen gives 910.
    case 2: size = {2, static_cast<int32_t>(sw * 2.0 / 3.0), sh - GetSystemMetrics(SM_CYCAPTION)}; break;
    case 3: size = {2, sw, sh - 120}; break;
    case 4: size = {2, sw, sh}; break;
    case 5: size = {2, 64, 64}; break;
    default: return 0;
  }
  return 1;
}

// If either side is not positive, both become 300, size is rewritten to match and no menu height
// is added. Otherwise size keeps the request and only the outputs are limited.
Status16 sizeResolve(WindowSize& size, int16_t& width, int16_t& height) {
  if (size.width <= 0 || size.height <= 0) {
    size = {0, 300, 300};
    width = height = 300;
  } else {
    width = s16(size.width);
    height = s16(size.height);
    if (s16(size.kind) != 1) height = s16(height + metric(SM_CYMENU));
  }
  // Needed even after the first test: a width of 65536 is positive but becomes 0 in 16 bits, then
  // 10.
  if (width < 1) width = 10;
  if (height < 1) height = 10;
  int16_t sw = metric(SM_CXSCREEN), sh = metric(SM_CYSCREEN);
  if (width > sw) width = sw;
  if (height > sh) height = sh;
  return 1;
}

// Hands out 50, 75 and so on up to 500, then starts again at 50.
Status16 placeStagger(int16_t& at) {
  at = stagger;
  stagger = s16(stagger + 25);
  if (stagger > 500) stagger = 50;
  return 1;
}

// Finds the reference rectangle and a point on it. Window -2 means frame 0, -10 and below mean
// frame -refWindow - 10 (-13 is frame 3), 0 and above a dialog, and the rest the screen.
Status16 placeReference(int32_t refWindow, int32_t refPoint, int32_t dx, int32_t dy, int16_t& rx, int16_t& ry,
                        int16_t& rw, int16_t& rh) {
  HWND window;
  bool asked = false;
  if (refWindow == -2 || refWindow <= -10) {
    int16_t id = s16(refWindow == -2 ? 0 : -refWindow - 10);
    Status16 s = frameLookup ? frameLookup(id, window) : Status16{0};
    // A missing frame 0 falls back to the screen; any other missing frame fails the placement.
    if (s != 1 && refWindow != -2) return s;
    if (s != 1) window = HWND{};
    asked = true;
  } else if (refWindow >= 0) {
    window = dialogLookup ? dialogLookup(refWindow) : HWND{};
    asked = true;
  }
  // The screen is the default, kept when no window was asked for or its rectangle cannot be read.
  int16_t left = 0, top = 0, width = metric(SM_CXSCREEN), height = metric(SM_CYSCREEN);
  RECT r;
  if (asked && xlGetWindowRect(window, r) == 1) rectGet(r, left, top, width, height);
  int16_t right = s16(left + width), bottom = s16(top + height);
  int16_t cx = s16(left + width / 2), cy = s16(top + height / 2);
  switch (refPoint) {
    // Only this point uses dx and dy.
    case 0: rx = s16(left + s16(dx)); ry = s16(top + s16(dy)); break;
    case 12: rx = cx; ry = top; break;
    case 13: rx = right; ry = top; break;
    case 14: rx = left; ry = cy; break;
    case 15: rx = cx; ry = cy; break;
    case 16: rx = right; ry = cy; break;
    case 17: rx = left; ry = bottom; break;
    case 18: rx = cx; ry = bottom; break;
    case 19: rx = right; ry = bottom; break;
    default: rx = left; ry = top; break;
  }
  rw = width;
  rh = height;
  return 1;
}

// Kinds 1 to 4 put the window above, below, left or right of the reference, 5 centres it and 6
// adds an offset. Kinds 11 to 19 lay one of the window's own nine points, from top left to bottom
// right, on the reference point.
Status16 placeAnchor(int16_t w, int16_t h, int32_t kind, int16_t rx, int16_t ry, int16_t rw, int16_t rh, int16_t ax,
                     int16_t ay, int16_t& x, int16_t& y) {
  int32_t px, py;
  switch (kind) {
    case 1: px = rx; py = ry - h; break;
    case 2: px = rx; py = ry + rh; break;
    case 3: px = rx - w; py = ry; break;
    case 4: px = rx + rw; py = ry; break;
    case 5: px = rx + (rw - w) / 2; py = ry + (rh - h) / 2; break;
    case 6: px = rx + ax; py = ry + ay; break;
    case 11: px = rx; py = ry; break;
    case 12: px = rx - w / 2; py = ry; break;
    case 13: px = rx - w; py = ry; break;
    case 14: px = rx; py = ry - h / 2; break;
    case 15: px = rx - w / 2; py = ry - h / 2; break;
    case 16: px = rx - w; py = ry - h / 2; break;
    case 17: px = rx; py = ry - h; break;
    case 18: px = rx - w / 2; py = ry - h; break;
    case 19: px = rx - w; py = ry - h; break;
    default: return 0;
  }
  int16_t sw = metric(SM_CXSCREEN), sh = metric(SM_CYSCREEN);
  x = s16(px);
  y = s16(py);
  // Pulls the window back inside: x 1700 with width 300 on a 1920 screen becomes 1620.
  if (x + w > sw) x = s16(sw - w);
  if (y + h > sh) y = s16(sh - h);
  return 1;
}

// Kind -1 also advances the shared stagger position. A kind that is unset, or a failed lookup,
// leaves 0, 0 with a status other than 1.
Status16 placePosition(const WindowAnchor& a, int16_t width, int16_t height, int16_t& x, int16_t& y) {
  x = y = 0;
  if (a.kind == kAnchorUnset) return 0;
  if (a.kind == -1) {
    placeStagger(x);
    y = x;
  } else if (a.kind == 0) {
    x = s16(a.x);
    y = s16(a.y);
  } else {
    int16_t rx, ry, rw, rh;
    Status16 s = placeReference(a.refWindow, s16(a.refPoint), s16(a.dx), s16(a.dy), rx, ry, rw, rh);
    if (s != 1) return s;
    s = placeAnchor(width, height, s16(a.kind), rx, ry, rw, rh, s16(a.x), s16(a.y), x, y);
    if (s != 1) {
      x = y = 0;
      return s;
    }
  }
  // Comes last, so the top left corner wins over the pull from the far edges.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  return 1;
}

// The size must be resolved first, as the position depends on it. The position's status is not
// passed on: without a usable anchor the window goes to 0, 0.
Status16 placeWindow(const WindowAnchor& anchor, WindowSize& size, RECT& rect) {
  int16_t w, h, x, y;
  sizeResolve(size, w, h);
  placePosition(anchor, w, h, x, y);
  rectSet(rect, x, y, w, h);
  return 1;
}

Status16 xlGetScreenSize(int16_t& width, int16_t& height) {
  width = metric(SM_CXSCREEN);
  height = metric(SM_CYSCREEN);
  return 1;
}

// The border of a captioned window that cannot be resized; xlGetFrameSize gives the resizable one.
Status16 xlGetDlgFrameSize(int16_t& x, int16_t& y) {
  x = metric(SM_CXDLGFRAME);
  y = metric(SM_CYDLGFRAME);
  return 1;
}

Status16 xlGetFrameSize(int16_t& x, int16_t& y) {
  x = metric(SM_CXFRAME);
  y = metric(SM_CYFRAME);
  return 1;
}

Status16 xlGetCaptionHeight(int16_t& height) {
  height = metric(SM_CYCAPTION);
  return 1;
}

// The same height sizeResolve adds for a menu bar.
Status16 xlGetMenuHeight(int16_t& height) {
  height = metric(SM_CYMENU);
  return 1;
}

// Window sizes and anchors turned into screen rectangles: sizes by type, the staggered
// position, and placement relative to the screen, a dialog or a graphics frame. A placement
// never fails visibly: the window opens at (0, 0).
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

struct WindowSize {
  int32_t kind, width, height;
};
struct WindowAnchor {
  int32_t kind, x, y, refWindow, refPoint, dx, dy;
};
inline constexpr int32_t kAnchorUnset = -99999;

// How the reference windows are found: a graphics frame by its id (status 1 with the window,
// else the failing status) and a dialog by its id (null when none). Set by the frame and dialog
// modules; until then there is no frame and no dialog.
using FrameLookup = Status16 (*)(int16_t id, HWND& window);
using DialogLookup = HWND (*)(int32_t id);
void placeSetLookups(FrameLookup frames, DialogLookup dialogs);
// The frame lookup alone (the frame module sets it when it makes a frame).
void placeSetFrameLookup(FrameLookup frames);

RECT rectSet(RECT& rect, int16_t x, int16_t y, int16_t width, int16_t height);
Status16 rectGet(const RECT& rect, int16_t& x, int16_t& y, int16_t& width, int16_t& height);
// sizeResolve, then placePosition; 1 always.
Status16 placeWindow(const WindowAnchor& anchor, WindowSize& size, RECT& rect);
// Kind 2 and the size of type 1 to 5; 0 for another type (record unchanged).
Status16 sizeByType(int16_t type, WindowSize& size);
Status16 sizeResolve(WindowSize& size, int16_t& width, int16_t& height);
// 1; 0 for an unset anchor or a failed relative placement (x, y then 0).
Status16 placePosition(const WindowAnchor& anchor, int16_t width, int16_t height, int16_t& x, int16_t& y);
// The next staggered position: 50, 75, ... 500, then 50 again.
Status16 placeStagger(int16_t& at);
Status16 placeReference(int32_t refWindow, int32_t refPoint, int32_t dx, int32_t dy, int16_t& rx, int16_t& ry,
                        int16_t& rw, int16_t& rh);
// 1, or 0 for kinds 7 to 10 and outside 1 to 19 (outputs not written).
Status16 placeAnchor(int16_t w, int16_t h, int32_t kind, int16_t rx, int16_t ry, int16_t rw, int16_t rh, int16_t ax,
                     int16_t ay, int16_t& x, int16_t& y);
// The stagger counter back to 50 (tests).
void placeReset();

Status16 xlGetScreenSize(int16_t& width, int16_t& height);
Status16 xlGetDlgFrameSize(int16_t& x, int16_t& y);
Status16 xlGetFrameSize(int16_t& x, int16_t& y);
Status16 xlGetCaptionHeight(int16_t& height);
Status16 xlGetMenuHeight(int16_t& height);

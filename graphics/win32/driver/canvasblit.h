// What the canvases add to the bitmap copies of xlib: fills in the canvas colour and window
// areas copied into a bitmap.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// Fills the rectangle of the DC black (black nonzero) or white; an empty one does nothing.
Status16 canvasFillRect(HDC dc, const RECT& rect, int32_t black);
// The same on a bitmap.
Status16 canvasFillBitmap(HDC dc, HBITMAP bitmap, const RECT& rect, int32_t black);
// Copies the DC's area of the rectangle's size from the DC point into the bitmap at the
// rectangle's top left.
Status16 canvasCopyWindowArea(HDC dc, POINT from, HBITMAP bitmap, const RECT& rect);

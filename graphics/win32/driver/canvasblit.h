// The block transfers of the canvases between the window, the backing bitmap and other
// bitmaps. Each copy goes through a memory DC made and deleted around it; failures are
// reported through xlApiError with the name of the call.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// A bitmap compatible with the DC: 1, or 0 after the report.
Status16 canvasNewBitmap(int32_t width, int32_t height, HDC dc, HBITMAP& bitmap);
// Fills the rectangle of the bitmap black (black nonzero) or white.
Status16 canvasFillBitmap(HDC dc, HBITMAP bitmap, const RECT& rect, int32_t black);
// Fills the rectangle of the DC black or white; an empty rectangle does nothing.
Status16 canvasFillRect(HDC dc, const RECT& rect, int32_t black);
// Copies the bitmap from the source point into the rectangle of the DC (SRCCOPY).
Status16 canvasBlitFrom(HDC dc, HBITMAP bitmap, const RECT& rect, POINT source);
// Copies the DC's area of the rectangle's size from the DC point into the bitmap at the
// rectangle's top left.
Status16 canvasCopyDCToBitmap(HDC dc, POINT from, HBITMAP bitmap, const RECT& rect);
// Copies width x height of the source bitmap from the source point to the target point of
// the target bitmap.
Status16 canvasCopyBitmap(HDC dc, HBITMAP source, POINT from, HBITMAP target, POINT to, int32_t width,
                          int32_t height);
// The two strips of the client rectangle that a moved copy of it leaves uncovered: one along
// the left or right side, one along the top or bottom (empty when there is none).
void rectUncovered(const RECT& client, const RECT& moved, RECT& side, RECT& edge);

// Rubber-band parallelogram and crosshair, drawn in the rubber-band raster mode so that drawing
// the same lines again restores the picture; and the geometry the canvases use while panning.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// One crosshair line {x0, y0, x1, y1} in window pixels; all zero when none is shown.
struct RubberLine {
  int32_t x0, y0, x1, y1;
};

// The outline P, Q, C, C - (Q - P), P for the base P-Q and the cursor C; old outline removed.
Status16 parallelMove(HWND window, int16_t x, int16_t y, const int32_t base[4], POINT outline[5]);
Status16 parallelRedraw(HWND window, const POINT oldOutline[5], const POINT newOutline[5]);
Status16 parallelDraw(HWND window, const POINT outline[5]);
Status16 crosshairMove(HWND window, int16_t x, int16_t y, RubberLine& vertical, RubberLine& horizontal);
Status16 crosshairRedraw(HWND window, const RubberLine& oldVertical, const RubberLine& oldHorizontal,
                         const RubberLine& newVertical, const RubberLine& newHorizontal);
Status16 crosshairErase(HWND window, RubberLine& vertical, RubberLine& horizontal);
// The parts of the client that a picture moved to the shifted rectangle leaves uncovered.
Status16 panExposedStrips(const RECT& client, const RECT& shifted, RECT& stripA, RECT& stripB);
POINT pointMake(int16_t x, int16_t y);
Status16 pointGet16(const POINT& point, int16_t& x, int16_t& y);

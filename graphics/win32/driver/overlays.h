// Feedback overlays of the canvases (crosshair, rubber and fixed circles, box, parallelogram,
// rubber line, rubber polygon) that follow the cursor in inverting modes on the windows only,
// the inverted lines a canvas remembers so that it can remove them, the symbol box and the
// redraw request.
#pragma once
#include <cstdint>

#include "graphics/win32/driver/canvas.h"

// Overlay mask bits; 128 in an off or reset request stands for all of them.
inline constexpr int32_t kOverlayRubberCircle = 1, kOverlayCrosshair = 2, kOverlayBox = 4,
                         kOverlayRubberLine = 8, kOverlayPolygon = 16, kOverlayRatioBox = 32,
                         kOverlayFixedCircle = 64, kOverlayAll = 128, kOverlayParallel = 256;

Status16 canvasOverlaysOn(int32_t mask, double parameter);
Status16 canvasOverlaysOff(int32_t mask);
Status16 canvasOverlaysReset(int32_t mask);
Status16 canvasOverlayState(int16_t id, int32_t& mask, double& parameter);
// Removes the shapes on show of one canvas; the overlays stay on.
Status16 canvasHideOverlays(HWND window);
// How many times shapes were hidden (tests).
int32_t canvasOverlayHideCount();
Status16 canvasMoveCursor(int16_t id, double x, double y, int32_t anchor);
Status16 canvasOverlaysAnchor(HWND window, double x, double y);
Status16 canvasOverlaysTrack(HWND window, double x, double y);
Status16 canvasOverlaysReproject();
Status16 canvasRedraw(int16_t id);
Status16 canvasWindowLine(double x1, double y1, double x2, double y2);
Status16 canvasEraseLines(int16_t id);
Status16 canvasEraseAllLines();
Status16 canvasSymbolBox(int16_t id, int32_t show, float x1, float y1, float x2, float y2);

// The display driver's process-wide state: settings copied at display start-up, interaction
// modes, the positions the input handlers remember, the brush capture and the feedback colour.
// Setters store and answer 1; nothing here draws.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

int32_t sysGetTracking();
Status16 sysSetTracking(int32_t on);
int32_t sysGetDragMode();
// Also clears the drag start.
Status16 sysSetDragMode(int32_t on);
Status16 sysGetDragStart(double& x, double& y);
Status16 sysSetDragStart(double x, double y);
Status16 sysGetLastTracked(double& x, double& y);
Status16 sysSetLastTracked(double x, double y);
int32_t sysGetXorMode();
// A nonzero argument gives 1.
Status16 sysSetXorMode(int32_t on);
int32_t sysGetPanMode();
// Also clears the pan start.
Status16 sysSetPanMode(int32_t on);
Status16 sysGetPanStart(int16_t& x, int16_t& y);
Status16 sysSetPanStart(int16_t x, int16_t y);
Status16 sysGetPanLast(int16_t& x, int16_t& y);
Status16 sysSetPanLast(int16_t x, int16_t y);
int32_t sysGetBrushMode();
// Setting 0 resets the last brush point to (-25, -25) and clears the capture.
Status16 sysSetBrushMode(int32_t on);
Status16 sysGetBrushLast(int16_t& x, int16_t& y);
// Stores the capture buffers (max points, count word, x and y arrays) and sets the count to 0.
Status16 sysSetBrushCapture(int16_t max, int32_t* count, double* xs, double* ys);
// 1 when points were captured; a missing buffer counts as empty.
int32_t sysBrushCaptured();
// Adds a point: 0 without a buffer or when full, else 1 (the window point becomes the last).
Status16 sysBrushAddPoint(int16_t x, int16_t y, double worldX, double worldY);
Status16 sysGetBrushColour(uint32_t& colour);
Status16 sysSetBrushColour(uint32_t colour);
Status16 sysGetBrushWidth(int16_t& width);
Status16 sysSetBrushWidth(int16_t width);
Status16 sysGetFillPixel(uint32_t& pixel);
Status16 sysSetFillPixel(uint32_t pixel);
Status16 sysGetDrawPixel(uint32_t& pixel);
Status16 sysSetDrawPixel(uint32_t pixel);
int32_t sysGetCanvasBlack();
Status16 sysSetCanvasBlack(int32_t black);
// The canvas colour as the graphics entries ask it: 1 black, 0 white.
inline int32_t sysGetCanvasColor() { return sysGetCanvasBlack(); }
Status16 sysGetMousePos(int16_t& x, int16_t& y);
Status16 sysSetMousePos(int16_t x, int16_t y);
Status16 sysGetLastAnchor(double& x, double& y);
Status16 sysSetLastAnchor(double x, double y);
int16_t sysGetDepth();
Status16 sysSetDepth(int16_t depth);
inline int16_t sysGetDisplayDepth() { return sysGetDepth(); }
int32_t sysGetBackingStore();
Status16 sysSetBackingStore(int32_t on);
int32_t sysGetDynamicPan();
Status16 sysSetDynamicPan(int32_t on);
int32_t sysGetMdiApp();
Status16 sysSetMdiApp(int32_t on);
int32_t sysGetUseDrawBuffer();
Status16 sysSetUseDrawBuffer(int32_t on);
int32_t sysGetMaxBufPoints();
Status16 sysSetMaxBufPoints(int32_t n);
int32_t sysGetMaxBufArcs();
Status16 sysSetMaxBufArcs(int32_t n);
int32_t sysGetPen();
Status16 sysSetPen(int32_t on);

// Sets the feedback raster mode (R2_XORPEN or R2_NOTXORPEN from the feedback and canvas
// colours, copied on first use) and gives the previous mode; 1.
Status16 sysSetFeedbackRop(HDC dc, int16_t& previous);
// The raster mode of the rubber bands and the crosshair, by the same rule from the rubber-band
// colour and the canvas colour, copied on its own first use; 1.
Status16 sysSetRubberBandMode(HDC dc, int16_t& previous);
// The trace hook of the graphics entries: does nothing.
void sysTrace(const char* name, const char* source, int32_t line);
// Every value back to its start (tests, start-up).
void sysResetState();

// Lines: polylines of the current canvas drawn at once, through the open drawing state, or
// collected in the line buffer and drawn many at a time with one DC and one pen; the rubber
// line of the overlays and the remembered inverted lines. With backing store lines go into the
// bitmap and only the changed rectangle is copied to the window.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// The largest polyline canvasPolyline takes in one piece; longer ones are drawn in pieces.
inline constexpr int32_t kCanvasPolylinePoints = 510;

// A polyline of count (x, y) float pairs on the current canvas; flag 1: window pixels, flag 0:
// scaled units; y counts upwards.
Status16 canvasPolyline(int32_t count, const float* values, int32_t flag);
// Draws or buffers window points.
Status16 linePolyline(HWND window, const POINT* points, int32_t count, HPEN pen, COLORREF colour,
                      int32_t inverted, int32_t backingStore, HBITMAP bitmap, int32_t scrolled,
                      int16_t id);
// Draws at once, on the window and (with backing store) on the bitmap; never buffered.
Status16 lineDrawDirect(HWND window, const POINT* points, int32_t count, HPEN pen, int32_t inverted,
                        int32_t backingStore, HBITMAP bitmap, int32_t scrolled, int16_t id);
Status16 lineFlush();
void lineDiscard();
void lineFreeBuffers();
// The polylines and points in the buffer (tests).
int32_t lineBufferedLines();
int32_t lineBufferedPoints();
// The window the buffered lines are for (null when the buffer is empty); frames discard only
// their own canvas's lines when they are resized.
HWND lineBufferWindow();
// One polyline on a DC: two equal points set one pixel in the point colour.
Status16 lineDraw(HDC dc, const POINT* points, int32_t count);
// A line in R2_NOT on the window and, with backing store, on the bitmap.
Status16 lineInvert(HWND window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t backingStore,
                    HBITMAP bitmap);
// The rubber line: anchor to (x, y), the old line removed first.
Status16 lineOverlayMove(HWND window, int32_t x, int32_t y, const POINT& anchor, POINT line[2]);
Status16 lineOverlayRedraw(HWND window, const POINT oldLine[2], const POINT newLine[2]);
Status16 lineOverlayErase(HWND window, POINT line[2]);
// The changed rectangle back to empty, and the module's state to its start (tests).
void lineResetRect();
void lineResetState();

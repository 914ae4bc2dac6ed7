// Polygons, boxes and circles on a canvas window (and, with backing store, on its bitmap,
// moved by the client size with dynamic pan), and their feedback overlays, drawn on the
// window only in the feedback raster mode so that drawing one twice removes it.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

Status16 polygonFill(HWND window, const POINT* points, int16_t count, HPEN pen, HBRUSH brush,
                     int32_t dragMode, int32_t backingStore, HBITMAP bitmap, int32_t colourFlag,
                     COLORREF text, COLORREF background);
// Paints the polygon's interior in the colour where the pattern brush has one bits; 0 when the
// mask cannot be made (also for a polygon without positive extent).
Status16 polygonPatternFill(HWND window, const POINT* points, int16_t count, HPEN pen, HBRUSH pattern,
                            int32_t dragMode, int32_t backingStore, HBITMAP bitmap, COLORREF colour);
Status16 boxDraw(HWND window, const RECT& rect, HPEN pen, int32_t dragMode, int32_t backingStore,
                 HBITMAP bitmap);
Status16 boxDrawNot(HWND window, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    int32_t backingStore, HBITMAP bitmap);
Status16 circleDraw(HWND window, const RECT& rect, POINT centre, int16_t diameter, COLORREF colour,
                    HPEN pen, int32_t dragMode, int32_t backingStore, HBITMAP bitmap);

// Feedback: three-point line, box (four corners) and circle (bounding rectangle).
Status16 polygonFeedbackMove(HWND window, int16_t x, int16_t y, POINT a, POINT b, POINT line[3]);
Status16 polygonFeedbackErase(HWND window, POINT line[3]);
Status16 boxFeedbackMove(HWND window, int16_t x, int16_t y, POINT corner, POINT box[4]);
// A ratio of 0 reports the assertion and draws no box.
Status16 boxFeedbackRatioMove(HWND window, int16_t ax, int16_t ay, double ratio, POINT cursor,
                              POINT box[4]);
Status16 boxFeedbackErase(HWND window, POINT box[4]);
Status16 circleFeedbackThrough(HWND window, int16_t x, int16_t y, POINT centre, RECT& circle);
Status16 circleFeedbackRadius(HWND window, int16_t x, int16_t y, int16_t radius, RECT& circle);
Status16 circleFeedbackErase(HWND window, RECT& circle);

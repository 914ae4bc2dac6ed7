// Drawing attributes and shapes of the canvases: pens and brushes remade from the canvas
// attributes, and polygons, boxes, dots and 1-bit rasters on the current canvas.
#pragma once
#include <cstdint>

#include "graphics/win32/driver/canvas.h"

// Makes the canvas's pen when it has none yet.
void canvasPreparePen(CanvasRecord& record);
// The pen from width, cap, join and line colour: 0 (old pen kept) when creation fails.
Status16 canvasRemakePen(CanvasRecord& record);

Status16 canvasSetLineColour(COLORREF colour);
Status16 canvasSetFillColour(COLORREF colour);
Status16 canvasSetTileColours(COLORREF zeroColour, COLORREF oneColour);
Status16 canvasSetTilePattern(HBITMAP bitmap);
Status16 canvasSetLineWidth(int16_t width);
Status16 canvasSetLineCap(int32_t style);
Status16 canvasSetLineJoin(int32_t style);
Status16 canvasBeginBatch();
Status16 canvasEndBatch();

// The largest polygon canvasFillPolygon is meant for; larger ones are drawn whole.
inline constexpr int32_t kCanvasPolygonPoints = 5010;
// count (x, y) float pairs in window pixels, y upwards; mode 0 fill, 1 tile, 2 transparent tile.
Status16 canvasFillPolygon(int32_t count, const float* values, int32_t mode);
Status16 canvasDrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
Status16 canvasDrawDot(int16_t x, int16_t y, int16_t size);
// width words per row, height rows; leftmost pixel in the highest bit of each word.
Status16 canvasDrawRaster(const uint16_t* words, int16_t width, int16_t height, int16_t x, int16_t y,
                          COLORREF colour);
Status16 canvasSetClipEdge(int16_t left, int16_t right, int16_t bottom, int16_t top);
// Copies the bitmap's area at the source point to (x, y) of the current canvas (window pixels)
// with the raster operation, and into its backing bitmap when it keeps one.
Status16 canvasDrawImage(HBITMAP image, int16_t x, int16_t y, int16_t width, int16_t height, int16_t sx, int16_t sy,
                         DWORD rop);
// Each word's two bytes swapped, so a row reads leftmost pixel first.
void canvasSwapWords(uint16_t* words, size_t count);

// Raster images on the current canvas: rows of pixel values the caller produces, shown through
// a device-independent bitmap header for the display's depth into a compatible bitmap, with an
// optional one-bit mask that keeps pixels of value 0 transparent. Each drawing goes to the
// canvas window and, when the canvas keeps one, to its backing bitmap. Records live in list 18
// of the registry (marker 106).
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

inline constexpr int16_t kImageList = 18;
inline constexpr int16_t kImageMarker = 106;
// The DIB header alone, and with the 256 palette indices of an indexed display.
inline constexpr int32_t kDibHeaderBytes = 40, kDibIndexedHeaderBytes = 40 + 256 * 2;

struct ImageRecord {
  HWND window;
  HDC windowDc;
  HPALETTE windowPalette;
  HDC imageDc;
  HBITMAP imageBitmap;
  HGDIOBJ imagePrevious;
  int32_t paletteIndexed;
  HPALETTE imagePalette;
  BITMAPINFO* header;
  int32_t headerBytes;
  const void* rows;
  int16_t bitsPerPixel;
  int32_t pixelBytes;
  int32_t xOrigin, yOrigin;
  int32_t width, height;
  int32_t backing;
  HDC backingDc;
  HPALETTE backingPalette;
  HBITMAP backingBitmap;
  HGDIOBJ backingPrevious;
  COLORREF maskColour;
  uint8_t* maskBits;
  int32_t maskBytes;
  HBITMAP maskBitmap;
  HDC maskDc;
  int32_t maskMode;
  int16_t marker;
};

// 1 and the record, 0 when the canvas's DCs or bitmap cannot be made (everything taken is given
// back), 999 out of memory.
Status16 imageCreate(int16_t width, int16_t height, ImageRecord*& image);
// Stores the caller's rows (height rows of the DIB's stride); returns them.
const void* imageSetBits(ImageRecord* image, const void* rows);
// Mode and colour, then the mask of as many rows as the rectangle is high; 1 when made.
Status16 imageSetMask(ImageRecord* image, const RECT& rect, int32_t mode, COLORREF colour);
// Shows the rows in the rectangle (canvas pixels), masked or not.
Status16 imageShow(ImageRecord* image, const RECT& rect, int32_t masked);
Status16 imageDestroy(ImageRecord* image);
// Copies the bitmap's area at the source point into the window at (x, y), then into the backing
// bitmap (shifted by the client size with dynamic pan).
Status16 imageBlit(HWND window, HBITMAP bitmap, int16_t x, int16_t y, int16_t width, int16_t height, int16_t sx,
                   int16_t sy, DWORD rop, int32_t backing, HBITMAP backingBitmap);
// The pixel bytes of a DIB row of the width at the depth: a multiple of four.
int32_t imageRowBytes(int32_t width, int32_t bitsPerPixel);

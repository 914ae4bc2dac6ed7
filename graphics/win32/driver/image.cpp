// Raster images through DIBs (see image.h).
#include "graphics/win32/driver/image.h"

#include <algorithm>
#include <cstring>

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/palette.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/sysstate.h"

namespace {
// Turns rows of pixel values into a bitmap and copies it to the canvas window and its backing
// bitmap, through a mask if one is asked for. A record is created for the current canvas and holds
// its device contexts, header and mask buffer until it is destroyed. In between, the caller hands
// over rows, builds a mask from them if needed, and shows the image; the mask reads the rows, so
// they must be set first. Creation and destruction share one release routine, which copes with a
// partly filled record. Plain blits need no record and take their device contexts for one call.
constexpr const char* kSource = "graphics\\win32\\driver\\image";
// GetLastError holds the code of the latest failure, so this must be called straight after the
// failing call.
void report(const char* api, int line) { xlApiError(kSource, static_cast<int16_t>(line), api, GetLastError()); }
// Puts back a palette that was replaced; nothing when none was.
void restorePalette(HDC dc, HPALETTE previous) {
  if (previous) palRestoreDC(dc, previous);
}

constexpr double kInchesPerMetre = 39.37007874015748;

// Gives back everything the record holds, in the reverse order of taking it.
void release(ImageRecord& r) {
  if (r.header) xlFree(r.header);
  r.header = nullptr;
  if (r.imageDc) {
    // GDI does not delete a bitmap that is selected into a device context, so the earlier object
    // goes back in before the bitmap is deleted below.
    if (r.imagePrevious) SelectObject(r.imageDc, r.imagePrevious);
    if (r.backingDc) {
      if (r.backingPrevious) SelectObject(r.backingDc, r.backingPrevious);
      restorePalette(r.backingDc, r.backingPalette);
      xlDeleteDC(r.backingDc);
      r.backingDc = HDC{};
    }
    restorePalette(r.imageDc, r.imagePalette);
  }
  if (r.maskBitmap) DeleteObject(r.maskBitmap);
  if (r.imageBitmap) DeleteObject(r.imageBitmap);
  if (r.maskDc) xlDeleteDC(r.maskDc);
  if (r.imageDc) xlDeleteDC(r.imageDc);
  r.maskBitmap = HBITMAP{};
  r.imageBitmap = HBITMAP{};
  r.maskDc = r.imageDc = HDC{};
  if (r.windowDc) {
    restorePalette(r.windowDc, r.windowPalette);
    xlReleaseDC(r.window, r.windowDc);
    r.windowDc = HDC{};
  }
  if (r.maskBits) xlFree(r.maskBits);
  r.maskBits = nullptr;
}

// Needs a live device context for the resolution. The block belongs to the record from the last
// step on, and release frees it.
Status16 fillHeader(ImageRecord& r, HDC dc) {
  r.headerBytes = r.paletteIndexed ? kDibIndexedHeaderBytes : kDibHeaderBytes;
  void* block = nullptr;
  if (xlAlloc(&block, static_cast<size_t>(r.headerBytes)) != 1 || !block) return kObjNoMemory;
  std::memset(block, 0, static_cast<size_t>(r.headerBytes));
  BITMAPINFOHEADER h;
  h.biSize = kDibHeaderBytes;
  h.biWidth = r.width;
  h.biHeight = -r.height;  // rows run top-down
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(r.bitsPerPixel);
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(r.pixelBytes);
  int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  // The fraction is cut off: 96 dots per inch give 3779 per metre and 120 give 4724.
  h.biXPelsPerMeter = static_cast<LONG>(dpiX * kInchesPerMetre);
  h.biYPelsPerMeter = static_cast<LONG>(dpiY * kInchesPerMetre);
  h.biClrUsed = h.biClrImportant = r.paletteIndexed ? 256 : 0;
  std::memcpy(block, &h, sizeof h);
  if (r.paletteIndexed) {
    auto* indices = static_cast<uint8_t*>(block) + kDibHeaderBytes;
    // Entry i holds the number i, because with DIB_PAL_COLORS the table holds 16-bit indices into
    // the selected palette. A pixel value then names the palette entry of the same number.
    for (uint16_t i = 0; i < 256; ++i) std::memcpy(indices + 2 * i, &i, 2);
  }
  r.header = static_cast<BITMAPINFO*>(block);
  return 1;
}

// The DCs and bitmaps; 0 when one cannot be made.
Status16 takeDcs(ImageRecord& r) {
  canvasCurrentWindow(r.window);
  if (!r.window) return 0;
  xlGetDC(r.window, r.windowDc);
  if (!r.windowDc) return 0;
  xlCreateMemoryDC(r.windowDc, r.maskDc);
  if (!r.maskDc) return 0;
  palSelectDC(r.windowDc, r.windowPalette);
  xlCreateMemoryDC(r.windowDc, r.imageDc);
  if (!r.imageDc) return 0;
  SetStretchBltMode(r.imageDc, COLORONCOLOR);
  // The bitmap is made for the window's device context because a new memory one holds a monochrome
  // bitmap, and a bitmap compatible with that would have one bit a pixel.
  if (xlCreateCompatibleBitmap(r.width, r.height, r.windowDc, r.imageBitmap) != 1 || !r.imageBitmap) return 0;
  r.imagePrevious = SelectObject(r.imageDc, r.imageBitmap);
  palSelectDC(r.imageDc, r.imagePalette);
  HBITMAP backing{};
  canvasGetBitmap(r.window, backing);
  if (backing) {
    xlCreateMemoryDC(r.windowDc, r.backingDc);
    if (!r.backingDc) return 0;
    palSelectDC(r.backingDc, r.backingPalette);
    r.backingPrevious = SelectObject(r.backingDc, backing);
    r.backingBitmap = backing;
    // Set last, so that drawing reaches the backing bitmap only when its device context is
    // complete.
    r.backing = 1;
  }
  return 1;
}

// Runs the same drawing twice with different offsets. With dynamic pan the backing copy is shifted
// by the client size: on a 64 x 48 client, window point (5, 6) becomes (69, 54). The size is read
// at each drawing, so it follows a resized window.
template <class Draw>
void toWindowAndBacking(const ImageRecord& r, Draw draw) {
  draw(r.windowDc, 0, 0);
  if (r.backing != 1) return;
  int32_t dx = 0, dy = 0;
  if (sysGetDynamicPan()) {
    RECT client{};
    xlGetClientRect(r.window, client);
    dx = client.right - client.left;
    dy = client.bottom - client.top;
  }
  draw(r.backingDc, dx, dy);
}

// Keeps the row count within the image: a rectangle 10 high on an image of 5 rows gives 5, and an
// upside-down one gives 0.
int32_t rowsOf(const ImageRecord& r, const RECT& rect) { return std::clamp<int32_t>(rect.bottom - rect.top, 0, r.height); }
}  // namespace

int32_t imageRowBytes(int32_t width, int32_t bitsPerPixel) {
  // At 8 bits, 17 pixels are 136 bits, which round up to five 32-bit units or 20 bytes; at 24 bits
  // they take 52. The product is formed in 64 bits so that it cannot overflow.
  return static_cast<int32_t>((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32 * 4);
}

// The caller's pointer is written only on success. A failure after the record is allocated undoes
// everything, including the list if it is left empty.
Status16 imageCreate(int16_t width, int16_t height, ImageRecord*& image) {
  if (width <= 0 || height <= 0) return 0;
  if (objListFind(kImageList) == nullptr) {
    Status16 s = objListCreate(kImageList);
    if (s != 1) return s;
  }
  ImageRecord* r = nullptr;
  if (xlAllocT(&r, sizeof *r) != 1 || !r) return kObjNoMemory;
  *r = ImageRecord{};
  r->width = width;
  r->height = height;
  r->bitsPerPixel = sysGetDisplayDepth();
  r->pixelBytes = height * imageRowBytes(width, r->bitsPerPixel);
  r->paletteIndexed = palNotActive() == 0 ? 1 : 0;
  Status16 s = takeDcs(*r);
  if (s == 1) s = fillHeader(*r, r->windowDc);
  if (s == 1) {
    // For width 17 this gives 32 bytes a row, while imageSetMask fills 4 bytes a row, so a mask of
    // the full height fits.
    r->maskBytes = (width / 16 * 16 + 16) * height;
    void* mask = nullptr;
    if (xlAlloc(&mask, static_cast<size_t>(r->maskBytes)) != 1 || !mask) s = kObjNoMemory;
    r->maskBits = static_cast<uint8_t*>(mask);
  }
  if (s == 1) {
    r->marker = kImageMarker;
    s = objListAdd(kImageList, 0, r);
  }
  if (s != 1) {
    release(*r);
    xlFree(r);
    objListDestroyIfEmpty(kImageList);
    return s;
  }
  image = r;
  return 1;
}

// Only the pointer is kept. The rows must stay valid for as long as imageSetMask or imageShow may
// read them.
const void* imageSetBits(ImageRecord* image, const void* rows) {
  if (!image) return nullptr;
  image->rows = rows;
  return rows;
}

Status16 imageSetMask(ImageRecord* image, const RECT& rect, int32_t mode, COLORREF colour) {
  if (!image) return 0;
  ImageRecord& r = *image;
  r.maskMode = mode;
  r.maskColour = r.bitsPerPixel == 8 ? PALETTEINDEX(static_cast<int>(colour & 0xFF)) : colour;
  int32_t rows = rowsOf(r, rect);
  int32_t strideBits = (r.width + 15) / 16 * 16;
  int32_t strideBytes = strideBits / 8;
  if (!r.maskBits || rows == 0) return 0;
  // Clearing first leaves every pixel transparent. Without rows, or at a depth other than 8 or 24,
  // the mask stays that way.
  std::memset(r.maskBits, 0, static_cast<size_t>(strideBytes) * static_cast<size_t>(rows));
  const auto* src = static_cast<const uint8_t*>(r.rows);
  int32_t pixelSize = r.bitsPerPixel == 8 ? 1 : r.bitsPerPixel == 24 ? 3 : 0;
  if (src && pixelSize) {
    // The caller's rows are DIB rows: each padded to a multiple of four bytes.
    int32_t rowBytes = imageRowBytes(r.width, r.bitsPerPixel);
    for (int32_t y = 0; y < rows; ++y) {
      const uint8_t* row = src + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
      uint8_t* out = r.maskBits + static_cast<size_t>(y) * static_cast<size_t>(strideBytes);
      for (int32_t x = 0; x < r.width; ++x) {
        const uint8_t* p = row + x * pixelSize;
        bool set = pixelSize == 1 ? p[0] != 0 : (p[0] | p[1] | p[2]) != 0;
        // The leftmost pixel is the highest bit of its byte: x = 16 sets 0x80 in the third byte.
        if (set) out[x / 8] = static_cast<uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
      }
    }
  }
  // The old bitmap can be deleted because imageShow deselects it after each use. If the new one
  // cannot be made, the handle stays null and imageShow draws unmasked.
  if (r.maskBitmap) DeleteObject(r.maskBitmap);
  r.maskBitmap = HBITMAP{};
  return xlCreateMonoBitmap(r.width, rows, r.maskBits, r.maskBitmap) == 1 && r.maskBitmap ? 1 : 0;
}

Status16 imageShow(ImageRecord* image, const RECT& rect, int32_t masked) {
  if (!image) return 0;
  ImageRecord& r = *image;
  int32_t rows = rowsOf(r, rect);
  int32_t w = rect.right - rect.left;
  // The bitmap is filled anew from the rows at each showing, which also undoes the blackening that
  // an earlier masked showing did to it.
  if (!r.rows || SetDIBits(r.imageDc, r.imageBitmap, 0, static_cast<UINT>(rows), r.rows, r.header,
                           DIB_PAL_COLORS) == 0) {
    report("SetDIBits", __LINE__);
    return 0;
  }
  int32_t x = r.xOrigin + rect.left, y = r.yOrigin + rect.top;
  if (!masked || !r.maskBitmap) {
    toWindowAndBacking(r, [&](HDC dc, int32_t dx, int32_t dy) {
      BitBlt(dc, x + dx, y + dy, w, rows, r.imageDc, 0, 0, SRCCOPY);
    });
    return 1;
  }
  HGDIOBJ previousMask = SelectObject(r.maskDc, r.maskBitmap);
  if (r.maskMode == 1) {
    // Pixels of value 0 must add nothing to the destination: on an indexed display entry 0 is
    // the background, white on a white canvas, so they are made black first.
    COLORREF bk = SetBkColor(r.imageDc, RGB(255, 255, 255));
    COLORREF text = SetTextColor(r.imageDc, RGB(0, 0, 0));
    BitBlt(r.imageDc, 0, 0, w, rows, r.maskDc, 0, 0, SRCAND);
    SetBkColor(r.imageDc, bk);
    SetTextColor(r.imageDc, text);
  }
  toWindowAndBacking(r, [&](HDC dc, int32_t dx, int32_t dy) {
    // A one-bit source takes its colours from the target: background for 1 bits, text for 0 bits.
    // ANDing black clears a pixel and ANDing white keeps it. The OR below then adds the image, or
    // in other modes the mask colour, to cleared pixels and black to the rest.
    COLORREF bk = SetBkColor(dc, PALETTERGB(0, 0, 0));
    COLORREF text = SetTextColor(dc, PALETTERGB(255, 255, 255));
    // Under mask bits 1 the destination turns black, elsewhere it stays.
    BitBlt(dc, x + dx, y + dy, w, rows, r.maskDc, 0, 0, SRCAND);
    SetBkColor(dc, r.maskColour);
    SetTextColor(dc, PALETTERGB(0, 0, 0));
    BitBlt(dc, x + dx, y + dy, w, rows, r.maskMode == 1 ? r.imageDc : r.maskDc, 0, 0, SRCPAINT);
    SetBkColor(dc, bk);
    SetTextColor(dc, text);
  });
  if (previousMask) SelectObject(r.maskDc, previousMask);
  return 1;
}

Status16 imageDestroy(ImageRecord* image) {
  if (!image) return 0;
  ImageRecord* found = nullptr;
  // Compares addresses only, so a pointer that is not in the list is not read through. The search
  // also sets the current entry that objListDeleteCurrent removes.
  Status16 s = objFindRecord<ImageRecord>(kImageList, kImageMarker, [&](const ImageRecord& r) { return &r == image; },
                                          found);
  if (s != 1) return s;
  release(*image);
  s = objListDeleteCurrent(kImageList);
  xlFree(image);
  return s;
}

Status16 imageBlit(HWND window, HBITMAP bitmap, int16_t x, int16_t y, int16_t width, int16_t height, int16_t sx,
                   int16_t sy, DWORD rop, int32_t backing, HBITMAP backingBitmap) {
  HDC dc{};
  xlGetDC(window, dc);
  if (!dc) return 0;
  HPALETTE previous{};
  palSelectDC(dc, previous);
  HDC source{};
  xlCreateMemoryDC(dc, source);
  if (!source) {
    restorePalette(dc, previous);
    xlReleaseDC(window, dc);
    return 0;
  }
  HGDIOBJ old = SelectObject(source, bitmap);
  // A failed copy is reported but does not stop the backing copy, and the result is still 1.
  if (!BitBlt(dc, x, y, width, height, source, sx, sy, rop)) report("BitBlt", __LINE__);
  if (backing == 1 && backingBitmap) {
    HDC target{};
    xlCreateMemoryDC(dc, target);
    if (target) {
      HPALETTE tp{};
      palSelectDC(target, tp);
      HGDIOBJ oldTarget = SelectObject(target, backingBitmap);
      int32_t dx = 0, dy = 0;
      if (sysGetDynamicPan()) {
        RECT client{};
        xlGetClientRect(window, client);
        dx = client.right - client.left;
        dy = client.bottom - client.top;
      }
      if (!BitBlt(target, x + dx, y + dy, width, height, source, sx, sy, rop)) report("BitBlt", __LINE__);
      if (oldTarget) SelectObject(target, oldTarget);
      restorePalette(target, tp);
      xlDeleteDC(target);
    }
  }
  if (old) SelectObject(source, old);
  xlDeleteDC(source);
  restorePalette(dc, previous);
  xlReleaseDC(window, dc);
  return 1;
}

// Bitmap operations shared by canvases, picture buttons and icon cells: BMP files into bitmaps,
// blits between bitmaps and device contexts, the embossed look of a disabled picture and the
// 3-D button face. A BMP file is trusted for nothing: every size it names is held to the file.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "graphics/win32/xlib/report.h"
#include "platform/gvbase/bytes.h"

namespace {
// Turns BMP files into device bitmaps, copies and stretches pixels between bitmaps and device
// contexts, and paints button faces with GDI. A load reads the whole file into memory, checks it
// and repacks it as a header with a full colour table, then hands it to CreateDIBitmap. The copies
// select the bitmap into a temporary memory DC, blit, and put the former bitmap back before that
// DC is deleted. A bitmap passed in must therefore not be selected into another DC at the time.
constexpr const char* kSource = "graphics/win32/xlib/bitmap.cpp";
// Together 54 bytes, the least a file must hold before parseBmp reads a field; the last field it
// reads covers bytes 46 to 49.
constexpr size_t kFileHeader = 14, kInfoHeader = 40;
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
// The ternary operation PSDPxax: the brush where the mask is 0, the destination where it is 1.
constexpr DWORD kMaskedBrush = 0x00B8074A;

// The header is kept twice: by itself as an argument of CreateDIBitmap, and at the front of info,
// where the colour table must follow it without a gap.
struct Bmp {
  BITMAPINFOHEADER header;
  std::vector<uint8_t> info;    // header and colour table as CreateDIBitmap reads them
  std::vector<uint8_t> pixels;  // exactly the rows the header names
};

template <class T>
T le(const std::vector<uint8_t>& b, size_t at) {
  T v{};
  gvGetBytes(std::span<const uint8_t>(b), at, ByteOrder::Little, v);
  return v;
}

// The whole file; false when it cannot be opened.
bool readFile(const char* path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!path || !in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The headers, colour table and pixel rows of a BMP file: false for a layout this reader does not
// take or a header that asks for more than the file holds.
bool parseBmp(const std::vector<uint8_t>& f, Bmp& out) {
  if (f.size() < kFileHeader + kInfoHeader || f[0] != 'B' || f[1] != 'M') return false;
  uint32_t offset = le<uint32_t>(f, 10);
  BITMAPINFOHEADER& h = out.header;
  h.biSize = le<uint32_t>(f, 14);
  h.biWidth = le<int32_t>(f, 18);
  h.biHeight = le<int32_t>(f, 22);
  h.biPlanes = le<uint16_t>(f, 26);
  h.biBitCount = le<uint16_t>(f, 28);
  h.biCompression = le<uint32_t>(f, 30);
  h.biClrUsed = le<uint32_t>(f, 46);
  int bpp = h.biBitCount;
  // The size check above keeps f.size() - kFileHeader from wrapping, and this bound on biSize does
  // the same for f.size() - tableAt below.
  if (h.biSize < kInfoHeader || h.biSize > f.size() - kFileHeader || h.biPlanes != 1 ||
      h.biCompression != BI_RGB || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
    return false;
  // A negative height means rows stored from the top down and is accepted; INT32_MIN is refused
  // because it has no positive counterpart in 32 bits.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
  // The table has 2^bpp entries; a file may write fewer (biClrUsed), the rest are black.
  size_t entries = bpp <= 8 ? (size_t{1} << bpp) : 0;
  // With 4 bits a pixel and biClrUsed 5, entries is 16 and written is 5, so 20 bytes are copied
  // and 11 entries stay zero. A biClrUsed of 0 or above the table size means the full table.
  size_t written = h.biClrUsed && h.biClrUsed < entries ? h.biClrUsed : entries;
  size_t tableAt = kFileHeader + h.biSize;
  if (written * 4 > f.size() - tableAt) return false;
  uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16. In 64 bits even
  // the largest width and height at 32 bits a pixel keep stride * rows below 2^64.
  uint64_t stride = (static_cast<uint64_t>(h.biWidth) * static_cast<uint64_t>(bpp) + 31) / 32 * 4;
  if (offset > f.size() || stride * rows > f.size() - offset) return false;
  // A longer header is cut to the plain 40 bytes, and biClrUsed 0 announces the full table built
  // below. tableAt had to be worked out first, since it needs the file's own header size.
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biClrUsed = 0;
  out.info.assign(sizeof(BITMAPINFOHEADER) + entries * 4, 0);
  std::memcpy(out.info.data(), &h, sizeof h);
  std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(tableAt), written * 4,
              out.info.begin() + sizeof(BITMAPINFOHEADER));
  auto from = f.begin() + static_cast<std::ptrdiff_t>(offset);
  out.pixels.assign(from, from + static_cast<std::ptrdiff_t>(stride * rows));
  return true;
}

// A memory DC compatible with dc holding the bitmap; false after the report.
bool memoryWith(HDC dc, HBITMAP bitmap, HDC& memory, HGDIOBJ& previous, int line) {
  // The line comes from the calling function so that the report points there. If SelectObject
  // fails, the result is still true with previous null, and memoryDone is still due.
  memory = CreateCompatibleDC(dc);
  if (!memory) {
    xlApiError(kSource, static_cast<int16_t>(line), "CreateCompatibleDC", GetLastError());
    return false;
  }
  previous = SelectObject(memory, bitmap);
  if (!previous) xlApiError(kSource, static_cast<int16_t>(line), "SelectObject", GetLastError());
  return true;
}

// The bitmap has to leave the DC before the DC is deleted, so that it can be selected elsewhere or
// deleted. A null previous means that nothing was selected.
void memoryDone(HDC memory, HGDIOBJ previous) {
  if (previous) SelectObject(memory, previous);
  DeleteDC(memory);
}

// Blits between two bitmaps through two memory DCs.
void bitmapToBitmap(HDC dc, HBITMAP source, HBITMAP target, int x, int y, int w, int h, int sx, int sy,
                    int line) {
  // Here dc merely sets the format of the two memory DCs. Source and target must be different
  // bitmaps, because GDI lets a bitmap be in one DC at a time.
  HDC from{}, to{};
  HGDIOBJ oldFrom{}, oldTo{};
  if (!memoryWith(dc, source, from, oldFrom, line)) return;
  if (memoryWith(dc, target, to, oldTo, line)) {
    if (!BitBlt(to, x, y, w, h, from, sx, sy, SRCCOPY))
      xlApiError(kSource, static_cast<int16_t>(line), "BitBlt", GetLastError());
    memoryDone(to, oldTo);
  }
  memoryDone(from, oldFrom);
}

// LineTo leaves out its end point: b is painted as the start of the second line, while c stays
// unpainted.
void line3(HDC dc, POINT a, POINT b, POINT c) {
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
  LineTo(dc, c.x, c.y);
}
}  // namespace

// Returns 0 without a report, and with a null bitmap, when the file cannot be read or is refused;
// width and height are then untouched. The caller owns the bitmap.
Status16 xlLoadBitmapFile(HDC dc, const char* path, HBITMAP& bitmap, int32_t& width, int32_t& height) {
  bitmap = HBITMAP{};
  std::vector<uint8_t> file;
  if (!readFile(path, file)) return 0;
  Bmp bmp;
  if (!parseBmp(file, bmp)) return 0;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bmp.info.data());
  bitmap = CreateDIBitmap(dc, &bmp.header, CBM_INIT, bmp.pixels.data(), info, DIB_RGB_COLORS);
  if (!bitmap) XL_REPORT("CreateDIBitmap");
  width = bmp.header.biWidth;
  height = bmp.header.biHeight < 0 ? -bmp.header.biHeight : bmp.header.biHeight;
  return 1;
}

Status16 xlBlitBitmap(HDC dc, HBITMAP bitmap, const RECT& rect) {
  return xlBlitBitmapFrom(dc, bitmap, rect, POINT{0, 0});
}

Status16 xlBlitBitmapFrom(HDC dc, HBITMAP bitmap, const RECT& rect, POINT source) {
  HDC memory{};
  HGDIOBJ previous{};
  if (!memoryWith(dc, bitmap, memory, previous, __LINE__)) return 1;
  if (!BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, source.x, source.y,
              SRCCOPY))
    XL_REPORT("BitBlt");
  memoryDone(memory, previous);
  return 1;
}

// The rectangle gives the size and the place in the bitmap; the DC is read from its origin
// whatever the rectangle's position.
Status16 xlCopyDCToBitmap(HDC dc, HBITMAP bitmap, const RECT& rect) {
  HDC memory{};
  HGDIOBJ previous{};
  if (!memoryWith(dc, bitmap, memory, previous, __LINE__)) return 1;
  if (!BitBlt(memory, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dc, 0, 0, SRCCOPY))
    XL_REPORT("BitBlt");
  memoryDone(memory, previous);
  return 1;
}

// The rectangle lies in the source, and the copy lands at the target's origin; xlCopyBitmapIn is
// the reverse, with the rectangle in the target.
Status16 xlCopyBitmapOut(HDC dc, HBITMAP source, HBITMAP target, const RECT& rect) {
  bitmapToBitmap(dc, source, target, 0, 0, rect.right - rect.left, rect.bottom - rect.top, rect.left, rect.top,
                 __LINE__);
  return 1;
}

Status16 xlCopyBitmapIn(HDC dc, HBITMAP source, HBITMAP target, const RECT& rect) {
  bitmapToBitmap(dc, source, target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0,
                 __LINE__);
  return 1;
}

Status16 xlStretchBitmap(HDC dc, int32_t sourceWidth, int32_t sourceHeight, const RECT& rect, HBITMAP source,
                         HBITMAP& stretched) {
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  stretched = CreateCompatibleBitmap(dc, w, h);
  if (!stretched) {
    XL_REPORT("CreateCompatibleBitmap");
    return 0;
  }
  HDC from{}, to{};
  HGDIOBJ oldFrom{}, oldTo{};
  // Stays FALSE when either memory DC cannot be made, so the status is then 0.
  BOOL ok = FALSE;
  if (memoryWith(dc, source, from, oldFrom, __LINE__)) {
    if (memoryWith(dc, stretched, to, oldTo, __LINE__)) {
      ok = StretchBlt(to, 0, 0, w, h, from, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
      if (!ok) XL_REPORT("StretchBlt");
      memoryDone(to, oldTo);
    }
    memoryDone(from, oldFrom);
  }
  return ok ? 1 : 0;
}

Status16 xlGetBitmapSize(HBITMAP bitmap, int16_t& height, int16_t& width) {
  if (!bitmap) return 0;
  // A failed query that the user continues from gives an empty size, never stack garbage.
  BITMAP b{};
  if (!GetObject(bitmap, sizeof b, &b)) {
    XL_REPORT("GetObject");
    b = BITMAP{};
  }
  height = static_cast<int16_t>(b.bmHeight);
  width = static_cast<int16_t>(b.bmWidth);
  return 1;
}

Status16 xlCreateMonoBitmap(int32_t width, int32_t height, const void* bits, HBITMAP& bitmap) {
  bitmap = CreateBitmap(width, height, 1, 1, bits);
  if (!bitmap) {
    XL_REPORT("CreateBitmap");
    return 0;
  }
  return 1;
}

// The colour format follows dc; a memory DC that still holds its initial bitmap would give a
// monochrome one.
Status16 xlCreateCompatibleBitmap(int32_t width, int32_t height, HDC dc, HBITMAP& bitmap) {
  bitmap = CreateCompatibleBitmap(dc, width, height);
  if (!bitmap) {
    XL_REPORT("CreateCompatiableBitmap");
    return 0;
  }
  return 1;
}

// Opaque text output of no characters fills the rectangle with the background colour, which spares
// creating a brush.
BOOL xlFillRect(HDC dc, const RECT& rect, COLORREF colour) {
  COLORREF old = SetBkColor(dc, colour);
  BOOL r = ExtTextOut(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(dc, old);
  return r;
}

// The picture is reduced to a one-bit mask, which is stamped twice: in the highlight colour one
// pixel down and right, then in the shadow colour in place. The shadow comes second so that it
// covers the highlight where they overlap.
Status16 xlDrawDisabledBitmap(HDC dc, HBITMAP bitmap, const RECT& rect) {
  if (!bitmap) return 0;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  HDC picture = CreateCompatibleDC(HDC{});
  HDC maskDc = CreateCompatibleDC(HDC{});
  HBITMAP mask = CreateBitmap(w > 0 ? w : 1, h > 0 ? h : 1, 1, 1, nullptr);
  if (!picture || !maskDc || !mask) {
    if (!mask) XL_REPORT("CreateBitmap");
    else XL_REPORT("CreateCompatibleDC");
    if (picture) DeleteDC(picture);
    if (maskDc) DeleteDC(maskDc);
    if (mask) DeleteObject(mask);
    return 0;
  }
  HGDIOBJ oldPicture = SelectObject(picture, bitmap);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  // Without initial bits the mask's contents are undefined, so it starts as all background.
  PatBlt(maskDc, 0, 0, w, h, WHITENESS);
  // Copying colour to one bit: pixels of the background colour become 1, all others 0.
  COLORREF oldBk = SetBkColor(picture, kLightGrey);
  BitBlt(maskDc, 0, 0, w, h, picture, 0, 0, SRCCOPY);
  SetBkColor(picture, oldBk);
  // A one-bit source takes the text colour for 0 and the background colour for 1. Black and white
  // turn these into all-zero and all-one pixels, which the bitwise raster operation needs to
  // choose cleanly between brush and destination.
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldTargetBk = SetBkColor(dc, RGB(255, 255, 255));
  HBRUSH light = CreateSolidBrush(highlight);
  HGDIOBJ oldBrush = SelectObject(dc, light);
  // Shifted by 1 and smaller by 2, the highlight stays within the rectangle: for columns 4 to 11
  // it covers 5 to 10.
  BitBlt(dc, rect.left + 1, rect.top + 1, w - 2, h - 2, maskDc, 0, 0, kMaskedBrush);
  HBRUSH dark = CreateSolidBrush(shadow);
  SelectObject(dc, dark);
  BitBlt(dc, rect.left, rect.top, w, h, maskDc, 0, 0, kMaskedBrush);
  SelectObject(dc, oldBrush);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldTargetBk);
  DeleteObject(light);
  DeleteObject(dark);
  SelectObject(picture, oldPicture);
  SelectObject(maskDc, oldMask);
  DeleteDC(picture);
  DeleteDC(maskDc);
  DeleteObject(mask);
  return 1;
}

Status16 xlDraw3dFrame(HDC dc, const RECT& rect, int32_t state) {
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE),
           highlight = GetSysColor(COLOR_BTNHIGHLIGHT), frame = GetSysColor(COLOR_WINDOWFRAME);
  HPEN light = CreatePen(PS_SOLID, 1, highlight), dark = CreatePen(PS_SOLID, 1, shadow);
  xlFillRect(dc, rect, frame);
  RECT in{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  xlFillRect(dc, in, face);
  LONG l = in.left, t = in.top, r = in.right, b = in.bottom;
  if (state == 1) {
    HGDIOBJ old = SelectObject(dc, dark);
    line3(dc, {l, b}, {l, t}, {r, t});
    SelectObject(dc, old);
  } else {
    // From here r and b name the last face pixel instead of the one past it: for a rectangle of 0
    // to 10, r goes from 9 to 8.
    --r;
    --b;
    HGDIOBJ old = SelectObject(dc, light);
    line3(dc, {l, b}, {l, t}, {r, t});
    line3(dc, {l + 1, b}, {l + 1, t + 1}, {r, t + 1});
    SelectObject(dc, old);
    // Drawn after the highlight, the shadow wins the pixels where the edges cross, such as (2, 8)
    // and (7, 2) in a 10 x 10 button.
    old = SelectObject(dc, dark);
    line3(dc, {r, t}, {r, b}, {l, b});
    line3(dc, {r - 1, t + 1}, {r - 1, b - 1}, {l + 1, b - 1});
    SelectObject(dc, old);
  }
  DeleteObject(light);
  DeleteObject(dark);
  return 1;
}

// DrawFocusRect inverts pixels, so a second call with the same rectangle removes the mark.
BOOL xlDrawFocusRect(HDC dc, const RECT& rect) {
  RECT in{rect.left + 5, rect.top + 5, rect.right - 5, rect.bottom - 5};
  return DrawFocusRect(dc, &in);
}

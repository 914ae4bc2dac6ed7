// Raster operations and block transfers, bitmaps and DIBs, single pixels and rectangle fills.
// Between a one-bit and a colour surface the system's rules hold: one bits become the
// destination's background colour and zero bits its text colour; colour pixels equal to the
// source's background colour become one bits, all others zero bits.
#include <algorithm>
#include <cstring>

#include "platform/win32/gdiint.h"

namespace win32 {

// Example: R2_COPYPEN is 13, so v is 12 (binary 1100); bits 3 and 2 add p & d and p & ~d, which
// together are p.
uint32_t rop2(int mode, uint32_t p, uint32_t d) {
  // The mode less one is a truth table over (pen, destination) bits: bit 3 for (1,1) ... bit 0 for (0,0).
  unsigned v = static_cast<unsigned>(mode - 1);
  uint32_t r = 0;
  if (v & 8) r |= p & d;
  if (v & 4) r |= p & ~d;
  if (v & 2) r |= ~p & d;
  if (v & 1) r |= ~p & ~d;
  // The complements above also set the bits beyond the colour, so the mask has to come last;
  // without it the result would not compare equal to a stored colour.
  return r & kWhite;
}

// Example: SRCCOPY is 0x00CC0020, so t is 0xCC with bits 2, 3, 6 and 7 set. Those are the rows in
// which s is one, and their union is s whatever p and d hold.
uint32_t rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  // The third byte is a truth table over (pattern, source, destination): bit 4p+2s+d.
  unsigned t = (rop >> 16) & 0xFF;
  uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(t & (1u << i))) continue;
    uint32_t m = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= m;
  }
  return r & kWhite;
}

// Tiles are anchored at the surface's own (0,0), not at the filled shape, so neighbouring fills
// with the same pattern join without a seam.
uint32_t brushAt(Dc& d, const Surface& s, const GdiObj& b, int x, int y) {
  if (b.brushStyle == BS_PATTERN && b.pattern && b.pattern->w > 0 && b.pattern->h > 0) {
    const Surface& p = *b.pattern;
    // C++ remainders keep the sign of x, hence the second modulo: for x = -3 and a width of 8, -3
    // + 8 gives column 5.
    uint32_t bit = p.get(((x % p.w) + p.w) % p.w, ((y % p.h) + p.h) % p.h);
    if (p.mono) return forSurface(s, d, bit ? resolve(d, d.bk) : resolve(d, d.text));
    return forSurface(s, d, bit);
  }
  return forSurface(s, d, resolve(d, b.colour));
}

// A small handle value is a system colour index plus one and names no object. Its brush is built
// in scratch, so the caller must keep scratch alive as long as it uses the result. A handle of
// another kind gives null.
const GdiObj* brushOf(HBRUSH b, GdiObj& scratch) {
  if (b.id >= 1 && b.id <= COLOR_BTNHIGHLIGHT + 1) {
    scratch = GdiObj{};
    scratch.kind = Kind::Brush;
    scratch.colour = GetSysColor(b.id - 1);
    return &scratch;
  }
  GdiObj* o = object(b);
  return o && o->kind == Kind::Brush ? o : nullptr;
}

namespace {

// The source matters when two table entries that differ only in the s bit disagree; the shift by 2
// lines them up. SRCCOPY (0xCC) gives 0x33, so true; PATCOPY (0xF0) gives 0, so false.
bool usesSource(DWORD rop) {
  unsigned t = (rop >> 16) & 0xFF;
  return (((t >> 2) ^ t) & 0x33) != 0;
}
// The same test for the pattern bit, which has weight 4 in the index, so the halves of the table
// are compared: 0xF0 differs, 0xCC does not.
bool usesPattern(DWORD rop) {
  unsigned t = (rop >> 16) & 0xFF;
  return (((t >> 4) ^ t) & 0x0F) != 0;
}

// The source pixel as the destination sees it.
uint32_t convert(Dc& sd, const Surface& ss, uint32_t v, Dc& dd, const Surface& ds) {
  if (ss.mono && !ds.mono) return v ? resolve(dd, dd.bk) : resolve(dd, dd.text);
  if (!ss.mono && ds.mono) return v == (resolve(sd, sd.bk) & kWhite) ? kWhite : 0;
  return v;
}

// Transfers with the source sampled through a mapping of destination to source coordinates.
template <class Map>
BOOL transfer(HDC dst, int x, int y, int w, int h, HDC src, DWORD rop, Map map) {
  Dc* dd = dc(dst);
  if (!dd) {
    setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Surface* ds = target(*dd);
  if (!ds) return FALSE;
  Dc* sd = nullptr;
  Surface* ss = nullptr;
  // The source handle is looked at only if the operation reads it. PatBlt relies on this when it
  // passes a null source; ss then stays null and map is never called.
  if (usesSource(rop)) {
    sd = dc(src);
    ss = sd ? target(*sd) : nullptr;
    if (!ss) {
      setError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  GdiObj scratch;
  // A missing or hollow brush does not stop the transfer: the pattern counts as 0 and the
  // destination is still written.
  const GdiObj* brush = usesPattern(rop) ? brushOf(dd->brush, scratch) : nullptr;
  bool nullBrush = brush && brush->brushStyle == BS_NULL;
  RECT clip = clipOf(*dd, *ds);
  for (int j = 0; j < h; ++j) {
    int ty = y + j;
    if (ty < clip.top || ty >= clip.bottom) continue;
    for (int i = 0; i < w; ++i) {
      int tx = x + i;
      if (tx < clip.left || tx >= clip.right) continue;
      uint32_t s = 0;
      if (ss) {
        auto [u, v] = map(i, j);
        // A destination pixel whose source lies off the source surface keeps its old value.
        if (!ss->inside(u, v)) continue;
        s = convert(*sd, *ss, ss->get(u, v), *dd, *ds);
      }
      uint32_t p = brush && !nullBrush ? brushAt(*dd, *ds, *brush, tx, ty) : 0;
      ds->put(tx, ty, rop3(rop, p, s, ds->get(tx, ty)));
    }
  }
  return TRUE;
}

// Pixels of a DIB row: colour of pixel x of the row in bits-per-pixel bpp.
uint32_t dibPixel(const BYTE* row, int x, int bpp, const std::vector<uint32_t>& table) {
  // An index past the end of a short colour table reads as black instead of running off the
  // vector.
  auto entry = [&](size_t i) { return i < table.size() ? table[i] : 0u; };
  switch (bpp) {
    // The leftmost pixel is the high bit: x = 10 is in byte 1, shifted down by 5.
    case 1: return entry((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return entry((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8: return entry(row[x]);
    // DIB pixels are stored blue, green, red, so the bytes are taken in reverse for RGB.
    case 24: return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    case 32: return RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
    default: return 0;
  }
}

// Writes DIB scan lines start .. start + lines - 1 into the surface.
int putDib(Dc* d, Surface& s, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!bits || !info) return 0;
  const BITMAPINFOHEADER& hd = info->bmiHeader;
  int bpp = hd.biBitCount;
  // The checks come before the size arithmetic and the table, which count on a known depth and a
  // positive width.
  if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) || hd.biCompression != BI_RGB ||
      hd.biWidth <= 0 || hd.biHeight == 0) {
    setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<uint32_t> table;
  if (bpp <= 8) {
    // A count of zero means a full table, for example 16 entries at 4 bits.
    size_t n = hd.biClrUsed ? hd.biClrUsed : (1u << bpp);
    // The table starts after biSize bytes, so longer header variants work too.
    const BYTE* t = reinterpret_cast<const BYTE*>(info) + hd.biSize;
    Dc scratch;
    for (size_t i = 0; i < n; ++i) {
      // Here the table holds 16-bit indices into the logical palette, not colours. Without a
      // device context they are resolved through a default one.
      if (usage == DIB_PAL_COLORS) {
        WORD idx;
        std::memcpy(&idx, t + i * 2, 2);
        table.push_back(resolve(d ? *d : scratch, PALETTEINDEX(idx)));
      } else {
        table.push_back(RGB(t[i * 4 + 2], t[i * 4 + 1], t[i * 4]));
      }
    }
  }
  int height = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
  // Rows are padded to 32 bits: 10 pixels at 24 bits are 240 bits, which gives 8 words or 32
  // bytes.
  size_t stride = (static_cast<size_t>(hd.biWidth) * static_cast<size_t>(bpp) + 31) / 32 * 4;
  const BYTE* data = static_cast<const BYTE*>(bits);
  Dc plain;
  UINT done = 0;
  for (UINT k = 0; k < lines; ++k) {
    int scan = static_cast<int>(start + k);
    if (scan >= height) break;
    // A positive height means the bottom row comes first: with height 10, scan 0 lands on y = 9.
    // The data pointer advances by k, not by scan, because bits begins with line start.
    int y = hd.biHeight > 0 ? height - 1 - scan : scan;
    const BYTE* row = data + stride * k;
    for (int x = 0; x < hd.biWidth && x < s.w; ++x)
      if (s.inside(x, y)) s.put(x, y, forSurface(s, plain, dibPixel(row, x, bpp, table)));
    // Lines are counted even where the surface is too small to show them; the sum is what
    // SetDIBits returns.
    ++done;
  }
  return static_cast<int>(done);
}

HBITMAP newBitmap(int w, int h, bool mono) {
  // The product is taken in 64 bits, as 65536 by 65536 would not fit an int and could slip under
  // the limit.
  if (int64_t{w} * h > kMaxPixels) {
    setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto o = std::make_unique<GdiObj>();
  o->kind = Kind::Bitmap;
  o->surface = std::make_shared<Surface>();
  o->surface->mono = mono;
  o->surface->resize(w, h, 0);
  return HBITMAP(addObject(std::move(o)));
}

}  // namespace
}  // namespace win32

using namespace win32;

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
  if (failed("BitBlt")) return FALSE;
  return transfer(dst, x, y, width, height, src, rop, [&](int i, int j) { return std::pair{sx + i, sy + j}; });
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw,
                int sh, DWORD rop) {
  if (failed("StretchBlt")) return FALSE;
  // Negative extents mirror; each destination pixel takes the source pixel under its centre.
  bool flipX = (width < 0) != (sw < 0), flipY = (height < 0) != (sh < 0);
  // The flips are settled before the signs are dropped. A negative extent includes its start
  // pixel: x = 10 with width -4 covers 7 to 10, so x becomes 7.
  if (width < 0) {
    x += width + 1;
    width = -width;
  }
  if (height < 0) {
    y += height + 1;
    height = -height;
  }
  if (sw < 0) {
    sx += sw + 1;
    sw = -sw;
  }
  if (sh < 0) {
    sy += sh + 1;
    sh = -sh;
  }
  // The mapping below divides by both extents, so an empty destination has to leave here.
  if (width == 0 || height == 0) return TRUE;
  return transfer(dst, x, y, width, height, src, rop, [&](int i, int j) {
    int ii = flipX ? width - 1 - i : i, jj = flipY ? height - 1 - j : j;
    // Shrinking 4 source pixels to 2 takes columns 1 and 3; stretching 2 to 4 takes 0, 0, 1, 1.
    int u = static_cast<int>((static_cast<int64_t>(2 * ii + 1) * sw) / (2 * static_cast<int64_t>(width)));
    int v = static_cast<int>((static_cast<int64_t>(2 * jj + 1) * sh) / (2 * static_cast<int64_t>(height)));
    return std::pair{sx + u, sy + v};
  });
}

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop) {
  if (failed("PatBlt")) return FALSE;
  if (usesSource(rop)) {
    setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Here the start edge is excluded, unlike in StretchBlt: x = 10 with width -4 covers 6 to 9.
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  return transfer(h, x, y, width, height, nullptr, rop, [](int i, int j) { return std::pair{i, j}; });
}

// The right and bottom edges are not filled, and an empty or inverted rectangle draws nothing but
// still returns 1, as a hollow brush does.
int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  Dc* d = dc(h);
  GdiObj scratch;
  const GdiObj* b = brushOf(brush, scratch);
  if (!d || !rect || !b) return 0;
  Surface* s = target(*d);
  if (!s) return 0;
  if (b->brushStyle == BS_NULL) return 1;
  RECT clip = clipOf(*d, *s);
  for (int y = std::max(rect->top, clip.top); y < std::min(rect->bottom, clip.bottom); ++y)
    for (int x = std::max(rect->left, clip.left); x < std::min(rect->right, clip.right); ++x)
      s->put(x, y, brushAt(*d, *s, *b, x, y));
  return 1;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF colour) {
  Dc* d = dc(h);
  Surface* s = d ? target(*d) : nullptr;
  if (!s) return CLR_INVALID;
  RECT c = clipOf(*d, *s);
  if (x < c.left || y < c.top || x >= c.right || y >= c.bottom) return CLR_INVALID;
  s->put(x, y, forSurface(*s, *d, resolve(*d, colour)));
  // The pixel is read back, so the caller gets the colour actually stored, which can differ from
  // the one asked for on a one-bit surface.
  return s->get(x, y);
}

COLORREF GetPixel(HDC h, int x, int y) {
  Dc* d = dc(h);
  Surface* s = d ? target(*d) : nullptr;
  // Reading is bounded by the surface alone, while SetPixel is bounded by the clip rectangle.
  if (!s || !s->inside(x, y)) return CLR_INVALID;
  return s->get(x, y);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (failed("CreateBitmap")) return nullptr;
  if (width <= 0 || height <= 0 || planes != 1 || bitsPerPixel != 1) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (int64_t{width} * height > kMaxPixels) {
    setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto s = std::make_shared<Surface>();
  s->mono = true;
  s->resize(width, height, 0);
  if (bits) {
    // Each row starts on a 16-bit boundary; the leftmost pixel is the high bit.
    const BYTE* b = static_cast<const BYTE*>(bits);
    // A width of 17 needs two 16-bit units, so 4 bytes a row; DIB rows are padded to 32 bits
    // instead.
    size_t stride = (static_cast<size_t>(width) + 15) / 16 * 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        s->put(x, y, (b[stride * static_cast<size_t>(y) + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1);
  }
  auto o = std::make_unique<GdiObj>();
  o->kind = Kind::Bitmap;
  o->surface = s;
  return HBITMAP(addObject(std::move(o)));
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
  if (failed("CreateCompatibleBitmap")) return nullptr;
  Dc* d = dc(h);
  Surface* s = d ? target(*d) : nullptr;
  if (!s || width < 0 || height < 0) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty size gives a one-pixel monochrome bitmap, as the system does.
  if (width == 0 || height == 0) return newBitmap(1, 1, true);
  // The depth follows the surface the context draws on now, so a context drawing on a one-bit
  // surface yields another one-bit bitmap.
  return newBitmap(width, height, s->mono);
}

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (failed("CreateDIBitmap")) return nullptr;
  Dc* d = dc(h);
  Surface* s = d ? target(*d) : nullptr;
  if (!header || header->biWidth <= 0 || header->biHeight == 0) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP b = newBitmap(header->biWidth, height, s && s->mono);
  if (!b) return b;
  // Without CBM_INIT the bits and info are ignored and the bitmap stays zero-filled.
  if (init & CBM_INIT) {
    GdiObj* o = object(b);
    // The size comes from header but the pixels are laid out by info; putDib drops what does not
    // fit. If no line was written the new bitmap is deleted, so a failure leaves no object behind.
    if (putDib(d, *o->surface, 0, static_cast<UINT>(height), bits, info, usage) == 0) {
      DeleteObject(b);
      return nullptr;
    }
  }
  return b;
}

int SetDIBits(HDC h, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  if (failed("SetDIBits")) return 0;
  GdiObj* o = object(bitmap);
  if (!o || o->kind != Kind::Bitmap) {
    setError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The context may be null, since putDib needs it only to resolve palette indices.
  return putDib(dc(h), *o->surface, start, lines, bits, info, usage);
}

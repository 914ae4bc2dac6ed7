// Shared state of the drawing side: pixel surfaces, the GDI object table and device contexts.
// A surface pixel is a colour reference 0x00BBGGRR; a one-bit surface holds only 0 (black) and
// 0xFFFFFF (white), so that raster operations work on both kinds with the same bit arithmetic.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/internal.h"

namespace win32 {

inline constexpr uint32_t kWhite = 0xFFFFFF;
// No pixel buffer holds more than this: a larger bitmap cannot be made, a larger window keeps
// only this many pixels of its client area.
inline constexpr int64_t kMaxPixels = int64_t{1} << 22;

struct Surface {
  int w = 0, h = 0;
  bool mono = false;
  std::vector<uint32_t> px;
  void resize(int width, int height, uint32_t fill);
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint32_t get(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
  void put(int x, int y, uint32_t c) {
    px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = mono ? (c ? kWhite : 0) : (c & kWhite);
  }
};

enum class Kind { Pen, Brush, Bitmap, Font, Palette, Region };

struct GdiObj {
  Kind kind = Kind::Pen;
  bool stock = false;
  bool doomed = false;  // deleted while selected: freed when the last DC lets it go
  int selections = 0;
  // Pens.
  DWORD penStyle = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
  // Brushes (and the pen's colour for geometric pens).
  UINT brushStyle = BS_SOLID;
  std::shared_ptr<Surface> pattern;
  // Bitmaps.
  std::shared_ptr<Surface> surface;
  // Fonts.
  LOGFONT lf;
  // Palettes.
  std::vector<PALETTEENTRY> entries;
  // Regions.
  RECT rect;
};

struct Dc {
  bool live = false;
  bool memory = false;
  HWND window;  // the window of a window DC; null for the screen
  HBITMAP bitmap;
  HPEN pen;
  HBRUSH brush;
  HFONT font;
  HPALETTE palette;
  bool paletteBackground = false;
  int rop2 = R2_COPYPEN;
  COLORREF text = 0, bk = kWhite;
  int bkMode = OPAQUE;
  int stretch = BLACKONWHITE;
  POINT pos;
  bool clip = false;
  RECT clipRect;
};

// Adds an object to the table (after the stock objects).
HGDIOBJ addObject(std::unique_ptr<GdiObj> o);
GdiObj* object(HGDIOBJ h);
Dc* dc(HDC h);
// The surface a DC draws into (a window's client area is sized on demand); null when none.
Surface* target(Dc& d);
// A window's client surface, sized to its client rectangle.
Surface& windowSurface(HWND h);
// The colour of a reference on this DC (palette indices through its palette).
uint32_t resolve(const Dc& d, COLORREF c);
// A colour as the surface stores it (black or white on a one-bit surface).
uint32_t forSurface(const Surface& s, const Dc& d, uint32_t rgb);
// The clip rectangle of a DC on its surface.
RECT clipOf(Dc& d, const Surface& s);
bool paletteDevice();
// Fonts: the metrics of a font object (null for the DC's default font) and a character's width.
struct FontModel {
  std::string face;
  bool fixed = false;
  bool bold = false;
  int em = 13, leading = 3;
  int height() const { return em + leading; }
};
FontModel fontModel(const GdiObj* font);
int charWidth(const FontModel& f, unsigned char c);
// The font of captions and menu bars: "MS Sans Serif" at a character height of 11, bold for captions.
FontModel systemUiFont(bool bold);
// Draws the text's characters at (x, y) of the surface in colour fg, inside clip, in the way text
// is being drawn (glyphs, blocks or cells), with a transparent background.
void surfaceText(Surface& s, RECT clip, int x, int y, const std::string& text, const FontModel& f, uint32_t fg);
// Raster operations: a drawing mode on pen and destination, a ternary operation on pattern,
// source and destination (bitwise on colour values).
uint32_t rop2(int mode, uint32_t pen, uint32_t dst);
uint32_t rop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst);
// The colour of a brush at a surface point (patterns repeat from the origin).
uint32_t brushAt(Dc& d, const Surface& s, const GdiObj& brush, int x, int y);
// The brush a handle names: a brush object, or a system colour index plus 1.
const GdiObj* brushOf(HBRUSH b, GdiObj& scratch);
// The image of a loaded icon, or null.
const Surface* iconImage(HICON icon, const Surface** mask);
void resetIcons();
// Back to drawing text as glyphs.
void resetText();

}  // namespace win32

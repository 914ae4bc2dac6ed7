// The glyph table of the text routines: DejaVu Sans (proportional faces) and DejaVu Sans Mono
// (fixed faces), each also in bold, rasterised once by platform/win32/glyphgen at every
// character height of the table and fitted into the ink width of each character's cell (see
// fontmetrics.h).
#pragma once

namespace win32 {

inline constexpr int kGlyphFirstEm = 6, kGlyphLastEm = 24;
inline constexpr unsigned char kGlyphFirst = 33, kGlyphLast = 126;

// A glyph covering its whole cell height: bits row by row, the first pixel in the high bit.
struct GlyphImage {
  int width = 0, height = 0;
  const unsigned char* bits = nullptr;
  bool at(int x, int y) const {
    int i = y * width + x;
    return (bits[i >> 3] >> (7 - (i & 7))) & 1;
  }
};

// The glyph of a character (kGlyphFirst..kGlyphLast) of the fixed or proportional design, plain
// or bold, at a character height of kGlyphFirstEm..kGlyphLastEm.
GlyphImage glyphImage(bool fixed, bool bold, int em, unsigned char c);

}  // namespace win32

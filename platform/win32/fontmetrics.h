// The metrics of the font model, shared by the text routines and the glyph table generator:
// character widths scale from a table at a character height of 13 pixels (where the 52 letters of
// a proportional face measure 312 pixels); the cell height adds an internal leading.
#pragma once

namespace win32 {

// Widths at a character height of 13: a-z then A-Z; digits 6, blank 3, others 4.
inline constexpr int kLowerWidths[26] = {6, 6, 5, 6, 6, 3, 6, 6, 2, 2, 5, 2, 8, 6, 6, 6, 6, 3, 5, 3, 6, 5, 8, 5, 5, 5};
inline constexpr int kUpperWidths[26] = {7, 7, 7, 7, 7, 7, 8, 7, 2, 6, 7, 6, 8, 7, 8, 7, 8, 7, 7, 6, 7, 7, 10, 7, 7, 6};

constexpr int leadingFor(int em) { return (em + 2) / 5; }
// The baseline, from the top of the cell.
constexpr int ascentFor(int em) { return leadingFor(em) + (em * 4 + 2) / 5; }

constexpr int cellWidth(bool fixed, int em, unsigned char c) {
  int w = 0;
  if (fixed) {
    w = (em * 8 + 6) / 13;
  } else {
    int base = 4;
    if (c >= 'a' && c <= 'z') base = kLowerWidths[c - 'a'];
    else if (c >= 'A' && c <= 'Z') base = kUpperWidths[c - 'A'];
    else if (c >= '0' && c <= '9') base = 6;
    else if (c == ' ') base = 3;
    w = (base * em + 6) / 13;
  }
  return w < 1 ? 1 : w;
}

// A glyph's ink stays within the cell less its last column, which keeps characters apart.
constexpr int inkWidth(int cell) { return cell > 1 ? cell - 1 : 1; }

}  // namespace win32

// Item encodings resolved once: the checks and the choice of format that TBLENC makes on every
// call are made when the encoding is made, for a caller that fills many rows of one table.
// Encoding through one gives exactly TBLENC's bytes and status.
#pragma once
#include <cstdint>
#include <climits>
#include <cstring>
#include <string_view>
#include <algorithm>

#include "platform/gvbase/field.h"
#include "platform/gvfeat/tablo.h"

struct TblEncoding {
  int32_t offset = 0;     // first byte of the item's columns in the row
  int32_t width = 0;
  int32_t type = 0;
  int32_t decimals = 0;   // numeric items: the decimals printed (0 to the most allowed)
  int32_t status = -1;    // 0 usable; -1 the item lies outside the row (TBLENC's -1)
};

// The encoding of the item in a row of buflen bytes.
TblEncoding tblEncoding(const TblItem& item, int32_t buflen);
// TBLENC through a resolved encoding; row is the start of the row buffer.
void tblEncode(const TblEncoding& e, double value, CText text, int32_t textlen, char* row,
               int32_t& status);
// The same for a value that is a whole number: as tblEncode of double(value).
inline void tblEncodeInt(const TblEncoding& e, int32_t value, char* row, int32_t& status);
// Characters: as tblEncode of text with its whole length.
inline void tblEncodeText(const TblEncoding& e, std::string_view text, char* row, int32_t& status);

// tblEncodeInt and tblEncodeText for the items they do not take themselves.
void tblEncodeIntOther(const TblEncoding& e, int32_t value, char* row, int32_t& status);
void tblEncodeTextOther(const TblEncoding& e, std::string_view text, char* row, int32_t& status);

namespace tblenc {
// Copies n bytes, n at most 32, through fixed-size moves: a field costs no library call.
inline void copyShort(char* d, const char* s, int32_t n) {
  if (n >= 16 && n <= 32) {
    std::memcpy(d, s, 16);
    std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else if (n >= 2 && n < 4) {
    std::memcpy(d, s, 2);
    std::memcpy(d + n - 2, s + n - 2, 2);
  } else if (n == 1) {
    *d = *s;
  }
}
// NULs among the first n bytes become blanks; eight bytes are tested at a time.
inline void blankNuls(char* f, int32_t n) {
  int32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t v = 0;
    std::memcpy(&v, f + k, 8);
    if (((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) == 0) continue;
    for (int32_t j = k; j < k + 8; ++j)
      if (f[j] == '\0') f[j] = ' ';
  }
  for (; k < n; ++k)
    if (f[k] == '\0') f[k] = ' ';
}
// Blanks to pad a field of up to 32 characters from.
inline constexpr char kBlanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
}  // namespace tblenc

inline void tblEncodeInt(const TblEncoding& e, int32_t value, char* row, int32_t& status) {
  char* f = row + e.offset;
  int32_t w = e.width;
  if (e.status == 0 && (e.type == kTblInt || e.type == kTblNum)) {
    // The digits of the whole number, and for decimals the point and zeros: printf's "%.*f",
    // right-justified (or '*' when they do not fit).
    int32_t dec = e.type == kTblNum ? e.decimals : 0;
    uint32_t u = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    int32_t digits = 1;
    for (uint32_t t = u; t >= 10; t /= 10) ++digits;
    int32_t n = digits + (value < 0 ? 1 : 0) + (dec > 0 ? dec + 1 : 0);
    if (n > w) {
      std::memset(f, '*', static_cast<std::size_t>(w));
      status = -2;
      return;
    }
    tblenc::copyShort(f, tblenc::kBlanks, w);  // widths are at most 32
    char* p = f + w;
    if (dec > 0) {
      p -= dec;
      std::memset(p, '0', static_cast<std::size_t>(dec));
      *--p = '.';
    }
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (value < 0) *--p = '-';
    status = 0;
    return;
  }
  if (e.status == 0 && e.type == kTblBin) {
    // Little-endian signed integers of 1, 2 or 4 bytes.
    int32_t lo = w == 1 ? -128 : w == 2 ? -32768 : INT32_MIN;
    int32_t hi = w == 1 ? 127 : w == 2 ? 32767 : INT32_MAX;
    if (value < lo || value > hi) {
      status = -2;
      return;
    }
    uint32_t u = static_cast<uint32_t>(value);
    if (w == 4) {
      for (int32_t k = 0; k < 4; ++k) f[k] = static_cast<char>((u >> (8 * k)) & 0xFF);
    } else {
      f[0] = static_cast<char>(u & 0xFF);
      if (w == 2) f[1] = static_cast<char>((u >> 8) & 0xFF);
    }
    status = 0;
    return;
  }
  tblEncodeIntOther(e, value, row, status);
}

inline void tblEncodeText(const TblEncoding& e, std::string_view text, char* row, int32_t& status) {
  if (e.status == 0 && e.type == kTblChar && e.width <= 32) {
    // Blank-padded, cut at the width, NULs as blanks.
    char* f = row + e.offset;
    int32_t n = static_cast<int32_t>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(e.width)));
    tblenc::copyShort(f, tblenc::kBlanks, e.width);
    tblenc::copyShort(f, text.data(), n);
    tblenc::blankNuls(f, n);
    status = 0;
    return;
  }
  tblEncodeTextOther(e, text, row, status);
}

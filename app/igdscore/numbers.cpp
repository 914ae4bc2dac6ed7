// Number forms of design files: VAX D-floating values, unsigned 32-bit values and Radix-50
// names. The conversions read only the words they are given.
#include <algorithm>
#include <cmath>

#include "app/igdscore/igdscore.h"

// Rebuilds the value from sign, 8-bit exponent (excess 128) and a fraction whose leading 0.5 is
// not stored. For 0x4140 the exponent is 130 and the fraction 0.5 + 64/256 = 0.75, giving 0.75 * 4
// = 3. Fewer than four words give 0, still with result 1.
int32_t VAXDBL(std::span<const uint16_t> words, double& value) {
  value = 0;
  if (words.size() < 4) return 1;
  uint16_t w1 = words[0];
  int sign = (w1 >> 15) & 1;
  int exponent = (w1 >> 7) & 0xFF;
  if (exponent == 0 && sign == 0) return 1;
  double fraction = 0.5 + (w1 & 0x7F) / 256.0 + words[1] / 16777216.0 +
                    words[2] / 1099511627776.0 + words[3] / 72057594037927936.0;
  value = std::ldexp(fraction, exponent - 128);
  if (sign) value = -value;
  return 1;
}

// The cast through uint32_t keeps the bits, so -1 becomes 4294967295.
double U32DBL(int32_t value) { return double(uint32_t(value)); }

// Each word holds three base-40 digits, first character highest: 1683 = 1*1600 + 2*40 + 3 is
// "ABC".
int32_t R50DEC(int32_t count, std::span<uint16_t> words, Text text, int32_t length) {
  auto code = [](uint32_t c) -> char {
    if (c == 0) return ' ';
    if (c <= 26) return char('A' + c - 1);
    if (c == 27) return '$';
    if (c == 28) return '.';
    if (c >= 30 && c <= 39) return char('0' + c - 30);
    return '*';
  };
  // A negative length counts as zero, and characters beyond this room are dropped.
  std::size_t room = std::min<std::size_t>(text.size(), length > 0 ? std::size_t(length) : 0);
  Text out = text.first(room);
  Field::blank(out);
  std::size_t n = std::min<std::size_t>(words.size(), count > 0 ? std::size_t(count) : 0);
  for (std::size_t i = n; i-- > 0;) {
    uint32_t w = words[i];
    char c[3] = {code(w / 1600), code((w % 1600) / 40), code(w % 40)};
    for (std::size_t j = 0; j < 3; ++j)
      if (3 * i + j < room) out[3 * i + j] = c[j];
  }
  return 1;
}

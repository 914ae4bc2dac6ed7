/*
 * Compares two texts byte by byte as unsigned values, so bytes from 128 up sort after the ASCII
 * characters; a width of zero or less makes them equal.
 */
#include "platform/gvbase/collate.h"

int32_t CHRCOL(CText a, CText b, const int32_t& width) {
  for (int32_t i = 0; i < width; ++i) {
    auto k = static_cast<std::size_t>(i);
    auto x = static_cast<unsigned char>(k < a.size() ? a[k] : ' ');
    auto y = static_cast<unsigned char>(k < b.size() ? b[k] : ' ');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

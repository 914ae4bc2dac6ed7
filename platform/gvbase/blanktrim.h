// The length of a text without its trailing blank padding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// How many of the n characters at d remain once trailing blanks are dropped. Records and
// fields are mostly padding, so it is passed eight characters at a time from the end.
inline std::size_t unpaddedLength(const char* d, std::size_t n) {
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  while (n >= 8) {
    uint64_t w = 0;
    std::memcpy(&w, d + n - 8, 8);
    if (w != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && d[n - 1] == ' ') --n;
  return n;
}

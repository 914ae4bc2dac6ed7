// Small BMP files made in code for the reader's tests and the fuzz seeds: an 8-bit file whose
// header fields, table and pixel data can each be set, and the table of damaged variants.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace bmpfixture {

// An 8-bit (or `bits`) BMP of the size with tableBytes of colour table and pixelBytes of data.
inline std::string bmp(int32_t width = 2, int32_t height = 2, uint16_t bits = 8, uint32_t offset = 54 + 1024,
                       size_t tableBytes = 1024, size_t pixelBytes = 8, uint32_t clrUsed = 0) {
  std::string f(54, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  f[0] = 'B';
  f[1] = 'M';
  put(2, static_cast<uint32_t>(54 + tableBytes + pixelBytes), 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, bits, 2);
  put(46, clrUsed, 4);
  f += std::string(tableBytes, '\x7F');
  f += std::string(pixelBytes, '\x01');
  return f;
}

struct Case {
  const char* name;
  std::string bytes;
  int16_t status;  // what the loader answers
};

inline std::vector<Case> cases() {
  return {
      {"whole", bmp(), 1},
      {"short table written", bmp(2, 2, 8, 54 + 16, 16, 8, 4), 1},
      {"table past the end", bmp(2, 2, 8, 54 + 1024, 100, 0), 0},
      {"pixels past the end", bmp(2, 2, 8, 54 + 1024, 1024, 7), 0},
      {"offset past the end", bmp(2, 2, 8, 0x7FFFFFF0u), 0},
      {"huge width", bmp(0x7FFFFFFF, 2), 0},
      {"huge height", bmp(2, 0x7FFFFFFF), 0},
      {"lowest height", bmp(2, INT32_MIN), 0},
      {"zero width", bmp(0, 2), 0},
      {"sixteen bits", bmp(2, 2, 16), 0},
      {"header only", bmp().substr(0, 30), 0},
      {"no signature", "XX" + bmp().substr(2), 0},
      {"empty", "", 0},
  };
}

}  // namespace bmpfixture

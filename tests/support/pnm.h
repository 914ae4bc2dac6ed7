// Pixels of an image file read back through netpbm, for tests that check what was drawn or
// loaded against an independent reader.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/gavtest.h"

struct PnmPicture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0x00BBGGRR, as the window system's colours
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

// The file turned into a PPM by `program FILE | ppmtoppm` (pngtopnm, bmptopnm, cat for a PNM);
// an empty picture when netpbm cannot read it.
inline PnmPicture readThroughNetpbm(const std::string& program, const std::string& file, const TempDir& t) {
  PnmPicture p;
  std::string ppm = t.file("netpbm-read.ppm");
  if (std::system((program + " " + file + " 2>/dev/null | ppmtoppm > " + ppm + " 2>/dev/null").c_str()) != 0) return p;
  std::string b = fileBytes(ppm);
  int maxval = 0, n = 0;
  if (std::sscanf(b.c_str(), "P6 %d %d %d%n", &p.w, &p.h, &maxval, &n) != 3 || maxval != 255) return PnmPicture{};
  size_t at = static_cast<size_t>(n) + 1;
  if (b.size() < at + static_cast<size_t>(p.w * p.h) * 3) return PnmPicture{};
  for (int i = 0; i < p.w * p.h; ++i, at += 3)
    p.px.push_back(static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16);
  return p;
}

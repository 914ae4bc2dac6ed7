// Snapshots of the probes' windows read back through netpbm's pngtopnm: the pixels of a PNG as
// RGB values, addressed in the window or in a client area that starts at (left, top).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

struct Picture {
  int width = 0, height = 0;
  int left = 0, top = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
  // The client pixel (x, y).
  uint32_t client(int x, int y) const { return at(left + x, top + y); }
};

inline bool havePngtopnm() { return std::filesystem::exists("/usr/bin/pngtopnm"); }

// The snapshot through pngtopnm as a binary PPM of depth 255; by default the client area of a
// window with a 4-pixel frame and a 19-pixel caption.
inline Picture readSnapshot(const TempDir& d, const std::string& png, int left = 4, int top = 23) {
  RunResult r = runProgram("/bin/sh", {"-c", "pngtopnm " + png + " > " + png + ".ppm"}, d.path());
  EXPECT_EQ(r.exit, 0) << r.output;
  std::string bytes = fileBytes(d.path() / (png + ".ppm"));
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  Picture p;
  p.left = left;
  p.top = top;
  in >> magic >> p.width >> p.height >> maxval;
  in.get();
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(maxval, 255);
  size_t n = static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3;
  p.rgb.resize(n);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(n));
  EXPECT_EQ(static_cast<size_t>(in.gcount()), n);
  return p;
}

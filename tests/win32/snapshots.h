// Window snapshots of the end-to-end tests read back through netpbm's pngtopnm.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

struct SnapshotPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // 0xRRGGBB of the pixel.
  uint32_t at(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

inline bool havePngtopnm() { return std::filesystem::exists("/usr/bin/pngtopnm"); }

// The PNG in the directory through pngtopnm as a binary PPM of depth 255.
inline SnapshotPicture readSnapshotPicture(const TempDir& d, const std::string& png) {
  RunResult r = runProgram("/bin/sh", {"-c", "pngtopnm " + png + " > " + png + ".ppm"}, d.path());
  EXPECT_EQ(r.exit, 0) << r.output;
  std::string bytes = fileBytes(d.path() / (png + ".ppm"));
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  SnapshotPicture p;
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

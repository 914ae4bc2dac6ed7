// Builder of synthetic CADRG and CIB frames: a NITF 2.0 file of 1536 x 1536 pixels whose
// "RPFHDR" and "RPFIMG" records and RPF sections (compression 131, display parameters 137,
// mask 138, spatial data 140, coverage 130) sit at the positions RPF readers expect.
#pragma once
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace nitffix {

struct RpfFixture {
  int product = 2;                       // 1 CIB, 2 CADRG
  std::string iid;                       // default "CADRG" or "CIB"
  std::string irep = "MONO";
  // The 12-bit code of subframe a, code row, code column.
  std::function<int(int a, int row, int col)> code = [](int a, int row, int col) {
    return (a * 113 + row * 37 + col) % 4096;
  };
  // Value j (colour index) of record v of lookup table t.
  std::function<int(int t, int v, int j)> lookup = [](int t, int v, int j) { return (v + 7 * t + j) % 216; };
  int colours = 216;
  // Colour record k: red, green, blue, a fourth byte.
  std::function<std::array<int, 4>(int k)> colour = [](int k) {
    return std::array<int, 4>{k, 255 - k, k / 2, 9};
  };
  bool masks = true;                      // write a mask subsection with a subframe mask table
  std::set<int> absent;                   // subframes marked 0xFFFFFFFF
  int transparent = -1;                   // transparent output pixel code, -1 for none
  bool littleEndian = false;              // endian indicator 1 in "RPFHDR"
  bool badAggregate = false;              // aggregate length one more than the sum
  std::array<double, 12> coverage = {45.0, 10.0, 44.0, 10.0, 45.0, 11.0, 44.0, 11.0, 100.0, 100.0,
                                     1.0 / 1536, 1.0 / 1536};
};

// The frame file's bytes; a mask table stores subframes in reverse order so that its offsets matter.
std::string rpfFrame(const RpfFixture& fixture);
// Offset of the spatial data subsection (component 140) in the file rpfFrame builds.
long rpfSpatialOffset(const RpfFixture& fixture);

}  // namespace nitffix

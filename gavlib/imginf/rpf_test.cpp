// RPF frames built by the synthetic frame builder: sections, CADRG and CIB rows, masks,
// transparency and the frames the reader refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/tooltest.h"
#include "tests/nitf/rpfbuild.h"
#include "tests/support/gavtest.h"

namespace {
using nitffix::RpfFixture;
using imginftest::have;
using imginftest::capture;

// Checks the frame reader against synthetic frames whose contents are known from the fixture that
// built them. Frame writes the fixture to a file, opens it and runs rpfRead, keeping the result in
// rc for the test to judge. The function expected computes a sample from the fixture's own code,
// lookup and colour functions, and expectRow compares a decoded row with it. A test must change
// the fixture before it constructs a Frame, since the constructor writes the file.
struct Frame {
  NitfFileHeader h;
  NitfImageSubheader sub;
  RpfFrame fr;
  int rc = -1;
  Frame(const std::string& path, const RpfFixture& fixture) {
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before nitfReadFile opens it.
    std::ofstream(path, std::ios::binary) << nitffix::rpfFrame(fixture);
    if (nitfReadFile(path.c_str(), "rb", &h) < 0) return;
    rc = rpfRead(&h, &sub, &fr, fixture.product);
  }
  ~Frame() {
    rpfFree(&fr);
    nitfFreeImageHeader(&sub);
    if (h.file) nitfCloseFile(&h);
  }
};

// The sample the RPF model gives for row r, column x and colour byte b of a fixture.
int expected(const RpfFixture& s, int r, int x, int b) {
  // Row 300, column 260 fall in subframe 6 * 1 + 1 = 7; there they use code row 11, code column 1,
  // lookup table 0 and position 0.
  int a = 6 * (r / 256) + x / 256;
  if (s.absent.count(a)) return 0;
  int index = s.lookup(r % 4, s.code(a, (r / 4) % 64, (x % 256) / 4), x % 4);
  if (s.transparent >= 0 && index == s.transparent) return 0;
  return s.colour(index)[std::size_t(b)];
}

void expectRow(Frame& f, const RpfFixture& s, int r, const BandSelection& sel, const std::string& what) {
  // Filled with 0x55 so that samples the reader leaves unwritten show up, above all where zero is
  // expected.
  std::vector<unsigned char> buf(3 * kRpfRowSamples, 0x55);
  ASSERT_EQ(cadrgReadRow(f.h.file, &f.fr, r, sel, buf), 0) << what;
  // Reports stop after three mismatches, so a row that is wrong throughout does not flood the log.
  int bad = 0;
  for (int k = 0; k < sel.count; ++k)
    for (int x = 0; x < kRpfRowSamples; ++x)
      if (buf[std::size_t(k * kRpfRowSamples + x)] != expected(s, r, x, sel.band[std::size_t(k)]) && bad++ < 3)
        ADD_FAILURE() << what << " row " << r << " plane " << k << " col " << x;
}

TEST(Rpf, ReadsTheSections) {
  TempDir t;
  RpfFixture s;
  Frame f(t.file("a.ntf"), s);
  ASSERT_EQ(f.rc, 0);
  EXPECT_EQ(f.fr.headerRead, 1);
  // The blanks that pad a field are kept: 12 characters here, 15 in the next check.
  EXPECT_STREQ(f.fr.fileName.data(), "FRAME.ON1   ");
  EXPECT_STREQ(f.fr.specNumber.data(), "MIL-C-89038    ");
  EXPECT_EQ(f.fr.locations.size(), 5u);
  EXPECT_DOUBLE_EQ(f.fr.coverage[0], 45.0);
  EXPECT_DOUBLE_EQ(f.fr.coverage[1], 10.0);
  EXPECT_DOUBLE_EQ(f.fr.coverage[11], 1.0 / 1536);
  ASSERT_EQ(f.fr.lookups.size(), 4u);
  // 2^12 records, one for each value a 12-bit code can take.
  EXPECT_EQ(f.fr.lookups[3].data.size(), 4096u);
  ASSERT_EQ(f.fr.colours.size(), 1u);
  EXPECT_EQ(f.fr.colours[0].colours[10][1], 245);
  // Histogram records in native 32-bit units.
  uint32_t hist[2];
  std::memcpy(hist, f.fr.colours[0].histograms[10].data(), 8);
  EXPECT_EQ(hist[0], 10u);
  EXPECT_EQ(hist[1], 1010u);
  EXPECT_EQ(f.fr.subframesEW, 6);
  EXPECT_EQ(f.fr.subframeMask.size(), 36u);
  EXPECT_EQ(f.fr.imageRows, 1536u);
  EXPECT_EQ(f.fr.codeBitLength, 12);
}

TEST(Rpf, CadrgRowsFollowCodeRowsLookupTablesAndSubframeRows) {
  TempDir t;
  RpfFixture s;
  Frame f(t.file("a.ntf"), s);
  ASSERT_EQ(f.rc, 0);
  BandSelection rgb{{0, 1, 2}, 3}, bgr{{2, 1, 0}, 3}, green{{1, 0, 0}, 1};
  // Row 5 moves to code row 1 and lookup table 1, row 256 to the next subframe row, and row 1535
  // to the last one, with code row 63 and table 3.
  for (int r : {0, 5, 256, 1535}) expectRow(f, s, r, rgb, "rgb");
  expectRow(f, s, 5, bgr, "bgr");
  expectRow(f, s, 700, green, "green");
  // Blue in plane 0 with the selection 2, 1, 0.
  std::vector<unsigned char> buf(3 * kRpfRowSamples);
  ASSERT_EQ(cadrgReadRow(f.h.file, &f.fr, 0, bgr, buf), 0);
  EXPECT_EQ(buf[0], s.colour(s.lookup(0, s.code(0, 0, 0), 0))[2]);
  // Out of range rows and short buffers.
  EXPECT_EQ(cadrgReadRow(f.h.file, &f.fr, 1536, rgb, buf), -1);
  EXPECT_EQ(cadrgReadRow(f.h.file, &f.fr, -1, rgb, buf), -1);
  EXPECT_EQ(cadrgReadRow(f.h.file, &f.fr, 0, rgb, std::span(buf).first(1536)), -1);
}

TEST(Rpf, MaskedSubframesGiveZerosAndTransparentCodeZeroes) {
  TempDir t;
  RpfFixture s;
  // Subframe 7 covers rows 256 to 511 and columns 256 to 511, which is why row 300 and those
  // columns are checked below.
  s.absent = {7};
  s.transparent = 200;
  Frame f(t.file("a.ntf"), s);
  ASSERT_EQ(f.rc, 0);
  EXPECT_EQ(f.fr.transparentCode, 200);
  BandSelection rgb{{0, 1, 2}, 3};
  std::vector<unsigned char> buf(3 * kRpfRowSamples, 0x55);
  ASSERT_EQ(cadrgReadRow(f.h.file, &f.fr, 300, rgb, buf), 0);
  for (int k = 0; k < 3; ++k)
    for (int x = 256; x < 512; ++x) ASSERT_EQ(buf[std::size_t(k * kRpfRowSamples + x)], 0) << k << " " << x;
  // Without this count the comparison could pass on rows where index 200 does not occur, leaving
  // transparency untested.
  int transparent = 0;
  for (int r : {0, 1, 2, 3, 300})
    for (int x = 0; x < kRpfRowSamples; ++x) {
      int a = 6 * (r / 256) + x / 256;
      if (!s.absent.count(a) && s.lookup(r % 4, s.code(a, (r / 4) % 64, (x % 256) / 4), x % 4) == 200) ++transparent;
    }
  EXPECT_GT(transparent, 0);  // the fixture does reach index 200
  for (int r : {0, 1, 2, 3, 300}) expectRow(f, s, r, rgb, "transparent");
}

TEST(Rpf, WithoutMasksSubframesFollowInRowOrder) {
  TempDir t;
  RpfFixture s;
  s.masks = false;
  // Two known codes side by side give the bytes AB CD EF, which pins down the packing as well as
  // the place. The other codes vary with subframe, row and column.
  s.code = [](int a, int row, int col) {
    if (a == 7 && row == 0 && col == 0) return 0xABC;
    if (a == 7 && row == 0 && col == 1) return 0xDEF;
    return (a * 113 + row * 37 + col) % 4096;
  };
  std::string p = t.file("a.ntf");
  Frame f(p, s);
  ASSERT_EQ(f.rc, 0);
  EXPECT_TRUE(f.fr.subframeMask.empty());
  std::string bytes = fileBytes(p);
  // 7 * 6144 = 43008 is the start of subframe 7 when the subframes are stored in order.
  std::size_t at = std::size_t(nitffix::rpfSpatialOffset(s)) + 43008;
  ASSERT_GT(bytes.size(), at + 3);
  EXPECT_EQ(static_cast<unsigned char>(bytes[at]), 0xAB);
  EXPECT_EQ(static_cast<unsigned char>(bytes[at + 1]), 0xCD);
  EXPECT_EQ(static_cast<unsigned char>(bytes[at + 2]), 0xEF);
  BandSelection rgb{{0, 1, 2}, 3};
  expectRow(f, s, 256, rgb, "no mask");
  expectRow(f, s, 1000, rgb, "no mask");
}

TEST(Rpf, CibRowsAreGreyValues) {
  TempDir t;
  RpfFixture s;
  s.product = 1;
  s.absent = {0};
  // The other bytes are 1, 2 and 3, so taking the wrong byte of a record gives a value that
  // differs from 255 - k for k below 252.
  s.colour = [](int k) { return std::array<int, 4>{255 - k, 1, 2, 3}; };
  Frame f(t.file("c.ntf"), s);
  ASSERT_EQ(f.rc, 0);
  EXPECT_EQ(f.fr.subframeTables, 36);
  std::vector<unsigned char> buf(kRpfRowSamples, 0x55);
  for (int r : {0, 5, 256}) {
    ASSERT_EQ(cibReadRow(f.h.file, &f.fr, r, buf), 0);
    for (int x = 0; x < kRpfRowSamples; ++x) ASSERT_EQ(buf[std::size_t(x)], expected(s, r, x, 0)) << r << " " << x;
  }
}

TEST(Rpf, RefusedFrames) {
  struct Case {
    const char* what;
    std::function<void(RpfFixture&)> change;
    int open, row;  // rpfRead, then a row read when the frame opens
  } cases[] = {
      {"little-endian RPFHDR", [](RpfFixture& s) { s.littleEndian = true; }, -1, 0},
      {"lengths do not add up", [](RpfFixture& s) { s.badAggregate = true; }, -1, 0},
      {"colour index past the colour table", [](RpfFixture& s) { s.colours = 100; }, 0, -1},
  };
  for (auto& c : cases) {
    TempDir t;
    RpfFixture s;
    c.change(s);
    Frame f(t.file("x.ntf"), s);
    EXPECT_EQ(f.rc, c.open) << c.what;
    if (f.rc == 0) {
      std::vector<unsigned char> buf(3 * kRpfRowSamples);
      BandSelection rgb{{0, 1, 2}, 3};
      // The short colour table is noticed when a row needs a missing colour, not on opening, so
      // that case expects 0 and then -1.
      EXPECT_EQ(cadrgReadRow(f.h.file, &f.fr, 0, rgb, buf), c.row) << c.what;
    }
  }
  // A band byte past the colour record.
  TempDir t;
  RpfFixture s;
  Frame f(t.file("b.ntf"), s);
  ASSERT_EQ(f.rc, 0);
  std::vector<unsigned char> buf(3 * kRpfRowSamples);
  // A fixture colour has four bytes, 0 to 3, so band 4 is the first one past the record.
  EXPECT_EQ(cadrgReadRow(f.h.file, &f.fr, 0, BandSelection{{4, 0, 0}, 1}, buf), -1);
}

// An outside reader checks the builder itself, as a mistake shared by the builder and the reader
// under test would pass the other tests.
TEST(Rpf, GdalReadsTheSyntheticFrames) {
  if (!have("gdalinfo")) GTEST_SKIP() << "gdal-bin (gdalinfo) is not installed";
  for (int product : {1, 2}) {
    TempDir t;
    RpfFixture s;
    s.product = product;
    std::string p = t.file("f.ntf");
    std::ofstream(p, std::ios::binary) << nitffix::rpfFrame(s);
    std::string info = capture("gdalinfo " + p + " 2>&1");
    EXPECT_NE(info.find("Size is 1536, 1536"), std::string::npos) << info;
  }
}

}  // namespace

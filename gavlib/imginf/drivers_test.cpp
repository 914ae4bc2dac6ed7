// The CIB, CADRG and NITF drivers through the driver table: identification, the records their
// opens fill, rows, and the raw copy of multi-block JPEG images.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gavlib/imginf/drivers.h"
#include "gavlib/imginf/imginf.h"
#include "tests/nitf/jpegblock.h"
#include "tests/nitf/nitfbuild.h"
#include "tests/nitf/rpfbuild.h"
#include "tests/support/gavtest.h"

namespace {
using nitffix::Fields;
using nitffix::num;

// Exercises the three drivers by building small NITF and RPF files in a temporary directory and
// running them through the driver table. The helpers turn a changed subheader and sample bytes
// into a complete file, and the tests compare identification, open records and rows with values
// worked out from the fixtures. Since the drivers share one open image, each successful open is
// closed before the next one. The JPEG test also redirects TMP, so that it can inspect the raw
// copies.
void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The change runs on the subheader before the file is assembled. Without data the image is filled
// with rows x cols bytes of value 7, which suits one 8-bit band; other layouts pass their own
// data.
std::string plainNitf(int rows, int cols, const std::function<void(Fields&)>& change = {}, std::string data = {}) {
  Fields img = nitffix::imageSubheader(rows, cols);
  if (change) change(img);
  if (data.empty()) data.assign(std::size_t(rows * cols), char(7));
  return nitffix::build(nitffix::fileHeader(), img, data);
}

const ImageDriver& driver(int32_t id) { return *imgDriverById(id); }

TEST(ImageDrivers, Identification) {
  TempDir t;
  write(t.file("plain.ntf"), plainNitf(4, 4));
  nitffix::RpfFixture cib;
  cib.product = 1;
  write(t.file("frame.i41"), nitffix::rpfFrame(cib));
  write(t.file("frame.ON1"), nitffix::rpfFrame(nitffix::RpfFixture{}));
  std::string found;
  // Without extension the file is found as path.ntf.
  EXPECT_EQ(driver(kImgNitf).identify(t.file("plain").c_str(), found), 1);
  EXPECT_EQ(found, t.file("plain.ntf"));
  EXPECT_EQ(imgProbeDrivers(t.file("plain").c_str(), found), kImgNitf);
  // Expected answer of each driver, then of the probe. Each existing file is claimed by exactly
  // one driver, and a missing file gives 0 throughout.
  struct Case {
    std::string file;
    int cib, cadrg, nitf, probe;
  } cases[] = {
      {"frame.i41", 1, 0, 0, kImgCib},
      {"frame.ON1", 0, 1, 0, kImgCadrg},
      {"plain.ntf", 0, 0, 1, kImgNitf},
      {"missing", 0, 0, 0, 0},
  };
  for (auto& c : cases) {
    std::string p = t.file(c.file);
    EXPECT_EQ(driver(kImgCib).identify(p.c_str(), found), c.cib) << c.file;
    EXPECT_EQ(driver(kImgCadrg).identify(p.c_str(), found), c.cadrg) << c.file;
    EXPECT_EQ(driver(kImgNitf).identify(p.c_str(), found), c.nitf) << c.file;
    EXPECT_EQ(imgProbeDrivers(p.c_str(), found), c.probe) << c.file;
  }
  EXPECT_DOUBLE_EQ(dmsToDegrees(293000), 29.5);
  EXPECT_DOUBLE_EQ(dmsToDegrees(-1003036), -(100 + 30 / 60.0 + 36 / 3600.0));
}

TEST(ImageDrivers, NitfOpenRecords) {
  // x and y are corner 1, w and h the corner distance divided by columns and rows. In the
  // south-west case 20.5W to 19.5W over 20 columns and 10S to 10.5S over 10 rows both give 0.05.
  // The two cases with unusable coordinates expect a successful open with 0, 0, 1, 1.
  struct Case {
    const char* what;
    int rows, cols;
    std::function<void(Fields&)> change;
    double x, y, w, h;
    int bands, depth;
  } cases[] = {
      {"IGEOLO 30N 45E to 29N 46E", 1000, 1000,
       [](Fields& i) { i.set("IGEOLO", "300000N0450000E300000N0460000E290000N0460000E290000N0450000E"); }, 45, 30,
       0.001, 0.001, 1, 8},
      {"south-west degrees", 10, 20,
       [](Fields& i) { i.set("IGEOLO", "100000S0203000W100000S0193000W103000S0193000W103000S0203000W"); }, -20.5, -10,
       0.05, 0.05, 1, 8},
      {"ICORDS U", 10, 10, [](Fields& i) { i.set("ICORDS", "U"); }, 0, 0, 1, 1, 1, 8},
      {"IGEOLO off its format", 10, 10, [](Fields& i) { i.set("IGEOLO", std::string(60, 'x')); }, 0, 0, 1, 1, 1, 8},
      {"RGB/LUT", 2, 4,
       [](Fields& i) {
         // LUTD1 is anchored on NELUT1, so NELUT1 has to be inserted first. Three tables of 2
         // entries make the 6 bytes.
         i.set("IREP", "RGB/LUT ").set("NLUTS1", "3").insertAfter("NLUTS1", "NELUT1", "00002");
         i.insertAfter("NELUT1", "LUTD1", std::string("\x01\x02\x03\x04\x05\x06", 6));
       },
       10, 45, 1.0 / 4, 1.0 / 2, 3, 8},
  };
  for (auto& c : cases) {
    TempDir t;
    std::string p = t.file("i.ntf");
    write(p, plainNitf(c.rows, c.cols, c.change));
    ImageDriverInfo info;
    // Band 1 is selected in each case, yet RGB/LUT still expects 3 bands, because the record
    // describes the image and not the selection.
    ASSERT_EQ(driver(kImgNitf).open(p.c_str(), 1, 0, 0, 0, info), 0) << c.what;
    EXPECT_NEAR(info.ulx, c.x, 1e-9) << c.what;
    EXPECT_NEAR(info.uly, c.y, 1e-9) << c.what;
    EXPECT_NEAR(info.pixelWidth, c.w, 1e-9) << c.what;
    EXPECT_NEAR(info.pixelHeight, c.h, 1e-9) << c.what;
    EXPECT_EQ(info.bands, c.bands) << c.what;
    EXPECT_EQ(info.depth, c.depth) << c.what;
    EXPECT_EQ(info.type, kImgNitf);
    EXPECT_EQ(info.rows, c.rows);
    EXPECT_EQ(info.columns, c.cols);
    // nitfOpen does not assign colourMap, so 0 is what initialisation leaves.
    EXPECT_EQ(info.colourMap, 0);
    EXPECT_EQ(driver(kImgNitf).close(), 0) << c.what;
  }
}

TEST(ImageDrivers, NitfPolarCorners) {
  TempDir t;
  std::string p = t.file("n.ntf");
  // Corner 1 is 85N 0E and corner 3 is 80N 90E, so in degrees the width is 90 / 10 = 9.
  write(p, plainNitf(10, 10, [](Fields& i) {
          i.set("IGEOLO", "850000N0000000E850000N0900000E800000N0900000E800000N0000000E");
        }));
  ImageDriverInfo info;
  ASSERT_EQ(driver(kImgNitf).open(p.c_str(), 0, 0, 0, 0, info), 0);
  // Corner 3 at 80N exactly is not polar: degrees.
  EXPECT_NEAR(info.uly, 85, 1e-9);
  EXPECT_NEAR(info.pixelWidth, 9.0, 1e-9);
  ASSERT_EQ(driver(kImgNitf).close(), 0);
  // North polar: corner 3 above 80N.
  write(p, plainNitf(10, 10, [](Fields& i) {
          // Corner 1 at 85N 0E maps to (0, -5R) and corner 3 at 81N 90E to (9R, 0). Over 10 pixels
          // that is 9R / 10 wide and (-5R - 0) / 10 high, hence the negative height.
          i.set("IGEOLO", "850000N0000000E850000N0900000E810000N0900000E810000N0000000E");
        }));
  ASSERT_EQ(driver(kImgNitf).open(p.c_str(), 0, 0, 0, 0, info), 0);
  const double R = 111217.77777777778;
  EXPECT_NEAR(info.ulx, 0, 1e-6);
  EXPECT_NEAR(info.uly, -R * 5, 1e-6);
  EXPECT_NEAR(info.pixelWidth, R * 9 / 10, 1e-6);
  EXPECT_NEAR(info.pixelHeight, -R * 5 / 10, 1e-6);
  ASSERT_EQ(driver(kImgNitf).close(), 0);
  // South polar: corner 1 below 80S.
  write(p, plainNitf(10, 10, [](Fields& i) {
          // Corner 1 at 85S 90E maps to (5R, 0) and corner 3 at 70S 0E to (0, 20R), so both pixel
          // sizes are negative. Corner 3 lies outside the polar limit but is projected all the
          // same, as corner 1 alone decides.
          i.set("IGEOLO", "850000S0900000E850000S0900000E700000S0000000E700000S0000000E");
        }));
  ASSERT_EQ(driver(kImgNitf).open(p.c_str(), 0, 0, 0, 0, info), 0);
  EXPECT_NEAR(info.ulx, R * 5, 1e-6);
  EXPECT_NEAR(info.uly, 0, 1e-6);
  EXPECT_NEAR(info.pixelWidth, -R * 5 / 10, 1e-6);
  EXPECT_NEAR(info.pixelHeight, -R * 20 / 10, 1e-6);
  ASSERT_EQ(driver(kImgNitf).close(), 0);
}

TEST(ImageDrivers, TwelveBitSamplesAreScaledByAbpp) {
  TempDir t;
  std::string p = t.file("d.ntf");
  // 1 x 4 samples of 12 bits, MSB first: 0x7FF, 0x008, 0x400, 0x123.
  std::string data = {char(0x7F), char(0xF0), char(0x08), char(0x40), char(0x01), char(0x23)};
  // NBPP sets how the samples are packed, 4 x 12 bits in 6 bytes, while ABPP sets the scaling: 11
  // - 8 = 3 bits to the right, a division by 8.
  write(p, plainNitf(1, 4, [](Fields& i) { i.set("NBPP", "12").set("ABPP", "11"); }, data));
  ImageDriverInfo info;
  ASSERT_EQ(driver(kImgNitf).open(p.c_str(), 0, 0, 0, 0, info), 0);
  EXPECT_EQ(info.depth, 16);
  // Room for three bands; with one band selected only the first 4 x 2 = 8 bytes are compared.
  std::vector<unsigned char> buf(3 * 4 * 2);
  ASSERT_EQ(driver(kImgNitf).read(0, buf), 0);
  std::vector<uint16_t> got(4);
  std::memcpy(got.data(), buf.data(), 8);
  // The expected values are 255, 1, 128 and 36; the last shows that the fraction of 291 / 8 is
  // dropped.
  EXPECT_EQ(got, (std::vector<uint16_t>{0x7FF / 8, 0x008 / 8, 0x400 / 8, 0x123 / 8}));
  ASSERT_EQ(driver(kImgNitf).close(), 0);
}

TEST(ImageDrivers, JpegImages) {
  TempDir t, tmp;
  // A gentle gradient loses little in JPEG coding, so a small tolerance is enough. In band 0 it
  // peaks at 40 + 93 + 62 = 195 for a 32 x 32 image, so the mask never wraps it.
  auto smooth = [](int k, int y, int x) { return (40 + 3 * x + 2 * y + 50 * k) & 0xff; };
  // C3 with 12 bits per pixel cannot be opened.
  std::string p12 = t.file("j12.ntf");
  // The block itself is not what fails: nitfOpen refuses any NBPP other than 8 before it starts
  // the decoder.
  write(p12, plainNitf(16, 16, [](Fields& i) {
          i.set("IC", "C3").insertAfter("IC", "COMRAT", "00.0").set("NBPP", "12").set("ABPP", "12");
        }, nitffix::jpegBlock(16, 16, 1, smooth)));
  ImageDriverInfo info;
  EXPECT_EQ(driver(kImgNitf).open(p12.c_str(), 0, 0, 0, 0, info), -1);
  // A 2 x 2 block image is decoded once per process into its raw copy under TMP.
  std::string data;
  // Blocks are stored row by row. Each is drawn with its offset in the whole image, so the four
  // join into one gradient and a misplaced block would show up.
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 2; ++bx)
      data += nitffix::jpegBlock(16, 16, 1, [&](int k, int y, int x) { return smooth(k, by * 16 + y, bx * 16 + x); });
  std::string p = t.file("j4.ntf");
  write(p, plainNitf(32, 32, [](Fields& i) {
          i.set("IC", "C3").insertAfter("IC", "COMRAT", "00.0").set("NBPR", "0002").set("NBPC", "0002");
          i.set("NPPBH", "0016").set("NPPBV", "0016");
        }, data));
  const char* old = std::getenv("TMP");
  // The value is copied because setenv may invalidate the text getenv returned; afterwards old
  // only tells whether TMP was set at all.
  std::string saved = old ? old : "";
  ::setenv("TMP", tmp.path().c_str(), 1);
  auto copies = [&] {
    std::vector<std::filesystem::path> v;
    for (auto& e : std::filesystem::directory_iterator(tmp.path())) v.push_back(e.path());
    return v;
  };
  std::vector<unsigned char> row(3 * 32);
  ASSERT_EQ(driver(kImgNitf).open(p.c_str(), 0, 0, 0, 0, info), 0);
  // Row 20 lies in the lower pair of blocks and its 32 columns cross both of them.
  ASSERT_EQ(driver(kImgNitf).read(20, row), 0);
  for (int c = 0; c < 32; ++c) EXPECT_NEAR(row[std::size_t(c)], smooth(0, 20, c), 6) << c;
  ASSERT_EQ(driver(kImgNitf).close(), 0);
  // Taken after the close, which shows that closing leaves the copy in place.
  auto first = copies();
  ASSERT_EQ(first.size(), 1u);
  struct stat st;
  ASSERT_EQ(::stat(first[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Spoil the copy: a second open reads it as it is, without decoding again.
  {
    std::fstream f(first[0], std::ios::in | std::ios::out | std::ios::binary);
    // The copy holds one byte per sample in rows of 32, so this is row 20, column 0. The true
    // value there is 80, far enough from 1 to tell a reread from a new decoding.
    f.seekp(20 * 32);
    f.put(char(1));
  }
  ASSERT_EQ(driver(kImgNitf).open(p.c_str(), 0, 0, 0, 0, info), 0);
  ASSERT_EQ(driver(kImgNitf).read(20, row), 0);
  EXPECT_EQ(row[0], 1);
  ASSERT_EQ(driver(kImgNitf).close(), 0);
  EXPECT_EQ(copies().size(), 1u);
  // The same file name in another directory keeps its own copy.
  std::filesystem::create_directory(t.path() / "other");
  std::string q = t.file("other/j4.ntf");
  std::filesystem::copy_file(p, q);
  ASSERT_EQ(driver(kImgNitf).open(q.c_str(), 0, 0, 0, 0, info), 0);
  ASSERT_EQ(driver(kImgNitf).read(20, row), 0);
  // Had the copy been looked up by file name alone, the spoiled 1 would come back here.
  EXPECT_NEAR(row[0], smooth(0, 20, 0), 6);
  ASSERT_EQ(driver(kImgNitf).close(), 0);
  EXPECT_EQ(copies().size(), 2u);
  // TMP is put back as it was, including the case of not being set, for whatever runs later in
  // this process.
  if (old)
    ::setenv("TMP", saved.c_str(), 1);
  else
    ::unsetenv("TMP");
}

TEST(ImageDrivers, CadrgAndCibOpenAndRead) {
  TempDir t;
  nitffix::RpfFixture s;
  s.irep = "RGB/LUT";
  std::string p = t.file("f.ON1");
  write(p, nitffix::rpfFrame(s));
  ImageDriverInfo info;
  // The RPF reading follows the driver opened, not the last identification.
  std::string found;
  nitffix::RpfFixture cs;
  cs.product = 1;
  write(t.file("f.I41"), nitffix::rpfFrame(cs));
  // Identification leaves rpfProduct at 1, the CIB product; the CADRG open that follows must not
  // be misled by it.
  driver(kImgCib).identify(t.file("f.I41").c_str(), found);
  ASSERT_EQ(driver(kImgCadrg).open(p.c_str(), 0, 0, 0, 0, info), 0);
  EXPECT_EQ(info.type, kImgCadrg);
  EXPECT_EQ(info.depth, 8);
  EXPECT_EQ(info.bands, 3);
  EXPECT_EQ(info.rows, 1536);
  EXPECT_DOUBLE_EQ(info.ulx, 10.0);
  EXPECT_DOUBLE_EQ(info.uly, 45.0);
  EXPECT_DOUBLE_EQ(info.pixelWidth, 1.0 / 1536);
  // The row buffer holds one plane of kRpfRowSamples per selected band, so the second colour
  // component starts at kRpfRowSamples.
  std::vector<unsigned char> buf(3 * kRpfRowSamples);
  ASSERT_EQ(driver(kImgCadrg).read(0, buf), 0);
  // The expected colour is computed from the fixture's own code and lookup tables, independently
  // of the driver.
  int index = s.lookup(0, s.code(0, 0, 0), 0);
  EXPECT_EQ(buf[0], s.colour(index)[0]);
  EXPECT_EQ(buf[kRpfRowSamples], s.colour(index)[1]);
  ASSERT_EQ(driver(kImgCadrg).close(), 0);
  // One band chosen.
  ASSERT_EQ(driver(kImgCadrg).open(p.c_str(), 3, 0, 0, 0, info), 0);
  ASSERT_EQ(driver(kImgCadrg).read(0, buf), 0);
  // Band 3 is component 2 of the colour, and as the only selected band it lands in the first
  // plane.
  EXPECT_EQ(buf[0], s.colour(index)[2]);
  ASSERT_EQ(driver(kImgCadrg).close(), 0);
  // Intervals 0 give pixel size 1.0.
  s.coverage[10] = s.coverage[11] = 0;
  write(p, nitffix::rpfFrame(s));
  ASSERT_EQ(driver(kImgCadrg).open(p.c_str(), 0, 0, 0, 0, info), 0);
  EXPECT_DOUBLE_EQ(info.pixelWidth, 1.0);
  EXPECT_DOUBLE_EQ(info.pixelHeight, 1.0);
  ASSERT_EQ(driver(kImgCadrg).close(), 0);
  // CIB: one band of grey values.
  ASSERT_EQ(driver(kImgCib).open(t.file("f.I41").c_str(), 0, 1, 2, 3, info), 0);
  EXPECT_EQ(info.type, kImgCib);
  // The open was given the triple 1, 2, 3, which cibOpen ignores.
  EXPECT_EQ(info.bands, 1);
  ASSERT_EQ(driver(kImgCib).read(0, buf), 0);
  EXPECT_EQ(buf[0], cs.colour(cs.lookup(0, cs.code(0, 0, 0), 0))[0]);
  ASSERT_EQ(driver(kImgCib).close(), 0);
  // A file that is not a frame opens nothing.
  write(t.file("plain.ntf"), plainNitf(4, 4));
  // This file opens and its subheader can be read, so the refusal comes from rpfRead; the next one
  // already fails at opening the file.
  EXPECT_EQ(driver(kImgCadrg).open(t.file("plain.ntf").c_str(), 0, 0, 0, 0, info), -1);
  EXPECT_EQ(driver(kImgCadrg).open(t.file("none").c_str(), 0, 0, 0, 0, info), -1);
}

}  // namespace

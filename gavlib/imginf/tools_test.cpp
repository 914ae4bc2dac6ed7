// Fixtures written by independent tools (GDAL, netpbm) identify and read as those tools say.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/tooltest.h"
#include "tests/support/gavtest.h"

namespace {
using imginftest::have;
using imginftest::capture;
// The output goes to /dev/null, so the exit status is all that comes back; 0 is the success the
// tests assert.
int run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }
// A 20 x 10 three-band byte image as a PGM/PPM source for the tools.
std::string makePpm(const TempDir& t) {
  // The file stays inside the temporary directory of the caller, so the path is usable only while
  // that TempDir lives.
  std::string p = t.file("src.ppm");
  std::ofstream f(p, std::ios::binary);
  f << "P6\n20 10\n255\n";
  // 200 pixels make up 20 x 10. Samples wrap at a byte: pixel 100 is 100, 155 and 300 - 256 = 44.
  // The first sample differs in each pixel, so the image has 200 distinct colours, which the Sun
  // raster test counts on.
  for (int i = 0; i < 200; ++i) f << char(i) << char(255 - i) << char(i * 3);
  return p;
}
// The status of imgIdentifyName is dropped: type starts at 0, so a name nothing recognises shows
// up as a wrong code in the comparison.
int32_t identify(const std::string& path, std::string& found) {
  int32_t type = 0;
  imgIdentifyName(path.c_str(), found, type);
  return type;
}
}  // namespace

// Expected codes are positions in kNames of types.cpp: 7 TIFF, 14 BMP, 3 ERDAS, 8 BIL, 9 BIP, 11
// BSQ.
TEST(ImageTools, GdalFormatsIdentifyAndRead) {
  if (!have("gdal_translate") || !have("gdalinfo")) GTEST_SKIP() << "gdal-bin (gdal_translate) is not installed";
  TempDir t;
  std::string src = makePpm(t), found;
  ASSERT_EQ(run("gdal_translate -of GTiff " + src + " " + t.file("g.tif")), 0);
  EXPECT_EQ(identify(t.file("g.tif"), found), 7);
  // The name without its extension must lead to the same file and code.
  EXPECT_EQ(identify(t.file("g"), found), 7);

  ASSERT_EQ(run("gdal_translate -of BMP " + src + " " + t.file("b.bmp")), 0);
  EXPECT_EQ(identify(t.file("b.bmp"), found), 14);
  int32_t bands = 0;
  EXPECT_EQ(bmpIdentify(t.file("b.bmp").c_str(), bands), 14);
  EXPECT_EQ(bands, 3);
  std::FILE* f = std::fopen(t.file("b.bmp").c_str(), "rb");
  BmpHeader h;
  bmpReadHeader(f, 0x4949, h);
  std::fclose(f);
  EXPECT_EQ(h.width, 20);
  EXPECT_EQ(h.height, 10);
  // The header gives the three bands as planes of 8 bits each, not as one plane of 24 bits.
  EXPECT_EQ(h.planes, 3);
  EXPECT_EQ(h.bitCount, 8);

  ASSERT_EQ(run("gdal_translate -of LAN " + src + " " + t.file("e.lan")), 0);
  EXPECT_EQ(identify(t.file("e.lan"), found), 3);
  ErdasHeader eh;
  ASSERT_EQ(erdasReadHeader(t.file("e.lan").c_str(), eh), 1);
  std::string info = capture("gdalinfo " + t.file("e.lan"));
  EXPECT_NE(info.find("Size is 20, 10"), std::string::npos);
  EXPECT_EQ(int32_t(eh.columns), 20);
  EXPECT_EQ(int32_t(eh.rows), 10);
  EXPECT_EQ(eh.bands, 3);
  EXPECT_EQ(eh.packType, 0);
  // The raw bytes keep the file's own signature, so a reader can still tell this kind of header
  // after decoding.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(eh.raw.data()), 6), "HEAD74");
  std::smatch m;
  // Group 1 is the width of a pixel and group 2 its height; just the width is compared, which
  // avoids the sign gdalinfo may put on the height.
  ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pixel Size = \(([-0-9.]+),([-0-9.]+)\))")));
  EXPECT_FLOAT_EQ(eh.pixelWidth, std::stof(m[1].str()));

  ASSERT_EQ(run("gdal_translate -of EHdr " + src + " " + t.file("h.bil")), 0);
  // The colour file is found through the image's path with .clr in place of .bil. It has two
  // lines, and the map reader must answer 2.
  writeLines(t.file("h.clr"), {"0 1 2 3", "1 4 5 6"});
  EXPECT_EQ(identify(t.file("h.bil"), found), 8);
  BilHeader bh;
  ASSERT_EQ(bilReadHeader(t.file("h.bil").c_str(), bh), 1);
  EXPECT_EQ(bh.ncols, 20);
  EXPECT_EQ(bh.nrows, 10);
  EXPECT_EQ(bh.nbands, 3);
  EXPECT_EQ(bh.layout, 8);
  std::vector<unsigned char> r, g, b;
  int32_t lo, hi;
  EXPECT_EQ(bilReadColorMap(t.file("h.bil").c_str(), r, g, b, lo, hi), 2);

  // ENVI raw data with a header of this library's layout reads; ENVI's own header does not.
  for (auto [interleave, ext, code] : {std::tuple{"BIP", ".bip", 9}, std::tuple{"BSQ", ".bsq", 11}}) {
    // Both rounds share v.hdr. In the second one gdal_translate puts ENVI's header back over the
    // LAYOUT header written by the first, and the -1 and 0 expected below depend on that.
    std::string raw = t.file(std::string("v") + ext);
    ASSERT_EQ(run("gdal_translate -of ENVI -co INTERLEAVE=" + std::string(interleave) + " " + src + " " + raw), 0);
    EXPECT_EQ(identify(raw, found), code) << interleave;
    // ENVI's "key = value" lines hold none of the keywords: nothing is taken from them.
    BilHeader vh;
    // Status 1 does not mean that a layout was found; a caller has to look at layout, which stays
    // -1 here.
    EXPECT_EQ(bilReadHeader(raw.c_str(), vh), 1) << interleave;
    EXPECT_EQ(vh.layout, -1) << interleave;
    EXPECT_EQ(vh.nrows, 0) << interleave;
    EXPECT_EQ(vh.ncols, 0) << interleave;
    // This replaces ENVI's header beside the same raw data, so the next read differs by the header
    // alone.
    writeLines(t.file("v.hdr"), {"BYTEORDER I", std::string("LAYOUT ") + interleave, "NROWS 10", "NCOLS 20",
                                 "NBANDS 3", "NBITS 8"});
    ASSERT_EQ(bilReadHeader(raw.c_str(), vh), 1);
    EXPECT_EQ(vh.layout, code);
    EXPECT_EQ(vh.ncols, 20);
  }
}

// The opposite direction: the header is written by this library and judged by GDAL.
TEST(ImageTools, BmpWrittenHereReadsWithGdal) {
  if (!have("gdalinfo")) GTEST_SKIP() << "gdal-bin (gdalinfo) is not installed";
  TempDir t;
  std::string p = t.file("w.bmp");
  std::FILE* f = std::fopen(p.c_str(), "wb");
  BmpHeader h;
  h.width = 13;
  h.height = 7;
  h.planes = 3;
  // The pixel rows are written straight after the header through the same stream, so the header
  // call must come first and leave the position at its end.
  ASSERT_EQ(bmpWriteHeader(f, 0x4949, h), 0);
  std::vector<unsigned char> rows(40 * 7, 0x40);  // 13 * 3 = 39 bytes a row, padded to 40
  std::fwrite(rows.data(), 1, rows.size(), f);
  std::fclose(f);
  std::string info = capture("gdalinfo " + p);
  EXPECT_NE(info.find("Size is 13, 7"), std::string::npos) << info;
  EXPECT_NE(info.find("Band 3"), std::string::npos) << info;
}

TEST(ImageTools, NetpbmSunRasters) {
  if (!have("pnmtorast")) GTEST_SKIP() << "netpbm (pnmtorast) is not installed";
  TempDir t;
  std::string src = makePpm(t), found;
  for (auto [flag, type] : {std::pair{"-standard", 1}, std::pair{"-rle", 2}}) {
    std::string out = t.file("s.ras");
    // run() cannot be used here: it sends standard output to /dev/null, and pnmtorast delivers the
    // raster there.
    ASSERT_EQ(std::system(("pnmtorast " + std::string(flag) + " " + src + " > " + out + " 2>/dev/null").c_str()), 0);
    // Both encodings identify as code 2, SUNRASTER; the encoding itself shows only in the header's
    // type, 1 for -standard and 2 for -rle.
    EXPECT_EQ(identify(out, found), 2) << flag;
    SunRasterHeader h;
    ASSERT_EQ(sunReadHeader(out.c_str(), h), 1);
    EXPECT_EQ(h.width, 20);
    EXPECT_EQ(h.height, 10);
    // 200 colours fit a colour map: netpbm writes 8-bit samples with an RGB map.
    EXPECT_EQ(h.depth, 8);
    EXPECT_EQ(h.type, type) << flag;
    EXPECT_EQ(h.mapType, 1);
    // The map holds equally long red, green and blue parts, so 200 colours need at least 600
    // bytes.
    EXPECT_EQ(h.mapLength % 3, 0);
    EXPECT_GE(h.mapLength, 3 * 200);
  }
}

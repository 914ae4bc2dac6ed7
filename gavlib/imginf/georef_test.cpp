// Georeference and per-type answers: transforms from TIFF tags, world files (8.3 names read
// first), the extent box and cell size, the held-transform table, and sizes, bands and
// extents against gdalinfo for files that GDAL writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/tooltest.h"
#include "tests/support/gavtest.h"

namespace {
using imginftest::have;
using imginftest::capture;
// True only when the command ends with status 0; its output is thrown away.
bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// One extra TIFF field: the raw bytes of its values and, kept apart from their size, the number of
// elements.
struct Tag {
  uint16_t tag, type;
  std::vector<unsigned char> data;
  int32_t count;
};
// Copies the values byte for byte in the host's order; count is the number of values, which
// rational has to correct afterwards.
template <typename T>
Tag field(uint16_t tag, uint16_t type, std::vector<T> values) {
  Tag t{tag, type, std::vector<unsigned char>(values.size() * sizeof(T)), int32_t(values.size())};
  std::memcpy(t.data.data(), values.data(), t.data.size());
  return t;
}
// The closing NUL belongs to the count, as TIFF requires for text: "5 0 0" has 5 characters and
// count 6.
Tag ascii(uint16_t tag, const std::string& s) {
  Tag t{tag, kTifAscii, std::vector<unsigned char>(s.begin(), s.end()), int32_t(s.size() + 1)};
  t.data.push_back(0);
  return t;
}
Tag rational(uint16_t tag, uint32_t n, uint32_t d) {
  Tag t = field<uint32_t>(tag, kTifRational, {n, d});
  t.count = 1;  // one element of two words
  return t;
}
Tag doubles(uint16_t tag, std::vector<double> v) { return field<double>(tag, kTifDouble, v); }

// A 4 x 3 (columns x rows) one-strip grey TIFF with the extra fields.
void writeTiff(const std::string& path, const std::vector<Tag>& extra, int rows = 3, int cols = 4) {
  std::FILE* f = std::fopen(path.c_str(), "wb+");
  // 0x4949 is the "II" mark of a little-endian TIFF and 42 the format's fixed number.
  TiffHandle* h = tifOpen(f, 0x4949, 42, 1);
  TiffDirectory* d = tifNewDirectory(h, uint16_t(10 + extra.size()));
  tifSetTag(h, d, 256, kTifShort, 1, uint32_t(cols));
  tifSetTag(h, d, 257, kTifShort, 1, uint32_t(rows));
  tifSetTag(h, d, 258, kTifShort, 1, 8);
  tifSetTag(h, d, 262, kTifShort, 1, 1);
  // A single short is put together from its two bytes, low byte first: 32773 is stored as 05 80
  // and becomes 5 | 0x80 << 8. Everything else goes in as a block of bytes.
  for (const Tag& t : extra)
    if (t.data.size() <= 4 && t.type == kTifShort)
      tifSetTag(h, d, t.tag, t.type, 1, t.data[0] | (t.data[1] << 8));
    else
      tifPutField(h, d, t.tag, t.type, -1, t.data, t.count, 2);
  // One byte a pixel, all with the value 9; the default size gives 12 bytes.
  std::vector<unsigned char> pixels(std::size_t(rows * cols), 9);
  // Tag 273 (strip offsets) is first put in with a zero, and the later call under the same tag
  // passes the pixels. Tag 279 holds the strip's byte count.
  uint32_t zero = 0, bytes = uint32_t(pixels.size());
  tifPutField(h, d, 273, kTifLong, -1, std::span(reinterpret_cast<const unsigned char*>(&zero), 4), 1, 2);
  tifSetTag(h, d, 279, kTifLong, 1, bytes);
  tifPutField(h, d, 273, kTifLong, 0, pixels, int32_t(pixels.size()), 5);
  tifClose(h, 1);
}

// Names n1 to n29 fill the held table in HeldTransformTable; 16 bytes hold the letter, any int and
// the NUL.
std::string heldName(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "n%d", i);
  return b;
}

// The -7 values are a mark: an element that tiffTransform leaves unwritten shows up in the
// comparison that follows.
ImageTransform transformOf(const std::string& path) {
  ImageTransform t{-7, -7, -7, -7, -7, -7};
  EXPECT_EQ(tiffTransform(path.c_str(), t), 1) << path;
  return t;
}
}  // namespace

// Each case writes a TIFF with a different set of tags and checks which of them decides the
// transform. The order shown is text, then matrix or tiepoint with scale, then resolution, then
// pixel units.
TEST(ImageGeoreference, TiffTransformSources) {
  TempDir t;
  // The tiepoint sets pixel 0, 0 at map position 1000, 2000, and the scale gives cells of 10 by
  // 10, so the two together yield 10 0 0 -10 1000 2000.
  const std::vector<double> tie = {0, 0, 0, 1000, 2000, 0}, scale = {10, 10, 0};
  // Worked values: the tiepoint at pixel 2, 1 without a scale gives cell sizes of 0 and the origin
  // 1000 - 2, 2000 + 1. The matrix is stored by rows, so 2, 0.5, 100 are A, B, C and 0.25, -3, 200
  // are D, E, F, and the tiepoint beside it changes nothing. Resolutions 2 and 4 become cells of
  // 0.5 and 0.25, with the position 10, 20 giving 10, -20.
  struct Case {
    const char* name;
    std::vector<Tag> tags;
    ImageTransform want;  // A, D, B, E, C, F
  } cases[] = {
      // The world-file text comes before the GeoTIFF tags.
      {"text", {ascii(34442, "5 0 0 -5 300 400"), doubles(33922, tie), doubles(33550, scale)}, {5, 0, 0, -5, 300, 400}},
      // Fewer than six numbers in the text: it counts as absent.
      {"shorttext", {ascii(34442, "5 0 0"), doubles(33922, tie), doubles(33550, scale)}, {10, 0, 0, -10, 1000, 2000}},
      {"tiepoint", {doubles(33922, tie), doubles(33550, scale)}, {10, 0, 0, -10, 1000, 2000}},
      {"tieonly", {doubles(33922, {2, 1, 0, 1000, 2000, 0})}, {0, 0, 0, 0, 998, 2001}},
      {"scaleonly", {doubles(33550, {3, 4, 0})}, {3, 0, 0, -4, 0, 0}},
      {"matrix",
       {doubles(34264, {2, 0.5, 0, 100, 0.25, -3, 0, 200, 0, 0, 0, 0, 0, 0, 0, 1}), doubles(33922, tie)},
       {2, 0.25, 0.5, -3, 100, 200}},
      {"xres", {rational(282, 300, 1)}, {1.0 / 300, 0, 0, -1.0 / 300, 0, 0}},
      {"xyres", {rational(282, 2, 1), rational(283, 4, 1), rational(286, 10, 1), rational(287, 20, 1)},
       {0.5, 0, 0, -0.25, 10, -20}},
      {"none", {}, {1, 0, 0, -1, 0, 2}},
  };
  for (const Case& c : cases) {
    std::string p = t.file(std::string(c.name) + ".tif");
    writeTiff(p, c.tags);
    ImageTransform got = transformOf(p);
    // The tolerance covers rounding in values such as 1/300, which have no exact double.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[std::size_t(i)], c.want[std::size_t(i)], 1e-12) << c.name << " " << i;
  }
  ImageTransform x{};
  // A file that can't be opened gives -1, not the pixel-unit transform that "none" gets.
  EXPECT_EQ(tiffTransform(t.file("missing.tif").c_str(), x), -1);
  int32_t bands = 0, rows = 0, cols = 0;
  // The bare file from the loop is used again here, so these checks must come after it.
  EXPECT_EQ(tiffBands(t.file("none.tif").c_str(), bands), 1);
  EXPECT_EQ(bands, 1);  // no SamplesPerPixel
  EXPECT_EQ(tiffSize(t.file("none.tif").c_str(), rows, cols), 1);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(cols, 4);
}

// Compression is answered with 1 and a name, with 0 for none, or with -1 for a scheme that gets no
// answer, here code 7. The depth stays 8 throughout, since writeTiff fixes the bits per sample.
TEST(ImageGeoreference, TiffCompressionAndDepth) {
  TempDir t;
  // Group 4 data (code 4) counts as compressed on its own, but as 0 when tag 293 holds 2. The
  // palette case has 768 entries, three colours for each of 256 values.
  struct Case {
    const char* name;
    std::vector<Tag> tags;
    int32_t compression;
    const char* text;
    int32_t depth;
    int32_t colourMap;
  } cases[] = {
      {"plain", {}, 0, "", 8, 0},
      {"g4", {field<uint16_t>(259, kTifShort, {4}), field<uint16_t>(293, kTifShort, {2})}, 0, "", 8, 0},
      {"g4opt0", {field<uint16_t>(259, kTifShort, {4})}, 1, "TIFF-4", 8, 0},
      {"lzw", {field<uint16_t>(259, kTifShort, {5})}, 1, "TIFF-5", 8, 0},
      {"packbits", {field<uint16_t>(259, kTifShort, {32773})}, 1, "Pack-Bits", 8, 0},
      {"jpeg7", {field<uint16_t>(259, kTifShort, {7})}, -1, "", 8, 0},
      {"palette", {field<uint16_t>(320, kTifShort, std::vector<uint16_t>(768, 1))}, 0, "", 8, 1},
  };
  for (const Case& c : cases) {
    std::string p = t.file(std::string(c.name) + ".tif");
    writeTiff(p, c.tags);
    std::string name;
    EXPECT_EQ(imgCompression(kImgTiff, p.c_str(), name), c.compression) << c.name;
    // The name is compared only when a compression is reported; for 0 and -1 it isn't looked at.
    if (c.compression == 1) {
      EXPECT_EQ(name, c.text) << c.name;
    }
    int32_t depth = 0;
    EXPECT_EQ(imgDepth(kImgTiff, p.c_str(), depth), c.depth) << c.name;
    EXPECT_EQ(imgColormapFlag(kImgTiff, p.c_str()), c.colourMap) << c.name;
  }
  // Both files were written by the loop above.
  EXPECT_EQ(tiffIsLzw(t.file("lzw.tif").c_str()), 1);
  EXPECT_EQ(tiffIsLzw(t.file("plain.tif").c_str()), 0);
  // Three samples of 8 bits give depth 8; of 16 bits the query fails.
  for (uint16_t bits : {uint16_t{8}, uint16_t{16}}) {
    std::string q = t.file("bits" + std::to_string(bits) + ".tif");
    // Built by hand because writeTiff sets tag 258 to a single value, and this test needs three.
    // No pixels are put in, as the depth query is the only reader.
    std::FILE* f = std::fopen(q.c_str(), "wb+");
    TiffHandle* h = tifOpen(f, 0x4949, 42, 1);
    TiffDirectory* d = tifNewDirectory(h, 8);
    tifSetTag(h, d, 256, kTifShort, 1, 2);
    tifSetTag(h, d, 257, kTifShort, 1, 2);
    const uint16_t bps[3] = {bits, bits, bits};
    // Three shorts make 6 bytes; the element count passed after them is 3, not 6.
    tifPutField(h, d, 258, kTifShort, -1, std::span(reinterpret_cast<const unsigned char*>(bps), 6), 3, 2);
    tifClose(h, 1);
    int32_t depth = 0;
    EXPECT_EQ(imgDepth(kImgTiff, q.c_str(), depth), bits == 8 ? 8 : -1) << bits;
  }
}

// Follows one image through its possible world files, then checks boxes, cell sizes, the rotation
// limit and what worldWrite puts out. The steps depend on files written or removed just before
// them.
TEST(ImageGeoreference, WorldFilesBoxesAndCells) {
  TempDir t;
  std::string img = t.file("image.tif");
  // The image's own tags say cells of 10 at 1000, 2000, while image.tfw says cells of 2 at 51, 99,
  // so the result tells which source was read.
  writeTiff(img, {doubles(33922, {0, 0, 0, 1000, 2000, 0}), doubles(33550, {10, 10, 0})});
  // image.tifw holding five numbers: the shortened name is read first, and succeeds.
  writeLines(t.file("image.tifw"), {"1", "0", "0", "-1", "7"});
  writeLines(t.file("image.tfw"), {"2", "0", "0", "-2", "51", "99"});
  ImageTransform tr{};
  ASSERT_EQ(imgReadWorldFile(img.c_str(), tr), 1);
  EXPECT_EQ(tr, (ImageTransform{2, 0, 0, -2, 51, 99}));
  // With only the five numbers the reader fails and the TIFF's own georeference is taken.
  std::remove(t.file("image.tfw").c_str());
  EXPECT_EQ(imgReadWorldFile(img.c_str(), tr), -1);
  // The failed read isn't an error for imgTransform: it goes on to the TIFF tags.
  ASSERT_EQ(imgTransform(kImgTiff, img.c_str(), tr), 1);
  EXPECT_EQ(tr, (ImageTransform{10, 0, 0, -10, 1000, 2000}));

  // Box and cell size of a 3-row 4-column image with the default transform.
  std::remove(t.file("image.tifw").c_str());
  std::string plain = t.file("plain.tif");
  writeTiff(plain, {});
  std::array<double, 4> box{};
  ASSERT_EQ(imgExtent(kImgTiff, plain.c_str(), box), 1);
  // Pixel centres run from 0 to 3 in x and from 2 down to 0 in y; half a pixel on each side gives
  // -0.5 to 3.5 and -0.5 to 2.5.
  EXPECT_EQ(box, (std::array<double, 4>{-0.5, -0.5, 3.5, 2.5}));
  double dx = 0, dy = 0;
  ASSERT_EQ(imgCellSize(kImgTiff, plain.c_str(), dx, dy), 1);
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, 1);
  // The limit is about 0.001, applied to B and D without their sign: 0.0005 stays below it, while
  // 0.002 and -0.002 are over it.
  EXPECT_EQ(imgIsRotated({1, 0, 0.0005, -1, 0, 0}), 0);
  EXPECT_EQ(imgIsRotated({1, 0, 0.002, -1, 0, 0}), 1);
  EXPECT_EQ(imgIsRotated({1, -0.002, 0, -1, 0, 0}), 1);
  ImageTransform d{};
  imgDefaultTransform(3, d);
  EXPECT_EQ(d, (ImageTransform{1, 0, 0, -1, 0, 2}));
  // The direct calculation must agree with the box that imgExtent found by way of the file.
  EXPECT_EQ(imgBoxFromTransform(3, 4, d, box), 1);
  EXPECT_EQ(box, (std::array<double, 4>{-0.5, -0.5, 3.5, 2.5}));

  // worldWrite: path + "w" (no 8.3 workspaces here), "%35.14f \n" lines.
  ASSERT_EQ(worldWrite(plain.c_str(), {30, 0, 0, -30, 500015, 4000985}), 1);
  std::string w = fileBytes(t.file("plain.tifw"));
  // The number takes 17 characters in a field of 35, so 18 spaces come before it; the space and
  // line feed after it make 37 bytes a line.
  EXPECT_EQ(w.substr(0, 37), std::string(18, ' ') + "30.00000000000000 \n");
  EXPECT_EQ(w.size(), 6u * 37u);
  // The text is read back to the same doubles, which shows that the writer and reader agree on the
  // order of the six values.
  ASSERT_EQ(imgReadWorldFile(plain.c_str(), tr), 1);
  EXPECT_EQ(tr, (ImageTransform{30, 0, 0, -30, 500015, 4000985}));
  // The directory doesn't exist, so the file can't be created.
  EXPECT_EQ(worldWrite(t.file("no/such/dir/x.tif").c_str(), tr), -1);
  int32_t status = 0;
  IMGWWF(kImgTiff, Chars<128>(plain), {1, 0, 0, -1, 5, 6}, status);
  EXPECT_EQ(status, 0);
  // The field has room for 200 characters, but a name of 129 is one over the limit and is refused
  // before any file is written.
  IMGWWF(kImgTiff, Chars<200>(std::string(129, 'x')), tr, status);
  EXPECT_EQ(status, -1);
}

// Runs the table through holding, releasing, filling, replacing and deleting, each step building
// on the one before. It needs an empty table at the start, since the counts below fill exactly 30
// places.
TEST(ImageGeoreference, HeldTransformTable) {
  TempDir t;
  std::string plain = t.file("held.tif");
  writeTiff(plain, {});
  Chars<128> name(plain);
  ImageTransform held{5, 0, 0, -5, 100, 200}, got{};
  // Both start at -1 so that a 0 afterwards must have come from the calls.
  int32_t status = -1, found = -1;
  IMGEPP(name, held, status);
  EXPECT_EQ(status, 0);
  // The held transform comes before the image's own.
  IMGWLD(kImgTiff, name, got, status);
  EXPECT_EQ(got, held);
  std::array<double, 4> box{};
  IMGBOX(kImgTiff, name, box, status);
  // The size 4 x 3 comes from the file and the transform from the table: x runs from 100 - 2.5 to
  // 100 + 17.5, y from 200 - 12.5 to 200 + 2.5.
  EXPECT_EQ(box, (std::array<double, 4>{97.5, 187.5, 117.5, 202.5}));
  // Once released, the name is no longer found, and IMGWLD reads the image's own pixel-unit
  // transform again.
  IMGEPR(name);
  IMGEPH(name, got, found);
  EXPECT_EQ(found, 0);
  IMGWLD(kImgTiff, name, got, status);
  EXPECT_EQ(got, (ImageTransform{1, 0, 0, -1, 0, 2}));
  IMGEPP(name, held, status);  // reuses the released entry
  IMGEPH(name, got, found);
  EXPECT_EQ(found, 1);
  // The image's name and these 29 make 30 entries, which is the whole table.
  for (int i = 1; i < 30; ++i) {
    IMGEPP(Chars<128>(heldName(i)), {double(i), 0, 0, -1, 0, 0}, status);
    EXPECT_EQ(status, 0);
  }
  IMGEPP(Chars<128>("one more"), held, status);
  EXPECT_EQ(status, 1);  // the table is full: nothing changes
  IMGEPH(Chars<128>("one more"), got, found);
  EXPECT_EQ(found, 0);
  IMGEPP(Chars<128>("n7"), {77, 0, 0, -1, 0, 0}, status);  // a name present is replaced
  EXPECT_EQ(status, 0);
  IMGEPH(Chars<128>("n7"), got, found);
  EXPECT_EQ(got[0], 77);
  // Deleting makes room, unlike releasing: n29 must still be found after moving down one place,
  // and "one more", refused before, now fits.
  IMGEPD(Chars<128>("n3"));  // later entries move down
  IMGEPH(Chars<128>("n3"), got, found);
  EXPECT_EQ(found, 0);
  IMGEPH(Chars<128>("n29"), got, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(got[0], 29);
  IMGEPP(Chars<128>("one more"), held, status);
  EXPECT_EQ(status, 0);
}

// Has GDAL write one small image in several formats and compares size, band count and, where
// extent is set, box and cell size with what gdalinfo prints. It is skipped without the two tools.
TEST(ImageGeoreference, SizesAndExtentsAgreeWithGdal) {
  if (!have("gdal_translate") || !have("gdalinfo")) GTEST_SKIP() << "gdal-bin (gdal_translate) is not installed";
  TempDir t;
  std::string src = t.file("src.ppm");
  {
    // The inner block closes the stream, so the file is complete on disk before gdal_translate
    // reads it.
    std::ofstream f(src, std::ios::binary);
    f << "P6\n20 10\n255\n";
    // 200 pixels of three bytes match the 20 x 10 header; values over 255 simply wrap.
    for (int i = 0; i < 200; ++i) f << char(i) << char(255 - i) << char(i * 3);
  }
  // The corners give round cells: 1000 to 1400 over 20 columns and 2500 to 2300 over 10 rows are
  // cells of 20, and the BIL file's 40 by 20 units are cells of 2.
  struct Case {
    const char* file;
    const char* options;
    int32_t type;
    bool extent;
  } cases[] = {
      {"geo.tif", "-of GTiff -co TFW=YES -a_ullr 1000 2500 1400 2300", kImgTiff, true},
      {"b.bmp", "-of BMP", kImgBmp, false},
      {"e.lan", "-of LAN", kImgErdas, false},
      {"h.bil", "-of EHdr -a_ullr 500 900 540 880", kImgBil, true},
      {"ABCDEF01.GEN", "-of ADRG -a_srs EPSG:4326 -a_ullr 10 45 10.2 44.9", kImgAdrg, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string out = t.file(c.file);
    ASSERT_TRUE(run(std::string("gdal_translate -q ") + c.options + " " + src + " " + out));
    std::string info = capture("gdalinfo " + out + " 2>&1");
    // For ADRG the command names the .GEN file, while the pixels that identification is given lie
    // in the .IMG file beside it.
    std::string path = c.type == kImgAdrg ? t.file("ABCDEF01.IMG") : out;
    std::string found;
    int32_t type = 0;
    // The later queries use the path found here, not the one passed in.
    ASSERT_EQ(imgIdentifyName(path.c_str(), found, type), 1);
    EXPECT_EQ(type, c.type);
    int32_t rows = 0, cols = 0, bands = 0;
    ASSERT_GE(imgSize(c.type, found.c_str(), rows, cols), 0);
    ASSERT_GE(imgBandCount(c.type, found.c_str(), bands), 0);
    std::smatch m;
    // gdalinfo prints columns before rows, the reverse of imgSize's arguments.
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Size is (\d+), (\d+))"))) << info;
    if (c.type == kImgAdrg) {
      // ADRG images are whole tiles of 128 x 128 pixels, as GDAL reports them.
      EXPECT_EQ(cols, std::stoi(m[1]));
      EXPECT_EQ(rows, std::stoi(m[2]));
    } else {
      EXPECT_EQ(cols, std::stoi(m[1]));
      EXPECT_EQ(rows, std::stoi(m[2]));
    }
    int gdalBands = 0;
    // Counts only lines that begin with "Band" and a number, so the word elsewhere in the output
    // adds nothing.
    const std::regex band(R"(\nBand \d+ )");
    for (std::sregex_iterator it(info.begin(), info.end(), band), end; it != end; ++it)
      ++gdalBands;
    EXPECT_EQ(bands, gdalBands) << info;
    if (!c.extent) continue;
    std::array<double, 4> box{};
    double dx = 0, dy = 0;
    ASSERT_EQ(imgExtent(c.type, found.c_str(), box), 1);
    ASSERT_EQ(imgCellSize(c.type, found.c_str(), dx, dy), 1);
    // The box is xmin, ymin, xmax, ymax, so the upper left corner checks elements 0 and 3 and the
    // lower right one elements 2 and 1.
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Upper Left\s*\(\s*([-0-9.]+),\s*([-0-9.]+)\))")));
    EXPECT_NEAR(box[0], std::stod(m[1]), 1e-6);
    EXPECT_NEAR(box[3], std::stod(m[2]), 1e-6);
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Lower Right\s*\(\s*([-0-9.]+),\s*([-0-9.]+)\))")));
    EXPECT_NEAR(box[2], std::stod(m[1]), 1e-6);
    EXPECT_NEAR(box[1], std::stod(m[2]), 1e-6);
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pixel Size = \(([-0-9.]+),([-0-9.]+)\))")));
    EXPECT_NEAR(dx, std::stod(m[1]), 1e-9);
    // gdalinfo gives the y size as negative for an image with north at the top; imgCellSize gives
    // it without the sign.
    EXPECT_NEAR(dy, -std::stod(m[2]), 1e-9);
  }
  // The GeoTIFF's .tfw is what was read (a different image.tifw beside it is not).
  writeLines(t.file("geo.tifw"), {"1", "0", "0", "-1", "0", "0"});
  ImageTransform tr{};
  ASSERT_EQ(imgTransform(kImgTiff, t.file("geo.tif").c_str(), tr), 1);
  EXPECT_NEAR(tr[0], 20, 1e-9);
  // The world file refers to the first pixel's centre, so with cells of 20 the left edge 1000
  // becomes 1010.
  EXPECT_NEAR(tr[4], 1010, 1e-9);
}

// Collects answers for single types: sizes kept as floats, type codes without an answer, the
// messages of failed queries, and the compression, depth and transform of a hand-made GRASS map.
TEST(ImageInformation, OtherTypesAndCodes) {
  TempDir t;
  // ERDAS "HEADER" image (big-endian floats): rows 480.9 are 480 rows.
  std::string lan = t.file("big.lan");
  {
    std::string raw(128, '\0');
    std::memcpy(raw.data(), "HEADER", 6);
    // Stores a float with its highest byte first whatever the host's order: the shifts run 24, 16,
    // 8, 0.
    auto be32f = [&](int off, float v) {
      uint32_t u;
      std::memcpy(&u, &v, 4);
      for (int i = 0; i < 4; ++i) raw[std::size_t(off + i)] = char(u >> (24 - 8 * i));
    };
    raw[9] = 1;  // one band, big-endian 16 bits
    be32f(16, 640.2f);
    be32f(20, 480.9f);
    std::ofstream(lan, std::ios::binary) << raw;
  }
  int32_t rows = 0, cols = 0;
  ASSERT_EQ(imgSize(kImgErdas, lan.c_str(), rows, cols), 1);
  EXPECT_EQ(rows, 480);
  EXPECT_EQ(cols, 640);
  // Codes without answers.
  EXPECT_EQ(imgSize(1003, lan.c_str(), rows, cols), -1);
  EXPECT_EQ(imgColormapFlag(kImgCadrg, "whatever"), -1);
  EXPECT_EQ(imgColormapFlag(kImgNitf, "whatever"), -1);
  EXPECT_EQ(imgColormapFlag(100, "whatever"), -1);
  std::array<float, 4> s{};
  // No statistics is answered with 0 here, not with the -1 that the colour map query gives for the
  // same type.
  EXPECT_EQ(imgStatistics(kImgNitf, "whatever", s), 0);
  // Messages of the size and band queries.
  MessageCapture cap;
  EXPECT_EQ(imgSize(kImgSunRaster, t.file("none.rs").c_str(), rows, cols), -1);
  EXPECT_TRUE(cap.has("Unable to read Sun header"));
  int32_t bands = 0;
  EXPECT_EQ(imgBandCount(kImgBil, t.file("none.bil").c_str(), bands), -1);
  EXPECT_TRUE(cap.has("Unable to read Standard header"));
  // GRASS: compressed -1 without the old mark is not compressed; projection 0 takes the default.
  namespace fs = std::filesystem;
  fs::path m = t.path() / "loc/PERMANENT";
  fs::create_directories(m / "cellhd");
  fs::create_directories(m / "cell");
  writeLines(m / "cellhd/old", {"proj: 0", "zone: 0", "north: 100", "south: 0", "east: 50", "west: 0", "cols: 5",
                                "rows: 10", "e-w resol: 10", "n-s resol: 10", "format: 1", "compressed: -1"});
  // The header says compressed: -1 in both checks; only the cell file's first bytes change. Plain
  // text gives 0, and the three-byte mark written later gives 1 with a name.
  writeLines(m / "cell/old", {"abc"});
  std::string g = (m / "cell/old").string();
  std::string name;
  EXPECT_EQ(imgCompression(kImgGrass, g.c_str(), name), 0);
  std::ofstream(m / "cell/old", std::ios::binary) << "\xFB\xFF\xFB";
  EXPECT_EQ(imgCompression(kImgGrass, g.c_str(), name), 1);
  EXPECT_EQ(name, "PRE 3.0 COMPRESSED");
  int32_t depth = 0;
  EXPECT_EQ(imgDepth(kImgGrass, g.c_str(), depth), 16);
  ImageTransform tr{};
  ASSERT_EQ(imgTransform(kImgGrass, g.c_str(), tr), 1);
  // The header has cells of 10, but projection 0 sets it aside, so the result is pixel units with
  // 10 - 1 = 9 for the top row.
  EXPECT_EQ(tr, (ImageTransform{1, 0, 0, -1, 0, 9}));
}

// Two grids and a stack of both are written as header files alone, which is all that these queries
// need.
TEST(ImageInformation, GridsAndStacks) {
  TempDir t;
  namespace fs = std::filesystem;
  fs::create_directories(t.path() / "a");
  fs::create_directories(t.path() / "b");
  fs::create_directories(t.path() / "s");
  writeLines(t.path() / "a/grid.hdr", {"GRID", "CELLSIZE 5 5", "BOX 0 0 50 25", "TYPE INTEGER", "DEPTH 8",
                                       "STATISTICS 1 9 4.5 2.25"});
  writeLines(t.path() / "b/grid.hdr", {"GRID", "CELLSIZE 5 5", "BOX 0 0 50 25", "TYPE FLOAT"});
  writeLines(t.path() / "s/stack.hdr", {"STACK", "CELLSIZE 5 5", "BOX 0 0 50 25", "LAYER a", "LAYER b"});
  std::string a = t.file("a"), b = t.file("b"), s = t.file("s");
  int32_t bands = 0, depth = 0, rows = 0, cols = 0;
  std::array<float, 4> st{};
  EXPECT_EQ(imgBandCount(kImgGrid, s.c_str(), bands), 1);
  EXPECT_EQ(bands, 2);
  // A stack's statistics and depth are those of its first layer.
  EXPECT_EQ(imgStatistics(kImgGrid, s.c_str(), st), 1);
  EXPECT_EQ(st, (std::array<float, 4>{1, 9, 4.5f, 2.25f}));
  EXPECT_EQ(imgDepth(kImgGrid, s.c_str(), depth), 8);
  // Grid b has no DEPTH line; its type FLOAT gives 32 bits. It has no STATISTICS line either,
  // hence the -1 below.
  EXPECT_EQ(imgDepth(kImgGrid, b.c_str(), depth), 32);
  EXPECT_EQ(imgStatistics(kImgGrid, b.c_str(), st), -1);
  EXPECT_EQ(imgSize(kImgGrid, s.c_str(), rows, cols), 1);
  // The size follows from the box and cells: 25 / 5 rows and 50 / 5 columns.
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(cols, 10);
  ImageTransform tr{};
  ASSERT_EQ(imgTransform(kImgGrid, a.c_str(), tr), 1);
  EXPECT_EQ(tr, (ImageTransform{5, 0, 0, -5, 2.5, 22.5}));
  MessageCapture cap;
  fs::create_directories(t.path() / "bad");
  // Without a CELLSIZE line the header is found but can't be used; a directory that doesn't exist
  // gets the other message.
  writeLines(t.path() / "bad/grid.hdr", {"GRID", "BOX 0 0 50 25"});
  EXPECT_EQ(imgSize(kImgGrid, t.file("bad").c_str(), rows, cols), -1);
  EXPECT_TRUE(cap.has("Unable to read Grid header"));
  EXPECT_EQ(imgSize(kImgGrid, t.file("nogrid").c_str(), rows, cols), -1);
  EXPECT_TRUE(cap.has("Unable to identify Grid"));
}

// Files written by GDAL, then cut short or spoilt byte by byte: the readers must fail cleanly
// (never crash, never deliver samples the file does not hold).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/imgquery.h"
#include "gavlib/imginf/tooltest.h"
#include "tests/nitf/nitfbuild.h"
#include "tests/support/gavtest.h"

namespace {
using imginftest::have;
bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
void writeRaw(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A 37 x 23 three-band image with varied samples, as GTiff.
std::string makeSource(const TempDir& t) {
  std::string src = t.file("src.tif");
  if (!run("gdal_create -of GTiff -outsize 37 23 -bands 3 -burn 10 -burn 20 -burn 30 " + src)) return "";
  return src;
}

// Reads every tag of the first directory and a few field bytes; the number of tags read, -1 when
// the file does not open.
int tiffWalk(const std::string& path, uint32_t& width, uint32_t& height) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  TiffHandle* h = tifOpen(f, 0x4949, 42, 0);
  if (!h) {
    std::fclose(f);
    return -1;
  }
  uint16_t count = 0;
  TiffDirectory* d = tifReadDirectory(h, count);
  int n = 0;
  width = height = 0;
  if (d) {
    uint32_t c = 0, v = 0;
    if (tifReadTag(h, d, 256, c, v)) width = v;
    if (tifReadTag(h, d, 257, c, v)) height = v;
    for (int32_t i = 0; i < count; ++i) {
      uint16_t tag = 0, type = 0;
      uint32_t cnt = 0, val = 0;
      if (!tifGetEntry(h, d, i, tag, type, cnt, val)) continue;
      ++n;
      std::vector<unsigned char> buf(64);
      int32_t size = tifTypeSize(type);
      int32_t k = size > 0 ? std::min<int32_t>(int32_t(cnt), 64 / size) : 0;
      (void)tifGetField(h, d, tag, 0, buf, k, 2);
      (void)tifGetField(h, d, tag, 0, buf, 64, 3);
      (void)tifGetField(h, d, tag, 0, buf, 64, 5);
    }
  }
  tifClose(h, 1);
  return n;
}
}  // namespace

TEST(DamagedImages, GdalFilesCutShortAndSpoiltNeverCrash) {
  if (!have("gdal_translate") || !have("gdal_create")) GTEST_SKIP() << "gdal-bin is not installed";
  TempDir t;
  std::string src = makeSource(t);
  ASSERT_FALSE(src.empty());
  std::string bmp = t.file("a.bmp"), mm = t.file("mm.tif"), ii = t.file("ii.tif"), bil = t.file("a.bil");
  ASSERT_TRUE(run("gdal_translate -q -of BMP " + src + " " + bmp));
  ASSERT_TRUE(run("gdal_translate -q -co ENDIANNESS=BIG " + src + " " + mm));
  ASSERT_TRUE(run("gdal_translate -q -co ENDIANNESS=LITTLE " + src + " " + ii));
  ASSERT_TRUE(run("gdal_translate -q -of EHdr " + src + " " + bil));

  // Whole files first.
  int32_t bands = 0;
  EXPECT_EQ(bmpIdentify(bmp.c_str(), bands), 14);
  EXPECT_EQ(bands, 3);
  for (const std::string& p : {mm, ii}) {
    uint32_t w = 0, hgt = 0;
    EXPECT_GT(tiffWalk(p, w, hgt), 5) << p;
    EXPECT_EQ(w, 37u) << p;
    EXPECT_EQ(hgt, 23u) << p;
  }
  BilHeader bh;
  ASSERT_EQ(bilReadHeader(bil.c_str(), bh), 1);
  EXPECT_EQ(bh.nrows, 23);
  EXPECT_EQ(bh.ncols, 37);
  EXPECT_EQ(bh.nbands, 3);

  // Every prefix, and every byte of the first 300 set to 0xff.
  for (const std::string& p : {bmp, mm, ii}) {
    std::string whole = fileBytes(p);
    std::string cut = t.file("cut");
    for (std::size_t len = 0; len < whole.size(); len += (len < 400 ? 1 : 97)) {
      writeRaw(cut, whole.substr(0, len));
      uint32_t w = 0, hgt = 0;
      (void)tiffWalk(cut, w, hgt);
      (void)bmpIdentify(cut.c_str(), bands);
      std::FILE* f = std::fopen(cut.c_str(), "rb");
      BmpHeader header;
      (void)bmpReadHeader(f, 0x4949, header);
      std::fclose(f);
      std::string path;
      int32_t type = 0;
      (void)imgIdentify(cut.c_str(), path, type);
    }
    for (std::size_t at = 0; at < std::min<std::size_t>(300, whole.size()); ++at) {
      std::string spoilt = whole;
      spoilt[at] = char(0xff);
      writeRaw(cut, spoilt);
      uint32_t w = 0, hgt = 0;
      (void)tiffWalk(cut, w, hgt);
    }
  }
  // The .hdr cut short at every byte.
  std::string hdr = fileBytes(t.file("a.hdr"));
  for (std::size_t len = 0; len < hdr.size(); ++len) {
    writeRaw(t.file("a.hdr"), hdr.substr(0, len));
    BilHeader h;
    (void)bilReadHeader(bil.c_str(), h);
  }
}

// A field whose data lies past the end of the file is not read as success.
TEST(DamagedImages, TiffFieldPastTheEndFails) {
  if (!have("gdal_translate") || !have("gdal_create")) GTEST_SKIP() << "gdal-bin is not installed";
  TempDir t;
  std::string src = makeSource(t);
  ASSERT_FALSE(src.empty());
  std::string whole = fileBytes(src);
  std::FILE* f = std::fopen(src.c_str(), "rb");
  TiffHandle* h = tifOpen(f, 0x4949, 42, 0);
  ASSERT_NE(h, nullptr);
  uint16_t count = 0;
  TiffDirectory* d = tifReadDirectory(h, count);
  ASSERT_NE(d, nullptr);
  // BitsPerSample of three bands: three SHORTs stored outside the entry.
  uint32_t c = 0, v = 0;
  ASSERT_TRUE(tifReadTag(h, d, 258, c, v));
  ASSERT_EQ(c, 3u);
  std::vector<unsigned char> buf(6);
  EXPECT_EQ(tifGetField(h, d, 258, 0, buf, 3, 2), 1);
  uint16_t bits[3];
  std::memcpy(bits, buf.data(), 6);
  EXPECT_EQ(bits[0], 8);
  tifClose(h, 1);
  // The same file cut just after the directory, where the values stood beyond it.
  std::string cut = t.file("cut.tif");
  writeRaw(cut, whole.substr(0, v + 2));
  f = std::fopen(cut.c_str(), "rb");
  h = tifOpen(f, 0x4949, 42, 0);
  ASSERT_NE(h, nullptr);
  d = tifReadDirectory(h, count);
  if (d) {
    EXPECT_EQ(tifGetField(h, d, 258, 0, buf, 3, 2), 0);
  }
  tifClose(h, 1);
}

namespace {
// One greyscale JPEG stream of w x h pixels.
std::string greyJpeg(int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  c.write_JFIF_header = FALSE;
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> line(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) line[std::size_t(x)] = JSAMPLE((x * 5 + y * 3) & 0xff);
    JSAMPROW rp = line.data();
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  std::string s(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return s;
}

// Opens the file, reads image 0 and all its rows: the rows read, -1 when the headers fail.
int nitfRows(const std::string& path, int rows, int cols, bool jpeg) {
  NitfFileHeader h;
  NitfImageSubheader s;
  int n = -1;
  if (nitfReadFile(path.c_str(), "rb", &h) == 0 && nitfReadImageHeader(0, &h, &s) == 0) {
    n = 0;
    std::vector<unsigned char> row(std::size_t(3 * cols * 2));
    BandSelection sel;
    bool started = !jpeg || nitfJpegStart(&h, &s) == 0;
    for (int r = 0; started && r < rows; ++r) {
      if (nitfReadRow(&h, &s, sel, r, row) != 0) break;
      ++n;
    }
    if (jpeg) nitfJpegEnd(&s);
    nitfFreeImageHeader(&s);
  }
  nitfCloseFile(&h);
  return n;
}
}  // namespace

// A NITF file cut at every byte: headers fail or rows fail; no cut file delivers all its rows.
TEST(DamagedImages, NitfCutShortNeverReadsWhole) {
  TempDir t;
  const int rows = 12, cols = 20;
  std::string data;
  for (int i = 0; i < rows * cols; ++i) data += char(i * 7);
  struct Case { const char* what; std::string bytes; bool jpeg; };
  nitffix::Fields image = nitffix::imageSubheader(rows, cols);
  nitffix::Fields jimage = nitffix::imageSubheader(rows, cols);
  jimage.set("IC", "C3").insertAfter("IC", "COMRAT", "00.0");
  std::vector<Case> cases = {
      {"uncompressed", nitffix::build(nitffix::fileHeader(), image, data), false},
      {"jpeg", nitffix::build(nitffix::fileHeader(), jimage, greyJpeg(cols, rows)), true},
  };
  for (const Case& c : cases) {
    std::string p = t.file("whole.ntf");
    writeRaw(p, c.bytes);
    ASSERT_EQ(nitfRows(p, rows, cols, c.jpeg), rows) << c.what;
    std::string cut = t.file("cut.ntf");
    for (std::size_t len = 0; len < c.bytes.size(); ++len) {
      writeRaw(cut, c.bytes.substr(0, len));
      EXPECT_LT(nitfRows(cut, rows, cols, c.jpeg), rows) << c.what << " cut at " << len;
    }
  }
}

namespace {
std::string le32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[std::size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xff);
  return s;
}
// A 14-byte file header and a 40-byte DIB header of a 24-bit image, no pixels.
std::string bmpHead(int32_t width, int32_t height) {
  std::string s = "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height);
  s += std::string("\1\0\30\0", 4) + std::string(24, '\0');
  return s;
}
}  // namespace

// Headers whose sizes cannot be an image: refused, never reported as negative or zero sizes.
TEST(DamagedImages, ImpossibleSizesAreRefused) {
  TempDir t;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut.bmp", bmpHead(53, 29).substr(0, 20)},
      {"topdown.bmp", bmpHead(53, -29)},
      {"nowidth.bmp", bmpHead(0, 29)},
  };
  for (const Case& c : cases) {
    writeRaw(t.file(c.name), c.bytes);
    int32_t rows = 7, cols = 7;
    EXPECT_EQ(imgSize(kImgBmp, t.file(c.name).c_str(), rows, cols), -1) << c.name << " " << rows << " " << cols;
  }
  int32_t rows = 0, cols = 0;
  writeRaw(t.file("good.bmp"), bmpHead(53, 29));
  EXPECT_EQ(imgSize(kImgBmp, t.file("good.bmp").c_str(), rows, cols), 0);
  EXPECT_EQ(rows, 29);
  EXPECT_EQ(cols, 53);

  writeRaw(t.file("neg.hdr"), "NROWS -5\nNCOLS 4\nNBANDS 1\nNBITS 8\n");
  writeRaw(t.file("neg.bil"), std::string(20, '\0'));
  rows = cols = 7;
  EXPECT_EQ(imgSize(kImgBil, t.file("neg.bil").c_str(), rows, cols), -1) << rows;
}

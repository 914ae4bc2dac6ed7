/*
 * Checks the TIFF primitives against independent tools and against each other. One test lets GDAL
 * make the same picture in both byte orders and compares every entry with tiffdump's listing
 * before reading pixels; another feeds broken headers and a full directory; the last writes a
 * two-strip file, reads it back with the library and then with GDAL and libtiff. Files live in a
 * temporary directory per test. Checks that need outside programs are skipped when these are not
 * installed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "gavlib/imginf/tooltest.h"
#include "tests/support/gavtest.h"

namespace {
using imginftest::have;
using imginftest::capture;
struct Dumped { uint16_t type; uint32_t count; std::vector<uint32_t> values; };
// tiffdump's lines "Name (tag) TYPE (t) count<v v v>" of the first directory.
std::map<uint16_t, Dumped> tiffdump(const std::string& path) {
  std::map<uint16_t, Dumped> tags;
  std::istringstream in(capture("tiffdump " + path));
  // The groups are tag, type, count and values: "ImageWidth (256) SHORT (3) 1<20>" gives 256, 3, 1
  // and "20".
  std::regex re(R"(\((\d+)\) \w+ \((\d+)\) (\d+)<([^>]*)>)");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    // The listing numbers directories from 0, so this line begins the second one.
    if (line.rfind("Directory 1", 0) == 0) break;
    if (!std::regex_search(line, m, re)) continue;
    Dumped d{uint16_t(std::stoul(m[2])), uint32_t(std::stoul(m[3])), {}};
    std::istringstream vs(m[4].str());
    // std::stoul throws on a value that does not begin with a number, so the helper suits files
    // with numeric fields.
    for (std::string v; vs >> v;) d.values.push_back(uint32_t(std::stoul(v)));
    tags[uint16_t(std::stoul(m[1]))] = d;
  }
  return tags;
}
// Byte i is 7i + 3 modulo 256: 3, 10, 17, and at i = 37 the sum 262 wraps to 6. Neighbours differ
// and the pattern repeats only after 256 bytes, so a read from a slightly wrong offset shows up.
std::string pixels(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char((i * 7 + 3) & 0xff);
  return s;
}
}  // namespace

TEST(TiffFiles, GdalFilesInBothByteOrders) {
  if (!have("gdal_translate") || !have("tiffdump")) GTEST_SKIP() << "gdal-bin or libtiff-tools (tiffdump) is not installed";
  TempDir t;
  // 20 columns by 10 rows by 3 bands are 600 bytes.
  std::string data = pixels(600);
  std::ofstream(t.file("src.ppm"), std::ios::binary) << "P6\n20 10\n255\n" << data;
  for (const char* order : {"LITTLE", "BIG"}) {
    std::string tif = t.file(std::string("g") + order + ".tif");
    ASSERT_EQ(std::system(("gdal_translate -q -of GTiff -co ENDIANNESS=" + std::string(order) + " " + t.file("src.ppm") +
                           " " + tif).c_str()), 0);
    auto dumped = tiffdump(tif);
    ASSERT_GE(dumped.size(), 8u) << order;
    std::FILE* f = std::fopen(tif.c_str(), "rb");
    TiffHandle* h = tifOpen(f, 0x4949, 42, 0);
    ASSERT_NE(h, nullptr) << order;
    // The expected answers hold on a little-endian machine, where only the big-endian file needs
    // swapping.
    EXPECT_EQ(tifNeedsSwap(h), std::string(order) == "BIG" ? 1 : 0);
    uint16_t n = 0;
    TiffDirectory* d = tifReadDirectory(h, n);
    ASSERT_NE(d, nullptr);
    // The map keeps one element per tag, so equal numbers also show that no tag is repeated.
    EXPECT_EQ(n, dumped.size());
    for (int32_t i = 0; i < n; ++i) {
      uint16_t tag, type;
      uint32_t count, value;
      ASSERT_EQ(tifGetEntry(h, d, i, tag, type, count, value), 1);
      ASSERT_TRUE(dumped.count(tag)) << tag;
      EXPECT_EQ(type, dumped[tag].type) << tag;
      EXPECT_EQ(count, dumped[tag].count) << tag;
      // Only a single SHORT or LONG is held as a plain number in the entry; for longer fields
      // value is an offset, which tiffdump does not list.
      if (count == 1 && (type == 3 || type == 4)) {
        EXPECT_EQ(value, dumped[tag].values[0]) << order << " " << tag;
      }
    }
    uint16_t tag, type;
    uint32_t count, value;
    // Index n is one past the last entry and must be refused.
    EXPECT_EQ(tifGetEntry(h, d, n, tag, type, count, value), 0);
    ASSERT_EQ(tifReadTag(h, d, 256, count, value), 1);  // ImageWidth, a SHORT
    EXPECT_EQ(value, 20u);
    EXPECT_EQ(dumped[256].type, 3);

    // BitsPerSample: three SHORTs in the machine's order.
    unsigned char bps[6];
    ASSERT_EQ(tifGetField(h, d, 258, 0, bps, 3, 2), 1);
    uint16_t b16[3];
    std::memcpy(b16, bps, 6);
    EXPECT_EQ((std::vector<uint32_t>{b16[0], b16[1], b16[2]}), dumped[258].values);

    // The single strip's data: two mode-3 reads in sequence, and the strip read by mode 5.
    unsigned char buf[100];
    ASSERT_EQ(tifGetField(h, d, 273, 0, buf, 100, 3), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 100), data.substr(0, 100));
    ASSERT_EQ(tifGetField(h, d, 273, 0, buf, 100, 3), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 100), data.substr(100, 100));
    // Same field position: strip reading goes on where the raw reads stopped.
    std::vector<unsigned char> strip(600);
    // The two raw reads used up 200 bytes and the strip ends the file, so a request for 600
    // returns the 400 that are left.
    ASSERT_EQ(tifGetField(h, d, 273, 0, strip, 600, 5), 400);
    EXPECT_EQ(std::string(strip.begin(), strip.begin() + 400), data.substr(200));
    // Reading another field changes the remembered position, so the next strip read seeks to the
    // strip's start and gets all 600 bytes.
    ASSERT_EQ(tifGetField(h, d, 258, 0, bps, 3, 2), 1);
    ASSERT_EQ(tifGetField(h, d, 273, 0, strip, 600, 5), 600);
    EXPECT_EQ(std::string(strip.begin(), strip.end()), data);
    EXPECT_EQ(tifGetField(h, d, 273, 1, strip, 600, 5), 0);  // only one strip

    MessageCapture cap;
    EXPECT_EQ(tifReadTag(h, d, 33550, count, value), 0);  // missing: no message
    EXPECT_TRUE(cap.lines().empty());
    // This directory was never handed out by the handle, so it is refused by its address alone.
    TiffDirectory other{};
    EXPECT_EQ(tifReadTag(h, &other, 256, count, value), 0);
    EXPECT_TRUE(cap.has("tifReadTag: invalid IFD"));
    EXPECT_EQ(tifClose(h, 1), 1);
  }
}

TEST(TiffFiles, BadHeadersAndLimits) {
  TempDir t;
  std::string p = t.file("bad.tif");
  // The length is given because the text contains NULs. The number after the order mark is 43
  // where 42 is asked for.
  std::ofstream(p, std::ios::binary) << std::string("II\x2b\x00\x08\x00\x00\x00", 8);
  std::FILE* f = std::fopen(p.c_str(), "rb");
  EXPECT_EQ(tifOpen(f, 0x4949, 42, 0), nullptr);
  // A failed tifOpen leaves the stream open, so the test closes it.
  std::fclose(f);
  // Three bytes are too few for the 8-byte header.
  std::ofstream(p, std::ios::binary) << "II*";
  f = std::fopen(p.c_str(), "rb");
  EXPECT_EQ(tifOpen(f, 0x4949, 42, 0), nullptr);
  std::fclose(f);
  // A directory whose entries run past the end of the file gives no directory.
  std::ofstream(p, std::ios::binary) << std::string("II\x2a\x00\x08\x00\x00\x00\xff\x00", 10) << std::string(30, '\0');
  f = std::fopen(p.c_str(), "rb");
  TiffHandle* h = tifOpen(f, 0x4949, 42, 0);
  ASSERT_NE(h, nullptr);
  uint16_t n = 0;
  // The count of 255 calls for 3060 bytes of entries, and only 30 bytes follow.
  EXPECT_EQ(tifReadDirectory(h, n), nullptr);
  EXPECT_EQ(tifClose(h, 1), 1);
  EXPECT_EQ(tifTypeSize(11), 4);
  EXPECT_EQ(tifTypeSize(12), 8);
  EXPECT_EQ(tifTypeSize(13), 0);

  MessageCapture cap;
  f = std::fopen(t.file("w.tif").c_str(), "wb+");
  h = tifOpen(f, 0x4949, 42, 1);
  // With room for one entry, the first tag fills the directory, setting it again reuses its entry,
  // and a second tag is turned away.
  TiffDirectory* d = tifNewDirectory(h, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(tifSetTag(h, d, 256, 3, 1, 5), 1);
  EXPECT_EQ(tifSetTag(h, d, 256, 3, 1, 6), 1);  // replaces
  EXPECT_EQ(tifSetTag(h, d, 257, 3, 1, 5), 0);
  EXPECT_TRUE(cap.has("no more room for new tags"));
  EXPECT_EQ(tifClose(h, 1), 1);
}

TEST(TiffFiles, WrittenWithThePrimitivesReadsWithTools) {
  TempDir t;
  std::string p = t.file("w.tif");
  std::FILE* f = std::fopen(p.c_str(), "wb+");
  TiffHandle* h = tifOpen(f, 0x4949, 42, 1);
  ASSERT_NE(h, nullptr);
  TiffDirectory* d = tifNewDirectory(h, 12);
  ASSERT_NE(d, nullptr);
  const int w = 16, rows = 8;
  tifSetTag(h, d, 256, 3, 1, w);
  tifSetTag(h, d, 257, 3, 1, rows);
  tifSetTag(h, d, 258, 3, 1, 8);
  tifSetTag(h, d, 259, 3, 1, 1);
  tifSetTag(h, d, 262, 3, 1, 1);
  tifSetTag(h, d, 277, 3, 1, 1);
  // Four rows to a strip make two strips of 16 * 4 = 64 bytes.
  tifSetTag(h, d, 278, 3, 1, rows / 2);
  // Two strips: the offsets array is written as a field, then each strip by mode 5.
  const uint32_t zero[2] = {0, 0}, counts[2] = {uint32_t(w * rows / 2), uint32_t(w * rows / 2)};
  // The zeros only reserve the offset array in the file; the mode 5 writes below put the real
  // offsets in.
  ASSERT_EQ(tifPutField(h, d, 273, 4, -1, std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(zero), 8), 2, 2), 2);
  ASSERT_EQ(tifPutField(h, d, 279, 4, -1, std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(counts), 8), 2, 2), 2);
  std::string img = pixels(w * rows);
  // Strip s takes bytes 64s to 64s + 63 of the picture, and its offset goes into element s.
  for (int s = 0; s < 2; ++s)
    ASSERT_EQ(tifPutField(h, d, 273, 4, s, std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(img.data()) + s * 64, 64), 64, 5), 64);
  ASSERT_EQ(tifClose(h, 1), 1);

  // Read back with the library itself.
  f = std::fopen(p.c_str(), "rb");
  h = tifOpen(f, 0x4949, 42, 0);
  ASSERT_NE(h, nullptr);
  uint16_t n = 0;
  d = tifReadDirectory(h, n);
  ASSERT_NE(d, nullptr);
  // Seven single values plus the offset and byte-count arrays; the three unused places of the
  // capacity are not counted.
  EXPECT_EQ(n, 9);
  std::vector<unsigned char> strip(64);
  ASSERT_EQ(tifGetField(h, d, 273, 1, strip, 64, 5), 64);
  EXPECT_EQ(std::string(strip.begin(), strip.end()), img.substr(64));
  tifClose(h, 1);

  // The skip comes after the library's own read-back, so that part is checked even without the
  // tools.
  if (!have("gdalinfo") || !have("tiffinfo")) GTEST_SKIP() << "gdal-bin or libtiff-tools is not installed";
  std::string info = capture("gdalinfo -checksum " + p + " 2>&1");
  EXPECT_NE(info.find("Size is 16, 8"), std::string::npos) << info;
  EXPECT_NE(info.find("Type=Byte"), std::string::npos) << info;
  std::string ti = capture("tiffinfo " + p + " 2>&1");
  EXPECT_NE(ti.find("Image Width: 16 Image Length: 8"), std::string::npos) << ti;
  // Leaving out the first letter catches both "Error" and "error".
  EXPECT_EQ(ti.find("rror"), std::string::npos) << ti;
  // The pixels come back through GDAL as written.
  std::string raw = t.file("back.raw");
  ASSERT_EQ(std::system(("gdal_translate -q -of ENVI " + p + " " + raw).c_str()), 0);
  // The ENVI format keeps its header in a separate file, so the data file holds exactly the
  // pixels.
  EXPECT_EQ(fileBytes(raw), img);
}

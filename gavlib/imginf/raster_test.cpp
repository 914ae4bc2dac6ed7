/*
 * Checks the raster buffers, byte swaps, grey palette and BMP header routines on pictures and
 * headers small enough to work out by hand. The raster tests draw 1-bits, run an operation and
 * compare pixels, bytes or margins; the margin test carries its four values from call to call, so
 * its order matters. The BMP test reads header bytes it has built itself, then sends a header
 * through writer and reader on one file handle.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "tests/support/gavtest.h"

namespace {
// Follows the library's bit order, column 0 in the top bit, but only sets 1-bits; pictures with
// 0-bits as ink are made by rasterInvert or by filling bytes.
void setPixel(RasterBuffer& b, int r, int c) {
  b.data[r * b.rowBytes + c / 8] = static_cast<unsigned char>(b.data[r * b.rowBytes + c / 8] | (0x80 >> (c % 8)));
}
bool pixel(const RasterBuffer& b, int r, int c) { return (b.data[r * b.rowBytes + c / 8] >> (7 - c % 8)) & 1; }
}  // namespace

TEST(RasterBuffer, CreateAndFree) {
  // The last three cases are refused and expect rowBytes 0, so a failed call must leave a fresh
  // record untouched. 33 pixels need 5 bytes at alignment 1 but 8 at alignment 4.
  struct { int32_t w, h, align, result, rowBytes; } cases[] = {
      {1, 1, 4, 0, 4}, {33, 2, 4, 0, 8}, {33, 2, 1, 0, 5}, {16, 1, 2, 0, 2}, {17, 1, 2, 0, 4},
      {5, 5, 3, 2, 0}, {0, 5, 4, 1, 0}, {5, -1, 4, 1, 0}};
  for (auto& c : cases) {
    RasterBuffer b;
    EXPECT_EQ(rasterCreate(&b, c.w, c.h, c.align, nullptr), c.result) << c.w << " " << c.align;
    EXPECT_EQ(b.rowBytes, c.rowBytes) << c.w << " " << c.align;
    if (c.result == 0) {
      EXPECT_EQ(b.ownsData, 1);
      EXPECT_EQ(rasterFree(&b), 0);
    }
    EXPECT_EQ(rasterFree(&b), 1);
  }
  unsigned char mine[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  RasterBuffer b;
  ASSERT_EQ(rasterCreate(&b, 16, 4, 2, mine), 0);
  EXPECT_EQ(b.ownsData, 0);
  EXPECT_EQ(rasterInvert(&b), 0);
  EXPECT_EQ(mine[0], 0xFE);
  EXPECT_EQ(rasterFree(&b), 0);  // borrowed memory is left alone
  EXPECT_EQ(mine[7], 0xF7);
  EXPECT_EQ(b.data, nullptr);
}

TEST(RasterBuffer, MarginsAndPad) {
  RasterBuffer b;
  ASSERT_EQ(rasterCreate(&b, 8, 8, 1, nullptr), 0);
  int32_t l = 0, r = 0, t = 0, bo = 0;
  EXPECT_EQ(rasterMargins(&b, 0, l, r, t, bo), -1);
  EXPECT_EQ(l, 8);
  setPixel(b, 2, 3);
  ASSERT_EQ(rasterMargins(&b, 0, l, r, t, bo), 0);
  EXPECT_EQ((std::vector<int32_t>{l, r, t, bo}), (std::vector<int32_t>{3, 4, 2, 5}));

  // With the background-ones flag the same picture inverted gives the same margins.
  rasterInvert(&b);
  ASSERT_EQ(rasterMargins(&b, 1, l, r, t, bo), 0);
  EXPECT_EQ((std::vector<int32_t>{l, r, t, bo}), (std::vector<int32_t>{3, 4, 2, 5}));
  // Back to 1-bits as ink, which the padding and pixel checks below expect.
  rasterInvert(&b);

  EXPECT_EQ(rasterPad(&b, 0, 2, l, r, t, bo), -1);  // every margin already wide enough
  ASSERT_EQ(rasterPad(&b, 0, 8, l, r, t, bo), 0);
  // These are the pixels added: shortfalls of 5 and 4 columns become one byte each, while the 6
  // and 3 missing rows are added exactly.
  EXPECT_EQ((std::vector<int32_t>{l, r, t, bo}), (std::vector<int32_t>{8, 8, 6, 3}));
  EXPECT_EQ(b.rowBytes, 3);
  EXPECT_EQ(b.rows, 17);
  EXPECT_TRUE(pixel(b, 8, 11));
  ASSERT_EQ(rasterMargins(&b, 0, l, r, t, bo), 0);
  EXPECT_EQ((std::vector<int32_t>{l, r, t, bo}), (std::vector<int32_t>{11, 12, 8, 8}));
  rasterFree(&b);
}

TEST(RasterBuffer, Thicken) {
  RasterBuffer b;
  ASSERT_EQ(rasterCreate(&b, 16, 6, 1, nullptr), 0);
  // Column 7 is the last bit of byte 0, so the growth has to cross into the next byte.
  setPixel(b, 2, 7);
  EXPECT_EQ(rasterThicken(&b, 0, 0), 2);
  ASSERT_EQ(rasterThicken(&b, 0, 1), 0);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(pixel(b, r, c), r >= 1 && r <= 3 && c >= 6 && c <= 8) << r << "," << c;
  // The 3 by 3 square becomes 5 by 5, rows 0 to 4 and columns 5 to 9, so row 5 stays blank.
  ASSERT_EQ(rasterThicken(&b, 0, 1), 0);
  EXPECT_TRUE(pixel(b, 0, 5));
  EXPECT_TRUE(pixel(b, 4, 9));
  EXPECT_FALSE(pixel(b, 5, 9));
  rasterFree(&b);

  // Inverted polarity: ink is 0-bits; the corner pixel grows into its three neighbours.
  ASSERT_EQ(rasterCreate(&b, 8, 3, 1, nullptr), 0);
  // A new buffer is all 0-bits, which would be all ink here, so the background is filled in first.
  for (int r = 0; r < 3; ++r) b.data[r] = 0xFF;
  b.data[0] = 0x7F;
  ASSERT_EQ(rasterThicken(&b, 1, 1), 0);
  EXPECT_EQ(b.data[0], 0x3F);
  EXPECT_EQ(b.data[1], 0x3F);
  EXPECT_EQ(b.data[2], 0xFF);
  rasterFree(&b);
}

TEST(RasterBuffer, Rescale) {
  unsigned char row8[1] = {0xA5};  // 10100101
  RasterBuffer b;
  ASSERT_EQ(rasterCreate(&b, 8, 1, 1, row8), 0);
  EXPECT_EQ(rasBufSize(&b, 8, 4097, 1), 1);
  EXPECT_EQ(b.data, row8);
  EXPECT_EQ(rasBufSize(&b, 8, 8, 1), 0);
  EXPECT_EQ(b.ownsData, 0);
  // The ratio is 0.5 both ways: each source pixel is taken twice, and both rows come from the
  // single source row.
  ASSERT_EQ(rasBufSize(&b, 8, 16, 2), 0);
  EXPECT_EQ(b.ownsData, 1);
  EXPECT_EQ(b.rowBytes, 2);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(b.data[r * 2], 0xCC);      // 1100 1100
    EXPECT_EQ(b.data[r * 2 + 1], 0x33);  // 0011 0011
  }
  EXPECT_EQ(row8[0], 0xA5);
  rasterFree(&b);

  unsigned char row16[2] = {0xCC, 0x33};
  ASSERT_EQ(rasterCreate(&b, 16, 1, 1, row16), 0);
  // A ratio of 2 keeps the even columns of 1100110000110011, which are 10100101.
  ASSERT_EQ(rasBufSize(&b, 16, 8, 1), 0);
  EXPECT_EQ(b.data[0], 0xA5);
  rasterFree(&b);

  ASSERT_EQ(rasterCreate(&b, 4096, 1, 4, nullptr), 0);
  // 4096 is the largest side accepted; 4097 was refused above.
  EXPECT_EQ(rasBufSize(&b, 4096, 4096, 4096), 0);
  EXPECT_EQ(b.rows, 4096);
  rasterFree(&b);
}

TEST(RasterBuffer, SwapsAndGreyPalette) {
  uint8_t d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  swapBytes(2, 4, d);
  EXPECT_EQ((std::vector<uint8_t>(d, d + 8)), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
  swapBytes(1, 3, d);
  EXPECT_EQ(d[0], 4);
  uint8_t out[8] = {};
  swapCopy(4, 2, d, out);
  EXPECT_EQ((std::vector<uint8_t>(out, out + 8)), (std::vector<uint8_t>{3, 4, 1, 2, 7, 8, 5, 6}));
  unsigned char t[12];
  greyPalette(3, t);
  EXPECT_EQ(t[0], 0);
  // The middle of three levels is 255 / 2 cut to 127. With two levels the order is reversed, from
  // 255 down to 0.
  EXPECT_EQ(t[4], 127);
  EXPECT_EQ(t[8], 255);
  greyPalette(2, t);
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[4], 0);
}

namespace {
std::string le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }
// Lays out 54 header bytes whatever dib says, then zeros up to 200, so a short dib is followed by
// values the reader must leave out.
std::string bmpBytes(uint32_t dib, int32_t w, int32_t h, uint16_t bits, uint32_t used) {
  std::string s = "BM" + le32(1000) + le32(0) + le32(14 + dib) + le32(dib) + le32(uint32_t(w)) + le32(uint32_t(h)) +
                  le16(1) + le16(bits) + le32(0) + le32(40) + le32(2835) + le32(2835) + le32(used) + le32(7);
  s.resize(200, '\0');
  return s;
}
}  // namespace

TEST(BmpFiles, ReadIdentifyAndWrite) {
  TempDir tmp;
  // At dib 28 the resolution and both colour counts are expected as 0 although their bytes are
  // there; at 36 only the last count is. One plane of 24 bits is expected back as three planes of
  // 8.
  struct { const char* what; uint32_t dib; uint16_t bits; uint16_t planes, bitCount; int32_t xpels; uint32_t used, important; int32_t bands; } cases[] = {
      {"1-bit", 40, 1, 1, 1, 2835, 2, 7, 1},
      {"24-bit", 40, 24, 3, 8, 2835, 2, 7, 3},
      {"dib 28", 28, 8, 1, 8, 0, 0, 0, 1},
      {"dib 36", 36, 8, 1, 8, 2835, 2, 0, 1},
  };
  for (auto& c : cases) {
    std::string p = tmp.file("a.bmp");
    std::ofstream(p, std::ios::binary) << bmpBytes(c.dib, 10, 10, c.bits, 2);
    int32_t bands = 9;
    EXPECT_EQ(bmpIdentify(p.c_str(), bands), 14) << c.what;
    EXPECT_EQ(bands, c.bands) << c.what;
    std::FILE* f = std::fopen(p.c_str(), "rb");
    BmpHeader h;
    EXPECT_EQ(bmpReadHeader(f, 0x4949, h), 0);
    std::fclose(f);
    EXPECT_EQ(h.type, 0x424D);
    EXPECT_EQ(h.width, 10);
    EXPECT_EQ(h.dibSize, c.dib);
    EXPECT_EQ(h.planes, c.planes) << c.what;
    EXPECT_EQ(h.bitCount, c.bitCount) << c.what;
    EXPECT_EQ(h.xPelsPerMeter, c.xpels) << c.what;
    EXPECT_EQ(h.coloursUsed, c.used) << c.what;
    EXPECT_EQ(h.coloursImportant, c.important) << c.what;
  }
  int32_t bands = 5;
  EXPECT_EQ(bmpIdentify(tmp.file("missing.bmp").c_str(), bands), -1);
  EXPECT_EQ(bands, 0);

  // A 1-bit 10 x 10 header: 62-byte data offset, 102-byte file; read back through the reader.
  std::string p = tmp.file("w.bmp");
  std::FILE* f = std::fopen(p.c_str(), "wb+");
  BmpHeader w;
  w.width = 10;
  w.height = 10;
  w.planes = 1;
  w.bitCount = 1;
  ASSERT_EQ(bmpWriteHeader(f, 0x4949, w), 0);
  BmpHeader r;
  bmpReadHeader(f, 0x4949, r);
  // 14 + 40 header bytes and two palette entries of 4 bytes make 62. A row of 10 one-bit pixels is
  // padded to 4 bytes, so ten rows add 40 and the file has 102.
  EXPECT_EQ(r.dataOffset, 62u);
  EXPECT_EQ(r.fileSize, 102u);
  EXPECT_EQ(r.dibSize, 40u);
  std::fclose(f);

  // Any other flag reverses every field: what is written reversed reads back reversed.
  f = std::fopen(p.c_str(), "wb+");
  ASSERT_EQ(bmpWriteHeader(f, 0x4D4D, w), 0);
  bmpReadHeader(f, 0x4D4D, r);
  EXPECT_EQ(r.width, 10);
  EXPECT_EQ(r.fileSize, 102u);
  bmpReadHeader(f, 0x4949, r);
  // The width was stored as the bytes 00 00 00 0A, which the other order reads as 0x0A000000.
  EXPECT_EQ(r.width, 10 << 24);
  std::fclose(f);

  // Words at an offset, bounded by the buffer given.
  f = std::fopen(p.c_str(), "wb+");
  const uint32_t words[3] = {0x11223344, 5, 6};
  ASSERT_EQ(rasWriteWords(f, 54, 3, words), 0);
  uint32_t back[2] = {};
  // Three words are asked for but back holds two, so the third must not be stored.
  rasReadWords(f, 54, 3, back);
  EXPECT_EQ(back[0], 0x11223344u);
  EXPECT_EQ(back[1], 5u);
  std::fclose(f);
}

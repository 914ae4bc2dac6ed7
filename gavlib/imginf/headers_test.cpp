/*
 * Builds small binary and text images in a temporary directory and checks what the header readers
 * make of them. The helpers lay out ERDAS headers and statistics records byte by byte, at the
 * offsets the readers use, so a moved field shows up as a wrong number. Most formats are tried
 * with a good file and then with one that is cut short or wrongly marked. The last test covers the
 * byte codec itself, at the edge of its buffer.
 */
#include <gtest/gtest.h>

#include <span>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "gavlib/imginf/bytes.h"
#include "gavlib/imginf/imginf.h"
#include "tests/support/gavtest.h"

namespace {
// The stream is a temporary, closed at the end of the statement, so the bytes are on file before a
// reader opens it.
void writeRaw(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The older, big-endian layout, with columns and rows as floats. Fields not set here are zero.
std::string erdasBig(float cols, float rows) {
  unsigned char b[128] = {};
  std::memcpy(b, "HEADER", 6);
  imgbytes::put16(b, 6, 0, true);
  imgbytes::put16(b, 8, 3, true);
  imgbytes::putf32(b, 16, cols, true);
  imgbytes::putf32(b, 20, rows, true);
  imgbytes::put16(b, 88, 1, true);
  imgbytes::putf32(b, 112, 1000.5f, true);
  imgbytes::putf32(b, 120, 30.0f, true);
  // The length is given because the header is full of zero bytes, at which a plain conversion
  // would stop.
  return std::string(reinterpret_cast<char*>(b), 128);
}

// The mark also selects the byte order of the floats, as it does for the reader. The record is
// 1152 bytes long, and the maximum goes before the minimum although the parameters come the other
// way round.
std::string statsRecord(const char* mark, int band, int mn, int mx, float mean, float sd) {
  bool big = std::strcmp(mark, "TRAILER") == 0;
  std::string r(1152, '\0');
  auto* b = reinterpret_cast<unsigned char*>(r.data());
  std::memcpy(b, mark, 7);
  b[7] = uint8_t(band);
  b[8] = uint8_t(mx);
  b[9] = uint8_t(mn);
  std::span<unsigned char> all(b, r.size());
  imgbytes::putf32(all, 12, mean, big);
  imgbytes::putf32(all, 24, sd, big);
  return r;
}
}  // namespace

TEST(SimpleHeaders, ErdasBothMarks) {
  TempDir tmp;
  std::string p = tmp.file("x.gis");
  // The fractional 480.9 checks that the size is read as a float; the cast below then cuts it to
  // 480.
  writeRaw(p, erdasBig(512.0f, 480.9f));
  ErdasHeader h;
  ASSERT_EQ(erdasReadHeader(p.c_str(), h), 1);
  EXPECT_EQ(h.bands, 3);
  EXPECT_EQ(int32_t(h.columns), 512);
  EXPECT_EQ(int32_t(h.rows), 480);
  EXPECT_FLOAT_EQ(h.ulx, 1000.5f);
  EXPECT_FLOAT_EQ(h.pixelWidth, 30.0f);
  EXPECT_EQ(h.mapType, 1);

  // A little-endian header made with the writer reads back.
  h.columns = 70000;
  // 70000 does not fit in 16 bits, so it shows that the newer layout keeps the full 32-bit
  // integer.
  erdasHeaderToLittleEndian(h);
  std::string q = tmp.file("y.lan");
  writeRaw(q, std::string(reinterpret_cast<char*>(h.raw.data()), 128));
  ErdasHeader g;
  ASSERT_EQ(erdasReadHeader(q.c_str(), g), 1);
  EXPECT_EQ(g.columns, 70000);
  EXPECT_EQ(g.bands, 3);
  // Converting g again works because its raw bytes are still those of the file; the result is the
  // little-endian order code.
  EXPECT_EQ(erdasHeaderToNative(g), 0x4949);

  // One byte short of a header, then the full length with an unknown mark: both must fail.
  writeRaw(q, std::string(127, 'H'));
  EXPECT_EQ(erdasReadHeader(q.c_str(), g), -1);
  writeRaw(q, std::string(128, 'H'));
  EXPECT_EQ(erdasReadHeader(q.c_str(), g), -1);
}

TEST(SimpleHeaders, ErdasTrailerAndStatistics) {
  TempDir tmp;
  std::string img = tmp.file("x.lan");
  writeRaw(img, erdasBig(1, 1));
  EXPECT_EQ(erdasHasColourTable(img.c_str()), 0);
  // The mark and 121 bytes fill the first 128; the 768 that follow are three tables of 256.
  writeRaw(tmp.file("x.TRL"), "TRAILER" + std::string(121 + 768, 'c'));
  EXPECT_EQ(erdasHasColourTable(img.c_str()), 1);
  // Ends exactly where the tables should begin, so the first table read gets nothing.
  writeRaw(tmp.file("x.TRL"), "TRAILER" + std::string(121, 'c'));
  EXPECT_EQ(erdasHasColourTable(img.c_str()), 0);
  // Long enough for the tables, so only the mark can be the reason for the refusal.
  writeRaw(tmp.file("x.TRL"), "NOTRAIL" + std::string(1000, 'c'));
  EXPECT_EQ(erdasHasColourTable(img.c_str()), 0);

  std::array<float, 4> st = {-7, -7, -7, -7};
  EXPECT_EQ(erdasReadStatistics(img.c_str(), st), 0);  // no statistics file
  // One file with records in both byte orders. The record for band 2 must not touch the result.
  writeRaw(tmp.file("x.sta"), statsRecord("TRAILER", 1, 3, 200, 50.5f, 9.25f) +
                                  statsRecord("TRAIL74", 2, 1, 2, 3, 4));
  ASSERT_EQ(erdasReadStatistics(img.c_str(), st), 1);
  EXPECT_EQ(st, (std::array<float, 4>{3, 200, 50.5f, 9.25f}));
  // Two records for band 1: the later one counts, and being little-endian it also proves that
  // order for the floats.
  writeRaw(tmp.file("x.sta"), statsRecord("TRAILER", 1, 3, 200, 50.5f, 9.25f) +
                                  statsRecord("TRAIL74", 1, 10, 20, 15, 2.5f));
  ASSERT_EQ(erdasReadStatistics(img.c_str(), st), 1);
  EXPECT_EQ(st, (std::array<float, 4>{10, 20, 15, 2.5f}));
  st = {-7, -7, -7, -7};
  // 1000 of 1152 bytes are no record, so the call succeeds but leaves the -7 in place.
  writeRaw(tmp.file("x.sta"), statsRecord("TRAILER", 1, 3, 200, 50.5f, 9.25f).substr(0, 1000));
  EXPECT_EQ(erdasReadStatistics(img.c_str(), st), 1);
  EXPECT_EQ(st[0], -7);

  // A ".gis" image never has statistics.
  std::string gis = tmp.file("x.gis");
  // The x.sta file from above is still there, so the 0 comes from the extension alone.
  writeRaw(gis, erdasBig(1, 1));
  EXPECT_EQ(erdasReadStatistics(gis.c_str(), st), 0);
}

TEST(SimpleHeaders, SunRlcSvfLattice) {
  TempDir tmp;
  std::string sun = tmp.file("a.ras");
  std::string s;
  // Eight words written high byte first, whatever the order of the machine running the test.
  for (uint32_t v : {0x59a66a95u, 20u, 10u, 8u, 200u, 2u, 1u, 768u})
    s += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  writeRaw(sun, s);
  SunRasterHeader h;
  ASSERT_EQ(sunReadHeader(sun.c_str(), h), 1);
  EXPECT_EQ(h.width, 20);
  EXPECT_EQ(h.height, 10);
  EXPECT_EQ(h.type, 2);
  EXPECT_EQ(h.mapType, 1);
  // One byte less than the 32 needed.
  writeRaw(sun, s.substr(0, 31));
  EXPECT_EQ(sunReadHeader(sun.c_str(), h), -1);

  std::string rlc = tmp.file("a.rlc");
  // The explicit length keeps the embedded zero byte. 1 * 256 + 2 is 258.
  writeRaw(rlc, std::string("\x01\x02\x00\x05", 4));
  std::array<uint16_t, 2> rc{};
  ASSERT_EQ(rlcReadHeader(rlc.c_str(), rc), 1);
  EXPECT_EQ(rc[0], 258);
  EXPECT_EQ(rc[1], 5);

  std::string svf = tmp.file("a.svf");
  // Low byte first here, unlike the RLC file above.
  writeRaw(svf, std::string("\x07\x00\x09\x00", 4));
  std::array<int16_t, 2> sv{};
  ASSERT_EQ(svfReadHeader(svf.c_str(), sv), 1);
  EXPECT_EQ(sv[0], 7);
  EXPECT_EQ(sv[1], 9);
  EXPECT_EQ(svfReadHeader(tmp.file("none.svf").c_str(), sv), -1);

  std::string lat = tmp.file("a.lat");
  writeLines(lat, {"LATTICE", "NCOLS 10", "NROWS 20", "XORIGIN 1000", "YORIGIN 2000", "XSPACING 30",
                   "YSPACING 25"});
  LatticeValues lv;
  ASSERT_EQ(latReadHeader(lat.c_str(), lv), 1);
  EXPECT_EQ(lv.ncols, 10);
  EXPECT_EQ(lv.nrows, 20);
  EXPECT_FLOAT_EQ(lv.yspacing, 25);
  // A size that is not a number must come back as a failure of the whole read.
  writeLines(lat, {"LATTICE", "NCOLS ten"});
  EXPECT_EQ(latReadHeader(lat.c_str(), lv), -1);
}

// Numbers are read and written through the bounded codec: a field that the buffer does not
// hold reads as 0 and is not written.
TEST(ImageBytes, FieldsPastTheBufferAreNeitherReadNorWritten) {
  unsigned char b[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  EXPECT_EQ(imgbytes::u32(b, 0, true), 0x12345678u);
  EXPECT_EQ(imgbytes::u16(b, 4, false), 0xBC9Au);
  EXPECT_EQ(imgbytes::u32(b, 4, true), 0u);  // two bytes short
  // Eight bytes from offset 0 do not fit in six, so the result is 0.
  EXPECT_EQ(imgbytes::f64(b, 0, true), 0.0);
  // Bytes 3 to 6 are wanted and byte 6 does not exist. The write is refused as a whole, so even
  // the bytes that would fit keep their values.
  EXPECT_FALSE(imgbytes::put32(b, 3, 0xFFFFFFFFu, true));
  EXPECT_EQ(b[3], 0x78);
  // Ends exactly at the end of the buffer, which is still allowed.
  EXPECT_TRUE(imgbytes::put16(b, 4, 0x0102, true));
  EXPECT_EQ(b[4], 0x01);
}

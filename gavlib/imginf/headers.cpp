// Headers of Sun raster, RLC, ERDAS 7.x (with trailer and statistics files), SVF files and
// lattices. Each reader reads a fixed header, brings it to native order and closes its file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gavlib/imginf/bytes.h"
#include "gavlib/imginf/imginf.h"
#include "platform/gvgridio/gridio.h"

namespace {
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
File openFile(const std::string& p, const char* mode) { return File(std::fopen(p.c_str(), mode), std::fclose); }

// The image's name with its last four characters replaced; empty for a name too short to cut.
std::string companion(const char* path, const char* lower, const char* upper) {
  // The cut goes by length, not by the dot: "/d/x.lan" becomes "/d/x" and then "/d/x.trl". When
  // both spellings exist, the lower-case one wins.
  std::string p = path ? path : "";
  if (p.size() < 5) return std::string();
  std::string base = p.substr(0, p.size() - 4);
  if (fexistC((base + lower).c_str())) return base + lower;
  if (fexistC((base + upper).c_str())) return base + upper;
  return std::string();
}
}  // namespace

// The magic number is stored but not tested here, so a result of 1 says only that 32 bytes could
// be read. A shorter file leaves the header unchanged.
int32_t sunReadHeader(const char* path, SunRasterHeader& h) {
  File f = openFile(path ? path : "", "rb");
  unsigned char b[32];
  if (!f || std::fread(b, 1, 32, f.get()) != 32) return -1;
  // The order of these pointers is the order of the fields in the file, each a big-endian 32-bit
  // number.
  int32_t* out[] = {&h.magic, &h.width, &h.height, &h.depth, &h.length, &h.type, &h.mapType, &h.mapLength};
  for (int i = 0; i < 8; ++i) *out[i] = imgbytes::i32(b, 4 * i, true);
  return 1;
}

int32_t rlcReadHeader(const char* path, std::array<uint16_t, 2>& rc) {
  File f = openFile(path ? path : "", "rb");
  unsigned char b[4];
  if (!f || std::fread(b, 1, 4, f.get()) != 4) return -1;
  // Both numbers are big-endian: bytes 01 02 give 258.
  rc = {imgbytes::u16(b, 0, true), imgbytes::u16(b, 2, true)};
  return 1;
}

// The mark at the start decides the byte order of everything after it. The raw bytes are not
// altered, so the conversion can be repeated; without a known mark the fields keep their values
// and the result is -1.
int32_t erdasHeaderToNative(ErdasHeader& h) {
  std::span<const unsigned char> r(h.raw);
  bool big;
  if (std::memcmp(r.data(), "HEAD74", 6) == 0) big = false;
  else if (std::memcmp(r.data(), "HEADER", 6) == 0) big = true;
  else return -1;
  h.packType = imgbytes::i16(r, 6, big);
  h.bands = imgbytes::i16(r, 8, big);
  // The older header stores the size as floats and the start as integers; the newer the reverse.
  if (big) {
    h.columns = imgbytes::f32(r, 16, true);
    h.rows = imgbytes::f32(r, 20, true);
    h.startColumn = imgbytes::i32(r, 24, true);
    h.startRow = imgbytes::i32(r, 28, true);
  } else {
    h.columns = imgbytes::i32(r, 16, false);
    h.rows = imgbytes::i32(r, 20, false);
    h.startColumn = imgbytes::f32(r, 24, false);
    h.startRow = imgbytes::f32(r, 28, false);
  }
  h.mapType = imgbytes::i16(r, 88, big);
  h.classes = imgbytes::i16(r, 90, big);
  h.areaUnit = imgbytes::i16(r, 106, big);
  h.pixelArea = imgbytes::f32(r, 108, big);
  h.ulx = imgbytes::f32(r, 112, big);
  h.uly = imgbytes::f32(r, 116, big);
  h.pixelWidth = imgbytes::f32(r, 120, big);
  h.pixelHeight = imgbytes::f32(r, 124, big);
  return big ? imgbytes::kBig : imgbytes::kLittle;
}

// Writes the fields back in the newer layout, whichever layout they came from. Raw bytes outside
// these fields are left as they are.
void erdasHeaderToLittleEndian(ErdasHeader& h) {
  std::span<unsigned char> r(h.raw);
  std::memcpy(r.data(), "HEAD74", 6);
  imgbytes::put16(r, 6, uint16_t(h.packType), false);
  imgbytes::put16(r, 8, uint16_t(h.bands), false);
  // This layout holds the size as whole numbers, so a row count of 480.9 is stored as 480, while
  // the start is written as floats.
  imgbytes::put32(r, 16, uint32_t(int32_t(h.columns)), false);
  imgbytes::put32(r, 20, uint32_t(int32_t(h.rows)), false);
  imgbytes::putf32(r, 24, float(h.startColumn), false);
  imgbytes::putf32(r, 28, float(h.startRow), false);
  imgbytes::put16(r, 88, uint16_t(h.mapType), false);
  imgbytes::put16(r, 90, uint16_t(h.classes), false);
  imgbytes::put16(r, 106, uint16_t(h.areaUnit), false);
  imgbytes::putf32(r, 108, h.pixelArea, false);
  imgbytes::putf32(r, 112, h.ulx, false);
  imgbytes::putf32(r, 116, h.uly, false);
  imgbytes::putf32(r, 120, h.pixelWidth, false);
  imgbytes::putf32(r, 124, h.pixelHeight, false);
}

int32_t erdasReadHeader(const char* path, ErdasHeader& h) {
  {
    File f = openFile(path ? path : "", "rb");
    if (!f || std::fread(h.raw.data(), 1, h.raw.size(), f.get()) != h.raw.size()) return -1;
  }
  return erdasHeaderToNative(h) < 0 ? -1 : 1;
}

// Answers 1 only for a trailer file with a known mark and some data for each of three 256-byte
// tables from byte 128 on. A missing or unsuitable trailer gives 0, a failed allocation -1.
int32_t erdasHasColourTable(const char* path) {
  std::string trl = companion(path, ".trl", ".TRL");
  if (trl.empty()) return 0;
  File f = openFile(trl, "r");
  // Seven bytes without a terminator, hence memcmp and not a string comparison.
  char mark[7];
  if (!f || std::fread(mark, 1, 7, f.get()) != 7) return 0;
  if (std::memcmp(mark, "TRAILER", 7) != 0 && std::memcmp(mark, "TRAIL74", 7) != 0) return 0;
  // The tables are read just to see that they are there, and are dropped on return.
  std::unique_ptr<unsigned char, void (*)(void*)> tables(static_cast<unsigned char*>(imgCalloc(3, 256)),
                                                          std::free);
  if (!tables) return -1;
  // Seeking past the end of a file can succeed, so it is the reads below that detect a short one.
  if (std::fseek(f.get(), 128, SEEK_SET) != 0) return 0;
  for (int t = 0; t < 3; ++t)
    if (std::fread(tables.get() + 256 * t, 1, 256, f.get()) == 0) return 0;
  return 1;
}

// Uses the same two marks as the trailer file. On -1 no field has been changed, which lets
// erdasReadStatistics fill in what it needs by itself.
int32_t erdasStatisticsToNative(ErdasStatisticsRecord& s) {
  std::span<const unsigned char> r(s.raw);
  bool big;
  if (std::memcmp(r.data(), "TRAILER", 7) == 0) big = true;
  else if (std::memcmp(r.data(), "TRAIL74", 7) == 0) big = false;
  else return -1;
  s.mean = imgbytes::f32(r, 12, big);
  s.unused1 = imgbytes::f32(r, 16, big);
  s.unused2 = imgbytes::f32(r, 20, big);
  s.stdDev = imgbytes::f32(r, 24, big);
  s.unused3 = imgbytes::i32(r, 128, big);
  return 0;
}

int32_t erdasReadStatistics(const char* path, std::array<float, 4>& stats) {
  std::string p = path ? path : "";
  if (p.size() < 5) return 0;
  std::string ext = p.substr(p.size() - 4);
  if (ext != ".lan" && ext != ".LAN") return 0;
  std::string base = p.substr(0, p.size() - 4);
  File f = openFile(base + ".sta", "r");
  if (!f) f = openFile(base + ".STA", "r");
  if (!f) return 0;
  ErdasStatisticsRecord rec;
  // An incomplete record at the end stops the loop and is ignored.
  while (std::fread(rec.raw.data(), 1, rec.raw.size(), f.get()) == rec.raw.size()) {
    // A record without a mark is taken as stored, in the machine's order.
    if (erdasStatisticsToNative(rec) < 0) {
      bool big = imgbytes::machineOrder() == imgbytes::kBig;
      rec.mean = imgbytes::f32(rec.raw, 12, big);
      rec.stdDev = imgbytes::f32(rec.raw, 24, big);
    }
    // Single bytes, so no byte order applies. The record has the maximum before the minimum,
    // whereas stats begins with the minimum.
    rec.band = rec.raw[7];
    rec.maximum = rec.raw[8];
    rec.minimum = rec.raw[9];
    // There is no early exit, so the last record for band 1 wins.
    if (rec.band == 1) stats = {float(rec.minimum), float(rec.maximum), rec.mean, rec.stdDev};
  }
  return 1;
}

int32_t svfReadHeader(const char* path, std::array<int16_t, 2>& rc) {
  int32_t h = gopenC(path);
  if (h < 0) return -1;
  int32_t status = 0;
  // The count is in 16-bit values, not bytes: the two numbers take four bytes of the file.
  greadC(h, 2, rc.data(), status);
  gcloseC(h);
  return 1;
}

int32_t latReadHeader(const char* path, LatticeValues& header) {
  int32_t h = -1, status = 0;
  latopnC(path, h, 0, status);
  if (status != 0) return -1;
  lathdrC(h, header, status);
  // Closing gets a status of its own, so that it cannot hide a failure to read the header.
  int32_t cs = 0;
  latclsC(h, cs);
  return status == 0 ? 1 : -1;
}

// BMP file headers: the 14-byte file header and the DIB header behind it, little-endian in the
// file. A byte-order flag other than 0x4949 reverses every multi-byte field.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gavlib/imginf/bytes.h"
#include "gavlib/imginf/imginf.h"

namespace {
// The flag 0x4949 takes the fields as the file stores them (little-endian); any other value
// reverses each of them.
bool reversed(int32_t flag) { return flag != imgbytes::kLittle; }
}  // namespace

// Needs just the two signature bytes to accept a file. The buffer starts zeroed, so a file cut
// before byte 28, where the bit count lies, is still identified and counts as one band.
int32_t bmpIdentify(const char* path, int32_t& bands) {
  bands = 0;
  if (!fexistC(path)) return -1;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), std::fclose);
  if (!f) return -1;
  unsigned char b[64] = {};
  std::size_t n = std::fread(b, 1, sizeof b, f.get());
  if (n < 2 || b[0] != 'B' || b[1] != 'M') return -1;
  bands = b[28] == 24 ? 3 : 1;
  return kImgBmp;
}

// Reading starts after the two signature bytes, so each offset below is the file position less 2:
// the data offset at byte 10 of the file is read at 8. A null file or short read leaves zeros in
// the missing fields and the result is still 0, so callers have to check the sizes themselves.
int32_t bmpReadHeader(std::FILE* file, int32_t byteOrder, BmpHeader& h) {
  unsigned char b[64] = {};
  if (file && std::fseek(file, 2, SEEK_SET) == 0) (void)std::fread(b, 1, sizeof b, file);
  bool big = reversed(byteOrder);
  h = BmpHeader{};
  h.type = 0x424D;
  h.fileSize = imgbytes::u32(b, 0, big);
  h.dataOffset = imgbytes::u32(b, 8, big);
  h.dibSize = imgbytes::u32(b, 12, big);
  h.width = imgbytes::i32(b, 16, big);
  h.height = imgbytes::i32(b, 20, big);
  h.planes = imgbytes::u16(b, 24, big);
  h.bitCount = imgbytes::u16(b, 26, big);
  h.compression = imgbytes::u32(b, 28, big);
  h.imageSize = imgbytes::u32(b, 32, big);
  h.xPelsPerMeter = imgbytes::i32(b, 36, big);
  h.yPelsPerMeter = imgbytes::i32(b, 40, big);
  h.coloursUsed = imgbytes::u32(b, 44, big);
  h.coloursImportant = imgbytes::u32(b, 48, big);
  // A 24-bit pixel is handed on as three planes of 8 bits; bmpWriteHeader turns more than two
  // planes back into 24 bits.
  if (h.bitCount == 24) {
    h.planes = 3;
    h.bitCount = 8;
  }
  // Fields past the stated end of a short DIB header are really bytes of what follows it, so they
  // are cleared. With a size of 28, compression and image size end at 24 and stay, while the
  // resolution pair ends at 32 and goes.
  uint32_t d = h.dibSize;
  if (d >= 16 && d < 40) {
    h.coloursImportant = 0;
    if (d < 36) h.coloursUsed = 0;
    if (d < 32) h.xPelsPerMeter = h.yPelsPerMeter = 0;
    if (d < 24) h.compression = h.imageSize = 0;
  }
  return 0;
}

// Fills the buffer with 32-bit words as stored, without swapping, and never beyond its size. The
// result is 0 even when nothing was read, so a caller who must notice a short file should preset
// the buffer.
int32_t rasReadWords(std::FILE* file, long offset, int32_t count, std::span<uint32_t> buffer) {
  if (!file || count <= 0) return 0;
  std::size_t n = std::min(buffer.size(), std::size_t(count));
  if (std::fseek(file, offset, SEEK_SET) != 0) return 0;
  (void)std::fread(buffer.data(), 4, n, file);
  return 0;
}

// Writes the 54 bytes of both headers at the start of the file; the colour table and pixels are
// left to the caller, who has to place them to match the sizes computed here.
int32_t bmpWriteHeader(std::FILE* file, int32_t byteOrder, const BmpHeader& in) {
  if (!file) return -1;
  uint16_t bitCount;
  uint32_t coloursUsed, tableBytes;
  if (in.planes > 2) {
    bitCount = 24;
    coloursUsed = 0;
    tableBytes = 0;
  } else {
    bitCount = in.bitCount;
    // n is the full palette for the depth. An 8-bit image with 0 or 256 colours stores 0 and
    // reserves 1024 bytes; with 16 colours it stores 16 and reserves 64, so the pixels start at
    // 118.
    uint64_t n = bitCount < 32 ? (uint64_t(1) << bitCount) : 0;
    if (in.coloursUsed == 0 || in.coloursUsed == n) {
      coloursUsed = 0;
      tableBytes = uint32_t(4 * n);
    } else {
      coloursUsed = in.coloursUsed;
      tableBytes = 4 * coloursUsed;
    }
  }
  uint32_t dataOffset = 14 + 40 + tableBytes;
  // Rows are rounded up to whole bytes and then to a multiple of four: 53 pixels of 24 bits take
  // 159 bytes, stored as 160. A negative width or height counts as zero here, which keeps the
  // unsigned product from wrapping, though the header field keeps its sign.
  uint64_t rowBytes = (uint64_t(bitCount) * uint64_t(std::max(in.width, 0)) + 7) / 8;
  rowBytes = (rowBytes + 3) / 4 * 4;
  uint32_t fileSize = uint32_t(dataOffset + rowBytes * uint64_t(std::max(in.height, 0)));

  bool big = reversed(byteOrder);
  unsigned char b[54] = {'B', 'M'};
  // Skipping the signature gives the fields the same offsets as in bmpReadHeader.
  std::span<unsigned char> p = std::span(b).subspan(2);
  imgbytes::put32(p, 0, fileSize, big);
  imgbytes::put32(p, 4, 0, big);
  imgbytes::put32(p, 8, dataOffset, big);
  imgbytes::put32(p, 12, 40, big);
  imgbytes::put32(p, 16, uint32_t(in.width), big);
  imgbytes::put32(p, 20, uint32_t(in.height), big);
  imgbytes::put16(p, 24, 1, big);
  imgbytes::put16(p, 26, bitCount, big);
  imgbytes::put32(p, 28, 0, big);
  imgbytes::put32(p, 32, 0, big);
  imgbytes::put32(p, 36, uint32_t(in.xPelsPerMeter), big);
  imgbytes::put32(p, 40, uint32_t(in.yPelsPerMeter), big);
  imgbytes::put32(p, 44, coloursUsed, big);
  imgbytes::put32(p, 48, 0, big);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return std::fwrite(b, 1, sizeof b, file) == sizeof b ? 0 : -1;
}

// A count of zero or less succeeds before the file is looked at. More words than the data holds
// are refused before anything is written.
int32_t rasWriteWords(std::FILE* file, long offset, int32_t count, std::span<const uint32_t> data) {
  if (count <= 0) return 0;
  if (!file || std::size_t(count) > data.size() || std::fseek(file, offset, SEEK_SET) != 0) return -1;
  return std::fwrite(data.data(), 4, std::size_t(count), file) == std::size_t(count) ? 0 : -1;
}

// Entries are four bytes, three equal levels and a zero. Too few colours or too small a table
// leaves it untouched, also with result 0.
int32_t greyPalette(int32_t count, std::span<unsigned char> table) {
  if (count < 2 || table.size() < std::size_t(count) * 4) return 0;
  auto entry = [&](int32_t i, unsigned char v) {
    unsigned char* e = table.data() + std::size_t(i) * 4;
    e[0] = e[1] = e[2] = v;
    e[3] = 0;
  };
  // Two colours run the other way from the longer ramps: entry 0 is white and entry 1 black.
  if (count == 2) {
    entry(0, 255);
    entry(1, 0);
    return 0;
  }
  // Four colours give a step of 85 and the levels 0, 85, 170, 255. The last entry is set by
  // itself, since a rounded sum cut to a whole number could end at 254.
  double step = 255.0 / double(count - 1), acc = step;
  entry(0, 0);
  for (int32_t i = 1; i < count - 1; ++i, acc += step) entry(i, static_cast<unsigned char>(acc));
  entry(count - 1, 255);
  return 0;
}

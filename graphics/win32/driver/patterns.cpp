// The pattern table and the pattern file readers. Every reader writes into the caller's buffer
// through one bounded row writer, so a file whose data run past its stated size stops with
// status 4 instead of writing past the pattern's bytes; every road closes the file.
#include "graphics/win32/driver/patterns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"

namespace {
struct Slot {
  int32_t used = 0;
  int32_t width = 0;
  RasterBuffer raster{};
};

struct Table {
  bool exists = false;
  std::vector<Slot> slots;
};
Table& table() {
  static Table t;
  return t;
}

Slot* slotAt(int32_t index) {
  Table& t = table();
  if (index < 1 || static_cast<size_t>(index) > t.slots.size()) return nullptr;
  return &t.slots[static_cast<size_t>(index - 1)];
}

int32_t rowData(int32_t width) { return (width + 7) / 8; }
int32_t rowStride(int32_t width) { return (rowData(width) + 3) / 4 * 4; }

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A line read in pieces of at most kPiece - 1 characters (enough for a row of 256 characters of
// art), without its line end.
constexpr size_t kPiece = 1024;
bool readLine(std::FILE* f, std::string& line) {
  char buf[kPiece];
  if (!std::fgets(buf, sizeof buf, f)) return false;
  line = buf;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

// Writes pattern bytes row by row: after a row's data bytes its fill bytes follow.
class RowWriter {
 public:
  RowWriter(std::span<uint8_t> bits, int32_t width, int32_t height)
      : bits_(bits), data_(rowData(width)), fill_(rowStride(width) - rowData(width)),
        limit_(std::min(bits.size(), static_cast<size_t>(rowStride(width)) * static_cast<size_t>(height))) {}
  // One data byte, closing the row when it is full; false once the size would be exceeded.
  bool add(uint8_t byte) {
    if (!put(byte)) return false;
    if (++inRow_ == data_) return closeRow();
    return true;
  }
  // A data byte without the row logic (icon values close their rows themselves).
  bool addRaw(uint8_t byte) {
    ++dataBytes_;
    return put(byte);
  }
  bool closeRow() {
    inRow_ = 0;
    for (int32_t i = 0; i < fill_; ++i)
      if (!put(0)) return false;
    return true;
  }
  int32_t dataBytes() const { return dataBytes_; }
  int32_t rowDataBytes() const { return data_; }
  size_t written() const { return n_; }
  bool complete() const { return n_ == limit_; }

 private:
  bool put(uint8_t byte) {
    if (n_ >= limit_) return false;
    bits_[n_++] = byte;
    return true;
  }
  std::span<uint8_t> bits_;
  int32_t data_, fill_;
  size_t limit_;
  size_t n_ = 0;
  int32_t inRow_ = 0, dataBytes_ = 0;
};

// The decimal number after the key in the line; false when the key or the number is missing.
bool numberAfter(const std::string& line, const char* key, int32_t& value) {
  size_t at = line.find(key);
  if (at == std::string::npos) return false;
  const char* p = line.c_str() + at + std::strlen(key);
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  if (end == p) return false;
  value = v > 100000 ? 100000 : v < -100000 ? -100000 : static_cast<int32_t>(v);
  return true;
}

// 0 when the size is usable, else the status for it.
int32_t checkSize(int32_t width, int32_t height) {
  if (width < 8 || height < 1) return 2;
  if (width > kPatternMaxSide || height > kPatternMaxSide) return 3;
  return 0;
}

// Splits a line at blanks and commas and hands each token on; stops at a nonzero answer.
template <typename F>
int32_t eachToken(const std::string& line, F f) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != ',') ++j;
    if (j > i) {
      int32_t s = f(line.substr(i, j - i));
      if (s != 0) return s;
    }
    i = j;
  }
  return 0;
}

// Hands the value of every hex token of the remaining lines to use, which answers false once
// the pattern is full; 4 for a token with a bad character or data past the pattern.
template <typename F>
int32_t eachHexValue(std::FILE* f, F use) {
  std::string line;
  while (readLine(f, line)) {
    int32_t s = eachToken(line, [&](const std::string& token) {
      int32_t value = 0;
      int32_t p = patParseHex(token.c_str(), value);
      if (p == 1) return 4;
      if (p < 0) return 0;
      return use(value) ? 0 : 4;
    });
    if (s != 0) return s;
  }
  return 0;
}

int32_t finish(const RowWriter& out, int32_t width, int32_t height, int32_t& w, int32_t& h, int32_t& count) {
  if (!out.complete()) return 4;
  w = width;
  h = height;
  count = static_cast<int32_t>(out.written());
  return 0;
}

int32_t readXBitmap(std::FILE* f, const std::string& first, int32_t& h, int32_t& w, int32_t& count,
                    std::span<uint8_t> bits) {
  int32_t width = 0, height = 0;
  if (!numberAfter(first, "width", width) || width < 8) return 2;
  if (width > kPatternMaxSide) return 3;
  std::string line;
  if (!readLine(f, line) || !numberAfter(line, "height", height) || height < 1) return 2;
  if (height > kPatternMaxSide) return 3;
  do {
    if (!readLine(f, line)) return 2;
  } while (line.rfind("static ", 0) != 0);
  RowWriter out(bits, width, height);
  // The text keeps the leftmost pixel in the lowest bit.
  int32_t s = eachHexValue(f, [&](int32_t value) { return out.add(patReverseBits(static_cast<uint8_t>(value & 0xFF))); });
  if (s != 0) return s;
  return finish(out, width, height, w, h, count);
}

int32_t readCharacterArt(std::FILE* f, int32_t& h, int32_t& w, int32_t& count, std::span<uint8_t> bits) {
  std::string line;
  int32_t width = 0, height = 0, colours = 0;
  if (!readLine(f, line) || std::sscanf(line.c_str(), "%d %d %d", &width, &height, &colours) != 3) return 2;
  if (int32_t s = checkSize(width, height); s != 0) return s;
  if (colours < 2) return 4;
  if (colours > 2) return 5;
  std::string setLine, clearLine;
  if (!readLine(f, setLine) || !readLine(f, clearLine) || setLine.empty() || clearLine.empty()) return 2;
  const char set = setLine[0], clear = clearLine[0];
  RowWriter out(bits, width, height);
  while (readLine(f, line)) {
    if (line.size() < static_cast<size_t>(width)) return 4;
    uint8_t byte = 0;
    for (int32_t i = 0; i < width; ++i) {
      char c = line[static_cast<size_t>(i)];
      if (c != set && c != clear) return 4;
      if (c == set) byte = static_cast<uint8_t>(byte | (0x80 >> (i % 8)));
      if (i % 8 == 7 || i == width - 1) {
        if (!out.add(byte)) return 4;
        byte = 0;
      }
    }
  }
  return finish(out, width, height, w, h, count);
}

int32_t readIcon(std::FILE* f, const std::string& first, int32_t& h, int32_t& w, int32_t& count,
                 std::span<uint8_t> bits) {
  int32_t width = 0, height = 0, depth = 0;
  if (!numberAfter(first, "Width=", width) || !numberAfter(first, "Height=", height) ||
      !numberAfter(first, "Depth=", depth))
    return 2;
  if (int32_t s = checkSize(width, height); s != 0) return s;
  if (depth != 1) return 5;
  std::string line;
  if (!readLine(f, line)) return 2;
  RowWriter out(bits, width, height);
  // Each value gives two bytes, its high byte first.
  int32_t s = eachHexValue(f, [&](int32_t value) {
    if (!out.addRaw(static_cast<uint8_t>((value >> 8) & 0xFF)) || !out.addRaw(static_cast<uint8_t>(value & 0xFF)))
      return false;
    return out.dataBytes() % out.rowDataBytes() != 0 || out.closeRow();
  });
  if (s != 0) return s;
  return finish(out, width, height, w, h, count);
}

int32_t readBmp(const char* path, int32_t& h, int32_t& w, int32_t& count, std::span<uint8_t> bits) {
  int32_t bands = 0;
  if (bmpIdentify(path, bands) != 14) return 2;
  File f(std::fopen(path, "rb"), std::fclose);
  if (!f) return 1;
  BmpHeader header;
  bmpReadHeader(f.get(), 0x4949, header);
  if (header.width < 8 || header.height < 1 || header.compression != 0) return 2;
  if (header.width > kPatternMaxSide || header.height > kPatternMaxSide) return 3;
  if (header.bitCount > 1 || header.planes > 1) return 5;
  if (header.bitCount < 1) return 2;
  // Only the first colour of the table matters: a black one means black pixels are the ink.
  uint8_t colour[4] = {};
  if (std::fseek(f.get(), 14L + static_cast<long>(header.dibSize), SEEK_SET) != 0 ||
      std::fread(colour, 1, sizeof colour, f.get()) != sizeof colour)
    return 2;
  const bool blackFirst = colour[0] == 0 && colour[1] == 0 && colour[2] == 0;
  const int32_t width = header.width, height = header.height, rowLength = rowStride(width);
  // The rows of the image, and no more than the header's image size when it gives one.
  const size_t full = static_cast<size_t>(rowLength) * static_cast<size_t>(height);
  if (full > bits.size()) return 4;
  size_t total = full;
  if (header.imageSize != 0 && header.imageSize < total) total = header.imageSize;
  std::memset(bits.data(), 0, full);
  size_t taken = 0;
  // The file holds the bottom row first.
  for (int32_t row = 0; row < height && taken < total; ++row) {
    long at = static_cast<long>(header.dataOffset) + static_cast<long>(height - 1 - row) * rowLength;
    size_t n = std::min(static_cast<size_t>(rowLength), total - taken);
    if (std::fseek(f.get(), at, SEEK_SET) != 0 || std::fread(bits.data() + taken, 1, n, f.get()) != n) return 4;
    taken += n;
  }
  if (blackFirst)
    for (size_t i = 0; i < taken; ++i) bits[i] = static_cast<uint8_t>(~bits[i]);
  // The bits beyond the width are fill: zero whatever the file held there.
  const int32_t data = rowData(width);
  const uint8_t lastMask = static_cast<uint8_t>(0xFF << ((8 - width % 8) % 8));
  for (int32_t row = 0; row < height; ++row) {
    uint8_t* r = bits.data() + static_cast<size_t>(row) * static_cast<size_t>(rowLength);
    r[data - 1] &= lastMask;
    std::memset(r + data, 0, static_cast<size_t>(rowLength - data));
  }
  w = width;
  h = height;
  count = static_cast<int32_t>(taken);
  return 0;
}
}  // namespace

int32_t patTableInit(int32_t count) {
  patTableFree();
  Table& t = table();
  t.slots.assign(static_cast<size_t>(count > 0 ? count : 0), Slot{});
  t.exists = true;
  return 0;
}

int32_t patTableFree() {
  Table& t = table();
  for (Slot& s : t.slots)
    if (s.used) rasterFree(&s.raster);
  t.slots.clear();
  t.exists = false;
  return 0;
}

int32_t patStore(int32_t index, int32_t width, int32_t height, std::span<const uint8_t> bits) {
  if (!table().exists) return 1;
  Slot* slot = slotAt(index);
  if (!slot) return 2;
  if (slot->used) rasterFree(&slot->raster);
  *slot = Slot{};
  RasterBuffer r;
  if (rasterCreate(&r, width, height, 4, nullptr) != 0) {
    rasterFree(&r);
    return 2;
  }
  size_t n = static_cast<size_t>(r.rowBytes) * static_cast<size_t>(r.rows);
  if (bits.size() < n) {
    rasterFree(&r);
    return 2;
  }
  std::memcpy(r.data, bits.data(), n);
  slot->used = 1;
  slot->width = width;
  slot->raster = r;
  return 0;
}

int32_t patGetBits(int32_t index, int32_t flags, int32_t& width, int32_t& height, std::span<uint8_t> bits) {
  if (!table().exists) return 1;
  Slot* slot = slotAt(index);
  if (!slot || !slot->used) return 2;
  if ((width == 0) != (height == 0)) return 3;
  const bool scaled = width != 0;
  RasterBuffer source = slot->raster;
  int32_t sourceWidth = slot->width;
  if (scaled) {
    // A second record over the slot's bits: the scaling gives it bits of its own.
    source.ownsData = 0;
    if (rasBufSize(&source, slot->width, width, height) != 0) return 4;
    sourceWidth = width;
  }
  auto release = [&] {
    if (scaled && source.ownsData) rasterFree(&source);
  };
  const size_t rowOut = (flags & kPatTight) ? static_cast<size_t>(rowData(sourceWidth)) : static_cast<size_t>(source.rowBytes);
  const size_t n = rowOut * static_cast<size_t>(source.rows);
  if (n > bits.size()) {
    release();
    return 5;
  }
  for (int32_t row = 0; row < source.rows; ++row)
    std::memcpy(bits.data() + static_cast<size_t>(row) * rowOut,
                source.data + static_cast<size_t>(row) * static_cast<size_t>(source.rowBytes), rowOut);
  if (flags & kPatReversed)
    for (size_t i = 0; i < n; ++i) bits[i] = patReverseBits(bits[i]);
  if (!scaled) {
    width = slot->width;
    height = source.rows;
  }
  release();
  return 0;
}

int32_t patReadFile(const char* path, int32_t& height, int32_t& width, int32_t& byteCount, std::span<uint8_t> bits) {
  File f(std::fopen(path, "r"), std::fclose);
  if (!f) return 1;
  std::string first;
  if (!readLine(f.get(), first)) first.clear();
  switch (first.empty() ? '\0' : first[0]) {
    case '#': return readXBitmap(f.get(), first, height, width, byteCount, bits);
    case '!': return readCharacterArt(f.get(), height, width, byteCount, bits);
    case '/': return readIcon(f.get(), first, height, width, byteCount, bits);
    default: f.reset(); return readBmp(path, height, width, byteCount, bits);
  }
}

int32_t patParseHex(const char* token, int32_t& value) {
  uint32_t v = 0;
  bool digits = false;
  for (const char* p = token; *p; ++p) {
    char c = *p;
    if (std::strchr("\n x,};\t", c)) continue;
    uint32_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
    else return 1;
    // Unsigned arithmetic: a long token keeps its low 32 bits instead of overflowing.
    v = v * 16u + d;
    digits = true;
  }
  if (!digits) return -1;
  value = static_cast<int32_t>(v);
  return 0;
}

uint8_t patReverseBits(uint8_t byte) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (byte & (1u << i)) r = static_cast<uint8_t>(r | (0x80u >> i));
  return r;
}

// Readers of monochrome bitmaps written as hexadecimal text: the X bitmap form (C defines of the
// width and height, then bytes whose bit 0 is the leftmost pixel) and the word-list form (a
// comment naming Width and Height, then 16-bit words whose high bit is the leftmost pixel). Set
// bits are ink, which is black (0) on the bitmap. A file shorter than its size is read to its end
// and the rows it lacks stay blank; a line is used only when a line end follows it.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "graphics/win32/xlib/report.h"

namespace {
constexpr const char* kSource = "graphics/win32/xlib/bmtext.cpp";
constexpr long kMaxSide = 32767;
// The largest picture taken (4 M pixels, 512 KB of bits, as large as the window system makes a
// bitmap): a size beyond it is refused before anything is allocated.
constexpr int64_t kMaxPixels = int64_t{1} << 22;

// The next line, false at the end of the file or when the line has no line end after it.
bool nextLine(std::ifstream& in, std::string& line) {
  if (!std::getline(in, line) || in.eof()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The number at text[at], a positive side length; 0 when there is none.
int32_t sideAt(const std::string& text, size_t at) {
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return 0;
  long v = std::strtol(text.c_str() + at, nullptr, 10);
  return v > 0 && v <= kMaxSide ? static_cast<int32_t>(v) : 0;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

uint8_t reversed(uint8_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (v & (1u << i)) r = static_cast<uint8_t>(r | (0x80u >> i));
  return r;
}

// Rows of whole 16-bit words for w x h pixels, all blank until the file's data fills them.
bool sizeBuffer(int32_t w, int32_t h, std::vector<uint8_t>& bits) {
  if (int64_t{w} * int64_t{h} > kMaxPixels) return false;
  size_t stride = (static_cast<size_t>(w) + 15) / 16 * 2;
  bits.assign(stride * static_cast<size_t>(h), 0xFF);
  return true;
}

// The X bitmap form; the first line has been read.
bool readXbm(std::ifstream& in, const std::string& first, std::vector<uint8_t>& bits,
             int32_t& width, int32_t& height) {
  std::string line;
  size_t at = first.find("_width");
  width = at == std::string::npos ? 0 : sideAt(first, at + 7);
  if (!width || !nextLine(in, line)) return false;
  at = line.find("_height");
  height = at == std::string::npos ? 0 : sideAt(line, at + 8);
  size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  if (!height || !sizeBuffer(width, height, bits)) return false;
  size_t stride = bits.size() / static_cast<size_t>(height), need = rowBytes * static_cast<size_t>(height), got = 0;
  // The array declaration; a file that ends before it has no data.
  if (!nextLine(in, line)) return true;
  // The data lines, until every row is filled.
  while (got < need && nextLine(in, line)) {
    size_t p = line.find("0x");
    if (p == std::string::npos) return false;
    for (; p != std::string::npos && got < need; p = line.find("0x", p + 3)) {
      int hi = p + 2 < line.size() ? hexDigit(line[p + 2]) : -1;
      int lo = p + 3 < line.size() ? hexDigit(line[p + 3]) : -1;
      if (hi < 0) return false;
      int v = lo < 0 ? hi : hi * 16 + lo;
      bits[got / rowBytes * stride + got % rowBytes] = reversed(static_cast<uint8_t>(~v));
      ++got;
    }
  }
  return true;
}

// One byte of a word: two hexadecimal digits, or 0 when the first position is blank; -1 if bad.
int wordByte(const std::string& line, size_t at) {
  if (at < line.size() && line[at] == ' ') return 0;
  int hi = at < line.size() ? hexDigit(line[at]) : -1;
  int lo = at + 1 < line.size() ? hexDigit(line[at + 1]) : -1;
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// The sizes of the word-list form: the numbers after "=" following "Width" and "Height".
int32_t namedSide(const std::string& first, const char* name) {
  size_t at = first.find(name);
  if (at == std::string::npos) return 0;
  size_t eq = first.find('=', at);
  return eq == std::string::npos ? 0 : sideAt(first, eq + 1);
}

bool readWords(const char* path, std::vector<uint8_t>& bits, int32_t& width, int32_t& height) {
  std::ifstream in(path);
  std::string line;
  if (!in || !nextLine(in, line) || line.empty() || line[0] != '/') return false;
  width = namedSide(line, "Width");
  height = namedSide(line, "Height");
  if (!width || !height) return false;
  if (!sizeBuffer(width, height, bits)) return false;
  if (!nextLine(in, line)) return true;
  size_t got = 0;
  while (got < bits.size() && nextLine(in, line)) {
    for (size_t p = line.find("0x"); p != std::string::npos && got < bits.size(); p = line.find("0x", p + 3)) {
      int hi = wordByte(line, p + 2), lo = wordByte(line, p + 4);
      if (hi < 0 || lo < 0) return false;
      bits[got++] = static_cast<uint8_t>(~hi);
      if (got < bits.size()) bits[got++] = static_cast<uint8_t>(~lo);
    }
  }
  return true;
}

Status16 toBitmap(Status16 read, const std::vector<uint8_t>& bits, int32_t w, int32_t h, HBITMAP& bitmap) {
  bitmap = HBITMAP{};
  if (read != 1) return 0;
  bitmap = CreateBitmap(w, h, 1, 1, bits.data());
  if (!bitmap) {
    XL_REPORT("CreateBitmap");
    return 0;
  }
  return 1;
}
}  // namespace

Status16 bitmapTextBits(const char* path, std::vector<uint8_t>& bits, int32_t& width, int32_t& height) {
  bits.clear();
  if (!path) return 0;
  std::ifstream in(path);
  std::string first;
  if (!in || !nextLine(in, first)) return 0;
  bool ok = !first.empty() && first[0] == '#' ? readXbm(in, first, bits, width, height)
                                              : readWords(path, bits, width, height);
  if (!ok) bits.clear();
  return ok ? 1 : 0;
}

Status16 bitmapTextRead(const char* path, HBITMAP& bitmap, int32_t& width, int32_t& height) {
  std::vector<uint8_t> bits;
  int32_t w = 0, h = 0;
  Status16 read = bitmapTextBits(path, bits, w, h);
  Status16 s = toBitmap(read, bits, w, h, bitmap);
  if (s == 1) {
    width = w;
    height = h;
  }
  return s;
}

Status16 bitmapWordTextRead(const char* path, HBITMAP& bitmap, int32_t& width, int32_t& height) {
  std::vector<uint8_t> bits;
  int32_t w = 0, h = 0;
  Status16 read = path && readWords(path, bits, w, h) ? 1 : 0;
  Status16 s = toBitmap(read, bits, w, h, bitmap);
  if (s == 1) {
    width = w;
    height = h;
  }
  return s;
}

Status16 iconExtract(HWND window, const char* path, HICON& icon) {
  // Every window here belongs to the program's own module.
  (void)window;
  icon = ExtractIcon(GetModuleHandle(nullptr), path, 0);
  // The system answers 1 for a file that is no program or icon file.
  if (icon.id == 1) icon = HICON{};
  return icon ? 1 : 0;
}

Status16 iconDraw(HWND window, HICON icon, POINT point) {
  HDC dc = GetDC(window);
  if (!dc) XL_REPORT("GetDC");
  if (!DrawIcon(dc, point.x, point.y, icon)) XL_REPORT("DrawIcon");
  ReleaseDC(window, dc);
  return 1;
}

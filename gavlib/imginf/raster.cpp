// One-bit raster buffers: rows padded to 1, 2 or 4 bytes, most significant bit leftmost. The
// display driver keeps its fill patterns in them and rescales copies with rasBufSize.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gavlib/imginf/imginf.h"

namespace {
constexpr int32_t kMaxSize = 4096;

// Rounds up to whole units of alignment bytes: 33 pixels at alignment 4 need (33 + 31) / 32 = 2
// units, so 8 bytes.
int32_t rowBytesFor(int32_t width, int32_t alignment) {
  int32_t unit = 8 * alignment;
  return alignment * ((width + unit - 1) / unit);
}
// A non-zero ones means a background of 1-bits with ink as 0-bits, and 0 means the reverse, here
// and in the functions below that take ones.
unsigned char backgroundByte(int32_t ones) { return ones ? 0xFF : 0x00; }
std::size_t bytesOf(const RasterBuffer* b) { return std::size_t(b->rows) * std::size_t(b->rowBytes); }

// Takes a new block that the record then owns, freeing an owned old one.
void adopt(RasterBuffer* b, unsigned char* data, int32_t rowBytes, int32_t rows) {
  // Borrowed memory is left to its owner. The new block must come from malloc or calloc, as it is
  // later released with free.
  if (b->ownsData) std::free(b->data);
  b->data = data;
  b->rowBytes = rowBytes;
  b->rows = rows;
  b->ownsData = 1;
}
bool inkBit(const unsigned char* d, int32_t rowBytes, int32_t r, int32_t c, bool ones) {
  bool bit = (d[std::size_t(r) * std::size_t(rowBytes) + std::size_t(c / 8)] >> (7 - c % 8)) & 1;
  return ones ? !bit : bit;
}
}  // namespace

// Returns 1 for a bad size and 2 for a bad alignment, both before touching buf, and 3 when memory
// runs out. Given data is borrowed and must hold rows * rowBytes bytes; without it a zeroed block
// is made and owned. A block already in buf is not released.
int32_t rasterCreate(RasterBuffer* buf, int32_t width, int32_t height, int32_t alignment,
                     unsigned char* data) {
  if (width <= 0 || height <= 0) return 1;
  if (alignment != 1 && alignment != 2 && alignment != 4) return 2;
  buf->alignment = alignment;
  buf->rowBytes = rowBytesFor(width, alignment);
  buf->rows = height;
  if (data) {
    buf->data = data;
    buf->ownsData = 0;
    return 0;
  }
  buf->data = static_cast<unsigned char*>(std::calloc(bytesOf(buf), 1));
  buf->ownsData = 1;
  return buf->data ? 0 : 3;
}

int32_t rasterFree(RasterBuffer* buf) {
  if (!buf->data) return 1;
  if (buf->ownsData) std::free(buf->data);
  *buf = RasterBuffer{};
  return 0;
}

int32_t rasterInvert(RasterBuffer* buf) {
  if (!buf->data) return 0;
  for (std::size_t i = 0; i < bytesOf(buf); ++i) buf->data[i] = static_cast<unsigned char>(~buf->data[i]);
  return 0;
}

// Measures the blank pixels on each side over the padded row width, so padding bits count as ink
// unless they hold the background value. One ink pixel at row 2, column 3 of an 8 by 8 buffer
// gives left 3, right 4, top 2 and bottom 5. Without ink the result is -1 and only left is set, to
// the full row width.
int32_t rasterMargins(const RasterBuffer* buf, int32_t ones, int32_t& left, int32_t& right,
                      int32_t& top, int32_t& bottom) {
  const unsigned char bg = backgroundByte(ones);
  const int32_t rb = buf->rowBytes, rows = buf->rows;
  auto at = [&](int32_t r, int32_t c) { return buf->data[std::size_t(r) * std::size_t(rb) + std::size_t(c)]; };
  left = rb * 8;
  if (!buf->data) return -1;
  // Ink bits of a byte, as 1-bits whatever the polarity.
  auto ink = [&](unsigned char v) { return static_cast<unsigned char>(ones ? ~v : v); };
  int32_t lc = -1;
  for (int32_t c = 0; c < rb && lc < 0; ++c)
    for (int32_t r = 0; r < rows; ++r)
      if (at(r, c) != bg) lc = c;
  if (lc < 0) return -1;
  // lc is the first byte column with ink, so the leftmost ink bit lies in it; the smallest bit
  // position over all rows gives the margin.
  for (int32_t r = 0; r < rows; ++r) {
    unsigned char v = ink(at(r, lc));
    for (int b = 0; b < 8; ++b)
      if (v & (0x80 >> b)) {
        left = std::min(left, lc * 8 + b);
        break;
      }
  }
  int32_t rc = -1;
  for (int32_t c = rb - 1; c >= 0 && rc < 0; --c)
    for (int32_t r = 0; r < rows; ++r)
      if (at(r, c) != bg) rc = c;
  int32_t far = 0;
  for (int32_t r = 0; r < rows; ++r) {
    unsigned char v = ink(at(r, rc));
    for (int b = 7; b >= 0; --b)
      if (v & (0x80 >> b)) {
        far = std::max(far, rc * 8 + b + 1);
        break;
      }
  }
  right = rb * 8 - far;
  auto blankRow = [&](int32_t r) {
    for (int32_t c = 0; c < rb; ++c)
      if (at(r, c) != bg) return false;
    return true;
  };
  top = 0;
  while (top < rows && blankRow(top)) ++top;
  bottom = 0;
  while (bottom < rows && blankRow(rows - 1 - bottom)) ++bottom;
  return 0;
}

// Widens the margins that are below minimum. The sides grow by whole aligned bytes, so rows are
// copied without shifting bits; rows are added exactly. Margins 3, 4, 2, 5 with minimum 8 fall
// short by 5, 4, 6 and 3, which at alignment 1 adds one byte left, one right, 6 rows above and 3
// below.
int32_t rasterPad(RasterBuffer* buf, int32_t ones, int32_t minimum, int32_t& left, int32_t& right,
                  int32_t& top, int32_t& bottom) {
  auto deficit = [&](int32_t m) { return m < minimum ? minimum - m : 0; };
  int32_t dl = deficit(left), dr = deficit(right), dt = deficit(top), db = deficit(bottom);
  if (dl == 0 && dr == 0 && dt == 0 && db == 0) return -1;
  const int32_t a = buf->alignment;
  auto bytesFor = [&](int32_t px) { return a * (((px + 7) / 8 + a - 1) / a); };
  int32_t lb = bytesFor(dl), rbytes = bytesFor(dr);
  int32_t newRb = lb + buf->rowBytes + rbytes, newRows = dt + buf->rows + db;
  auto* d = static_cast<unsigned char*>(std::malloc(std::size_t(newRb) * std::size_t(newRows)));
  if (!d) return 1;
  std::memset(d, backgroundByte(ones), std::size_t(newRb) * std::size_t(newRows));
  for (int32_t r = 0; r < buf->rows; ++r)
    std::memcpy(d + std::size_t(dt + r) * std::size_t(newRb) + std::size_t(lb),
                buf->data + std::size_t(r) * std::size_t(buf->rowBytes), std::size_t(buf->rowBytes));
  adopt(buf, d, newRb, newRows);
  // The arguments now return the pixels added, not the new margins. When nothing is added or
  // memory runs out they keep their input values.
  left = lb * 8;
  right = rbytes * 8;
  top = dt;
  bottom = db;
  return 0;
}

// Each pass turns blank pixels with ink among their eight neighbours into ink, so shapes grow by
// one pixel a pass, into the padding bits too.
int32_t rasterThicken(RasterBuffer* buf, int32_t ones, int32_t passes) {
  if (passes < 1) return 2;
  const int32_t rb = buf->rowBytes, rows = buf->rows, width = rb * 8;
  const unsigned char inkByte = ones ? 0x00 : 0xFF;
  std::vector<unsigned char> next;
  try {
    next.resize(bytesOf(buf));
  } catch (...) {
    return 1;
  }
  for (int32_t p = 0; p < passes; ++p) {
    const unsigned char* src = buf->data;
    // Growth goes into next while src is still being read; otherwise new ink would spread further
    // within the same pass.
    std::memcpy(next.data(), src, next.size());
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < rb; ++c) {
        std::size_t at = std::size_t(r) * std::size_t(rb) + std::size_t(c);
        unsigned char v = src[at];
        if (v == inkByte) continue;
        // A blank byte with blank bytes above and below: its inner six pixels see only blanks.
        bool innerBlank = !ones && v == 0 && (r == 0 || src[at - std::size_t(rb)] == 0) &&
                          (r == rows - 1 || src[at + std::size_t(rb)] == 0);
        for (int b = 0; b < 8; ++b) {
          if (innerBlank && b >= 1 && b <= 6) continue;
          int32_t x = c * 8 + b;
          if (inkBit(src, rb, r, x, ones)) continue;
          bool grow = false;
          for (int32_t dy = -1; dy <= 1 && !grow; ++dy)
            for (int32_t dx = -1; dx <= 1 && !grow; ++dx) {
              int32_t yy = r + dy, xx = x + dx;
              if ((dy || dx) && yy >= 0 && yy < rows && xx >= 0 && xx < width) grow = inkBit(src, rb, yy, xx, ones);
            }
          if (!grow) continue;
          unsigned char mask = static_cast<unsigned char>(0x80 >> b);
          if (ones) next[at] = static_cast<unsigned char>(next[at] & ~mask);
          else next[at] = static_cast<unsigned char>(next[at] | mask);
        }
      }
    }
    // Copied back rather than swapped, so data keeps its address and a borrowed block receives the
    // result.
    std::memcpy(buf->data, next.data(), next.size());
  }
  return 0;
}

int32_t rasBufSize(RasterBuffer* buf, int32_t width, int32_t newWidth, int32_t newHeight) {
  if (newWidth > kMaxSize || newHeight > kMaxSize || newWidth <= 0 || newHeight <= 0 || width <= 0) return 1;
  if (newWidth == width && newHeight == buf->rows) return 0;
  int32_t newRb = rowBytesFor(newWidth, buf->alignment);
  auto* d = static_cast<unsigned char*>(std::calloc(std::size_t(newRb) * std::size_t(newHeight), 1));
  if (!d) return 1;
  // The whole part of the running sum is the step to the next source pixel, and the fraction is
  // carried on. Going from 8 to 16 the ratio is 0.5 and the steps are 0, 1, 0, 1, so each pixel is
  // read twice.
  auto steps = [](int32_t n, float ratio) {
    std::vector<uint8_t> s(static_cast<std::size_t>(n));
    float acc = ratio;
    for (int32_t i = 0; i < n; ++i) {
      int32_t step = int32_t(acc);
      s[std::size_t(i)] = uint8_t(step);
      acc = (acc - float(step)) + ratio;
    }
    return s;
  };
  std::vector<uint8_t> cs = steps(newWidth, float(width) / float(newWidth));
  std::vector<uint8_t> rs = steps(newHeight, float(buf->rows) / float(newHeight));
  int32_t srcRow = 0;
  const int32_t srcBits = buf->rowBytes * 8;
  for (int32_t j = 0; j < newHeight; ++j) {
    // If the steps run past the source, the rest of the result stays 0 from calloc.
    if (srcRow >= buf->rows) break;
    const unsigned char* s = buf->data + std::size_t(srcRow) * std::size_t(buf->rowBytes);
    unsigned char* o = d + std::size_t(j) * std::size_t(newRb);
    int32_t sx = 0;
    for (int32_t i = 0; i < newWidth && sx < srcBits; ++i) {
      if ((s[sx / 8] >> (7 - sx % 8)) & 1) o[i / 8] = static_cast<unsigned char>(o[i / 8] | (0x80 >> (i % 8)));
      sx += cs[std::size_t(i)];
    }
    srcRow += rs[std::size_t(j)];
  }
  // Has to follow the loops, which read the old block that adopt may free.
  adopt(buf, d, newRb, newHeight);
  return 0;
}

void swapBytes(std::size_t count, std::size_t size, void* data) {
  if (size != 2 && size != 4 && size != 8) return;
  auto* p = static_cast<unsigned char*>(data);
  for (std::size_t i = 0; i < count; ++i) std::reverse(p + i * size, p + (i + 1) * size);
}

void swapCopy(std::size_t count, std::size_t size, const void* source, void* destination) {
  // Size 1 is accepted here, unlike in swapBytes, since the bytes still have to be copied. The two
  // blocks must not overlap.
  if (size != 1 && size != 2 && size != 4 && size != 8) return;
  const auto* s = static_cast<const unsigned char*>(source);
  auto* d = static_cast<unsigned char*>(destination);
  for (std::size_t i = 0; i < count; ++i)
    std::reverse_copy(s + i * size, s + (i + 1) * size, d + i * size);
}

// Answers for TIFF and ADRG images: size, bands, compression, depth, colour map and the
// image-to-map transform. Each TIFF query reads the first directory and closes the file once.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/messages.h"

namespace {
// The first directory of a TIFF file; the handle and the stream are released once, at the end.
class FirstDirectory {
 public:
  // Failure is not reported here but shows in ok(). Once tifOpen succeeds, the handle is
  // responsible for the stream, which the destructor closes through tifClose; before that it must
  // be closed here.
  explicit FirstDirectory(const char* path) {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return;
    h_ = tifOpen(f, 0x4949, 42, 0);
    if (!h_) {
      std::fclose(f);
      return;
    }
    uint16_t count = 0;
    d_ = tifReadDirectory(h_, count);
  }
  ~FirstDirectory() {
    if (h_) tifClose(h_, 1);
  }
  FirstDirectory(const FirstDirectory&) = delete;
  FirstDirectory& operator=(const FirstDirectory&) = delete;
  bool ok() const { return h_ && d_; }
  TiffHandle* handle() const { return h_; }
  const TiffDirectory* dir() const { return d_; }

  bool tag(uint16_t t, uint32_t& count, uint32_t& value) const { return tifReadTag(h_, d_, t, count, value) == 1; }
  // Up to max doubles of a DOUBLE field: how many were read (0 when absent or not doubles).
  std::size_t doubles(uint16_t t, std::size_t max, double* out) const {
    const TiffEntry* e = entry(t);
    if (!e || e->type != kTifDouble || e->count == 0) return 0;
    std::size_t n = std::min<std::size_t>(e->count, max);
    std::vector<unsigned char> b(n * 8);
    if (tifGetField(h_, d_, t, 0, b, int32_t(n), 2) != 1) return 0;
    std::memcpy(out, b.data(), n * 8);
    return n;
  }
  // A RATIONAL field's first value as its two 32-bit words; false when absent or not rational.
  bool rational(uint16_t t, uint32_t& num, uint32_t& den) const {
    const TiffEntry* e = entry(t);
    if (!e || e->type != kTifRational || e->count == 0) return false;
    unsigned char b[8];
    if (tifGetField(h_, d_, t, 0, b, 1, 2) != 1) return false;
    // tifGetField has already turned each word into the machine's order, so they can be copied as
    // they are.
    std::memcpy(&num, b, 4);
    std::memcpy(&den, b + 4, 4);
    return true;
  }
  // An ASCII field's text (values of four bytes or fewer lie in the entry itself).
  bool text(uint16_t t, std::string& out) const {
    const TiffEntry* e = entry(t);
    if (!e || e->type != kTifAscii || e->count == 0) return false;
    if (e->count <= 4) {
      out.assign(reinterpret_cast<const char*>(e->raw), e->count);
    } else {
      // The extra zero byte ends the text even if the field in the file has no NUL.
      std::vector<unsigned char> b(std::size_t(e->count) + 1, 0);
      if (tifGetField(h_, d_, t, 0, std::span<unsigned char>(b.data(), e->count), int32_t(e->count), 2) != 1)
        return false;
      out.assign(reinterpret_cast<const char*>(b.data()));
    }
    out = out.c_str();  // up to the first NUL
    return true;
  }

 private:
  const TiffEntry* entry(uint16_t t) const {
    for (uint16_t i = 0; i < d_->count; ++i)
      if (d_->entries[i].tag == t) return &d_->entries[i];
    return nullptr;
  }
  TiffHandle* h_ = nullptr;
  const TiffDirectory* d_ = nullptr;
};

// Takes six numbers from the text of tag 34442, in the order of the ImageTransform fields. The
// result is left untouched unless all six are there.
bool transformFromText(const FirstDirectory& t, ImageTransform& tr) {
  std::string s;
  if (!t.text(34442, s)) return false;
  double v[6];
  // Fewer than six numbers is no world text: the next source is tried.
  if (std::sscanf(s.c_str(), "%lf%lf%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return false;
  tr = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

bool transformFromGeoTiff(const FirstDirectory& t, ImageTransform& tr) {
  double m[16] = {};
  // Tag 34264 holds a 4 by 4 matrix stored by rows: m[0], m[1] and m[3] yield x, while m[4], m[5]
  // and m[7] yield y. An incomplete matrix is passed over for the next source.
  if (t.doubles(34264, 16, m) == 16) {
    tr = {m[0], m[4], m[1], m[5], m[3], m[7]};  // A, D, B, E, C, F
    return true;
  }
  double tie[16] = {}, scale[3] = {};
  std::size_t ns = t.doubles(33550, 3, scale);
  // Two scales are enough, because the third is for height, which the transform does not use.
  bool haveScale = ns >= 2;
  if (t.doubles(33922, 16, tie) >= 6) {
    // The first tie point links pixel (I, J) to map point (X, Y), and the origin is found by
    // stepping back to pixel (0, 0). With scales of 10, pixel (2, 3) at (500, 1000) gives the
    // origin (480, 1030) and a y step of -10.
    double I = tie[0], J = tie[1], X = tie[3], Y = tie[4];
    if (haveScale)
      tr = {scale[0], 0, 0, -scale[1], X - I * scale[0], Y + J * scale[1]};
    else
      tr = {0, 0, 0, 0, X - I, Y + J};
    return true;
  }
  if (haveScale) {
    // With scales but no tie point, the origin is put at (0, 0).
    tr = {scale[0], 0, 0, -scale[1], 0, 0};
    return true;
  }
  return false;
}

void transformFromResolution(const FirstDirectory& t, ImageTransform& tr) {
  // Turns pixels per unit into units per pixel: 300/1 becomes 1/300. A result of 0 stands for an
  // absent or unusable resolution.
  auto inverse = [&](uint16_t tag) {
    uint32_t n = 0, d = 0;
    if (!t.rational(tag, n, d) || n == 0 || d == 0) return 0.0;
    return 1.0 / (double(n) / double(d));
  };
  auto position = [&](uint16_t tag) {
    uint32_t n = 0, d = 0;
    if (!t.rational(tag, n, d) || d == 0) return 0.0;
    // The words are taken as signed here, so a position may be negative.
    return double(int32_t(n)) / double(int32_t(d));
  };
  double a = inverse(282), e = inverse(283), c = position(286), f = position(287);
  // One missing resolution is taken from the other, giving square pixels; with both missing the
  // pixel size is 1.
  if (a == 0 && e == 0) a = e = 1;
  else if (a == 0) a = e;
  else if (e == 0) e = a;
  uint32_t count = 0, unit = 0;
  t.tag(296, count, unit);  // every resolution unit gives the factor 1
  const double factor = 1;
  a *= factor, e *= factor, c *= factor, f *= factor;
  // Rows run downwards while y grows upwards, so the row step and the y position change sign.
  e = -e;
  f = -f;
  uint32_t rows = 0;
  // With no usable resolution or position, y is shifted so that the last row lies at 0: for 100
  // rows f is 99, and row 99 gives 99 - 99 = 0.
  if (a == 1 && e == -1 && c == 0 && f == 0 && t.tag(257, count, rows)) f = double(rows) - 1;
  tr = {a, 0, 0, e, c, f};
}
}  // namespace

// Returns 1 only when both tags are present; otherwise rows and columns keep their old contents.
int32_t tiffSize(const char* path, int32_t& rows, int32_t& columns) {
  FirstDirectory t(path);
  if (!t.ok()) return -1;
  uint32_t count = 0, r = 0, c = 0;
  if (!t.tag(257, count, r) || !t.tag(256, count, c)) return -1;
  rows = int32_t(r);
  columns = int32_t(c);
  return 1;
}

int32_t tiffBands(const char* path, int32_t& bands) {
  FirstDirectory t(path);
  if (!t.ok()) return -1;
  uint32_t count = 0, v = 0;
  // A file without this tag has one sample per pixel, the TIFF default.
  bands = t.tag(277, count, v) ? int32_t(v) : 1;
  return 1;
}

int32_t tiffIsLzw(const char* path) {
  FirstDirectory t(path);
  uint32_t count = 0, v = 0;
  // A file that cannot be read answers 0 here, not -1 as in the other queries.
  return t.ok() && t.tag(259, count, v) && v == 5 ? 1 : 0;
}

int32_t tiffTransform(const char* path, ImageTransform& transform) {
  FirstDirectory t(path);
  if (!t.ok()) return -1;
  // The sources are tried from the most explicit to the weakest. The last one always fills the
  // transform, so every TIFF whose first directory can be read returns 1.
  if (!transformFromText(t, transform) && !transformFromGeoTiff(t, transform)) transformFromResolution(t, transform);
  return 1;
}

int32_t tiffColormap(const char* path) {
  FirstDirectory t(path);
  if (!t.ok()) return -1;
  uint32_t count = 0, v = 0;
  return t.tag(320, count, v) && count >= 3 ? 1 : 0;
}

namespace {
// Walks every entry in order, so a tag given twice counts by its last entry.
bool lastEntry(const FirstDirectory& t, uint16_t wanted, uint32_t& count, uint32_t& value, bool& found) {
  found = false;
  for (int32_t i = 0; i < t.dir()->count; ++i) {
    uint16_t tag = 0, type = 0;
    uint32_t c = 0, v = 0;
    if (tifGetEntry(t.handle(), t.dir(), i, tag, type, c, v) != 1) return false;
    if (tag == wanted) count = c, value = v, found = true;
  }
  return true;
}
}  // namespace

// Returns 1 with a name for a known compression, 0 for none and -1 for an unreadable file or
// unknown code; name is set only with 1.
int32_t tiffCompression(const char* path, std::string& name) {
  FirstDirectory t(path);
  if (!t.ok()) return -1;
  uint32_t count = 0, comp = 1, options = 0;
  bool found = false;
  if (!lastEntry(t, 259, count, comp, found)) return -1;
  if (!found) comp = 1;
  bool haveOptions = false;
  if (!lastEntry(t, 293, count, options, haveOptions)) return -1;
  switch (comp) {
    case 1: return 0;
    case 2: name = "TIFF-2"; return 1;
    case 3: name = "TIFF-3"; return 1;
    case 4:
      // Compression 4 with the 2 bit set in tag 293 is answered like an uncompressed file: options
      // of 3 give 0, options of 1 give "TIFF-4".
      if (haveOptions && (options & 2)) return 0;
      name = "TIFF-4";
      return 1;
    case 5: name = "TIFF-5"; return 1;
    case 32773: name = "Pack-Bits"; return 1;
    default: return -1;
  }
}

// The depth is returned as well as stored, and -1 means failure. A file without the tag has a
// depth of 1, the TIFF default.
int32_t tiffDepth(const char* path, int32_t& depth) {
  FirstDirectory t(path);
  if (!t.ok()) return -1;
  uint32_t count = 1, value = 1;
  bool found = false;
  if (!lastEntry(t, 258, count, value, found)) return -1;
  if (!found || count <= 1) {
    depth = found ? int32_t(value) : 1;
    return depth;
  }
  // More values: all must be read (room for 16); the first three must be 8, 8, 8.
  if (count > 16) return -1;
  std::array<unsigned char, 32> b{};
  if (count <= 2) {
    return -1;
  }
  if (tifGetField(t.handle(), t.dir(), 258, 0, b, int32_t(count), 2) != 1) return -1;
  uint16_t v[3];
  std::memcpy(v, b.data(), 6);
  if (v[0] != 8 || v[1] != 8 || v[2] != 8) return -1;
  depth = 8;
  return depth;
}

// The size is counted in whole tiles of 128 by 128 pixels, so 10 tile rows make 1280 rows.
int32_t adrgSize(const char* path, int32_t& rows, int32_t& columns) {
  if (adrgFileKind(path) < 0) {
    char msg[512];
    std::snprintf(msg, sizeof msg, "Unable to identify image file %s", path ? path : "");
    informC(msg);
    return -1;
  }
  double ulx, uly, lrx, lry;
  int32_t tc = 0, tr = 0, tiled = 0;
  if (adrgGeoref(path, ulx, uly, lrx, lry, tc, tr, tiled) != 1) {
    informC("Error in read general information data");
    return -1;
  }
  rows = tr * 128;
  columns = tc * 128;
  return 1;
}

int32_t adrgTransform(const char* path, ImageTransform& transform) {
  int32_t kind = adrgFileKind(path);
  if (kind < 0) {
    informC("Unable to identify image sub-type");
    return -1;
  }
  double x0, y0, x1, y1;
  int32_t tc = 0, tr = 0, tiled = 0;
  if (adrgGeoref(path, x0, y0, x1, y1, tc, tr, tiled) != 1) {
    informC("Error in read general information data");
    return -1;
  }
  if (kind == 1 || kind == 4) return -1;
  // Counts the steps between first and last pixel, not the pixels: 2 tiles are 256 columns but 255
  // steps. The test that follows keeps the divisions below from dividing by zero.
  double c = double(tc) * 128 - 1, r = double(tr) * 128 - 1;
  if (c <= 0 || r <= 0) return -1;
  double dx = x1 - x0;
  // A right edge smaller than the left one means the image spans the point where x starts over:
  // from 1290000 to 6000 the difference is -1284000, and adding 1296000 gives a width of 12000.
  if (dx < 0) dx += 1296000;
  // Pixel (0, 0) falls on (x0, y0), and the last column lands on x1 after c steps; y0 lies above
  // y1 in the usual case, which makes the row step negative.
  transform = {dx / c, 0, 0, -(y0 - y1) / r, x0, y0};
  return 1;
}

// BIL, BIP and BSQ companions: the ".hdr" header, ".clr" colour map and ".stx" statistics
// beside the raw image. Readers take the lower-case name, else the upper-case one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/casefold.h"

namespace {
// Reads and writes the three text files that go with a raw image. Each name is the image path with
// its last four characters replaced: readers look for an existing file through reading, while
// writers build on base and use the lower-case ending. A header with a bad value is refused as a
// whole, whereas colour map and statistics lines that do not parse are skipped. Calls return 1 or
// -1, except that bilReadColorMap returns the number of table entries.
constexpr int32_t kMaxColourEntries = 1 << 24;
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// The deleter closes the stream on every early return; writers release it first so that they can
// check the result of fclose.
File openFile(const std::string& p, const char* mode) { return File(std::fopen(p.c_str(), mode), std::fclose); }

// The image path with its extension (four characters) replaced; a path too short to hold an
// extension after a name has no companions.
std::string base(const char* path) {
  std::string p = path ? path : "";
  return p.size() < 5 ? std::string() : p.substr(0, p.size() - 4);
}
// An empty result means that the path is too short or that neither spelling exists.
std::string reading(const char* path, const char* lower, const char* upper) {
  std::string b = base(path);
  if (b.empty()) return b;
  if (fexistC((b + lower).c_str())) return b + lower;
  if (fexistC((b + upper).c_str())) return b + upper;
  return std::string();
}

// out changes just on success, so a failed read leaves the field as it was.
bool readInt(const char* v, int32_t& out) {
  int x;
  if (std::sscanf(v, "%d", &x) != 1) return false;
  out = x;
  return true;
}
bool readFloat(const char* v, float& out) { return std::sscanf(v, "%f", &out) == 1; }
bool comment(const char* w) { return w[0] == '!' || w[0] == '#'; }
}  // namespace

// A deviation of -1 stands for none: bilWriteStats prints one when it is above 0.
BilStatistics::BilStatistics() {
  stdDev.fill(-1.0f);
  high.fill(-1.0f);
}

int32_t bilReadHeader(const char* path, BilHeader& h) {
  // Reset before the file is looked for, so a missing header leaves defaults rather than values of
  // an earlier image.
  h = BilHeader{};
  std::string name = reading(path, ".hdr", ".HDR");
  if (name.empty()) return -1;
  File f = openFile(name, "r");
  if (!f) return -1;
  char line[512];
  bool ulx = false, uly = false;
  while (std::fgets(line, sizeof line, f.get())) {
    char key[512], val[512];
    // Lines with fewer than two words are skipped, and words after the second are ignored. The
    // width of 511 fits the buffers with their terminator.
    if (std::sscanf(line, "%511s %511s", key, val) < 2) continue;
    // The keyword is folded for the comparisons below, but the value is not: BIL and bil are
    // accepted, Bil is refused.
    chrfcsC(key);
    std::string k = key, v = val;
    // Stays true for a keyword that is not listed, so unknown lines do no harm.
    bool ok = true;
    if (k == "BYTEORDER") {
      if (v == "I" || v == "i") h.byteOrder = 0x4949;
      else if (v == "M" || v == "m") h.byteOrder = 0x4D4D;
      else ok = false;
    } else if (k == "LAYOUT") {
      if (v == "bil" || v == "BIL") h.layout = kImgBil;
      else if (v == "bip" || v == "BIP") h.layout = kImgBip;
      else if (v == "bsq" || v == "BSQ") h.layout = kImgBsq;
      else ok = false;
    } else if (k == "NROWS") ok = readInt(val, h.nrows);
    else if (k == "NCOLS") ok = readInt(val, h.ncols);
    else if (k == "NBANDS") ok = readInt(val, h.nbands);
    else if (k == "NBITS") ok = readInt(val, h.nbits);
    else if (k == "SKIPBYTES") ok = readInt(val, h.skipBytes);
    else if (k == "ULXMAP") ok = ulx = readFloat(val, h.ulxMap);
    else if (k == "ULYMAP") ok = uly = readFloat(val, h.ulyMap);
    else if (k == "XDIM") ok = readFloat(val, h.xDim);
    else if (k == "YDIM") ok = readFloat(val, h.yDim);
    else if (k == "BANDROWBYTES") ok = readInt(val, h.bandRowBytes);
    else if (k == "TOTALROWBYTES") ok = readInt(val, h.totalRowBytes);
    else if (k == "BANDGAPBYTES") ok = readInt(val, h.bandGapBytes);
    if (!ok) return -1;
  }
  // Negative counts are damage, never a size.
  if (h.nrows < 0 || h.ncols < 0 || h.nbands < 0 || h.nbits < 0 || h.skipBytes < 0) return -1;
  // Both corner keywords are needed; the cell sizes XDIM and YDIM do not count.
  h.georeferenced = ulx && uly ? 1 : 0;
  return 1;
}

int32_t bilReadColorMap(const char* path, std::vector<unsigned char>& red, std::vector<unsigned char>& green,
                        std::vector<unsigned char>& blue, int32_t& lowest, int32_t& highest) {
  std::string name = reading(path, ".clr", ".CLR");
  if (name.empty()) return -1;
  File f = openFile(name, "r");
  if (!f) return -1;
  struct Entry { int value, r, g, b; };
  std::vector<Entry> entries;
  int32_t lo = 1073741824, hi = -1;
  char line[512];
  while (std::fgets(line, sizeof line, f.get())) {
    char first[512];
    if (std::sscanf(line, "%511s", first) == 1 && comment(first)) continue;
    Entry e;
    // A line needs four integers and a value of at least 0. This also skips blank lines, and it
    // keeps hi - lo below from overflowing.
    if (std::sscanf(line, "%d %d %d %d", &e.value, &e.r, &e.g, &e.b) != 4 || e.value < 0) continue;
    entries.push_back(e);
    lo = std::min(lo, e.value);
    hi = std::max(hi, e.value);
  }
  if (entries.empty()) return -1;
  // The map is a dense table from the lowest to the highest value; a span wider than any
  // 24-bit image needs is taken as damage rather than allocated.
  if (hi - lo >= kMaxColourEntries) return -1;
  // Values 3 and 7 give n = 5, with value 7 at index 4. Indices 1 to 3 keep the filler 30 set
  // below.
  std::size_t n = std::size_t(hi - lo) + 1;
  try {
    red.assign(n, 30);
    green.assign(n, 30);
    blue.assign(n, 30);
  } catch (...) {
    return -1;
  }
  // Entries go in file order, so a value listed twice keeps its last colour.
  for (const Entry& e : entries) {
    std::size_t i = std::size_t(e.value - lo);
    red[i] = static_cast<unsigned char>(e.r);
    green[i] = static_cast<unsigned char>(e.g);
    blue[i] = static_cast<unsigned char>(e.b);
  }
  lowest = lo;
  highest = hi;
  return int32_t(n);
}

// s is not cleared first: bands the file does not mention keep what the caller passed in. The
// result is 1 even when no line could be used.
int32_t bilReadStats(const char* path, BilStatistics& s) {
  std::string name = reading(path, ".stx", ".STX");
  if (name.empty()) return -1;
  File f = openFile(name, "r");
  if (!f) return -1;
  char line[512];
  while (std::fgets(line, sizeof line, f.get())) {
    char first[512];
    if (std::sscanf(line, "%511s", first) != 1 || comment(first)) continue;
    int band;
    char w[6][128];
    // The columns are band, minimum, maximum, mean, deviation, low and high. Those after the band
    // are read as words because a # may stand in for a missing number.
    int n = std::sscanf(line, "%d %127s %127s %127s %127s %127s %127s", &band, w[0], w[1], w[2], w[3], w[4], w[5]);
    if (n < 3 || band < 1 || band > 10) continue;
    float mn, mx;
    if (std::sscanf(w[0], "%f", &mn) != 1 || std::sscanf(w[1], "%f", &mx) != 1) continue;
    std::size_t b = std::size_t(band);
    s.present[b] = 1;
    s.minimum[b] = mn;
    s.maximum[b] = mx;
    // A placeholder or unreadable word becomes -1. For "2 0 255 # # 10 200" the mean and deviation
    // become -1, low 10 and high 200.
    auto num = [](const char* t) {
      float v = -1.0f;
      if (comment(t) || std::sscanf(t, "%f", &v) != 1) return -1.0f;
      return v;
    };
    if (n > 4) {
      s.mean[b] = num(w[2]);
      s.stdDev[b] = num(w[3]);
    }
    // The range needs all seven columns. Unlike the mean, a placeholder here leaves the earlier
    // low or high in place.
    if (n == 7) {
      if (!comment(w[4])) s.low[b] = num(w[4]);
      if (!comment(w[5])) s.high[b] = num(w[5]);
    }
  }
  return 1;
}

int32_t bilWriteHeader(const char* path, const BilHeader& h) {
  std::string b = base(path);
  if (b.empty()) return -1;
  const char* order = h.byteOrder == 0x4949 ? "I" : h.byteOrder == 0x4D4D ? "M" : nullptr;
  const char* layout = h.layout == kImgBil ? "BIL" : h.layout == kImgBip ? "BIP" : h.layout == kImgBsq ? "BSQ" : nullptr;
  // Refused before the file is opened, because mode "w" would already have emptied an existing
  // header.
  if (!order || !layout) return -1;
  File f = openFile(b + ".hdr", "w");
  if (!f) return -1;
  std::FILE* o = f.get();
  std::fprintf(o, "BYTEORDER      %s\n", order);
  std::fprintf(o, "LAYOUT       %s\n", layout);
  std::fprintf(o, "NROWS         %d\n", h.nrows);
  std::fprintf(o, "NCOLS         %d\n", h.ncols);
  std::fprintf(o, "NBANDS        %d\n", h.nbands);
  std::fprintf(o, "NBITS         %d\n", h.nbits);
  // The corner and cell size lines are left out for an image without georeference, so
  // bilReadHeader will again report none.
  if (h.georeferenced) {
    std::fprintf(o, "ULXMAP       %f\n", double(h.ulxMap));
    std::fprintf(o, "ULYMAP       %f\n", double(h.ulyMap));
    std::fprintf(o, "XDIM         %f\n", double(h.xDim));
    std::fprintf(o, "YDIM         %f\n", double(h.yDim));
  }
  std::fprintf(o, "BANDROWBYTES         %d\n", h.bandRowBytes);
  std::fprintf(o, "TOTALROWBYTES        %d\n", h.totalRowBytes);
  std::fprintf(o, "BANDGAPBYTES         %d\n", h.bandGapBytes);
  // ferror must be asked before the stream is closed. fclose can still fail while flushing, and
  // release keeps the deleter from closing a second time.
  bool bad = std::ferror(o);
  return std::fclose(f.release()) == 0 && !bad ? 1 : -1;
}

int32_t bilWriteColorMap(const char* path, std::span<const unsigned char> red, std::span<const unsigned char> green,
                         std::span<const unsigned char> blue, int32_t first, int32_t last) {
  std::string b = base(path);
  if (b.empty() || last < first) return -1;
  // The spans are indexed from 0 whatever first is: for values 3 to 5, n is 3 and red[0] belongs
  // to value 3.
  std::size_t n = std::size_t(last - first) + 1;
  if (red.size() < n || green.size() < n || blue.size() < n) return -1;
  File f = openFile(b + ".clr", "w");
  if (!f) return -1;
  // The reader skips the # line as a comment and the blank line because it holds no four numbers.
  std::fprintf(f.get(), "# value red green blue\n\n");
  for (std::size_t i = 0; i < n; ++i)
    std::fprintf(f.get(), "%d %d %d %d\n", first + int32_t(i), red[i], green[i], blue[i]);
  bool bad = std::ferror(f.get());
  return std::fclose(f.release()) == 0 && !bad ? 1 : -1;
}

int32_t bilWriteStats(const char* path, const BilStatistics& s) {
  std::string b = base(path);
  if (b.empty()) return -1;
  File f = openFile(b + ".stx", "w");
  if (!f) return -1;
  for (std::size_t i = 0; i <= 10; ++i) {
    if (!s.present[i]) continue;
    int band = int(i);
    double mn = s.minimum[i], mx = s.maximum[i], me = s.mean[i], sd = s.stdDev[i], lo = s.low[i], hi = s.high[i];
    // The range counts as present when low is below high, and the deviation when it is above 0.
    // Each pair that is missing before a present one must be written as # #, since bilReadStats
    // finds columns by position.
    bool range = s.low[i] < s.high[i], dev = s.stdDev[i] > 0;
    // Minimum and maximum are rounded to whole numbers and the others to one decimal, so reading
    // the file back can give slightly different values.
    if (!range && dev) std::fprintf(f.get(), "%d %.0f %.0f %.1f %.1f\n", band, mn, mx, me, sd);
    else if (!range) std::fprintf(f.get(), "%d %.0f %.0f # # \n", band, mn, mx);
    else if (dev) std::fprintf(f.get(), "%d %.0f %.0f %.1f %.1f %.1f %.1f\n", band, mn, mx, me, sd, lo, hi);
    else std::fprintf(f.get(), "%d %.0f %.0f # # %.1f %.1f\n", band, mn, mx, lo, hi);
  }
  bool bad = std::ferror(f.get());
  return std::fclose(f.release()) == 0 && !bad ? 1 : -1;
}

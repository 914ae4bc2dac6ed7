// The DIME record and the pieces both directions share: the coordinate key, the sort compare,
// the node and number digits, the coordinate columns and the template's location.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/dimeconvert/dimeconvert.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/text.h"

std::string_view DimeRecord::cols(int32_t first, int32_t width) const {
  if (first < 1 || first > kDimeLength || width < 1) return {};
  int32_t w = std::min(width, kDimeLength - first + 1);
  return std::string_view(c.data() + first - 1, static_cast<std::size_t>(w));
}

void DimeRecord::put(int32_t first, int32_t width, std::string_view text) {
  if (first < 1 || first > kDimeLength || width < 1) return;
  std::size_t w = static_cast<std::size_t>(std::min(width, kDimeLength - first + 1));
  std::size_t n = std::min(w, text.size());
  std::copy_n(text.begin(), n, c.begin() + first - 1);
}

std::string_view dimeKey(const DimeRecord& r, bool geographic) {
  return geographic ? r.cols(205, 26) : r.cols(231, 28);
}

DimeState& dimcmn() {
  static DimeState s;
  return s;
}

void dimeOpenTemplate(int32_t& handle, int32_t& reclen, int32_t& status) {
  handle = 0, reclen = 0;
  Chars<512> path;
  ANAME(Field::of("DIME.DEF"), path, -7);
  Chars<128> dir;
  Chars<8> user;
  Chars<32> table;
  TBLPTH(path, dir, user, table, status);
  if (status != 0) return;
  int32_t count = 0;
  TBLOPN(table, dir, user, 1, handle, count, reclen, status);
}

namespace {
// Character `at` (0-based) of a record packed four to a word as CHRSTR packs it (the first
// character in the lowest byte), blank past the words given or past the record's 300.
unsigned char packedChar(std::span<const int32_t> words, std::size_t at) {
  std::size_t w = at / 4;
  if (w >= words.size() || w >= static_cast<std::size_t>(kDimeWords)) return ' ';
  return static_cast<unsigned char>(static_cast<uint32_t>(words[w]) >> (8 * (at % 4)));
}
// Character collating order of columns first..first+width-1 of two packed records, read in
// place: 1 when a is lower, -1 when higher (the sort wants descending), 0 when equal.
int32_t descendingPacked(std::span<const int32_t> a, std::span<const int32_t> b, std::size_t first,
                         std::size_t width) {
  constexpr auto whole = static_cast<std::size_t>(kDimeWords);
  if constexpr (std::endian::native == std::endian::little) {
    // Whole records: the words' bytes are the characters in order.
    if (a.size() >= whole && b.size() >= whole) {
      int c = std::memcmp(reinterpret_cast<const unsigned char*>(a.data()) + first - 1,
                          reinterpret_cast<const unsigned char*>(b.data()) + first - 1, width);
      return c < 0 ? 1 : c > 0 ? -1 : 0;
    }
  }
  for (std::size_t i = first - 1; i < first - 1 + width; ++i) {
    unsigned char ca = packedChar(a, i), cb = packedChar(b, i);
    if (ca != cb) return ca < cb ? 1 : -1;
  }
  return 0;
}
}  // namespace

// The sort calls this for every comparison: the key columns are read from the packed words
// without unpacking the records (the same columns as dimeKey).
int32_t DIMCMP(std::span<const int32_t> a, std::span<const int32_t> b) {
  bool geo = dimcmn().geographic == 1;
  int32_t c = geo ? descendingPacked(a, b, 205, 26) : descendingPacked(a, b, 231, 28);
  return c != 0 ? c : descendingPacked(a, b, 29, 1);
}

void dimeNodeDigits(int32_t node, DimeRecord& r, int32_t first) {
  Chars<6> six;
  int64_t shown = static_cast<int64_t>(node) + 100000;
  // Beyond the six columns the field is asterisks, as the format writes it.
  if (shown > 999999 || shown < -99999) six.set("******");
  else gvFormatWriteText(six, "(I6)", {static_cast<int32_t>(shown)});
  r.put(first, 4, std::string_view(six.data() + 2, 4));
}

std::string dimeNumberDigits(double value, int32_t width) {
  char nine[16] = "*********";
  if (std::isfinite(value) && std::fabs(value) < 1e12) {
    long long v = static_cast<long long>(std::trunc(value)) + 100000000LL;
    if (v <= 999999999LL && v >= -99999999LL) std::snprintf(nine, sizeof nine, "%9lld", v);
  }
  int32_t w = std::clamp(width, 1, 9);
  return std::string(nine + 9 - w, static_cast<std::size_t>(w));
}

namespace {
// A coordinate product as a whole number. Rounded, not truncated: a value that came from a
// whole number of units (117.1234 degrees) may be held a hair below it, and truncation would
// move the point by a unit on every round trip. Values past int32 show as asterisks.
int32_t whole(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 2.0e9) return v < 0 ? INT32_MIN + 1 : INT32_MAX;
  return static_cast<int32_t>(std::llround(v));
}
}  // namespace

bool dimeCoordinates(bool geographic, double x1, double y1, double xn, double yn, DimeRecord& r) {
  if (geographic) {
    Chars<26> geo;
    gvFormatWriteText(geo, "(I6,I7,I6,I7)",
                      {whole(std::fabs(y1) * 10000.0), whole(std::fabs(x1) * 10000.0),
                       whole(std::fabs(yn) * 10000.0), whole(std::fabs(xn) * 10000.0)});
    r.put(205, 26, std::string_view(geo.data(), 26));
    return std::string_view(geo.data(), 26).find('*') == std::string_view::npos;
  } else {
    Chars<28> plane;
    gvFormatWriteText(plane, "(4I7)", {whole(y1), whole(x1), whole(yn), whole(xn)});
    r.put(231, 28, std::string_view(plane.data(), 28));
    return std::string_view(plane.data(), 28).find('*') == std::string_view::npos;
  }
}

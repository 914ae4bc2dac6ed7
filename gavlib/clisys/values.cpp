// Reals and doubles are kept bit for bit in the record words (a double in two words, low word
// first); texts four characters to a word.
#include "gavlib/clisys/values.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "platform/gvbase/recstore.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/coverage.h"

namespace cli {
namespace {
// Builds, stores and reads back the value records of the arguments. A record starts with its type
// word; integers, reals and texts follow at word 1, while doubles start at word 2, after a filler
// or, for a polygon, the point count. The builders return plain word vectors, putRecord and
// getRecord move them to and from the store in clisys().values, and the word readers turn them
// back into values, so builders and readers must agree on this layout.
void pushDouble(std::vector<int32_t>& r, double v) {
  int32_t w[2];
  std::memcpy(w, &v, sizeof v);
  r.push_back(w[0]);
  r.push_back(w[1]);
}
}  // namespace

std::vector<int32_t> intRecord(int32_t type, int32_t v) { return {type, v}; }
std::vector<int32_t> realRecord(int32_t type, float v) { return {type, std::bit_cast<int32_t>(v)}; }
std::vector<int32_t> doubleRecord(int32_t type, double v) {
  std::vector<int32_t> r{type, 0};
  pushDouble(r, v);
  return r;
}
std::vector<int32_t> textRecord(int32_t type, const std::string& text) {
  // Text records have a fixed size of 81 words, which wordsText demands when reading.
  std::vector<int32_t> r(1 + kTextWords, 0);
  r[0] = type;
  Chars<kTextChars> t(text);
  CHRSTR(t, kTextChars, std::span<int32_t>(r).subspan(1));
  return r;
}
std::vector<int32_t> doublesRecord(int32_t type, const std::vector<double>& v) {
  std::vector<int32_t> r{type, 0};
  for (double d : v) pushDouble(r, d);
  return r;
}
std::vector<int32_t> polygonRecord(const std::vector<double>& xy) {
  // A closed triangle has 4 points: 2 + 4 * 4 = 18 words.
  std::vector<int32_t> r{kCliPolygon, static_cast<int32_t>(xy.size() / 2)};
  for (double d : xy) pushDouble(r, d);
  return r;
}

void putRecord(int32_t n, const std::vector<int32_t>& record) {
  int32_t h = clisys().values;
  if (h < 0) return;
  std::vector<int32_t> tmp;
  int32_t count = 0, st = 0;
  // The store appends only the record after its last: fill the gap with empty records.
  for (int32_t k = 1; k < n; ++k) {
    tmp.assign(1, 0);
    MVGET(h, k, tmp, count, st);
    // Only missing records are filled; existing ones keep their values. Storing record 4 with just
    // record 1 present first adds one-word records 2 and 3.
    if (st == -1) {
      std::vector<int32_t> empty{0};
      MVPUT(h, k, empty, 1, st);
    }
  }
  MVPUT(h, n, record, static_cast<int32_t>(record.size()), st);
}

bool getRecord(int32_t n, std::vector<int32_t>& record) {
  // Read into a buffer of the largest size, then cut to the words actually stored, so the readers
  // can tell a short record by its size.
  record.assign(CliCommon::kRecordWords, 0);
  int32_t count = 0, st = 0;
  MVGET(clisys().values, n, record, count, st);
  if (st != 0) return false;
  record.resize(static_cast<std::size_t>(count));
  return true;
}

double wordsDouble(const std::vector<int32_t>& r, std::size_t at) {
  // A double needs two words; past the end of a short record the answer is 0.
  if (at + 1 >= r.size()) return 0;
  int32_t w[2] = {r[at], r[at + 1]};
  double d;
  std::memcpy(&d, w, sizeof d);
  return d;
}
float wordReal(const std::vector<int32_t>& r, std::size_t at) {
  return at < r.size() ? std::bit_cast<float>(r[at]) : 0.0f;
}
std::string wordsText(const std::vector<int32_t>& r) {
  if (r.size() < 1 + kTextWords) return {};
  Chars<kTextChars> t;
  STRCH(std::span<const int32_t>(r).subspan(1, kTextWords), kTextChars, t);
  // Returns the full 320 characters, trailing blanks included.
  return std::string(t.c.data(), kTextChars);
}

std::vector<int32_t> emptyDefault(int32_t type) {
  switch (type) {
    case kCliInteger: return intRecord(type, 0);
    case kCliReal:
    case kCliAngle: return realRecord(type, 0.0f);
    case kCliDouble:
    case kCliValue: return doubleRecord(type, 0.0);
    case kCliBox: {
      double b[4];
      BOXEMP(b);
      return doublesRecord(type, {b[0], b[1], b[2], b[3]});
    }
    case kCliXy: return doublesRecord(type, {0.0, 0.0});
    // A polygon without points: the count word is 0 and no coordinates follow.
    case kCliPolygon: return polygonRecord({});
    case kCliKeyword: return intRecord(type, 0);
    default: return textRecord(type, "");
  }
}
}  // namespace cli

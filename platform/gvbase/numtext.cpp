// Free-format numbers, the date format and date texts. A number too wide for its field is
// shown as "*" so that no reader takes a cut number for a value.
#include "platform/gvbase/numtext.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gvbase/resets.h"

namespace {

// The one date format of the process. As a function-local static it is built on first use, so code
// running during static initialisation finds it ready.
std::string& dateFormat() {
  static std::string fmt = "MDY4/ ";
  return fmt;
}

// Checks only the order letters, which must be upper case, and the year digit; the separator may
// be anything. The length test comes first because f[3] is read below.
bool validFormat(std::string_view f) {
  if (f.size() < 5) return false;
  std::string order(f.substr(0, 3));
  if (order != "MDY" && order != "DMY" && order != "YMD") return false;
  return f[3] == '2' || f[3] == '4';
}

// Callers pass the width they were allowed; it is clipped here to the field's size.
void stars(Text field, std::size_t n) {
  Field::set(field, std::string(std::min(n, field.size()), '*'));
}

}  // namespace

void CHRDBL(double value, Text field) {
  char buf[64];
  if (!std::isfinite(value)) {
    stars(field, field.size());
    return;
  }
  // The 1e15 limit keeps the cast within long long and leaves larger values to the exponent form.
  // Negative zero also comes this way and is cast to 0, so it prints as "0".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    // Whole values are written without fraction digits or exponent ("10", not "1e+01").
    auto r = std::to_chars(buf, buf + sizeof buf - 1, static_cast<long long>(value));
    *r.ptr = '\0';
  } else {
    // Takes the fewest significant digits that read back equal: 2.5 gives "2" at one digit, which
    // fails, then "2.5" at two. Seventeen digits are enough for an IEEE double, so the loop ends
    // with an exact text.
    for (int p = 1; p <= 17; ++p) {
      std::snprintf(buf, sizeof buf, "%.*g", p, value);
      if (std::strtod(buf, nullptr) == value) break;
    }
  }
  std::string s = buf;
  if (s.size() > field.size()) return stars(field, field.size());
  Field::set(field, s);
}

void MESRDF(Text format) { Field::set(format, dateFormat()); }

void MESSDF(CText format, int32_t& status) {
  // Short input is padded to six characters before the check, so "YMD4" is accepted with a blank
  // separator. A refused format leaves the current one in force.
  std::string f(format.data(), std::min<std::size_t>(format.size(), 6));
  f.resize(6, ' ');
  status = -1;
  if (!validFormat(f)) return;
  dateFormat() = f;
  status = 0;
}

void gvResetDateFormat() { dateFormat() = "MDY4/ "; }
GAV_REGISTER_RESET("date format", gvResetDateFormat);

void DTECHR(double value, CText format, int32_t width, Text field, int32_t& status) {
  Field::blank(field);
  status = -1;
  std::string f(format.data(), std::min<std::size_t>(format.size(), 6));
  // Without padding here, a format needs at least five characters. The upper limit holds the year
  // to four digits, and the range is tested before rounding so that the conversion cannot
  // overflow.
  if (!validFormat(f) || !std::isfinite(value) || value < 0 || value > 99999999) return;
  auto n = static_cast<int64_t>(std::llround(value));
  // 20260105 splits into year 2026, month 1 and day 5.
  int y = static_cast<int>(n / 10000), m = static_cast<int>(n / 100 % 100), d = static_cast<int>(n % 100);
  if (m < 1 || m > 12 || d < 1 || d > 31) return;
  char ys[8], ms[4], ds[4];
  std::snprintf(ys, sizeof ys, f[3] == '2' ? "%02d" : "%04d", f[3] == '2' ? y % 100 : y);
  std::snprintf(ms, sizeof ms, "%02d", m);
  std::snprintf(ds, sizeof ds, "%02d", d);
  // A blank separator is dropped, not written: "YMD4  " turns 20260105 into "20260105".
  std::string sep = f.size() > 4 && f[4] != ' ' ? std::string(1, f[4]) : std::string();
  std::string out;
  for (int i = 0; i < 3; ++i) {
    if (i) out += sep;
    out += f[i] == 'Y' ? ys : f[i] == 'M' ? ms : ds;
  }
  // Set before the width test, because a date that does not fit is still a date: 12/31/2026 in
  // width 6 gives "******" with status 0.
  status = 0;
  std::size_t w = std::min<std::size_t>(width > 0 ? static_cast<std::size_t>(width) : 0, field.size());
  if (out.size() > w) return stars(field, w);
  Field::set(field, out);
}

// A negative count copies nothing.
void MOVEI(std::span<const int32_t> from, std::span<int32_t> to, int32_t count) {
  std::size_t n = std::min({from.size(), to.size(), static_cast<std::size_t>(std::max(count, 0))});
  std::copy_n(from.begin(), n, to.begin());
}

void chrdblC(double value, char* text, int32_t capacity) {
  if (capacity <= 0) return;
  // One byte is held back for the NUL: capacity 4 leaves three places, so 12345.5 becomes "***".
  std::string field(static_cast<std::size_t>(capacity - 1), ' ');
  CHRDBL(value, Text(field.data(), field.size()));
  std::string_view v = Field::view(CText(field.data(), field.size()));
  std::memcpy(text, v.data(), v.size());
  text[v.size()] = '\0';
}

void CHRINT(int32_t value, Text field, int32_t& length) {
  std::string s = std::to_string(value);
  if (s.size() > field.size()) {
    stars(field, field.size());
    length = static_cast<int32_t>(field.size());
    return;
  }
  Field::set(field, s);
  length = static_cast<int32_t>(s.size());
}

int32_t chrtypC(const char* text, int32_t length) {
  // A NUL ends the text even when length is larger.
  std::string s(text, strnlen(text, static_cast<std::size_t>(std::max(length, 0))));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  s.erase(0, b);
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u == ".TRUE." || u == ".FALSE.") return 2;
  std::size_t i = 0;
  // u holds at least one character here, as blank text has already returned.
  if (u[i] == '+' || u[i] == '-') ++i;
  bool digits = false;
  while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i]))) ++i, digits = true;
  if (i < u.size() && u[i] == '.') {
    ++i;
    while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i]))) ++i, digits = true;
  }
  // A digit on either side of the point is enough: ".5" and "5." are numbers, "." and "+" are
  // text.
  if (!digits) return 3;
  if (i < u.size() && (u[i] == 'E' || u[i] == 'D' || u[i] == 'Q')) {
    ++i;
    if (i < u.size() && (u[i] == '+' || u[i] == '-')) ++i;
    std::size_t k = i;
    while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i]))) ++i;
    // An exponent letter needs digits after it: "1D+3" is a number, "1E" is text.
    if (k == i) return 3;
  }
  return i == u.size() ? 1 : 3;
}

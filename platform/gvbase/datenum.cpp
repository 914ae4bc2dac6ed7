// DTENUM: a typed date back into a date number, checked against the calendar.
#include "platform/gvbase/datenum.h"

#include <cctype>
#include <string>
#include <vector>

namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must already be 1 to 12, as it indexes the table.
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}
// The limit of four digits also keeps std::stoi from overflowing.
bool digits(const std::string& s) {
  if (s.empty() || s.size() > 4) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
bool validOrder(const std::string& f) {
  return f.size() >= 3 && (f.substr(0, 3) == "MDY" || f.substr(0, 3) == "DMY" || f.substr(0, 3) == "YMD");
}
}  // namespace

void DTENUM(CText text, CText format, double& value, int32_t& status) {
  // The outputs start as a failure, so each early return below leaves value 0 and status -1.
  value = 0;
  status = -1;
  std::string f(Field::view(format));
  if (!validOrder(f)) return;
  std::string t(Field::view(text));
  std::size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return;
  t = t.substr(b);
  char sep = f.size() > 4 && f[4] != ' ' ? f[4] : '\0';
  std::vector<std::string> parts;
  bool plain = true;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) plain = false;
  if (plain) {
    // Run together: two digits for day and month, the rest for the year.
    std::size_t yd = t.size() == 8 ? 4 : t.size() == 6 ? 2 : 0;
    if (yd == 0) return;
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      // In the order MDY, "03152024" is cut into 03, 15 and 2024, and "031524" into 03, 15 and 24.
      // Other lengths were refused above because the cuts would be ambiguous.
      std::size_t n = f[static_cast<std::size_t>(i)] == 'Y' ? yd : 2;
      parts.push_back(t.substr(at, n));
      at += n;
    }
  } else {
    std::string cur;
    for (char c : t) {
      // Two separators in a row leave an empty part. "3//2024" still has three parts, but digits
      // refuses the empty one; "3//15/2024" already fails on the count.
      bool split = sep ? c == sep : !std::isdigit(static_cast<unsigned char>(c));
      if (split) {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    parts.push_back(cur);
  }
  if (parts.size() != 3) return;
  int y = 0, m = 0, d = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!digits(parts[i])) return;
    int v = std::stoi(parts[i]);
    char which = f[i];
    if (which == 'Y') {
      // "49" becomes 2049 and "50" becomes 1950. A year of one or three digits is refused by the
      // next test.
      if (parts[i].size() == 2) v += v < 50 ? 2000 : 1900;
      else if (parts[i].size() != 4) return;
      y = v;
    } else if (parts[i].size() > 2) {
      return;
    } else if (which == 'M') {
      m = v;
    } else {
      d = v;
    }
  }
  // The month's range is tested before daysIn is called; the order keeps the table index valid.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysIn(y, m)) return;
  // For example 2024, 3 and 15 give 20240315.
  value = y * 10000.0 + m * 100.0 + d;
  status = 0;
}

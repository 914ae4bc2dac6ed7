/*
 * Turns a date text into a year, month and day, checks that the day exists, and writes it out in
 * the style chosen by name. The fixed styles are built here with snprintf, while DFMT passes the
 * date as one number through MESRDF and DTECHR. The result goes to a local buffer first, so the
 * caller's buffer changes only on success.
 */
#include "platform/gvbase/formatdate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/field.h"
#include "platform/gvbase/numtext.h"

namespace {
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
bool parse(std::string t, int& y, int& m, int& d) {
  // An all-blank text gives npos here, which min cuts to the size, so the whole text is erased and
  // then matches neither form.
  t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  int n = 0;
  // The digit test comes first because sscanf by itself would also take signs and blanks inside
  // the fields.
  if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    n = std::sscanf(t.c_str(), "%4d%2d%2d", &y, &m, &d);
  } else if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
    n = std::sscanf(t.c_str(), "%4d-%2d-%2d", &y, &m, &d);
  }
  // n stays 0 when neither form matched, so this also rejects texts of any other shape. The month
  // must be checked before it indexes kDays.
  if (n != 3 || m < 1 || m > 12 || d < 1 || y < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[m - 1] + (m == 2 && leap(y) ? 1 : 0);
  return d <= last;
}
}  // namespace

int32_t gv_formatdate(const char* date, const char* format, char* out, int32_t capacity) {
  int y = 0, m = 0, d = 0;
  if (!out || capacity <= 0 || !parse(date ? date : "", y, m, d)) return -1;
  std::string f = format ? format : "";
  for (char& c : f) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!f.empty() && f.back() == ' ') f.pop_back();
  char buf[128] = "";
  const char* month = kMonths[m - 1];
  if (f == "DEFAULT") std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  else if (f == "USA") std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
  else if (f == "VIS") std::snprintf(buf, sizeof buf, "%02d %.3s %04d", d, month, y);
  else if (f == "CAL") std::snprintf(buf, sizeof buf, "%s %02d, %04d", month, d, y);
  else if (f == "TABLO") std::snprintf(buf, sizeof buf, "%d/%d/%04d", m, d, y);
  else if (f == "DFMT") {
    Chars<6> fmt;
    MESRDF(fmt);
    Chars<32> text;
    int32_t st = 0;
    // The three parts are packed as decimal YYYYMMDD: 2024, 2 and 29 give 20240000 + 200 + 29 =
    // 20240229.
    DTECHR(static_cast<double>(y * 10000 + m * 100 + d), fmt, 32, text, st);
    if (st != 0) return -1;
    std::snprintf(buf, sizeof buf, "%s", text.str().c_str());
  } else {
    return -1;
  }
  std::size_t n = std::strlen(buf);
  // The terminating NUL counts too: 2024-02-29 has 10 characters and needs a capacity of 11.
  if (n + 1 > static_cast<std::size_t>(capacity)) return -1;
  std::memcpy(out, buf, n + 1);
  return 0;
}

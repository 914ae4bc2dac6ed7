/*
 * Parses a typed date by trying each accepted layout in turn, then an optional time, and only then
 * checks the ranges of all parts. The scan position reached by the date is where the time starts,
 * and anything left over after the time makes the text invalid. The output is cleared at the
 * start, so a failed call leaves it zeroed.
 */
#include "platform/gvbase/getdate.h"

#include <cstdio>
#include <cstring>

namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[m - 1];
}
}  // namespace

int32_t gv_getdate(const char* text, std::tm& out) {
  out = std::tm{};
  if (!text) return -1;
  while (*text == ' ') ++text;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  char sep = 0;
  // %n is not counted in the result of sscanf. The second separator is skipped by %*c and compared
  // afterwards: for 2024-03-05 used is 10, and text[7] must equal the first separator.
  if (std::sscanf(text, "%4d%c%2d%*c%2d%n", &y, &sep, &mo, &d, &used) == 4 && (sep == '-' || sep == '/') &&
      text[used - 3] == sep) {
  } else if (std::sscanf(text, "%2d/%2d/%4d%n", &mo, &d, &y, &used) == 3) {
  } else if (std::strlen(text) >= 8 && std::sscanf(text, "%4d%2d%2d%n", &y, &mo, &d, &used) == 3 && used == 8) {
  } else {
    return -1;
  }
  const char* rest = text + used;
  while (*rest == ' ' || *rest == 'T') ++rest;
  if (*rest) {
    int n = 0;
    if (std::sscanf(rest, "%2d:%2d:%2d%n", &h, &mi, &s, &n) != 3) {
      s = 0;
      if (std::sscanf(rest, "%2d:%2d%n", &h, &mi, &n) != 2) return -1;
    }
    rest += n;
    while (*rest == ' ') ++rest;
    if (*rest) return -1;
  }
  // Second 60 is let through for leap seconds.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysIn(y, mo) || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
    return -1;
  out.tm_year = y - 1900;
  out.tm_mon = mo - 1;
  out.tm_mday = d;
  out.tm_hour = h;
  out.tm_min = mi;
  out.tm_sec = s;
  // A negative value makes mktime work out daylight saving itself.
  out.tm_isdst = -1;
  return 0;
}

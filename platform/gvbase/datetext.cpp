/*
 * Keeps one date format for the whole process and converts date values to text and back. The two
 * conversions use the format passed to them, not the kept one, so a caller wanting the current
 * format fetches it with mesrdfC first. Both directions share the same format and calendar checks,
 * and a registered reset restores the default format.
 */
#include "platform/gvbase/datetext.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/resets.h"

namespace {
char gFormat[7] = "MDY// ";
void resetFormat() { std::memcpy(gFormat, "MDY// ", 7); }
GAV_REGISTER_RESET("datetext", resetFormat);

bool validFormat(const char* f) {
  // Four characters are required because dtechrC reads the separator at index 3.
  if (!f || std::strlen(f) < 4) return false;
  std::string o(f, 3);
  return o == "YMD" || o == "MDY" || o == "DMY";
}
bool validDate(long y, long m, long d) {
  // February has 29 days here; the leap test below takes the 29th back in common years, so
  // 19000229 is refused and 20000229 passes.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return !(m == 2 && d == 29 && !leap);
}
}  // namespace

void mesrdfC(char* fmt, std::size_t size) {
  if (size) std::snprintf(fmt, size, "%s", gFormat);
}

int32_t messdfC(const char* fmt) {
  if (!validFormat(fmt)) return -1;
  // Cuts or blank-pads to six characters: "YMD-" is kept as "YMD-" and two blanks.
  std::snprintf(gFormat, sizeof gFormat, "%-6.6s", fmt);
  return 0;
}

int32_t dtechrC(double value, const char* fmt, int32_t width, char* out, std::size_t size) {
  if (size) out[0] = '\0';
  // The finite and range tests must come before the cast, since converting a double that does not
  // fit a long is undefined.
  if (!validFormat(fmt) || !std::isfinite(value) || value != std::floor(value) || value < 0 || value > 99991231) return -1;
  // 20240315 splits into 2024, 3 and 15.
  long v = static_cast<long>(value), y = v / 10000, m = v / 100 % 100, d = v % 100;
  if (!validDate(y, m, d)) return -1;
  // A blank separator means none: the parts run together, as in "03152024".
  char sep = fmt[3] == ' ' ? '\0' : fmt[3];
  char parts[3][24];
  for (int i = 0; i < 3; ++i) {
    char c = fmt[i];
    if (c == 'Y') std::snprintf(parts[i], sizeof parts[i], "%04ld", y);
    else if (c == 'M') std::snprintf(parts[i], sizeof parts[i], "%02ld", m);
    else std::snprintf(parts[i], sizeof parts[i], "%02ld", d);
  }
  std::string t = std::string(parts[0]) + (sep ? std::string(1, sep) : "") + parts[1] +
                  (sep ? std::string(1, sep) : "") + parts[2];
  // A ten-character date needs a size of at least 11 for its NUL. On failure out stays the empty
  // text set at the start.
  if (width < static_cast<int32_t>(t.size()) || t.size() >= size) return -1;
  std::snprintf(out, size, "%s", t.c_str());
  return 0;
}

int32_t dtenumC(const char* text, const char* fmt, double& value) {
  value = 0;
  if (!text || !validFormat(fmt)) return -1;
  long n[3] = {0, 0, 0};
  const char* p = text;
  while (*p == ' ') ++p;
  for (int i = 0; i < 3; ++i) {
    int digits = 0;
    // The digit limit lets run-together text be read: in MDY, "03152024" stops after 03 and 15
    // without a separator.
    int want = fmt[i] == 'Y' ? 4 : 2;
    while (*p >= '0' && *p <= '9' && digits < want) n[i] = n[i] * 10 + (*p++ - '0'), ++digits;
    if (digits == 0) return -1;
    // Skips at most one character, whichever non-digit it is; it is not compared with the format's
    // separator.
    if (i < 2 && *p && !(*p >= '0' && *p <= '9')) ++p;  // the separator
  }
  while (*p == ' ') ++p;
  if (*p) return -1;
  long y = 0, m = 0, d = 0;
  // The conditional yields the variable itself, so each number is stored in the part its format
  // letter names.
  for (int i = 0; i < 3; ++i) (fmt[i] == 'Y' ? y : fmt[i] == 'M' ? m : d) = n[i];
  if (!validDate(y, m, d)) return -1;
  value = static_cast<double>(y * 10000 + m * 100 + d);
  return 0;
}

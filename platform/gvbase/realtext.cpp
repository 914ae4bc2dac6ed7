/*
 * Turns a 32-bit real into the shortest text that restores it, or fills the field with stars.
 */
#include "platform/gvbase/realtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

void CHRREL(float value, Text field) {
  char buf[64];
  auto stars = [&] {
    for (char& ch : field) ch = '*';
  };
  if (!std::isfinite(value)) return stars();
  if (value == std::trunc(value) && std::fabs(value) < 1e7f) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
  } else {
    // Nine significant digits always restore a 32-bit real; 6.1 already stops at two.
    for (int p = 1; p <= 9; ++p) {
      std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(value));
      if (std::strtof(buf, nullptr) == value) break;
    }
  }
  std::string s = buf;
  if (s.size() > field.size()) return stars();
  Field::set(field, s);
}

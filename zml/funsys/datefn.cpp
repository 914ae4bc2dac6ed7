// [DATE]: the clock as text in twenty formats. Years are written with four digits from the
// clock itself; a fixed "19" before two digits gives wrong dates from 2000 on.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/osclock.h"
#include "zml/funsys/funsys.h"

namespace {
// Writes the current date or time into the caller's field in a layout chosen by number. A single
// reading of the clock supplies all the parts, so date and time belong to the same moment. The
// text is put together in a local buffer and copied out only if it fits; otherwise status is -1
// and result and length stay as they were. A format number without a case of its own gets the
// layout of format 1.
const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Three letters per month without separators: month 3 starts at offset 6 and gives MAR.
const char kMon[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
}  // namespace

// length is the limit on entry and the written length on return, so a caller that reuses the
// variable must set it again before the next call.
void FUNDAT(const int32_t& format, Text result, int32_t& length, int32_t& status) {
  std::array<int32_t, 10> v{};
  OSTIME(v);
  int year = v[0], mon = v[1], day = v[2], hh = v[3], mm = v[4], ss = v[5], cc = v[6];
  // 2005 gives 5, which the two-digit formats print as 05.
  int yy = year % 100;
  // The clock counts weekdays from Sunday; the name table starts on Monday.
  const char* dayName = kDays[(v[8] + 6) % 7];
  const char* monthName = kMonths[(mon - 1) % 12];
  std::string monAbbr(kMon + 3 * ((mon - 1) % 12), 3);
  char b[128] = "";
  switch (format) {
    case 1: std::snprintf(b, sizeof b, "%02d-%02d-%02d", yy, mon, day); break;
    // The precision in %.3s cuts the day name to three letters, Wednesday to Wed.
    case 2: std::snprintf(b, sizeof b, "%02d-%02d-%02d.%02d:%02d:%02d.%.3s", yy, mon, day, hh, mm, ss, dayName); break;
    case 3: std::snprintf(b, sizeof b, "%02d/%02d/%02d", mon, day, yy); break;
    case 4: std::snprintf(b, sizeof b, "%02d/%02d/%02d.%02d:%02d:%02d.%.3s", mon, day, yy, hh, mm, ss, dayName); break;
    case 5:
      std::snprintf(b, sizeof b, "%02d %.3s %02d %02d:%02d:%02d %s", day, monthName, yy, hh, mm, ss, dayName);
      break;
    case 6: std::snprintf(b, sizeof b, "%02d", day); break;
    case 7: std::snprintf(b, sizeof b, "%s", monthName); break;
    case 8: std::snprintf(b, sizeof b, "%04d", year); break;
    case 9: std::snprintf(b, sizeof b, "%02d %.3s %02d", day, monthName, yy); break;
    case 10: std::snprintf(b, sizeof b, "%02d.%02d.%02d", hh, mm, ss); break;
    case 11: {
      // Noon is PM and keeps its 12; only later hours lose twelve, so 15:07 becomes 3:07 PM.
      bool pm = hh >= 12;
      int h = hh > 12 ? hh - 12 : hh;
      std::snprintf(b, sizeof b, "%d:%02d %s", h, mm, pm ? "PM" : "AM");
      break;
    }
    case 12: std::snprintf(b, sizeof b, "%s", dayName); break;
    case 13: std::snprintf(b, sizeof b, "%s %02d, %04d", monthName, day, year); break;
    case 14: std::snprintf(b, sizeof b, "%02d%02d%02d", yy, mon, day); break;
    case 15: std::snprintf(b, sizeof b, "%02d%02d%02d.%02d%02d%02d", yy, mon, day, hh, mm, ss); break;
    case 16: std::snprintf(b, sizeof b, "%02d-%s-%04d", day, monAbbr.c_str(), year); break;
    case 17: std::snprintf(b, sizeof b, "%02d:%02d:%02d.%02d", hh, mm, ss, cc); break;
    case 18:
      std::snprintf(b, sizeof b, "%02d-%s-%04d:%02d:%02d:%02d.%02d", day, monAbbr.c_str(), year, hh, mm, ss, cc);
      break;
    case 19: std::snprintf(b, sizeof b, "%d/%d/%04d", mon, day, year); break;
    // The layout comes from MESRDF at run time. DTECHR gets the date as one number, with 9 March
    // 2024 as 20240309, and a nonzero status from it is reported through FATAL.
    case 20: {
      Chars<6> fmt;
      MESRDF(fmt);
      Chars<64> text;
      int32_t st = 0;
      DTECHR(static_cast<double>(year * 10000 + mon * 100 + day), fmt, 64, text, st);
      if (st != 0) {
        MESRTN(Field::of("FUNDAT"));
        FATAL(Field::of("Bad date number encountered."));
      }
      std::snprintf(b, sizeof b, "%s", text.str().c_str());
      break;
    }
    default: std::snprintf(b, sizeof b, "%02d-%02d-%02d", yy, mon, day); break;
  }
  auto n = static_cast<int32_t>(std::strlen(b));
  // Both limits count: the length the caller states and the real size of the field, which may be
  // smaller.
  if (n > length || static_cast<std::size_t>(n) > result.size()) {
    status = -1;
    return;
  }
  Field::set(result, std::string_view(b, static_cast<std::size_t>(n)));
  length = n;
  status = 0;
}

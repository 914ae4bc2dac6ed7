// Clock and counters from the C library and the process's resource usage.
#include "platform/gvbase/osclock.h"

#include <sys/resource.h>
#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/gvbase/resets.h"

namespace {
// The date defaults serve gvSetClock, which gives only the four time values.
struct Fixed {
  int32_t hour, minute, second, hundredths;
  int32_t year = 2000, month = 1, day = 1;
};
// Empty means real time; a value here overrides the system clock in OSTIME until gvClockReal
// clears it.
std::optional<Fixed>& fixedClock() {
  static std::optional<Fixed> f;
  return f;
}
}  // namespace
GAV_REGISTER_RESET("clock", gvClockReal);

void gvSetClock(int32_t hour, int32_t minute, int32_t second, int32_t hundredths) {
  fixedClock() = Fixed{hour, minute, second, hundredths};
}
void gvSetDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                   int32_t second, int32_t hundredths) {
  fixedClock() = Fixed{hour, minute, second, hundredths, year, month, day};
}
void gvClockReal() { fixedClock().reset(); }

void OSTIME(std::array<int32_t, 10>& v, Text text) {
  std::tm tm{};
  int32_t hundredths = 0;
  // Both branches fill tm and hundredths, so the values below are formed in one way for fixed and
  // real time.
  if (auto& f = fixedClock()) {
    tm.tm_year = f->year - 1900;
    tm.tm_mon = f->month - 1;
    tm.tm_mday = f->day;
    // Only the date matters to this conversion. timegm and gmtime_r both work in UTC, so the
    // machine's time zone cannot shift the day; the fixed time of day is put in afterwards.
    tm.tm_hour = 12;
    // Weekday and day of the year of the fixed date, from the calendar.
    time_t t = timegm(&tm);
    gmtime_r(&t, &tm);
    tm.tm_hour = f->hour;
    tm.tm_min = f->minute;
    tm.tm_sec = f->second;
    hundredths = f->hundredths;
  } else {
    timeval now{};
    gettimeofday(&now, nullptr);
    time_t secs = now.tv_sec;
    // Real time is local time, unlike the fixed clock, which is returned as it was set.
    localtime_r(&secs, &tm);
    hundredths = static_cast<int32_t>(now.tv_usec / 10000);
  }
  // The eighth value for 13:05:10.25 is ((13 * 60 + 5) * 60 + 10) * 100 + 25 = 4711025. tm counts
  // months and days of the year from 0, hence the added ones.
  v = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
       hundredths, ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 100 + hundredths,
       tm.tm_wday, tm.tm_yday + 1};
  if (!text.empty()) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", v[0], v[1], v[2], v[3], v[4],
                  v[5]);
    Field::set(text, buf);
  }
}

void OSCPU(double& seconds) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Seconds and microseconds are summed apart and joined as doubles, so the fraction is kept.
  seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

void OSDIO(double& count, int32_t& decimals) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  count = static_cast<double>(ru.ru_inblock + ru.ru_oublock);
  decimals = 0;
}

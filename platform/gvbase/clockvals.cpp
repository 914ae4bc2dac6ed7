/*
 * Splits one reading of the system clock into local-time numbers, so all four outputs describe the
 * same instant.
 */
#include "platform/gvbase/clockvals.h"

#include <sys/time.h>

#include <ctime>

void GETIME(int32_t& date, int32_t& hhmm, int32_t& seconds, int32_t& hundredths) {
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  std::time_t t = tv.tv_sec;
  std::tm tm{};
  localtime_r(&t, &tm);
  date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  // Packed as decimal digits: 14:05 gives 1405, 00:07 gives 7.
  hhmm = tm.tm_hour * 100 + tm.tm_min;
  seconds = tm.tm_sec;
  hundredths = static_cast<int32_t>(tv.tv_usec / 10000);
}

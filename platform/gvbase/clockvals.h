// The clock routine of the data-set logs.
#pragma once
#include <cstdint>

// The date as yyyymmdd, the time of day as hhmm, the seconds and the hundredths.
void GETIME(int32_t& date, int32_t& hhmm, int32_t& seconds, int32_t& hundredths);

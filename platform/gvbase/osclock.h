// The clock and the process counters: OSTIME's ten time values, OSCPU's processor seconds and
// OSDIO's disk-I/O count. Tests may fix the clock.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// The time now: 1 year, 2 month, 3 day, 4 hour, 5 minute, 6 second, 7 hundredths of the
// second, 8 time of day in hundredths (0 to 8639999), 9 weekday (0 Sunday), 10 day of the
// year. The text field, when given, receives "YYYY-MM-DD HH:MM:SS".
void OSTIME(std::array<int32_t, 10>& values, Text text = Text());
// Processor seconds used by the process (user and system).
void OSCPU(double& seconds);
// Blocks read and written by the process, and the decimals to show the count with (0).
void OSDIO(double& count, int32_t& decimals);

// Fixes the clock at a time of day on 2000-01-01 (tests); gvClockReal goes back to real time.
void gvSetClock(int32_t hour, int32_t minute, int32_t second, int32_t hundredths);
void gvClockReal();
// Fixes the clock at a date and time (tests of dated output).
void gvSetDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                   int32_t second, int32_t hundredths);

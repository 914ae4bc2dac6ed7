// Reading a date and time typed by a user.
#pragma once
#include <cstdint>
#include <ctime>

// Reads "YYYY-MM-DD", "YYYY/MM/DD", "MM/DD/YYYY" or "YYYYMMDD", each optionally followed by
// "HH:MM" or "HH:MM:SS", into a broken-down time (local, daylight saving unknown): 0, or -1
// when the text is none of these forms or names no such date or time.
int32_t gv_getdate(const char* text, std::tm& out);

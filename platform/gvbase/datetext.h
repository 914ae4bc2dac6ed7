// Date values as text in a date format. A date value is the 8-byte real yyyymmdd (as the
// TABLO tables keep dates). A date format is six characters: the order of the year, month
// and day ("YMD", "MDY", "DMY"), the separator, and two characters kept for the format's
// owner. The current format is the message system's (default "MDY// ").
#pragma once
#include <cstddef>
#include <cstdint>

// The current date format into fmt (six characters and a NUL: seven bytes at least).
void mesrdfC(char* fmt, std::size_t size);
// Sets the current date format: 0, -1 when it is not a format.
int32_t messdfC(const char* fmt);
// The value as text in the format into out (size bytes), at most width characters: 0, or -1
// for a value that is no date, a bad format or a text wider than width.
int32_t dtechrC(double value, const char* fmt, int32_t width, char* out, std::size_t size);
// The text read in the format: 0 with the value, or -1 (value 0).
int32_t dtenumC(const char* text, const char* fmt, double& value);

// Formatting a calendar date by a format name, for the interpreter's [FORMATDATE].
#pragma once
#include <cstdint>

// The date (a date number YYYYMMDD or the text YYYY-MM-DD) in the named format, case
// ignored: DEFAULT YYYY-MM-DD, USA MM/DD/YYYY, VIS DD Mon YYYY, CAL Month DD, YYYY,
// TABLO M/D/YYYY, DFMT the message system's date format. Into out (capacity bytes).
// Returns 0, or -1 for a date that is not a calendar day, an unknown format or a result
// that does not fit.
int32_t gv_formatdate(const char* date, const char* format, char* out, int32_t capacity);

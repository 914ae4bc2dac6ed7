// Reading a date typed in the session's date format (MESRDF) into a date number
// (year x 10000 + month x 100 + day), the form in which TABLO date items are stored.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Reads the significant part of text in the six-character date format: the three parts in
// the format's order, separated by the format's separator (or, without one, by any one
// non-digit, or run together in two digits each and the year's digits). A two-digit year
// below 50 is 20yy, else 19yy. Status 0; -1 not a date of that format or no such day.
void DTENUM(CText text, CText format, double& value, int32_t& status);

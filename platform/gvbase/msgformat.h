// Settings of the message system that the interpreter's directives pass on: the decimal places
// of reals in messages (&FORMAT), logical placeholder values, the date-format strings of
// &DATE_FORMAT and the libraries' version texts.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The decimal places with which MESRL writes reals (3 at start); no range test, a negative
// number writes none.
void MESNDC(int32_t decimals);
int32_t gvMessageDecimals();
// Queues a logical value for a placeholder: ".TRUE." or ".FALSE.".
void MESLOG(int32_t value);
// Checks a date-format string: the order of year, month and day as three letters ("MDY",
// "DMY", "YMD"), then optionally the year digits "2" or "4", a separator character, and the
// military-time code "Y" (24-hour clock) or "N". Status 0; -2 longer than six characters; -3 no
// valid order; -4 a military code other than "Y" or "N".
void DTECHK(CText format, int32_t& status);
// Updates the six characters of the date settings (MESRDF) by a checked format string: the
// order, and each optional part given.
void DTEUPD(Text settings, CText format);
// The first three version texts of the libraries: the release (16 characters), the build (16)
// and the product line (32).
void MESREV(Text release, Text build, Text product);

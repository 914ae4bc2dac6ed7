// Free-format numbers and dates as text, and word moves, for the attribute writers.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Writes the value in free format, left-justified: whole values below 1e15 as plain digits
// ("10", "-2500"), others the shortest form that reads back as the same double; all "*" when it does not fit the field.
void CHRDBL(double value, Text field);

// The date format of the message system: six characters, the order of day, month and year
// ("MDY", "DMY" or "YMD"), the year digits ("2" or "4"), the separator and a blank. The
// start value is "MDY4/ " (12/31/2026).
void MESRDF(Text format);
// Sets the date format; one that is not of the form above is ignored (status -1, else 0).
void MESSDF(CText format, int32_t& status);
// Writes a date number (year x 10000 + month x 100 + day) in the format into the first width
// characters of the field: 0; -1 not a date or a bad format (the field is blank); the text
// is all "*" when it does not fit the width.
void DTECHR(double value, CText format, int32_t width, Text field, int32_t& status);

// Copies count words from one array to another (at most the length of either).
void MOVEI(std::span<const int32_t> from, std::span<int32_t> to, int32_t count);

// The date format back to its start value (start-up and tests).
void gvResetDateFormat();

// CHRDBL for NUL-terminated text: the value into a buffer of capacity bytes (at most
// capacity - 1 characters, "*" filled when it does not fit). Whole values have no fraction
// digits ("5"), others the shortest form that reads back ("2.5", "1e+20").
void chrdblC(double value, char* text, int32_t capacity);
// Writes a whole number as decimal text, left-justified; length: its character count. All
// "*" (and length the field's size) when it does not fit.
void CHRINT(int32_t value, Text field, int32_t& length);
// Classifies the first length characters of a text: 1 a number (digits with an optional
// sign, point and exponent E, D or Q), 2 ".TRUE." or ".FALSE.", 3 any other text, 0 blank.
int32_t chrtypC(const char* text, int32_t length);

// Sorting fixed-width names and the terminal bell.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Sorts the first n slots of width characters of the array by their text, in place.
void CHRSRT(Text names, const int32_t& n, const int32_t& width);
// Rings the terminal bell (the BEL character on standard output).
void MESBEL();
// How often the bell has rung in this process (for tests).
int gvBellCount();

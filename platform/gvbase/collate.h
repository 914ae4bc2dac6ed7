// Collation of texts for the sorted lists of the interpreter: byte order of the code page,
// over a given number of characters, a blank standing in for a missing character.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Negative when a sorts before b, 0 when they are equal, positive otherwise, over the first
// `width` characters of both (a shorter text is blank-padded).
int32_t CHRCOL(CText a, CText b, const int32_t& width);

// The tokeniser's one-token modes: whether a typed answer is exactly one word, and that word.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Mode 2: words are separated by blanks and commas, a quoted word is kept whole with its
// quotes. Mode 13: words are separated by blanks alone, a quoted word is one word and is given
// without its quotes. count: the words found (0, 1, or 2 for "more than one"); token: the first
// word, blank when there is none. Status 0; -1 for another mode.
void CHRTKN(CText line, int32_t mode, Text token, int32_t& count, int32_t& status);

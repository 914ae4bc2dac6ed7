// Keyword lookup of the base library: a word against a list of fixed-width entries.
// Letter case does not matter; an exact entry wins, else an unambiguous leading part selects.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Looks the first wordLen characters of word (without trailing blanks, cut to `width`
// characters) up among count entries of entryLen characters in list, each compared over its
// first `width` characters. index := the 1-based entry, 0 when none matches, -1 when the
// word begins several entries and equals none.
void FNDLST(CText word, int32_t wordLen, CText list, int32_t entryLen, int32_t count,
            int32_t width, int32_t& index);

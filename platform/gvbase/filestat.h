// The file-status routine of the base library: the date of a file or directory, for telling
// whether it changed since it was last read.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The modification date of a file or directory as one word: equal dates mean an unchanged
// modification time (to the nanosecond the file system keeps); never 0 on success, so callers
// can keep 0 for "no date". Only equality is meaningful. Status 0, or -1 when the name cannot
// be examined (date 0).
void STATF(CText name, int32_t& date, int32_t& status);

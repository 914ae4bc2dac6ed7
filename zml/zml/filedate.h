// The modification date of a file, as the interpreter's file cache and the menu store compare
// it: one word of whole seconds.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The date of the file or directory named by the first length characters of the name (0 or
// less: its significant part): status 0 with the date, -1 when the file's status cannot be had.
void KFLSDR(CText name, const int32_t& length, int32_t& date, int32_t& status);

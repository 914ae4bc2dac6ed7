// The [MENU] function's work routine, in the form of the option-driven functions: the arguments
// as a block of fields of one width with their lengths, the result area with its capacity in
// length (the result's length on return) and the function status: 0; 99 no terminal type; -2 a
// wrong argument count; 1 the menu file or the pick failed; 2, 3, 4 that argument is invalid.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

void FUNMNU(const char* args, const int32_t& width, const int32_t* lengths, const int32_t& count, Text result,
            int32_t& length, int32_t& status);
// The [MENU] function's own menu id (0 none): the tool menu left pending by -NOCLEAR.
int32_t menuFunctionMenuId();

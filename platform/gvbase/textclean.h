// Cleaning fixed-length texts in place: justification within the field and NUL characters
// turned into blanks, for texts that come from files and tables.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Justifies the first len characters of the text: code -1 left (leading blanks moved to the
// end), 1 right (trailing blanks moved to the front), 2 centred (an odd blank goes to the
// end); any other code (0 among them) leaves it as it is.
void CHRJST(Text text, int32_t len, int32_t code);
// Turns every NUL character among the first len characters of the text into a blank.
void CHRNUL(Text text, int32_t len);
// CHRJST on a NUL-terminated text of length characters (the text is not lengthened).
void chrjstC(char* text, int32_t code, int32_t length);

// Name lists shown in columns through the paged report, and the message lines of the macro
// interpreter.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Lists the entries of names (count entries of entryLength characters) that match the pattern
// (a wild card with "*" or "?", else a leading part, either case; blank: all) in columns of
// width characters, as many as fit 80, through P23WRT. Status: P23WRT's, 0 when all written.
void DSPLST(CText pattern, CText names, int32_t entryLength, int32_t count, int32_t width,
            int32_t& status);
// Writes the text as one information line, unless informational messages are off. The text
// is not a template: "%" and "/&" stay as written.
void INFZML(CText text);
// The message pop-up window: on (not 0) at the given position and size, or off. There is no
// window system here: switching it on fails with status -1, off always succeeds (0).
void MESPOP(int32_t on, int32_t row, int32_t col, int32_t rows, int32_t cols, int32_t& status);

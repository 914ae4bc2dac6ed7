// The line editor of the command history: C/old/new/[G] and M/old/new/[G] change the first
// (with G every) occurrence of old into new, "A string" appends, "O string" overlays the
// start of the line, "R string" replaces the line.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Applies the edit to the line in place: status 0, or -1 for an edit it does not understand
// or a change whose old text is not in the line (the line is then unchanged).
void CHREDT(Text line, CText edit, int32_t& status);

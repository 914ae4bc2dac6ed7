// Reading input lines from a file: RDFILE makes RDLINE and RDLINE2 take their lines from the
// named file (end of input at its end) until RDZML gives them back their previous source.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Opens the file as the line source; the value is not used. Status 0, or -1 when it cannot be
// opened (the source is then unchanged).
void RDFILE(CText name, const int32_t& value, int32_t& status);
// Closes the file source opened last and restores the line source it replaced.
void RDZML();

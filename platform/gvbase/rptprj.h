// The base library's entry that sets the interpreter's current projection from a data set:
// it runs base call-back 38 where the interpreter registered it, and does nothing elsewhere.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Data set name, its kind (1 coverage, 2 TIN, 3 grid, 6 image, 7 grid stack) and the status
// of the call-back (0 when none is registered).
void RPTPRJ(CText name, int32_t& nameKind, int32_t& status);

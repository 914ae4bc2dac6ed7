// The computed description variables (DSC$, GRD$, TIN$ ...) that symget asks for every name
// no ZML variable has.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The value of a computed variable by name: found 1 with the value, else 0 and a blank value.
// Families: DSC$, GRD$, IMG$, STK$, TIN$, LAT$ (the last &DESCRIBE of each kind), PNT$ (the
// last point), ZML$ (the interpreter's state) and PRJ$ (the current projection); a family not
// set gives its message and not found; other names are not found, silently.
void ZMLGCM(CText name, Text value, int32_t& length, int32_t& found);

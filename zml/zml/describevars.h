// The computed description variables (DSC$, GRD$, TIN$ ...) that symget asks for every name
// no ZML variable has.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The value of a computed variable by name: found 1 with the value, else 0 and a blank value.
// Only the IMG$ family (the last image &DESCRIBE) is computed in this build; the other families
// are not found.
void ZMLGCM(CText name, Text value, int32_t& length, int32_t& found);

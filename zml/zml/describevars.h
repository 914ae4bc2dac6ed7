// The computed description variables (DSC$, GRD$, TIN$ ...) that symget asks for every name
// no ZML variable has.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The value of a computed variable by name: found 1 with the value, else 0 and a blank value.
// The IMG$, TIN$, GRD$, LAT$, PNT$, ZML$ and PRJ$ families are computed in this build; DSC$ names
// always read as not set (with the &DESCRIBE message); other names are not found.
void ZMLGCM(CText name, Text value, int32_t& length, int32_t& found);

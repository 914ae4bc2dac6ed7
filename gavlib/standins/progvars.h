// The program-variable module is absent from this build: lookups find nothing, values are
// empty, and setting or listing does nothing.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// In namespace progvars: the map-display module has its own program-variable entries of
// these names.
namespace progvars {

// Looks a program variable up: handle 0 (not found).
void DUMPV1(CText name, int32_t& handle);
// The value of a program variable: an empty text.
void DUMPV2(const int32_t& handle, Text value, int32_t& length);
// Sets a program variable: nothing.
void DUMPV3(CText name, CText value);
// Lists all program variables: nothing.
void DUMPV4();
// Lists the program variables that match a pattern: nothing.
void DUMPV5(CText pattern);

}  // namespace progvars

// The TIN file test of the command runtime's workspace layer.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// exists := 1 when the data set's file of the name code exists, else 0.
void TIFEXI(CText name, const int32_t& code, int32_t& exists);
// exists := 1 when a TIN of that name exists (a header file of either naming generation).
void TINEXI(CText name, int32_t& exists);

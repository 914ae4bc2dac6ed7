// The feature steps of the coverage TRANSFORM: each reads one feature class of the input
// coverage, applies the current transformation (general/trnsys) and writes the output's.
// Status 0 done; -1 nothing of that class (or given up after a non-fatal message); -2 an
// output cannot be made; -3 an input cannot be read.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Arcs, with section maintenance when the input has route systems.
void TRNARC(CText in, CText out, int32_t& status);
// Label points and their text values.
void TRNLAB(CText in, CText out, int32_t& status);
// Links.
void TRNLNK(CText in, CText out, int32_t& status);
// Every annotation subclass; sizes multiplied by scale.
void TRNANN(CText in, CText out, const double& scale, int32_t& status);
// The tolerances (codes 1 and 4), scaled by the smaller scale.
void TRNTOL(CText in, CText out, int32_t& status);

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

// Attribute tables. TRNTBL copies every table of the input's prefix that is not a feature-class
// table: 0, else the failing status after a non-fatal message.
void TRNTBL(CText in, CText out, int32_t& status);
// Opens the input PAT and defines the output PAT with AREA and PERIMETER of the output's
// precision (tables, types 1 single / 2 double, record lengths in bytes): 0; -1 no input PAT;
// -2 the output PAT cannot be defined.
void PATOAC(CText in, CText out, int32_t& tin, int32_t& typeIn, int32_t& lenIn, int32_t& tout,
            int32_t& typeOut, int32_t& lenOut, int32_t& status);
// The PAT after the polygon build, AREA and PERIMETER from its reference file: 0, -1, -2 as
// PATOAC, -3 no reference file.
void TRNPAT(CText in, CText out, int32_t& status);
// The point attribute table of a coverage without polygons (AREA and PERIMETER 0): as PATOAC.
void TRNXAT(CText in, CText out, int32_t& status);
// The AAT with LENGTH measured on the output's arcs: 0; -1 no arcs or nothing copied; -2 the
// copy cannot be opened.
void TRNAAT(CText in, CText out, int32_t& status);
// The NAT: 0; -1 none; -2 not copied.
void TRNNAT(CText in, CText out, int32_t& status);
// Builds or refreshes the annotation attribute table of the subclass (row n: record number n
// and annotation n's id): 0. A subclass or table that cannot be opened or made is an error.
void BLDTAT(CText cov, CText sub, int32_t& status);

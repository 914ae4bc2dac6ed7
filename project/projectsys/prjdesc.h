// Two readers of the projection state: the "COORDINATE SYSTEM DESCRIPTION" report of a
// coverage's projection file, and the answer to the parser's SHOW keyword.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Reads the coverage's projection file (and sets the interpreter's current projection through
// RPTPRJ); with the report flag not 0 writes the report through P23WRT. Side 1 of the state is
// as before afterwards. Status 0, 1 a report line failed, -2 a name lookup or the parameter
// report failed, else the reader's status.
void PRJDSC(CText coverage, int32_t& nameKind, const int32_t& report, int32_t& status);
// The current side's value of a projection keyword as text: status 0, or 1 for a keyword it
// does not answer or a name lookup that failed.
void PRJSHW(Text answer, CText keyword, int32_t& status);
// PRJSHW in the form of the parser's SHOW hook (vdxconvert and dlgconvert install it).
void prjShowAnswer(CText keyword, Text answer, int32_t& status);

// Justification of fixed-length fields: the significant characters moved to one end.
// Leading and trailing blanks are both dropped before the move.
#pragma once
#include "platform/gvbase/field.h"

// Right-justifies the field's text in place (a blank field stays blank).
void CHRJST(Text field);

// A 32-bit real as free-format text.
#pragma once

#include "platform/gvbase/field.h"

// Writes the value left-justified: whole values below 1e7 as plain digits, others the shortest
// form that reads back as the same 32-bit real ("6.1", not "6.0999999"); all "*" when it does
// not fit the field.
void CHRREL(float value, Text field);

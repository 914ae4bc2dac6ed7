// The program name that the interpreter keeps (base call-backs 27 and 28 when registered);
// without the interpreter the base library keeps it itself, blank until it is set.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// Sets the program name (32 characters at most).
void ZMLPRG(CText name);
// The program name into the field.
void ZMLGPR(Text name);

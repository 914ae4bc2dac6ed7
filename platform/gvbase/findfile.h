// The base library's file search: the interpreter finds files along its search paths (base
// call-back 33). Without the interpreter nothing is found.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The path of the named file of the kind (1 ZML file, 2 menu, 3 tool, ...) into the field;
// blank when there is none or no interpreter is registered.
void SRCFNS(CText name, int32_t kind, Text path);

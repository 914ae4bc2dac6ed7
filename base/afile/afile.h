// Text files on logical units: open, create, append and close, kept in the base library's
// open-file list as "AFILE". Status 0 or -1; these routines never write a message.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Opens an existing file (not a directory) for reading at its first line.
void AOPEN(int32_t& unit, CText name, int32_t& status);
// Creates a new file for writing; an existing file of that name is replaced.
void ACREAT(int32_t& unit, CText name, int32_t& status);
// Opens an existing file for writing after its last line.
void AAPPEN(int32_t& unit, CText name, int32_t& status);
// Closes a file opened by one of the three and gives its unit back.
void ACLOSE(int32_t unit);

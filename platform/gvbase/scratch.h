// Scratch file names of the base library: unique names in the temporary directory
// ($TMPDIR, else /tmp) that no existing file uses; nothing is created.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// A new scratch file name (blank-padded into name, 128 characters as callers give).
void SCRNAM(Text name);
// The same as a NUL-terminated text of at most namelen - 1 characters.
void scrnamC(char* name, int32_t namelen);

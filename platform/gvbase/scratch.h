// Scratch file names of the base library: unique names that no existing file uses, in a
// directory of the process's own (owner-only, under $TMPDIR, else /tmp; removed with its
// contents when the process ends); the file itself is not created.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// A new scratch file name (blank-padded into name, 128 characters as callers give).
void SCRNAM(Text name);
// The same as a NUL-terminated text of at most namelen - 1 characters.
void scrnamC(char* name, int32_t namelen);

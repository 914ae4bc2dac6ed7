// Copying and renaming single files. A copy goes to a temporary name beside the target and is
// renamed into place when complete, so a failed copy never leaves a partial target.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Copies the file: 0; -1 the source cannot be read or the target cannot be written.
void ACOPY(CText from, CText to, int32_t& status);
// Renames a file; an existing target is never replaced: 0, or -1.
void ARENAM(CText from, CText to, int32_t& status);

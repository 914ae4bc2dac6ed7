// Whole directory trees: copy and rename. Status 0 success, else -1.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Copies the tree to a name that must not exist yet.
void DDCOPY(CText from, CText to, int32_t& status);
// Renames a file or directory; an existing target is never replaced.
void DRENAM(CText from, CText to, int32_t& status);

// Scratch file names of the base library: unique names in the temporary directory
// ($TMPDIR, else /tmp) that no existing file uses; nothing is created.
#pragma once
#include "platform/gvbase/field.h"

// A new scratch file name (blank-padded into name, 128 characters as callers give).
void SCRNAM(Text name);

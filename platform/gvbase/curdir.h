// The process's current directory as the base library handles it: make, enter (with a stack of
// the directories left, for DPUSH and DPOP), set and get. Status 0 success, else -1.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Creates the directory (its parent must exist): 0, or -1.
void DCREAT(CText dir, int32_t& status);
// Makes the directory current, remembering the one left: 0, or -1 (nothing changes).
void DPUSH(CText dir, int32_t& status);
// Returns to the directory the last DPUSH left.
void DPOP();
// Makes the directory current: 0, or -1.
void DSET(CText dir, int32_t& status);
// The current directory as a full path.
void DGET(Text name);

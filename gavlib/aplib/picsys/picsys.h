// Picture-file routines: the scan of a plot directory for its numbered plot files
// ("E0007.PLT", "E0012.GRA"). No command of this system calls them yet.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The highest number among the numbered plot files of the directory (0 when there is none);
// flag 0 when the last entry that counted was such a file, 1 when it was another named entry
// (and when the directory cannot be opened).
void PICEXI(CText dir, int32_t length, int32_t& highest, int32_t& flag);

// Whether the program runs embedded in another application's window (the mode in which the
// digitizer keeps quiet). These programs always run on their own.
#pragma once
#include <cstdint>

// 1 in the embedded mode, else 0: always 0 here.
int32_t AM_I_ZEDO();

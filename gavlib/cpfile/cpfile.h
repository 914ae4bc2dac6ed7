// The process's system error mode, set at start-up from GAV_DEBUG.
#pragma once
#include <cstdint>

// "GAV_DEBUG" exactly "ON": error mode 0 and a break into an attached debugger; otherwise
// the mode that fails critical errors and suppresses the fault and open-file boxes (0x8003).
void CPINI();
// The error mode that CPINI set.
uint32_t gvErrorMode();

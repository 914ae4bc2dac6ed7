// Stand-ins for routines of subsystems not built yet that start-up registers or calls: the
// command-line call-back and the display layer's error box.
// Each later subsystem moves its routines out of here into its own module.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Base call-back 79: the command line last read by the usage-text decoder (always empty).
void CLIMSG(Text line);
// A failed call of the display layer: reports it and goes on.
void xlApiError(const char* source, int32_t line, const char* api, uint32_t error);

// Stand-ins for routines of subsystems not built yet that start-up registers or calls: the
// database disconnect's map-display hooks.
// Each later subsystem moves its routines out of here into its own module.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// The map-display hooks of the database disconnect: the name of a display object bound to a
// statement area (left as it is: none is bound in this build), and its release (no effect).
void DUMDBN(Text name, int32_t& area);
void DUMDBA(CText name, CText second);

// Stand-ins for routines of subsystems not built yet that start-up registers or calls: the
// selection and command-line call-backs, the display layer's error box and the two empty
// feature entries. Each later subsystem moves its routines out of here into its own module.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Feature call-backs 2 to 4: no selection is in force.
int32_t VALSEL(int32_t& option);
void SELSTA(int32_t& word);
void SELCB4(CText table, CText directory, CText user, int32_t& bitset);
// Base call-back 79: the command line last read by the usage-text decoder (always empty).
void CLIMSG(Text line);
// Feature call-backs 63 and 64: empty entries.
void DUMF63(int32_t& a, int32_t& b, int32_t& c);
void DUMF64(int32_t& a, int32_t& b, int32_t& c, int32_t& d);
// The map-display hooks of the database disconnect: the name of a display object bound to a
// statement area (left as it is: none is bound in this build), and its release (no effect).
void DUMDBN(Text name, int32_t& area);
void DUMDBA(CText name, CText second);
// A failed call of the display layer: reports it and goes on.
void xlApiError(const char* source, int32_t line, const char* api, uint32_t error);

// The stand-ins answer as the real routines do in a command where nothing of their
// subsystem is in use.
#include "gavlib/standins/standins.h"

void DUMDBN(Text, int32_t&) {}
void DUMDBA(CText, CText) {}

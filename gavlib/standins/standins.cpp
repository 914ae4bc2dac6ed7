// The stand-ins answer as the real routines do in a command where nothing of their
// subsystem is in use: an empty command line.
#include "gavlib/standins/standins.h"

void CLIMSG(Text line) { Field::blank(line); }

void DUMDBN(Text, int32_t&) {}
void DUMDBA(CText, CText) {}

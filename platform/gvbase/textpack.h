// Packing a fixed-length text: leading blanks dropped and every run of blanks inside it cut
// to one, so that texts typed with irregular spacing compare as words.
#pragma once
#include "platform/gvbase/field.h"

// Packs the field in place (blank-padded to its end).
void CHRPAK(Text field);

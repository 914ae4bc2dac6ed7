// The base library's date text: 20 characters "MM/DD/YYYY HH:MM:SS ", local time.
// Characters 7 to 10 are the year, which callers cut out on their own.
#pragma once
#include "platform/gvbase/field.h"

// Today's date and time into the field (cut or blank-padded to it).
void CHRDAY(Text field);

// The message switches that a quiet operation uses to silence messages and put them back:
// the on/off state, the watch file's state and name.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"
#include "platform/gvbase/messages.h"  // VALMES
// Code 1: the watch file's name (blank when none). Other codes: blank.
void VALMESCHR(int32_t code, Text text);
// Messages on (on not 0) or off (0: informational, warning and non-fatal messages are not
// shown); watch not 0 keeps the watch file's state, 0 leaves it alone too.
void MESONF(int32_t on, int32_t second, int32_t watch);
// MESWAT of watch.h without its status: mode 1 closes the watch file, 2 creates the named one,
// 3 appends to it again (how a quiet operation suspends and resumes it).
void MESWAT(int32_t mode, CText name);

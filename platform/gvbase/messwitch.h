// The message switches that a quiet operation uses to silence messages and put them back:
// the on/off state, the watch file's state and name.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Code 2: 1 when messages are on, else 0. Code 9: -1 when no watch file is active, 1 when one
// is, 0 when it is suspended. Other codes: the level of MESOFF (VALMES()).
int32_t VALMES(int32_t code);
// The switch's own watch state (-1 none, 0 suspended, 1 active), which VALMES(9) reports
// when no watch file is open.
int32_t gvWatchSwitchState();
// Code 1: the watch file's name (blank when none). Other codes: blank.
void VALMESCHR(int32_t code, Text text);
// Messages on (on not 0) or off (0: informational, warning and non-fatal messages are not
// shown); watch not 0 keeps the watch file's state, 0 leaves it alone too.
void MESONF(int32_t on, int32_t second, int32_t watch);
// The watch file: mode 1 suspends it, 2 starts one of the name, 3 resumes it (a blank name
// resumes the one suspended), 4 ends it.
void MESWAT(int32_t mode, CText name);

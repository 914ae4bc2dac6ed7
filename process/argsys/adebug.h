// The debug-assignment editor: the line must hold two words, the second the access word;
// then it reads commands (SET, LIST, LISTALL, CLEAR, CLEARALL, COMMANDS, QUIT) until QUIT and
// edits the debug table of argcmn.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

void ADEBUG(CText line);
int32_t adebugC(const char* line);

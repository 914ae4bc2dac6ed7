// Terminal echo and line reads of the menu code: the cursor moved back over echoed text, a
// line typed at the terminal, a prompt written as a line, and the screen-menu values.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Moves the terminal cursor back n places over echoed text (backspace, blank, backspace).
void MESBAK(const int32_t& n);
// How many places MESBAK has moved back in this process (for tests).
int gvBackCount();
// Reads one terminal line into the field (cut to it); status 0, or 1 at the end of input.
void TTRLIN(Text line, int32_t& length, int32_t& status);
// Writes the prompt text as a line of its own.
void PRMLIN(CText text, int32_t length);
// The screen-menu value of the code: 0 the display class; the interpreter answers through its
// call-back; without it the class is 1 and other codes 0.
int32_t VALSMG(int32_t code);

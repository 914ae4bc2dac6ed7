// The block-directive state of ZMLCMN saved on a source's directive stack and the parking of
// quoted strings under reserved symbols.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Pushes the current block state on dirstk; pops it back (restoring texts from their
// handles, which are released).
void ZMLDPS();
void ZMLDPP();
// The &CALL frames open in the current source (the current block included).
int32_t zmlCallDepth();
// Parks the quoted strings of line(1..n) under reserved symbols (n updated); allow 1 leaves
// an unclosed quote as text. Status 0 or -1.
void ZMLCRV(Text line, int32_t& n, const int32_t& allow, int32_t& status);
// Restores the reserved symbols of line(1..n) into their strings within the field; release 1
// releases each handle at its last occurrence. Status 0 or -1.
void ZMLRRV(Text line, int32_t& n, const int32_t& release, int32_t& status);

// Terminal reads of the interpreter: the prompt it shows, and the line read after it.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Makes the first `length` characters of the text (0 or less: its significant part) the
// prompt shown before the next terminal read.
void PRMZML(CText text, int32_t length);
// Reads one terminal line after the prompt into the field (cut to it); length the line's
// significant length. Status 0, or 1 at the end of terminal input (blank field, length 0).
void TTREAD(Text line, int32_t& length, int32_t& status);
// TTREAD without echo: the answer is not shown while typed.
void TTRSIL(Text line, int32_t& length, int32_t& status);
// Reads one key after the prompt into the field (up to 4 bytes); length its byte count.
// Status 0, or 1 at the end of terminal input (blank field, length 0).
void TT1IN(Text key, int32_t& length, int32_t& status);

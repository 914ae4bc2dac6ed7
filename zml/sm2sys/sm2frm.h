// One-question forms run in a window by the form engine.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Builds and stores the yes/no question form: the question, YES (".TRUE."), NO (".FALSE.") and
// a button for a default answer that is neither. The default's length is adjusted as used.
void FMQRY(CText question, const int32_t& qlen, CText deflt, int32_t& dlen, int32_t& id);
// Builds and stores the response form: the prompt, an input holding the default (without echo
// for echo 0) and OK; a default "*NOINPUT*" gives the prompt and OK only.
void FMRSP(CText prompt, const int32_t& plen, CText deflt, const int32_t& dlen, const int32_t& echo, int32_t& id);
// Runs the loaded question form modally in mode 1 "Response", 2 "Query" or 3 "Pause"; the answer
// with its length.
void SM2FRM(const int32_t& mode, const int32_t& id, Text answer, int32_t& length);
// The "Symbols" chooser: builds the symbol form (FMSYM) and runs it modally; the chosen symbol's
// text with code 1, -1 for OTHER, -99 for NONE (a closed window answers a blank text, code 1).
void sm2SymbolChoice(const int32_t& cls, CText range, const int32_t& number, const int32_t& flags, CText title,
                     Text answer, int32_t& code);

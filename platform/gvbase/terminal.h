// The terminal and the process command line. Terminal lines go through gvEmitLine, so tests
// capture them like messages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

void TTINIT();
// Writes the first `length` characters of the text as one line (0 or less: up to its last
// non-blank character).
void TTWLIN(CText text, int32_t length);
void TTEND();

// The n-th word of the command line (1 is the first after the program name): status 0, or -1
// when there is no such word (the field is then blank).
void OSLINE(int32_t n, Text word, int32_t& status);
// The command line is read from the process; tests and the launcher may set it instead.
void gvSetCommandLine(std::vector<std::string> words);

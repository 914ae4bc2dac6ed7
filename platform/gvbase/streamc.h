// NUL-free word bridges to the SFILE for the interpreter's lower-case senders and receivers.
#pragma once
#include <cstdint>

// Appends n words to the stream open for writing.
void swriteC(const int32_t* words, int32_t n);
// Reads n words: 0, or -1 when fewer remain or no stream is open (nothing is read).
int32_t sreadC(int32_t* words, int32_t n);

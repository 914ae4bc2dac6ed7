// The base library's show list of choice texts. The choice texts of this system live in the
// interpreter's list buffer, so the show list never holds anything of its own.
#pragma once
#include <cstdint>

// Releases the show list after an interaction: nothing is held here, so nothing is freed.
void SHWFRE();
// Entry n (from 1) of the show list into text, which holds length + 1 bytes: at most length
// characters, trailing blanks removed, NUL-terminated. The entries are the list buffer's, read
// through base call-back 60; without it, or for an entry the buffer lacks, the text is empty.
void shwrdrC(char* text, int32_t n, int32_t length);

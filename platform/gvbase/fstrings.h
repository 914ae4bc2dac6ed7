// Bridges between NUL-terminated texts and the blank-padded fields of the upper-case routines:
// a block of equal-width fields made from an argument list, and a field made NUL-terminated
// without losing its trailing blanks.
#pragma once
#include <cstdint>

// A block of count fields of one width, each text blank-padded (cut to the width). width in:
// the width asked for; out: the width used, which is at least the longest text and at least
// 1. With no texts the block holds one blank field. Null when memory runs out.
char* make_fstrings(int32_t count, const char* const* texts, int32_t& width);
void free_fstrings(char* block);
// Makes the first len characters of buf NUL-terminated (buf holds len + 1 bytes); trailing
// blanks stay.
void f772ccp(char* buf, int32_t len);

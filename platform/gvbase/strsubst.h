// Character translation and replacement of every occurrence in NUL-terminated texts, for the
// interpreter's [TRANSLATE] and [SUBST].
#pragma once
#include <cstdint>

// Translates text in place: each character found in `from` becomes the character at the same
// position of `to`, or a blank when `to` is shorter. The first occurrence in `from` counts.
void strsub(char* text, const char* from, const char* to);
// A new text with every occurrence of `target` in text replaced by `with` (scanning goes on
// after the inserted text, so a replacement is never replaced again). An empty target
// replaces nothing. The result must be released with strrpl_mem_free; null when no memory.
char* strrpl(const char* text, const char* target, const char* with);
void strrpl_mem_free(char* text);

// NUL-terminated forms of the message settings and of template filling: what the
// interpreter's [FORMAT] uses to build a text from a template without issuing it.
#pragma once
#include <cstdint>

// VALMES of the code.
int32_t valmesC(int32_t code);
// MESOFF of the level; level 0 switches messages fully on.
void mesoffC(int32_t level);
// Fills the template with the queued placeholder values into out (capacity bytes, cut to
// capacity - 1 characters) instead of issuing it; the queue is emptied. Returns the length.
int32_t mesamlC(const char* templ, char* out, int32_t capacity);

// Texts packed into 32-bit words for record files: the bytes of the text in order, four to a
// word, the last word filled with NULs.
#pragma once
#include <cstdint>
#include <vector>

// The words of the text: (length + 3) / 4 of them.
std::vector<int32_t> chrstrC(const char* text);
// The text of count words into text (size bytes, NUL-terminated; trailing NULs of the last
// word are not part of it): its length, or -1 when it does not fit.
int32_t strchC(const int32_t* words, int32_t count, char* text, int32_t size);

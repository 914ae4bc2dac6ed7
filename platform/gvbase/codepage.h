// The class of the code page in use: below 1 single-byte characters; 1 or more a multibyte
// code page (11 and 12 have four-byte sequences, 12, 13 and 22 are double-byte pages).
#pragma once
#include <cstdint>

int32_t ceucchk();
// Sets the class (start-up leaves it 0; tests and a code-page switch set it).
void gvSetCodePageClass(int32_t cls);

// Case folding of texts. The "8" forms know multibyte code pages: under a multibyte class a
// byte with its high bit set starts a character of two bytes, which is never changed.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Upper-cases the field in place (single-byte letters only).
void CHRCAS(Text field);
// Upper-cases a NUL-terminated text in place.
void chrfcsC(char* text);
// Upper-cases (CHRFCS8) or lower-cases (CHRFLW8) the field, leaving multibyte characters alone.
void CHRFCS8(Text field);
void CHRFLW8(Text field);
void chrfcs8C(char* text);

// Message translation and the multibyte query of the base library. This system ships its
// messages in one language: translation leaves every text as it is.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Selects the message domain of the next translations (1 the base library, 2 the
// interpreter's prompts and titles).
void I18NDOM(const int32_t& domain);
// Translates the first length characters of text in place; length out: the translated
// length (unchanged here).
void I18NSUB(Text text, int32_t& length);
// Non-zero while the session's code page is a multibyte one (its class, as ceucchk gives it).
int32_t EUCCHK();

// Texts of menu entries as the menu readers store them in the string pool.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// A text as stored: unquoted once when it begins with an apostrophe, trailing blanks dropped;
// width out: its length, at most 32. A blank text has no handle (0, width 0).
int32_t mnTextHandle(CText text, int32_t& width);
// A variable reference, upper-cased; a blank one has no handle (0).
int32_t mnReferenceHandle(CText reference);
// A limit message: the number queued for the template, then the non-fatal message.
void mnLimit(const char* templ, int32_t n);

// The encoded-file check and decoding that the menu-file layer uses (the interpreter's
// encoded ZML and menu files).
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Whether the file open on the unit is an encoded file of the type (2 menu files): version 0
// plain, 1 to 3 encoded (the unit then stands after the header record); status 0 or negative.
void mnEncodedOpen(CText file, int32_t type, int32_t unit, int32_t& version, int32_t& status);
// Decodes one record in place; length is updated.
void mnEncodedDecode(int32_t version, Text record, int32_t& length);

// The one-character menu key of the screen-menu layer.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Code 0 gives the key (one character, blank until set) into key; code 1 sets it from the
// first character of key; another code is fatal "Invalid CODE".
void SMGMKY(const int32_t& code, Text key);

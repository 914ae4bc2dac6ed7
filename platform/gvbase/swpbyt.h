// Reverses the bytes of each 32-bit unit of a record of length bytes (big-endian to native on a
// little-endian machine); a trailing part shorter than 4 bytes is left as it is.
#pragma once
#include <cstdint>

void SWPBYT(void* record, int32_t length);

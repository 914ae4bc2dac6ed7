// Integer width conversions of the base library.
#pragma once
#include <cstdint>

// The low 16 bits of a 32-bit value as a 16-bit integer.
int16_t INTS(int32_t value);

// Bit maps held in an array of 32-bit words, bits numbered from 1 (bit 1 is the lowest bit of
// the first word). A one-word map serves as a word of option flags.
#pragma once
#include <cstdint>

// The value of bit n of the map of words words; false for a bit outside the map.
bool GETMAP(const int32_t* map, const int32_t& words, const int32_t& bit);
// Sets bit n of the map to the value (true set, false clear); a bit outside the map is ignored.
void SETMAP(int32_t* map, const int32_t& words, const int32_t& bit, const bool& value);

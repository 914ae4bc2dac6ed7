// Byte-order routines of the base library for the words of binary files. Files written by
// the system hold little-endian words; on a little-endian machine SWI2LN and SWI2NL change nothing.
#pragma once
#include <cstdint>
#include <span>

// A 16-bit value from little-endian to native order, and back. The flag is always 1.
void SWI2LN(uint16_t& value, int32_t flag = 1);
void SWI2LN(int16_t& value, int32_t flag = 1);
void SWI2NL(uint16_t& value, int32_t flag = 1);
void SWI2NL(int16_t& value, int32_t flag = 1);
// Exchanges the two 16-bit halves of a 32-bit word (of each of the first count words).
void SWPWRD(int32_t& word);
void SWPWRD(std::span<int32_t> words, int32_t count);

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

// 32-bit integers, 16-bit integers and 32-bit floats from big-endian (..BN) or little-endian
// (..LN) to native order, and from native to little-endian (..NL). The flag is always 1.
void SWI4BN(int32_t& value, int32_t flag = 1);
void SWI4BN(uint32_t& value, int32_t flag = 1);
void SWI2BN(int16_t& value, int32_t flag = 1);
void SWI2BN(uint16_t& value, int32_t flag = 1);
void SWR4BN(float& value, int32_t flag = 1);
void SWI4LN(int32_t& value, int32_t flag = 1);
void SWI4LN(uint32_t& value, int32_t flag = 1);
void SWR4LN(float& value, int32_t flag = 1);
void SWI4NL(int32_t& value, int32_t flag = 1);
void SWR4NL(float& value, int32_t flag = 1);

// Bit sets of the base library: a set is a number (from 1) handed out by BITCRE; bits are
// numbered from 1 and a set grows as bits are set. A bit never set reads as 0.
#pragma once
#include <cstdint>

// Creates an empty set: its number, or 0 when memory is exhausted.
void BITCRE(int32_t& set);
// Clears every bit of the set.
void BITCLR(const int32_t& set);
// Sets the bit; a bit below 1 or an unknown set is ignored.
void BITSET(const int32_t& set, const int32_t& bit);
// 1 when the bit is set, else 0.
int32_t BITGET(const int32_t& set, const int32_t& bit);
// Releases the set; its number may be handed out again.
void BITCLS(const int32_t& set);

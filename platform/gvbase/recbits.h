// Bit sets kept as records of a record file (virtual file of vwords.h): one word with the
// number of bits, then the bits, 32 to a word from the lowest bit of the second word, the form
// of docs/bitsets.md.
#pragma once
#include <cstdint>

// Writes the set as record rec of the unit: 0, or -1 (bad set, unit or record).
int32_t bitwtrC(int32_t unit, int32_t rec, int32_t handle);
// Reads record rec of the unit into a new set: the set's handle (above 0), or 0 when the record
// is missing or damaged (its bit count does not match its words).
int32_t bitrdrC(int32_t unit, int32_t rec);
// Frees the set (a bad handle is ignored).
void bitclsC(int32_t handle);

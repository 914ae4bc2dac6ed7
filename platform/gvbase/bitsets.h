// Bit sets of the base library: numbered sets of record flags held by handle (0 is no set).
// The record form in a virtual file is one word with the number of bits, then the bits, 32 to
// a word from the lowest bit of word 2 (docs/bitsets.md).
#pragma once
#include <cstdint>

// A new empty set into handle (above 0).
void BITCRE(int32_t& handle);
// Copies the bits of set from into set to: 0; -1 when either handle is not a live set.
void BITCPY(const int32_t& from, const int32_t& to, int32_t& status);
// Reads a set from record recno of the virtual file into a new set: 0; -1 bad file handle;
// -2 no such record; -3 a damaged record (the bit count does not match its words).
void BITRDR(const int32_t& file, const int32_t& recno, int32_t& handle, int32_t& status);
// Writes the set as record recno of the virtual file (the form BITRDR reads): 0 or -1.
void BITWRR(const int32_t& file, const int32_t& recno, const int32_t& handle, int32_t& status);
// Sets bit n (from 1) and tells whether it is set; a bad handle or n below 1 does nothing / 0.
void BITSET(const int32_t& handle, const int32_t& n);
int32_t BITTST(const int32_t& handle, const int32_t& n);
// Clears bit n (a bit beyond the set's span is clear already).
void BITOFF(const int32_t& handle, const int32_t& n);
// The lowest bit number (from 1) that is clear; 0 for a bad handle.
int32_t BITLOW(const int32_t& handle);
// The ascending walk: the first set bit above after (0 starts), or 0 when none is left.
int32_t BITNXT(const int32_t& handle, const int32_t& after);
// Number of bits the set spans (its highest bit number), 0 for a bad handle.
int32_t BITLEN(const int32_t& handle);
// Frees the set; a bad handle is ignored.
void BITFRE(const int32_t& handle);
// Clears every bit of the set; BITGET is BITTST, BITCLS is BITFRE (the names the TIN library
// calls them by).
void BITCLR(const int32_t& handle);
int32_t BITGET(const int32_t& handle, const int32_t& n);
void BITCLS(const int32_t& handle);

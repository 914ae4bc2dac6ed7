// Record stores of the base library: numbered records of 32-bit words held in memory, from 1.
// Putting the record one past the last appends it; records may differ in length.
#pragma once
#include <cstdint>
#include <span>

// Creates an empty store: status 0 with the handle, -1 when none can be made.
void MVCREAT(int32_t& handle, int32_t& status);
// Stores `count` words as record `number` (an existing record or the one past the last):
// status 0, -1 for a bad handle, number or count.
void MVPUT(const int32_t& handle, const int32_t& number, std::span<const int32_t> words,
           const int32_t& count, int32_t& status);
// Fetches record `number` into the words (at most their size; count gives the record's own
// length): status 0, -1 for a bad handle or a record that does not exist, -2 when the record
// is longer than the words given (the first ones are given).
void MVGET(const int32_t& handle, const int32_t& number, std::span<int32_t> words,
           int32_t& count, int32_t& status);
// Deletes the store.
void MVDEL(const int32_t& handle);

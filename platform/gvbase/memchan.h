// Memory channels of the base library: numbered records (from 1) of a fixed number of 32-bit
// words kept in memory. A put of the record one past the last creates it; a channel is a handle.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "platform/gvbase/field.h"

// Prepares the channel table (nothing to do here; kept for callers that call it first).
void MEMINI();
// Creates a channel of records of reclen words: status 0 with the channel, -1 on a bad length.
void MEMCRE(const int32_t& reclen, int32_t& channel, int32_t& status);
// Reads record recno into rec (reclen words): 0, -1 bad channel, -2 no such record.
void MEMGET(const int32_t& channel, const int32_t& recno, std::span<int32_t> rec, int32_t& status);
// Writes record recno (one past the last appends); a put further out or on a bad channel is
// ignored; status form tells (0, -1 bad channel, -2 beyond the end).
void MEMPUT(const int32_t& channel, const int32_t& recno, std::span<const int32_t> rec);
void MEMPUT(const int32_t& channel, const int32_t& recno, std::span<const int32_t> rec,
            int32_t& status);
// The number of records of the channel (0 for a bad channel).
int32_t MEMCNT(const int32_t& channel);
// Releases the channel and its records.
void MEMDEL(const int32_t& channel);
// The named form: channel out, name, name length, kind (not used), record length, status.
void MEMXOPENCHANNEL(int32_t& channel, CText name, const int32_t& namelen, const int32_t& kind,
                     const int32_t& reclen, int32_t& status);
// Releases every channel (start-up and tests).
void memReset();
// The channel keeps an eighth of the spill bound (platform/gvbase/spill.h) in memory and its
// further records in a scratch file: for channels that grow with the data, so memory stays flat.
void memSpillBeyond(int32_t channel);

// Records held in a trivially copyable struct whose size is a whole number of words.
template <class T>
void memPutRec(int32_t channel, int32_t recno, const T& rec) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
  int32_t w[sizeof(T) / 4];
  std::memcpy(w, &rec, sizeof(T));
  MEMPUT(channel, recno, std::span<const int32_t>(w, sizeof(T) / 4));
}
template <class T>
void memGetRec(int32_t channel, int32_t recno, T& rec, int32_t& status) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
  int32_t w[sizeof(T) / 4] = {};
  MEMGET(channel, recno, std::span<int32_t>(w, sizeof(T) / 4), status);
  std::memcpy(&rec, w, sizeof(T));
}

/*
 * Converts bit sets to and from records of a word count header plus packed bits. Writing tests
 * each bit by number; reading checks the record before creating a set, so a damaged record leaves
 * no handle behind.
 */
#include "platform/gvbase/recbits.h"

#include <vector>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/vwords.h"

int32_t bitwtrC(int32_t unit, int32_t rec, int32_t handle) {
  int32_t bits = BITLEN(handle);
  if (bits < 0 || rec < 1) return -1;
  // One word for the count plus the bits rounded up: 33 bits need 1 + 64 / 32 = 3 words.
  std::vector<int32_t> words(1 + (static_cast<std::size_t>(bits) + 31) / 32, 0);
  words[0] = bits;
  for (int32_t n = 1; n <= bits; ++n)
    if (BITTST(handle, n)) words[1 + static_cast<std::size_t>(n - 1) / 32] |= static_cast<int32_t>(1u << ((n - 1) % 32));
  return VwritrC(unit, rec, words.data(), static_cast<int32_t>(words.size())) == 0 ? 0 : -1;
}

int32_t bitrdrC(int32_t unit, int32_t rec) {
  int32_t len = VreclC(unit, rec);
  if (len < 1) return 0;
  std::vector<int32_t> words(static_cast<std::size_t>(len));
  if (VreadrC(unit, rec, words.data(), len) != len) return 0;
  int32_t bits = words[0];
  if (bits < 0 || static_cast<std::size_t>(len) != 1 + (static_cast<std::size_t>(bits) + 31) / 32) return 0;
  int32_t h = 0;
  BITCRE(h);
  if (h <= 0) return 0;
  for (int32_t n = 1; n <= bits; ++n)
    if (static_cast<uint32_t>(words[1 + static_cast<std::size_t>(n - 1) / 32]) & (1u << ((n - 1) % 32))) BITSET(h, n);
  return h;
}

void bitclsC(int32_t handle) { BITFRE(handle); }

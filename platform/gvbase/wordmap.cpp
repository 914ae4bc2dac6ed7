// Bit maps over 32-bit words.
#include "platform/gvbase/wordmap.h"

namespace {
// Has to hold before the shift or the index is worked out, since bit 0 would give a negative
// shift.
bool inside(int32_t words, int32_t bit) { return bit >= 1 && bit <= words * 32; }
// Counts within one word: bit 33 gives (33 - 1) % 32 = 0, the lowest bit of map[1].
uint32_t mask(int32_t bit) { return uint32_t(1) << ((bit - 1) % 32); }
}  // namespace

bool GETMAP(const int32_t* map, const int32_t& words, const int32_t& bit) {
  if (!inside(words, bit)) return false;
  return (uint32_t(map[(bit - 1) / 32]) & mask(bit)) != 0;
}

void SETMAP(int32_t* map, const int32_t& words, const int32_t& bit, const bool& value) {
  if (!inside(words, bit)) return;
  uint32_t w = uint32_t(map[(bit - 1) / 32]);
  w = value ? (w | mask(bit)) : (w & ~mask(bit));
  map[(bit - 1) / 32] = int32_t(w);
}

// Byte-order routines: swaps happen only where the machine order differs from the file order.
// SWPWRD always exchanges the halves: it turns a high-word-first pair into a native value.
#include "platform/gvbase/byteorder.h"

#include <algorithm>
#include <bit>

namespace {
uint16_t toFromLittle(uint16_t v) {
  if constexpr (std::endian::native == std::endian::little) return v;
  return uint16_t((v >> 8) | (v << 8));
}
}  // namespace

void SWI2LN(uint16_t& value, int32_t) { value = toFromLittle(value); }
void SWI2LN(int16_t& value, int32_t) { value = int16_t(toFromLittle(uint16_t(value))); }
void SWI2NL(uint16_t& value, int32_t) { value = toFromLittle(value); }
void SWI2NL(int16_t& value, int32_t) { value = int16_t(toFromLittle(uint16_t(value))); }

void SWPWRD(int32_t& word) {
  uint32_t u = uint32_t(word);
  word = int32_t((u >> 16) | (u << 16));
}
void SWPWRD(std::span<int32_t> words, int32_t count) {
  std::size_t n = std::min<std::size_t>(words.size(), count > 0 ? std::size_t(count) : 0);
  for (std::size_t i = 0; i < n; ++i) SWPWRD(words[i]);
}

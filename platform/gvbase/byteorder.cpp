// Byte-order routines: swaps happen only where the machine order differs from the file order.
// SWPWRD always exchanges the halves: it turns a high-word-first pair into a native value.
#include "platform/gvbase/byteorder.h"

#include <algorithm>
#include <bit>

namespace {
// Converts 16- and 32-bit values in place between file and machine order, and exchanges the halves
// of 32-bit words. The helpers pick swap or no swap at compile time from the machine's order, and
// the public routines wrap them for signed, unsigned and float values. A byte swap undoes itself,
// so one helper serves both directions. The flag argument is ignored throughout.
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
  // Unsigned, so the right shift brings in zeros instead of copies of the sign: 0x12345678 becomes
  // 0x56781234.
  uint32_t u = uint32_t(word);
  word = int32_t((u >> 16) | (u << 16));
}
void SWPWRD(std::span<int32_t> words, int32_t count) {
  // A zero or negative count changes nothing, and one beyond the span stops at its end.
  std::size_t n = std::min<std::size_t>(words.size(), count > 0 ? std::size_t(count) : 0);
  for (std::size_t i = 0; i < n; ++i) SWPWRD(words[i]);
}

namespace {
// File bytes 00 00 00 01 load as 0x01000000 on a little-endian machine and come out as 1.
uint32_t fromBig32(uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) return v;
  return __builtin_bswap32(v);
}
uint32_t fromLittle32(uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) return v;
  return __builtin_bswap32(v);
}
uint16_t fromBig16(uint16_t v) {
  if constexpr (std::endian::native == std::endian::big) return v;
  // The shift is done in int and runs past 16 bits; the cast cuts it: 0x1234 gives 0x123412, then
  // 0x3412.
  return uint16_t((v >> 8) | (v << 8));
}
}  // namespace

void SWI4BN(int32_t& value, int32_t) { value = int32_t(fromBig32(uint32_t(value))); }
void SWI4BN(uint32_t& value, int32_t) { value = fromBig32(value); }
void SWI2BN(int16_t& value, int32_t) { value = int16_t(fromBig16(uint16_t(value))); }
void SWI2BN(uint16_t& value, int32_t) { value = fromBig16(value); }
// The float's bits are swapped as an integer; a numeric conversion would change them.
void SWR4BN(float& value, int32_t) { value = std::bit_cast<float>(fromBig32(std::bit_cast<uint32_t>(value))); }
void SWI4LN(int32_t& value, int32_t) { value = int32_t(fromLittle32(uint32_t(value))); }
void SWI4LN(uint32_t& value, int32_t) { value = fromLittle32(value); }
void SWR4LN(float& value, int32_t) {
  value = std::bit_cast<float>(fromLittle32(std::bit_cast<uint32_t>(value)));
}
void SWI4NL(int32_t& value, int32_t) { value = int32_t(fromLittle32(uint32_t(value))); }
void SWR4NL(float& value, int32_t) {
  value = std::bit_cast<float>(fromLittle32(std::bit_cast<uint32_t>(value)));
}

// The image library's one place for reading and writing numbers in a file's byte order, over
// the base library's bounded codec: callers pass the buffer itself and a byte offset, so a
// field past the end of what was read is never touched.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gvbase/bytes.h"

namespace imgbytes {

// The machine's own order as the library's byte-order flag: 0x4949 "II" or 0x4D4D "MM".
constexpr int32_t kLittle = 0x4949;
constexpr int32_t kBig = 0x4D4D;
int32_t machineOrder();

inline ByteOrder order(bool big) { return big ? ByteOrder::Big : ByteOrder::Little; }

// The number at byte `at` of the data, through the codec's bounded form: 0 when the data does
// not hold all of it.
template <CodecValue T>
T get(std::span<const unsigned char> data, std::size_t at, bool big) {
  T v{};
  gvGetBytes(data, at, order(big), v);
  return v;
}
inline uint16_t u16(std::span<const unsigned char> d, std::size_t at, bool big) { return get<uint16_t>(d, at, big); }
inline uint32_t u32(std::span<const unsigned char> d, std::size_t at, bool big) { return get<uint32_t>(d, at, big); }
inline int16_t i16(std::span<const unsigned char> d, std::size_t at, bool big) { return get<int16_t>(d, at, big); }
inline int32_t i32(std::span<const unsigned char> d, std::size_t at, bool big) { return get<int32_t>(d, at, big); }
inline float f32(std::span<const unsigned char> d, std::size_t at, bool big) { return get<float>(d, at, big); }
inline double f64(std::span<const unsigned char> d, std::size_t at, bool big) { return get<double>(d, at, big); }
// Stores the number at byte `at`; false, and the data untouched, when it does not fit.
inline bool put16(std::span<unsigned char> d, std::size_t at, uint16_t v, bool big) { return gvPutBytes(d, at, order(big), v); }
inline bool put32(std::span<unsigned char> d, std::size_t at, uint32_t v, bool big) { return gvPutBytes(d, at, order(big), v); }
inline bool putf32(std::span<unsigned char> d, std::size_t at, float v, bool big) { return gvPutBytes(d, at, order(big), v); }
inline bool putf64(std::span<unsigned char> d, std::size_t at, double v, bool big) { return gvPutBytes(d, at, order(big), v); }

}  // namespace imgbytes

// Big-endian conversion. Values are moved as bit patterns (memcpy), never through arithmetic,
// so a swapped float that looks like a NaN keeps its bits. All byte handling is in swapBytes.
#include "platform/gvbase/bigendian.h"

#include <bit>
#include <cstring>

namespace {
// Reverses the bytes of each value on a little-endian machine; a big-endian one needs nothing.
template <class T>
void swapBytes(std::span<T> values, int32_t count) {
  if constexpr (std::endian::native == std::endian::big) return;
  if (count <= 0) return;
  std::size_t n = std::min<std::size_t>(values.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &values[i], sizeof(T));
    for (std::size_t j = 0; j < sizeof(T) / 2; ++j) std::swap(b[j], b[sizeof(T) - 1 - j]);
    std::memcpy(&values[i], b, sizeof(T));
  }
}
template <class T>
void swapOne(T& value) {
  swapBytes(std::span<T>(&value, 1), 1);
}
}  // namespace

void SWI4BN(std::span<int32_t> v, int32_t n) { swapBytes(v, n); }
void SWI4NB(std::span<int32_t> v, int32_t n) { swapBytes(v, n); }
void SWR4BN(std::span<float> v, int32_t n) { swapBytes(v, n); }
void SWR4NB(std::span<float> v, int32_t n) { swapBytes(v, n); }
void SWD8BN(std::span<double> v, int32_t n) { swapBytes(v, n); }
void SWD8NB(std::span<double> v, int32_t n) { swapBytes(v, n); }
void SWR4GN(std::span<float> v, int32_t n) { swapBytes(v, n); }
void SWR4NG(std::span<float> v, int32_t n) { swapBytes(v, n); }

void SWI4BN(int32_t& v) { swapOne(v); }
void SWI4NB(int32_t& v) { swapOne(v); }
void SWR4BN(float& v) { swapOne(v); }
void SWR4NB(float& v) { swapOne(v); }
void SWD8BN(double& v) { swapOne(v); }
void SWD8NB(double& v) { swapOne(v); }
void SWR4GN(float& v) { swapOne(v); }
void SWR4NG(float& v) { swapOne(v); }

// Big-endian conversion through the byte codec. Values move as bit patterns, never through
// arithmetic, so a swapped float that looks like a NaN keeps its bits.
#include "platform/gvbase/bigendian.h"

#include <algorithm>
#include <cstring>

#include "platform/gvbase/bytes.h"

namespace {
// File order to native: the value's bytes as they lie are big-endian.
template <class T>
void fromBig(std::span<T> values, int32_t count) {
  if (count <= 0) return;
  std::size_t n = std::min<std::size_t>(values.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &values[i], sizeof(T));
    values[i] = gvbytes::decode<T>(b, ByteOrder::Big);
  }
}
// Native to file order.
template <class T>
void toBig(std::span<T> values, int32_t count) {
  if (count <= 0) return;
  std::size_t n = std::min<std::size_t>(values.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char b[sizeof(T)];
    gvbytes::encode(b, values[i], ByteOrder::Big);
    std::memcpy(&values[i], b, sizeof(T));
  }
}
}  // namespace

void SWI4BN(std::span<int32_t> v, int32_t n) { fromBig(v, n); }
void SWI4NB(std::span<int32_t> v, int32_t n) { toBig(v, n); }
void SWR4BN(std::span<float> v, int32_t n) { fromBig(v, n); }
void SWR4NB(std::span<float> v, int32_t n) { toBig(v, n); }
void SWD8BN(std::span<double> v, int32_t n) { fromBig(v, n); }
void SWD8NB(std::span<double> v, int32_t n) { toBig(v, n); }
void SWR4GN(std::span<float> v, int32_t n) { fromBig(v, n); }
void SWR4NG(std::span<float> v, int32_t n) { toBig(v, n); }

void SWI4BN(int32_t& v) { fromBig(std::span<int32_t>(&v, 1), 1); }
void SWI4NB(int32_t& v) { toBig(std::span<int32_t>(&v, 1), 1); }
void SWR4BN(float& v) { fromBig(std::span<float>(&v, 1), 1); }
void SWR4NB(float& v) { toBig(std::span<float>(&v, 1), 1); }
void SWD8BN(double& v) { fromBig(std::span<double>(&v, 1), 1); }
void SWD8NB(double& v) { toBig(std::span<double>(&v, 1), 1); }
void SWR4GN(float& v) { fromBig(std::span<float>(&v, 1), 1); }
void SWR4NG(float& v) { toBig(std::span<float>(&v, 1), 1); }

// The image library's one place for reading and writing numbers in a file's byte order.
// Every reader decodes its fields through these, bounded by the buffer it was given.
#pragma once
#include <cstdint>
#include <cstring>

namespace imgbytes {

// The machine's own order as the library's byte-order flag: 0x4949 "II" or 0x4D4D "MM".
constexpr int32_t kLittle = 0x4949;
constexpr int32_t kBig = 0x4D4D;
int32_t machineOrder();

inline uint16_t u16(const unsigned char* p, bool big) {
  return big ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t u32(const unsigned char* p, bool big) {
  return big ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
             : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
inline int16_t i16(const unsigned char* p, bool big) { return int16_t(u16(p, big)); }
inline int32_t i32(const unsigned char* p, bool big) { return int32_t(u32(p, big)); }
inline float f32(const unsigned char* p, bool big) {
  uint32_t u = u32(p, big);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline double f64(const unsigned char* p, bool big) {
  uint64_t hi = u32(p, big), lo = u32(p + 4, big);
  uint64_t u = big ? (hi << 32) | lo : (lo << 32) | hi;
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
inline void put16(unsigned char* p, uint16_t v, bool big) {
  if (big) p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
  else p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
inline void put32(unsigned char* p, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) p[big ? 3 - i : i] = uint8_t(v >> (8 * i));
}
inline void putf32(unsigned char* p, float f, bool big) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  put32(p, u, big);
}
inline void putf64(unsigned char* p, double d, bool big) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  if (big) put32(p, uint32_t(u >> 32), true), put32(p + 4, uint32_t(u), true);
  else put32(p, uint32_t(u), false), put32(p + 4, uint32_t(u >> 32), false);
}

}  // namespace imgbytes

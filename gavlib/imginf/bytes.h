// The image library's one place for reading and writing numbers in a file's byte order, over
// the base library's codec. Callers pass pointers into fixed header buffers they have sized.
#pragma once
#include <cstdint>

#include "platform/gvbase/bytes.h"

namespace imgbytes {

// The machine's own order as the library's byte-order flag: 0x4949 "II" or 0x4D4D "MM".
constexpr int32_t kLittle = 0x4949;
constexpr int32_t kBig = 0x4D4D;
int32_t machineOrder();

inline ByteOrder order(bool big) { return big ? ByteOrder::Big : ByteOrder::Little; }
inline uint16_t u16(const unsigned char* p, bool big) { return gvbytes::decode<uint16_t>(p, order(big)); }
inline uint32_t u32(const unsigned char* p, bool big) { return gvbytes::decode<uint32_t>(p, order(big)); }
inline int16_t i16(const unsigned char* p, bool big) { return gvbytes::decode<int16_t>(p, order(big)); }
inline int32_t i32(const unsigned char* p, bool big) { return gvbytes::decode<int32_t>(p, order(big)); }
inline float f32(const unsigned char* p, bool big) { return gvbytes::decode<float>(p, order(big)); }
inline double f64(const unsigned char* p, bool big) { return gvbytes::decode<double>(p, order(big)); }
inline void put16(unsigned char* p, uint16_t v, bool big) { gvbytes::encode(p, v, order(big)); }
inline void put32(unsigned char* p, uint32_t v, bool big) { gvbytes::encode(p, v, order(big)); }
inline void putf32(unsigned char* p, float f, bool big) { gvbytes::encode(p, f, order(big)); }
inline void putf64(unsigned char* p, double d, bool big) { gvbytes::encode(p, d, order(big)); }

}  // namespace imgbytes

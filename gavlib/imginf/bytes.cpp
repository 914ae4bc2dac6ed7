// The machine's byte order, as the byte-order flag of the library's binary readers.
#include "gavlib/imginf/bytes.h"

#include <bit>

namespace imgbytes {
int32_t machineOrder() { return std::endian::native == std::endian::little ? kLittle : kBig; }
}  // namespace imgbytes

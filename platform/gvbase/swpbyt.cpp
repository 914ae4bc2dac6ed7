// Byte reversal of the 32-bit units of a record.
#include "platform/gvbase/swpbyt.h"

#include <algorithm>
#include <bit>

void SWPBYT(void* record, int32_t length) {
  if constexpr (std::endian::native == std::endian::big) return;
  auto* p = static_cast<unsigned char*>(record);
  for (int32_t i = 0; i + 4 <= length; i += 4) std::reverse(p + i, p + i + 4);
}

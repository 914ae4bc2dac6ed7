// Integer width conversions: the upper bits are dropped, never saturated.
#include "platform/gvbase/intconv.h"

int16_t INTS(int32_t value) { return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFF); }

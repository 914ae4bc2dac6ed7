// Form menus: the form-menu pool counters that start-up clears.
#pragma once
#include <array>
#include <cstdint>

struct FmCommon {
  std::array<int32_t, 4> poolCounters{};
  void reset() { *this = FmCommon(); }
};
FmCommon& fmcmn();

// Start-up initialiser: the pool counters become 0.
void FMBD();

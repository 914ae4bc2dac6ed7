// Key menus: the four words of key-menu state that start-up clears.
#pragma once
#include <array>
#include <cstdint>

struct KyCommon {
  std::array<int32_t, 4> state{};
  void reset() { *this = KyCommon(); }
};
KyCommon& kycmn();

// Start-up initialiser: the key-menu state becomes 0.
void KYBD();

// The section-channel table starts with every channel free.
#include "gavlib/secsys/secsys.h"

std::array<SectionChannel, 30>& secenv() {
  static std::array<SectionChannel, 30> t{};
  return t;
}

void SECBD() { secenv() = std::array<SectionChannel, 30>{}; }

// ZML threads: named input contexts, each with its own source stack, switched inside the one
// process thread. THRTAB holds 20 slots (numbered 1 to 20) and travels with the environment.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

struct ThreadTable {
  static constexpr int32_t kSlots = 20;
  int32_t curthr = 0;
  int32_t numthr = 0;
  int32_t resume = 0;  // stack of UIDs to return to
  int32_t nxtuid = 1;
  int32_t nfocus = 0;
  std::array<int32_t, kSlots> ty{};
  std::array<int32_t, kSlots> thrstk{};
  std::array<int32_t, kSlots> smgid{};
  std::array<int32_t, kSlots> foclst{};
  std::array<int32_t, kSlots> inuse{};
  std::array<int32_t, kSlots> focus{};
  std::array<int32_t, kSlots> uid{};
  std::array<int32_t, kSlots> thrano{};
  std::array<int32_t, kSlots> thrmod{};
};
static_assert(sizeof(ThreadTable) == 185 * 4);
struct ThreadNames {
  std::array<Chars<32>, ThreadTable::kSlots> name;
};
ThreadTable& thrtab();
ThreadNames& thrnames();

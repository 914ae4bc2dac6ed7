/*
 * Sorts fixed-width names through temporary copies of their slots, and rings the terminal bell
 * while counting the rings.
 */
#include "platform/gvbase/chrsort.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
int g_bells = 0;
}

void CHRSRT(Text names, const int32_t& n, const int32_t& width) {
  if (width <= 0 || n <= 0) return;
  std::size_t w = static_cast<std::size_t>(width);
  // Only whole slots inside the field count: 20 characters at width 8 give 2, and the last 4 stay
  // untouched.
  std::size_t count = std::min(static_cast<std::size_t>(n), names.size() / w);
  std::vector<std::string> slots(count);
  for (std::size_t i = 0; i < count; ++i) slots[i].assign(names.data() + i * w, w);
  std::stable_sort(slots.begin(), slots.end());
  for (std::size_t i = 0; i < count; ++i) std::copy(slots[i].begin(), slots[i].end(), names.data() + i * w);
}

void MESBEL() {
  ++g_bells;
  std::fputc('\a', stdout);
  std::fflush(stdout);
}

int gvBellCount() { return g_bells; }

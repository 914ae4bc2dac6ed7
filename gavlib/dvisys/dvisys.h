// dvisys, the display-interface state: 37 words (eight doubles, then 21 integers) and six
// 128-character texts. Only DVISND reads most of it; the size and position groups are read
// by the display substitutes.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

struct DisplayState {
  std::array<double, 8> values;
  std::array<int32_t, 4> size;      // display size: 1, 0, 0 and its status 0
  std::array<int32_t, 7> position;  // -99999 (no position) and six zeros
  std::array<int32_t, 10> other;
  std::array<Chars<128>, 6> texts;
};
static_assert(sizeof(double) * 8 + sizeof(int32_t) * 21 == 37 * 4);
DisplayState& dvisys();

// Fills dvisys with its defaults and resets the digitizer transformation to the identity.
void DVIBD();
// Writes the 37 words and then the six texts, 32 words each.
void DVISND();

// The display-interface defaults and their sender.
#include "gavlib/dvisys/dvisys.h"

#include <cstring>
#include <vector>

#include "gavlib/orient/orient.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/text.h"

DisplayState& dvisys() {
  static DisplayState d;
  return d;
}

void DVIBD() {
  auto& d = dvisys();
  // Assigning whole lists overwrites every element, so nothing from an earlier set-up survives.
  d.values = {1, 0, 0, 1, 0, 0, 0, 0};
  d.size = {1, 0, 0, 0};
  d.position = {-99999, 0, 0, 0, 0, 0, 0};
  d.other = {0, 1, 0, 1, 2, 1, 1, -1, -1, 0};
  for (auto& t : d.texts) Field::blank(t);
  dgtReset();
}

void DVISND() {
  auto& d = dvisys();
  // The 37 words are 16 for the eight values, copied bit for bit at two words each, then 4 for
  // size, 7 for position and 10 for the rest.
  std::vector<int32_t> w(37);
  std::memcpy(w.data(), d.values.data(), sizeof d.values);
  std::size_t k = 16;
  for (int32_t v : d.size) w[k++] = v;
  for (int32_t v : d.position) w[k++] = v;
  for (int32_t v : d.other) w[k++] = v;
  SWRITE(37, std::span<const int32_t>(w));
  for (const auto& t : d.texts) {
    std::array<int32_t, 32> tw{};
    // Each text follows as a record of its own: 128 characters packed four to a word fill 32
    // words.
    CHRSTR(t, 128, tw);
    SWRITE(32, std::span<const int32_t>(tw));
  }
}

// Event sets and their sender; 128 + 5 x 42 + 2 x 8 + 7 = 361 characters make 91 words.
#include "gavlib/evssys/evssys.h"

#include <string>

#include "platform/gvbase/stream.h"
#include "platform/gvbase/text.h"

// Keeps one process-wide table of event-set slots and writes it out as a count followed by one
// record per used slot, in table order, leaving out slots with a blank name.
std::array<EventSetSlot, 100>& evsslots() {
  static std::array<EventSetSlot, 100> s;
  return s;
}

void EVSBD() { evsslots() = std::array<EventSetSlot, 100>(); }

void EVSSND() {
  // The count goes out ahead of the records, so this pass must use the same name test as the next.
  int32_t used = 0;
  for (const auto& s : evsslots())
    if (s.name.len() > 0) ++used;
  SWRITE(1, used);
  for (const auto& s : evsslots()) {
    if (s.name.len() == 0) continue;
    std::string rec(s.text.span().data(), 128);
    for (const auto& p : s.parts) rec.append(p.span().data(), 42);
    rec.append(s.name.span().data(), 8);
    rec.append(s.name2.span().data(), 8);
    rec.append(s.tail.span().data(), 7);
    std::array<int32_t, 91> w{};
    CHRSTR(CText(rec.data(), rec.size()), static_cast<int32_t>(rec.size()), w);
    SWRITE(91, std::span<const int32_t>(w));
  }
}

// The command-cache ring: ten string handles used in circular order, with the slots of the
// oldest and newest line (both 0 when the ring is empty).
#include <string>

#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Queues command lines first in, first out. SRCWRC stores a line in the slot after the newest,
// SRCRDC takes the oldest and releases its handle, and SRCCLC releases whatever is left, walking
// back from the newest. They share cachlo, cachhi and cachln in srcrec(). Slots count from 1,
// which leaves 0 to mark an empty ring: nextSlot(0) is 1, and nextSlot(10) wraps to 1.
int32_t nextSlot(int32_t s) { return s % 10 + 1; }
}  // namespace

void SRCWRC(CText text, const int32_t& length, int32_t& status) {
  auto& r = srcrec().i;
  int32_t next = nextSlot(r.cachhi);
  if (next == r.cachlo) {
    zmlTrace(kTrSrc, kZmlTrace, "srcwrc: cache full!");
    status = -1;
    return;
  }
  // Must stay below the full test: on an empty ring next is 1, so setting cachlo to 1 earlier
  // would make the first write look full.
  if (r.cachlo == 0) r.cachlo = 1;
  r.cachhi = next;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
  r.cachln[static_cast<std::size_t>(next - 1)] = strcre(CText(text.data(), n));
  status = 0;
}

void SRCRDC(Text text, int32_t& length, int32_t& status) {
  auto& r = srcrec().i;
  if (r.cachhi == 0) {
    zmlTrace(kTrSrc, kZmlTrace, "srcrdc: empty cache");
    Field::blank(text);
    length = 0;
    status = -1;
    return;
  }
  int32_t& h = r.cachln[static_cast<std::size_t>(r.cachlo - 1)];
  strget(h, text, length);
  strrel(h);
  h = 0;
  if (r.cachlo == r.cachhi) {
    r.cachlo = r.cachhi = 0;
    zmlTrace(kTrSrc, kZmlTrace, "emptied out cache");
  } else {
    r.cachlo = nextSlot(r.cachlo);
    zmlTrace(kTrSrc, kZmlTrace, "still got stuff in cache");
  }
  status = 0;
}

void SRCCLC() {
  auto& r = srcrec().i;
  if (r.cachhi != 0) {
    for (int32_t s = r.cachhi;; s = s == 1 ? 10 : s - 1) {
      int32_t& h = r.cachln[static_cast<std::size_t>(s - 1)];
      if (h != 0) strrel(h);
      h = 0;
      if (s == r.cachlo) break;
    }
  }
  r.cachlo = r.cachhi = 0;
}

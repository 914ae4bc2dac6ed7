// The event-set table: 100 slots; a slot is in use when its 8-character name is not blank.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

struct EventSetSlot {
  Chars<128> text;
  std::array<Chars<42>, 5> parts;
  Chars<8> name;
  Chars<8> name2;
  Chars<7> tail;
};
std::array<EventSetSlot, 100>& evsslots();

// Sets every text of the 100 slots to blanks.
void EVSBD();
// Writes the number of used slots, then each used slot as one 91-word record (its fields
// joined into a 361-character text).
void EVSSND();

// evtenv, the event environment: six entries, 32 named entries and a count.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

struct EventEntry {
  int32_t word = 0;
  std::array<Chars<128>, 3> texts;
  int32_t value = 0;
  std::array<int32_t, 2> pair{};
};
struct NamedEvent {
  Chars<32> name;
  std::array<int32_t, 5> words{};
};
struct EventEnvironment {
  std::array<EventEntry, 6> entries;
  std::array<NamedEvent, 32> named;
  int32_t count = 0;
};
EventEnvironment& evtenv();

// Clears evtenv.
void EVTBD();
// The count word of the event environment (0 in every command here).
void EVTVQG(int32_t& count);

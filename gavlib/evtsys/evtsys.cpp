// The event environment starts empty in every command.
#include "gavlib/evtsys/evtsys.h"

EventEnvironment& evtenv() {
  static EventEnvironment e;
  return e;
}

void EVTBD() { evtenv() = EventEnvironment(); }

void EVTVQG(int32_t& count) { count = evtenv().count; }

// The switches over the message state that a quiet operation saves and restores. The watch
// file itself is the one of watch.h: suspending it closes it, resuming appends to it again.
#include "platform/gvbase/messwitch.h"

#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/watch.h"

void VALMESCHR(int32_t code, Text text) {
  Field::set(text, code == 1 && gvWatchActive() ? gvWatchName() : std::string());
}

void MESONF(int32_t on, int32_t, int32_t) {
  if (on) MESON();
  else MESOFF(2);
}

void MESWAT(int32_t mode, CText name) {
  int32_t status = 0;
  MESWAT(mode, name, status);
}

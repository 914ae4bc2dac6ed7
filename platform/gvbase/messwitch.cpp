// The switches over the message state. Echoing to the watch file belongs to the interpreter;
// this keeps only its name and whether it is active, which is what a quiet operation saves.
#include "platform/gvbase/messwitch.h"

#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/watch.h"

namespace {

struct Watch {
  std::string name;
  int32_t state = -1;  // -1 none, 0 suspended, 1 active
  bool file = false;   // the suspended watch is the open watch file
};
Watch& watch() {
  static Watch w;
  return w;
}
void resetWatch() { watch() = Watch(); }

}  // namespace

GAV_REGISTER_RESET("watch file", resetWatch);

int32_t gvWatchSwitchState() { return watch().state; }

void VALMESCHR(int32_t code, Text text) {
  if (code == 1 && gvWatchActive()) return Field::set(text, gvWatchName());
  Field::set(text, code == 1 && watch().state != -1 ? watch().name : std::string());
}

void MESONF(int32_t on, int32_t, int32_t) {
  if (on) MESON();
  else MESOFF(2);
}

void MESWAT(int32_t mode, CText name) {
  Watch& w = watch();
  std::string n(Field::view(name));
  while (!n.empty() && n.front() == ' ') n.erase(n.begin());
  switch (mode) {
    case 1:
      if (gvWatchActive()) {  // the open watch file is closed until it is resumed
        w.name = gvWatchName();
        w.file = true;
        w.state = 1;
        gvWatchClose();
      }
      if (w.state == 1) w.state = 0;
      break;
    case 2:
      w.name = n;
      w.state = n.empty() ? -1 : 1;
      break;
    case 3:
      if (!n.empty()) w.name = n;
      if (w.state != -1 || !n.empty()) w.state = 1;
      if (w.file && w.state == 1) {
        w.file = false;
        gvWatchOpen(w.name, true);
      }
      break;
    case 4:
      w = Watch();
      break;
    default:
      break;
  }
}

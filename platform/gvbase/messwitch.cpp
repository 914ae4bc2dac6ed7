// The switches over the message state. Echoing to the watch file belongs to the interpreter;
// this keeps only its name and whether it is active, which is what a quiet operation saves.
#include "platform/gvbase/messwitch.h"

#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {

struct Watch {
  std::string name;
  int32_t state = -1;  // -1 none, 0 suspended, 1 active
};
Watch& watch() {
  static Watch w;
  return w;
}
void resetWatch() { watch() = Watch(); }

}  // namespace

GAV_REGISTER_RESET("watch file", resetWatch);

int32_t VALMES(int32_t code) {
  if (code == 2) return VALMES() == 0 ? 1 : 0;
  if (code == 9) return watch().state;
  return VALMES();
}

void VALMESCHR(int32_t code, Text text) {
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
      if (w.state == 1) w.state = 0;
      break;
    case 2:
      w.name = n;
      w.state = n.empty() ? -1 : 1;
      break;
    case 3:
      if (!n.empty()) w.name = n;
      if (w.state != -1 || !n.empty()) w.state = 1;
      break;
    case 4:
      w = Watch();
      break;
    default:
      break;
  }
}

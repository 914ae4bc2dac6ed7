// The decoder's static block and CLIMSG, kept apart from the decoder so that the commands,
// which register CLIMSG, link nothing more.
#include "gavlib/clisys/clisys.h"
#include "platform/gvbase/resets.h"

namespace {
void clisysReset() { clisys().reset(); }
}  // namespace
GAV_REGISTER_RESET("usage decoder", clisysReset);

CliCommon& clisys() {
  static CliCommon c;
  return c;
}

void CLIMSG(Text line) { Field::set(line, clisys().line.view()); }

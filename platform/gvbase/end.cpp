// Process end: the end handler, EXIT and the traceback.
#include "platform/gvbase/end.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/messages.h"

namespace {
bool& endThrows() {
  static bool on = false;
  return on;
}
// The end handler runs once; an error raised inside it must not call it again.
bool& inEndHandler() {
  static bool on = false;
  return on;
}
}  // namespace

void gvSetEndThrows(bool on) { endThrows() = on; }

void gvProcessEnd(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  inEndHandler() = false;
  if (endThrows()) throw ProcessEnd{code};
  std::exit(code);
}

void AEXEND(int32_t status) {
  auto handler = CALL_GetBase<kBaseEndHandler>();
  if (handler && !inEndHandler()) {
    inEndHandler() = true;
    int32_t s = status;
    handler(s);
    inEndHandler() = false;
  }
  if (status != 1) gvProcessEnd(0);
}

void EXIT(int32_t code) { gvProcessEnd(code); }

void TRACEBACK() {
  const auto& trail = gvRoutineTrail();
  gvEmitLine(Severity::Report, "Traceback (most recent routine first):");
  for (auto it = trail.rbegin(); it != trail.rend(); ++it) gvEmitLine(Severity::Report, "  " + *it);
}

void gvEndCommand(int32_t status) {
  AEXEND(status);
  EXIT(0);
}

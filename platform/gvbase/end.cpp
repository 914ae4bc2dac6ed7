// Process end: the end handler, EXIT and the traceback.
#include "platform/gvbase/end.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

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

namespace {
void (*&nestedEnd())(int32_t) {
  static void (*record)(int32_t) = nullptr;
  return record;
}
}  // namespace

void gvSetNestedEnd(void (*record)(int32_t)) { nestedEnd() = record; }

void AEXEND(int32_t status) {
  auto handler = CALL_GetBase<kBaseEndHandler>();
  if (handler && inEndHandler() && status != 1 && nestedEnd()) {
    // The handler met a failure of its own: the run's end is that failure's.
    auto record = std::exchange(nestedEnd(), nullptr);
    record(status);
  }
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

// Set-up shared by the widgets tests: a fresh window host, object registry and dialogs, and an
// end of the scripted input that throws instead of ending the process.
#pragma once
#include <ostream>
#include <string>

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/win32/winhost.h"

// Thrown when the scripted input ends.
struct InputEnded {
  std::string message;
};

// An event as the modal wait returns it.
struct SlotEvent {
  int32_t dialog;
  int16_t value, action;
  bool operator==(const SlotEvent&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const SlotEvent& e) {
  return o << "(" << e.dialog << ", " << e.value << ", " << e.action << ")";
}
inline SlotEvent waitEvent() {
  SlotEvent e{};
  dlgWaitEvent(e.dialog, e.value, e.action);
  return e;
}

// Everything reset, no configuration, no script; the end of the input throws InputEnded.
inline void widgetsTestStart() {
  winReset();
  objRegistryReset();
  widgetsReset();
  winSetConfigText("");
  winSetScriptText("");
  winSetEndHook([](const std::string& m) { throw InputEnded{m}; });
}

inline void widgetsTestEnd() {
  objRegistryReset();
  widgetsReset();
  winReset();
}

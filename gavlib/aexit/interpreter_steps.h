// The start-up steps that only the commands carrying the interpreter run. AENTER calls them;
// the interpreter (zml/zml/startup.h) provides them. Kept apart from aexit.h so the
// interpreter can name the steps without depending on the start-up module.
#pragma once
#include <cstdint>

struct InterpreterSteps {
  // Registers the interpreter's base-library call-backs (after BASEINIT).
  void (*registerCallbacks)(int32_t& status);
  // Runs the interpreter's table initialisers (after the version check, before CPINI).
  void (*tableInitialisers)();
};

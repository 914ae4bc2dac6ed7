// The error mode is only recorded here; the break happens only with a debugger attached,
// since a break without one would end the command at its start.
#include "gavlib/cpfile/cpfile.h"

#include <csignal>
#include <fstream>
#include <string>

#include "platform/gvbase/text.h"

namespace {
uint32_t& errorMode() {
  static uint32_t m = 0;
  return m;
}

bool debuggerAttached() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  return false;
}
}  // namespace

void CPINI() {
  auto v = QUOR_getenv("GAV_DEBUG");
  if (v && *v == "ON") {
    errorMode() = 0;
    if (debuggerAttached()) std::raise(SIGTRAP);
  } else {
    errorMode() = 0x8003;
  }
}

uint32_t gvErrorMode() { return errorMode(); }

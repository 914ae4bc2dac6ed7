// Usage lines: the command name given last to MESCMD heads the first line; continuation lines
// start under the first line's text.
#include "platform/gvbase/usage.h"

#include <string>

#include "platform/gvbase/messages.h"

namespace {
std::string& command() {
  static std::string c;
  return c;
}
std::string head() { return "Usage: " + command() + (command().empty() ? "" : " "); }
}  // namespace

void MESCMD(CText name) { command() = Field::str(name); }

void USAGE(CText line) { gvEmitLine(Severity::Inform, head() + Field::str(line)); }

void USAGEC(CText line) {
  gvEmitLine(Severity::Inform, std::string(head().size(), ' ') + Field::str(line));
}

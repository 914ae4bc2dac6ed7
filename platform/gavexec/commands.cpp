// The seven commands. Their tables live in their own files so that each is filled in alone.
#include "platform/gavexec/commands.h"

namespace {
const std::vector<CommandTable>& all() {
  static const std::vector<CommandTable> t = {igdsimportArgs(),  igdsexportArgs(),
                                              dxfimportArgs(),   dxfdescribeArgs(),
                                              dlgconvertArgs(),  dimeconvertArgs(),
                                              vdxconvertArgs()};
  return t;
}
}  // namespace

const CommandTable* findCommand(const std::string& name) {
  for (const auto& c : all())
    if (c.name == name) return &c;
  return nullptr;
}

std::vector<std::string> commandNames() {
  std::vector<std::string> n;
  for (const auto& c : all()) n.push_back(c.name);
  return n;
}

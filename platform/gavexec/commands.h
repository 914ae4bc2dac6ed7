// The commands that gavexec knows and the argument table of each: the kind and name of every
// argument in the order in which the command reads it, with its default when it may be left
// out. Each command's table is its own file (args_<command>.cpp).
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct ArgSpec {
  char kind;            // 't' text, 'i' integer, 'r' real, 'd' double
  std::string name;     // shown by --help
  std::string fallback; // default when left out; empty with `required`
  bool required = true;
  std::size_t width = 128;  // a text: the field the command reads it into (a longer one is refused)
};

struct CommandTable {
  std::string name;
  bool interpreter = false;  // carries the ZML interpreter: gets and gives the ZML part
  bool filled = false;       // false until the command's own table is written
  std::vector<ArgSpec> args;
  // Commands whose further arguments depend on their first word (an action code): for each
  // value of that word, the arguments that follow it. A value not listed passes the first word
  // alone, for the command to refuse.
  std::vector<std::pair<std::string, std::vector<ArgSpec>>> actions;
};

// One function per command, each in its own file.
CommandTable igdsimportArgs();
CommandTable igdsexportArgs();
CommandTable dxfimportArgs();
CommandTable dxfdescribeArgs();
CommandTable dlgconvertArgs();
CommandTable dimeconvertArgs();
CommandTable vdxconvertArgs();

// The table of a command name, or nullptr when gavexec does not know it.
const CommandTable* findCommand(const std::string& name);
// The names of the seven commands.
std::vector<std::string> commandNames();

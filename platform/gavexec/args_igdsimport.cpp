// The arguments of igdsimport, in the order in which it reads them from the stream.
#include "platform/gavexec/commands.h"

CommandTable igdsimportArgs() {
  CommandTable t;
  t.name = "igdsimport";
  t.interpreter = true;
  // Placeholder: the table is not filled in yet. Fill t.args, e.g.
  //   t.args = {{'t', "input file", "", true}, {'i', "flag", "0", false}};
  // and set t.filled = true.
  t.filled = false;
  return t;
}

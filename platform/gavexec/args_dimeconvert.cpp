// The arguments of dimeconvert, in the order in which it reads them from the stream.
#include "platform/gavexec/commands.h"

CommandTable dimeconvertArgs() {
  CommandTable t;
  t.name = "dimeconvert";
  t.interpreter = false;
  t.args = {{'i', "action (1: coverage to DIME; 2: DIME to coverage)", "", true},
            {'t', "coverage", "", true},
            {'t', "DIME file", "", true},
            {'i', "coordinates (1: geographic; other: plane)", "0", false}};
  t.filled = true;
  return t;
}

// The arguments of dlgconvert, in the order in which it reads them from the stream: the action
// code, then the arguments of action 1 (coverage to DLG) or action 2 (DLG to coverage).
#include "platform/gavexec/commands.h"

CommandTable dlgconvertArgs() {
  CommandTable t;
  t.name = "dlgconvert";
  t.interpreter = false;
  t.args = {{'i', "action (1 coverage to DLG, 2 DLG to coverage)", "", true}};
  t.actions = {
      {"1",
       {{'t', "DLG file to create", "", true},
        {'t', "coverage", "", true},
        {'t', "point coverage", " ", false},
        {'d', "x shift", "0", false},
        {'d', "y shift", "0", false},
        {'t', "projection file", " ", false},
        {'t', "header information file", " ", false},
        {'i', "scale (1 into 0..1000000)", "0", false}}},
      {"2",
       {{'i', "format (1 standard, else optional)", "", true},
        {'t', "DLG file", "", true},
        {'t', "coverage to create", "", true},
        {'t', "point coverage", " ", false},
        {'t', "node coverage", " ", false},
        {'i', "area option (1, 3 or other)", "0", false},
        {'d', "x shift", "0", false},
        {'d', "y shift", "0", false},
        {'t', "category", " ", false}}},
  };
  t.filled = true;
  return t;
}

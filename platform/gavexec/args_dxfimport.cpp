// The arguments of dxfimport, in the order in which it reads them from the stream.
#include "platform/gavexec/commands.h"

CommandTable dxfimportArgs() {
  CommandTable t;
  t.name = "dxfimport";
  t.interpreter = true;
  t.args = {{'t', "DXF file", "", true},
            {'t', "output coverage", "", true},
            {'i', "DXF-TEXT width", "80", false},
            {'i', "DXF-ATTRIB width", "32", false}};
  t.filled = true;
  return t;
}

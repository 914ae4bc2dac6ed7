// The arguments of dxfdescribe, in the order in which it reads them from the stream.
#include "platform/gavexec/commands.h"

CommandTable dxfdescribeArgs() {
  CommandTable t;
  t.name = "dxfdescribe";
  t.interpreter = true;
  t.args = {{'t', "DXF file", "", true}};
  t.filled = true;
  return t;
}

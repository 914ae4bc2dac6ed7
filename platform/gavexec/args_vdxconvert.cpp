// The arguments of vdxconvert, in the order in which it reads them from the stream: the
// direction word first; "VDX" is followed by the VDX file and the workspace, any other word by
// the workspace and the VDX file.
#include "platform/gavexec/commands.h"

CommandTable vdxconvertArgs() {
  CommandTable t;
  t.name = "vdxconvert";
  t.interpreter = false;
  t.args = {{'t', "direction (VDX: to coverages; COVER: to VDX)", "", true},
            {'t', "VDX file (VDX) or workspace (COVER)", "", true},
            {'t', "workspace (VDX) or VDX file (COVER)", "", true}};
  t.filled = true;
  return t;
}

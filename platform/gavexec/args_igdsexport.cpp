// The arguments of igdsexport, in the order in which it reads them from the stream. Left out:
// line strings for N-ARC, .ACODE symbology, the bundled 2-D seed, 2-D output, no cell library,
// no property map and the default conversion.
#include "platform/gavexec/commands.h"
#include "platform/gvbase/names.h"

CommandTable igdsexportArgs() {
  CommandTable t;
  t.name = "igdsexport";
  t.interpreter = false;
  t.args = {{'t', "input coverage", "", true},
            {'t', "output design file", "", true},
            {'i', "N-ARC default (1 COMPLEXSTRING, else LINESTRING)", "0", false},
            {'i', "symbology (1 property map, 2 ACODE, 3 SOURCE)", "2", false},
            {'t', "seed design file", gvHome() + "/seed2d.dgn", false},
            {'i', "dimension (3 three-dimensional)", "2", false},
            {'t', "cell library", " ", false},
            {'t', "property map", "NONE", false},
            {'t', "conversion keywords", " ", false}};
  t.filled = true;
  return t;
}

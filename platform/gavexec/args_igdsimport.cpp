// The arguments of igdsimport, in the order in which it reads them from the stream. Left out,
// the box is the whole design plane (no design-file coordinate lies beyond 2^32 master units).
#include "platform/gavexec/commands.h"

CommandTable igdsimportArgs() {
  CommandTable t;
  t.name = "igdsimport";
  t.interpreter = true;
  t.args = {{'t', "design file", "", true},
            {'t', "output coverage", "", true},
            {'i', "dimension flag", "1", false},
            {'d', "lower left x", "-4294967296", false},
            {'d', "lower left y", "-4294967296", false},
            {'d', "upper right x", "4294967296", false},
            {'d', "upper right y", "4294967296", false},
            {'i', "box flag", "1", false},
            {'i', "text width", "80", false}};
  t.filled = true;
  return t;
}

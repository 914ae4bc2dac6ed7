// SRCFNS forwards to the registered search; the path field is blank first, so a search that
// finds nothing leaves it blank.
#include "platform/gvbase/findfile.h"

#include "platform/gvbase/callslots.h"
#include "platform/gvbase/calltab.h"

void SRCFNS(CText name, int32_t kind, Text path) {
  Field::blank(path);
  if (auto f = CALL_GetBase<kBaseFindFile>()) f(name, kind, path);
}

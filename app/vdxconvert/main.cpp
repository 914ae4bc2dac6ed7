// vdxconvert: between a VDX file set and a workspace of coverages. Arguments, in stream order:
// the direction word ("VDX": VDX file, then workspace; anything else: workspace, then VDX file).
#include "app/vdxconvert/vdxconvert.h"
#include "gavlib/aexit/aexit.h"
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "process/argsys/argsys.h"
#include "project/projectsys/projectsys.h"

namespace {
void VDXCONVERT() {
  AENTER();
  // The feature library writes and reads coverage projection files through these call-backs.
  int32_t registered = 0;
  PRJRGS(registered);
  ARGRCV();
  Chars<128> direction, first, second;
  ARGRCH(direction);
  ARGRCH(first);
  ARGRCH(second);
  ARGEND();
  int32_t status = 0;
  bool toCoverages = vdxDirectionIsVdx(direction);
  bool madeHere = false;
  if (toCoverages) {
    // Only a workspace directory that this run brings into being is removed after a failure;
    // one that existed before (even as a plain directory) may hold the user's files.
    Chars<128> ws;
    ANAME(second, ws, 0);
    int32_t missing = 0;
    DEXIST(ws, missing);
    madeHere = missing != 0;
    VDXCOV(first, second, status);
  } else {
    COVVDX(first, second, status);
  }
  if (status == 0) {
    INFORM(Field::of("Conversion was successful."));
  } else {
    if (toCoverages && madeHere) {
      int32_t st = 0;
      WRKDEL(second, st);
    }
    ERROR(Field::of("ERRORS during conversion."));
  }
  AEXNRM();
}
}  // namespace

int main() { VDXCONVERT(); }

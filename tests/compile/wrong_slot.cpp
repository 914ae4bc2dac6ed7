// Registrations that must not compile. Built once per case with GAV_CASE set; the case 0 build
// holds only correct registrations and must compile, so a failure of the others is the type
// check and not a broken include.
#include "platform/gvbase/calltab.h"
#include "platform/gvfeat/session.h"

namespace {
void line(Text, int32_t&) {}
void status(int32_t&) {}
}  // namespace

void registerAll() {
  CALL_SetBase<kBaseRdline>(&line);
  CALL_SetBase<kBaseEndHandler>(&status);
  CALL_SetFeat<kFeatSelState>(&status);
#if GAV_CASE == 1
  CALL_SetBase<kBaseRdline>(&status);  // the end handler's signature under the line slot
#elif GAV_CASE == 2
  CALL_SetBase<70>(&status);  // a slot that stays empty
#elif GAV_CASE == 3
  CALL_SetFeat<kFeatSelValue>(&status);  // SELSTA's signature under VALSEL's slot
#elif GAV_CASE == 4
  CALL_SetProject<kProjectReader>(&line);
#endif
}

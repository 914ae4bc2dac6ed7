// VDX to coverages: the direction that builds a workspace from a VDX file set and transforms
// it by its control points. Until the coverage transformation is in this build, it refuses.
#include "app/vdxconvert/vdxconvert.h"
#include "platform/gvbase/messages.h"

void VDXCOV(CText /*vdxfile*/, CText /*workspace*/, int32_t& status) {
  INFORM(Field::of(" VDX to coverage conversion is not available in this build."));
  status = -1;
}

// The projection-file reader and writer reached through the base library's projection call
// table (ids 0 and 1); a command that registered none gets projection UNKNOWN from the reader.
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/prjcall.h"
#include "project/projectsys/projectsys.h"

// Looks the reader up on each call and hands every argument through unchanged, so the results are
// whatever the registered reader leaves in them. With none registered only status and projection
// are written, and the other references keep the caller's values.
void PRJCL0(Text coverage, int32_t& nameKind, int32_t& flip, double& xshift, double& yshift,
            int32_t& quadrant, int32_t& projection, int32_t& zone, int32_t& units,
            double& unitsFactor, int32_t& zunits, double& zunitsFactor, Text zunitsName,
            int32_t& spheroid, std::span<double> parameters, Text format, int32_t& densifyFlag,
            double& densifyDistance, int32_t& generalizeFlag, double& generalizeDistance,
            int32_t& datum, int32_t& status) {
  // Cleared before the lookup so that the early return below also ends with 0; a missing reader
  // shows in projection, not in status.
  status = 0;
  auto reader = CALL_GetProject<kProjectReader>();
  if (!reader) {
    projection = kPrjUnknown;
    return;
  }
  reader(coverage, nameKind, flip, xshift, yshift, quadrant, projection, zone, units, unitsFactor,
         zunits, zunitsFactor, zunitsName, spheroid, parameters, format, densifyFlag,
         densifyDistance, generalizeFlag, generalizeDistance, datum, status);
}

// The counterpart of PRJCL0 for id 1, with the same argument order. A missing writer is not an
// error: the call returns with status 0 and changes nothing else, so 0 alone does not prove that a
// writer ran.
void PRJCL1(Text coverage, int32_t& nameKind, int32_t& flip, double& xshift, double& yshift,
            int32_t& quadrant, int32_t& projection, int32_t& zone, int32_t& units,
            double& unitsFactor, int32_t& zunits, double& zunitsFactor, Text zunitsName,
            int32_t& spheroid, std::span<double> parameters, Text format, int32_t& densifyFlag,
            double& densifyDistance, int32_t& generalizeFlag, double& generalizeDistance,
            int32_t& datum, int32_t& status) {
  status = 0;
  auto writer = CALL_GetProject<kProjectWriter>();
  if (!writer) return;
  writer(coverage, nameKind, flip, xshift, yshift, quadrant, projection, zone, units, unitsFactor,
         zunits, zunitsFactor, zunitsName, spheroid, parameters, format, densifyFlag,
         densifyDistance, generalizeFlag, generalizeDistance, datum, status);
}

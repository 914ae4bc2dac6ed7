// No-data values of the grid library. Float grids and lattices share the most negative float.
#include "platform/gvgridio/nodata.h"

#include <limits>

namespace {
float& latticeNoData() {
  static float v = 0.0f;
  return v;
}
}  // namespace

void FLTNDT(float& value) { value = -std::numeric_limits<float>::max(); }
void LATNDF() { latticeNoData() = -std::numeric_limits<float>::max(); }
float gvLatticeNoData() { return latticeNoData(); }

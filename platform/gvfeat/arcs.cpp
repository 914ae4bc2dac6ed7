// Arc files: one record per arc with user id, nodes, polygons and vertices, in the coverage's
// precision. Record numbers run from 1 in the order written.
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/records.h"

using namespace gvfeat;

namespace {
std::string arcPath(const std::string& dir) { return gvCoverageFile(dir, "arc"); }
}  // namespace

// Path and kind must stay the same as in ARCCRE, so that a file created there can be opened here.
void ARCOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, arcPath(dir), "ARC ", mode, false, "ARCOPN", status);
}
void ARCCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, arcPath(dir), "ARC ", mode, true, "ARCCRE", status);
}
// BOXCOV loops on this with one recno variable until status is no longer 0, then takes -2 as
// damage and other values as a plain end.
void ARCRD(const int32_t& h, int32_t& recno, ArcRecord& rec, int32_t& status) {
  readNext("ARCRD", h, recno, rec, status);
}
void ARCRDR(const int32_t& h, const int32_t& recno, ArcRecord& rec, int32_t& status) {
  readAt("ARCRDR", h, recno, rec, status);
}
void ARCWT(const int32_t& h, int32_t& recno, const ArcRecord& rec) { append(h, recno, rec); }
void ARCREC(const int32_t& h, int32_t& count) { recordCount(h, count); }
void ARCCLS(const int32_t& h) { closeFeat(h); }
void ARCEXI(CText cov, int32_t& exists) {
  std::string dir = covOf(cov);
  exists = isCoverage(dir) && fileExists(arcPath(dir)) ? 1 : 0;
}
void ARCDEL(CText cov, int32_t& status) {
  std::string dir = covOf(cov);
  std::string p = arcPath(dir);
  // removeFile runs only when the file is there, so deleting an absent arc file gives 0.
  status = !fileExists(p) || removeFile(p) ? 0 : -1;
}

// Hands back the result of closeFeat, which ARCCLS discards.
bool gvFeatClose(int32_t h) { return closeFeat(h); }

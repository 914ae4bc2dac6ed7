// Label-point files: user id, polygon number, the point and the label's box, which carries the
// scale and angle of PUTLAB (or the point itself for PUTPNT).
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/records.h"

using namespace gvfeat;

namespace {
// Label calls turn the coverage name into a directory with covOf and build the file's path here,
// so opening, creating, testing and deleting agree on one file. LABOPN or LABCRE yields the handle
// that the reads and writes hand to the shared feature routines, until LABCLS ends its use.
std::string labPath(const std::string& dir) { return gvCoverageFile(dir, "lab"); }
}  // namespace

void LABOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, labPath(dir), "LAB ", mode, false, "LABOPN", status);
}
void LABCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, labPath(dir), "LAB ", mode, true, "LABCRE", status);
}
void LABRD(const int32_t& h, int32_t& recno, LabelRecord& rec, int32_t& status) {
  readNext("LABRD", h, recno, rec, status);
}
void LABRDR(const int32_t& h, const int32_t& recno, LabelRecord& rec, int32_t& status) {
  readAt("LABRDR", h, recno, rec, status);
}
// With no status argument the caller gets back only recno; LABWTR is the form that reports a
// status.
void LABWT(const int32_t& h, int32_t& recno, const LabelRecord& rec) { append(h, recno, rec); }
void LABWTR(const int32_t& h, const int32_t& recno, const LabelRecord& rec, int32_t& status) {
  writeAt(h, recno, rec, status);
}
void LABREC(const int32_t& h, int32_t& count) { recordCount(h, count); }
void LABCLS(const int32_t& h) { closeFeat(h); }
void LABEXI(CText cov, int32_t& exists) {
  std::string dir = covOf(cov);
  exists = isCoverage(dir) && fileExists(labPath(dir)) ? 1 : 0;
}
void LABDEL(CText cov, int32_t& status) {
  std::string p = labPath(covOf(cov));
  // A label file that is already absent counts as deleted, so -1 is left for one that exists but
  // could not be removed.
  status = !fileExists(p) || removeFile(p) ? 0 : -1;
}

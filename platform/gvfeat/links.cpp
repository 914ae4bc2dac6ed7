// Link files: user id with a from and a to point each; written at the record number given.
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/records.h"

using namespace gvfeat;

namespace {
// Link calls find their file through this path and pass the handle from LNKOPN or LNKCRE to the
// shared feature routines. Reading goes in sequence or by number, while writing is by number only,
// so the caller keeps count of the records.
std::string lnkPath(const std::string& dir) { return gvCoverageFile(dir, "lnk"); }
}  // namespace

void LNKOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, lnkPath(dir), "LNK ", mode, false, "LNKOPN", status);
}
void LNKCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, lnkPath(dir), "LNK ", mode, true, "LNKCRE", status);
}
void LNKRD(const int32_t& h, int32_t& recno, LinkRecord& rec, int32_t& status) {
  readNext("LNKRD", h, recno, rec, status);
}
void LNKRDR(const int32_t& h, const int32_t& recno, LinkRecord& rec, int32_t& status) {
  readAt("LNKRDR", h, recno, rec, status);
}
void LNKWT(const int32_t& h, const int32_t& recno, const LinkRecord& rec) {
  int32_t st = 0;
  // The status stays in this local. A number beyond count + 1 is not written: with one record in
  // the file, writing number 5 leaves the count from LNKREC at 1.
  writeAt(h, recno, rec, st);
}
void LNKREC(const int32_t& h, int32_t& count) { recordCount(h, count); }
void LNKCLS(const int32_t& h) { closeFeat(h); }
void LNKEXI(CText cov, int32_t& exists) {
  std::string dir = covOf(cov);
  exists = isCoverage(dir) && fileExists(lnkPath(dir)) ? 1 : 0;
}
void LNKDEL(CText cov, int32_t& status) {
  std::string p = lnkPath(covOf(cov));
  status = !fileExists(p) || removeFile(p) ? 0 : -1;
}

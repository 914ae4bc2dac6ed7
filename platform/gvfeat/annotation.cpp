// Annotation subclasses: one file per subclass ("igds.txt", or "txt.adf" for the blank
// subclass) of annotation records with their placement and arrow points.
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/records.h"

using namespace gvfeat;

namespace {
std::string annPath(const std::string& dir, CText sub) { return gvSubclassFile(dir, trimmed(sub), "txt"); }
}  // namespace

// Shares openFeat with ANNCRE: the false passed here and the true passed there tell opening from
// creating. The unnamed argument is ignored.
void ANNOPN(int32_t& h, CText cov, CText sub, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, annPath(dir, sub), "TXT ", mode, false, "ANNOPN", status);
}
void ANNCRE(int32_t& h, CText cov, CText sub, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, annPath(dir, sub), "TXT ", mode, true, "ANNCRE", status);
}
void ANNRD(const int32_t& h, int32_t& recno, AnnoRecord& rec, int32_t& status) {
  readNext("ANNRD", h, recno, rec, status);
}
void ANNRDR(const int32_t& h, const int32_t& recno, AnnoRecord& rec, int32_t& status) {
  readAt("ANNRDR", h, recno, rec, status);
}
// append gets no status to fill, while ANNWTR hands its status on to writeAt.
void ANNWT(const int32_t& h, int32_t& recno, const AnnoRecord& rec) { append(h, recno, rec); }
void ANNWTR(const int32_t& h, const int32_t& recno, const AnnoRecord& rec, int32_t& status) {
  writeAt(h, recno, rec, status);
}
void ANNREC(const int32_t& h, int32_t& count) { recordCount(h, count); }
void ANNCLS(const int32_t& h) { closeFeat(h); }
void ANNEXI(CText cov, CText sub, int32_t& exists) {
  std::string dir = covOf(cov);
  // The && binds tighter than ?:, so 1 needs both a coverage directory and the subclass file.
  exists = isCoverage(dir) && fileExists(annPath(dir, sub)) ? 1 : 0;
}
void ANNDEL(CText cov, CText sub, int32_t& status) {
  std::string p = annPath(covOf(cov), sub);
  // A file that is already absent counts as deleted and gives 0; -1 means removeFile failed.
  status = !fileExists(p) || removeFile(p) ? 0 : -1;
}
// Splits the interleaved place values: 0 and 1 make the first point, 2 and 3 the second. The
// shortest of the record and the two spans sets the count, so 5 points into spans of 3 give n = 3.
void ANNGLN(const AnnoRecord& rec, int32_t& n, std::span<double> x, std::span<double> y) {
  std::size_t k = std::min({static_cast<std::size_t>(rec.nplace()), x.size(), y.size()});
  for (std::size_t i = 0; i < k; ++i) {
    x[i] = rec.place[2 * i];
    y[i] = rec.place[2 * i + 1];
  }
  n = static_cast<int32_t>(k);
}

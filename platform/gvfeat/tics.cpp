// Tic files: registration points (x, y, id). Mode 2 writes the tics anew; an id of 0 or less
// is numbered by the writer as the tic's record number.
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/records.h"

using namespace gvfeat;

void TICOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, ticPath(dir, coverPrecision(dir)), "TIC ", mode, mode == 2, "TICOPN", status);
}
void TICRDR(const int32_t& h, const int32_t& recno, TicRecord& rec, int32_t& status) {
  readAt("TICRDR", h, recno, rec, status);
}
void TICRD(const int32_t& h, int32_t& recno, TicRecord& rec, int32_t& status) {
  readNext("TICRD", h, recno, rec, status);
}
void TICWT(const int32_t& h, const int32_t& id, const double& x, const double& y, int32_t& status) {
  Open* o = handleOf(h);
  if (!o) {
    status = -2;
    return;
  }
  int32_t n = static_cast<int32_t>(o->f.recs.size()) + 1;
  TicRecord r{x, y, id > 0 ? id : n};
  writeAt(h, n, r, status);
}
void TICREC(const int32_t& h, int32_t& count) { recordCount(h, count); }
void TICCLS(const int32_t& h) {
  Open* o = handleOf(h);
  bool written = o && o->write && o->dirty;
  std::string dir = o ? o->cov : std::string();
  if (closeFeat(h) && written) refreshTicBnd(dir, false, TicBnd::Tics);
}

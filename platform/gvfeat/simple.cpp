// The current coverage and the simple writers and readers that work on it (COVCRE, COVOPN,
// PUTLIN ... PUTTXT, GETLIN, GETPNT): one arc, one label and one annotation file at a time.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/handles.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/journal.h"

namespace gvfeat {

namespace {
// The current coverage of the simple writers and readers.
struct Current {
  // Empty means there is no current coverage; the readers answer that with status -2.
  std::string dir;
  // Set by COVCRE alone. After COVOPN it stays false, and the PUT routines then return without
  // writing or reporting anything.
  bool write = false;
  std::unique_ptr<DirLock> lock;  // held while the coverage is written
  // Handles of the open files; 0 means that file is not open.
  int32_t arcs = 0, labs = 0, anno = 0;
};
Current g_cur;
}  // namespace

void closeCurrent() {
  if (g_cur.arcs) closeFeat(g_cur.arcs);
  if (g_cur.labs) closeFeat(g_cur.labs);
  if (g_cur.anno) closeFeat(g_cur.anno);
  // Resetting comes last because it also releases the directory lock, so the files are closed
  // while the lock is still held.
  g_cur = Current();
}

namespace {
// The annotation file of the current coverage, opened (or created) on the first text.
int32_t currentAnno(int32_t& status) {
  status = 0;
  if (g_cur.dir.empty() || !g_cur.write) {
    status = -1;
    return 0;
  }
  if (!g_cur.anno) {
    Chars<128> cov(g_cur.dir);
    Chars<32> sub;
    int32_t h = 0;
    // An existing file is opened first and a new one made when that fails. The handle is stored
    // only on success, so after a failure the next text tries again.
    ANNOPN(h, cov, sub, 2, 1, status);
    if (status != 0) ANNCRE(h, cov, sub, 1, 1, status);
    if (status != 0) return 0;
    g_cur.anno = h;
  }
  return g_cur.anno;
}
}  // namespace

// The paths are compared as plain strings, so another spelling of the same directory does not
// match.
void closeCurrentIf(const std::string& covdir) {
  if (g_cur.dir == covdir) closeCurrent();
}

// Forgets the handles without calling closeFeat on them, unlike closeCurrent; the directory lock
// is still released.
void dropCurrent() { g_cur = Current(); }

}  // namespace gvfeat

using namespace gvfeat;

void COVCRE(CText name, int32_t& status) {
  closeCurrent();
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    CCREAT(name, status);
    if (status != 0) {
      status = -1;
      return;
    }
  }
  g_cur.dir = dir;
  g_cur.write = true;
  // Taken only once the directory exists, since DirLock locks nothing when it cannot find one.
  g_cur.lock = std::make_unique<DirLock>(dir, "COVCRE");
  Chars<128> cov(dir);
  int32_t st = 0;
  ARCEXI(cov, st);
  if (st) ARCOPN(g_cur.arcs, cov, 2, 1, status);
  else ARCCRE(g_cur.arcs, cov, 1, 1, status);
  if (status == 0) {
    LABEXI(cov, st);
    if (st) LABOPN(g_cur.labs, cov, 2, 1, status);
    else LABCRE(g_cur.labs, cov, 1, 1, status);
  }
  // A failure at the labels also closes the arcs opened before them and releases the lock, so no
  // half-open coverage stays current.
  if (status != 0) {
    closeCurrent();
    status = -1;
  }
}

// Status -1 means the name is no coverage, -2 that a file present in it failed to open. A missing
// arc or label file is no error: its handle stays 0 and the matching reader returns -1.
void COVOPN(CText name, int32_t& status) {
  closeCurrent();
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    status = -1;
    return;
  }
  g_cur.dir = dir;
  Chars<128> cov(dir);
  int32_t ex = 0;
  status = 0;
  ARCEXI(cov, ex);
  if (ex) ARCOPN(g_cur.arcs, cov, 1, 1, status);
  if (status == 0) {
    LABEXI(cov, ex);
    if (ex) LABOPN(g_cur.labs, cov, 1, 1, status);
  }
  if (status != 0) {
    closeCurrent();
    status = -2;
  }
}

// The name is ignored: whichever coverage is current gets closed.
void COVCLS(CText) { closeCurrent(); }

// The simple writers and readers.
void PUTLIN(const int32_t& id, const int32_t& n, std::span<const double> xy) {
  if (!g_cur.arcs || !g_cur.write || n < 0) return;
  // Limits the count to whole pairs present in xy: n = 3 with 5 values gives min(6, 4) = 4, so two
  // points are written.
  std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n) * 2, xy.size() & ~std::size_t(1));
  // One record for every arc put: its points keep their capacity from arc to arc.
  static thread_local ArcRecord r;
  r.id = id;
  r.from = r.to = r.left = r.right = 0;
  r.xy.assign(xy.begin(), xy.begin() + static_cast<std::ptrdiff_t>(k));
  int32_t rec = 0;
  ARCWT(g_cur.arcs, rec, r);
}

void PUTPNT(const int32_t& id, std::span<const double, 2> pt) {
  if (!g_cur.labs || !g_cur.write) return;
  LabelRecord r;
  r.id = id;
  r.x = pt[0];
  r.y = pt[1];
  // The box shrinks to the point itself, whereas PUTLAB stores scale and angle in its first two
  // places.
  r.box = {pt[0], pt[1], pt[0], pt[1]};
  int32_t rec = 0;
  LABWT(g_cur.labs, rec, r);
}

void PUTLAB(const int32_t& id, const int32_t& poly, std::span<const double, 2> pt,
            const double& angle, const double& scale) {
  if (!g_cur.labs || !g_cur.write) return;
  LabelRecord r;
  r.id = id;
  r.poly = poly;
  r.x = pt[0];
  r.y = pt[1];
  r.box = {scale, angle, 0, 0};
  int32_t rec = 0;
  LABWT(g_cur.labs, rec, r);
}

void GETLIN(int32_t& id, int32_t& n, std::span<double> xy, int32_t& status) {
  if (g_cur.dir.empty()) {
    status = -2;
    return;
  }
  if (!g_cur.arcs) {
    status = -1;
    return;
  }
  ArcRecord r;
  int32_t rec = 0;
  ARCRD(g_cur.arcs, rec, r, status);
  if (status != 0) return;
  // Set before the size check, so on -3 the caller learns how many points the arc has: 5 points
  // against a buffer of 8 doubles gives n = 5 and leaves xy untouched.
  id = r.id;
  n = r.npts();
  if (r.xy.size() > xy.size()) {
    MESRTN(Field::of("GETLIN"));
    MESINT(n);
    MESINT(static_cast<int32_t>(xy.size() / 2));
    NONFTL("Arc of %1% points exceeds the buffer of %2% points");
    status = -3;
    return;
  }
  std::copy(r.xy.begin(), r.xy.end(), xy.begin());
}

void GETPNT(int32_t& id, std::span<double, 2> pt, int32_t& status) {
  if (g_cur.dir.empty()) {
    status = -2;
    return;
  }
  if (!g_cur.labs) {
    status = -1;
    return;
  }
  LabelRecord r;
  int32_t rec = 0;
  LABRD(g_cur.labs, rec, r, status);
  if (status != 0) return;
  id = r.id;
  pt[0] = r.x;
  pt[1] = r.y;
}

void PUTTXT(const int32_t& id, const int32_t& nchars, CText text, const int32_t& npts,
            std::span<const double> x, std::span<const double> y, const int32_t& symbol,
            const double& angle, const double& height, const double& size, const int32_t& level) {
  int32_t st = 0;
  int32_t h = currentAnno(st);
  // There is no status argument, so a text that finds no writable annotation file is dropped
  // silently.
  if (!h) return;
  AnnoRecord r;
  r.id = id;
  r.level = level;
  r.symbol = symbol;
  int32_t nc = std::clamp<int32_t>(nchars, 0, static_cast<int32_t>(text.size()));
  r.text.assign(text.data(), static_cast<std::size_t>(nc));
  r.size = {height, height, size};
  // Bounded by the shorter array and by zero: npts = 5 with 3 x and 4 y values gives 3.
  int32_t np = std::max<int32_t>(0, std::min<int32_t>(npts, static_cast<int32_t>(std::min(x.size(), y.size()))));
  for (int32_t i = 0; i < np; ++i) {
    r.place.push_back(x[static_cast<std::size_t>(i)]);
    r.place.push_back(y[static_cast<std::size_t>(i)]);
  }
  // One point with an angle gets a second point along the baseline, so the angle reads back.
  if (np == 1 && angle != 0) {
    double a = angle / 57.295780181884766;
    // Empty text counts as one character and a height of zero or less as 1.0, so the length stays
    // positive. Four characters of height 2 at angle 90 give 8, placing the second point 8 above
    // the first.
    double len = (nc > 0 ? nc : 1) * (height > 0 ? height : 1.0);
    r.place.push_back(x[0] + std::cos(a) * len);
    r.place.push_back(y[0] + std::sin(a) * len);
  }
  // Decided after the baseline point is added, so a single point with a nonzero angle becomes kind
  // 3, and one with angle 0 stays kind 2.
  r.kind = r.nplace() > 1 ? 3 : 2;
  int32_t rec = 0;
  ANNWT(h, rec, r);
}

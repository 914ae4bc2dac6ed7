// Boxes and the coverage boundary (BND). A box is xmin, ymin, xmax, ymax; empty is xmin > xmax.
// The BND file holds one record of four doubles, whatever the coverage's precision.
#include <algorithm>
#include <limits>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/records.h"

using namespace gvfeat;

namespace {
constexpr double kBig = std::numeric_limits<double>::max();
// Works on the empty box without a special case: the first point replaces both the kBig minima and
// the -kBig maxima.
void widen(Box b, double x, double y) {
  b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
  b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
}
std::string bndPath(const std::string& dir) { return gvCoverageFile(dir, "bnd"); }
}  // namespace

void BOXEMP(Box box) { box[0] = box[1] = kBig, box[2] = box[3] = -kBig; }

void BOXFD2(std::span<const double> xy, const int32_t& n, Box box) {
  BOXEMP(box);
  // A negative n counts as 0 before the cast, which would otherwise make it huge. Halving the size
  // drops an odd last value: 7 values hold 3 points.
  std::size_t k = std::min(static_cast<std::size_t>(std::max<int32_t>(n, 0)), xy.size() / 2);
  for (std::size_t i = 0; i < k; ++i) widen(box, xy[2 * i], xy[2 * i + 1]);
}

void BOXFND(std::span<const double> x, std::span<const double> y, const int32_t& n, Box box) {
  BOXEMP(box);
  std::size_t k = std::min({static_cast<std::size_t>(std::max<int32_t>(n, 0)), x.size(), y.size()});
  for (std::size_t i = 0; i < k; ++i) widen(box, x[i], y[i]);
}

void MAXBX2(CBox box, Box extent) {
  // An empty box must be skipped: its kBig and -kBig corners would stretch the extent over the
  // whole range.
  if (box[0] > box[2] || box[1] > box[3]) return;
  widen(extent, box[0], box[1]);
  widen(extent, box[2], box[3]);
}
void BOXMAX(CBox box, Box extent) { MAXBX2(box, extent); }

// Gives 0 when t lies within box, 2 when they are apart and 1 otherwise. With box 0,0,10,10, t
// 2,2,5,5 gives 0 and t 11,0,20,10 gives 2. The tests for apart are strict, so t 10,0,20,10, which
// only shares an edge, gives 1, as does a t that encloses box.
int32_t BOXCMP(CBox box, CBox t) {
  if (t[2] < box[0] || t[0] > box[2] || t[3] < box[1] || t[1] > box[3]) return 2;
  if (t[0] >= box[0] && t[2] <= box[2] && t[1] >= box[1] && t[3] <= box[3]) return 0;
  return 1;
}

void BOXGET(CText name, Box box, int32_t& status) {
  BOXEMP(box);
  std::string dir = covOf(name);
  if (!isCoverage(dir) || !fileExists(bndPath(dir))) {
    status = -1;
    return;
  }
  FeatFile f;
  std::string why;
  if (!loadFeatFile(bndPath(dir), "BND ", f, why)) {
    reportDamage("BOXGET", bndPath(dir), why);
    status = -2;
    return;
  }
  status = 0;
  if (f.recs.empty()) return;  // a boundary not yet set reads as the empty box
  Bytes first = f.recs[0];
  Get g(first);
  std::array<double, 4> b;
  for (double& v : b) v = g.f64();
  // Reading goes through all four values before the check; the record must then be used up exactly
  // and be the only one. The values wait in b, so a bad record leaves the caller's box empty.
  if (g.bad || g.left() != 0 || f.recs.size() != 1) {
    reportDamage("BOXGET", bndPath(dir), "bad boundary record");
    status = -2;
    return;
  }
  std::copy(b.begin(), b.end(), box.begin());
}

void BNDGET(CText name, Box box, int32_t& status) { BOXGET(name, box, status); }

void BOXSET(CText name, CBox box, int32_t& status) {
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    status = -1;
    return;
  }
  FeatFile f;
  f.path = bndPath(dir);
  f.kind = "BND ";
  f.precision = coverPrecision(dir);
  Bytes b;
  Put p{b};
  for (double v : box) p.f64(v);
  f.recs.push_back(b);
  // The && makes refreshTicBnd run only after a successful save; a failure of either gives -2.
  status = saveFeatFile(f) && refreshTicBnd(dir, false, TicBnd::Boundary) ? 0 : -2;
}

// Computes the box from the arc vertices, label points and annotation places, without reading the
// stored boundary.
void BOXCOV(CText name, Box box, int32_t& status) {
  BOXEMP(box);
  std::string dir = covOf(name);
  if (!isCoverage(dir)) {
    status = -1;
    return;
  }
  Chars<128> cov(dir);
  int32_t h = 0, st = 0, rec = 0;
  bool bad = false;
  ARCOPN(h, cov, 1, 1, st);
  // Damage is only noted here, so the later passes still widen the box.
  if (st == -2) bad = true;
  if (h) {
    ArcRecord a;
    while (ARCRD(h, rec, a, st), st == 0)
      for (std::size_t i = 0; i + 1 < a.xy.size(); i += 2) widen(box, a.xy[i], a.xy[i + 1]);
    bad = bad || st == -2;
    ARCCLS(h);
  }
  // Clears h first, so that the test below cannot mistake the closed arc handle for an open label
  // file.
  LABOPN(h = 0, cov, 1, 1, st);
  if (st == -2) bad = true;
  if (h) {
    LabelRecord l;
    while (LABRD(h, rec, l, st), st == 0) widen(box, l.x, l.y);
    bad = bad || st == -2;
    LABCLS(h);
  }
  for (const std::string& n : listDir(dir)) {
    bool txt = oldNames(dir) ? (n.size() >= 3 && n.ends_with("txt")) : (n.ends_with(".txt") || n == "txt.adf");
    if (!txt) continue;
    FeatFile f;
    std::string why;
    if (!loadFeatFile(dir + "/" + n, "TXT ", f, why)) continue;
    for (const auto& r : f.recs) {
      AnnoRecord a;
      if (!decode(r, f.precision, a)) continue;
      for (std::size_t i = 0; i + 1 < a.place.size(); i += 2) widen(box, a.place[i], a.place[i + 1]);
    }
  }
  // Damage outranks emptiness: -2 can come with a box of what was read. If nothing widened the
  // box, xmin is still above xmax and the status is -1.
  status = bad ? -2 : (box[0] > box[2] ? -1 : 0);
}

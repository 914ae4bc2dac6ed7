// TRANSFORM steps for arcs, labels, links, annotation and tolerances. Arcs and labels must be
// numbered 1, 2, 3 ... in the input: the output numbers them so, and section and attribute
// tables rely on the numbers staying the same.
#include "app/trans/trnsteps.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "gavlib/secsys/secsys.h"
#include "general/trnsys/trnsys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/scratch.h"
#include "platform/gvbase/virtfile.h"
#include "platform/gvbase/wordfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"

namespace {
// Class codes handed to COPEN, which select the annotation or route subclasses to be listed.
constexpr int32_t kAnnotation = 6, kRoutes = 7;

// Ends the command when an output record number differs from its input number. Going on would
// attach sections and attributes to the wrong feature.
[[noreturn]] void notBuilt() { ERROR(Field::of("Coverage needs to be built before TRANSFORM.")); }

void cannotScan(CText cov) {
  MESCHR(cov);
  NONFTL(Field::of("Cannot open %1% for scanning"));
}

// Positions of an arc's vertices along it in percent: 0 at the first, 100 at the last. The sum
// runs in single precision. An arc of length 0 gives its vertices 0, and the last 100 so that a
// whole-arc section still ends on it.
std::vector<float> relativePositions(const ArcRecord& a) {
  // For vertices (0,0), (3,4) and (3,9) the running lengths are 0, 5 and 10, which become 0, 50
  // and 100. An arc without vertices still yields one position, 0.
  int32_t n = a.npts();
  std::vector<float> p(static_cast<std::size_t>(std::max(n, 1)), 0.0f);
  for (int32_t i = 1; i < n; ++i) {
    std::size_t j = static_cast<std::size_t>(i);
    double dx = a.xy[2 * j] - a.xy[2 * j - 2], dy = a.xy[2 * j + 1] - a.xy[2 * j - 1];
    p[j] = p[j - 1] + static_cast<float>(std::sqrt(dx * dx + dy * dy));
  }
  if (n > 1) {
    float total = p[static_cast<std::size_t>(n - 1)];
    for (int32_t i = 1; i < n; ++i) {
      std::size_t j = static_cast<std::size_t>(i);
      p[j] = total > 0 ? p[j] / total * 100.0f : (i == n - 1 ? 100.0f : 0.0f);
    }
  }
  return p;
}
}  // namespace

// Each arc is read, measured if there are routes, moved and written in one pass; sections are
// rebuilt afterwards. Status is -1 when the arcs or the route list cannot be opened, -2 when the
// output cannot be created, -3 for a damaged arc; a failure with the sections passes on its own
// status.
void TRNARC(CText in, CText out, int32_t& status) {
  int32_t hin = 0, hout = 0, st = 0;
  ARCOPN(hin, in, 1, 1, st);
  if (st != 0) return status = -1, void();
  ARCCRE(hout, out, 1, 1, st);
  if (st != 0) {
    ARCCLS(hin);
    return status = -2, void();
  }
  int32_t list = 0;
  COPEN(list, in, kRoutes, st);
  if (st != 0) {
    cannotScan(in);
    ARCCLS(hin);
    ARCCLS(hout);
    return status = -1, void();
  }
  int32_t kind = 0, exist = 0;
  Chars<128> sub;
  // One entry is enough to know that routes exist. Without them, neither scratch file is created.
  CENTRY(list, kind, sub, 128, exist);
  bool routes = kind > 0;
  CCLOSE(list);
  int32_t origin = 0, relpos = 0;
  Chars<128> originName, relposName;
  if (routes) {
    SCRNAM(originName);
    VCREAT(origin, originName, 128, 10, 2, 2, 2, 0, st);
    SCRNAM(relposName);
    VCREAT(relpos, relposName, 128, 10, 2, 2, 2, 0, st);
  }
  ArcRecord a;
  int32_t recno = 0;
  for (;;) {
    ARCRD(hin, recno, a, st);
    if (st != 0) break;
    if (routes) {
      // Arcs are neither split nor renumbered here, so output arc recno comes from input arc
      // recno.
      int32_t from[2] = {recno, 1};
      VWRITR(origin, recno, std::span<const int32_t>(from), 2);
      // Must come before TRNPTS, which overwrites the vertices. For (0,0), (10,0), (10,10) the
      // middle vertex lies at 50 percent, but after scaling by 2 and 3 the lengths are 20 and 30
      // and it would lie at 40.
      std::vector<float> p = relativePositions(a);
      VWRITR(relpos, recno, std::span<const float>(p), static_cast<int32_t>(p.size()));
    }
    TRNPTS(a.xy, a.npts());
    int32_t outno = 0;
    ARCWT(hout, outno, a);
    // With input numbers 1, 2, 4 the third arc would be written as 3, and the command ends here.
    if (outno != recno) notBuilt();
  }
  // Call it only when routes is true; otherwise there are no scratch files to close or delete.
  auto dropScratch = [&]() {
    VCLOSE(origin);
    VCLOSE(relpos);
    int32_t ignored = 0;
    MDELET(originName, ignored);
    MDELET(relposName, ignored);
  };
  // A damaged arc is not the end of the arcs: the output would silently lose the rest.
  if (st < -1) {
    if (routes) dropScratch();
    ARCCLS(hin);
    ARCCLS(hout);
    return status = -3, void();
  }
  if (routes) {
    // Needs the output arcs still open and both scratch files complete. The scratch files are
    // dropped before the status is tested, so they go on failure too.
    MAINSC(hout, origin, relpos, in, in, out, 7, st);
    dropScratch();
    if (st != 0) {
      MESCHR(out);
      NONFTL(Field::of("Unable to maintain sections in %1%"));
      ARCCLS(hin);
      ARCCLS(hout);
      return status = st, void();
    }
  }
  ARCCLS(hin);
  ARCCLS(hout);
  status = 0;
}

void TRNLAB(CText in, CText out, int32_t& status) {
  int32_t hin = 0, hout = 0, st = 0;
  LABOPN(hin, in, 1, 1, st);
  if (st != 0) return status = -1, void();
  LABCRE(hout, out, 1, 1, st);
  if (st != 0) {
    LABCLS(hin);
    return status = -2, void();
  }
  LabelRecord l;
  int32_t recno = 0;
  for (;;) {
    LABRD(hin, recno, l, st);
    if (st != 0) break;
    auto& e = l.box;
    // A plain point's box repeats the point. The box is kept in double precision, while a
    // single-precision coverage keeps the point itself rounded to a float.
    auto same = [](double b, double v) {
      // Comparing as floats as well lets a stored 0.1 match the same value after rounding to
      // single precision.
      return b == v || static_cast<float>(b) == static_cast<float>(v);
    };
    // The test needs the untouched point, so it precedes TRNPNT. A box that merely repeats the
    // point is replaced by a fixed one whose first x exceeds its second; a real box has both
    // corners moved.
    if (e[0] == e[2] && e[1] == e[3] && same(e[0], l.x) && same(e[1], l.y)) {
      e = {1.0, 0.0, 0.0, 0.0};
    } else {
      TRNTXT(e[0], e[1], e[2], e[3]);
    }
    TRNPNT(l.x, l.y);
    int32_t outno = 0;
    LABWT(hout, outno, l);
    if (outno != recno) notBuilt();
  }
  LABCLS(hin);
  LABCLS(hout);
  // Reading stops with -1 at the normal end and with a lower value on a damaged record, and only
  // the latter is reported.
  status = st < -1 ? -3 : 0;
}

void TRNLNK(CText in, CText out, int32_t& status) {
  int32_t hin = 0, hout = 0, st = 0;
  LNKOPN(hin, in, 1, 1, st);
  if (st != 0) return status = -1, void();
  LNKCRE(hout, out, 1, 1, st);
  if (st != 0) {
    LNKCLS(hin);
    return status = -2, void();
  }
  LinkRecord k;
  int32_t recno = 0;
  for (;;) {
    LNKRD(hin, recno, k, st);
    if (st != 0) break;
    // Both ends are packed as x, y pairs so that one call moves them.
    double pts[4] = {k.fx, k.fy, k.tx, k.ty};
    TRNPTS(pts, 2);
    k.fx = pts[0], k.fy = pts[1], k.tx = pts[2], k.ty = pts[3];
    LNKWT(hout, recno, k);
  }
  LNKCLS(hin);
  LNKCLS(hout);
  status = st < -1 ? -3 : 0;
}

// Goes through the annotation subclasses one by one and copies each into an output subclass of the
// same name. A coverage without annotation ends the loop at once with status 0.
void TRNANN(CText in, CText out, const double& scale, int32_t& status) {
  int32_t list = 0, st = 0;
  COPEN(list, in, kAnnotation, st);
  if (st != 0) {
    cannotScan(in);
    return status = -1, void();
  }
  for (;;) {
    int32_t kind = 0, exist = 0;
    Chars<128> sub;
    CENTRY(list, kind, sub, 128, exist);
    if (kind <= 0) break;
    int32_t hin = 0, hout = 0;
    ANNOPN(hin, in, sub, 1, 1, st);
    if (st != 0) {
      CCLOSE(list);
      return status = -1, void();
    }
    ANNCRE(hout, out, sub, 1, 1, st);
    if (st != 0) {
      ANNCLS(hin);
      CCLOSE(list);
      return status = -2, void();
    }
    AnnoRecord a;
    int32_t recno = 0;
    for (;;) {
      ANNRD(hin, recno, a, st);
      if (st != 0) break;
      TRNPTS(a.place, a.nplace());
      // The count may be negative, so its size is used, limited to the points present: a count of
      // -3 with four stored numbers moves two points.
      int32_t arrows = std::min(std::abs(a.narrow), static_cast<int32_t>(a.arrows.size() / 2));
      if (arrows != 0) TRNPTS(a.arrows, arrows);
      for (double& s : a.size) s *= scale;
      // A separate variable, because st must still tell after the loop why reading stopped.
      int32_t ws = 0;
      ANNWTR(hout, recno, a, ws);
    }
    ANNCLS(hin);
    ANNCLS(hout);
    if (st < -1) {
      CCLOSE(list);
      return status = -3, void();
    }
  }
  CCLOSE(list);
  status = 0;
}

// Tolerances are distances, so they go through TRNSIZ and not through the point transformation.
// Both are written with flag 2, whatever flags were read. A coverage without a tolerance file
// gives -1, which TRNCOV accepts.
void TRNTOL(CText in, CText out, int32_t& status) {
  std::string tol = gvCoverageFile(gvCoverageDir(Field::view(in)), "tol");
  std::error_code ec;
  if (!std::filesystem::exists(tol, ec)) return status = -1, void();
  const int32_t n = 2;
  const int32_t codes[2] = {1, 4};
  int32_t flags[2] = {0, 0};
  double values[2] = {0, 0};
  int32_t st = 0;
  TOLGET(in, n, codes, flags, values, st);
  if (st != 0) return status = -3, void();
  for (int32_t i = 0; i < n; ++i) {
    TRNSIZ(values[i]);
    flags[i] = 2;
  }
  TOLSET(out, n, codes, flags, values, st);
  status = st != 0 ? -2 : 0;
}

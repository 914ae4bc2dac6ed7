// Element geometry: points of the element in the buffer, UORs to master units, complex-shape
// joining, cell rotation, ellipse, arc and curve points and text placement. The points live in
// one array of 500; every reader checks the element's own length before it takes a word.
#include <algorithm>
#include <cmath>

#include "app/igdscore/igdscore.h"
#include "app/igdsimport/igdsimport.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"

// Turns the element in the reader's buffer into points in igdspts. IGDSPTS loads stored points in
// UORs and leaves the step to master units to a separate UORMST call, while ellipses and arcs are
// generated in UORs and converted before they return. igdsCurve and igdsJoin work on points that
// are already loaded. The one global point list is shared, so loading an element replaces the
// points of the last one; only the joining fields carry over between elements.
IgdsPoints igdspts;

void IgdsPoints::reset() { *this = IgdsPoints{}; }

namespace {
constexpr double kDegToRad = 0.017453292519943334;
constexpr double kTwoPi = 6.2831853071796;
constexpr double kRadToDeg = 57.295779513082195;

// uorPerMaster must be nonzero. With an origin of 1000 and 100 UORs per master unit, 1500 becomes
// 5.
double toMasterX(double x) { return (x - igdsrd.orgx) / igdsrd.uorPerMaster; }
double toMasterY(double y) { return (y - igdsrd.orgy) / igdsrd.uorPerMaster; }

// The rotation (degrees) and the quaternion's scale and mirror flag of a 3-D element.
bool quaternion(int32_t n, double& scale, double& angle, int32_t& mirror) {
  // n counts words from 1 and the quaternion fills n to n + 7, so n = 24 needs an element of at
  // least 31 words.
  if (n < 1 || n + 7 > igdsLength()) return false;
  QUAANG(std::span<const uint16_t>(igdsrd.buf).subspan(static_cast<std::size_t>(n - 1), 8), scale,
         angle, mirror);
  return true;
}

// Origin, axes and rotation of an ellipse or arc whose primary axis starts at word `axes`.
struct Conic {
  double a = 0, b = 0, rot = 0, ox = 0, oy = 0, oz = 0, scale = 1.0;
  int32_t mirror = 0;
};
bool conic(int32_t axes, Conic& c) {
  // For an ellipse, axes is 19: the axes are at 19 and 23 and the rotation at 27. The origin then
  // starts at 29 in 2-D, but at 35 in 3-D, because the quaternion takes eight words instead of
  // two.
  int32_t after = axes + 8;  // rotation (2-D) or quaternion (3-D)
  if (!igdsVax(axes, c.a) || !igdsVax(axes + 4, c.b)) return false;
  if (igdsrd.dim2) {
    int32_t r = 0;
    if (!igdsInt32(after, r)) return false;
    // The stored angle counts 1/360000 degree, so 32400000 is 90 degrees.
    c.rot = r / 360000.0;
    return igdsVax(after + 2, c.ox) && igdsVax(after + 6, c.oy);
  }
  if (!quaternion(after, c.scale, c.rot, c.mirror)) return false;
  return igdsVax(after + 8, c.ox) && igdsVax(after + 12, c.oy) && igdsVax(after + 16, c.oz);
}

// One point of a conic at angle t (degrees) with the axes given, in UORs.
void conicPoint(const Conic& c, double a, double b, double t, double& x, double& y) {
  double th = t * kDegToRad, rho = c.rot * kDegToRad;
  double u = a * std::cos(th), v = b * std::sin(th);
  // The point is turned by rot about the conic's centre and then moved to the origin. With a =
  // 100, rot = 90, origin (1000, 2000) and t = 0, u is 100 and v is 0, which gives (1000, 2100).
  x = u * std::cos(rho) + c.ox - v * std::sin(rho);
  y = u * std::sin(rho) + v * std::cos(rho) + c.oy;
}

// The z value of an ellipse or arc with SAVEZ: 2-D the element's z low, 3-D the origin's z.
double conicZ(const Conic& c) {
  if (!igdsopt.savez) return 0;
  return igdsrd.dim2 ? igdsrd.zlow : c.oz;
}
}  // namespace

void IGDSPTS(int32_t start, int32_t count, int32_t& status) {
  status = 0;
  igdspts.n = 0;
  int32_t per = igdsrd.dim2 ? 4 : 6;
  // The last word needed is start + count * per - 1, worked out in 64 bits so that it cannot
  // overflow. Three 2-D points from word 28 end at word 39. On refusal the list is left empty.
  if (count < 0 || count > IgdsPoints::kMax || start < 1 ||
      int64_t(start) + int64_t(count) * per - 1 > igdsLength()) {
    status = -1;
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t w = start + i * per, x = 0, y = 0;
    igdsInt32(w, x);
    igdsInt32(w + 2, y);
    igdspts.xy[static_cast<std::size_t>(2 * i)] = x;
    igdspts.xy[static_cast<std::size_t>(2 * i + 1)] = y;
    // One z serves the whole element, and it comes from the first point.
    if (i == 0 && igdsopt.savez) {
      int32_t z = 0;
      if (!igdsrd.dim2) igdsInt32(w + 4, z);
      igdspts.z = igdsrd.dim2 ? igdsrd.zlow : z;
    }
  }
  igdspts.n = count;
}

// Converts in place, so it must run once per load; a second call would shift and scale the points
// again.
void UORMST(int32_t& status) {
  for (int32_t i = 0; i < igdspts.n; ++i) {
    auto k = static_cast<std::size_t>(2 * i);
    igdspts.xy[k] = toMasterX(igdspts.xy[k]);
    igdspts.xy[k + 1] = toMasterY(igdspts.xy[k + 1]);
  }
  if (igdsopt.savez) igdspts.z = (igdspts.z - igdsrd.orgz) / igdsrd.uorPerMaster;
  status = 0;
}

void VTXPRE(std::span<const double, 2> p, int32_t& status) {
  status = 0;
  IgdsPoints& s = igdspts;
  // The comparison is exact, so a point that differs only by rounding is still put in front.
  if (s.n > 0 && s.xy[0] == p[0] && s.xy[1] == p[1]) return;
  if (s.n >= IgdsPoints::kMax) {
    status = -1;
    return;
  }
  // Source and target overlap, so the copy runs from the back; the test above leaves room for the
  // extra pair.
  std::copy_backward(s.xy.begin(), s.xy.begin() + 2 * s.n, s.xy.begin() + 2 * s.n + 2);
  s.xy[0] = p[0];
  s.xy[1] = p[1];
  ++s.n;
}

void igdsJoin() {
  IgdsPoints& s = igdspts;
  // Only an element directly after the last joined one is connected: with lastSeq 41, element 42
  // gets the old end point in front, element 43 does not. A pending first component has nothing to
  // join to and just clears the flag.
  if (s.firstPending || s.lastSeq != igdsrd.seq - 1) {
    s.firstPending = 0;
  } else {
    std::array<double, 2> p{s.lastX, s.lastY};
    int32_t st = 0;
    VTXPRE(p, st);
  }
  s.lastSeq = igdsrd.seq;
  if (s.n > 0) {
    s.lastX = s.xy[static_cast<std::size_t>(2 * s.n - 2)];
    s.lastY = s.xy[static_cast<std::size_t>(2 * s.n - 1)];
  }
}

void CELROT(double t11, double t12, double t21, double t22, double& scale, double& angle) {
  scale = std::sqrt(t11 * t11 + t12 * t12);
  if (scale == 0) scale = 1.0;
  double c = t22 / scale;
  if (c < -1.0 || c > 1.0) c = std::fmod(c, 1.0);
  double a = std::acos(c);
  while (a < 0) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
  // acos yields only 0 to 180 degrees, so the sign of t21 picks the half turn: 0.5 radians with a
  // negative t21 becomes about 331.35 degrees.
  if (t21 / scale < 0) a = std::fabs(a - kTwoPi);
  angle = a * kRadToDeg;
}

// Positions run in rows of three: codes 2, 8, 14 give 1 to 3, codes 1, 7, 13 give 4 to 6 and codes
// 0, 6, 12 give 7 to 9. An unknown code falls back to 1, which leaves the text point where it is.
int32_t JUSTPS(int32_t just) {
  switch (just) {
    case 2: return 1;
    case 8: return 2;
    case 14: return 3;
    case 1: return 4;
    case 7: return 5;
    case 13: return 6;
    case 0: return 7;
    case 6: return 8;
    case 12: return 9;
    default: return 1;
  }
}

void TXTJUS(double x, double y, double& jx, double& jy, int32_t count, double angle,
            double height, int32_t position) {
  jx = x;
  jy = y;
  if (position == 1) return;
  double f = 1.0;
  if (position == 3 || position == 6 || position == 9) f = 0.875;
  if (position == 2 || position == 5 || position == 8) f = 0.89;
  // Four characters of height 1 are 3.5 long for position 3 and 3.56 for position 5, whose point
  // at angle 0 is therefore (1.78, 0.5).
  double len = count * height * f;
  double th = angle / 57.295779513081925;
  double xe = x + len * std::cos(th) - height * std::sin(th);
  double ye = y + len * std::sin(th) + height * std::cos(th);
  double dx = (xe - x) / 2, dy = (ye - y) / 2;
  switch (position) {
    case 2: jx = x + dx; break;
    case 3: jx = xe; break;
    case 4: jy = y + dy; break;
    case 5: jx = x + dx; jy = y + dy; break;
    case 6: jx = xe; jy = y + dy; break;
    case 7: jy = ye; break;
    case 8: jx = x + dx; jy = ye; break;
    case 9: jx = xe; jy = ye; break;
    default: break;
  }
}

void igdsEllipse(int32_t& status) {
  Conic c;
  igdspts.n = 0;
  if (!conic(19, c)) {
    status = -1;
    return;
  }
  // Both 0 and 360 degrees are generated, so the ring closes on its first point.
  for (int32_t i = 0; i <= 360; ++i)
    conicPoint(c, c.a, c.b, i, igdspts.xy[static_cast<std::size_t>(2 * i)],
               igdspts.xy[static_cast<std::size_t>(2 * i + 1)]);
  igdspts.n = 361;
  // z must be set before UORMST, which converts it along with the points.
  igdspts.z = conicZ(c);
  UORMST(status);
}

void igdsArc(int32_t& status) {
  Conic c;
  int32_t start = 0, sweep = 0;
  igdspts.n = 0;
  if (!igdsInt32(19, start) || !igdsInt32(21, sweep) || !conic(23, c)) {
    status = -1;
    return;
  }
  double s = start / 360000.0;
  // The sweep is a sign bit and a 31-bit size, not two's complement; the top bit means clockwise.
  double w = (uint32_t(sweep) & 0x7FFFFFFFu) / 360000.0;
  if (w == 0 || w > 360) w = 360;
  double d = (uint32_t(sweep) & 0x80000000u) ? -1.0 : 1.0;
  if (!igdsrd.dim2 && c.mirror) {
    d = -d;
    s *= d;
  }
  double a = c.a, b = c.b;
  if (!igdsrd.dim2) {
    // With scale 1, k is 0 and the axes stay as read. Otherwise one pair of factors, taken at the
    // arc's middle angle, serves all its points.
    double t = (w * d / 2 + s) * kDegToRad, k = 1 - c.scale;
    a = (1 - k * std::cos(t)) * c.a;
    b = (1 - k * std::sin(t)) * c.b;
  }
  int32_t perDegree = w > 30 ? 1 : (w > 10 ? 5 : 10);
  // Sweeps of 5, 20 and 90 degrees start with 52, 102 and 92 points.
  int32_t n = perDegree * static_cast<int32_t>(std::trunc(w)) + 2;
  // More points while the first chord is longer than one master unit.
  for (;;) {
    double step = w / (n - 1) * d, x0, y0, x1, y1;
    conicPoint(c, a, b, s, x0, y0);
    conicPoint(c, a, b, s + step, x1, y1);
    double dist = std::hypot(toMasterX(x1) - toMasterX(x0), toMasterY(y1) - toMasterY(y0));
    // Radius 100 over 90 degrees goes from 92 to 162 points before the chord is short enough. The
    // cap of 499 ends the loop for large arcs and keeps them within the array.
    if (n >= 499 || !(dist > 1.0)) break;
    n = std::min(n + 10, 499);
  }
  // Dividing by n - 1 puts the last point at the end of the sweep.
  double step = w / (n - 1) * d;
  for (int32_t i = 0; i < n; ++i)
    conicPoint(c, a, b, s + i * step, igdspts.xy[static_cast<std::size_t>(2 * i)],
               igdspts.xy[static_cast<std::size_t>(2 * i + 1)]);
  igdspts.n = n;
  igdspts.z = conicZ(c);
  UORMST(status);
}

void igdsCurve(int32_t& status) {
  MESRTN("IGDSCV");
  IgdsPoints& p = igdspts;
  std::array<double, 2 * IgdsPoints::kMax> out{};
  int32_t nout = 0, st = -1;
  // A spline that does not fit is asked for again with a wider spacing; the spacing reaches
  // one piece per span within a few rounds, so the loops end.
  auto fit = [&](double param, bool doubling) {
    for (int guard = 0; guard < 64; ++guard) {
      SPLINE(p.n, p.xy, param, IgdsPoints::kMax, nout, out, st);
      if (st >= 0) return;
      // Without doubling the spacing runs 1, 2, 4, 8, 10, 12 and so on.
      param = (doubling || param < 8) ? param * 2 : param + 2;
    }
  };
  fit(1.0, false);
  // A result with no more points than went in is tried again with a far finer spacing. If that
  // adds none either, the control points are kept and the status is still 0.
  if (st == 0 && nout <= p.n) fit(0.0020000000949949026, true);
  if (st != 0) {
    NONFTL("Improperly formed curve");
    status = 1;
    return;
  }
  if (nout > p.n) {
    std::copy(out.begin(), out.begin() + 2 * nout, p.xy.begin());
    p.n = nout;
  }
  status = 0;
}

void igdsTextGeometry(IgdsText& t, int32_t& status) {
  status = 0;
  // In 3-D the quaternion is six words longer than the 2-D angle, moving the origin from 26 to 32;
  // the origin's own third coordinate moves the count on to 38.
  int32_t originWord = igdsrd.dim2 ? 26 : 32, countWord = igdsrd.dim2 ? 30 : 38;
  uint16_t w19 = 0, wc = 0;
  int32_t mult = 0;
  if (!igdsWord(19, w19) || !igdsWord(countWord, wc) || !igdsInt32(22, mult)) {
    status = -1;
    return;
  }
  // The origin is handed over in igdspts, not in t, so the points loaded before are lost.
  IGDSPTS(originWord, 1, status);
  if (status != 0) return;
  UORMST(status);
  t.count = wc & 0xFF;
  t.font = w19 & 0xFF;
  // Word 19 holds the justification code above the font: 0x0703 is font 3 and code 7, hence
  // position 5.
  t.position = JUSTPS((w19 >> 8) & 0xFF);
  if (igdsrd.dim2) {
    int32_t r = 0;
    igdsInt32(24, r);
    t.angle = r / 360000.0;
  } else {
    double scale = 1;
    int32_t mirror = 0;
    if (!quaternion(24, scale, t.angle, mirror)) status = -1;
  }
  // A multiplier of 100000 is 600 UORs, or 6 master units at 100 UORs each.
  t.height = mult * 6.0 / 1000.0 / igdsrd.uorPerMaster;
}

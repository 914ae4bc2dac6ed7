// Curves from coordinate geometry: the seven curve items of the arc attribute table, the
// solver that completes radius, central angle, arc length, chord and tangent, and the arc
// element writer. A curve without a centre (zero chord, full circle) is never written as an arc.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabcodes.h"

namespace {
constexpr double kPi = 3.1415926535898, kTwoPi = 6.2831853071796;
// The item descriptors and the current record of the arc table. CGCHK fills the descriptors,
// igxCurveRecord loads the record, and CGREAD and CGCHRD parse it, so they must run in that order.
struct CogoItems {
  TblItem angle, distance, radius, delta, tangent, arclength, side;
  Chars<4096> rec;
};
CogoItems cg;

std::string itemText(const TblItem& it) { return igxItemText(cg.rec, 4096, it); }
// 0 blank, 1 read, -1 unreadable.
int32_t number(const TblItem& it, double& v) {
  std::string s = itemText(it);
  if (s.empty()) return 0;
  int32_t st = 0;
  DECSTR(Field::of(s), v, st);
  return st == 0 ? 1 : -1;
}
// Same return codes as number, for items that hold an angle as text.
int32_t angleOf(const TblItem& it, double& v) {
  std::string s = itemText(it);
  if (s.empty()) return 0;
  int32_t st = 0;
  CHRSAN(Field::of(s), 0, 0, 0, v, st);
  return st == 0 ? 1 : -1;
}
}  // namespace

// Decides whether curves can be used at all: igx.cogo becomes true when all seven items exist as
// character items. The table is closed again; later records come through the handle that CVFOPN
// opens.
void CGCHK(CText cover, int32_t& status) {
  status = -1;
  igx.cogo = false;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  Chars<64> name;
  TBLNAM(prefix, kTabArcs, name);
  int32_t h = -1, count = 0, reclen = 0, st = 0;
  TBLOPN(name, dir, user, 1, h, count, reclen, st);
  if (st != 0) return;
  int32_t ok = 0;
  auto look = [&](const char* n, TblItem& it) {
    int32_t found = 0;
    TBLEXI(h, Chars<16>(n), it, found);
    if (found && it.type == kTblChar) ++ok;
  };
  look("ANGLE", cg.angle);
  look("DISTANCE", cg.distance);
  look("RADIUS", cg.radius);
  look("DELTA", cg.delta);
  look("TANGENT", cg.tangent);
  look("ARCLENGTH", cg.arclength);
  look("SIDE", cg.side);
  TBLCLS(h);
  if (ok == 7) {
    status = 0;
    igx.cogo = true;
  }
}

void igxCurveRecord(int32_t table, int32_t recno, int32_t& status) {
  TBLGET(table, recno, cg.rec, status);
}

// A blank or unreadable angle gives -1. A blank distance gives 0 and an unreadable one -1, so
// CGREAD takes a chord only when the distance is above 0.
void CGCHRD(double& angle, double& distance) {
  double a = 0, d = 0;
  int32_t ra = angleOf(cg.angle, a);
  angle = ra == 1 ? a : -1.0;
  int32_t rd = number(cg.distance, d);
  distance = rd == 1 ? d : rd == 0 ? 0.0 : -1.0;
}

void CGSOLV(CurveParts& c, int32_t& complete) {
  complete = 0;
  // Chord and arc length alone lead to an equation for the radius that has no closed solution.
  if (c.kC && c.kL && !c.kR && !c.kD && !c.kT) return;
  if (c.kC && c.kT && !c.kR && !c.kD && !c.kL) return;
  // Each pass derives what the known parts allow, delta and radius first because the rest follow
  // from them. Radius 100 and arc length 50 give delta 0.5, tangent 25.53 and chord 49.48 in the
  // first pass. What cannot be derived leaves complete at 0.
  for (int pass = 1; pass <= 5; ++pass) {
    if (!c.kD) {
      // The ratio test on the chord keeps asin within its domain: a chord longer than the diameter
      // leaves delta unknown.
      if (c.kR && c.kL) c.D = c.L / c.R, c.kD = true;
      else if (c.kC && c.kR && std::fabs(c.C / (2 * c.R)) <= 1) c.D = c.side * 2 * std::asin(c.C / (2 * c.R)), c.kD = true;
      else if (c.kR && c.kT && c.T != 0) c.D = 2 * std::atan(c.T / c.R), c.kD = true;
    }
    if (!c.kR) {
      // The tests for zero keep a straight or degenerate curve from dividing by zero; the radius
      // then stays unknown.
      if (c.kD && c.kL && c.D != 0) c.R = std::fabs(c.L / c.D), c.kR = true;
      else if (c.kD && c.kT && c.T != 0 && std::tan(c.D / 2) != 0) c.R = std::fabs(c.T / std::tan(c.D / 2)), c.kR = true;
      else if (c.kC && c.kD && std::sin(c.D / 2) != 0) c.R = std::fabs(c.C / std::sin(c.D / 2)) / 2, c.kR = true;
      else if (c.kC && c.kT && c.T != 0 && std::fabs(c.C / (2 * c.T)) <= 1) c.R = c.T / std::tan(std::acos(c.C / (2 * c.T))), c.kR = true;
    }
    // The length of the short arc; the signed delta itself is kept, so that a right turn
    // stays the short arc on its own side of the chord.
    if (!c.kL && c.kD && c.kR) c.L = std::fabs(c.D * c.R), c.kL = true;
    if (!c.kT && c.kD && c.kR) c.T = c.R * std::tan(c.D / 2), c.kT = true;
    if (!c.kC) {
      if (c.kD && c.kR) c.C = 2 * c.R * std::sin(c.D / 2), c.kC = true;
      else if (c.kR && c.kT && c.T != 0) c.C = 2 * c.R * std::sin(std::atan(c.T / c.R)), c.kC = true;
    }
    if (pass < 5 && c.kR && c.kD && c.kL && c.kC && c.kT) {
      complete = 1;
      return;
    }
  }
}

// Parses the record last loaded by igxCurveRecord. An unreadable radius, delta, tangent or arc
// length ends it with complete 0, while a blank one is left for CGSOLV to derive.
void CGREAD(CurveParts& c, int32_t& complete) {
  complete = 0;
  c = CurveParts{};
  int32_t r = number(cg.radius, c.R);
  if (r < 0) return;
  c.kR = r == 1 && c.R != 0;
  r = angleOf(cg.delta, c.D);
  if (r < 0) return;
  c.kD = r == 1 && c.D != 0;
  r = number(cg.tangent, c.T);
  if (r < 0) return;
  // A zero tangent counts as given only when there is no delta, so kD must be settled first.
  c.kT = r == 1 && (c.T != 0 || !c.kD);
  r = number(cg.arclength, c.L);
  if (r < 0) return;
  c.kL = r == 1 && c.L != 0;
  std::string s = itemText(cg.side);
  std::transform(s.begin(), s.end(), s.begin(), [](char ch) { return static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); });
  if (s == "L") c.side = 1;
  else if (s == "R") c.side = -1;
  else return;
  double a = 0, d = 0;
  CGCHRD(a, d);
  if (a > -1 && d > 0) c.C = d, c.kC = true;
  if (!c.kR && !c.kL && !c.kD && !c.kT) return;
  if (!c.kR && !c.kD && !c.kT && c.kL && c.kC) return;
  // These four are accepted without a chord: IGDSWC uses the radius and delta and takes the end
  // points from the vertices.
  if (c.kR && c.kD && c.kL && c.kT) {
    complete = 1;
    return;
  }
  CGSOLV(c, complete);
}

// Finds the centre from the end points and the signed turn. Status stays -1, with no centre set,
// for a full circle, a delta that is not finite or a zero chord.
void CGCENT(double x1, double y1, double x2, double y2, double delta, double& chordRadius,
            double& xc, double& yc, int32_t& status) {
  status = -1;
  if (delta == kTwoPi || !std::isfinite(delta)) return;
  // The angle at the first point between the chord and the radius. A quarter turn gives 45 degrees
  // and a radius of 0.7071 times the chord; a negative delta puts the centre on the other side.
  double t = kPi / 2 - std::fabs(delta) / 2;
  if (delta < 0) t = -t;
  double a = 0, c = 0;
  CGINV(x1, y1, x2, y2, a, c);
  if (c == 0 || std::cos(t) == 0) return;
  chordRadius = std::fabs((c / 2) / std::cos(t));
  CGFWD(x1, y1, a + t, chordRadius, xc, yc);
  status = 0;
}

// Writes the arc in igx.vl. Its record must be loaded and known to be complete beforehand, because
// the record is parsed again here and an incomplete one is fatal.
void IGDSWC(int32_t unit, int32_t& status) {
  status = 0;
  VertexList& v = igx.vl;
  int32_t n = std::clamp(v.n, 0, kMaxVertices);
  if (n < 2) return;
  double z = igx.es.z;
  if (igx.dim3) {
    UORZ(z, status);
    if (status != 0) return;
  }
  CurveParts c;
  int32_t complete = 0;
  CGREAD(c, complete);
  if (!complete) {
    MESRTN(Field::of("IGDSWC"));
    FATAL(Field::of("Oops! Expected a TRAVEDIT curve (IGDSWC)"));
  }
  // The side gives the turn: left counter-clockwise, right clockwise, whatever the delta's sign.
  c.D = c.side * std::fabs(c.D);
  double xc = 0, yc = 0, cr = 0;
  int32_t cst = 0;
  CGCENT(v.x[0], v.y[0], v.x[n - 1], v.y[n - 1], c.D, cr, xc, yc, cst);
  if (cst != 0) {
    // No centre follows from the end points: the arc's own vertices are written instead, so
    // that nothing of its geometry is lost and no undetermined centre is used.
    MESINT(n);
    NONFTL(Field::of("Curve without a centre (zero chord or full circle) written as a line string of %1% vertices"));
    // The type is changed just for this header and vertex list, then put back for the features
    // that follow.
    int32_t type = igx.es.type;
    igx.es.type = kIgdsLineString;
    ENCHDR(0);
    ENCLST(unit, status);
    igx.es.type = type;
    return;
  }
  // The range is taken from the arc's own vertices, not from the circle computed for it.
  double xl = v.x[0], xh = v.x[0], yl = v.y[0], yh = v.y[0];
  for (int32_t i = 1; i < n; ++i) {
    xl = std::min(xl, v.x[i]), xh = std::max(xh, v.x[i]);
    yl = std::min(yl, v.y[i]), yh = std::max(yh, v.y[i]);
  }
  UORXY(xl, yl, status);
  if (status == 0) UORXY(xh, yh, status);
  if (status != 0) return;
  igx.rng = igxOutward(xl, yl, xh, yh, z);
  RNGENC();
  double a = 0, dist = 0;
  CGINV(xc, yc, v.x[0], v.y[0], a, dist);
  double d = c.D;
  // The sweep is written as positive, so a right turn starts from its other end: a start of 90
  // degrees with delta -30 becomes a start of 60 and a sweep of 30.
  if (d < 0) {
    d = -d;
    a -= d;
  }
  // Angles are stored in units of 1/360000 degree, so 90 degrees is 32400000.
  igxPutPair(19, igxTrunc32(a * 180 / kPi * 360000));
  igxPutPair(21, igxTrunc32(d * 180 / kPi * 360000));
  double r = c.R * igx.units.upm();
  DBLVAX(r, std::span<uint16_t, 4>(&igx.eb(23), 4));
  DBLVAX(r, std::span<uint16_t, 4>(&igx.eb(27), 4));
  // In two dimensions the rotation is one pair of zeros and the origin starts at word 33. In three
  // it is a quaternion for no rotation, w first, and the origin starts at word 39.
  int32_t w = 31;
  if (!igx.dim3) {
    igxPutPair(31, 0);
    w = 33;
  } else {
    igxPutPair(31, 2147483647);
    igxPutPair(33, 0), igxPutPair(35, 0), igxPutPair(37, 0);
    w = 39;
  }
  // The centre is converted only now because CGINV above needed it in the same coordinates as the
  // vertices.
  UORXY(xc, yc, status);
  if (status != 0) return;
  DBLVAX(xc, std::span<uint16_t, 4>(&igx.eb(w), 4));
  DBLVAX(yc, std::span<uint16_t, 4>(&igx.eb(w + 4), 4));
  if (igx.dim3) DBLVAX(z, std::span<uint16_t, 4>(&igx.eb(w + 8), 4));
  int32_t length = igx.dim3 ? 50 : 40;
  INCCNT(16);
  int32_t added = 0;
  if (igx.acodeMode || igx.sourceMode) {
    int32_t st = 0;
    ALKRD(length, added, st);
  }
  IGDSW(unit, length, added, status);
}

// The TRANSFORM driver: tic match, fit and report, then the steps in a fixed order (box, arcs
// with sections, labels, links, polygons and their table, regions, other tables, arc and node
// tables, annotation and its tables, tolerances). A step's -1 means nothing of that class.
#include "app/trans/trncov.h"

#include <cmath>
#include <vector>

#include "app/trans/trnsteps.h"
#include "commands/dropfeatures/dropfeatures.h"
#include "general/crepal/crepal.h"
#include "general/regsys/regsys.h"
#include "general/trnsys/trnsys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/recfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabcodes.h"

namespace {
// Marks an output point in TICMCH that has no partner yet. It is stored by plain assignment, so an
// exact comparison finds it again.
constexpr double kUnfilled = 987654321.012345;
// Size of the match arrays in TRNCOV. Input tics after the first 500 take no part in the fit.
constexpr int32_t kTicSlots = 500;
// Turns radians into degrees: an angle of pi/2 prints as 90.
constexpr double kDegrees = 57.29577951;

void inform(const char* text) { INFORM(Field::of(text)); }

// A report value; one that rounds to zero at the precision shows as 0, not as -0.
void value(double v, int32_t decimals) {
  // The limit is half a unit of the last decimal. With 3 decimals it is 0.0005, so -0.0004 prints
  // as 0.000 while -0.0006 keeps its sign.
  if (std::abs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0.0;
  MESDBL(v, decimals);
}

// The report of the fit (types 1 and 3 derive scales, skew and rotation from the coefficients).
void report(int32_t type, const std::array<double, 8>& c, double scale, double inRms, double outRms,
            const std::vector<int32_t>& ids, const std::vector<double>& in, const std::vector<double>& out,
            const std::vector<double>& xerr, const std::vector<double>& yerr) {
  if (type == 1 || type == 3) {
    // The coefficients mean X = c[0]x + c[2]y + c[4] and Y = c[1]x + c[3]y + c[5], so (c[0], c[1])
    // is the image of the unit x vector. Its length is the X scale and its direction, a1, the
    // rotation.
    double sx = std::sqrt(c[0] * c[0] + c[1] * c[1]);
    double a1 = std::atan2(c[1], c[0]), a2 = std::atan2(c[2], c[3]);
    // k is how far the image of the y axis departs from a right angle to that of the x axis. A
    // quarter turn at scale 2 has c = (0, 2, -2, 0), giving a1 = 90 and a2 = -90 degrees, so k is
    // 0 and both scales are 2.
    double k = a1 + a2;
    double sy = std::cos(k) * std::sqrt(c[3] * c[3] + c[2] * c[2]);
    double skew = k * kDegrees;
    // Folds the skew into -90 to 90. A mirrored Y gives k = 180 degrees, which becomes 0 here; the
    // mirroring then shows only in the sign of sy, through cos(k).
    if (std::abs(skew) > 90) skew = std::atan(std::tan(k)) * kDegrees;
    double rotation = a1 * kDegrees;
    inform(" ");
    value(sx, 3);
    value(sy, 3);
    if (type == 1) {
      value(skew, 3);
      inform("Scale (X,Y) = (%1%,%2%)  Skew (degrees) = (%3%)");
      if (sy < 0) inform("  *** Negative Y scaling indicates reflection around X axis. ***");
    } else {
      inform("Scale (X,Y) = (%1%,%2%)");
    }
    value(rotation, 0);
    value(c[4], 3);
    value(c[5], 3);
    inform("Rotation (degrees) = (%1%)  Translation = (%2%,%3%)");
    value(inRms, 3);
    value(outRms, 3);
    inform("RMS Error (input,output) = (%1%,%2%)");
    inform(" ");
    if (type == 1) {
      inform("Affine  X = Ax + By + C");
      inform("        Y = Dx + Ey + F");
      value(c[0], 3), value(c[2], 3), value(c[4], 3);
      inform("  A = %1,-16%   B = %2,-16%   C = %3,-16%");
      value(c[1], 3), value(c[3], 3), value(c[5], 3);
      inform("  D = %1,-16%   E = %2,-16%   F = %3,-16%");
    } else {
      inform("Similarity  X =  Ax + By + C");
      inform("            Y = -Bx + Ay + F");
      // Two coefficients are enough, because a similarity has c[3] equal to c[0] and c[1] equal to
      // -c[2].
      value(c[0], 3), value(c[2], 3);
      inform("  A = %1,-16%   B = %2,-16%");
      value(c[4], 3), value(c[5], 3);
      inform("  C = %1,-16%   F = %2,-16%");
    }
  } else {
    inform(" ");
    // The scale of a projective transformation changes from place to place, so the single figure
    // delivered by the fit is printed instead of one derived from the coefficients.
    value(scale, 3);
    inform("Approximate scale = %1%");
    value(inRms, 3);
    value(outRms, 3);
    inform("RMS Error (input,output) = (%1%,%2%)");
    inform(" ");
    inform("2D Projective  X = (Ax + By + C) / (Gx + Hy + 1)");
    inform("               Y = (Dx + Ey + F) / (Gx + Hy + 1)");
    value(c[0], 3), value(c[2], 3), value(c[4], 3);
    inform("  A = %1,-16%   B = %2,-16%   C = %3,-16%");
    value(c[1], 3), value(c[3], 3), value(c[5], 3);
    inform("  D = %1,-16%   E = %2,-16%   F = %3,-16%");
    value(c[6], 3), value(c[7], 3);
    inform("  G = %1,-16%   H = %2,-16%");
  }
  inform(" ");
  inform("tic id         input  x         input  y");
  inform("               output x         output y          x error          y error");
  inform("------ ---------------- ---------------- ---------------- ----------------");
  // Prints two lines for each matched tic. The arrays must already be cut to the matched count,
  // since ids.size() sets the number of rows.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    MESINT(ids[i]);
    value(in[2 * i], 3);
    value(in[2 * i + 1], 3);
    inform("%1,-6% %2,-16% %3,-16%");
    value(out[2 * i], 3);
    value(out[2 * i + 1], 3);
    value(xerr[i], 3);
    value(yerr[i], 3);
    inform("       %1,-16% %2,-16% %3,-16% %4,-16%");
  }
}

// The input's point attribute table exists (the table whose data the PAT data file holds).
bool hasPointTable(CText cov) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix, name;
  TBLGAV(cov, dir, user, prefix);
  TBLNAM(prefix, kTabPoints, name);
  int32_t st = 0;
  TBLEXF(name, dir, user, st);
  return st == 0;
}
}  // namespace

// Works in two passes: input tics fill the slots in file order, then each output tic looks for its
// id among them. Slots left without a partner are squeezed out, so the result keeps the input's
// order.
void TICMCH(CText in, CText out, std::span<int32_t> ids, std::span<double> inPts, std::span<double> outPts,
            const int32_t& lp, int32_t& n, int32_t& status) {
  if (lp <= 0) FATAL(Field::of("BAD LP (TICMCH)"));
  n = 0;
  int32_t hin = 0, hout = 0, st = 0;
  TICOPN(hin, in, 1, 1, st);
  if (st != 0) return status = -1, void();
  TICOPN(hout, out, 1, 1, st);
  if (st != 0) {
    TICCLS(hin);
    return status = -2, void();
  }
  // Points take two doubles each, so the limit is the smallest of lp, the id slots and half of
  // either point array.
  int32_t cap = std::min<int32_t>(lp, static_cast<int32_t>(std::min({ids.size(), inPts.size() / 2, outPts.size() / 2})));
  TicRecord t;
  int32_t recno = 0;
  while (n < cap) {
    TICRD(hin, recno, t, st);
    if (st != 0) break;
    std::size_t k = static_cast<std::size_t>(n++);
    ids[k] = t.id;
    inPts[2 * k] = t.x, inPts[2 * k + 1] = t.y;
    outPts[2 * k] = outPts[2 * k + 1] = kUnfilled;
  }
  for (;;) {
    TICRD(hout, recno, t, st);
    if (st != 0) break;
    for (int32_t k = 0; k < n; ++k) {
      std::size_t s = static_cast<std::size_t>(k);
      if (ids[s] != t.id) continue;
      outPts[2 * s] = t.x, outPts[2 * s + 1] = t.y;
      // Only the first slot with this id receives the point, so a repeated input id stays
      // unmatched. A repeated output id overwrites the earlier point.
      break;
    }
  }
  int32_t kept = 0;
  for (int32_t k = 0; k < n; ++k) {
    std::size_t s = static_cast<std::size_t>(k), d = static_cast<std::size_t>(kept);
    // Both coordinates must hold the marker, so a real point that shares just one of them is kept.
    if (outPts[2 * s] == kUnfilled && outPts[2 * s + 1] == kUnfilled) continue;
    // Compacting in place works because d never passes s: a slot is read before anything can
    // overwrite it.
    ids[d] = ids[s];
    inPts[2 * d] = inPts[2 * s], inPts[2 * d + 1] = inPts[2 * s + 1];
    outPts[2 * d] = outPts[2 * s], outPts[2 * d + 1] = outPts[2 * s + 1];
    ++kept;
  }
  n = kept;
  TICCLS(hin);
  TICCLS(hout);
  status = 0;
}

// TRNINI leaves the fitted transformation in the trnsys module, and the later steps apply it
// without being handed the coefficients. No step may therefore run before the fit succeeds.
void TRNCOV(CText in, CText out, const int32_t& requested, const int32_t& size, std::span<int32_t> work) {
  std::vector<int32_t> ids(kTicSlots);
  std::vector<double> inPts(2 * kTicSlots), outPts(2 * kTicSlots);
  int32_t n = 0, st = 0;
  TICMCH(in, out, ids, inPts, outPts, kTicSlots, n, st);
  if (st == -1) ERROR(Field::of("Cannot Open Input TIC File."));
  if (st == -2) ERROR(Field::of("Cannot Find Output TIC File."));
  int32_t type = requested;
  if (n <= 1) ERROR(Field::of("Not Enough Tics to Determine Transformation."));
  // Two tics give four equations, exactly what the four unknowns of a similarity need. This
  // replaces any requested type, the projective one included, which needs eight equations and so
  // four tics.
  if (n == 2) {
    inform("Using 2D similarity transformation");
    type = 3;
  } else if (type == 2 && n < 4) {
    ERROR(Field::of("At least four points are necessary to perform a projective transformation"));
  }
  // Drops the unused slots, so that the fit and the report see matched tics alone.
  ids.resize(static_cast<std::size_t>(n));
  inPts.resize(2 * static_cast<std::size_t>(n));
  outPts.resize(2 * static_cast<std::size_t>(n));
  std::vector<double> xerr(static_cast<std::size_t>(n)), yerr(static_cast<std::size_t>(n));
  double scale = 0, inRms = 0, outRms = 0;
  TRNINI(n, inPts, outPts, type, xerr, yerr, scale, inRms, outRms, st);
  if (st != 0) ERROR(Field::of("Cannot determine transformation from the geometry of the given tics"));
  std::array<double, 8> c{};
  int32_t fitted = 0;
  TRNMTX(1, fitted, c);
  report(type, c, scale, inRms, outRms, ids, inPts, outPts, xerr, yerr);

  std::array<double, 4> box{};
  BOXGET(in, box, st);
  if (st == 0) {
    // A box whose minimum exceeds its maximum is empty. It is written as it stands, because moving
    // its corners would give numbers without meaning.
    if (!(box[0] > box[2] || box[1] > box[3])) TRNBOX(box);
    BOXSET(out, box, st);
    if (st != 0) FATAL(Field::of("CANNOT CREATE BOX (TRNCOV)"));
  }
  TRNARC(in, out, st);
  if (st < -1) FATAL(Field::of("CANNOT CREATE ARC FILE"));
  TRNLAB(in, out, st);
  if (st < -1) FATAL(Field::of("CANNOT CREATE LABEL FILE"));
  TRNLNK(in, out, st);
  if (st < -1) FATAL(Field::of("CANNOT CREATE LINK FILE"));

  int32_t polygons = 0;
  PALEXI(in, polygons);
  // The steps above may leave -1 for a missing class. Without this reset, a coverage with no
  // links, polygons or point table would stop below with the PAT message.
  st = 0;
  if (polygons) {
    // The polygon build is given the output coverage alone, so its arcs and labels must have been
    // moved first. TRNPAT follows the build.
    COVPAL(out, work, size);
    TRNPAT(in, out, st);
    Chars<256> prf;
    ANAME(out, prf, 12);
    int32_t ignored = 0;
    // The PRF file goes only after TRNPAT has returned. The delete has its own status variable, so
    // st still carries TRNPAT's result to the checks below.
    IDELET(prf, ignored);
  } else if (hasPointTable(in)) {
    TRNXAT(in, out, st);
  }
  if (st == -1) FATAL(Field::of("CANNOT OPEN PAT FILE"));
  if (st == -3) FATAL(Field::of("CANNOT OPEN PRF FILE"));
  if (st != 0) FATAL(Field::of("CANNOT CREATE PAT FILE"));

  int32_t regions = 0;
  // With the same name for input and output, dropping the output's regions would destroy the ones
  // to be copied, so regions stays 0.
  if (Field::view(in) != Field::view(out)) REGEXI(in, Field::of("*"), regions);
  if (regions) {
    // Old output regions are cleared silently, and the status of the drop is replaced by that of
    // the copy.
    MESOFF(1);
    DROPFEATURES(out, Field::of("region.*"), 1, st);
    MESON();
    RXPCPP(in, out, st);
    if (st != 0) FATAL(Field::of("Cannot copy region RXP files"));
    REGREP(in, Field::of(" "), out, 2);
  }
  TRNTBL(in, out, st);
  if (st != 0) FATAL(Field::of("Cannot copy other tablo files"));
  TRNAAT(in, out, st);
  if (st < -1) FATAL(Field::of("CANNOT CREATE AAT FILE"));
  TRNNAT(in, out, st);
  if (st < -1) FATAL(Field::of("CANNOT CREATE NAT FILE"));
  // Text sizes are lengths, not points, so the annotation step needs the scale as well as the
  // stored transformation.
  TRNANN(in, out, scale, st);
  if (st < -1) FATAL(Field::of("CANNOT CREATE TXT FILE"));
  Chars<128> name;
  TATCPY(in, Field::of("*"), out, name, st);
  TRNTOL(in, out, st);
  if (st < -1) FATAL(Field::of("CANNOT CREATE TOL FILE"));
}

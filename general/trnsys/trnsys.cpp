// The current transformation and its fit. The reverse mapping of an affine fit is a second
// least-squares fit from the output points back, not the algebraic inverse, so that the input
// RMS is the error of that fit; a projective fit is reversed by its adjugate.
#include "general/trnsys/trnsys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gavlib/orient/orient.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951;
// Replaces a scale of exactly zero, so that a later division by the scale, as in the similarity's
// input RMS, stays defined.
constexpr double kZeroScale = 1.0E-36;

// The current transformation (one for the process).
struct TrnCoefficients {
  int32_t type = 1;
  std::array<double, 8> c{1, 0, 0, 1, 0, 0, 0, 0};
  double rotation = 0.0;
  double xScale = 1.0;
  double yScale = 1.0;
};
TrnCoefficients trn;

double nonZero(double s) { return s == 0.0 ? kZeroScale : s; }

// Applies coefficients to one point; the projective divisor only for type 2.
void apply(const std::array<double, 8>& c, int32_t type, double x, double y, double& X, double& Y) {
  X = c[0] * x + c[2] * y + c[4];
  Y = c[1] * x + c[3] * y + c[5];
  if (type == 2) {
    double w = c[6] * x + c[7] * y + 1.0;
    X /= w;
    Y /= w;
  }
}

// The checks in TRNINI rely on this not coming back: the loops after them index the spans without
// further tests.
[[noreturn]] void fatal(const char* text) {
  MESRTN(Field::of("TRNINI"));
  FATAL(Field::of(text));
}

// Mean ratio of the distances from point 1 in the output to those in the input. Points that
// coincide with input point 1 have no ratio and are left out of the mean.
double projectiveScale(int32_t n, std::span<const double> in, std::span<const double> out) {
  double sum = 0.0;
  int32_t terms = 0;
  for (int32_t i = 1; i < n; ++i) {
    std::size_t k = 2 * static_cast<std::size_t>(i);
    double dix = in[0] - in[k], diy = in[1] - in[k + 1];
    double dox = out[0] - out[k], doy = out[1] - out[k + 1];
    double din = dix * dix + diy * diy;
    if (din == 0.0) continue;
    sum += std::sqrt((dox * dox + doy * doy) / din);
    ++terms;
  }
  // With each later point on top of input point 1 there is no ratio to average, and the result is
  // the tiny scale instead of 0/0.
  return terms ? sum / terms : kZeroScale;
}

}  // namespace

void TRNINI(const int32_t& n, std::span<const double> in, std::span<const double> out,
            const int32_t& type, std::span<double> xerr, std::span<double> yerr, double& scale,
            double& inRms, double& outRms, int32_t& status) {
  if (n < 2 || (type == 2 && n < 4)) fatal("NOT ENOUGH CONTROL (TRNINI)");
  std::size_t np = static_cast<std::size_t>(n);
  if (in.size() < 2 * np || out.size() < 2 * np || xerr.size() < np || yerr.size() < np)
    fatal("Control points outrun their arrays (TRNINI)");

  std::array<double, 8> c{};
  switch (type) {
    case 1: {
      std::array<double, 6> a{};
      // The target points go first and the source points second; the reverse fit further down
      // swaps the two arguments.
      ORIFT1(n, out, in, a, status);
      std::copy(a.begin(), a.end(), c.begin());
      break;
    }
    case 2:
      ORIFT3(n, out, in, c, status);
      break;
    case 3: {
      std::array<double, 4> s{};
      ORIFT2(n, out, in, s, status);
      // The fit gives (a, b, c, d) for X = a x + b y + c, Y = -b x + a y + d. With a = 1.9 and b =
      // -0.1 the stored c0..c3 are 1.9, 0.1, -0.1, 1.9.
      c = {s[0], -s[1], s[1], s[0], s[2], s[3], 0.0, 0.0};
      break;
    }
    default:
      fatal("Invalid TRNTYP (TRNINI)");
  }
  // Leaving before the assignments below keeps the previous transformation current after a
  // singular fit; the residuals, scale and RMS values are then not written.
  if (status != 0) return;
  // Installed before the reverse fit, so a status from that second fit does not undo the new
  // transformation.
  trn.type = type;
  trn.c = c;

  double sum = 0.0;
  for (std::size_t i = 0; i < np; ++i) {
    double X, Y;
    apply(c, type, in[2 * i], in[2 * i + 1], X, Y);
    // Residuals are fitted minus given: a point fitted to x = -1.6 and given as -1.2 has the
    // residual -0.4.
    xerr[i] = X - out[2 * i];
    yerr[i] = Y - out[2 * i + 1];
    sum += xerr[i] * xerr[i] + yerr[i] * yerr[i];
  }
  outRms = std::sqrt(sum / n);

  // The affine scale is the square root of the area factor |c0 c3 - c1 c2|, so scales of 3 and 2
  // give about 2.45, and a reflection still gives a positive scale.
  if (type == 1) scale = nonZero(std::sqrt(std::fabs(c[3] * c[0] - c[2] * c[1])));
  else if (type == 3) scale = nonZero(std::sqrt(c[0] * c[0] + c[2] * c[2]));
  else scale = projectiveScale(n, in, out);

  if (type == 3) {
    // A similarity shrinks lengths equally in every direction when reversed, so dividing by the
    // scale is enough and no second fit is needed.
    inRms = outRms / scale;
  } else {
    std::array<double, 8> r{};
    double det = 0.0;
    if (type == 1) {
      std::array<double, 6> a{};
      ORIFT1(n, in, out, a, status);
      std::copy(a.begin(), a.end(), r.begin());
    } else {
      // The adjugate of the 3 by 3 matrix, laid out in the same order as c. Its common factor
      // cancels in the division by w, so it is not divided out; the constant term of w is
      // therefore det instead of 1.
      r = {c[3] - c[5] * c[7], c[6] * c[5] - c[1], c[4] * c[7] - c[2], c[0] - c[4] * c[6],
           c[5] * c[2] - c[3] * c[4], c[4] * c[1] - c[5] * c[0], c[7] * c[1] - c[3] * c[6],
           c[6] * c[2] - c[7] * c[0]};
      det = c[3] * c[0] - c[1] * c[2];
    }
    sum = 0.0;
    for (std::size_t i = 0; i < np; ++i) {
      double x = out[2 * i], y = out[2 * i + 1];
      double X = r[0] * x + r[2] * y + r[4];
      double Y = r[1] * x + r[3] * y + r[5];
      if (type == 2) {
        double w = det + r[6] * x + r[7] * y;
        X /= w;
        Y /= w;
      }
      double dx = X - in[2 * i], dy = Y - in[2 * i + 1];
      sum += dx * dx + dy * dy;
    }
    inRms = std::sqrt(sum / n);
  }

  // A counterclockwise turn by t has c0 = cos t and c2 = -sin t, hence the minus sign: 0.866 and
  // -0.5 give +30 degrees.
  trn.rotation = -std::atan2(c[2], c[0]) * kDegreesPerRadian;
  // Each scale is the length of the coefficient pair that makes up one output axis: c0, c2 for X
  // and c1, c3 for Y.
  trn.xScale = nonZero(std::sqrt(c[0] * c[0] + c[2] * c[2]));
  trn.yScale = nonZero(std::sqrt(c[3] * c[3] + c[1] * c[1]));
}

void TRNMTX(const int32_t& action, int32_t& type, std::span<double> coef) {
  MESRTN(Field::of("TRNMTX"));
  if (coef.size() < 8) FATAL(Field::of("Invalid coefficient array (TRNMTX)"));
  if (action == 1) {
    type = trn.type;
    std::copy(trn.c.begin(), trn.c.end(), coef.begin());
  } else if (action == 2) {
    if (type < 1 || type > 3) FATAL(Field::of("Invalid TRNTYP (TRNMTX)"));
    // Installing coefficients leaves the rotation and the two scales at their earlier values, and
    // TRNTXT and TRNSIZ go on using those.
    trn.type = type;
    std::copy_n(coef.begin(), 8, trn.c.begin());
  } else {
    FATAL(Field::of("Invalid IACT (TRNMTX)"));
  }
}

void TRNPNT(double& x, double& y) {
  double X, Y;
  apply(trn.c, trn.type, x, y, X, Y);
  x = X;
  y = Y;
}

void TRNPTS(std::span<double> pts, const int32_t& n) {
  if (n <= 0) return;
  // A count larger than the span is cut to the whole pairs it holds.
  std::size_t np = std::min(static_cast<std::size_t>(n), pts.size() / 2);
  for (std::size_t i = 0; i < np; ++i) TRNPNT(pts[2 * i], pts[2 * i + 1]);
}

void TRNBOX(std::span<double> box) {
  if (box.size() < 4) return;
  // The corners are copied first because the loop overwrites the box from its first pass on.
  const double corners[4][2] = {{box[0], box[1]}, {box[0], box[3]}, {box[2], box[1]}, {box[2], box[3]}};
  for (int k = 0; k < 4; ++k) {
    double x = corners[k][0], y = corners[k][1];
    TRNPNT(x, y);
    // The first corner seeds both ends, so nothing of the old box survives into the minimum and
    // maximum.
    if (k == 0) {
      box[0] = box[2] = x;
      box[1] = box[3] = y;
      continue;
    }
    box[0] = std::min(box[0], x);
    box[2] = std::max(box[2], x);
    box[1] = std::min(box[1], y);
    box[3] = std::max(box[3], y);
  }
}

void TRNTXT(double& /*e1*/, double& e2, double& e3, double& e4) {
  e2 += trn.rotation;
  // One zero size leaves both sizes as they are.
  if (e3 != 0.0 && e4 != 0.0) {
    e3 *= trn.xScale;
    e4 *= trn.yScale;
  }
}

void TRNSIZ(double& value) { value *= trn.yScale <= trn.xScale ? trn.yScale : trn.xScale; }

TrnDerived trnDerived() { return TrnDerived{trn.rotation, trn.xScale, trn.yScale}; }

void trnReset() { trn = TrnCoefficients{}; }
GAV_REGISTER_RESET("trncmn", trnReset);

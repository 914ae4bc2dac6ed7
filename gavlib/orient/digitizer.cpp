// The digitizer transformation (dgtcmn): one plane transformation from digitizer to map
// coordinates, set by DGMATX or fitted by DGTRAN. It starts as the identity affine transformation.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gavlib/orient/orient.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
// The coefficients are stored by column: X = c0 x + c2 y + c4 and Y = c1 x + c3 y + c5, with c6
// and c7 in the projective denominator. Code that fills or inverts them must keep this order.
struct DgtCommon {
  std::array<double, 8> c{1, 0, 0, 1, 0, 0, 0, 0};
  int32_t kind = kTrnAffine;
  DgPointReader reader = nullptr;
};
DgtCommon& dgtcmn() {
  static DgtCommon s;
  return s;
}

void apply(const std::array<double, 8>& c, int32_t kind, double x, double y, double& X,
           double& Y) {
  X = c[0] * x + c[2] * y + c[4];
  Y = c[1] * x + c[3] * y + c[5];
  if (kind == kTrnProjective) {
    // The denominator's constant term is fixed at 1, which is why eight coefficients are enough.
    // The other kinds never look at c6 and c7.
    double w = c[6] * x + c[7] * y + 1.0;
    X /= w;
    Y /= w;
  }
}

// Fits the kind into eight coefficients; false on a zero pivot.
bool fit(int32_t n, std::span<const double> to, std::span<const double> from, int32_t kind,
         std::array<double, 8>& c) {
  int32_t st = 0;
  // The affine fit writes six values only, so the last two must be zeroed here.
  c.fill(0.0);
  if (kind == kTrnAffine) {
    ORIFT1(n, to, from, std::span<double>(c.data(), 6), st);
  } else if (kind == kTrnProjective) {
    ORIFT3(n, to, from, std::span<double>(c.data(), 8), st);
  } else {
    double s[4];
    ORIFT2(n, to, from, s, st);
    // The similarity has four unknowns, spread over the common layout as X = s0 x + s1 y + s2 and
    // Y = -s1 x + s0 y + s3. Rotation and scale share s0 and s1, so shapes are kept.
    c = {s[0], -s[1], s[1], s[0], s[2], s[3], 0, 0};
  }
  return st == 0;
}

double dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The distance of each transformed `from` point to its `to` point, and their root mean square.
double residualsOf(const std::array<double, 8>& c, int32_t kind, std::span<const double> from,
                   std::span<const double> to, std::size_t np, std::span<double> out) {
  double sum = 0.0;
  for (std::size_t k = 0; k < np; ++k) {
    double x, y;
    apply(c, kind, from[2 * k], from[2 * k + 1], x, y);
    out[k] = dist(x, y, to[2 * k], to[2 * k + 1]);
    sum += out[k] * out[k];
  }
  // Needs np of at least 1; DGTRAN turns away an empty point list before it gets here.
  return std::sqrt(sum / static_cast<double>(np));
}
}  // namespace

void dgtReset() {
  // The reader is a connection made by the program, not part of the transformation, so it survives
  // the reset.
  DgPointReader keep = dgtcmn().reader;
  dgtcmn() = DgtCommon{};
  dgtcmn().reader = keep;
}
GAV_REGISTER_RESET("dgtcmn", dgtReset);

void dgSetPointReader(DgPointReader reader) { dgtcmn().reader = reader; }

void DGMATX(const int32_t& operation, int32_t& kind, std::span<double> coef) {
  auto& s = dgtcmn();
  if (operation == 1) {
    if (kind < 1 || kind > 3) {
      MESRTN("DGMATX");
      FATAL("Invalid TRNTYP (DGMATX)");
    }
    // A shorter span replaces only the leading coefficients and the rest keep their values. Six
    // are enough for the kinds other than projective.
    std::copy_n(coef.begin(), std::min<std::size_t>(8, coef.size()), s.c.begin());
    s.kind = kind;
  } else if (operation == 2) {
    std::copy_n(s.c.begin(), std::min<std::size_t>(8, coef.size()), coef.begin());
    kind = s.kind;
  }
}

void dgToMap(const double& x, const double& y, double& X, double& Y) {
  apply(dgtcmn().c, dgtcmn().kind, x, y, X, Y);
}

void dgReadToMap(double& X, double& Y, int32_t& key) {
  // Without a reader the key stays -2 and X and Y are not touched.
  key = -2;
  if (!dgtcmn().reader) return;
  double x = 0, y = 0;
  dgtcmn().reader(x, y, key);
  dgToMap(x, y, X, Y);
}

// Fits digitizer to map and makes the result the current transformation, then measures the errors
// in both directions: residuals in map units, inverseResiduals in digitizer units. Status tells
// only whether the forward fit succeeded.
void DGTRAN(const int32_t& n, std::span<const double> map, std::span<const double> dig,
            const int32_t& kind, double& scale, double& inverseRms, double& rms,
            std::span<double> inverseResiduals, std::span<double> residuals, int32_t& status) {
  if (kind < 1 || kind > 3) {
    MESRTN("DGTRAN");
    FATAL("Invalid TRNTYP (DGTRAN)");
  }
  std::size_t np = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (np == 0 || map.size() < 2 * np || dig.size() < 2 * np || residuals.size() < np ||
      inverseResiduals.size() < np) {
    status = -1;
    return;
  }
  // The fit goes into a local array, so a failure leaves the current transformation as it was.
  std::array<double, 8> c{};
  if (!fit(n, map, dig, kind, c)) {
    status = -1;
    return;
  }
  auto& s = dgtcmn();
  s.c = c;
  s.kind = kind;
  status = 0;

  rms = residualsOf(c, kind, dig, map, np, residuals);

  if (kind == kTrnAffine || kind == kTrnSimilarity) {
    // The affine scale is the root of the area factor: c0 = 2 and c3 = 8 with no cross terms give
    // sqrt(16) = 4. The similarity scale is the length of (c0, c2), so 3 and 4 give 5.
    scale = kind == kTrnAffine ? std::sqrt(std::fabs(c[0] * c[3] - c[1] * c[2]))
                               : std::sqrt(c[0] * c[0] + c[2] * c[2]);
    // The similarity branch below divides by the scale, so it must not be 0.
    if (scale == 0.0) scale = 1e-36;
  } else {
    // Mean ratio of map to digitizer distances from the first point; a digitizer point on top
    // of the first one has no ratio and is left out rather than making the scale infinite.
    double total = 0.0;
    int used = 0;
    for (std::size_t k = 1; k < np; ++k) {
      double dd = std::pow(dig[2 * k] - dig[0], 2) + std::pow(dig[2 * k + 1] - dig[1], 2);
      double dm = std::pow(map[2 * k] - map[0], 2) + std::pow(map[2 * k + 1] - map[1], 2);
      if (dd == 0.0) continue;
      // The squared distances are divided before the root is taken: points 1 apart on the
      // digitizer and 10 apart on the map give sqrt(100 / 1) = 10.
      total += std::sqrt(dm / dd);
      ++used;
    }
    scale = used > 0 ? total / used : 1e-36;
  }

  if (kind == kTrnSimilarity) {
    // A similarity stretches every direction alike, so map errors convert by one division: a
    // residual of 10 at scale 5 is 2 digitizer units. The other kinds need a reverse
    // transformation.
    inverseRms = rms / scale;
    for (std::size_t k = 0; k < np; ++k) inverseResiduals[k] = residuals[k] / scale;
    return;
  }
  std::array<double, 8> r{};
  int32_t rkind = kind;
  if (kind == kTrnAffine) {
    // The point lists are swapped for a reverse fit of its own, not an inversion of c. If it
    // fails, the inverse errors are reported as 0 while the forward result and status 0 stand.
    if (!fit(n, dig, map, kTrnAffine, r)) {
      inverseRms = 0.0;
      std::fill_n(inverseResiduals.begin(), np, 0.0);
      return;
    }
  } else {
    // The adjugate of [[c0 c2 c4] [c1 c3 c5] [c6 c7 1]], scaled so that its last entry is 1.
    double m00 = c[0], m01 = c[2], m02 = c[4], m10 = c[1], m11 = c[3], m12 = c[5];
    double m20 = c[6], m21 = c[7], m22 = 1.0;
    double a00 = m11 * m22 - m12 * m21, a01 = m02 * m21 - m01 * m22, a02 = m01 * m12 - m02 * m11;
    double a10 = m12 * m20 - m10 * m22, a11 = m00 * m22 - m02 * m20, a12 = m02 * m10 - m00 * m12;
    double a20 = m10 * m21 - m11 * m20, a21 = m01 * m20 - m00 * m21, a22 = m00 * m11 - m01 * m10;
    // This entry is the divisor below; at 0 the inverse cannot be scaled to a last entry of 1.
    if (a22 == 0.0) {
      inverseRms = 0.0;
      std::fill_n(inverseResiduals.begin(), np, 0.0);
      return;
    }
    // The entries go in by column to suit apply. For c0 = 2, c3 = 4 and the rest 0, a00 = 4, a11 =
    // 2 and a22 = 8, giving 0.5 and 0.25.
    r = {a00 / a22, a10 / a22, a01 / a22, a11 / a22, a02 / a22, a12 / a22, a20 / a22, a21 / a22};
  }
  inverseRms = residualsOf(r, rkind, map, dig, np, inverseResiduals);
}

// Leaves its output and status as the caller set them.
void DUMTRN(std::span<const double>, std::span<double>, int32_t&) {}

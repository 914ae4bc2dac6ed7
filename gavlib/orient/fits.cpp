// Least-squares fits of plane transformations to control points by their normal equations.
// The solver makes no row exchanges: only an exactly zero pivot fails, as callers expect.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gavlib/orient/orient.h"

namespace {
// Turns control points into transformation coefficients in three forms. The affine and similarity
// fits share one path: check the sizes, shift both sets to their first points, try the identity or
// a uniform scale, otherwise fill a Normal and let solve replace its right-hand sides with the
// answer, then undo the shift. The projective fit takes the raw coordinates straight to solve. No
// state is kept between calls, and coef is written after the last step that can fail, so a status
// of -1 leaves it as it was.
constexpr double kTol = 1e-13;
constexpr int kMaxN = 8;

// Normal equations of up to eight unknowns with up to two right-hand sides.
struct Normal {
  int n;
  int m;
  std::array<std::array<double, kMaxN>, kMaxN> a{};
  // Indexed by unknown, then by right-hand side: after solve, b[2][1] is the third unknown of the
  // second system.
  std::array<std::array<double, 2>, kMaxN> b{};
};

// Gaussian elimination without row exchanges; the right-hand sides become the solution.
bool solve(Normal& s) {
  // Entries below the diagonal are not cleared, because the back substitution does not read them.
  // With rows (2, 1 | 5) and (1, 3 | 10) the factor is 0.5, the second row becomes 2.5 | 7.5, and
  // going back gives 3 and then (5 - 3) / 2 = 1. After a false return s is half reduced and must
  // be dropped.
  for (int k = 0; k < s.n; ++k) {
    double piv = s.a[k][k];
    if (piv == 0.0) return false;
    for (int i = k + 1; i < s.n; ++i) {
      if (s.a[i][k] == 0.0) continue;
      double f = s.a[i][k] / piv;
      for (int j = k + 1; j < s.n; ++j) s.a[i][j] -= f * s.a[k][j];
      for (int r = 0; r < s.m; ++r) s.b[i][r] -= f * s.b[k][r];
    }
  }
  // Runs from the last unknown upwards, since b[j] for j > k must already hold solutions.
  for (int k = s.n - 1; k >= 0; --k) {
    for (int r = 0; r < s.m; ++r) {
      double v = s.b[k][r];
      for (int j = k + 1; j < s.n; ++j) v -= s.a[k][j] * s.b[j][r];
      s.b[k][r] = v / s.a[k][k];
    }
  }
  return true;
}

// The tolerance is relative to the larger value, so it shrinks to nothing near zero: 0 matches 0,
// but 0 and 1e-20 differ.
bool closeRel(double a, double b) {
  return std::fabs(a - b) <= kTol * std::max(std::fabs(a), std::fabs(b));
}

// The two point sets shifted so that their first points lie at the origin.
struct Shifted {
  std::vector<double> from, to;
  double x1 = 0, y1 = 0, X1 = 0, Y1 = 0;
};

// Needs n > 0 and 2n values in both spans, which validSets checks beforehand. The first points are
// kept so that the caller can move the constant terms back.
Shifted shift(int n, std::span<const double> to, std::span<const double> from) {
  Shifted s;
  s.x1 = from[0];
  s.y1 = from[1];
  s.X1 = to[0];
  s.Y1 = to[1];
  s.from.resize(2 * static_cast<std::size_t>(n));
  s.to.resize(2 * static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    s.from[2 * k] = from[2 * k] - s.x1;
    s.from[2 * k + 1] = from[2 * k + 1] - s.y1;
    s.to[2 * k] = to[2 * k] - s.X1;
    s.to[2 * k + 1] = to[2 * k + 1] - s.Y1;
  }
  return s;
}

// The special cases of the shifted sets: the identity (scale 1) or a uniform scale s.
bool uniformScale(const Shifted& s, double& scale) {
  bool same = true;
  // Sets that differ by a shift alone end here. With n = 1 both shifted sets are (0, 0), so a
  // single point gives a pure translation.
  for (std::size_t i = 0; i < s.from.size() && same; ++i) same = closeRel(s.to[i], s.from[i]);
  if (same) {
    scale = 1.0;
    return true;
  }
  // The ratio is taken at the largest coordinate, where rounding weighs least. For shifted points
  // (4, -3), (-5, 1) going to (8, -6), (-10, 2) that is -5, so the scale is -10 / -5 = 2 and the
  // other values must agree with it.
  std::size_t big = 0;
  double bigAbs = 0.0;
  for (std::size_t i = 0; i < s.from.size(); ++i) {
    if (std::fabs(s.from[i]) > bigAbs) {
      bigAbs = std::fabs(s.from[i]);
      big = i;
    }
  }
  // The from-points coincide while the to-points do not, so there is no ratio; the general fit
  // then meets a zero pivot.
  if (bigAbs == 0.0) return false;
  double f = s.to[big] / s.from[big];
  for (std::size_t i = 0; i < s.from.size(); ++i) {
    double F = s.from[i], T = s.to[i];
    // Zero against zero counts as agreement, but a value on one side alone rules a scale out.
    // These two limits are absolute, in coordinate units.
    bool bigF = std::fabs(F) > kTol, bigT = std::fabs(T) > kTol;
    if (bigF && bigT) {
      if (std::fabs(f * F - T) > kTol * std::fabs(T)) return false;
    } else if (bigF != bigT) {
      return false;
    }
  }
  scale = f;
  return true;
}

bool validSets(int32_t n, std::span<const double> to, std::span<const double> from) {
  std::size_t need = 2 * static_cast<std::size_t>(n);
  return n > 0 && to.size() >= need && from.size() >= need;
}
}  // namespace

void ORIFT1(const int32_t& n, std::span<const double> to, std::span<const double> from,
            std::span<double> coef, int32_t& status) {
  if (!validSets(n, to, from) || coef.size() < 6) {
    status = -1;
    return;
  }
  Shifted s = shift(n, to, from);
  double c[6] = {1, 0, 0, 1, 0, 0};
  double scale = 1.0;
  if (uniformScale(s, scale)) {
    c[0] = c[3] = scale;
  } else {
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, sX = 0, sY = 0;
    double sxX = 0, syX = 0, sxY = 0, syY = 0;
    for (int k = 0; k < n; ++k) {
      double x = s.from[2 * k], y = s.from[2 * k + 1], X = s.to[2 * k], Y = s.to[2 * k + 1];
      sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y, sX += X, sY += Y;
      sxX += x * X, syX += y * X, sxY += x * Y, syY += y * Y;
    }
    // X and Y depend on the same 1, x and y, so one matrix serves both right-hand sides. The
    // unknowns stand in the order constant, x factor, y factor, which is why b[0] goes to c[4] and
    // c[5] below.
    Normal ne{3, 2};
    ne.a[0] = {static_cast<double>(n), sx, sy};
    ne.a[1] = {sx, sxx, sxy};
    ne.a[2] = {sy, sxy, syy};
    ne.b[0] = {sX, sY};
    ne.b[1] = {sxX, sxY};
    ne.b[2] = {syX, syY};
    if (!solve(ne)) {
      status = -1;
      return;
    }
    c[4] = ne.b[0][0], c[0] = ne.b[1][0], c[2] = ne.b[2][0];
    c[5] = ne.b[0][1], c[1] = ne.b[1][1], c[3] = ne.b[2][1];
  }
  c[4] = c[4] - c[0] * s.x1 - c[2] * s.y1 + s.X1;
  c[5] = c[5] - c[1] * s.x1 - c[3] * s.y1 + s.Y1;
  std::copy_n(c, 6, coef.begin());
  status = 0;
}

void ORIFT2(const int32_t& n, std::span<const double> to, std::span<const double> from,
            std::span<double> coef, int32_t& status) {
  if (!validSets(n, to, from) || coef.size() < 4) {
    status = -1;
    return;
  }
  Shifted s = shift(n, to, from);
  double a = 1.0, b = 0.0, e = 0.0, f = 0.0;
  double scale = 1.0;
  if (uniformScale(s, scale)) {
    a = scale;
  } else {
    double sx = 0, sy = 0, sxx = 0, syy = 0, sX = 0, sY = 0;
    double sxX = 0, syX = 0, sxY = 0, syY = 0;
    for (int k = 0; k < n; ++k) {
      double x = s.from[2 * k], y = s.from[2 * k + 1], X = s.to[2 * k], Y = s.to[2 * k + 1];
      sx += x, sy += y, sxx += x * x, syy += y * y, sX += X, sY += Y;
      sxX += x * X, syX += y * X, sxY += x * Y, syY += y * Y;
    }
    double nn = static_cast<double>(n);
    // a and b occur in both the X and the Y equation, so the two cannot be solved apart as in the
    // affine fit: this is one system in the order a, b, e, f. The -sx entries come from the term
    // -b x in Y.
    Normal ne{4, 1};
    ne.a[0] = {sxx + syy, 0, sx, sy};
    ne.a[1] = {0, sxx + syy, sy, -sx};
    ne.a[2] = {sx, sy, nn, 0};
    ne.a[3] = {sy, -sx, 0, nn};
    ne.b[0][0] = sxX + syY;
    ne.b[1][0] = syX - sxY;
    ne.b[2][0] = sX;
    ne.b[3][0] = sY;
    if (!solve(ne)) {
      status = -1;
      return;
    }
    a = ne.b[0][0], b = ne.b[1][0], e = ne.b[2][0], f = ne.b[3][0];
  }
  // As six coefficients (a, -b, b, a, e, f), moved back to the unshifted frame.
  double c4 = e - a * s.x1 - b * s.y1 + s.X1;
  double c5 = f + b * s.x1 - a * s.y1 + s.Y1;
  coef[0] = a;
  coef[1] = b;
  coef[2] = c4;
  coef[3] = c5;
  status = 0;
}

void ORIFT3(const int32_t& n, std::span<const double> to, std::span<const double> from,
            std::span<double> coef, int32_t& status) {
  if (!validSets(n, to, from) || coef.size() < 8) {
    status = -1;
    return;
  }
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, sX = 0, sY = 0;
  double sxX = 0, syX = 0, sxY = 0, syY = 0;
  double sxxX = 0, sxyX = 0, syyX = 0, sxxY = 0, sxyY = 0, syyY = 0;
  double sxR = 0, syR = 0, sxxR = 0, sxyR = 0, syyR = 0;  // R = X^2 + Y^2
  for (int k = 0; k < n; ++k) {
    double x = from[2 * k], y = from[2 * k + 1], X = to[2 * k], Y = to[2 * k + 1];
    double R = X * X + Y * Y;
    sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y, sX += X, sY += Y;
    sxX += x * X, syX += y * X, sxY += x * Y, syY += y * Y;
    sxxX += x * x * X, sxyX += x * y * X, syyX += y * y * X;
    sxxY += x * x * Y, sxyY += x * y * Y, syyY += y * y * Y;
    sxR += x * R, syR += y * R, sxxR += x * x * R, sxyR += x * y * R, syyR += y * y * R;
  }
  double nn = static_cast<double>(n);
  // Multiplying by the denominator makes the equations linear: c0 x + c2 y + c4 - c6 x X - c7 y X
  // = X, and likewise for Y. What is minimised is therefore the error times the denominator, not
  // the distance in the to-set.
  Normal ne{8, 1};
  ne.a[0] = {sxx, 0, sxy, 0, sx, 0, -sxxX, -sxyX};
  ne.a[1] = {0, sxx, 0, sxy, 0, sx, -sxxY, -sxyY};
  ne.a[2] = {sxy, 0, syy, 0, sy, 0, -sxyX, -syyX};
  ne.a[3] = {0, sxy, 0, syy, 0, sy, -sxyY, -syyY};
  ne.a[4] = {sx, 0, sy, 0, nn, 0, -sxX, -syX};
  ne.a[5] = {0, sx, 0, sy, 0, nn, -sxY, -syY};
  ne.a[6] = {-sxxX, -sxxY, -sxyX, -sxyY, -sxX, -sxY, sxxR, sxyR};
  ne.a[7] = {-sxyX, -sxyY, -syyX, -syyY, -syX, -syY, sxyR, syyR};
  // The last two are negative because c6 and c7 enter with the factors -x X, -x Y and -y X, -y Y;
  // times X and Y and summed, these give -x R and -y R.
  double rhs[8] = {sxX, sxY, syX, syY, sX, sY, -sxR, -syR};
  for (int i = 0; i < 8; ++i) ne.b[i][0] = rhs[i];
  if (!solve(ne)) {
    status = -1;
    return;
  }
  for (int i = 0; i < 8; ++i) coef[i] = ne.b[i][0];
  status = 0;
}

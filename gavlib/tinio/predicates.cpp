// Adaptive exact predicates. The filter bounds are those of the classic analysis of these two
// determinants in double precision (eps = 2^-53): a computed value larger than its bound has
// the sign of the exact value. Below the bound the determinant is recomputed exactly: every
// difference is split into its rounded value and its error (two-sum), every product into its
// rounded value and its error (fused multiply-add), and the terms are summed into a
// non-overlapping expansion, whose largest component has the sign of the whole.
#include "gavlib/tinio/predicates.h"

#include <cmath>
#include <vector>

namespace {
constexpr double kEps = 0x1p-53;
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;
// Far above the rounding error of a difference of two products of rounded terms (8 eps of the
// terms): a value this clear of it is accurate to about 2^-20 of itself.
constexpr double kAccurate = 0x1p-30;

// An exact real as a sum of doubles; after normalise() the components do not overlap and grow
// in magnitude, zeros dropped.
struct Expansion {
  std::vector<double> terms;

  static void twoSum(double a, double b, double& x, double& y) {
    x = a + b;
    double bv = x - a, av = x - bv;
    y = (a - av) + (b - bv);
  }
  // Adds one double to a normalised expansion, keeping it normalised.
  void grow(double b) {
    double q = b;
    std::size_t k = 0;
    for (double e : terms) {
      double sum, err;
      twoSum(q, e, sum, err);
      q = sum;
      if (err != 0) terms[k++] = err;
    }
    terms.resize(k);
    if (q != 0) terms.push_back(q);
  }
  static Expansion of(double v) {
    Expansion e;
    if (v != 0) e.terms.push_back(v);
    return e;
  }
  // a - b exactly, as at most two components.
  static Expansion difference(double a, double b) {
    double x = a - b, bv = a - x, av = x + bv;
    double y = (a - av) + (bv - b);
    Expansion e;
    if (y != 0) e.terms.push_back(y);
    if (x != 0) e.terms.push_back(x);
    return e;
  }
  Expansion operator+(const Expansion& o) const {
    Expansion r = *this;
    for (double t : o.terms) r.grow(t);
    return r;
  }
  Expansion operator-() const {
    Expansion r = *this;
    for (double& t : r.terms) t = -t;
    return r;
  }
  Expansion operator-(const Expansion& o) const { return *this + -o; }
  Expansion operator*(const Expansion& o) const {
    Expansion r;
    for (double a : terms)
      for (double b : o.terms) {
        double p = a * b;
        r.grow(std::fma(a, b, -p));
        r.grow(p);
      }
    return r;
  }
  // The components summed from the smallest up: within a few roundings of the exact value, and
  // of its sign, which is the sign of the largest component.
  double value() const {
    double v = 0;
    for (double t : terms) v += t;
    if (!terms.empty() && (v > 0) != (terms.back() > 0)) return terms.back();
    return v;
  }
};
}  // namespace

double tinOrientExact(const TinPoint& a, const TinPoint& b, const TinPoint& c) {
  Expansion acx = Expansion::difference(a.x, c.x), acy = Expansion::difference(a.y, c.y);
  Expansion bcx = Expansion::difference(b.x, c.x), bcy = Expansion::difference(b.y, c.y);
  return (acx * bcy - acy * bcx).value();
}

double tinOrient(const TinPoint& a, const TinPoint& b, const TinPoint& c) {
  const double left = (a.x - c.x) * (b.y - c.y), right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right;
  double sum;
  if (left > 0) {
    if (right <= 0) return det;
    sum = left + right;
  } else if (left < 0) {
    if (right >= 0) return det;
    sum = -left - right;
  } else {
    return det;
  }
  const double bound = kOrientBound * sum;
  if (det >= bound || -det >= bound) return det;
  return tinOrientExact(a, b, c);
}

double tinInCircleExact(const TinPoint& a, const TinPoint& b, const TinPoint& c, const TinPoint& d) {
  Expansion adx = Expansion::difference(a.x, d.x), ady = Expansion::difference(a.y, d.y);
  Expansion bdx = Expansion::difference(b.x, d.x), bdy = Expansion::difference(b.y, d.y);
  Expansion cdx = Expansion::difference(c.x, d.x), cdy = Expansion::difference(c.y, d.y);
  Expansion alift = adx * adx + ady * ady;
  Expansion blift = bdx * bdx + bdy * bdy;
  Expansion clift = cdx * cdx + cdy * cdy;
  Expansion det = alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) +
                  clift * (adx * bdy - bdx * ady);
  return det.value();
}

double tinInCircle(const TinPoint& a, const TinPoint& b, const TinPoint& c, const TinPoint& d) {
  const double adx = a.x - d.x, bdx = b.x - d.x, cdx = c.x - d.x;
  const double ady = a.y - d.y, bdy = b.y - d.y, cdy = c.y - d.y;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy, alift = adx * adx + ady * ady;
  const double cdxady = cdx * ady, adxcdy = adx * cdy, blift = bdx * bdx + bdy * bdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady, clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = kInCircleBound * permanent;
  if (det > bound || -det > bound) return det;
  return tinInCircleExact(a, b, c, d);
}

double tinTriangleDeterminant(const TinPoint& a, const TinPoint& b, const TinPoint& d) {
  const double left = (d.x - a.x) * (b.y - d.y), right = (b.x - d.x) * (d.y - a.y);
  const double det = left - right;
  if (std::fabs(det) > kAccurate * (std::fabs(left) + std::fabs(right))) return det;
  return tinOrientExact(a, d, b);
}

double tinWalkWeight(const TinVec2& e, const TinPoint& v, const TinPoint& t, const TinPoint& o,
                     const TinPoint& p, double det) {
  const double left = e.x * (t.y - v.y), right = e.y * (t.x - v.x);
  const double w = left - right;
  if (std::fabs(w) > kAccurate * (std::fabs(left) + std::fabs(right))) return w;
  return tinOrientExact(o, p, t) / det;
}

// The exact stages of the adaptive predicates (the filters are inline in predicates.h). Below a
// filter's bound the determinant is recomputed exactly: every
// difference is split into its rounded value and its error (two-sum), every product into its
// rounded value and its error (fused multiply-add), and the terms are summed into a
// non-overlapping expansion, whose largest component has the sign of the whole.
#include "gavlib/tinio/predicates.h"

#include <cmath>
#include <vector>

namespace {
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

// Orientation and in-circle tests whose sign is exact for every input: a floating-point filter
// answers when its result is clear of the rounding-error bound, and exact expansion arithmetic
// (sums and products kept as lists of non-overlapping doubles) decides the rest. The value
// returned has the exact sign; its magnitude is the filter's approximation or, after the exact
// stage, the exact value rounded to within a few units of its last place.
#pragma once
#include "gavlib/tinio/tin.h"

#include <cmath>

// The same tests evaluated exactly, without the filter (for tests of the filter, and the
// filtered tests' slow paths).
double tinOrientExact(const TinPoint& a, const TinPoint& b, const TinPoint& c);
double tinInCircleExact(const TinPoint& a, const TinPoint& b, const TinPoint& c, const TinPoint& d);

// The filters stand in the callers' hot loops, inline; the exact stages are called only below
// the bounds. The bounds are those of the classic analysis of these two determinants in double
// precision (eps = 2^-53): a computed value larger than its bound has the sign of the exact value.
namespace tinpred {
constexpr double kEps = 0x1p-53;
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;
// Far above the rounding error of a difference of two products of rounded terms (8 eps of the
// terms): a value this clear of it is accurate to about 2^-20 of itself.
constexpr double kAccurate = 0x1p-30;
}  // namespace tinpred

// (b - a) x (c - a): positive when a, b, c turn counter-clockwise, 0 when they are collinear.
inline double tinOrient(const TinPoint& a, const TinPoint& b, const TinPoint& c) {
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
  const double bound = tinpred::kOrientBound * sum;
  if (det >= bound || -det >= bound) return det;
  return tinOrientExact(a, b, c);
}
// Positive when d lies inside the circle through a, b, c (taken counter-clockwise), negative
// outside, 0 on it.
inline double tinInCircle(const TinPoint& a, const TinPoint& b, const TinPoint& c, const TinPoint& d) {
  const double adx = a.x - d.x, bdx = b.x - d.x, cdx = c.x - d.x;
  const double ady = a.y - d.y, bdy = b.y - d.y, cdy = c.y - d.y;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy, alift = adx * adx + ady * ady;
  const double cdxady = cdx * ady, adxcdy = adx * cdy, blift = bdx * bdx + bdy * bdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady, clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = tinpred::kInCircleBound * permanent;
  if (det > bound || -det > bound) return det;
  return tinInCircleExact(a, b, c, d);
}
// The determinant D of a clockwise triangle (a, b, d) as the walk computes it: the rounded
// value where it is accurate to about 1e-6 of itself, else the exact one (so that a thin
// triangle keeps its sign and its size).
inline double tinTriangleDeterminant(const TinPoint& a, const TinPoint& b, const TinPoint& d) {
  const double left = (d.x - a.x) * (b.y - d.y), right = (b.x - d.x) * (d.y - a.y);
  const double det = left - right;
  if (std::fabs(det) > tinpred::kAccurate * (std::fabs(left) + std::fabs(right))) return det;
  return tinOrientExact(a, d, b);
}
// A barycentric weight of the walk, e x (t - v) with e an edge vector already divided by the
// triangle's determinant det: the rounded value where it is accurate, else the exact
// orientation of (o, p, t), which equals e x (t - v) times det, over det.
inline double tinWalkWeight(const TinVec2& e, const TinPoint& v, const TinPoint& t, const TinPoint& o,
                            const TinPoint& p, double det) {
  const double left = e.x * (t.y - v.y), right = e.y * (t.x - v.x);
  const double w = left - right;
  if (std::fabs(w) > tinpred::kAccurate * (std::fabs(left) + std::fabs(right))) return w;
  return tinOrientExact(o, p, t) / det;
}

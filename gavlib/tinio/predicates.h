// Orientation and in-circle tests whose sign is exact for every input: a floating-point filter
// answers when its result is clear of the rounding-error bound, and exact expansion arithmetic
// (sums and products kept as lists of non-overlapping doubles) decides the rest. The value
// returned has the exact sign; its magnitude is the filter's approximation or, after the exact
// stage, the exact value rounded to within a few units of its last place.
#pragma once
#include "gavlib/tinio/tin.h"

// (b - a) x (c - a): positive when a, b, c turn counter-clockwise, 0 when they are collinear.
double tinOrient(const TinPoint& a, const TinPoint& b, const TinPoint& c);
// Positive when d lies inside the circle through a, b, c (taken counter-clockwise), negative
// outside, 0 on it.
double tinInCircle(const TinPoint& a, const TinPoint& b, const TinPoint& c, const TinPoint& d);
// The same tests evaluated exactly, without the filter (for tests of the filter).
double tinOrientExact(const TinPoint& a, const TinPoint& b, const TinPoint& c);
double tinInCircleExact(const TinPoint& a, const TinPoint& b, const TinPoint& c, const TinPoint& d);
// The determinant D of a clockwise triangle (a, b, d) as the walk computes it: the rounded
// value where it is accurate to about 1e-6 of itself, else the exact one (so that a thin
// triangle keeps its sign and its size).
double tinTriangleDeterminant(const TinPoint& a, const TinPoint& b, const TinPoint& d);
// A barycentric weight of the walk, e x (t - v) with e an edge vector already divided by the
// triangle's determinant det: the rounded value where it is accurate, else the exact
// orientation of (o, p, t), which equals e x (t - v) times det, over det.
double tinWalkWeight(const TinVec2& e, const TinPoint& v, const TinPoint& t, const TinPoint& o,
                     const TinPoint& p, double det);

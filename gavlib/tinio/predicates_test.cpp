// The exact orientation and in-circle tests against integer arithmetic on points of a fine
// grid, chosen nearly collinear and nearly cocircular so that the rounded determinants are
// noise and the exact stage decides.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <random>
#include <vector>

#include "gavlib/tinio/predicates.h"

namespace {
int sign(double v) { return (v > 0) - (v < 0); }
int sign(__int128 v) { return (v > 0) - (v < 0); }
}  // namespace

TEST(TinPredicates, OrientationHasTheExactSignOfNearlyCollinearPoints) {
  // Coordinates are whole multiples of 2^-20 below 2^30: the determinant in those units fits in
  // 128 bits, while its products need more than a double's 53 bits.
  std::mt19937_64 rng(1);
  std::uniform_int_distribution<int64_t> coord(-(int64_t(1) << 45), int64_t(1) << 45);
  std::uniform_int_distribution<int64_t> nudge(-2, 2);
  std::uniform_real_distribution<double> along(-3, 3);
  const double unit = 0x1p-20;
  int decidedExactly = 0;
  for (int i = 0; i < 200000; ++i) {
    int64_t ax = coord(rng), ay = coord(rng), bx = coord(rng) / 64, by = coord(rng) / 64;
    double t = along(rng);  // c on the line a + t (b - a), moved by a unit or two
    int64_t cx = ax + std::llround(t * double(bx - ax)) + nudge(rng);
    int64_t cy = ay + std::llround(t * double(by - ay)) + nudge(rng);
    __int128 exact = __int128(bx - ax) * (cy - ay) - __int128(by - ay) * (cx - ax);
    TinPoint a{double(ax) * unit, double(ay) * unit}, b{double(bx) * unit, double(by) * unit},
        c{double(cx) * unit, double(cy) * unit};
    double rounded = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (sign(rounded) != sign(exact)) ++decidedExactly;
    ASSERT_EQ(sign(tinOrient(a, b, c)), sign(exact)) << i;
    ASSERT_EQ(sign(tinOrientExact(a, b, c)), sign(exact)) << i;
    ASSERT_EQ(sign(tinOrient(b, c, a)), sign(exact)) << i;
  }
  EXPECT_GT(decidedExactly, 50);  // the cases are hard: rounding alone gets some wrong
}

TEST(TinPredicates, InCircleHasTheExactSignOfNearlyCocircularPoints) {
  // Whole multiples of 2^-10 below 2^16: the determinant fits in 128 bits. Four of the 48
  // lattice points of the circle x^2 + y^2 = 5525, scaled and moved, the last one nudged by a
  // unit or not at all: exactly cocircular or nearly so.
  std::vector<std::array<int64_t, 2>> lattice;
  for (int64_t x = -74; x <= 74; ++x)
    for (int64_t y = -74; y <= 74; ++y)
      if (x * x + y * y == 5525) lattice.push_back({x, y});
  ASSERT_EQ(lattice.size(), 48u);
  std::mt19937_64 rng(2);
  std::uniform_int_distribution<std::size_t> pick(0, lattice.size() - 1);
  std::uniform_int_distribution<int64_t> centre(-(int64_t(1) << 24), int64_t(1) << 24),
      scale(1000, 20000), nudge(-1, 1);
  const double unit = 0x1p-10;
  int decidedExactly = 0;
  for (int i = 0; i < 200000; ++i) {
    int64_t ox = centre(rng), oy = centre(rng), f = scale(rng);
    int64_t p[4][2];
    for (auto& q : p) {
      const auto& l = lattice[pick(rng)];
      q[0] = ox + f * l[0], q[1] = oy + f * l[1];
    }
    p[3][0] += nudge(rng), p[3][1] += nudge(rng);
    // a, b, c counter-clockwise
    auto orient = [&](int i0, int i1, int i2) {
      return __int128(p[i1][0] - p[i0][0]) * (p[i2][1] - p[i0][1]) -
             __int128(p[i1][1] - p[i0][1]) * (p[i2][0] - p[i0][0]);
    };
    if (orient(0, 1, 2) == 0) continue;
    if (orient(0, 1, 2) < 0) std::swap(p[1], p[2]);
    __int128 d[3][2];
    for (int k = 0; k < 3; ++k) d[k][0] = p[k][0] - p[3][0], d[k][1] = p[k][1] - p[3][1];
    auto lift = [&](int k) { return d[k][0] * d[k][0] + d[k][1] * d[k][1]; };
    auto cr = [&](int j, int k) { return d[j][0] * d[k][1] - d[k][0] * d[j][1]; };
    __int128 exact = lift(0) * cr(1, 2) + lift(1) * cr(2, 0) + lift(2) * cr(0, 1);
    TinPoint q[4];
    for (int k = 0; k < 4; ++k) q[k] = {double(p[k][0]) * unit, double(p[k][1]) * unit};
    auto sq = [](TinPoint u, TinPoint v) { return (u.x - v.x) * (u.x - v.x) + (u.y - v.y) * (u.y - v.y); };
    auto cx = [](TinPoint u, TinPoint v, TinPoint w) {
      return (u.x - w.x) * (v.y - w.y) - (v.x - w.x) * (u.y - w.y);
    };
    double rounded = sq(q[0], q[3]) * cx(q[1], q[2], q[3]) + sq(q[1], q[3]) * cx(q[2], q[0], q[3]) +
                     sq(q[2], q[3]) * cx(q[0], q[1], q[3]);
    if (sign(rounded) != sign(exact)) ++decidedExactly;
    ASSERT_EQ(sign(tinInCircle(q[0], q[1], q[2], q[3])), sign(exact)) << i;
    ASSERT_EQ(sign(tinInCircleExact(q[0], q[1], q[2], q[3])), sign(exact)) << i;
    ASSERT_EQ(sign(tinInCircle(q[1], q[2], q[0], q[3])), sign(exact)) << i;
  }
  EXPECT_GT(decidedExactly, 1000);
}

// A clear case is answered by the filter with the rounded value itself; a thin triangle's
// determinant keeps its sign and its size.
TEST(TinPredicates, ClearCasesKeepTheRoundedValueAndThinTrianglesTheirSize) {
  TinPoint a{0, 0}, b{0, 1}, d{1, 0};
  EXPECT_EQ(tinTriangleDeterminant(a, b, d), tinDeterminant(a, b, d));
  EXPECT_EQ(tinOrient(a, d, b), 1.0);
  EXPECT_GT(tinInCircle({0, 0}, {1, 0}, {0, 1}, {0.5, 0.5}), 0);
  EXPECT_LT(tinInCircle({0, 0}, {1, 0}, {0, 1}, {2, 2}), 0);
  EXPECT_EQ(tinInCircle({0, 0}, {1, 0}, {1, 1}, {0, 1}), 0);  // a square's corners
  // Three nodes of the line y = 1.3 x + 11.3 at whole x: the rounded determinant is noise, the
  // exact one is 3.126388037344441e-13 (rational arithmetic).
  TinPoint v1{116, 169.5193076751772}, v2{94, 140.91930767517721}, v3{149, 212.41930767517721};
  EXPECT_NEAR(tinTriangleDeterminant(v1, v2, v3), 3.126388037344441e-13, 1e-27);
}

// Fits against point sets whose transformation is known, and the digitizer transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gavlib/orient/orient.h"
#include "tests/support/gavtest.h"

namespace {
using Pts = std::vector<double>;

// Checks the fits by going backwards: points are put through known coefficients, and the fit must
// bring those coefficients back. Some sets are chosen to take the identity or uniform-scale
// shortcut, others to reach the solver or to give it a zero pivot. The digitizer tests set, copy
// out, apply and refit one transformation that outlives a single call, so their fixture resets it
// around each test.
const Pts kSquare = {0, 0, 10, 0, 10, 10, 0, 10};

// Applies c0..c7 (projective when asked) to every point.
Pts transform(const Pts& p, const double c[8], bool projective) {
  // p must hold whole x, y pairs, since p[i + 1] is read unchecked. c is in the order c0..c7, so
  // the x factors of X and Y are c[0] and c[1], not c[0] and c[2].
  Pts out;
  for (std::size_t i = 0; i < p.size(); i += 2) {
    double x = p[i], y = p[i + 1];
    double w = projective ? c[6] * x + c[7] * y + 1 : 1;
    out.push_back((c[0] * x + c[2] * y + c[4]) / w);
    out.push_back((c[1] * x + c[3] * y + c[5]) / w);
  }
  return out;
}

// The expected values stand in the order c0..c5, as ORIFT1 writes them.
struct AffineCase {
  const char* name;
  Pts from, to;
  double expect[6];
};

TEST(Orift1, KnownSets) {
  Pts from = {3, 4, 7, 1, -2, 5, 6, 8};
  // 0.6 and 0.8 serve as cosine and sine, since 0.36 + 0.64 = 1. The point (3, 4) goes to 1.8 -
  // 3.2 + 100 = 98.6 and 2.4 + 2.4 - 50 = -45.2.
  const double rot[8] = {0.6, 0.8, -0.8, 0.6, 100, -50, 0, 0};
  const double aff[8] = {1.5, -0.25, 0.5, 2.0, 7, 9, 0, 0};
  const double move[8] = {1, 0, 0, 1, 5, 6, 0, 0};
  const AffineCase cases[] = {
      {"identical", from, from, {1, 0, 0, 1, 0, 0}},
      // Scale 2 about the first point (3, 4): X = 2x - 3, Y = 2y - 4.
      {"scale by 2", from, {3, 4, 11, -2, -7, 6, 9, 12}, {2, 0, 0, 2, -3, -4}},
      {"rotation", from, transform(from, rot, false), {0.6, 0.8, -0.8, 0.6, 100, -50}},
      {"general affine", from, transform(from, aff, false), {1.5, -0.25, 0.5, 2.0, 7, 9}},
      {"translation only", from, transform(from, move, false), {1, 0, 0, 1, 5, 6}},
  };
  // The identical, scaled and translated sets take the shortcut; the rotation and the general
  // affine set go through the normal equations.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pts keepFrom = c.from, keepTo = c.to;
    // The fill value and the status 99 make an output that was not written show up as a failure.
    double got[6] = {-9, -9, -9, -9, -9, -9};
    int32_t st = 99;
    int32_t n = static_cast<int32_t>(c.from.size() / 2);
    ORIFT1(n, c.to, c.from, got, st);
    ASSERT_EQ(st, 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], c.expect[i], 1e-9) << "c" << i;
    EXPECT_EQ(keepFrom, c.from);
    EXPECT_EQ(keepTo, c.to);
  }
}

// Equality without a tolerance is right here because the shortcut does no elimination: with whole
// numbers the ratio -10 / -5 and the shift back -2 * 3 + 3 are exact, and the cross terms stay the
// literal 0.
TEST(Orift1, SpecialCasesAreExact) {
  Pts from = {3, 4, 7, 1, -2, 5};
  double got[6];
  int32_t st = -5, n = 3;
  ORIFT1(n, from, from, got, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(got[0], 1.0);
  EXPECT_EQ(got[1], 0.0);
  EXPECT_EQ(got[4], 0.0);
  Pts to = {3, 4, 11, -2, -7, 6};
  ORIFT1(n, to, from, got, st);
  EXPECT_EQ(got[0], 2.0);
  EXPECT_EQ(got[3], 2.0);
  EXPECT_EQ(got[2], 0.0);
  EXPECT_EQ(got[4], -3.0);
  EXPECT_EQ(got[5], -4.0);
}

TEST(Orift, ZeroPivotLeavesCoefficients) {
  // Coinciding points give zero pivots by different ways: ORIFT1 meets sxx = 0 at the second
  // pivot, ORIFT2 has sxx + syy = 0 at the first, and ORIFT3, which does not shift, gets 100 - 100
  // = 0 at the third.
  Pts from = {5, 5, 5, 5, 5, 5, 5, 5};
  Pts to = {0, 0, 1, 0, 1, 1, 0, 1};
  int32_t n = 4, st = 0;
  double c6[6] = {7, 7, 7, 7, 7, 7};
  ORIFT1(n, to, from, c6, st);
  EXPECT_EQ(st, -1);
  for (double v : c6) EXPECT_EQ(v, 7.0);
  double c4[4] = {7, 7, 7, 7};
  ORIFT2(n, to, from, c4, st);
  EXPECT_EQ(st, -1);
  for (double v : c4) EXPECT_EQ(v, 7.0);
  double c8[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  ORIFT3(n, to, from, c8, st);
  EXPECT_EQ(st, -1);
  for (double v : c8) EXPECT_EQ(v, 7.0);
  // Collinear points on the x axis: the y column of the normal equations is all zero.
  Pts line = {0, 0, 1, 0, 2, 0, 3, 0};
  // The pivots are 4, then 14 - 6 * 6 / 4 = 5, then 0.
  ORIFT1(n, to, line, c6, st);
  EXPECT_EQ(st, -1);
}

TEST(Orift2, RotatedScaledSquare) {
  // X = a x + b y + e, Y = -b x + a y + f with a = 2 cos 30, b = 2 sin 30.
  double a = 2 * std::cos(M_PI / 6), b = 2 * std::sin(M_PI / 6);
  // The similarity written as affine coefficients, with b negated in c1. The corner (10, 0) goes
  // to about 17.32 + 40 = 57.32 and -10 - 30 = -40.
  const double c[8] = {a, -b, b, a, 40, -30, 0, 0};
  Pts to = transform(kSquare, c, false);
  int32_t n = 4, st = 1;
  double got[4];
  ORIFT2(n, to, kSquare, got, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(got[0], a, 1e-12);
  EXPECT_NEAR(got[1], b, 1e-12);
  EXPECT_NEAR(got[2], 40, 1e-9);
  EXPECT_NEAR(got[3], -30, 1e-9);
  // A scale by 3 about the first point takes the special case: a = 3, b = 0.
  Pts from = {1, 1, 4, 2, 2, 5};
  // Relative to (1, 1) the points (3, 1) and (1, 4) become (9, 3) and (3, 12). The largest
  // coordinate gives 12 / 4 = 3, and the constants are -3 * 1 + 1 = -2.
  Pts scaled = {1, 1, 10, 4, 4, 13};
  n = 3;
  ORIFT2(n, scaled, from, got, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(got[0], 3.0);
  EXPECT_EQ(got[1], 0.0);
  EXPECT_EQ(got[2], -2.0);
  EXPECT_EQ(got[3], -2.0);
}

TEST(Orift3, RotatedSquareAndTrueProjective) {
  double a = 2 * std::cos(M_PI / 6), b = 2 * std::sin(M_PI / 6);
  const double sim[8] = {a, -b, b, a, 40, -30, 0, 0};
  int32_t n = 4, st = 1;
  double got[8];
  // Four points give eight equations for eight unknowns, so the fit passes through them and c6 and
  // c7 must come out as zero. The temporary vector behind the span lives until the call has
  // returned.
  ORIFT3(n, transform(kSquare, sim, false), kSquare, got, st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], sim[i], 1e-9) << "c" << i;
  EXPECT_NEAR(got[6], 0.0, 1e-12);
  EXPECT_NEAR(got[7], 0.0, 1e-12);

  const double proj[8] = {1.2, 0.1, -0.2, 0.9, 3, 4, 0.01, -0.02};
  // Six points give twelve equations for eight unknowns. The denominator stays well above zero on
  // them, with 1 - 0.2 = 0.8 at (0, 10) as the smallest.
  Pts from = {0, 0, 10, 0, 10, 10, 0, 10, 5, 3, 2, 8};
  n = 6;
  ORIFT3(n, transform(from, proj, true), from, got, st);
  ASSERT_EQ(st, 0);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], proj[i], 1e-9) << "c" << i;
}

// The transformation and the point reader both outlast a test, so both are put back; otherwise the
// outcome would depend on the order of the tests.
class Digitizer : public ::testing::Test {
 protected:
  void SetUp() override { dgtReset(); }
  void TearDown() override {
    dgSetPointReader(nullptr);
    dgtReset();
  }
};

TEST_F(Digitizer, StartsAsIdentityAndSetsAndReads) {
  double c[8];
  int32_t kind = 0, op = 2;
  DGMATX(op, kind, c);
  EXPECT_EQ(kind, 1);
  const double id[8] = {1, 0, 0, 1, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c[i], id[i]);

  // For (2, 3) the denominator is 0.5 * 2 + 0 * 3 + 1 = 2.
  double p[8] = {2, 0, 0, 2, 1, 1, 0.5, 0};
  op = 1;
  kind = 2;
  DGMATX(op, kind, p);
  double X, Y;
  dgToMap(2.0, 3.0, X, Y);  // (5, 7) divided by 2
  EXPECT_DOUBLE_EQ(X, 2.5);
  EXPECT_DOUBLE_EQ(Y, 3.5);
  kind = 1;
  DGMATX(op, kind, p);  // the same coefficients as affine: no division
  dgToMap(2.0, 3.0, X, Y);
  EXPECT_DOUBLE_EQ(X, 5.0);
  op = 7;
  // Operation 1 would end in FATAL with this kind, so its coming back unchanged shows that
  // operation 7 does not look at it.
  kind = 99;
  DGMATX(op, kind, c);  // other operations do nothing
  EXPECT_EQ(kind, 99);
}

TEST_F(Digitizer, InvalidKindIsFatal) {
  MessageCapture cap;
  double c[8] = {};
  // 4 is the first value above the valid kinds 1..3.
  int32_t op = 1, kind = 4;
  EXPECT_EQ(endCode([&] { DGMATX(op, kind, c); }), 0);
  EXPECT_TRUE(cap.has("Invalid TRNTYP (DGMATX)"));
  cap.clear();
  Pts p = {0, 0, 1, 1};
  double r[2], ir[2], s, irms, rms;
  int32_t n = 2, st;
  EXPECT_EQ(endCode([&] { DGTRAN(n, p, p, kind, s, irms, rms, ir, r, st); }), 0);
  EXPECT_TRUE(cap.has("Invalid TRNTYP (DGTRAN)"));
}

TEST_F(Digitizer, FitGivesResidualsScaleAndInverse) {
  // Affine fit of an exact scale by 3 with a shift: residuals 0, scale 3.
  Pts dig = {0, 0, 1, 0, 1, 1, 0, 1};
  Pts map = {10, 20, 13, 20, 13, 23, 10, 23};
  double r[4], ir[4], scale, irms, rms;
  int32_t n = 4, kind = 1, st = 5;
  DGTRAN(n, map, dig, kind, scale, irms, rms, ir, r, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(scale, 3.0, 1e-12);
  EXPECT_NEAR(rms, 0.0, 1e-12);
  EXPECT_NEAR(irms, 0.0, 1e-12);
  double X, Y;
  dgToMap(0.5, 0.5, X, Y);
  EXPECT_NEAR(X, 11.5, 1e-12);
  EXPECT_NEAR(Y, 21.5, 1e-12);

  // A map point moved by 0.4 along x: the affine least squares spreads it as +-0.1 in x.
  map[2] += 0.4;
  DGTRAN(n, map, dig, kind, scale, irms, rms, ir, r, st);
  ASSERT_EQ(st, 0);
  for (double v : r) EXPECT_NEAR(v, 0.1, 1e-12);
  EXPECT_NEAR(rms, 0.1, 1e-12);
  EXPECT_GT(irms, 0.0);

  // Similarity: scale sqrt(a^2 + b^2), inverse RMS = RMS / scale.
  kind = 3;
  DGTRAN(n, map, dig, kind, scale, irms, rms, ir, r, st);
  ASSERT_EQ(st, 0);
  // The moved point raises a to 3.1 and makes b -0.1, so the scale is about 3.102.
  EXPECT_GT(scale, 3.0);
  EXPECT_NEAR(irms, rms / scale, 1e-15);

  // Projective on an exact projective set: inverse through the adjugate comes back exactly.
  const double proj[8] = {1.2, 0.1, -0.2, 0.9, 3, 4, 0.01, -0.02};
  Pts d = {0, 0, 10, 0, 10, 10, 0, 10, 5, 3};
  Pts m = transform(d, proj, true);
  double r5[5], ir5[5];
  n = 5;
  kind = 2;
  DGTRAN(n, m, d, kind, scale, irms, rms, ir5, r5, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(rms, 0.0, 1e-9);
  EXPECT_NEAR(irms, 0.0, 1e-9);
  EXPECT_GT(scale, 0.5);
  double c[8];
  int32_t op = 2;
  // Copying the transformation out shows that DGTRAN has installed the fit, kind included.
  DGMATX(op, kind, c);
  EXPECT_EQ(kind, 2);
  EXPECT_NEAR(c[6], 0.01, 1e-9);
}

TEST_F(Digitizer, FailedFitKeepsTransformation) {
  // The digitizer points coincide but the map points do not, so the fit fails, and the identity
  // set by the fixture must still be in force.
  Pts dig = {1, 1, 1, 1, 1, 1};
  Pts map = {0, 0, 5, 0, 0, 5};
  double r[3], ir[3], scale, irms, rms;
  int32_t n = 3, kind = 1, st = 0;
  DGTRAN(n, map, dig, kind, scale, irms, rms, ir, r, st);
  EXPECT_EQ(st, -1);
  double X, Y;
  dgToMap(4.0, 5.0, X, Y);
  EXPECT_EQ(X, 4.0);
  EXPECT_EQ(Y, 5.0);
}

TEST_F(Digitizer, ReadToMapUsesTheReader) {
  double X = 7, Y = 8;
  int32_t key = 0;
  dgReadToMap(X, Y, key);
  EXPECT_EQ(key, -2);
  EXPECT_EQ(X, 7.0);
  // The lambda captures nothing, which lets it convert to the plain function pointer
  // DgPointReader. Its raw point (1, 2) becomes (101, 202), and its key is passed on.
  dgSetPointReader([](double& x, double& y, int32_t& k) {
    x = 1;
    y = 2;
    k = 3;
  });
  double c[8] = {1, 0, 0, 1, 100, 200, 0, 0};
  int32_t op = 1, kind = 1;
  DGMATX(op, kind, c);
  dgReadToMap(X, Y, key);
  EXPECT_EQ(key, 3);
  EXPECT_EQ(X, 101.0);
  EXPECT_EQ(Y, 202.0);
}

// The status 17 and the values in out are arbitrary marks that must survive the call.
TEST(Dumtrn, ChangesNothing) {
  double in[6] = {1, 2, 3, 4, 5, 6};
  double out[6] = {1, 0, 0, 0, 1, 0};
  int32_t st = 17;
  DUMTRN(in, out, st);
  EXPECT_EQ(st, 17);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[1], 0.0);
}
}  // namespace

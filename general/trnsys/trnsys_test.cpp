/*
 * Tests the fitting and use of the current transformation against known coefficients and values
 * worked by hand. Most cases build output points from chosen coefficients, fit them through a
 * helper that also reads the installed coefficients back, and compare these with the starting
 * values. Others check residuals and RMS values, singular fits, fatal messages, and the mapping of
 * points, boxes, label values and lengths. The transformation is shared by the whole process, so
 * most tests reset it first, and within a test each successful fit replaces the one before it.
 */
#include "general/trnsys/trnsys.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "tests/support/gavtest.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Fit {
  // Neither 0 nor -1, so a status that was never set cannot pass for a result.
  int32_t status = 99;
  double scale = 0, inRms = 0, outRms = 0;
  std::vector<double> xerr, yerr;
  std::array<double, 8> c{};
  int32_t type = 0;
};

Fit fit(const std::vector<double>& in, const std::vector<double>& out, int32_t type) {
  Fit f;
  int32_t n = static_cast<int32_t>(in.size() / 2);
  f.xerr.assign(in.size() / 2, 0.0);
  f.yerr.assign(in.size() / 2, 0.0);
  TRNINI(n, in, out, type, f.xerr, f.yerr, f.scale, f.inRms, f.outRms, f.status);
  // Reads back what is current after the call. When the fit fails, these are the type and
  // coefficients of the earlier transformation, which the singular test depends on.
  TRNMTX(1, f.type, f.c);
  return f;
}

// Works out the expected points separately from the tested code, so that a mistake in the mapping
// there is not repeated here.
std::vector<double> mapped(const std::vector<double>& in, const std::array<double, 8>& c, bool projective) {
  std::vector<double> out(in.size());
  for (std::size_t i = 0; i < in.size(); i += 2) {
    double x = in[i], y = in[i + 1];
    double w = projective ? c[6] * x + c[7] * y + 1.0 : 1.0;
    out[i] = (c[0] * x + c[2] * y + c[4]) / w;
    out[i + 1] = (c[1] * x + c[3] * y + c[5]) / w;
  }
  return out;
}

const std::vector<double> kSquare = {0, 0, 100, 0, 100, 100, 0, 100};

}  // namespace

TEST(Trnsys, FitsGiveCoefficientsRmsAndDerivedValues) {
  trnReset();
  const double th = 30.0 * kPi / 180.0, co = std::cos(th), si = std::sin(th);
  // Turns by 30 degrees counterclockwise and then shifts by (500, 700): X = 0.866 x - 0.5 y + 500.
  const std::array<double, 8> rot = {co, si, -si, co, 500, 700, 0, 0};
  const std::array<double, 8> mirror = {-1, 0, 0, 1, 50, 0, 0, 0};
  const std::array<double, 8> persp = {2, 0.5, 0.3, 1.5, 10, 20, 0.001, 0.0005};
  struct Case {
    const char* name;
    int32_t type;
    std::vector<double> in, out;
    std::array<double, 8> want;
    double rotation, xScale, yScale, scale;
  } cases[] = {
      {"pure rotation by 30 degrees", 1, kSquare, mapped(kSquare, rot, false), rot, 30.0, 1, 1, 1},
      {"reflection in the y axis", 1, kSquare, mapped(kSquare, mirror, false), mirror, 180.0, 1, 1, 1},
      {"rotation as a similarity", 3, kSquare, mapped(kSquare, rot, false), rot, 30.0, 1, 1, 1},
      {"projective from four points", 2, kSquare, mapped(kSquare, persp, true), persp,
       -std::atan2(0.3, 2.0) * 57.29577951, std::sqrt(4.09), std::sqrt(2.5), 0.0},
  };
  for (const auto& c : cases) {
    Fit f = fit(c.in, c.out, c.type);
    ASSERT_EQ(f.status, 0) << c.name;
    EXPECT_EQ(f.type, c.type) << c.name;
    // The tolerance grows with the wanted value: about 1e-9 for a zero coefficient and 7e-7 for
    // the shift of 700.
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(f.c[k], c.want[k], 1e-9 * (1 + std::fabs(c.want[k]))) << c.name << " c" << k;
    EXPECT_NEAR(f.outRms, 0.0, 1e-9) << c.name;
    EXPECT_NEAR(f.inRms, 0.0, 1e-9) << c.name;
    TrnDerived d = trnDerived();
    // Signs are dropped because a half turn may come out as +180 or -180, depending on the sign of
    // a c2 that is zero up to rounding.
    EXPECT_NEAR(std::fabs(d.rotation), std::fabs(c.rotation), 1e-7) << c.name;
    EXPECT_NEAR(d.xScale, c.xScale, 1e-9) << c.name;
    EXPECT_NEAR(d.yScale, c.yScale, 1e-9) << c.name;
    // The 0.0 in the projective row of the table is not compared; the expected scale is worked out
    // from the points below.
    if (c.type != 2) {
      EXPECT_NEAR(f.scale, c.scale, 1e-9) << c.name;
    } else {
      // Mean ratio of the distances from point 1: output over input, points 2 to 4.
      double r = 0;
      for (int i = 1; i < 4; ++i) {
        double dox = c.out[0] - c.out[2 * i], doy = c.out[1] - c.out[2 * i + 1];
        double dix = c.in[0] - c.in[2 * i], diy = c.in[1] - c.in[2 * i + 1];
        r += std::sqrt((dox * dox + doy * doy) / (dix * dix + diy * diy));
      }
      EXPECT_NEAR(f.scale, r / 3, 1e-9) << c.name;
    }
  }
}

TEST(Trnsys, SimilarityWithResidualsWorkedByHand) {
  trnReset();
  // The square (+-1, +-1) scaled by 2, the first output point moved by 0.8 in x.
  std::vector<double> in = {-1, -1, 1, -1, 1, 1, -1, 1};
  std::vector<double> out = {-1.2, -2, 2, -2, 2, 2, -2, 2};
  Fit f = fit(in, out, 3);
  ASSERT_EQ(f.status, 0);
  // a = 1.9, b = -0.1, c = 0.2, d = 0, stored as (a, -b, b, a, c, d).
  const double want[8] = {1.9, 0.1, -0.1, 1.9, 0.2, 0.0, 0.0, 0.0};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(f.c[k], want[k], 1e-12) << "c" << k;
  // Point 1 is fitted to (-1.6, -2) against (-1.2, -2), which gives (-0.4, 0). Point 2 is fitted
  // to (2.2, -1.8) against (2, -2), which gives (0.2, 0.2).
  const double wx[4] = {-0.4, 0.2, 0.0, 0.2}, wy[4] = {0.0, 0.2, 0.0, -0.2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.xerr[i], wx[i], 1e-12) << i;
    EXPECT_NEAR(f.yerr[i], wy[i], 1e-12) << i;
  }
  // The squared residuals add up to 0.32, and over four points the mean is 0.08.
  EXPECT_NEAR(f.outRms, std::sqrt(0.08), 1e-12);
  EXPECT_NEAR(f.scale, std::sqrt(3.62), 1e-12);
  EXPECT_NEAR(f.inRms, std::sqrt(0.08) / std::sqrt(3.62), 1e-12);
  EXPECT_NEAR(trnDerived().rotation, std::atan2(0.1, 1.9) * 57.29577951, 1e-12);
}

TEST(Trnsys, AffineInputRmsComesFromTheReverseFit) {
  trnReset();
  std::vector<double> in = {0, 0, 10, 0, 10, 10, 0, 10, 5, 5};
  // The centre point is 0.5 too far in x. Since it lies at the mean of the inputs, the fit just
  // shifts by 0.1: the corners are off by 0.1 and the centre by -0.4, an output RMS of 0.2.
  std::vector<double> out = {1000, 2000, 1020, 2000, 1020, 2020, 1000, 2020, 1010.5, 2010};
  Fit f = fit(in, out, 1);
  ASSERT_EQ(f.status, 0);
  EXPECT_GT(f.outRms, 0.0);
  // Scale 2 each way: the reverse residuals are about half the forward ones.
  EXPECT_NEAR(f.scale, 2.0, 1e-3);
  EXPECT_NEAR(f.inRms, f.outRms / 2.0, 1e-3);
  double sum = 0;
  for (int i = 0; i < 5; ++i) sum += f.xerr[i] * f.xerr[i] + f.yerr[i] * f.yerr[i];
  EXPECT_NEAR(f.outRms, std::sqrt(sum / 5), 1e-12);
}

TEST(Trnsys, SingularFitReturnsItsStatusAndKeepsTheCurrentTransformation) {
  trnReset();
  Fit before = fit(kSquare, mapped(kSquare, {2, 0, 0, 2, 5, 5, 0, 0}, false), 1);
  ASSERT_EQ(before.status, 0);
  // Four copies of one point fix neither a direction nor a scale.
  std::vector<double> same = {3, 3, 3, 3, 3, 3, 3, 3};
  for (int32_t type : {1, 3}) {
    Fit f = fit(same, kSquare, type);
    EXPECT_EQ(f.status, -1) << type;
    // Type 1 is expected after the similarity attempt too, because the affine fit made beforehand
    // must still be installed.
    EXPECT_EQ(f.type, 1) << type;
    EXPECT_EQ(f.c, before.c) << type;
  }
}

TEST(Trnsys, TooFewPointsOrABadTypeEndTheCommand) {
  struct Case {
    int32_t n, type;
    const char* message;
  } cases[] = {
      {1, 1, "NOT ENOUGH CONTROL (TRNINI)"},
      {3, 2, "NOT ENOUGH CONTROL (TRNINI)"},
      {4, 4, "Invalid TRNTYP (TRNINI)"},
  };
  for (const auto& c : cases) {
    MessageCapture cap;
    // Room for four points, so the case with n = 4 passes the count and array checks and reaches
    // the check of the type.
    std::vector<double> pts(8, 1.0), e(4);
    // Left unset, since each of these calls ends before it writes its results.
    double s, a, b;
    int32_t st;
    EXPECT_EQ(endCode([&] { TRNINI(c.n, pts, pts, c.type, e, e, s, a, b, st); }), 0);
    EXPECT_TRUE(cap.has(c.message)) << c.message;
    EXPECT_EQ(cap.lines().back().first, Severity::Fatal);
  }
  MessageCapture cap;
  std::array<double, 8> co{};
  int32_t t = 4;
  EXPECT_EQ(endCode([&] { TRNMTX(2, t, co); }), 0);
  EXPECT_TRUE(cap.has("Invalid TRNTYP (TRNMTX)"));
  // A valid type, so the action alone can cause the next message.
  t = 1;
  EXPECT_EQ(endCode([&] { TRNMTX(3, t, co); }), 0);
  EXPECT_TRUE(cap.has("Invalid IACT (TRNMTX)"));
}

TEST(Trnsys, PointTransformsInvertEachOther) {
  trnReset();
  const std::array<double, 8> persp = {2, 0.5, 0.3, 1.5, 10, 20, 0.001, 0.0005};
  for (int32_t type : {1, 2}) {
    std::vector<double> in = {0, 0, 100, 0, 100, 100, 0, 100, 40, 60};
    std::vector<double> out = type == 1 ? mapped(in, {1.5, 0.2, -0.3, 1.2, 300, 400, 0, 0}, false)
                                        : mapped(in, persp, true);
    out[8] += 0.01;  // not exact, so the fits are least squares
    std::vector<double> pts = {12.5, 87.25, 99, 1, 50, 50};
    std::vector<double> orig = pts;
    fit(in, out, type);
    TRNPTS(pts, 3);
    // The way back is a second fit with the points swapped, which replaces the first. Two
    // least-squares fits are not exact inverses, hence the wide tolerance of 0.05.
    fit(out, in, type);
    for (int i = 0; i < 3; ++i) TRNPNT(pts[2 * i], pts[2 * i + 1]);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(pts[k], orig[k], 0.05) << type;
  }
  // The installed transformation and its own algebraic inverse do invert to rounding.
  std::array<double, 8> c = {1.5, 0.2, -0.3, 1.2, 300, 400, 0, 0};
  double det = c[0] * c[3] - c[1] * c[2];
  // Inverts the 2 by 2 part with det = 1.86 and maps the shift back through it, so that the second
  // call undoes the first.
  std::array<double, 8> inv = {c[3] / det, -c[1] / det, -c[2] / det, c[0] / det,
                               (c[2] * c[5] - c[3] * c[4]) / det, (c[1] * c[4] - c[0] * c[5]) / det, 0, 0};
  int32_t t = 1;
  double x = 123.456, y = -78.9;
  TRNMTX(2, t, c);
  TRNPNT(x, y);
  TRNMTX(2, t, inv);
  TRNPNT(x, y);
  EXPECT_NEAR(x, 123.456, 1e-10);
  EXPECT_NEAR(y, -78.9, 1e-10);
  std::vector<double> none = {1, 2};
  TRNPTS(none, 0);
  EXPECT_EQ(none, (std::vector<double>{1, 2}));
}

TEST(Trnsys, BoxesLabelValuesAndLengths) {
  trnReset();
  const double s = std::sqrt(0.5);
  std::vector<double> in = {0, 0, 1, 0, 0, 1};
  std::vector<double> out = {0, 0, s, s, -s, s};  // turned by 45 degrees
  ASSERT_EQ(fit(in, out, 1).status, 0);
  std::array<double, 4> box = {0, 0, 1, 1};
  // The corners go to (0, 0), (-s, s), (s, s) and (0, 2s), so the box becomes (-s, 0, s, 2s).
  TRNBOX(box);
  EXPECT_NEAR(box[0], -s, 1e-12);
  EXPECT_NEAR(box[1], 0, 1e-12);
  EXPECT_NEAR(box[2], s, 1e-12);
  EXPECT_NEAR(box[3], 2 * s, 1e-12);

  double e1 = 7, e2 = 10, e3 = 2, e4 = 3;
  TRNTXT(e1, e2, e3, e4);
  EXPECT_EQ(e1, 7);
  // The turn of 45 degrees is added to the 10 already there; a pure turn leaves the sizes alone.
  EXPECT_NEAR(e2, 55, 1e-6);
  EXPECT_NEAR(e3, 2, 1e-9);
  EXPECT_NEAR(e4, 3, 1e-9);

  // Scales 3 in x and 2 in y: label sizes scale each way, a length by the smaller.
  std::vector<double> out2 = {0, 0, 3, 0, 0, 2};
  ASSERT_EQ(fit(in, out2, 1).status, 0);
  e2 = 0, e3 = 1, e4 = 1;
  TRNTXT(e1, e2, e3, e4);
  EXPECT_NEAR(e3, 3, 1e-9);
  EXPECT_NEAR(e4, 2, 1e-9);
  // With e3 zero, e4 must stay 5 although the y scale is 2.
  e3 = 0, e4 = 5;
  TRNTXT(e1, e2, e3, e4);
  EXPECT_EQ(e3, 0);
  EXPECT_EQ(e4, 5);
  double len = 10;
  TRNSIZ(len);
  // The smaller scale is 2, so 10 becomes 20 and not 30.
  EXPECT_NEAR(len, 20, 1e-9);

  // Every output x the same: c0 = c2 = 0, the x scale is stored as 1.0E-36 and lengths vanish.
  // The reverse fit from those points is singular, and that is the status returned.
  std::vector<double> flat = {5, 0, 5, 3, 5, 0};
  Fit f = fit(in, flat, 1);
  EXPECT_EQ(f.status, -1);
  EXPECT_EQ(trnDerived().xScale, 1.0E-36);
  len = 4;
  TRNSIZ(len);
  EXPECT_NEAR(len, 4.0E-36, 1e-45);
}

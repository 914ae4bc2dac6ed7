// Element geometry on elements made by the design-file builder: arc point counts and their
// refinement, ellipses, joining, cell rotation, text justification and curves.
#include <gtest/gtest.h>

#include <cmath>

#include "app/igdscore/igdscore.h"
#include "app/igdsimport/igdsimport.h"
#include "tests/igds/dgnbuild.h"

namespace {

using namespace dgnfix;

// Loads one element into the reader's buffer as IGDSELM leaves it, with 1 UOR per master unit.
void load(const DesignFile& d, const Element& e) {
  igdsReset();
  igdsrd.dim2 = d.threeD() ? 0 : 1;
  Words w = d.encode(e);
  igdsrd.buf.fill(0);
  std::copy(w.begin(), w.end(), igdsrd.buf.begin());
  igdsrd.follow = w[1];
  igdsrd.type = (w[0] >> 8) & 0x7F;
  igdsrd.uorPerMaster = 1.0;
}

TEST(Geometry, ArcPointCounts) {
  DesignFile d;
  struct Case {
    double radius, sweep;
    int32_t points;
  } cases[] = {
      {0.5, 0, 362},   // a sweep of 0 is a full circle, one point per degree
      {0.5, 5, 52},    // ten per degree up to 10 degrees
      {0.5, 20, 102},  // five per degree up to 30
      {0.5, 90, 92},
      {100, 90, 162},  // chords over one master unit: 10 points more at a time
      {100000, 360, 499},
  };
  for (const Case& c : cases) {
    load(d, d.arc({0, 0}, c.radius, c.radius, 0, c.sweep));
    int32_t st = -1;
    igdsArc(st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(igdspts.n, c.points) << c.radius << " " << c.sweep;
  }
  load(d, d.arc({100, 200}, 10, 10, 90, -90));
  int32_t st = -1;
  igdsArc(st);
  ASSERT_EQ(st, 0);
  // From 90 degrees clockwise to 0: (100, 210) to (110, 200).
  EXPECT_NEAR(igdspts.xy[0], 100, 1e-6);
  EXPECT_NEAR(igdspts.xy[1], 210, 1e-6);
  EXPECT_NEAR(igdspts.xy[2 * igdspts.n - 2], 110, 1e-6);
  EXPECT_NEAR(igdspts.xy[2 * igdspts.n - 1], 200, 1e-6);
}

TEST(Geometry, EllipseAndCellRotation) {
  DesignFile d;
  load(d, d.ellipse({1000, 2000}, 100, 50, 90));
  int32_t st = -1;
  igdsEllipse(st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(igdspts.n, 361);
  // Rotated a quarter turn: the primary axis points up.
  EXPECT_NEAR(igdspts.xy[0], 1000, 1e-6);
  EXPECT_NEAR(igdspts.xy[1], 2100, 1e-6);
  EXPECT_NEAR(igdspts.xy[720], igdspts.xy[0], 1e-6);
  double scale = 0, angle = 0;
  CELROT(0, 0, 0, 1, scale, angle);
  EXPECT_EQ(scale, 1.0);
  CELROT(std::cos(0.5), -std::sin(0.5), std::sin(0.5), std::cos(0.5), scale, angle);
  EXPECT_NEAR(scale, 1.0, 1e-12);
  EXPECT_NEAR(angle, 0.5 * 57.295779513082195, 1e-9);
}

TEST(Geometry, JoiningAndJustification) {
  igdspts.reset();
  igdspts.xy[0] = 1, igdspts.xy[1] = 1, igdspts.xy[2] = 2, igdspts.xy[3] = 2;
  igdspts.n = 2;
  int32_t st = 0;
  std::array<double, 2> same{1, 1}, other{0, 0};
  VTXPRE(same, st);
  EXPECT_EQ(igdspts.n, 2);  // equal to the first point: not put in front
  VTXPRE(other, st);
  ASSERT_EQ(igdspts.n, 3);
  EXPECT_EQ(igdspts.xy[0], 0);
  EXPECT_EQ(igdspts.xy[2], 1);
  EXPECT_EQ(igdspts.xy[4], 2);

  struct Case {
    int32_t position;
    double x, y;
  } cases[] = {{1, 0, 0}, {9, 3.5, 1.0}, {3, 3.5, 0}, {5, 1.78, 0.5}, {7, 0, 1.0}, {4, 0, 0.5}};
  for (const Case& c : cases) {
    double jx = 0, jy = 0;
    TXTJUS(0, 0, jx, jy, 4, 0, 1.0, c.position);
    EXPECT_NEAR(jx, c.x, 1e-12) << c.position;
    EXPECT_NEAR(jy, c.y, 1e-12) << c.position;
  }
  const int32_t codes[][2] = {{2, 1}, {8, 2}, {14, 3}, {1, 4}, {7, 5}, {13, 6}, {0, 7}, {6, 8},
                              {12, 9}, {3, 1}};
  for (const auto& c : codes) EXPECT_EQ(JUSTPS(c[0]), c[1]) << c[0];
}

TEST(Geometry, CurvesAreDensified) {
  DesignFile d;
  // Two end-condition points at each end around three control points.
  load(d, d.curve({{0, 0}, {0, 0}, {0, 0}, {1000, 1000}, {2000, 0}, {2000, 0}, {2000, 0}}));
  int32_t st = -1;
  IGDSPTS(28, 3, st);
  ASSERT_EQ(st, 0);
  igdsCurve(st);
  ASSERT_EQ(st, 0);
  EXPECT_GT(igdspts.n, 3);
  EXPECT_EQ(igdspts.xy[0], 0);
  EXPECT_EQ(igdspts.xy[2 * igdspts.n - 2], 2000);
  // Points that run past the element are refused.
  IGDSPTS(28, 40, st);
  EXPECT_EQ(st, -1);
}

}  // namespace

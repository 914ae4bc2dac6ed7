// MEASUR on reference rings: exact areas, perimeters, moments and boxes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "general/polrtn/polrtn.h"
#include "tests/support/gavtest.h"

namespace {
// Holds the six results of one MEASUR call. It is an aggregate, so the tables below can write
// expected values in the order area, length, xmom, ymom, box.
struct Measure {
  double area = 0, length = 0, xmom = 0, ymom = 0;
  std::array<double, 4> box{};
};
Measure measure(const std::vector<double>& xy) {
  Measure m;
  // The point count is half the vector's size, since xy holds x-y pairs.
  MEASUR(int32_t(xy.size() / 2), xy, m.area, m.length, m.xmom, m.ymom, m.box);
  return m;
}

TEST(Measur, ReferenceRings) {
  struct Row {
    const char* name;
    std::vector<double> xy;
    Measure want;
  };
  // First row traced: the top edge gives (10 + 10) * 10 = 200, halved to 100, and the right edge
  // gives the x-moment 10 * (20 * 10 + 100) = 3000. Reversing the ring flips area and moments but
  // not length. For one point the moments are its own coordinates.
  const std::vector<Row> rows{
      {"square clockwise", {0, 0, 0, 10, 10, 10, 10, 0, 0, 0}, {100, 40, 3000, 3000, {0, 0, 10, 10}}},
      {"square anticlockwise", {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, {-100, 40, -3000, -3000, {0, 0, 10, 10}}},
      {"L shape", {0, 0, 0, 20, 10, 20, 10, 10, 20, 10, 20, 0, 0, 0}, {300, 80, 15000, 15000, {0, 0, 20, 20}}},
      {"open line", {1, 1, 4, 5}, {9, 5, -4 * (1 + 4 + 16), 3 * (1 + 5 + 25), {1, 1, 4, 5}}},
      {"one point", {3.5, -2.25}, {0, 0, 3.5, -2.25, {3.5, -2.25, 3.5, -2.25}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Measure m = measure(r.xy);
    // Exact comparison works because the inputs are small integers or binary fractions and the
    // lengths have whole roots, such as 3-4-5 for the open line.
    EXPECT_EQ(m.area, r.want.area);
    EXPECT_EQ(m.length, r.want.length);
    EXPECT_EQ(m.xmom, r.want.xmom);
    EXPECT_EQ(m.ymom, r.want.ymom);
    EXPECT_EQ(m.box, r.want.box);
  }
}

TEST(Measur, RingWithIslandAddsArcByArcToTheCentroid) {
  // The island runs anticlockwise, so its area and moments come off the outer ring's.
  Measure outer = measure({0, 0, 0, 10, 10, 10, 10, 0, 0, 0});
  // Area is -4 and x-moment -120, so the sums are 96 and 2880, and 2880 / (6 * 96) = 5.
  Measure island = measure({4, 4, 6, 4, 6, 6, 4, 6, 4, 4});
  double area = outer.area + island.area, xm = outer.xmom + island.xmom, ym = outer.ymom + island.ymom;
  EXPECT_EQ(area, 96.0);
  EXPECT_EQ(outer.length + island.length, 48.0);
  EXPECT_EQ(xm, 2880.0);
  EXPECT_EQ(xm / (6 * area), 5.0);
  EXPECT_EQ(ym / (6 * area), 5.0);
  // The same ring measured one arc at a time gives the same sums.
  Measure a = measure({0, 0, 0, 10, 10, 10}), b = measure({10, 10, 10, 0, 0, 0});
  // The split puts the whole area, 100, in a and the whole x-moment, 3000, in b.
  EXPECT_EQ(a.area + b.area, outer.area);
  EXPECT_EQ(a.xmom + b.xmom, outer.xmom);
}

TEST(Measur, NoPointsIsFatal) {
  MessageCapture cap;
  std::vector<double> none;
  Measure m;
  // MEASUR checks the count before it reads the first vertex, so the empty vector is not indexed.
  EXPECT_NE(endCode([&] { MEASUR(0, none, m.area, m.length, m.xmom, m.ymom, m.box); }), -1);
  EXPECT_TRUE(cap.has("NPNTS LESS THAN 1 (MEASUR)"));
}
}  // namespace

// Interior points on small coverages built through the feature library: convex, concave, thin,
// with an island, through a vertex, and the retries when the crossing list fills.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/crelab/crelab.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
// A closed ring drawn clockwise, one arc per ring; polygon `inside` on its right.
struct Ring {
  std::vector<double> xy;
  int32_t left, right;
};

class Poldot : public FeatTest {
 protected:
  // Writes the rings as arcs 1..n and polygon 2 (or `poly`) with every ring in its list.
  void build(const std::vector<Ring>& rings, int32_t poly = 2, const std::string& cov = "C") {
    int32_t h = 0, st = 0, rec = 0;
    if (arc_) ARCCLS(arc_);
    if (pal_) PALCLS(pal_);
    CCREAT(Field::of(cov), st);
    ARCCRE(h, Field::of(cov), 2, 1, st);
    ASSERT_EQ(st, 0);
    PalRecord p;
    p.box = {1e300, 1e300, -1e300, -1e300};
    for (std::size_t i = 0; i < rings.size(); ++i) {
      ArcRecord a;
      a.id = int32_t(i + 1);
      a.from = a.to = int32_t(i + 1);
      a.left = rings[i].left;
      a.right = rings[i].right;
      a.xy = rings[i].xy;
      ARCWT(h, rec, a);
      if (i) p.entries.push_back({0, 0, 0});
      p.entries.push_back({int32_t(i + 1), int32_t(i + 1), a.left == poly ? a.right : a.left});
      for (std::size_t v = 0; v < a.xy.size(); v += 2) {
        p.box[0] = std::min(p.box[0], a.xy[v]);
        p.box[1] = std::min(p.box[1], a.xy[v + 1]);
        p.box[2] = std::max(p.box[2], a.xy[v]);
        p.box[3] = std::max(p.box[3], a.xy[v + 1]);
      }
    }
    ARCCLS(h);
    PALCRE(h, Field::of(cov), 1, 1, st);
    PalRecord universe;
    int32_t n = 0;
    PALWT(h, n, universe);
    for (int32_t q = 2; q < poly; ++q) PALWT(h, n, universe);
    PALWT(h, n, p);
    PALCLS(h);
    ARCOPN(arc_, Field::of(cov), 1, 1, st);
    ASSERT_EQ(st, 0);
    PALOPN(pal_, Field::of(cov), 1, 1, st);
    ASSERT_EQ(st, 0);
  }
  int32_t dot(int32_t lines, int32_t capacity, std::array<double, 2>& pt, std::array<double, 2>& cen,
              int32_t poly = 2) {
    std::vector<double> list(static_cast<std::size_t>(capacity));
    int32_t st = 0;
    POLDOT(arc_, pal_, poly, lines, capacity, list, pt, cen, st);
    return st;
  }
  int32_t arc_ = 0, pal_ = 0;
};

// Even-odd test of a point against closed rings.
bool inside(const std::vector<Ring>& rings, double x, double y) {
  bool in = false;
  for (const Ring& r : rings)
    for (std::size_t i = 0; i + 3 < r.xy.size(); i += 2) {
      double xa = r.xy[i], ya = r.xy[i + 1], xb = r.xy[i + 2], yb = r.xy[i + 3];
      if ((ya > y) != (yb > y) && x < xa + (y - ya) * (xb - xa) / (yb - ya)) in = !in;
    }
  return in;
}

// The first of n scan lines over the extent ymin..ymax.
double firstLine(double ymin, double ymax, int n) {
  double d = (ymax - ymin) / (n + 1);
  auto p = [](int b, int e) {
    double r = 1;
    for (int i = 0; i < e; ++i) r *= b;
    return r;
  };
  return ymax - d + d / n - d / p(2, n) + d / p(3, n) - d / p(4, n);
}

const Ring kSquare{{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}, 1, 2};

TEST_F(Poldot, ConvexPolygonTakesTheWidestChordNearestTheCentroid) {
  build({kSquare});
  std::array<double, 2> pt{-1, -1}, cen{};
  EXPECT_EQ(dot(3, 15000, pt, cen), 0);
  EXPECT_EQ(cen, (std::array<double, 2>{5, 5}));
  // three chords of width 10; the middle line lies nearest the centroid
  EXPECT_EQ(pt[0], 5.0);
  EXPECT_EQ(pt[1], firstLine(0, 10, 3) - 2.5);
}

TEST_F(Poldot, ConcaveThinAndIslandPolygonsGetAPointInside) {
  const std::vector<std::vector<Ring>> shapes{
      // a U open at the top
      {{{0, 0, 0, 10, 2, 10, 2, 2, 8, 2, 8, 10, 10, 10, 10, 0, 0, 0}, 1, 2}},
      // a thin sliver
      {{{0, 0, 0, 0.01, 100, 0.02, 100, 0, 0, 0}, 1, 2}},
      // a square with a big island (drawn clockwise, polygon 3 inside it)
      {kSquare, {{1, 1, 1, 9, 9, 9, 9, 1, 1, 1}, 2, 3}},
      // a comb of five teeth hanging down
      {{{0, 0, 0, 10, 10, 10, 10, 0, 9, 0, 9, 8, 7, 8, 7, 0, 5, 0, 5, 8, 3, 8, 3, 0, 1, 0, 1, 8, 0.5, 8, 0.5, 0, 0, 0},
        1, 2}},
  };
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    SCOPED_TRACE(s);
    build(shapes[s], 2, std::string("C").append(std::to_string(s)));
    std::array<double, 2> pt{-1, -1}, cen{};
    EXPECT_EQ(dot(3, 15000, pt, cen), 0);
    EXPECT_TRUE(inside(shapes[s], pt[0], pt[1])) << pt[0] << "," << pt[1];
  }
}

TEST_F(Poldot, ALineThroughAVertexCountsItOnceOrNotAtAll) {
  // One line lies at 9.5: a notch turns there (both segments above: no crossing) and the left
  // side passes through a vertex there (counted once).
  double y = firstLine(0, 12, 1);
  ASSERT_EQ(y, 9.5);
  build({{{0, 0, 0, 9.5, 0, 12, 5, 9.5, 10, 12, 10, 0, 0, 0}, 1, 2}});
  std::vector<double> list(100);
  std::array<double, 2> cen{};
  int32_t count = 0, st = 0;
  BLDGAP(arc_, pal_, 2, 1, 100, list, count, cen, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[1], 0.0);
  EXPECT_EQ(list[3], 10.0);
}

TEST_F(Poldot, AFullCrossingListIsRetriedWithFewerLines) {
  build({kSquare});
  std::array<double, 2> pt{}, cen{};
  // room for five crossings: three lines give six, two lines four
  EXPECT_EQ(dot(3, 10, pt, cen), 0);
  EXPECT_EQ(pt[1], firstLine(0, 10, 2) - 10.0 / 3);
  EXPECT_EQ(dot(3, 1, pt, cen), -1);
  // a comb of 1300 teeth crosses each line 2600 times: 7800 do not fit in 15000 doubles
  std::vector<double> comb{0, 0};
  for (int i = 0; i < 1300; ++i) {
    double x = 2.0 * i;
    comb.insert(comb.end(), {x, 10, x + 1, 10, x + 1, i == 1299 ? 0.0 : 1.0});
    if (i < 1299) comb.insert(comb.end(), {x + 2, 1});
  }
  comb.insert(comb.end(), {0, 0});
  build({{comb, 1, 2}}, 2, "COMB");
  std::vector<double> list(15000);
  int32_t count = 0, st = 0;
  BLDGAP(arc_, pal_, 2, 3, 15000, list, count, cen, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(dot(3, 15000, pt, cen), 0);
  EXPECT_EQ(pt[1], firstLine(0, 10, 2) - 10.0 / 3);  // the lower of two lines, nearer the centroid
}

TEST_F(Poldot, FlatPolygonFallsBackToTheCentroidAndABadPolygonFails) {
  build({{{0, 5, 4, 5, 8, 5, 0, 5}, 1, 2}});
  std::array<double, 2> pt{-1, -1}, cen{-1, -1};
  EXPECT_EQ(dot(3, 15000, pt, cen), 0);
  EXPECT_EQ(pt, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(cen, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(dot(3, 15000, pt, cen, 7), -2);  // no such polygon
}
}  // namespace

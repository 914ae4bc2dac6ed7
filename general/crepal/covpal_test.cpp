// The polygon build on hand-made coverages: PAL, CNT, reference records and boundary.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "general/crepal/crepal.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/recfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Covpal = FeatTest;

// Arc ids are not stored: they follow from the position in the vector, starting at 1. The points
// lie flat in xy as x, y, x, y. Left and right are seen in the direction of travel, so {1, 2, 1,
// 2, {0, 0, 0, 10}} runs upwards with polygon 2 on its right, at x above 0.
struct Arc {
  int32_t from, to, left, right;
  std::vector<double> xy;
};
// A label has two numbers here: id is the user-id, while its record number is its position in the
// vector from 1. The CNT checks expect record numbers and the reference record checks expect
// user-ids.
struct Lab {
  int32_t id, poly;
  double x, y;
};

void makeCoverage(const std::string& cov, const std::vector<Arc>& arcs, const std::vector<Lab>& labs) {
  int32_t st = 0, h = 0, rec = 0;
  CCREAT(Field::of(cov), st);
  ASSERT_EQ(st, 0);
  ARCCRE(h, Field::of(cov), 2, 1, st);
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    ArcRecord a;
    a.id = int32_t(i + 1);
    a.from = arcs[i].from;
    a.to = arcs[i].to;
    a.left = arcs[i].left;
    a.right = arcs[i].right;
    a.xy = arcs[i].xy;
    ARCWT(h, rec, a);
  }
  ARCCLS(h);
  // With no labels the function returns before a label file is created, so coverages BAD and E
  // test the build without one.
  if (labs.empty()) return;
  LABCRE(h, Field::of(cov), 2, 1, st);
  for (const Lab& l : labs) {
    LabelRecord r;
    r.id = l.id;
    r.poly = l.poly;
    r.x = l.x;
    r.y = l.y;
    LABWT(h, rec, r);
  }
  LABCLS(h);
}

struct Prf {
  double area, perimeter;
  int32_t poly, polyLess1, uid;
};
// Reads reference records from 1 upwards until a read fails, so element i belongs to polygon i +
// 1. If the file cannot be opened the result is empty, which the size checks of the callers catch.
std::vector<Prf> readPrf(const std::string& cov) {
  std::vector<Prf> v;
  int32_t h = 0, st = 0;
  IOPEN(h, Field::of(gvExpandName(cov, 12)), 28, 1, st);
  if (st != 0) return v;
  std::array<int32_t, 7> r{};
  for (int32_t i = 1;; ++i) {
    IREAD(h, r, 28, i, st);
    if (st != 0) break;
    Prf p;
    // A record is 28 bytes: two doubles in words 0 to 3, then three integers. The doubles are
    // copied by bytes because the buffer is an array of 32-bit words.
    std::memcpy(&p.area, &r[0], 8);
    std::memcpy(&p.perimeter, &r[2], 8);
    p.poly = r[4], p.polyLess1 = r[5], p.uid = r[6];
    v.push_back(p);
  }
  ICLOSE(h);
  return v;
}

std::vector<PalEntry> pal(int32_t h, int32_t poly, std::array<double, 4>* box = nullptr) {
  PalRecord r;
  int32_t st = 0;
  PALRDR(h, poly, r, st);
  EXPECT_EQ(st, 0);
  if (box) *box = r.box;
  return r.entries;
}

// Polygon 2: a 10 by 10 square with island polygon 3 and a dangling arc; polygon 4: a square
// beside it with 150 labels; polygon 2 has labels of user-ids 7 and 3, polygon 3 none.
TEST_F(Covpal, PolygonsWithAnIslandAnInteriorArcAndManyLabels) {
  std::vector<Arc> arcs{
      {1, 2, 1, 2, {0, 0, 0, 10}},   {2, 3, 1, 2, {0, 10, 10, 10}}, {3, 4, 1, 2, {10, 10, 10, 0}},
      {4, 1, 1, 2, {10, 0, 0, 0}},   {5, 6, 2, 3, {4, 4, 4, 6}},    {6, 7, 2, 3, {4, 6, 6, 6}},
      {7, 8, 2, 3, {6, 6, 6, 4}},    {8, 5, 2, 3, {6, 4, 4, 4}},    {2, 9, 2, 2, {0, 10, 2, 12, 3, 8}},
      {10, 11, 1, 4, {20, 0, 20, 10}}, {11, 12, 1, 4, {20, 10, 30, 10}}, {12, 13, 1, 4, {30, 10, 30, 0}},
      {13, 10, 1, 4, {30, 0, 20, 0}},
  };
  std::vector<Lab> labs{{7, 2, 1, 1}, {3, 2, 2, 2}};
  for (int32_t i = 1; i <= 150; ++i) labs.push_back({i, 4, 25, 5});
  makeCoverage("C", arcs, labs);
  std::vector<int32_t> work(20000);
  COVPAL(Field::of("C"), work, int32_t(work.size()));

  int32_t h = 0, st = 0, n = 0;
  PALOPN(h, Field::of("C"), 1, 1, st);
  ASSERT_EQ(st, 0);
  PALREC(h, n);
  EXPECT_EQ(n, 4);
  std::array<double, 4> box{};
  // An entry is arc, node and neighbouring polygon. A negative arc is walked backwards and the
  // node is where that walk starts: arc 4 runs from node 4 to node 1, so -4 goes with node 1. A
  // zero entry precedes each inner ring, and polygon 1, which has no outer ring, therefore begins
  // with one.
  EXPECT_EQ(pal(h, 1, &box), (std::vector<PalEntry>{{0, 0, 0}, {-4, 1, 2}, {-3, 4, 2}, {-2, 3, 2}, {-1, 2, 2},
                                                     {0, 0, 0}, {-13, 10, 4}, {-12, 13, 4}, {-11, 12, 4}, {-10, 11, 4}}));
  EXPECT_EQ(box, (std::array<double, 4>{0, 0, 30, 10}));
  EXPECT_EQ(pal(h, 2, &box), (std::vector<PalEntry>{{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {0, 0, 0}, {-8, 5, 3},
                                                     {-7, 8, 3}, {-6, 7, 3}, {-5, 6, 3}, {0, 0, 0}, {-9, 9, 2}}));
  EXPECT_EQ(box, (std::array<double, 4>{0, 0, 10, 12}));  // the interior arc widens the box
  EXPECT_EQ(pal(h, 3), (std::vector<PalEntry>{{5, 5, 2}, {6, 6, 2}, {7, 7, 2}, {8, 8, 2}}));
  PALCLS(h);

  CNTOPN(h, Field::of("C"), 1, 1, st);
  CntRecord c;
  CNTRDR(h, 2, c, st);
  EXPECT_EQ(c.x, 5.0);
  EXPECT_EQ(c.y, 5.0);
  EXPECT_EQ(c.labels, (std::vector<int32_t>{1, 2}));
  CNTRDR(h, 3, c, st);
  EXPECT_TRUE(c.labels.empty());
  CNTRDR(h, 4, c, st);
  // Polygon 4 owns label records 3 to 152, and its CNT record keeps the first 100 of them, 3 to
  // 102.
  ASSERT_EQ(c.labels.size(), 100u);
  EXPECT_EQ(c.labels.front(), 3);
  EXPECT_EQ(c.labels.back(), 102);
  CNTCLS(h);

  auto prf = readPrf("C");
  ASSERT_EQ(prf.size(), 4u);
  struct Want {
    double area, perimeter;
    int32_t uid;
  };
  // Polygon 1 has the negative sum of the two outer squares, -(100 + 100), and their perimeters,
  // 40 + 40. Polygon 2 loses the island's area but gains its edge: 100 - 4 = 96 and 40 + 8 = 48.
  // The dangling arc adds to neither. The user-id is the largest among the polygon's labels, and
  // 150 shows that labels beyond the 100 kept in CNT still count.
  const Want want[4] = {{-200, 80, 0}, {96, 48, 7}, {4, 8, 0}, {100, 40, 150}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(prf[std::size_t(i)].area, want[i].area);
    EXPECT_EQ(prf[std::size_t(i)].perimeter, want[i].perimeter);
    EXPECT_EQ(prf[std::size_t(i)].poly, i + 1);
    EXPECT_EQ(prf[std::size_t(i)].polyLess1, i);
    EXPECT_EQ(prf[std::size_t(i)].uid, want[i].uid);
  }
  // The boundary equals the box of polygon 1. The dangling arc has polygon 2 on both sides, so its
  // top at y = 12 widens only the box of polygon 2.
  std::array<double, 4> bnd{};
  BNDGET(Field::of("C"), bnd, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(bnd, (std::array<double, 4>{0, 0, 30, 10}));
  // every scratch file of the build is gone
  for (const auto& e : std::filesystem::directory_iterator(gvCoverageDir("C")))
    EXPECT_EQ(e.path().string().find("pit"), std::string::npos) << e.path();
}

TEST_F(Covpal, ArcsThatDoNotCloseAreBadTopology) {
  std::vector<Arc> arcs{{1, 2, 1, 2, {0, 0, 0, 10}}, {2, 3, 1, 2, {0, 10, 10, 10}}, {3, 4, 1, 2, {10, 10, 10, 0}},
                        {4, 1, 1, 3, {10, 0, 0, 0}}};
  // arc 4 names polygon 3 on its right, so polygon 3's accumulation record exists; arcs 1-3 and 4
  // then do not close polygon 2, which must fail as bad topology
  makeCoverage("BAD", arcs, {});
  std::vector<int32_t> work(60);
  MessageCapture cap;
  // The three arcs of polygon 2 lead from node 1 to node 4, and no arc of that polygon leads back
  // to node 1.
  EXPECT_NE(endCode([&] { COVPAL(Field::of("BAD"), work, 60); }), -1);
  EXPECT_TRUE(cap.has("Bad polygon topology (ARCPAL_new)")) << cap.text();
}

TEST_F(Covpal, LabelsOnlyAndAnEmptyCoverage) {
  std::vector<Arc> arcs{{1, 2, 1, 2, {0, 0, 0, 10}}, {2, 3, 1, 2, {0, 10, 10, 10}}, {3, 4, 1, 2, {10, 10, 10, 0}},
                        {4, 1, 1, 2, {10, 0, 0, 0}}};
  // 110 labels in descending user-id: a work array of 600 words holds 100 statistic records
  // at a time, so the sort merges runs; the polygon's lists take 110 x 4 + 100 words.
  std::vector<Lab> labs;
  // User-ids fall while record numbers rise: record 1 has user-id 110 and record 110 has user-id
  // 1. This lets the checks below tell an order by record from an order by user-id.
  for (int32_t i = 0; i < 110; ++i) labs.push_back({110 - i, 2, 5, 5});
  labs.push_back({0, 3, 50, 50});  // polygon 3: labels only, no arcs
  arcs.push_back({5, 6, 1, 1, {50, 50, 50, 51}});  // an arc of the universe alone makes its record
  makeCoverage("S", arcs, labs);
  std::vector<int32_t> work(600);
  COVPAL(Field::of("S"), work, 600);
  auto prf = readPrf("S");
  ASSERT_EQ(prf.size(), 3u);
  EXPECT_EQ(prf[1].uid, 110);
  // Polygon 3 gets a reference record from its label alone, with the area left at zero.
  EXPECT_EQ(prf[2].area, 0.0);
  int32_t hc = 0, sc = 0;
  CNTOPN(hc, Field::of("S"), 1, 1, sc);
  CntRecord c;
  CNTRDR(hc, 2, c, sc);
  ASSERT_EQ(c.labels.size(), 100u);
  // The kept labels are in record order, 1 to 100, although sorting them by user-id would give the
  // reverse.
  EXPECT_EQ(c.labels.front(), 1);
  EXPECT_EQ(c.labels.back(), 100);
  CNTRDR(hc, 3, c, sc);
  // Without area there is no centroid to compute, and the record holds 0 rather than the label's
  // own x of 50.
  EXPECT_EQ(c.x, 0.0);
  EXPECT_EQ(c.labels, (std::vector<int32_t>{111}));
  CNTCLS(hc);
  {
    MessageCapture cap;
    // By the count above polygon 2 needs 110 x 4 + 100 = 540 words, which fit in 600 but not in
    // 300.
    std::vector<int32_t> small(300);
    EXPECT_NE(endCode([&] { COVPAL(Field::of("S"), small, 300); }), -1);
    EXPECT_TRUE(cap.has("Statistics array limit (POLSCN)")) << cap.text();
  }

  makeCoverage("E", {}, {});
  COVPAL(Field::of("E"), work, 60);
  // The count starts at -1 so that the expected 0 can only come from PALREC. An empty coverage
  // still gets a PAL file that opens, with no records in it.
  int32_t h = 0, st = 0, n = -1;
  PALOPN(h, Field::of("E"), 1, 1, st);
  EXPECT_EQ(st, 0);
  PALREC(h, n);
  EXPECT_EQ(n, 0);
  PALCLS(h);

  MessageCapture cap;
  EXPECT_NE(endCode([&] { COVPAL(Field::of("NONE"), work, 60); }), -1);
  EXPECT_TRUE(cap.has("CANNOT OPEN ARC FILE")) << cap.text();
}
}  // namespace

// PIT scratch table: the merge order of the sorted files, accumulation records, code checks.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "general/crepal/crepal.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Pit = FeatTest;

TEST_F(Pit, SortedRecordsMergeArcsThenLabelsThenStatisticsPerPolygon) {
  int32_t st = 0;
  CCREAT(Field::of("P"), st);
  POLCRE(Field::of("P"));
  std::array<double, 4> box{1, 2, 3, 4};
  // The records are written out of polygon order on purpose, so that the expected sequence below
  // can only come from the sort and the merge.
  PITSTA(2, 9, 9, 0.0);
  PITLAB(2, 5);
  PITARC(5, 7, 1, 2, -1, 1.5, 2.0, 3.0, 4.0, box);  // polygons 3 and 4 get initial records
  PITARC(2, 3, 1, 2, 4, -1.5, 2.0, -3.0, -4.0, box);
  PITLAB(1, 6);
  POLCLS();
  std::vector<int32_t> work(100);
  int32_t code = 0;
  PITOPN(code, Field::of("P"), 1, st);
  ASSERT_EQ(st, 0);
  PITCRE(code, Field::of("P"), 2, st);
  ASSERT_EQ(st, 0);
  PITSRT(1, 2, Field::of("P"), work, 100);
  PITREW(2);
  PITBGN(2);
  std::vector<std::pair<int32_t, int32_t>> order;  // (file, polygon)
  for (;;) {
    std::array<int32_t, 7> r{};
    int32_t file = 0, end = 0;
    PITNXT(2, file, r, end);
    if (end) break;
    order.push_back({file, r[0]});
  }
  // File 1 is statistics, 2 labels and 3 arcs. Polygon 1 has just a label, polygon 2 gives its
  // arc, label and statistic in that order, and polygon 5 has just an arc.
  EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {3, 2}, {2, 2}, {1, 2}, {3, 5}}));
  double per = -1, xm = -1, ym = -1;
  std::array<double, 4> b{};
  PITACC(2, 2, per, xm, ym, b);
  // The sums were collected under code 1 before it was closed and are read here under code 2,
  // which shows that the channel outlives both the close and the sort.
  EXPECT_EQ(per, 2.0);
  EXPECT_EQ(xm, -3.0);
  EXPECT_EQ(b, box);
  PITACC(2, 4, per, xm, ym, b);
  EXPECT_EQ(per, 0.0);
  EXPECT_EQ(b, (std::array<double, 4>{9.999E35, 9.999E35, -9.999E35, -9.999E35}));
  // A marker value: polygon -1 must leave the caller's variables untouched.
  per = -7;
  PITACC(2, -1, per, xm, ym, b);
  EXPECT_EQ(per, -7);
  PITCLS(2);
  PITDEL(Field::of("P"), 2, st);
  EXPECT_EQ(st, 0);
  MessageCapture cap;
  EXPECT_NE(endCode([&] { PITREW(1); }), -1);
  EXPECT_TRUE(cap.has("Invalid CODE (PITREW)"));
  EXPECT_NE(endCode([&] { PITOPN(code, Field::of("P"), 2, st); }), -1);
  EXPECT_TRUE(cap.has("Invalid CODE (PITOPN)"));
  pitReset();
}
}  // namespace

// Polygon output records: user-id choice, centroid records, reference records of both
// precisions, and PAL records assembled from an arc channel.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "general/polrtn/polrtn.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/recfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Records = FeatTest;

// The rows cover an empty list, zero keys, a tie at value 0, a clear winner, and a tie where the
// first entry lacks a second key.
TEST(Recsta, UserIdIsTheLastNonZeroKeyOfTheBestValue) {
  struct Row {
    std::vector<StatEntry> e;
    int32_t uid, second;
  };
  const std::vector<Row> rows{
      {{}, 0, 0},
      {{{0, 0, 0.0}, {0, 0, 0.0}}, 0, 0},
      {{{5, 5, 0.0}, {9, 9, 0.0}, {0, 0, 0.0}}, 9, 9},
      {{{5, 6, 2.0}, {9, 0, 1.0}}, 5, 6},
      {{{5, 0, 1.0}, {9, 7, 1.0}}, 9, 7},
  };
  for (const Row& r : rows) {
    // Both start at -1, so the expected zeros show that RECSTA sets its outputs even for an empty
    // list.
    int32_t uid = -1, second = -1;
    RECSTA(2, r.e, int32_t(r.e.size()), uid, second);
    EXPECT_EQ(uid, r.uid);
    EXPECT_EQ(second, r.second);
  }
}

TEST_F(Records, ReferenceRecordsOfBothPrecisionsAndCentroids) {
  for (bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "double");
    std::string cov = single ? "S" : "D";
    int32_t st = 0;
    // Sets the precision before CCREAT, because RECINI later reads the coverage's type to choose
    // the record layout.
    if (single) C32BIT(); else C64BIT();
    CCREAT(Field::of(cov), st);
    ASSERT_EQ(st, 0);
    // Comes before RECINI, which creates the memory channel RECPAL needs.
    memReset();
    RECINI(Field::of(cov), Field::of(cov), Field::of(cov), 0, 2, 1, 1);
    std::array<double, 4> box{0, 0, 10, 10};
    // polygon 1: the universe, no arcs; polygon 2: a square from the arc channel
    int32_t lid = 0, lid2 = 0, ch = 0;
    RECLAB(1, 0, 0, {}, 0, 0, 0, lid, lid2, box);
    // Channel 0 is acceptable here because RECPAL does not touch the arc channel when the slot
    // count is 0.
    RECPAL(1, box, 0, 0);
    RECREP(1, 0, 0, -100.0, 40.0, lid, lid2);
    // Six 4-byte words hold one 24-byte ArcSlot.
    MEMCRE(6, ch, st);
    const int32_t nodes[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
    // The neighbour -1 puts the square on the right of its arcs with polygon 1 on the left. The
    // areas are positive for that side and add up to 4 * 25 = 100.
    for (int32_t a = 1; a <= 4; ++a) memPutRec(ch, a, ArcSlot{a, nodes[a - 1][0], nodes[a - 1][1], -1, 25.0});
    std::vector<int32_t> labels(150);
    for (int32_t i = 0; i < 150; ++i) labels[std::size_t(i)] = i + 1;
    // With 150 labels the limit of 100 is exceeded, and 99999 is the user-id that must come out as
    // 0.
    RECLAB(2, 5, 5, labels, 150, 99999, 0, lid, lid2, box);
    RECPAL(2, box, ch, 4);
    RECREP(2, 99999, 0, 100.0, 40.0, lid, lid2);
    // The files are closed here so that the checks below reopen them and read what was stored.
    RECCLS();
    MEMDEL(ch);

    std::string prf = gvExpandName(cov, 12);
    // The record length follows the precision: 20 bytes for two floats and three integers, 28 for
    // two doubles and three integers.
    int32_t len = single ? 20 : 28, h = 0;
    IOPEN(h, Field::of(prf), len, 1, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(irecCount(h), 2);
    std::array<int32_t, 7> rec{};
    IREAD(h, rec, len, 2, st);
    ASSERT_EQ(st, 0);
    // Index of the first integer, after the two measures: two words of floats or four words of
    // doubles.
    int32_t at = single ? 2 : 4;
    if (single) {
      float f[2];
      std::memcpy(f, rec.data(), sizeof f);
      EXPECT_EQ(f[0], 100.0f);
      EXPECT_EQ(f[1], 40.0f);
    } else {
      double d[2];
      std::memcpy(d, rec.data(), sizeof d);
      EXPECT_EQ(d[0], 100.0);
      EXPECT_EQ(d[1], 40.0);
    }
    EXPECT_EQ(rec[std::size_t(at)], 2);
    // The second integer is the polygon number less one.
    EXPECT_EQ(rec[std::size_t(at + 1)], 1);
    EXPECT_EQ(rec[std::size_t(at + 2)], 0);  // user-id 99999 is written as 0
    ICLOSE(h);

    CNTOPN(h, Field::of(cov), 1, 1, st);
    CntRecord c;
    // Record 2 comes from the second RECLAB call, so this also checks that centroid records follow
    // the polygon order.
    CNTRDR(h, 2, c, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(c.x, 5.0);
    EXPECT_EQ(c.labels.size(), 100u);
    CNTCLS(h);
    PALOPN(h, Field::of(cov), 1, 1, st);
    PalRecord p;
    PALRDR(h, 1, p, st);
    // The universe was given no arcs but still has a record, which keeps the square at record 2.
    EXPECT_EQ(p.count, 0);
    PALRDR(h, 2, p, st);
    ASSERT_EQ(st, 0);
    // Each entry is arc, start node, neighbour. The arcs are positive because they already run
    // clockwise round the square, and the slots' -1 appears as polygon 1.
    EXPECT_EQ(p.entries, (std::vector<PalEntry>{{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}}));
    PALCLS(h);
  }
  C64BIT();
}
}  // namespace

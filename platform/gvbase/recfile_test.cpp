// Named memory channels with struct records, and fixed-record files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "platform/gvbase/memchan.h"
#include "platform/gvbase/recfile.h"
#include "platform/gvbase/spill.h"
#include "tests/support/gavtest.h"

namespace {
TEST(MemChannel, NamedChannelsAndStructRecords) {
  memReset();
  int32_t a = 0, b = 0, st = 9;
  MEMXOPENCHANNEL(a, Field::of("NODKAN"), 6, 1, 2, st);
  ASSERT_EQ(st, 0);
  MEMCRE(3, b, st);
  EXPECT_NE(a, b);
  struct Pair {
    int32_t n;
    float f;
  } p{7, 2.5f}, q{};
  memPutRec(a, 1, p);
  memGetRec(a, 1, q, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(q.n, 7);
  EXPECT_EQ(q.f, 2.5f);
  memGetRec(a, 2, q, st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(q.n, 0);  // a record never written reads as zeros
  MEMDEL(a);
  int32_t c = 0;
  MEMCRE(2, c, st);
  EXPECT_EQ(c, a);  // the freed handle is taken again
  memReset();
}

// Channels that spill keep their records beyond the memory bound in a scratch file: under the
// bound, at a bound of a few records, with everything spilled and in a channel that does not
// spill, records put, replaced, read short and read past the end agree with a plain array.
TEST(MemChannel, RecordsReadBackWhereverTheyAreHeld) {
  for (std::size_t bound : {std::size_t(0), std::size_t(800), std::size_t(1) << 30, std::size_t(1)}) {
    SCOPED_TRACE(bound);
    memReset();
    std::size_t old = SpillBytes::limit();
    SpillBytes::setLimit(bound == 1 ? 0 : bound);
    int32_t ch = 0, st = 0;
    MEMCRE(3, ch, st);
    ASSERT_EQ(st, 0);
    if (bound != 1) memSpillBeyond(ch);  // 1: a channel that keeps all in memory
    std::vector<std::array<int32_t, 3>> model;
    for (int32_t i = 1; i <= 50000; ++i) {
      std::array<int32_t, 3> r{i, -i, i * 7};
      MEMPUT(ch, i, r);
      model.push_back(r);
      if (i % 13 == 0) {  // an earlier record replaced
        int32_t k = i / 2;
        model[static_cast<std::size_t>(k - 1)] = {k, 0, 1};
        MEMPUT(ch, k, model[static_cast<std::size_t>(k - 1)]);
      }
    }
    // Only its first word given: the rest of an appended record is zero.
    std::array<int32_t, 1> one{5};
    MEMPUT(ch, 50001, one);
    model.push_back({5, 0, 0});
    EXPECT_EQ(MEMCNT(ch), 50001);
    for (int32_t i : {1, 2, 13, 6500, 25000, 49999, 50001, 3, 40000}) {
      std::array<int32_t, 3> got{};
      MEMGET(ch, i, got, st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(got, model[static_cast<std::size_t>(i - 1)]) << "record " << i;
    }
    std::array<int32_t, 2> part{};
    MEMGET(ch, 7, part, st);
    EXPECT_EQ(part[1], model[6][1]);
    MEMGET(ch, 50002, part, st);
    EXPECT_EQ(st, -2);
    SpillBytes::setLimit(old);
    memReset();
  }
}

TEST(RecordFile, WrittenRecordsAppearOnCloseAndReadBack) {
  TempDir d;
  std::string path = d.file("prf.adf");
  int32_t h = 0, st = 0;
  ICREAT(h, Field::of(path), 128, 8, st);
  ASSERT_EQ(st, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  std::array<int32_t, 2> r1{1, 2}, r3{5, 6}, g{};
  IWRITE(h, r3, 8, 3, st);
  EXPECT_EQ(st, 0);
  IWRITE(h, r1, 8, 1, st);
  EXPECT_EQ(st, 0);
  IWRITE(h, r1, 12, 1, st);  // not the file's record length
  EXPECT_EQ(st, -1);
  ICLOSE(h);
  IEXIST(Field::of(path), st);
  EXPECT_EQ(st, 0);
  IOPEN(h, Field::of(path), 8, 1, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(irecCount(h), 3);
  IREAD(h, g, 8, 3, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(g, r3);
  IREAD(h, g, 8, 4, st);
  EXPECT_EQ(st, -2);
  ICLOSE(h);
  IDELET(Field::of(path), st);
  EXPECT_EQ(st, 0);
  IEXIST(Field::of(path), st);
  EXPECT_EQ(st, -1);
  IOPEN(h, Field::of(path), 8, 1, st);
  EXPECT_EQ(st, -2);
}
}  // namespace

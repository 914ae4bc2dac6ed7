// Named memory channels with struct records, and fixed-record files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "platform/gvbase/memchan.h"
#include "platform/gvbase/recfile.h"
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

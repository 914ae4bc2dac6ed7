#include "platform/gvbase/htable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/gvbase/scratch.h"

// Records kept past the memory limit spill to the scratch file and read back whole; mode 4
// walks every key once in order; the file goes away at the close.
TEST(KeyedTables, StoreFindStepAndSpill) {
  char name[128];
  scrnamC(name, sizeof name);
  htlimit(3 * 12);
  int32_t h = htopen(name, 1, 4, 12, 10);
  ASSERT_GE(h, 0);
  for (int i = 9; i >= 0; --i) {
    char rec[12];
    std::snprintf(rec, sizeof rec, "k%03dvalue%d", i, i);
    ASSERT_EQ(htsearch(h, rec, 0), 1);
  }
  EXPECT_EQ(access(name, F_OK), 0);  // spilled
  char buf[12];
  std::memcpy(buf, "k007", 4);
  EXPECT_EQ(htsearch(h, buf, 1), 1);
  ASSERT_EQ(htsearch(h, buf, 2), 1);
  EXPECT_EQ(std::string(buf, 10), "k007value7");
  std::memcpy(buf, "k999", 4);
  EXPECT_EQ(htsearch(h, buf, 2), 0);
  std::memcpy(buf, "k000", 4);
  htsearch(h, buf, 2);
  int steps = 0;
  while (htsearch(h, buf, 4) == 1) ++steps;
  EXPECT_EQ(steps, 9);
  EXPECT_EQ(htsearch(h, buf, 4), -2);
  htclose(h);
  EXPECT_NE(access(name, F_OK), 0);
  EXPECT_EQ(htsearch(h, buf, 1), -1);
  htlimit(64LL * 1024 * 1024);
}

TEST(KeyedTables, PrimesArgumentsAndFreeSpace) {
  EXPECT_EQ(prime(0), 2);
  EXPECT_EQ(prime(12), 13);
  EXPECT_EQ(prime(13), 13);
  EXPECT_EQ(prime(125), 127);
  EXPECT_EQ(htopen("x", 1, 0, 8, 1), -1);
  EXPECT_EQ(htopen("x", 1, 8, 4, 1), -1);
  EXPECT_GT(kbavailable("/tmp"), 0);
  EXPECT_EQ(kbavailable("/no/such/dir"), -1);
}

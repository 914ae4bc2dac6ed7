#include "platform/gvbase/bitsets.h"
#include <vector>

#include <gtest/gtest.h>

TEST(BitSets, SetGetClearAndClose) {
  int32_t a = 0, b = 0;
  BITCRE(a);
  BITCRE(b);
  ASSERT_GT(a, 0);
  ASSERT_NE(a, b);
  BITSET(a, 1);
  BITSET(a, 1000);
  EXPECT_EQ(BITGET(a, 1), 1);
  EXPECT_EQ(BITGET(a, 1000), 1);
  EXPECT_EQ(BITGET(a, 999), 0);
  EXPECT_EQ(BITGET(a, 100000), 0);  // never set
  EXPECT_EQ(BITGET(b, 1), 0);       // sets are apart
  BITSET(a, 0);                     // ignored
  BITCLR(a);
  EXPECT_EQ(BITGET(a, 1000), 0);
  BITCLS(a);
  EXPECT_EQ(BITGET(a, 1), 0);
  BITSET(a, 3);  // a closed set takes nothing
  int32_t c = 0;
  BITCRE(c);
  EXPECT_EQ(c, a);  // the number is handed out again, empty
  EXPECT_EQ(BITGET(c, 3), 0);
  BITCLS(b);
  BITCLS(c);
}

TEST(BitSets, LowestClearBitOneBitClearAndWalk) {
  int32_t h = 0;
  BITCRE(h);
  EXPECT_EQ(BITLOW(h), 1);
  for (int32_t n : {1, 2, 3, 7}) BITSET(h, n);
  EXPECT_EQ(BITLOW(h), 4);
  BITOFF(h, 2);
  EXPECT_EQ(BITTST(h, 2), 0);
  EXPECT_EQ(BITLOW(h), 2);
  BITOFF(h, 99);  // beyond the span: nothing to clear
  std::vector<int32_t> walk;
  for (int32_t b = BITNXT(h, 0); b; b = BITNXT(h, b)) walk.push_back(b);
  EXPECT_EQ(walk, (std::vector<int32_t>{1, 3, 7}));
  EXPECT_EQ(BITLOW(0), 0);
  EXPECT_EQ(BITNXT(0, 0), 0);
  BITCLS(h);
}

#include "platform/gvbase/bitsets.h"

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

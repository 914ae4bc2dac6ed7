/*
 * Checks on ten bytes that SWPBYT reverses two whole units, spares the last two bytes and ignores
 * length 0.
 */
#include "platform/gvbase/swpbyt.h"

#include <gtest/gtest.h>

TEST(Swpbyt, ReversesWholeUnitsOnly) {
  unsigned char b[10] = {0, 0, 1, 2, 0xAA, 0xBB, 0xCC, 0xDD, 7, 8};
  SWPBYT(b, 10);
  unsigned char want[10] = {2, 1, 0, 0, 0xDD, 0xCC, 0xBB, 0xAA, 7, 8};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b[i], want[i]) << i;
  SWPBYT(b, 0);
  EXPECT_EQ(b[0], 2);
}

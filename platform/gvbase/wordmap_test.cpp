// Word bit maps: bits across word boundaries, the sign bit, and bits outside the map.
#include <gtest/gtest.h>

#include "platform/gvbase/wordmap.h"

TEST(WordMap, BitsAcrossWordsAndOutsideTheMap) {
  int32_t map[2] = {0, 0};
  for (int32_t bit : {1, 32, 33, 64}) SETMAP(map, 2, bit, true);
  EXPECT_EQ(map[0], int32_t(0x80000001u));
  EXPECT_EQ(map[1], int32_t(0x80000001u));
  for (int32_t bit = 1; bit <= 64; ++bit) EXPECT_EQ(GETMAP(map, 2, bit), bit == 1 || bit == 32 || bit == 33 || bit == 64);
  SETMAP(map, 2, 0, true);
  SETMAP(map, 2, 65, true);
  EXPECT_FALSE(GETMAP(map, 2, 65));
  EXPECT_FALSE(GETMAP(map, 2, 0));
  SETMAP(map, 2, 32, false);
  EXPECT_EQ(map[0], 1);
}

#include "platform/gvfeat/pseudoitems.h"

#include <gtest/gtest.h>

TEST(PseudoItems, HiddenHasACodeAboveTheBaseAndValueZero) {
  int32_t code = tblpieC("$hidden");
  EXPECT_GT(code, 5000);
  EXPECT_EQ(tblpieC("$HIDDEN"), code);
  EXPECT_EQ(tblpivC(code - 5000), 0.0);
  for (const char* other : {"hidden", "$hid", "$hiddenx", "", "AREA"}) EXPECT_EQ(tblpieC(other), 0) << other;
  EXPECT_EQ(tblpieC(nullptr), 0);
  // A name that is no pseudo item leads to number -5000: it names no value.
  EXPECT_EQ(tblpivC(-5000), 0.0);
  EXPECT_EQ(tblpivC(99), 0.0);
}

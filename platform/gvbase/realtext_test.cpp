/*
 * Checks CHRREL on whole, fractional and large values, then on overflow and infinity.
 */
#include "platform/gvbase/realtext.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RealText, ShortestFormOfTheReal) {
  struct {
    float v;
    const char* text;
  } rows[] = {{6.1f, "6.1"}, {-2500.0f, "-2500"}, {0.1f, "0.1"}, {1e10f, "1e+10"}, {7.01f, "7.01"}};
  for (const auto& r : rows) {
    Chars<16> f;
    CHRREL(r.v, f);
    EXPECT_EQ(f.str(), r.text) << r.text;
  }
  // "1234.5" needs six characters, so all three become stars.
  Chars<3> narrow;
  CHRREL(1234.5f, narrow);
  EXPECT_EQ(narrow.str(), "***");
  CHRREL(std::numeric_limits<float>::infinity(), narrow);
  EXPECT_EQ(narrow.str(), "***");
}

// Justification of fixed-length texts: left, right and centred within the first len characters.
#include <gtest/gtest.h>

#include "platform/gvbase/textclean.h"

TEST(TextClean, JustifyLeftRightAndCentred) {
  struct Row {
    const char* in;
    int32_t len, code;
    const char* out;
  };
  // "abc" in 8 has five blanks to share: two go in front and three behind. With len 4 only "  ab"
  // is centred, to " ab ", and the blanks and "xy" beyond it stay put.
  const Row rows[] = {
      {"  ab    ", 8, -1, "ab      "}, {"  ab    ", 8, 1, "      ab"}, {"  ab    ", 8, 2, "   ab   "},
      {"abc     ", 8, 2, "  abc   "}, {"        ", 8, 2, "        "}, {"  ab  xy", 4, 2, " ab   xy"},
      {"  ab    ", 8, 0, "  ab    "}, {"  ab    ", 8, 3, "  ab    "},
  };
  for (const auto& r : rows) {
    std::string s = r.in;
    CHRJST(Text(s.data(), s.size()), r.len, r.code);
    EXPECT_EQ(s, r.out) << r.in << " " << r.code;
  }
}

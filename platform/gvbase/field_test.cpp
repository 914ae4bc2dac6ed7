// Field lengths: the significant part of fields of every width, with the blanks, NULs and
// other characters in every place, against the rule read plainly.
#include "platform/gvbase/field.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Up to the last character that is neither blank nor NUL, a NUL ending the text early.
std::size_t plainLength(const std::string& f) {
  std::size_t end = f.find('\0');
  if (end == std::string::npos) end = f.size();
  while (end > 0 && (f[end - 1] == ' ' || f[end - 1] == '\0')) --end;
  return end;
}

TEST(Field, LengthOfFieldsOfEveryWidthAndContent) {
  std::mt19937 rng(7);
  const char alphabet[] = {' ', ' ', ' ', '\0', 'A', 'z', '\t', '\xff', '\x80'};
  for (std::size_t width = 0; width <= 300; ++width) {
    for (int k = 0; k < 40; ++k) {
      std::string f(width, ' ');
      // A text of some length, then blanks; now and then a character far into the padding.
      std::size_t text = width == 0 ? 0 : rng() % (width + 1);
      for (std::size_t i = 0; i < text; ++i) f[i] = alphabet[rng() % sizeof alphabet];
      if (width > 0 && k % 5 == 0) f[rng() % width] = 'x';
      ASSERT_EQ(Field::len(CText(f.data(), f.size())), plainLength(f))
          << "width " << width << " case " << k;
      EXPECT_EQ(Field::view(CText(f.data(), f.size())), f.substr(0, plainLength(f)));
    }
  }
  EXPECT_EQ(Field::len(CText()), 0u);
}

}  // namespace

// Feature-class texts and the word matcher.
#include "platform/gvbase/featclass.h"

#include <gtest/gtest.h>

// Runs class texts through the decoder and names through the matcher, checking the outputs against
// fixed expectations: plain, refused and wildcard texts first, then patterns that match and
// patterns that fail.
TEST(FeatClass, TextsDecodeToCodesAndPatterns) {
  struct Case {
    const char* text;
    int32_t code;
    const char* sub;
  } cases[] = {
      {"ARC", 2, ""},          {"poly", 3, ""},          {"POINT", 1, ""},        {"TIC", 5, ""},
      {"LINK", 9, ""},         {"NODE", 4, ""},          {"ANNO", 6, ""},         {"ANNO.ROADS", 6, "ROADS"},
      {"region.*", -11, "*"},  {"REGION.ZONE", 11, "ZONE"}, {"SECTION.B?S", -7, "B?S"}, {"ROUTE.BUS", 8, "BUS"},
      {"ARC.X", 0, "X"},       {"BOGUS", 0, ""},
  };
  for (const Case& c : cases) {
    // Starts at a code no case expects, so an output left unset fails.
    int32_t code = 99;
    Chars<32> sub;
    FC2COD(Field::of(c.text), code, sub);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(sub.str(), c.sub) << c.text;
  }
}

TEST(FeatClass, WordMatcher) {
  int32_t st = 9;
  CHRMWD(Field::of("*"), Field::of("ZONE"), st);
  EXPECT_EQ(st, 0);
  CHRMWD(Field::of("Z?NE"), Field::of("zone"), st);
  EXPECT_EQ(st, 0);
  CHRMWD(Field::of("Z*S"), Field::of("ZONE"), st);
  EXPECT_EQ(st, 1);
  // A pattern without wildcards must cover the whole name, not just its start.
  CHRMWD(Field::of("ZONE"), Field::of("ZONES"), st);
  EXPECT_EQ(st, 1);
}

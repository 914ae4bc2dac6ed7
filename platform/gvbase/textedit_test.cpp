// Field editing: quoted strings, replace, remove, insert, word checks and the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gvbase/textedit.h"

TEST(TextEdit, QuotedStrings) {
  struct Case {
    const char* text;
    int32_t first, last, status;
  };
  const Case cases[] = {{"a 'b c' d", 3, 7, 0}, {"'it''s'", 1, 7, 0}, {"none", 0, 0, 1},
                        {"x 'open", 3, 0, -1}};
  for (const auto& c : cases) {
    // Starting values no case expects, so an output that LOCQOT fails to set shows up.
    int32_t f = -1, l = -1, st = 9;
    std::string t = c.text;
    LOCQOT(Field::of(t), static_cast<int32_t>(t.size()), f, l, st);
    EXPECT_EQ(st, c.status) << c.text;
    EXPECT_EQ(f, c.first) << c.text;
    EXPECT_EQ(l, c.last) << c.text;
  }
}

TEST(TextEdit, ReplaceRemoveInsert) {
  Chars<12> f("abc %x% def");
  int32_t n = 11, st = 9;
  RPLSTR(f, n, 5, 7, Field::of("12"), 2, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(f.str(), "abc 12 def");
  EXPECT_EQ(n, 10);
  // Replacing 3 of the 10 characters by 11 would need 18, more than the 12 of the field.
  RPLSTR(f, n, 1, 3, Field::of("longer-text"), 11, st);
  EXPECT_EQ(st, -1);  // would not fit: unchanged
  EXPECT_EQ(f.str(), "abc 12 def");
  // Positions 4 to 6 hold " 12"; the blank before "def" stays and parts the words.
  SQEEZE(f, n, 4, 6);
  EXPECT_EQ(f.str(), "abc def");
  EXPECT_EQ(n, 7);
  INSERT(f, n, 4, Field::of("-x"), 2, st);
  EXPECT_EQ(f.str(), "abc-x def");
  // Refused for its position, not for room: 9 characters are used, so 10 is the last place
  // accepted.
  INSERT(f, n, 20, Field::of("y"), 1, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(WCHK(Field::of("a ~"), 3, Field::of("~"), 1), 0);
  EXPECT_EQ(WCHK(Field::of("a ~"), 2, Field::of("~"), 1), 1);
  EXPECT_EQ(WIDX(Field::of("x; y"), 4, Field::of(";"), 1), 2);
  EXPECT_EQ(WIDX(Field::of("x y"), 3, Field::of(";"), 1), 0);
}

TEST(TextEdit, EnvironmentAsWrittenThenUpperCased) {
  // One name is set only in upper case and one only in lower case, so each of the two lookups has
  // to succeed once.
  setenv("GAV_EDIT_UP", "upper", 1);
  setenv("gav_edit_low", "lower", 1);
  Chars<16> v;
  GETENVIRON(Field::of("gav_edit_low"), v);
  EXPECT_EQ(v.str(), "lower");
  GETENVIRON(Field::of("gav_edit_up"), v);
  EXPECT_EQ(v.str(), "upper");
  // The field still holds "upper" here, so an empty result proves that a failed lookup blanks it.
  GETENVIRON(Field::of("gav_edit_none"), v);
  EXPECT_EQ(v.str(), "");
  unsetenv("GAV_EDIT_UP");
  unsetenv("gav_edit_low");
}

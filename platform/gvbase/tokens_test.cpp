// Quote scanner, tokeniser, quote removal and the angle and distance readers.
#include "platform/gvbase/tokens.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// The answers of AQUOTE for each character after an opening one.
std::string answers(const std::string& s) {
  // The scanner's state is shared by the whole process, so an earlier text left open would
  // otherwise colour these answers.
  AQUOTE(' ', 0);
  std::string out;
  out += std::to_string(AQUOTE(s[0], 1));
  for (std::size_t i = 1; i < s.size(); ++i) out += std::to_string(AQUOTE(s[i], 2));
  // The last sign tells whether a text is still open at the end: "+" open, "-" not.
  out += AQUOTE(' ', 9) ? "+" : "-";
  return out;
}
std::vector<std::string> words(const char* line, int32_t max, int32_t& st, bool commas = true) {
  std::vector<LineToken> t;
  if (commas)
    CHRTKN(Field::of(line), max, t, st);
  else
    CHRTKN_NOCOMMA(Field::of(line), max, t, st);
  std::vector<std::string> out;
  for (auto& w : t) out.push_back(w.text);
  return out;
}
}  // namespace

TEST(Tokens, QuoteScannerAnswers) {
  // The opening quote gives 2, a and b give 1 each, the closing quote 2, and the blank after it 0.
  EXPECT_EQ(answers("'ab' "), "21120-");   // closing quote skipped, 0 after it
  EXPECT_EQ(answers("'a''b'"), "212112-");  // the doubled quote is taken once
  // The apostrophe is ordinary here because only the character that opened the text can close it.
  EXPECT_EQ(answers("\"it's\" x"), "21111201-");
  EXPECT_EQ(answers("'open"), "21111+");
  EXPECT_EQ(answers("x'"), "12+");  // a quote later on opens a text too
}

TEST(Tokens, DoubledQuoteStandsForOne) {
  // ' a ' ' b ' : open, a, close?, doubled -> taken, b, close
  AQUOTE(' ', 0);
  EXPECT_EQ(AQUOTE('\'', 1), 2);
  EXPECT_EQ(AQUOTE('a', 2), 1);
  // This 2 is provisional: the scanner only marks a possible close, and the next character
  // decides.
  EXPECT_EQ(AQUOTE('\'', 2), 2);
  EXPECT_EQ(AQUOTE('\'', 2), 1);
  EXPECT_EQ(AQUOTE('b', 2), 1);
  // The doubled quote cleared the closing mark, so the text counts as open again.
  EXPECT_EQ(AQUOTE(' ', 9), 1);
  EXPECT_EQ(AQUOTE('\'', 2), 2);
  // A text whose closing quote was just seen already counts as closed, before any further
  // character is fed.
  EXPECT_EQ(AQUOTE(' ', 9), 0);
}

TEST(Tokens, SplitLines) {
  int32_t st = 9;
  EXPECT_EQ(words("  SET prog  run this ", 10, st), (std::vector<std::string>{"SET", "prog", "run", "this"}));
  EXPECT_EQ(st, 0);
  // A run of blanks and commas is a single separator, so ",," yields no empty word.
  EXPECT_EQ(words("a,b ,, c", 10, st), (std::vector<std::string>{"a", "b", "c"}));
  // Quotes group only at the start of a word: the one inside x'y is plain, and the blank after it
  // still splits.
  EXPECT_EQ(words("'two words' \"it's\" x'y z", 10, st),
            (std::vector<std::string>{"'two words'", "\"it's\"", "x'y", "z"}));
  EXPECT_EQ(words("'unclosed text", 10, st), (std::vector<std::string>{"'unclosed text"}));
  EXPECT_EQ(st, 0);
  // The status turns -1 only once a third word is found; the two already stored are kept.
  EXPECT_EQ(words("a b c", 2, st), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(st, -1);
  EXPECT_EQ(words("", 2, st).size(), 0u);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(words("a,b c", 10, st, false), (std::vector<std::string>{"a,b", "c"}));
  EXPECT_EQ(words("a b c", 2, st, false).size(), 2u);
  EXPECT_EQ(st, -2);
  // Layout mode: a negative limit gives quotes no meaning.
  EXPECT_EQ(words("'a b'", -100, st, false), (std::vector<std::string>{"'a", "b'"}));
}

TEST(Tokens, SplitGivesColumns) {
  std::vector<LineToken> t;
  int32_t st = 0;
  CHRTKN(Field::of("SET  prog run it"), 10, t, st);
  // Stops the test here on a wrong count, since the lines below index up to t[3].
  ASSERT_EQ(t.size(), 4u);
  // "prog" follows three letters and two blanks, so it covers columns 6 to 9, the end column being
  // its last character.
  EXPECT_EQ(t[1].start, 6);
  EXPECT_EQ(t[1].end, 9);
  EXPECT_EQ(t[3].end, 16);
}

TEST(Tokens, Unquote) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"'two words'", "two words"}, {"'it''s'", "it's"}, {"\"say 'hi'\"", "say 'hi'"},
               {"'open", "open"},            {"plain", "plain"}, {"''", ""},
               {"'a'b", "ab"}};
  for (const auto& c : cases) {
    Chars<32> f;
    int32_t n = -1;
    CHRUNQ(Field::of(c.in), f, n);
    EXPECT_EQ(f.str(), c.out) << c.in;
    EXPECT_EQ(n, static_cast<int32_t>(std::string(c.out).size())) << c.in;
  }
  // The unquoted text has 6 characters but the field keeps 3, and the length reports what was
  // kept.
  Chars<3> small;
  int32_t n = 0;
  CHRUNQ(Field::of("'abcdef'"), small, n);
  EXPECT_EQ(n, 3);
}

TEST(Tokens, Angles) {
  struct Case {
    const char* in;
    double degrees;
    bool ok;
  } cases[] = {{"45", 45, true},          {"-12.5", -12.5, true},     {"12:30", 12.5, true},
               {"12:30:36", 12.51, true}, {"12d30m36s", 12.51, true}, {"-0d30m", -0.5, true},
               {"12d30", 12.5, true},     {"abc", 0, false},          {"12:60", 0, false},
               {"12:", 0, false},         {"1:2:3:4", 0, false},      {"", 0, false},
               {"1.2.3", 0, false}};
  // 12:30:36 is 12 + 30/60 + 36/3600 = 12.51. In "-0d30m" the sign is held apart from the degrees,
  // as a zero would lose it.
  for (const auto& c : cases) {
    double a = -99;
    int32_t st = 0;
    CHRSAN(Field::of(c.in), 0, 1, 0, a, st);
    EXPECT_EQ(st == 0, c.ok) << c.in;
    // On failure CHRSAN leaves the angle alone, so there is no value to compare.
    if (c.ok) {
      EXPECT_NEAR(a, c.degrees, 1e-9) << c.in;
    }
  }
  double r = 0;
  int32_t st = 0;
  CHRSAN(Field::of("180"), 0, 0, 0, r, st);
  EXPECT_NEAR(r, M_PI, 1e-12);
  CHRSAN(Field::of("90xyz"), 2, 1, 0, r, st);  // only the characters given are read
  EXPECT_EQ(st, 0);
  EXPECT_NEAR(r, 90, 1e-12);
}

TEST(Tokens, Distances) {
  double m = 0;
  int32_t st = 0;
  CHRSDI(Field::of("3ft"), 0, m, st);
  EXPECT_EQ(st, 0);
  // 3 feet of 0.3048 m each.
  EXPECT_NEAR(m, 0.9144, 1e-12);
  CHRSDI(Field::of("-2.5KM"), 0, m, st);
  EXPECT_NEAR(m, -2500, 1e-9);
  // A number without a unit is refused, as the empty unit matches no table entry.
  CHRSDI(Field::of("12"), 0, m, st);
  EXPECT_EQ(st, -1);
  CHRSDI(Field::of("ft"), 0, m, st);
  EXPECT_EQ(st, -1);
  // The blank after the number stays part of the unit, so this matches nothing whatever word
  // follows.
  CHRSDI(Field::of("3 parsecs"), 0, m, st);
  EXPECT_EQ(st, -1);
}

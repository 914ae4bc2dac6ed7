// Text functions and ZML quoting, called directly as the evaluator calls them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/gvbase/codepage.h"
#include "tests/support/gavtest.h"
#include "zml/funsys/funsys.h"

namespace {
// Checks the text functions and quoting against tables of inputs and expected replies, with small
// helpers that own the result buffer and turn it into a std::string. The last test covers the
// functions that count characters rather than bytes; they take the code page class as an argument
// or from gvSetCodePageClass. That setting is shared state, so the tests that change it put it
// back to -1 afterwards.
struct Outcome {
  int32_t status;
  std::string result;
};
Outcome token(std::vector<const char*> args) {
  char r[kFunResultSize];
  int32_t st = funToken(static_cast<int>(args.size()), args.data(), r);
  return {st, r};
}
std::string quoteExists(const char* t) {
  char r[kFunResultSize];
  funQuoteExists(t, r);
  return r;
}
std::string unquote(const std::string& t, int32_t* status = nullptr, int32_t longest = 1024) {
  Chars<1024> out;
  int32_t len = longest, st = 0;
  FUNUNQ(Field::of(t), static_cast<int32_t>(t.size()), out, len, st);
  if (status) *status = st;
  return std::string(out.data(), static_cast<std::size_t>(len));
}
}  // namespace

TEST(Token, Operations) {
  struct Case {
    std::vector<const char*> args;
    int32_t status;
    const char* result;
  };
  // Status 0 with the quoted blank stands for a position out of range, such as -INSERT 4 into two
  // words, or a list emptied by -DELETE. A position that is no number gives -7, a missing keyword
  // or argument -2.
  const Case cases[] = {
      {{"a", "b", "c", "-COUNT"}, 0, "3"},
      {{"-count"}, 0, "0"},
      {{"'A'", "b", "-FIND", "a"}, 0, "1"},
      {{"a", "b", "-FIND", "z"}, 0, "0"},
      {{"a", "b", "c", "d", "-MOVE", "1", "3"}, 0, "b c a d"},
      {{"a", "b", "c", "d", "-MOVE", "4", "2"}, 0, "a d b c"},
      {{"a", "b", "-INSERT", "3", "x"}, 0, "a b x"},
      {{"a", "b", "-INSERT", "4", "x"}, 0, "' '"},
      {{"a", "-DELETE", "1"}, 0, "' '"},
      {{"a", "b", "-DELETE", "1"}, 0, "b"},
      {{"a", "b", "-REPLACE", "2", "z"}, 0, "a z"},
      {{"a", "b", "c", "-SWITCH", "1", "3"}, 0, "c b a"},
      {{"a", "b", "-SWITCH", "2", "2"}, 0, "a b"},
      {{"a", "b", "-MOVE", "x", "1"}, -7, "' '"},
      {{"a", "b", "-SWITCH", "1"}, -2, "' '"},
      {{"a", "b"}, -2, "' '"},
      {{"a", "b", "-DELETE", "2junk"}, 0, "a"},
  };
  for (const auto& c : cases) {
    Outcome r = token(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.result, c.result) << c.args[0];
  }
  // Two words of 600 and the blank between them make 1201 characters, more than the result holds.
  std::string big(600, 'x');
  Outcome r = token({big.c_str(), big.c_str(), "-SWITCH", "1", "2"});
  EXPECT_EQ(r.status, -1);
}

TEST(QuoteExists, Modes) {
  struct Case {
    const char* text;
    const char* answer;
  };
  // In it''s the first quote opens a section and the second closes it, so -CHAR finds no doubled
  // quote; in 'a''b' the pair lies inside a section. -STRING followed only by blanks leaves empty
  // text and so .FALSE.
  const Case cases[] = {
      {"'abc'", ".TRUE."},          {"x 'a' y", ".FALSE."},         {"-STRING x 'a' y", ".TRUE."},
      {"-CHAR it's", ".TRUE."},     {"-CHAR it''s", ".FALSE."},     {"", ".FALSE."},
      {"-STRING", ".FALSE."},       {"-string   ", ".FALSE."},      {"abc", ".FALSE."},
      {"'a''b'", ".TRUE."},         {"-CHAR 'a''b'", ".TRUE."},     {"-STRING 'open", ".FALSE."},
      {"-STRING 'a' 'b", ".TRUE."}, {"-BOUND 'a' 'b", ".FALSE."},   {"-CHAR 'a' 'b", ".TRUE."},
      {"'a' 'b'", ".FALSE."},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteExists(c.text), c.answer) << c.text;
}

TEST(Quoting, QuoteAndUnquote) {
  Chars<64> out;
  int32_t len = 64, st = 0;
  FUNQUO(Field::of("it's"), 4, out, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(out.data(), static_cast<std::size_t>(len)), "'it''s'");
  // Room for 2 could hold only the outer quotes, so the call is refused.
  len = 2;
  FUNQUO(Field::of("it's"), 4, out, len, st);
  EXPECT_EQ(st, -2);
  // The two quotes leave room for 4 of the 6 characters.
  len = 6;
  FUNQUO(Field::of("abcdef"), 6, out, len, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(std::string(out.data(), static_cast<std::size_t>(len)), "'abcd'");

  struct Case {
    const char* in;
    const char* out;
  };
  // In 'abc nothing was closed, so the text comes back from its start; in 'a' 'b only the part
  // after the closed section does. In x'y'z the quotes go although they stand inside the text.
  const Case cases[] = {{"'a''b'", "a'b"}, {"'abc", "'abc"}, {"x'y'z", "xyz"},
                        {"plain", "plain"}, {"'a' 'b", "a 'b"}, {"''", ""}};
  for (const auto& c : cases) EXPECT_EQ(unquote(c.in), c.out) << c.in;
  int32_t status = 0;
  EXPECT_EQ(unquote("'abcdef'", &status, 3), "abc");
  EXPECT_EQ(status, -1);
  char buf[8];
  EXPECT_EQ(fununqC("'x y'", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "x y");
}

TEST(TextFunctions, TypeAndCase) {
  struct Case {
    const char* arg;
    const char* type;
  };
  // Leading blanks do not matter, and empty text is of type 1.
  const Case cases[] = {{".true.", "2"}, {".FALSE.", "2"}, {"12", "-1"}, {"  -3", "-1"},
                        {"1.5", "-2"},   {"abc", "1"},     {"", "1"},     {"1e3", "-2"}};
  for (const auto& c : cases) {
    Chars<8> r;
    int32_t len = 0, st = 0;
    FUNTYP(Field::of(c.arg), r, len, st);
    EXPECT_EQ(r.str(), c.type) << c.arg;
  }
  Chars<4> small;
  int32_t len = 0, st = 0;
  FUNUCS(Field::of("abcde"), small, len, st);
  EXPECT_EQ(st, -1);
  Chars<16> r;
  FUNUCS(Field::of("Abc d  "), r, len, st);
  EXPECT_EQ(st, 0);
  // The two trailing blanks are not part of the length.
  EXPECT_EQ(len, 5);
  EXPECT_EQ(r.str(), "ABC D");
  FUNLCS(Field::of("ABC"), r, len, st);
  EXPECT_EQ(r.str(), "abc");
  // Under a multibyte code page the bytes of a two-byte character are never changed.
  gvSetCodePageClass(13);
  // The literal is split because B is a hexadecimal digit and would be drawn into the escape
  // before it. 0x41 is the second byte of a character here, so it stays although it is also the
  // letter A.
  FUNLCS(Field::of("A\x82\x41" "B"), r, len, st);
  EXPECT_EQ(r.str(), "a\x82\x41" "b");
  gvSetCodePageClass(-1);
  // With the class back at -1 the same 0x41 stands alone and becomes 0x61.
  FUNLCS(Field::of("A\x82\x41" "B"), r, len, st);
  EXPECT_EQ(r.str(), "a\x82\x61" "b");
}

TEST(TextFunctions, Access) {
  TempDir d;
  std::string f = d.file("x");
  std::ofstream(f) << "x";
  std::vector<const char*> readable = {"-R", f.c_str()};
  char r[kFunResultSize];
  EXPECT_EQ(funAccess(2, readable.data(), r), 0);
  EXPECT_STREQ(r, ".TRUE.");
  // A file newly written through a stream has no execute permission.
  std::vector<const char*> swapped = {f.c_str(), "-execute"};
  EXPECT_EQ(funAccess(2, swapped.data(), r), 0);
  EXPECT_STREQ(r, ".FALSE.");
  std::string missing = d.file("none");
  std::vector<const char*> gone = {"-w", missing.c_str()};
  EXPECT_EQ(funAccess(2, gone.data(), r), 0);
  EXPECT_STREQ(r, ".FALSE.");
  std::vector<const char*> bad = {"a", "b"};
  EXPECT_EQ(funAccess(2, bad.data(), r), -2);
  std::vector<const char*> twoOptions = {"-r", "-w"};  // the second is taken as the path
  EXPECT_EQ(funAccess(2, twoOptions.data(), r), 0);
}

TEST(TextFunctions, MultibyteCharacterPositions) {
  // Class 11: 0x8E 0xA2 starts a four-byte character; class 12: 0xC2 0xCB does.
  const std::string k11 = "a\x8E\xA2\xB1\xB2" "b\xB3\xB4" "c";
  // The nine bytes group as 1, 4, 1, 2 and 1.
  EXPECT_EQ(funLength(k11.c_str(), 11), 5);
  EXPECT_EQ(funLength(k11.c_str(), 13), 6);  // elsewhere 0x8E leads two bytes
  EXPECT_EQ(funIndex(k11.c_str(), "b", 11), 3);
  EXPECT_EQ(funIndex(k11.c_str(), "\xB2" "b", 11), 0);  // never inside a character
  EXPECT_EQ(funIndex(k11.c_str(), "", 11), 1);
  EXPECT_EQ(funIndex("", "", 11), 0);
  // Any character of the second text counts: the pair B3 B4 is character 4, ahead of c at 5, and z
  // is absent.
  EXPECT_EQ(funSearch(k11.c_str(), "zc\xB3\xB4", 11), 4);
  char out[kFunResultSize];
  // The start counts from 0, unlike the positions funIndex returns, so 1 and 2 give the second and
  // third characters.
  funSubstr(out, k11.c_str(), 1, 2, 11);
  EXPECT_EQ(std::string(out), "\x8E\xA2\xB1\xB2" "b");
  funSubstr(out, k11.c_str(), 9, 2, 11);
  EXPECT_EQ(std::string(out), "");
  const std::string k12 = "\xC2\xCB\x01\x02" "x\xC2\x41";
  EXPECT_EQ(funLength(k12.c_str(), 12), 3);
  EXPECT_EQ(funIndex(k12.c_str(), "x", 12), 2);
  // Only one character is left from offset 2, so the count of 5 is cut.
  funSubstr(out, k12.c_str(), 2, 5, 12);
  EXPECT_EQ(std::string(out), "\xC2\x41");
  gvSetCodePageClass(12);
  // No class is passed, so the one set above applies; the trailing blanks are left out.
  EXPECT_EQ(funLengthField(Field::of(k12 + "   ")), 3);
  gvSetCodePageClass(-1);
  EXPECT_EQ(funTrimmedLength(Field::of("ab  ")), 2);
}

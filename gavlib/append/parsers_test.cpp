// Token parsers: kinds, messages and statuses, defaults, peek then consume, the end of input,
// the rest-of-line parser and the ordinal texts.
#include "gavlib/append/parsers.h"

#include <gtest/gtest.h>

#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {
// The tests queue input lines, call the parsers on them and compare value, status and the message
// written. They run against this small vocabulary, in which TEXTBOTH and TEXTPOINT share a
// beginning so that an abbreviation can be ambiguous or unique. The parsers and the line
// interpreter keep state between calls, so the fixture resets the process around each test, and
// within a test the order of calls matters. Table cases start from odd values such as -99 and 5,
// which show whether an output was written or left alone.
const VocWord kWords[] = {{"ALL", 126},      {"ANNOKEEP", 8064}, {"ANNOTEXT", 16160},
                          {"ATTBOTH", -250}, {"END", 9996},      {"TEXTBOTH", 32608},
                          {"TEXTPOINT", 24384}};

class Parsers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the vocabulary is set, so that it cannot wipe the words just
    // installed.
    gvResetProcessState();
    lntSetVocabulary(1, kWords);
  }
  void TearDown() override {
    gvResetProcessState();
  }
  MessageCapture cap;
  // The one message written since the last call, or "" when none.
  std::string message() {
    std::string m = cap.lines().empty() ? "" : cap.lines().back().second;
    // At most one message may have come since the last call. The log is cleared below, so a test
    // that skips this call hands its message on to the next check.
    EXPECT_LE(cap.lines().size(), 1u) << cap.text();
    if (!cap.lines().empty()) {
      EXPECT_EQ(cap.lines().back().first, Severity::Nonfatal);
    }
    cap.clear();
    return m;
  }
};
}  // namespace

TEST_F(Parsers, IntegerParser) {
  struct Case {
    const char* line;
    int32_t mode;
    int32_t value;
    int32_t status;
    const char* message;
  } cases[] = {
      {"42", 0, 42, 0, ""},
      {"-7", 0, -7, 0, ""},
      {"2.7", 0, 2, 0, "Integer value expected -- truncating"},
      {"-2.7", 0, -2, 0, "Integer value expected -- truncating"},
      {"5.e20", 0, 0, 0, "Integer value expected -- truncating"},
      {"2147483648", 0, -99, -1, "Integer overflow."},
      {"-2147483649", 0, -99, -1, "Integer overflow."},
      {"abc", 0, -99, -1, "Integer value expected."},
      {"'12'", 0, -99, -1, "Integer value expected."},
      {"", 0, -99, -1, "Integer value expected."},
      {",", 0, -99, -1, "Integer value expected."},
      {",", 2, 0, 0, ""},
      {"", 2, -99, -1, "Integer value expected."},  // an empty line is not an empty field
  };
  for (const auto& c : cases) {
    gvLineQueue({c.line});
    // A refused number must leave v at -99, while st must change from 5 in each case.
    int32_t v = -99, st = 5;
    PRSINT(c.mode, v, st);
    EXPECT_EQ(v, c.value) << c.line;
    EXPECT_EQ(st, c.status) << c.line;
    EXPECT_EQ(message(), c.message) << c.line;
  }
}

TEST_F(Parsers, IntegerParserAtTheEndOfTheLineAndOfInput) {
  gvLineQueue({"1"});
  int32_t v = 0, st = 0;
  PRSINT(0, v, st);
  EXPECT_EQ(v, 1);
  // The line holds one number, so this call meets its end: a wrong kind with a message, not a read
  // failure.
  PRSINT(1, v, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(message(), "Integer value expected.");
  // The end of the line has been handed out and the queue is empty, so modes 1 and 3 need a new
  // line just as 0 and 2 do. Defaults do not hide the failure, and no message is written.
  for (int mode : {0, 1, 2, 3}) {
    PRSINT(mode, v, st);
    EXPECT_EQ(st, kPrsReadFailed) << mode;
    EXPECT_EQ(message(), "");
  }
}

TEST_F(Parsers, EveryParserReturnsReadFailureAtTheEndOfInput) {
  gvLineQueue({});
  int32_t st = 0, kind = 0, len = 0, iv = 0;
  double d = 0;
  float r = 0;
  Chars<16> f;
  PRSINT(0, iv, st);
  EXPECT_EQ(st, -10001);
  PRSDBL(0, d, st);
  EXPECT_EQ(st, -10001);
  PRSRL(0, r, st);
  EXPECT_EQ(st, -10001);
  PRSSTR(0, f, len, st);
  EXPECT_EQ(st, -10001);
  PRSTOK(0, kind, st);
  EXPECT_EQ(st, -10001);
  EXPECT_EQ(kind, 10001);
  PRSPEK(0, kind, st);
  EXPECT_EQ(st, -10001);
  EXPECT_EQ(kind, 10001);
  // PRSLOK forces its status to 0, so the failure shows only in the kind.
  PRSLOK(0, kind, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(kind, 10001);
  EXPECT_EQ(message(), "");
}

TEST_F(Parsers, RealParsers) {
  struct Case {
    const char* line;
    int32_t mode;
    double value;
    int32_t status;
    const char* message;
  } cases[] = {
      {"12", 0, 12, 0, ""},
      {"-0.125", 0, -0.125, 0, ""},
      {"1.5D3", 0, 1500, 0, ""},
      {"x", 0, -99, -1, "Real value expected."},
      {"#", 0, -99, -1, "Real value expected."},
      {",", 0, -99, -1, "Real value expected."},
      {",", 2, 0, 0, ""},
  };
  for (const auto& c : cases) {
    // Both parsers start a new line in modes 0 and 2, so each needs its own copy of the text.
    gvLineQueue({c.line, c.line});
    double d = -99;
    float r = -99;
    int32_t st = 5;
    PRSDBL(c.mode, d, st);
    EXPECT_EQ(d, c.value) << c.line;
    EXPECT_EQ(st, c.status) << c.line;
    EXPECT_EQ(message(), c.message) << c.line;
    PRSRL(c.mode, r, st);
    EXPECT_EQ(r, static_cast<float>(c.value)) << c.line;
    EXPECT_EQ(st, c.status) << c.line;
    EXPECT_EQ(message(), c.message) << c.line;
  }
  gvLineQueue({"0.1"});
  float r = 0;
  int32_t st = 0;
  PRSRL(0, r, st);
  // 0.1 has no exact binary form; the expected value is the float nearest to it, not the double.
  EXPECT_EQ(r, 0.1f);
}

TEST_F(Parsers, StringParser) {
  struct Case {
    const char* line;
    int32_t mode;
    const char* text;
    int32_t length;
    int32_t status;
    const char* message;
  } cases[] = {
      {"-3.50", 0, "-3.50", 5, 0, ""},  // a number as typed
      {"LayerOne", 0, "LayerOn", 7, 0, ""},
      {"'a b' x", 0, "a b", 3, 0, ""},
      {"textp", 0, "textp", 5, 0, ""},
      {"#", 0, "#", 1, 0, ""},
      {"''", 0, "", 0, 0, ""},
      {"", 0, "", 0, -1, "Character string expected."},
      {",", 0, "", 0, -1, "Character string expected."},
      {",", 2, "", 1, 0, ""},  // one blank by default
  };
  for (const auto& c : cases) {
    gvLineQueue({c.line});
    // Seven characters are one too few for LayerOne, which tests the cut. The old text junk must
    // be blanked when a case fails or gives an empty string.
    Chars<7> f("junk");
    int32_t len = -5, st = 5;
    PRSSTR(c.mode, f, len, st);
    EXPECT_EQ(f.str(), c.text) << c.line;
    EXPECT_EQ(len, c.length) << c.line;
    EXPECT_EQ(st, c.status) << c.line;
    EXPECT_EQ(message(), c.message) << c.line;
  }
}

// TEXTP fits TEXTPOINT alone and gives 24384, while text also fits TEXTBOTH and is ambiguous. An
// empty field comes back as kind -1 without a message, because PRSTOK applies no default.
TEST_F(Parsers, TokenParser) {
  struct Case {
    const char* line;
    int32_t kind;
    int32_t status;
    const char* message;
  } cases[] = {
      {"all", 126, 0, ""},
      {"TEXTP", 24384, 0, ""},
      {"text", 0, 0, "text is ambiguous"},
      {"12", 0, -1, "Literal token expected."},
      {"1.5", 0, -1, "Literal token expected."},
      {"nothing", 0, 0, ""},
      {",", -1, 0, ""},
      {"'q'", 1000, 0, ""},
      {"#", 1003, 0, ""},
      {"", 9999, 0, ""},
  };
  for (const auto& c : cases) {
    gvLineQueue({c.line});
    int32_t kind = -77, st = 5;
    PRSTOK(0, kind, st);
    EXPECT_EQ(kind, c.kind) << c.line;
    EXPECT_EQ(st, c.status) << c.line;
    EXPECT_EQ(message(), c.message) << c.line;
  }
}

TEST_F(Parsers, PeekThenConsume) {
  gvLineQueue({"17 all", "next"});
  int32_t kind = 0, st = 0, v = 0;
  PRSPEK(0, kind, st);
  EXPECT_EQ(kind, 1001);
  // Mode 1 does not move on while a token is pending, so 17 is answered twice and PRSINT can still
  // take it.
  PRSPEK(1, kind, st);  // the same token again
  EXPECT_EQ(kind, 1001);
  PRSINT(1, v, st);
  EXPECT_EQ(v, 17);
  EXPECT_EQ(st, 0);
  PRSPEK(1, kind, st);
  EXPECT_EQ(kind, 126);
  PRSTOK(1, kind, st);
  EXPECT_EQ(kind, 126);
  PRSPEK(1, kind, st);
  EXPECT_EQ(kind, 9999);
  PRSPEK(1, kind, st);  // at the end of the line no line is read
  EXPECT_EQ(kind, 9999);
  PRSTOK(1, kind, st);
  EXPECT_EQ(kind, 9999);
  // One prompt for all the calls so far proves that peeking at the end of the line did not fetch
  // the second line.
  EXPECT_EQ(gvPromptsShown().size(), 1u);
  // Mode 0 drops the pending token and the end-of-line state: a new line.
  PRSPEK(1, kind, st);
  PRSPEK(0, kind, st);
  EXPECT_EQ(kind, 0);
  Chars<8> f;
  int32_t len = 0;
  // The peek in mode 0 has already read the new line. Mode 1 takes its word; mode 0 would drop it
  // and ask for another line.
  PRSSTR(1, f, len, st);
  EXPECT_EQ(f.str(), "next");
  EXPECT_EQ(message(), "");
}

TEST_F(Parsers, ClearAndBackUpThePendingToken) {
  gvLineQueue({"x"});
  int32_t kind = 0, st = 0, v = 0;
  PRSPEK(0, kind, st);
  PRSCLK();  // forget the peeked token: the next parser takes a new one
  // The peeked x is gone, so mode 1 reads on and finds the end of the line.
  PRSINT(1, v, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(message(), "Integer value expected.");
  PRSBAK();  // the last token once more
  Chars<8> f;
  int32_t len = 0;
  PRSSTR(1, f, len, st);
  EXPECT_EQ(f.str(), "");  // it was the end of the line
  EXPECT_EQ(st, -1);
  message();
}

TEST_F(Parsers, ModeTwoDefaultsOnlyForAnEmptyField) {
  // The field before the first comma is empty, then comes 5, then another empty field and x. The
  // blank lines behind it would cause an error message if a parser moved on too early.
  gvLineQueue({",5,,x", "", ""});
  int32_t v = -1, st = 0;
  PRSINT(2, v, st);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(st, 0);
  // Mode 3 takes a value that is there as it stands; its default applies only to the empty field
  // that follows.
  PRSINT(3, v, st);
  EXPECT_EQ(v, 5);
  double d = -1;
  PRSDBL(3, d, st);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(st, 0);
  Chars<4> f;
  int32_t len = 0;
  PRSSTR(3, f, len, st);
  EXPECT_EQ(f.str(), "x");
  EXPECT_EQ(message(), "");
}

TEST_F(Parsers, LocatorPeeks) {
  gvLineQueue({"x: 1 p: 90d30m 3ft zz"});
  int32_t kind = 0, st = 5;
  Chars<16> f;
  int32_t len = 0;
  std::vector<int32_t> kinds;
  PRSLOK(0, kind, st);
  kinds.push_back(kind);
  for (int i = 0; i < 6; ++i) {
    // A peek leaves its token pending, so without this each turn would answer the first token
    // again.
    PRSCLK();
    PRSLOK(1, kind, st);
    EXPECT_EQ(st, 0);
    kinds.push_back(kind);
  }
  // "x:" ends at a blank, so its first three characters are "X: ".
  EXPECT_EQ(kinds, (std::vector<int32_t>{1006, 1001, 1006, 1005, 1004, 0, 9999}));
  gvLineQueue({"word", ","});
  PRSLK2(0, kind, f, len, st);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(f.str(), "word");
  EXPECT_EQ(len, 4);
  // Mode 0 drops the pending word and reads the second line, whose empty field gives blank text
  // and length 0.
  PRSLK2(0, kind, f, len, st);
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(len, 0);
}

TEST_F(Parsers, RestOfLineParser) {
  gvLineQueue({"DESC a free text, with commas", "", "whole new line"});
  int32_t kind = 0, st = 0, len = 0;
  Chars<64> f;
  PRSPEK(0, kind, st);
  PRSRST(1, f, 0, len, st);  // the peeked word begins the text
  EXPECT_EQ(st, 0);
  EXPECT_EQ(f.str(), "DESC a free text, with commas");
  EXPECT_EQ(len, 29);
  // The first call took the whole line, so the rest is now missing, which is an error and not an
  // empty text.
  PRSRST(1, f, 0, len, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(message(), "End of line encountered.");
  PRSTOK(1, kind, st);
  EXPECT_EQ(kind, 9999);  // the handed-out line is used up
  // This reads the queued empty line. In mode 0 that is a success with length 0, unlike the end of
  // line met in mode 1 above.
  PRSRST(0, f, 0, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(len, 0);
  Chars<5> small;
  PRSRST(0, small, 0, len, st);
  EXPECT_EQ(small.str(), "whole");
  EXPECT_EQ(len, 5);
  // Without a pending token mode 1 takes the rest after the last token.
  gvLineQueue({"x b c"});
  PRSTOK(0, kind, st);
  PRSRST(1, f, 0, len, st);
  EXPECT_EQ(f.str(), "b c");
  EXPECT_EQ(message(), "");
}

// The suffix comes from the last two digits without the sign: 111 leaves 11 and takes th, 101
// leaves 1 and takes st. The number itself keeps its sign, hence -1st.
TEST_F(Parsers, OrdinalTexts) {
  struct Case {
    int32_t n;
    const char* text;
  } cases[] = {{1, "1st"},    {2, "2nd"},    {3, "3rd"},    {4, "4th"},   {11, "11th"},
               {12, "12th"},  {13, "13th"},  {21, "21st"},  {22, "22nd"}, {101, "101st"},
               {111, "111th"}, {112, "112th"}, {0, "0th"},  {-1, "-1st"}, {-12, "-12th"},
               {1000000001, "1000000001st"}};
  for (const auto& c : cases) {
    Chars<16> f;
    ORDERT(c.n, f);
    EXPECT_EQ(f.str(), c.text) << c.n;
  }
  Chars<2> cut;
  // A short field cuts the text without an error, here losing the suffix.
  ORDERT(21, cut);
  EXPECT_EQ(cut.str(), "21");
}

TEST_F(Parsers, LocatorRoutinesGiveFixedAnswers) {
  double x = 1, y = 2;
  int32_t key = 0, st = 0, a = 5, b = 0, c = 0, r = 9;
  PRSLXY(x, y, key);
  EXPECT_EQ(key, 9999);
  PRSPSH(x, y, key, st);
  EXPECT_EQ(st, 9997);
  LOCDMD(a, b, x, y, key, st);
  EXPECT_EQ(st, 9997);
  EXPECT_EQ(LOCDMG(a), 99);
  LOCDME(a, b, c, r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(LOCDMF(a), 0);
  EXPECT_EQ(LOCDMH(a), 5);
  PRSCLR();
  // The coordinates went through three routines and must come back as they were, since there is no
  // point to report.
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

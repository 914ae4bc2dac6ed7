/*
 * Exercises the placeholder queue from queuing to issuing, and the packing of text into integer
 * words. Values queued by MESCHR, MESINT and MESDBL are used up by the next fill or issue, so each
 * case queues its own first. Issued lines are read back through a MessageCapture, which has to be
 * alive before the message call.
 */
#include "platform/gvbase/messages.h"

#include <gtest/gtest.h>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/text.h"
#include "tests/support/gavtest.h"

TEST(Messages, TemplatesFillInOrderWithWidths) {
  struct Case {
    const char* templ;
    std::vector<std::string> values;
    const char* want;
  } cases[] = {
      {"Invalid CODE (VALDG)", {}, "Invalid CODE (VALDG)"},
      {"%1% is ambiguous", {"AB"}, "AB is ambiguous"},
      {"[%1,-5%]", {"ab"}, "[ab   ]"},
      {"[%1,5%]", {"ab"}, "[   ab]"},
      {"%2% before %1%", {"x", "y"}, "y before x"},
      {"100%", {}, "100%"},
      {"%1,3%", {"abcdef"}, "abcdef"},
      // A width may be written with a blank after the comma.
      {"[%1, -5%]", {"ab"}, "[ab   ]"},
      {"[%1, 4%]", {"ab"}, "[  ab]"},
  };
  for (const auto& c : cases) {
    // The first value queued becomes %1% wherever the template puts it: x then y in "%2% before
    // %1%" gives "y before x".
    for (const auto& v : c.values) MESCHR(Field::of(v.c_str()));
    EXPECT_EQ(gvFillTemplate(c.templ), c.want) << c.templ;
  }
}

TEST(Messages, NumbersAndLineBreaks) {
  MessageCapture cap;
  MESINT(42);
  MESDBL(3.14159, 3);
  INFORM("Count %1% value %2%/&second line");
  ASSERT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(cap.lines()[0].second, "Count 42 value 3.142");
  EXPECT_EQ(cap.lines()[1].second, "second line");
}

TEST(Messages, ErrorAndFatalEndThroughTheHandler) {
  // Static, because the handler lambda captures nothing and could not write to an ordinary local.
  static int32_t seen = 0;
  gvCallReset();
  CALL_SetBase<kBaseEndHandler>(static_cast<BaseCbEndHandler>([](int32_t& s) { seen = s; }));
  MessageCapture cap;
  EXPECT_EQ(endCode([] { ERROR("bad"); }), 0);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(endCode([] { FATAL("worse"); }), 0);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(cap.lines()[0].first, Severity::Error);
  EXPECT_EQ(cap.lines()[1].first, Severity::Fatal);
  // Drops the handler again so that it does not stay installed for later tests.
  gvCallReset();
}

TEST(Text, PackAndUnpackWords) {
  Chars<10> f("ABCDEFG");
  int32_t words[4] = {0, 0, 0, 0};
  CHRSTR(f, 7, words);
  Chars<12> back;
  STRCH(words, 7, back);
  EXPECT_EQ(back.str(), "ABCDEFG");
  // A length beyond the words given is bounded by them.
  STRCH(std::span<const int32_t>(words, 1), 100, back);
  // One word holds four characters, so asking for 100 from a single word yields just "ABCD".
  EXPECT_EQ(back.str(), "ABCD");
}

/*
 * Checks how numbers are written under each kind of precision, and what the numbered questions
 * answer for an empty table and for one filled by hand. The fixture resets process state before
 * and after each test, because the table is shared by the whole process and a precision or row
 * left behind would change later answers.
 */
#include "gavlib/ctxsys/ctxsys.h"

#include <gtest/gtest.h>

#include "gavlib/evtsys/evtsys.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {

struct CtxTest : ::testing::Test {
  void SetUp() override {
    gvResetProcessState();
    gvSetEndThrows(true);
  }
  void TearDown() override { gvResetProcessState(); }
};

TEST_F(CtxTest, NumbersFollowThePrecision) {
  struct Case {
    int32_t precision;
    double value;
    const char* text;
  } cases[] = {
      {2, 3.14159, "3.14"},   {0, 2.5, "2"},          {99, 3.14159, "3.14159"},
      {99, 0.1, "0.1"},       {-2, 12345, "12xxx."},  {-2, -12345, "-12xxx."},
      {-5, 12345, "12345."},  {-9, 12345, "12345."},  {-1, 7, "7."},
  };
  for (const Case& c : cases) {
    CTXPRE(c.precision);
    Chars<16> out;
    CTXNUM(c.value, out);
    EXPECT_EQ(out.str(), c.text) << c.precision << " " << c.value;
  }
  // No room for the "." in a full field: the digits stay masked and nothing is written past it.
  CTXPRE(-2);
  // The masked text with its point, "12xxx.", needs six characters, so a field of five is one
  // short.
  Chars<5> tight;
  CTXNUM(12345, tight);
  EXPECT_EQ(tight.str(), "12xxx");
}

TEST_F(CtxTest, QuestionsOfTheEmptyTable) {
  CTXPRE(7);
  for (int32_t code = 1; code <= 30; ++code) {
    int32_t cell = VALCTX(code);
    if (code == 15) EXPECT_EQ(cell, ctxRealCell(7.0f));
    else EXPECT_EQ(cell, 0) << code;  // 0.0 as a real has the same bits as 0
  }
  int32_t cell = -1;
  VALCTS(15, cell);
  EXPECT_EQ(cell, ctxRealCell(7.0f));
  int32_t count = -1;
  EVTVQG(count);
  EXPECT_EQ(count, 0);
}

TEST_F(CtxTest, BadCodesAreFatal) {
  for (int32_t code : {0, 31, -1}) {
    MessageCapture cap;
    EXPECT_EQ(endCode([&] { VALCTX(code); }), 0) << code;
    EXPECT_TRUE(cap.has("BAD ITYPE")) << cap.text();
  }
}

TEST_F(CtxTest, EntriesAreAnsweredThroughTheEntryMap) {
  ContextTable& t = ctxTable();
  t.current = 3;
  // Both the entry number and the mapped row count from 1: entry 3 reads slot 2, and the 10 found
  // there selects index 9 in the row lists below.
  t.entryMap[2] = 10;
  t.rows[0][9] = 4;    // code 1, a real
  t.rows[1][9] = 77;   // code 2, a word
  t.pairs[0][9] = {5, 6};
  t.triples[0][9] = {0x00050000, 0, 0};           // upper half 5
  // The upper half 0xfffe is -2 as a signed 16-bit number, yet the answer is -1.0: a negative half
  // gives the flag, not its own value.
  t.triples[1][9] = {static_cast<int32_t>(0xfffe0000u), 0, 0};  // negative half: -1.0
  EXPECT_EQ(VALCTX(1), ctxRealCell(4.0f));
  EXPECT_EQ(VALCTX(2), 77);
  EXPECT_EQ(VALCTX(6), 5);
  EXPECT_EQ(VALCTX(4), 6);
  EXPECT_EQ(VALCTX(5), ctxRealCell(3.0f));
  EXPECT_EQ(VALCTX(3), ctxRealCell(5.0f));
  EXPECT_EQ(VALCTX(28), ctxRealCell(-1.0f));
  // One past kCtxRows (1060), so the entry map is not consulted and the answer is 0.
  t.current = 1061;
  EXPECT_EQ(VALCTX(2), 0);
}

}  // namespace

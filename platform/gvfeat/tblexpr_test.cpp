/*
 * Tests translation, evaluation, handles and messages of table expressions through the public
 * calls. A table of expressions is translated, evaluated and released one by one, covering
 * precedence, types and each kind of failure the language itself can give. Separate tests follow a
 * handle past its release and check that the message switch works in both directions. The switch
 * and the handles are process-wide, so the fixture resets the process state around every test.
 */
#include "platform/gvfeat/tblexpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {

// The reset before a test turns messages on again, which GagSilencesMessages relies on after tests
// that leave them silenced.
class TblExprTest : public ::testing::Test {
 protected:
  void SetUp() override { gvResetProcessState(); }
  void TearDown() override { gvResetProcessState(); }
};

// A type of 0 marks an expression that must fail to translate. With any other type the translation
// must succeed, and status is then what evaluation returns.
struct Case {
  const char* expr;
  int32_t status;  // translation status, or evaluation status when the translation succeeded
  int32_t type;
  double value;
};

TEST_F(TblExprTest, TypesAndValues) {
  const Case cases[] = {
      {"2 + 3", 0, kTblNumeric, 5},
      {"2 + 3 * 4", 0, kTblNumeric, 14},
      {"(2 + 3) * 4", 0, kTblNumeric, 20},
      {"-2 ** 2", 0, kTblNumeric, -4},
      {"2 ** 3 ** 2", 0, kTblNumeric, 512},
      {"1D2 / 4", 0, kTblNumeric, 25},
      {"1.5E1 - .5", 0, kTblNumeric, 14.5},
      {"7 / 2", 0, kTblNumeric, 3.5},
      {"1 = 1", 0, kTblLogical, 1},
      {"1 <> 1", 0, kTblLogical, 0},
      {"2 GE 3", 0, kTblLogical, 0},
      {"2 lt 3", 0, kTblLogical, 1},
      {"1 < 2 AND 2 < 3", 0, kTblLogical, 1},
      {"1 > 2 OR 2 > 3", 0, kTblLogical, 0},
      {"1 = 1 XOR 2 = 2", 0, kTblLogical, 0},
      {"NOT 1 = 2", 0, kTblLogical, 1},
      {".TRUE. AND NOT .FALSE.", 0, kTblLogical, 1},
      {"ROADS = 'ROADS  '", 0, kTblLogical, 1},
      {"roads = ROADS", 0, kTblLogical, 0},
      {"'it''s' = 'it''s'", 0, kTblLogical, 1},
      {"ABC < ABD", 0, kTblLogical, 1},
      {"ROADS", 0, kTblCharacter, 0},
      {"'a b'", 0, kTblCharacter, 0},
      {"5ABC", 0, kTblCharacter, 0},
      {"1 / 0", kTblDivideByZero, kTblNumeric, 0},
      {"(-8) ** 0.5", kTblInvalid, kTblNumeric, 0},
      {"ROADS ARCS", kTblSyntax, 0, 0},
      {"2 +", kTblSyntax, 0, 0},
      {"(2 + 3", kTblSyntax, 0, 0},
      {"'open", kTblSyntax, 0, 0},
      {"1 = 2 = 3", kTblSyntax, 0, 0},
      {"", kTblSyntax, 0, 0},
      {"AND", kTblSyntax, 0, 0},
      {"ROADS + 1", kTblMixedTypes, 0, 0},
      {"1 = ROADS", kTblMixedTypes, 0, 0},
      {"1 AND 2", kTblMixedTypes, 0, 0},
      {"NOT 5", kTblMixedTypes, 0, 0},
      {"(1 = 1) < (2 = 2)", kTblMixedTypes, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    int32_t handle = -1, type = -1, st = -1;
    // Many cases fail on purpose, so messages are silenced before the translation.
    TBLGAG(1);
    TBLTRN(Field::of(c.expr), -1, handle, type, st);
    if (c.type == 0) {
      EXPECT_EQ(st, c.status);
      // handle starts at -1, so this shows that a failed translation sets it to 0.
      EXPECT_EQ(handle, 0);
      continue;
    }
    ASSERT_EQ(st, 0);
    EXPECT_EQ(type, c.type);
    double v = -99;
    if (type == kTblCharacter) {
      // Character cases have 0 as status in the table, but asking them for a number must be
      // refused.
      TBLEVL(handle, {}, v, st);
      EXPECT_EQ(st, kTblCharResult);
    } else {
      TBLEVL(handle, {}, v, st);
      EXPECT_EQ(st, c.status);
      if (st == 0) {
        EXPECT_DOUBLE_EQ(v, c.value);
      }
    }
    TBLCLE(handle);
  }
}

TEST_F(TblExprTest, CharacterValueAndHandles) {
  int32_t h = 0, type = 0, st = 0;
  // Covers two rules at once: the doubled quote becomes one, and the blanks inside the closing
  // quote are dropped from the value.
  TBLTRN(Field::of("'it''s  '"), -1, h, type, st);
  ASSERT_EQ(st, 0);
  std::string text;
  tblEvalText(h, text, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(text, "it's");
  TBLCLE(h);
  double v = 0;
  TBLGAG(1);
  TBLEVL(h, {}, v, st);
  EXPECT_EQ(st, kTblBadHandle) << "a released handle is gone";
  // The text "1" is valid by itself, so only the channel can cause this failure.
  TBLTRN(Field::of("1"), 3, h, type, st);
  EXPECT_EQ(st, kTblNoTable);
}

TEST_F(TblExprTest, GagSilencesMessages) {
  int32_t h = 0, type = 0, st = 0;
  {
    MessageCapture cap;
    TBLTRN(Field::of("1 +"), -1, h, type, st);
    EXPECT_TRUE(cap.has("Invalid expression: 1 +"));
    // This translates without a message; the division is noticed only by TBLEVL.
    TBLTRN(Field::of("1 / 0"), -1, h, type, st);
    double v = 0;
    TBLEVL(h, {}, v, st);
    EXPECT_TRUE(cap.has("Division by zero in expression"));
  }
  {
    MessageCapture cap;
    TBLGAG(1);
    TBLTRN(Field::of("1 +"), -1, h, type, st);
    TBLTRN(Field::of("A + 1"), -1, h, type, st);
    // The status is still set while messages are silenced.
    EXPECT_EQ(st, kTblMixedTypes);
    EXPECT_TRUE(cap.lines().empty());
    TBLGAG(0);
    TBLTRN(Field::of("A + 1"), -1, h, type, st);
    EXPECT_TRUE(cap.has("Operand types do not match in expression: A + 1"));
  }
}

}  // namespace

// Numeric functions called directly as the evaluator calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"
#include "zml/funsys/funsys.h"

namespace {
// Pairs a status with its text so that one comparison checks both. The helpers leave the text
// empty unless the status is 0.
struct Outcome {
  int32_t status;
  std::string result;
  bool operator==(const Outcome&) const = default;
};
// Lets a failed comparison print the status and text instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Outcome& r) {
  return o << "{" << r.status << ", '" << r.result << "'}";
}
using Upper1 = void (*)(CText, Text, int32_t&, int32_t&);
// Serves the functions that take a single argument, which share one signature and so can be passed
// in as a pointer.
Outcome call1(Upper1 f, const char* a) {
  Chars<1024> r;
  int32_t len = 0, st = 0;
  f(Field::of(a), r, len, st);
  return {st, st == 0 ? std::string(r.data(), static_cast<std::size_t>(len)) : ""};
}
Outcome mod(const char* a, const char* b) {
  Chars<1024> r;
  int32_t len = 0, st = 0;
  FUNMOD(Field::of(a), Field::of(b), r, len, st);
  return {st, st == 0 ? std::string(r.data(), static_cast<std::size_t>(len)) : ""};
}
Outcome mt2(int32_t code, const char* a, const char* b) {
  Chars<1024> r;
  int32_t len = 0, st = 0;
  FUNMT2(code, Field::of(a), Field::of(b), r, len, st);
  return {st, st == 0 ? std::string(r.data(), static_cast<std::size_t>(len)) : ""};
}
Outcome math(int32_t code, const char* a) {
  char r[kFunResultSize] = "";
  int32_t st = funMath(code, a, r, kFunResultSize);
  return {st, st == 0 ? r : ""};
}
Outcome xy2(int32_t code, const char* a, const char* b, const char* c, const char* d) {
  Chars<1024> r;
  int32_t len = 0, st = 0;
  FUNXY2(code, Field::of(a), Field::of(b), Field::of(c), Field::of(d), r, len, st);
  return {st, st == 0 ? std::string(r.data(), static_cast<std::size_t>(len)) : ""};
}
Outcome random(std::vector<const char*> args) {
  char r[kFunResultSize] = "";
  int32_t st = funRandom(static_cast<int>(args.size()), args.data(), r, kFunResultSize);
  return {st, st == 0 ? r : ""};
}
// For results compared within a tolerance. A failed call has empty text and reads as 0.
double num(const Outcome& o) { return std::strtod(o.result.c_str(), nullptr); }

// The stored seed belongs to the whole process, so it is cleared before and after each test to
// keep the order of tests from mattering.
class NumericFunctions : public ::testing::Test {
 protected:
  void SetUp() override { gvResetProcessState(); }
  void TearDown() override { gvResetProcessState(); }
};
}  // namespace

TEST_F(NumericFunctions, Calc) {
  EXPECT_EQ(call1(FUNCLC, "2 + 3"), (Outcome{0, "5"}));
  EXPECT_EQ(call1(FUNCLC, "7 / 2"), (Outcome{0, "3.5"}));
  EXPECT_EQ(call1(FUNCLC, "2 > 1"), (Outcome{0, ".TRUE."}));
  EXPECT_EQ(call1(FUNCLC, "ROADS = RIVERS"), (Outcome{0, ".FALSE."}));
  EXPECT_EQ(call1(FUNCLC, "2 +"), (Outcome{1, ""}));
  EXPECT_EQ(call1(FUNCLC, "1 / 0"), (Outcome{1, ""}));
  // The capture starts here because the two failures that follow must also report a message, not
  // just a status.
  MessageCapture cap;
  EXPECT_EQ(call1(FUNCLC, "ROADS"), (Outcome{1, ""}));
  EXPECT_TRUE(cap.has("Character expressions are not supported"));
  // The evaluation itself passes, but the product is too large for a double and fails when it is
  // turned into text.
  EXPECT_EQ(call1(FUNCLC, "1D300 * 1D300"), (Outcome{1, ""}));
  EXPECT_TRUE(cap.has("Error converting floating point value"));
  // A result field too small for the text.
  Chars<3> small;
  int32_t len = 0, st = 0;
  // The sum 1001 needs four characters and the field has three.
  FUNCLC(Field::of("1000 + 1"), small, len, st);
  EXPECT_EQ(st, -1);
}

TEST_F(NumericFunctions, WholeNumbers) {
  EXPECT_EQ(mod("7", "3"), (Outcome{0, "1"}));
  // Division truncates towards zero: -7 is -2 times 3 with -1 left over.
  EXPECT_EQ(mod("-7", "3"), (Outcome{0, "-1"}));
  EXPECT_EQ(mod("7", "0"), (Outcome{2, ""}));
  EXPECT_EQ(mod("7.5", "2"), (Outcome{1, ""}));
  EXPECT_EQ(mod("7", "x"), (Outcome{2, ""}));
  // Takes the separate branch for a divisor of -1, which answers 0 without dividing.
  EXPECT_EQ(mod("-2147483647", "-1"), (Outcome{0, "0"}));
  // Halves move away from zero on both sides, while FUNTCT below simply drops the fraction.
  EXPECT_EQ(call1(FUNRND, "2.5"), (Outcome{0, "3"}));
  EXPECT_EQ(call1(FUNRND, "-2.5"), (Outcome{0, "-3"}));
  EXPECT_EQ(call1(FUNRND, "3000000000"), (Outcome{2, ""}));
  EXPECT_EQ(call1(FUNRND, "abc"), (Outcome{1, ""}));
  EXPECT_EQ(call1(FUNTCT, "-2.7"), (Outcome{0, "-2"}));
  EXPECT_EQ(call1(FUNTCT, "-3000000000"), (Outcome{2, ""}));
}

TEST_F(NumericFunctions, TwoNumbersAndMathematics) {
  EXPECT_EQ(mt2(2, "3", "-4"), (Outcome{0, "-4"}));
  EXPECT_EQ(mt2(3, "3", "-4"), (Outcome{0, "3"}));
  EXPECT_EQ(mt2(1, "0", "0"), (Outcome{0, "0"}));
  // Code 1 is the arc tangent of the first number over the second, so 1 and 0 give a right angle.
  EXPECT_NEAR(num(mt2(1, "1", "0")), M_PI / 2, 1e-12);
  EXPECT_EQ(mt2(2, "a", "1").status, 1);
  EXPECT_EQ(mt2(2, "1", "a").status, 2);
  EXPECT_EQ(math(7, "-1").status, 1);
  EXPECT_EQ(math(4, "2").status, 1);
  // The D exponent must be understood: 1D2 is 100, and its root is 10.
  EXPECT_EQ(math(7, "1D2"), (Outcome{0, "10"}));
  EXPECT_EQ(math(8, "-2.5"), (Outcome{0, "2.5"}));
  // An overflow is told apart from a bad argument, which gives 1 as in the two domain errors
  // above.
  EXPECT_EQ(math(9, "1000").status, -6);
  EXPECT_EQ(math(10, "0").status, -6) << "log of 0 is a pole";
  EXPECT_EQ(math(11, "100"), (Outcome{0, "2"}));
  EXPECT_EQ(math(1, "x").status, 1);
  // The angle is read in degrees and answered in radians.
  EXPECT_NEAR(num(call1(FUNANR, "180")), M_PI, 1e-12);
  EXPECT_EQ(call1(FUNANR, "north").status, 1);
}

TEST_F(NumericFunctions, InverseOfTwoPoints) {
  EXPECT_EQ(xy2(2, "0", "0", "0", "0"), (Outcome{0, "0"}));
  // The second point lies straight above the first, so dx is 0 and dy is 1.
  EXPECT_NEAR(num(xy2(2, "0", "0", "0", "1")), M_PI / 2, 1e-12);
  EXPECT_EQ(xy2(1, "0", "0", "3", "4"), (Outcome{0, "5"}));
  // The expected status is the position of the argument that is not a number.
  EXPECT_EQ(xy2(1, "0", "0", "a", "4").status, 3);
  EXPECT_EQ(xy2(1, "1,2", "0", "0", "0").status, 1);
  EXPECT_EQ(xy2(1, "0", "", "0", "0").status, 2);
}

TEST_F(NumericFunctions, Random) {
  // With equal bounds the span is 1, and any fraction below 1 floors to 0, so the result is
  // certain.
  EXPECT_EQ(random({"5", "1", "1"}), (Outcome{0, "1"}));
  // The bounds are given in reverse on purpose; the call must swap them and still draw from 1 to
  // 10.
  Outcome a = random({"7", "10", "1"});
  EXPECT_EQ(a.status, 0);
  EXPECT_GE(num(a), 1);
  EXPECT_LE(num(a), 10);
  EXPECT_EQ(random({"7", "1", "10"}), a) << "one seed gives one number";
  EXPECT_EQ(random({"-1"}).status, 1);
  // Two arguments are bounds without a seed, and the second is one above the largest int32_t.
  EXPECT_EQ(random({"1", "2147483648"}).status, 2);
  EXPECT_EQ(random({"1", "2", "x"}).status, 3);
  // Without a seed the sequence continues from the stored state.
  random({"42"});
  // Seeding with 42 twice must lead to the same following draw, which shows that the state is
  // stored after each call.
  Outcome next1 = random({});
  random({"42"});
  EXPECT_EQ(random({}), next1);
  // Without any stored seed a number is still produced.
  gvResetProcessState();
  EXPECT_EQ(random({"0", "9"}).status, 0);
  int32_t seed = 0, derived = 0;
  RNDGET(seed, derived);
  EXPECT_EQ(derived, 0) << "the drawn state is stored";
}

TEST_F(NumericFunctions, GeneratorStep) {
  uint32_t s = 0;
  double f = rndStep(s);
  EXPECT_GE(f, 0.0);
  EXPECT_LT(f, 1.0);
  EXPECT_EQ(s & 0x80000000u, 0u);
  // s = 1 after the multiply-add; bits 16 and 1 are both 0, so nothing flips.
  EXPECT_EQ(s, 1u);
}

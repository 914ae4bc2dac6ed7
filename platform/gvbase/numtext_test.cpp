/*
 * Checks number and date formatting against tables of expected texts, then stores bit sets as
 * records of a virtual file and reads them back. The date format is shared by the whole process,
 * so the test that changes it resets it at both ends. The bit-set test builds on its own earlier
 * steps: the records written first are the ones read, and the set is freed only after it has been
 * copied.
 */
#include "platform/gvbase/numtext.h"

#include <gtest/gtest.h>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/virtfile.h"
#include "tests/support/gavtest.h"

namespace {

TEST(NumText, FreeFormatReadsBack) {
  struct Case {
    double v;
    // The last values lie on both sides of the 1e15 limit: 1e14 is written out in digits, 1e21
    // keeps its exponent.
    const char* text;
  } cases[] = {{3.14159, "3.14159"}, {0.1, "0.1"}, {2, "2"}, {-1e-7, "-1e-07"}, {1e21, "1e+21"},
               {10, "10"}, {-2500, "-2500"}, {-0.0, "0"}, {1e14, "100000000000000"}};
  for (const Case& c : cases) {
    Chars<24> f;
    CHRDBL(c.v, f);
    EXPECT_EQ(f.str(), c.text);
  }
  Chars<3> tight;
  CHRDBL(12345.5, tight);
  EXPECT_EQ(tight.str(), "***");
}

TEST(NumText, DatesInTheFormat) {
  gvResetDateFormat();
  Chars<6> fmt;
  MESRDF(fmt);
  EXPECT_EQ(std::string(fmt.data(), 6), "MDY4/ ");
  struct Case {
    const char* format;
    double value;
    int32_t width;
    const char* text;
    int32_t status;
  } cases[] = {
      {"MDY4/ ", 20261231, 10, "12/31/2026", 0}, {"YMD4- ", 20260105, 10, "2026-01-05", 0},
      {"DMY2. ", 20260105, 8, "05.01.26", 0},    {"MDY4/ ", 20261231, 6, "******", 0},
      {"MDY4/ ", 20261301, 10, "", -1},          {"XYZ4/ ", 20261231, 10, "", -1},
  };
  for (const Case& c : cases) {
    Chars<16> out;
    // Starts at a value DTECHR does not return, so a status left unset would fail the comparison.
    int32_t st = 9;
    DTECHR(c.value, Field::of(c.format), c.width, out, st);
    EXPECT_EQ(out.str(), c.text) << c.format << c.value;
    EXPECT_EQ(st, c.status);
  }
  int32_t st = 0;
  MESSDF(Field::of("bad"), st);
  EXPECT_EQ(st, -1);
  MESSDF(Field::of("YMD2- "), st);
  EXPECT_EQ(st, 0);
  MESRDF(fmt);
  EXPECT_EQ(fmt.str(), "YMD2-");
  gvResetDateFormat();
}

TEST(BitSets, RecordsRoundTripAndDamageIsRefused) {
  TempDir tmp;
  int32_t vf = 0, st = 0;
  std::string name = tmp.file("b.vf");
  VCREAT(vf, Field::of(name), static_cast<int32_t>(name.size()), 0, 0, 0, 0, 0, st);
  int32_t a = 0, b = 0;
  BITCRE(a);
  // With 32-bit words these bits fall on word edges: 33 opens the second word, 64 closes it and 65
  // opens the third.
  for (int32_t n : {1, 33, 64, 65}) BITSET(a, n);
  BITWRR(vf, 2, a, st);
  EXPECT_EQ(st, 0);
  BITRDR(vf, 2, b, st);
  ASSERT_EQ(st, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(BITLEN(b), 65);
  // Runs one past the length of 65, so a bit beyond the end must read as 0.
  for (int32_t n = 1; n <= 66; ++n) EXPECT_EQ(BITTST(b, n), (n == 1 || n == 33 || n == 64 || n == 65) ? 1 : 0) << n;
  // Record 1 was skipped when record 2 was written, so there is nothing to read.
  BITRDR(vf, 1, b, st);
  EXPECT_EQ(st, -2);
  std::array<int32_t, 2> bad{100, 0};  // says 100 bits, holds 32
  VWRITR(vf, 3, std::span<const int32_t>(bad), 2);
  BITRDR(vf, 3, b, st);
  EXPECT_EQ(st, -3);
  int32_t c = 0;
  BITCRE(c);
  BITCPY(a, c, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(BITTST(c, 33), 1);
  BITFRE(a);
  BITCPY(a, c, st);
  EXPECT_EQ(st, -1);
  VCLOSE(vf);
}

}  // namespace

/*
 * Checks the element encoders by comparing the 16-bit words they produce with values worked out by
 * hand. Header, range, unit and counter tests work through the one global igx, so they call reset
 * first and then fill in fields, since state left by an earlier test would change the results. The
 * range value and VAX cases pass their input as arguments and need no such setup.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/igdsexport/igdsexport.h"
#include "tests/support/gavtest.h"

namespace {
// Joins two words, high word first, directly from the buffer, so a fault in igxGetPair cannot hide
// one in igxPutPair.
uint32_t pair(int32_t n) { return (static_cast<uint32_t>(igx.eb(n)) << 16) | igx.eb(n + 1); }
}  // namespace

TEST(ElementHeader, WordsFromTheSymbology) {
  struct Case {
    int32_t type, level, complex;
    const char* props;
    int32_t eclass, colour, weight, style;
    // In w17 each property character is shifted once more after it is set, so the last one lands
    // in bit 8 and the first in bit 15: "10000001" with class 5 gives 0x8105.
    uint16_t w1, w17, w18;
  } cases[] = {
      {3, 5, 0, "00000100", 0, 3, 2, 1, 0x0305, 0x0400, 0x0311},
      {20, 0, 1, "00000000", 0, 0, 0, 0, 0x0C81, 0x0000, 0x0000},  // complex curve as 12
      {2, 0, 0, "10000001", 5, 255, 31, 7, 0x0200, 0x8105, 0xFFFF},  // a cell keeps level 0
      {4, 0, 0, "00001000", 15, 1, 0, 0, 0x0401, 0x080F, 0x0100},
      {17, 63, 1, "11111111", 0, 0, 1, 0, 0x11BF, 0xFF00, 0x0008},
  };
  for (const auto& c : cases) {
    igx.reset();
    igx.es.type = c.type;
    igx.es.level = c.level;
    igx.es.props.set(c.props);
    igx.es.eclass = c.eclass;
    igx.es.colour = c.colour;
    igx.es.weight = c.weight;
    igx.es.style = c.style;
    igx.es.ggroup = 4711;
    ENCHDR(c.complex);
    EXPECT_EQ(igx.eb(1), c.w1) << c.type;
    EXPECT_EQ(igx.eb(15), 4711) << c.type;
    EXPECT_EQ(igx.eb(17), c.w17) << c.props;
    EXPECT_EQ(igx.eb(18), c.w18) << c.colour;
  }
}

TEST(ElementHeader, OversizedFieldsStayInTheirBits) {
  igx.reset();
  igx.es.type = 3;
  // Level 0 becomes 1 before the mask is applied, so 64 is masked to 0 and stays 0.
  igx.es.level = 64;  // would otherwise set the complex bit
  igx.es.colour = 256;
  ENCHDR(0);
  EXPECT_EQ(igx.eb(1), 0x0300);
  EXPECT_EQ(igx.eb(18) >> 8, 0);
}

TEST(RangeWords, BiasIsASignFlip) {
  struct Case {
    double v;
    uint32_t want;
  } cases[] = {
      {0, 0x80000000u},
      {-1, 0x7FFFFFFFu},
      {1, 0x80000001u},
      {2147483647.0, 0xFFFFFFFFu},
      {-2147483648.0, 0x00000000u},
      {1000.9, 0x800003E9u},  // the flipped value is truncated
      {-1000.9, 0x7FFFFC17u},
  };
  // Rounding comes before the flip: 1000.9 becomes 1001, and 1001 - 2147483648 has the bit pattern
  // 0x800003E9.
  for (const auto& c : cases) EXPECT_EQ(static_cast<uint32_t>(RNGWRD(c.v)), c.want) << c.v;
}

TEST(RangeWords, EncodeAndDecodeTheBox) {
  igx.reset();
  igx.units.suPerMu = 10;
  igx.units.puPerSu = 100;
  igx.units.orgx = 5000;
  igx.units.orgy = -7000;
  igx.rng = {6000, -6000, 9000, 1000, 0, 0};
  // A stale word here shows that a 2-D encode overwrites the z pair.
  igx.eb(7) = 0x1234;
  RNGENC();
  EXPECT_EQ(pair(3), 0x80001770u);
  EXPECT_EQ(pair(5), 0x7FFFE890u);
  EXPECT_EQ(pair(9), 0x80002328u);
  EXPECT_EQ(pair(11), 0x800003E8u);
  EXPECT_EQ(pair(7), 0x80000000u);  // 2-D: the range value 0
  EXPECT_EQ(pair(13), 0x80000000u);
  RNGDEC();
  // RNGENC stores design units as they are, while RNGDEC returns master units: (6000 - 5000) /
  // 1000 = 1.
  EXPECT_DOUBLE_EQ(igx.rng.xlow, 1.0);
  EXPECT_DOUBLE_EQ(igx.rng.ylow, 1.0);
  EXPECT_DOUBLE_EQ(igx.rng.xhigh, 4.0);
  EXPECT_DOUBLE_EQ(igx.rng.yhigh, 8.0);

  igx.dim3 = true;
  igx.units.orgz = 100;
  igx.rng = {0, 0, 0, 0, 2100, 2100};
  RNGENC();
  EXPECT_EQ(pair(7), 0x80000834u);
  EXPECT_EQ(pair(13), 0x80000834u);
  RNGDEC();
  EXPECT_DOUBLE_EQ(igx.rng.zlow, 2.0);
  EXPECT_DOUBLE_EQ(igx.rng.zhigh, 2.0);
}

TEST(VaxFloat, EncodesTheWords) {
  struct Case {
    double v;
    std::array<uint16_t, 4> want;
  } cases[] = {
      {0.0, {0, 0, 0, 0}},
      {-0.0, {0, 0, 0, 0}},
      {1.0, {0x4080, 0, 0, 0}},
      {-2.0, {0xC100, 0, 0, 0}},
      {0.5, {0x4000, 0, 0, 0}},
      {3.0, {0x4140, 0, 0, 0}},
      {1e-300, {0, 0, 0, 0}},  // below the VAX range
  };
  for (const auto& c : cases) {
    // Nonzero filler proves that the zero results are really written.
    std::array<uint16_t, 4> w{9, 9, 9, 9};
    DBLVAX(c.v, w);
    EXPECT_EQ(w, c.want) << c.v;
  }
  // The lowest carried fraction bit lands in bit 4 of word 4.
  std::array<uint16_t, 4> w{};
  // This sets fraction bit 1; bit 0 has no place in the words and is dropped.
  DBLVAX(1.0 + std::ldexp(1.0, -51), w);
  EXPECT_EQ(w, (std::array<uint16_t, 4>{0x4080, 0, 0, 0x0010}));
  // Too large for the VAX exponent: the largest value of that sign, not a wrapped exponent.
  DBLVAX(-1e300, w);
  EXPECT_EQ(w[0], 0xFFFF);
}

TEST(DesignUnits, ConversionAndThe32BitLimit) {
  igx.reset();
  int32_t st = 1;
  double x = 2147483647.0, y = -2147483648.0;
  UORXY(x, y, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(x, 2147483647.0);
  x = 1;
  // One coordinate beyond the limit zeroes both, even though x alone would fit.
  y = 2147483648.0;
  UORXY(x, y, st);
  EXPECT_EQ(st, kOutOfRange);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  x = std::nan("");
  y = 1;
  UORXY(x, y, st);
  EXPECT_EQ(st, kOutOfRange);

  igx.units.suPerMu = 10;
  igx.units.puPerSu = 1000;
  igx.units.orgx = 2147483648.0 / 2;
  igx.units.orgy = 0;
  igx.units.orgz = -50;
  x = 2.5;
  y = -3;
  UORXY(x, y, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(x, 25000 + 1073741824.0);
  EXPECT_EQ(y, -30000);
  double z = 1;
  UORZ(z, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(z, 9950);
  // 1e6 * 10000 - 50 is far above 2147483647.
  z = 1e6;
  UORZ(z, st);
  EXPECT_EQ(st, kOutOfRange);
  EXPECT_EQ(z, 0);
}

TEST(Counters, CountPerKindAndRefuseOthers) {
  igx.reset();
  INCCNT(3);
  // Type 20 is turned into 12 before the index lookup, so both calls raise the same counter.
  INCCNT(20);
  INCCNT(12);
  INCCNT(14);
  EXPECT_EQ(igx.counters[2], 1);   // LINE
  EXPECT_EQ(igx.counters[4], 2);   // COMPLEXSTRING holds the complex curve too
  EXPECT_EQ(igx.counters[5], 0);   // COMPLEXCURVE
  EXPECT_EQ(igx.counters[9], 1);   // COMPLEXSHAPE
  MessageCapture cap;
  EXPECT_EQ(endCode([] { INCCNT(5); }), 0);
  EXPECT_TRUE(cap.has("Invalid ETYPE 5 parameter (INCCNT)"));
  EXPECT_EQ(cap.lines().front().first, Severity::Fatal);
}

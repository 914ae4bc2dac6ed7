// The shared conversions on tables of cases: VAX D-floating, unsigned 32-bit, Radix-50,
// cell levels, quaternions to angles and back, and the element report line.
#include <gtest/gtest.h>

#include <cmath>

#include "app/igdscore/igdscore.h"
#include "tests/igds/dgnbuild.h"
#include "tests/support/gavtest.h"

TEST(IgdsNumbers, VaxDoubles) {
  struct Case {
    std::array<uint16_t, 4> w;
    double v;
  } cases[] = {
      {{0, 0, 0, 0}, 0.0},
      {{0x4080, 0, 0, 0}, 1.0},
      {{0xC080, 0, 0, 0}, -1.0},
      {{0x4140, 0, 0, 0}, 3.0},
      {{0x4000, 0, 0, 0}, 0.5},
      {{0x0000, 0x1234, 0, 0}, 0.0},  // exponent 0, sign clear: zero whatever the fraction
  };
  for (const auto& c : cases) {
    double v = -99;
    EXPECT_EQ(VAXDBL(c.w, v), 1);
    EXPECT_EQ(v, c.v);
  }
  // Round trip through the builder's encoder for values with all fraction words in use.
  for (double d : {123456.789, -0.001, 2147483647.0, 1e-30, 6378137.25}) {
    dgnfix::Words w;
    dgnfix::putVax(w, d);
    double v = 0;
    VAXDBL(w, v);
    EXPECT_DOUBLE_EQ(v, d);
  }
}

TEST(IgdsNumbers, UnsignedAndRadix50) {
  EXPECT_EQ(U32DBL(-1), 4294967295.0);
  EXPECT_EQ(U32DBL(int32_t(0x80000000u)), 2147483648.0);
  EXPECT_EQ(U32DBL(12), 12.0);
  struct Case {
    std::vector<uint16_t> w;
    const char* text;
  } cases[] = {
      {{0}, "   "},
      {{1}, "  A"},
      {{64000}, "*  "},
      {{1600 + 2 * 40 + 3}, "ABC"},
      {{27 * 1600 + 28 * 40 + 29}, "$.*"},
      {{30 * 1600 + 39 * 40 + 0, 15 * 1600 + 1 * 40 + 11}, "09 OAK"},
  };
  for (const auto& c : cases) {
    Chars<8> t("xxxxxxxx");
    std::vector<uint16_t> w = c.w;
    EXPECT_EQ(R50DEC(int32_t(w.size()), w, t, 8), 1);
    EXPECT_EQ(std::string(t.data(), 8), (std::string(c.text) + "        ").substr(0, 8));
  }
  // A text shorter than the words gets what fits; a count beyond the words reads no further.
  Chars<4> small;
  std::vector<uint16_t> two = {1600, 1600};
  R50DEC(2, two, small, 4);
  EXPECT_EQ(std::string(small.data(), 4), "A  A");
  Chars<9> big;
  R50DEC(3, two, big, 9);
  EXPECT_EQ(big.str(), "A  A");
}

TEST(IgdsNumbers, CellLevelIndicator) {
  struct Case {
    std::array<uint16_t, 4> w;
    int32_t level;
  } cases[] = {
      {{1, 0, 0, 0}, 1},           {{0x0006, 0, 0, 0}, 2},  {{0, 1, 0, 0}, 17},
      {{0, 0, 0, 0x4000}, 63},     {{0, 0, 0, 0x8000}, 0},  {{0, 0, 0, 0}, 0},
      {{0x8000, 1, 0, 0}, 16},     {{0, 0, 0x10, 0}, 37},
  };
  igdsrd.reset();
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) igdsrd.buf[22 + i] = c.w[i];
    EXPECT_EQ(CELLEV(), c.level) << c.w[0] << " " << c.w[1] << " " << c.w[2] << " " << c.w[3];
  }
}

namespace {
std::array<uint16_t, 8> quatWords(int32_t a, int32_t b, int32_t c, int32_t d) {
  std::array<uint16_t, 8> w{};
  int32_t v[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    w[2 * i] = uint16_t(uint32_t(v[i]) >> 16);
    w[2 * i + 1] = uint16_t(uint32_t(v[i]));
  }
  return w;
}
}  // namespace

TEST(IgdsNumbers, QuaternionToAngle) {
  constexpr int32_t one = 2147483647;
  struct Case {
    std::array<uint16_t, 8> w;
    double angle, scale;
    int32_t mirror;
  } cases[] = {
      {quatWords(one, 0, 0, 0), 0.0, 1.0, 0},
      {quatWords(0, 0, 0, one), 180.0, 1.0, 0},
      // A half turn about y reverses x only: mirrored.
      {quatWords(0, 0, one, 0), 180.0, 1.0, 1},
      // w = cos 45, z = -sin 45: a quarter turn.
      {quatWords(1518500250, 0, 0, -1518500250), 90.0, 1.0, 0},
      {quatWords(1518500250, 0, 0, 1518500250), 270.0, 1.0, 0},
      // A half turn about x mirrors the view.
      {quatWords(0, one, 0, 0), 0.0, 1.0, 1},
  };
  for (const auto& c : cases) {
    double scale = 0, angle = -1;
    int32_t mirror = -1;
    QUAANG(c.w, scale, angle, mirror);
    EXPECT_NEAR(angle, c.angle, 1e-6);
    EXPECT_NEAR(scale, c.scale, 1e-6);
    EXPECT_EQ(mirror, c.mirror);
    EXPECT_GE(angle, 0.0);
    EXPECT_LT(angle, 360.0);
  }
}

TEST(IgdsNumbers, AngleToQuaternionAndBack) {
  struct Case {
    double deg;
    std::array<double, 4> q;
  } cases[] = {
      {0, {0, 0, 0, 2147483647}},
      {180, {0, 0, 2147483647, 0}},
      {90, {0, 0, -1518500249.3, 1518500249.3}},
      {-90, {0, 0, 1518500249.3, 1518500249.3}},
  };
  for (const auto& c : cases) {
    double a = c.deg;
    std::array<double, 4> q{};
    int32_t status = -1;
    ANGQUA(a, q, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(a, c.deg * 3.1415926535898 / 180, 1e-12) << "angle comes back in radians";
    // The x and y terms carry rounding noise of about 1e-8 of a unit.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.q[i], 64.0) << c.deg << " term " << i;
  }
  // Written w first, as the elements hold it, the quaternion reads back as the angle.
  for (double deg : {0.0, 30.0, 90.0, 135.5, 180.0, 200.0, 270.0, 359.0}) {
    double a = deg;
    std::array<double, 4> q{};
    int32_t status = 0;
    ANGQUA(a, q, status);
    auto w = quatWords(int32_t(q[3]), int32_t(q[0]), int32_t(q[1]), int32_t(q[2]));
    double scale = 0, back = 0;
    int32_t mirror = -1;
    QUAANG(w, scale, back, mirror);
    EXPECT_NEAR(back, deg, 1e-4);
    EXPECT_NEAR(scale, 1.0, 1e-6) << deg;
    EXPECT_EQ(mirror, 0) << deg;
  }
}

TEST(IgdsNumbers, ReportLineAndTypeNames) {
  dgnfix::DesignFile f;
  dgnfix::Words line = f.encode(f.line({0, 0}, {1, 1}).lv(12).symb(4, 3, 2));
  Chars<40> out;
  IGDSLR(line, out);
  EXPECT_EQ(out.str(), "12   4    2    3    3");
  dgnfix::Words cell = f.encode(f.cell("TREE", {0, 0}, {}, uint64_t(1) << 9).lv(0));
  IGDSLR(std::span<const uint16_t>(cell).first(46), out);
  EXPECT_EQ(out.str(), "10   0    0    0    2      TREE");
  EXPECT_STREQ(igdsTypeName(17), "Text Element:");
  EXPECT_STREQ(igdsTypeName(66), "MicroStation Application Element:");
  EXPECT_STREQ(igdsTypeName(20), " ");
}

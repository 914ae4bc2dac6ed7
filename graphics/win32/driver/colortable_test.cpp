// The colour table: its layout for a 256-colour palette, nearest-colour matching and its tie
// rules, HSV and ink conversions, distances, and the defaults before the table exists.
#include <gtest/gtest.h>

#include "graphics/win32/driver/colortable.h"
#include "tests/support/gavtest.h"

namespace {

// The table is module state that outlives a test, so both ends of every test reset it; a test that
// needs a palette calls palette256 itself and otherwise sees the state before init.
class ColorTable : public ::testing::Test {
 protected:
  void SetUp() override { colorTableReset(); }
  void TearDown() override { colorTableReset(); }
  void palette256() {
    // 240 is asked for the cube, but the largest cube within it is 6 * 6 * 6 = 216. The other 24
    // become user entries: 8 fixed, 24 user (8 to 31), 8 greys (32 to 39), 216 cube (40 to 255).
    int32_t n = 8, p = 256 - 16, t = 256;
    ASSERT_EQ(colorTableInit(8, n, p, t, 0, 256), 1);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(p, 216);
    EXPECT_EQ(t, 256);
  }
};

TEST_F(ColorTable, TheDefaultsStandInBeforeTheTableExists) {
  struct Case {
    int32_t index, r, g, b;
  };
  for (const Case& c : {Case{5, 0, 255, 255}, Case{9, 0, 0, 0}, Case{0, 0, 0, 0}, Case{7, 255, 255, 0},
                        Case{-1, 0, 0, 0}}) {
    int32_t r = -1, g = -1, b = -1;
    colorGet(c.index, r, g, b);
    EXPECT_EQ(r, c.r) << c.index;
    EXPECT_EQ(g, c.g) << c.index;
    EXPECT_EQ(b, c.b) << c.index;
  }
  float d;
  EXPECT_EQ(colorNearest(1, 2, 3, d), -1);
  EXPECT_EQ(colorAllocate(1, 2, 3), -1);
}

TEST_F(ColorTable, A256ColourPaletteLaysOutItsSegments) {
  palette256();
  EXPECT_EQ(colorUserCount(), 24);
  EXPECT_EQ(colorCubeCount(), 216);
  // The six cube entries with r = g = b count as greys next to the ramp's eight.
  EXPECT_EQ(colorGreyCount(), 8 + 6);
  // Entry i is i * 255 / 7 cut to a whole number: i = 2 gives 72.86, so 72 and not 73.
  const int32_t greys[8] = {0, 36, 72, 109, 145, 182, 218, 255};
  for (int i = 0; i < 8; ++i) {
    int32_t r, g, b;
    colorGet(32 + i, r, g, b);
    EXPECT_EQ(r, greys[i]) << i;
    EXPECT_EQ(b, greys[i]) << i;
  }
  int32_t r, g, b;
  // Red is the slowest digit of the cube index and blue the fastest, in steps of 255 / 5 = 51:
  // digits 5, 2, 4 give 255, 102, 204 at index 236.
  colorGet(40 + 5 * 36 + 2 * 6 + 4, r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 102);
  EXPECT_EQ(b, 204);
  colorGet(3, r, g, b);
  EXPECT_EQ(g, 255);
  // Each component goes to its nearest step: 250 to step 5, 5 to step 0, hence 40 + 5 * 36 = 220.
  EXPECT_EQ(colorCubeIndex(250, 5, 5), 220);
  EXPECT_EQ(colorSet(31, 1, 2, 3), 1);
  EXPECT_EQ(colorSet(32, 1, 2, 3), -1);  // greys are not set
  EXPECT_EQ(colorSet(-1, 1, 2, 3), -1);
}

TEST_F(ColorTable, NearestAndExactMatches) {
  palette256();
  float d = -1;
  EXPECT_EQ(colorNearest(250, 5, 5, d), 220);
  EXPECT_GT(d, 0);
  // A fixed entry equal to the cube entry loses: fixed entries are not scanned with a cube.
  EXPECT_EQ(colorNearest(255, 0, 0, d), 220);
  EXPECT_FLOAT_EQ(d, 0);
  // A user entry strictly closer than the cube wins.
  int32_t u = colorAllocate(250, 5, 5);
  EXPECT_EQ(u, 8);
  EXPECT_EQ(colorNearest(250, 5, 5, d), 8);
  float untouched = 7;
  EXPECT_EQ(colorExact(250, 5, 5, untouched), 8);
  // The early answer of colorExact leaves the distance as the caller set it, so callers must not
  // read it after a hit.
  EXPECT_EQ(untouched, 7);
  // A grey: the grey ramp and the cube's diagonal.
  EXPECT_EQ(colorNearest(109, 109, 109, d), 35);
  colorSetMatchSpace(2);
  // In RGB space the cube's 102 is 3 * 2 * 2 = 12 away from 100, while the ramp's 109 is 3 * 9 * 9
  // = 243 away.
  EXPECT_EQ(colorNearest(100, 100, 100, d), 40 + 2 * 36 + 2 * 6 + 2);  // 102 grey of the cube
  EXPECT_FLOAT_EQ(d, 12);
  colorSetMatchSpace(0);
  // User entries: released unless kept.
  int32_t v = colorAllocate(1, 2, 3);
  colorKeep(v, 1);
  colorReleaseUnkept();
  // Entry 8 was not kept and is free again; entry 9 was kept, so the allocation after this one
  // skips to 10.
  EXPECT_EQ(colorAllocate(9, 9, 9), u);
  EXPECT_EQ(colorAllocate(9, 9, 8), 10);
  colorReleaseAll();
  uint8_t rs[30], gs[30], bs[30];
  int32_t idx[30];
  for (int i = 0; i < 30; ++i) rs[i] = gs[i] = bs[i] = static_cast<uint8_t>(i);
  // Only the 24 user entries can be taken, so the last six colours get none and the last index is
  // 8 + 23 = 31.
  EXPECT_EQ(colorAllocateMany(30, idx, rs, gs, bs), 24);
  EXPECT_EQ(idx[23], 31);
}

TEST_F(ColorTable, LayoutRulesOfInit) {
  struct Case {
    int32_t fixed, greys, cube, total, trailing, max;
    int32_t wantGreys, wantCube, wantTotal, wantUser;
  };
  // The user segment takes what the others leave. In the last case the greys are cut to 256 - 8 -
  // 200 = 48, the cube of 200 falls to 5 * 5 * 5 = 125, and 75 remain for the user. A single grey,
  // or a cube below 2 * 2 * 2, becomes 0, and a total of 0 takes the device's maximum.
  for (const Case& c : {Case{8, 8, 240, 8, 0, 256, 0, 0, 8, 0},
                        Case{8, 0, 26, 64, 0, 256, 0, 8, 64, 48},
                        Case{8, 1, 5, 64, 0, 256, 0, 0, 64, 56},
                        Case{300, 8, 27, 0, 4, 256, 8, 27, 256, 217},
                        Case{8, 100, 200, 256, 0, 256, 48, 125, 256, 75}}) {
    int32_t n = c.greys, p = c.cube, t = c.total;
    ASSERT_EQ(colorTableInit(c.fixed, n, p, t, c.trailing, c.max), 1);
    EXPECT_EQ(n, c.wantGreys) << c.fixed << "/" << c.cube;
    EXPECT_EQ(p, c.wantCube) << c.fixed << "/" << c.cube;
    EXPECT_EQ(t, c.wantTotal) << c.fixed << "/" << c.cube;
    EXPECT_EQ(colorUserCount(), c.wantUser) << c.fixed << "/" << c.cube;
    EXPECT_EQ(colorCubeCount(), c.wantCube);
  }
}

TEST_F(ColorTable, HsvInksAndDistances) {
  struct Hsv {
    int32_t r, g, b;
    float h, s, v;
  };
  for (const Hsv& c : {Hsv{128, 128, 128, -1, 0, 0.50196f}, Hsv{255, 0, 0, 0, 1, 1},
                       Hsv{0, 0, 255, 2.0f / 3, 1, 1}, Hsv{0, 255, 255, 0.5f, 1, 1}}) {
    float h, s, v;
    rgbToHsv(c.r, c.g, c.b, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-5) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(s, c.s, 1e-5);
    EXPECT_NEAR(v, c.v, 1e-5);
  }
  struct Ink {
    int32_t c, m, y, k, r, g, b;
  };
  // The expected values follow the larger of an ink and black, not their sum: 16000 or 8000 of
  // cyan under 16000 of black both give 127, which is 127.5 cut.
  for (const Ink& c : {Ink{0, 0, 0, 0, 255, 255, 255}, Ink{32000, 0, 0, 0, 0, 255, 255},
                       Ink{16000, 0, 0, 16000, 127, 127, 127}, Ink{8000, 0, 0, 16000, 127, 127, 127},
                       Ink{-5, 0, 0, 32000, 0, 0, 0}, Ink{0, 32000, 0, 0, 255, 0, 255}}) {
    int32_t r, g, b;
    cmykToRgb(c.c, c.m, c.y, c.k, r, g, b);
    EXPECT_EQ(r, c.r) << c.c << " " << c.k;
    EXPECT_EQ(g, c.g) << c.c << " " << c.k;
    EXPECT_EQ(b, c.b) << c.c << " " << c.k;
  }
  ColorHsv red = colorHsvOf(255, 0, 0), cyan = colorHsvOf(0, 255, 255), black = colorHsvOf(0, 0, 0),
           grey = colorHsvOf(102, 102, 102);
  EXPECT_FLOAT_EQ(colorDist2Hsv(red, cyan), 2);
  EXPECT_NEAR(colorDist2Hsv(black, grey), 0.4f, 1e-6);
  EXPECT_FLOAT_EQ(colorDistHsv(red, cyan), 0.25f);
  EXPECT_FLOAT_EQ(colorDistRgb(red, cyan), 3 * 255 * 255);
  EXPECT_FLOAT_EQ(colorDistHue(red, cyan), 180);
  // Grey has no hue, and the hue distance then takes its largest value, the same as for opposite
  // hues.
  EXPECT_FLOAT_EQ(colorDistHue(red, grey), 180);
  EXPECT_EQ(cubeRoot(26), 2);
  EXPECT_EQ(cubeRoot(216), 6);
  EXPECT_EQ(log2Floor(256), 8);
  EXPECT_EQ(log2Floor(1), 0);
}

}  // namespace

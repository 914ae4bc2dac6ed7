// The feature steps of the TRANSFORM on a small coverage moved by X = 2x + 1000, Y = 3y + 2000.
#include "app/trans/trnsteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "general/trnsys/trnsys.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
// Runs the arc, label, link, annotation and tolerance steps on small coverages and checks what
// they write. SetUp fits the transformation to four corner pairs with TRNINI, then creates the
// coverages IN and OUT. Each test writes its features to an input coverage, closes them, calls the
// step and compares the result. The transformation is shared state outside the fixture that the
// steps pick up by themselves, so TRNINI has to run before them and trnReset clears it afterwards.
class Steps : public FeatTest {
 protected:
  void SetUp() override {
    FeatTest::SetUp();
    std::vector<double> in = {0, 0, 10, 0, 10, 10, 0, 10}, out(8);
    // Stepping by 2 walks x, y pairs: the corner 10, 10 becomes 1020, 2030. The four pairs fit the
    // mapping exactly, so tests can compare with hand-computed coordinates.
    for (std::size_t i = 0; i < 8; i += 2) out[i] = 2 * in[i] + 1000, out[i + 1] = 3 * in[i + 1] + 2000;
    std::vector<double> ex(4), ey(4);
    int32_t st = 0;
    TRNINI(4, in, out, 1, ex, ey, scale, inRms, outRms, st);
    ASSERT_EQ(st, 0);
    for (const char* c : {"IN", "OUT"}) {
      CCREAT(Field::of(c), st);
      CREIFT(Field::of(c), st);
    }
  }
  void TearDown() override {
    trnReset();
    FeatTest::TearDown();
  }
  double scale = 0, inRms = 0, outRms = 0;
};

// In a single-precision coverage a point is kept as a float and its box as the double it was
// given: the point at 4.37, 5.11 is still a plain point, and its box becomes 1, 0, 0, 0.
TEST_F(Steps, PlainPointOfASinglePrecisionCoverageStaysPlain) {
  int32_t h = 0, n = 0, st = 0;
  // The precision is a global setting read when a coverage is created, so only IN1 is made single;
  // OUT already exists from SetUp. C64BIT puts it back for whatever is created later.
  C32BIT();
  CCREAT(Field::of("IN1"), st);
  CREIFT(Field::of("IN1"), st);
  C64BIT();
  ASSERT_EQ(st, 0);
  LABCRE(h, Field::of("IN1"), 1, 1, st);
  LabelRecord plain{3, 0, 4.37, 5.11, {4.37, 5.11, 4.37, 5.11}};
  LABWT(h, n, plain);
  LABCLS(h);
  TRNLAB(Field::of("IN1"), Field::of("OUT"), st);
  EXPECT_EQ(st, 0);
  LABOPN(h, Field::of("OUT"), 1, 1, st);
  LabelRecord l;
  LABRDR(h, 1, l, st);
  ASSERT_EQ(st, 0);
  // 4.37 has no exact float form, so the stored point is slightly off and the expected 1008.74 can
  // only be met within a tolerance.
  EXPECT_NEAR(l.x, 2 * 4.37 + 1000, 1e-4);
  EXPECT_NEAR(l.y, 3 * 5.11 + 2000, 1e-4);
  EXPECT_EQ(l.box, (std::array<double, 4>{1.0, 0.0, 0.0, 0.0}));
  LABCLS(h);
}

TEST_F(Steps, ArcsLabelsLinksMoveExactly) {
  int32_t h = 0, n = 0, st = 0;
  ARCCRE(h, Field::of("IN"), 1, 1, st);
  // The second arc has a single vertex, the shortest list a step has to carry through.
  ArcRecord a{7, 1, 2, 0, 0, {0, 0, 1, 1, 2, 0}}, one{8, 3, 3, 0, 0, {5, 5}};
  ARCWT(h, n, a);
  ARCWT(h, n, one);
  ARCCLS(h);
  LABCRE(h, Field::of("IN"), 1, 1, st);
  // A box whose corners both equal the point marks a plain label; the second label's box holds
  // text values instead, which transform by other rules.
  LabelRecord plain{1, 0, 4, 5, {4, 5, 4, 5}}, text{2, 0, 1, 1, {1.5, 10, 2, 3}};
  LABWT(h, n, plain);
  LABWT(h, n, text);
  LABCLS(h);
  LNKCRE(h, Field::of("IN"), 1, 1, st);
  LNKWT(h, 1, LinkRecord{1, 0, 0, 1, 2});
  LNKCLS(h);

  TRNARC(Field::of("IN"), Field::of("OUT"), st);
  EXPECT_EQ(st, 0);
  TRNLAB(Field::of("IN"), Field::of("OUT"), st);
  EXPECT_EQ(st, 0);
  TRNLNK(Field::of("IN"), Field::of("OUT"), st);
  EXPECT_EQ(st, 0);

  ARCOPN(h, Field::of("OUT"), 1, 1, st);
  ArcRecord r;
  ARCRDR(h, 1, r, st);
  EXPECT_EQ(r.id, 7);
  EXPECT_EQ(r.from, 1);
  EXPECT_EQ(r.xy, (std::vector<double>{1000, 2000, 1002, 2003, 1004, 2000}));
  ARCRDR(h, 2, r, st);
  EXPECT_EQ(r.xy, (std::vector<double>{1010, 2015}));
  ARCCLS(h);
  LABOPN(h, Field::of("OUT"), 1, 1, st);
  LabelRecord l;
  LABRDR(h, 1, l, st);
  EXPECT_DOUBLE_EQ(l.x, 1008);
  EXPECT_DOUBLE_EQ(l.y, 2015);
  EXPECT_EQ(l.box, (std::array<double, 4>{1.0, 0.0, 0.0, 0.0}));
  LABRDR(h, 2, l, st);
  EXPECT_DOUBLE_EQ(l.box[0], 1.5);
  EXPECT_NEAR(l.box[1], 10, 1e-9);  // no rotation
  // The last two box values are an offset, not a position: they take the factors 2 and 3 without
  // the shift, so 2, 3 becomes 4, 9 rather than 1004, 2009.
  EXPECT_NEAR(l.box[2], 4, 1e-9);
  EXPECT_NEAR(l.box[3], 9, 1e-9);
  LABCLS(h);
  LNKOPN(h, Field::of("OUT"), 1, 1, st);
  LinkRecord k;
  LNKRDR(h, 1, k, st);
  EXPECT_DOUBLE_EQ(k.fx, 1000);
  EXPECT_DOUBLE_EQ(k.ty, 2006);
  LNKCLS(h);
}

TEST_F(Steps, MissingClassesGiveMinusOneAndMakeNothing) {
  int32_t st = 0;
  TRNARC(Field::of("IN"), Field::of("OUT"), st);
  EXPECT_EQ(st, -1);
  // Starts at 1 so that the check passes only if ARCEXI really reports the class absent.
  int32_t exists = 1;
  ARCEXI(Field::of("OUT"), exists);
  EXPECT_EQ(exists, 0);
  TRNLAB(Field::of("IN"), Field::of("OUT"), st);
  EXPECT_EQ(st, -1);
  TRNLNK(Field::of("IN"), Field::of("OUT"), st);
  EXPECT_EQ(st, -1);
  TRNTOL(Field::of("IN"), Field::of("OUT"), st);
  EXPECT_EQ(st, -1);
  MessageCapture mc;
  TRNANN(Field::of("NOPE"), Field::of("OUT"), scale, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(mc.has("Cannot open NOPE for scanning"));
}

TEST_F(Steps, AnnotationScalesAndArrowsByTheirCount) {
  int32_t h = 0, n = 0, st = 0;
  ANNCRE(h, Field::of("IN"), Field::of("ROADS"), 1, 1, st);
  AnnoRecord a;
  a.text = "MAIN ST";
  a.kind = 3;
  a.place = {0, 0, 1, 0};
  // The count is negative although one arrow point follows. The point must still be moved, 2, 2 to
  // 1004, 2006, and the sign must survive.
  a.narrow = -1;
  a.arrows = {2, 2};
  a.size = {1, 2, 0.5};
  ANNWT(h, n, a);
  ANNCLS(h);
  TRNANN(Field::of("IN"), Field::of("OUT"), scale, st);
  EXPECT_EQ(st, 0);
  // The scale for sizes is the geometric mean of the two axis factors, sqrt(2 * 3), about 2.449.
  EXPECT_NEAR(scale, std::sqrt(6.0), 1e-9);
  ANNOPN(h, Field::of("OUT"), Field::of("ROADS"), 1, 1, st);
  ASSERT_EQ(st, 0);
  AnnoRecord r;
  ANNRDR(h, 1, r, st);
  EXPECT_EQ(r.text, "MAIN ST");
  EXPECT_EQ(r.place, (std::vector<double>{1000, 2000, 1002, 2000}));
  EXPECT_EQ(r.narrow, -1);
  EXPECT_EQ(r.arrows, (std::vector<double>{1004, 2006}));
  EXPECT_NEAR(r.size[0], std::sqrt(6.0), 1e-9);
  EXPECT_NEAR(r.size[1], 2 * std::sqrt(6.0), 1e-9);
  EXPECT_NEAR(r.size[2], 0.5 * std::sqrt(6.0), 1e-9);
  ANNCLS(h);
}

TEST_F(Steps, TolerancesScaleByTheSmallerScale) {
  const int32_t codes[2] = {1, 4};
  int32_t flags[2] = {1, 1};
  double values[2] = {0.5, 3};
  int32_t st = 0;
  TOLSET(Field::of("IN"), 2, codes, flags, values, st);
  ASSERT_EQ(st, 0);
  TRNTOL(Field::of("IN"), Field::of("OUT"), st);
  EXPECT_EQ(st, 0);
  TOLGET(Field::of("OUT"), 2, codes, flags, values, st);
  // The smaller factor is 2, from X, so 0.5 becomes 1 and 3 becomes 6; the Y factor would give 1.5
  // and 9.
  EXPECT_DOUBLE_EQ(values[0], 1.0);
  EXPECT_DOUBLE_EQ(values[1], 6.0);
  EXPECT_EQ(flags[0], 2);
  EXPECT_EQ(flags[1], 2);
}
}  // namespace

namespace {
// A route section on an arc whose two segments stretch differently follows its vertices.
TEST_F(Steps, ArcsCarryTheirSectionsAlong) {
  int32_t h = 0, n = 0, st = 0;
  ARCCRE(h, Field::of("IN"), 1, 1, st);
  ARCWT(h, n, ArcRecord{1, 0, 0, 0, 0, {0, 0, 10, 0, 10, 10}});
  ARCCLS(h);
  for (const char* cov : {"IN", "OUT"}) {
    TBLCAT(h, Field::of(cov), 7, Field::of("BUS"), 0, st);
    ASSERT_EQ(st, 0);
    const char* names[] = {"ROUTELINK#", "ARCLINK#", "F-MEAS", "T-MEAS", "F-POS", "T-POS", "BUS#", "BUS-ID"};
    for (int i = 0; i < 8; ++i) {
      // Items 2 to 5, the measures and positions, are 4-byte floats and the rest 4-byte integers,
      // giving a 32-byte row.
      int32_t type = i >= 2 && i < 6 ? kTblFloat : kTblBin;
      TBLADI(h, 0, Field::of(names[i]), Field::of(""), Field::of(""), type, 4, 8, type == kTblFloat ? 3 : -1, 4, 0,
             -1, -1, -1, -1, 0, st);
    }
    float m[4] = {10, 20, 25, 75};
    int32_t w[8] = {0, 1, 0, 0, 0, 0, 1, 5};
    // Copies the float bits into integer slots 2 to 5 unconverted; an assignment would store
    // rounded integers instead of float bits.
    std::memcpy(&w[2], m, 16);
    TBLPUT(h, 1, CText(reinterpret_cast<const char*>(w), 32), st);
    TBLCLS(h);
  }
  TRNARC(Field::of("IN"), Field::of("OUT"), st);
  ASSERT_EQ(st, 0);
  TBLOAT(h, Field::of("OUT"), 7, Field::of("BUS"), 1, st);
  ASSERT_EQ(TBLINF(h, 6), 1);
  char row[32];
  TBLGET(h, 1, row, st);
  float m[4];
  std::memcpy(m, row + 8, 16);
  EXPECT_FLOAT_EQ(m[0], 10);
  EXPECT_FLOAT_EQ(m[1], 20);
  // Positions are percentages of arc length. The segments grow from 10 and 10 to 20 and 30: 25%
  // was the middle of the first, now 10 of 50, or 20%; 75% was the middle of the second, now 35 of
  // 50, or 70%. The measures 10 and 20 stay.
  EXPECT_FLOAT_EQ(m[2], 20);
  EXPECT_FLOAT_EQ(m[3], 70);
  TBLCLS(h);
}
}  // namespace

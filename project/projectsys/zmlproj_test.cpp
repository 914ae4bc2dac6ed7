// The interpreter's current projection: the record through the stream, set from a coverage's
// projection file through RPTPRJ, and the PRJ$ texts of its items.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/rptprj.h"
#include "platform/gvbase/stream.h"
#include "platform/gvfeat/coverage.h"
#include "project/projectsys/projectsys.h"
#include "project/projectsys/zmlproj.h"
#include "tests/support/gavtest.h"

namespace {
// These tests drive the current projection record from three sides: fields set directly, words
// passed through a stream file, and projection files written and then read through RPTPRJ. The
// results are mostly checked as item texts, which this helper fetches from SPJRPT. All of them
// work on the one shared record, so the fixture resets the process around each test. The tests
// that read projection files must register both the call-back and the file reader first.
std::string item(int32_t n) { return SPJRPT(n).str(); }
// The reference is to the live record, so later edits show in the next item call. Each call resets
// that same record, which means references from earlier calls then see the new values.
ZmlProjection& set(int32_t projection, int32_t zone = 0) {
  auto& p = zmlprj();
  p.reset();
  p.projection = projection;
  p.zone = zone;
  p.units = 2;
  return p;
}
struct CurrentProjection : ::testing::Test {
  void SetUp() override {
    // The reset leaves the record unset, which the first SPJTST check relies on.
    gvResetProcessState();
    PRJVOC();
  }
  void TearDown() override { gvResetProcessState(); }
};
}  // namespace

TEST_F(CurrentProjection, PackedAnglesAsText) {
  // The cases cover a plain value, three-digit negative degrees that fill all 15 characters,
  // seconds that carry into the minutes, a negative angle of zero degrees, and zero.
  const std::pair<double, const char*> cases[] = {{810652.3, "81 06 52.3000"},
                                                  {-1500000.0, "-150 00 00.0000"},
                                                  {453059.99995, "45 31 00.0000"},
                                                  {-3000.0, "-0 30 00.0000"},
                                                  {0.0, "0 00 00.0000"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(SPJDMS(v), text) << v;
}

TEST_F(CurrentProjection, RecordTravelsWholeAndStartsUnset) {
  TempDir d;
  EXPECT_EQ(SPJTST(), 0);
  auto& p = set(3);
  p.params[2] = 1.5;
  p.densifyDistance = 2.25;
  p.datum = -8888;
  p.flip = 1;
  p.zunitsName.set("SURVEY FEET");
  p.format.set("(2F12.3)");
  // The copy is taken before sending, and the record is reset before receiving, so a match can
  // only come from the stream.
  ZmlProjection sent = p;
  int32_t st = 0;
  SSETFIL(Field::of(d.file("p.sfile")));
  SCREAT(st);
  SPJSND();
  SCLOSE();
  zmlprj().reset();
  SSETFIL(Field::of(d.file("p.sfile")));
  SOPEN(st);
  SPJRCV();
  SCLOSE();
  // Comparing raw bytes works because the members fill the 82 words with no padding between them.
  EXPECT_EQ(std::memcmp(&zmlprj(), &sent, sizeof sent), 0);
  EXPECT_EQ(SPJTST(), 1);
  // A stream that ends inside the record is fatal.
  std::vector<int32_t> cut(40, 0);
  // Forty words are fewer than the 82 that SPJRCV asks for.
  ASSERT_EQ(gvWordFileWrite(d.file("q.sfile"), cut), 0);
  SSETFIL(Field::of(d.file("q.sfile")));
  SOPEN(st);
  MessageCapture cap;
  EXPECT_EQ(endCode([] { SPJRCV(); }), 0);
  EXPECT_TRUE(cap.has("End of SFILE (SPJRCV)"));
  SCLOSE();
}

TEST_F(CurrentProjection, SetFromTheCoverageThroughCallBack38) {
  TempDir d;
  Chars<128> cover;
  cover.set(d.file("roads"));
  int32_t st = 0, kind = 1;
  CCREAT(cover, st);
  ASSERT_EQ(st, 0);
  // RPTPRJ does nothing until the interpreter registers call-back 38.
  RPTPRJ(cover, kind, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(SPJTST(), 0);
  CALL_SetBase<kBaseSpjSet>(&SPJSET);
  RPTPRJ(cover, kind, st);
  // With the call-back in place but no file reader, the record gets the unknown code, and the
  // names that depend on a projection turn blank.
  EXPECT_EQ(zmlprj().projection, 45);
  EXPECT_EQ(item(1), "");
  EXPECT_EQ(item(3), "");
  EXPECT_EQ(item(10), "");
  // With the projection-file reader registered the record comes from the coverage's file.
  PRJRGS(st);
  // The values are those of a file in projection 1, zone 17, with unit code 2 and spheroid code 0,
  // which is read back as CLARKE1866.
  int32_t flip = 0, quadrant = 1, projection = 1, zone = 17, units = 2, zunits = 0, spheroid = 0;
  int32_t dflag = 0, gflag = 0, datum = 0;
  double xs = 0, ys = 0, uf = 0, zf = 0, dd = 0, gd = 0;
  std::array<double, 15> params{};
  Chars<40> zname;
  Chars<80> format;
  PRJCRE(cover, kind, flip, xs, ys, quadrant, projection, zone, units, uf, zunits, zf, zname,
         spheroid, params, format, dflag, dd, gflag, gd, datum, st);
  ASSERT_EQ(st, 0);
  RPTPRJ(cover, kind, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(item(1), "UTM");
  EXPECT_EQ(item(3), "METERS");
  EXPECT_EQ(item(10), "CLARKE1866");
  EXPECT_EQ(item(13), "17");
  EXPECT_EQ(item(5), "");
  // A shift of zero is still shown, since a known projection has a shift; blank is kept for items
  // that do not apply.
  EXPECT_EQ(item(11), "0");
  EXPECT_EQ(item(4), "");
  EXPECT_EQ(item(6), "");
  EXPECT_EQ(item(9), "");
  // Projection 1 has no case in parameterTexts, so its parameter items are all blank.
  for (int32_t n = 101; n <= 121; ++n) EXPECT_EQ(item(n), "") << n;
  EXPECT_EQ(item(99), "");
  EXPECT_EQ(item(122), "");
}

TEST_F(CurrentProjection, ItemTextsByProjection) {
  set(2, 10000);
  // A zone of exactly 10000 falls between the two zone items and shows in neither.
  EXPECT_EQ(item(5), "");
  EXPECT_EQ(item(13), "");
  set(2, 10013);
  EXPECT_EQ(item(5), "13");
  set(2, 3301);
  EXPECT_EQ(item(13), "3301");
  EXPECT_EQ(item(5), "");
  for (int32_t code : {38, 42}) {
    auto& p = set(code);
    // Nonzero parameters prove that the blanks come from the projection code and not from empty
    // values.
    p.params.fill(1.0);
    for (int32_t n = 101; n <= 121; ++n) EXPECT_EQ(item(n), "") << code << " " << n;
  }
  auto& st1 = set(10);
  st1.params[0] = 6370997;
  EXPECT_EQ(item(121), "1");
  EXPECT_EQ(item(110), "6370997");
  // The parameter was never set, yet the item applies to projection 10, so it reads as a zero
  // angle and not as blank.
  EXPECT_EQ(item(107), "0 00 00.0000");
  set(32);
  EXPECT_EQ(item(121), "2");
  EXPECT_EQ(item(109), "0");
  auto& lcc = set(4);
  // Index 2 is parameter 3, the first parallel, packed: 333000 is 33 degrees 30 minutes.
  lcc.params[2] = 333000;
  lcc.params[3] = 453000;
  lcc.params[6] = 500000;
  EXPECT_EQ(item(101), "33 30 00.0000");
  EXPECT_EQ(item(102), "45 30 00.0000");
  EXPECT_EQ(item(104), "500000");
  auto& om = set(53);
  // A nonzero parameter 13 selects the second form, where the azimuth is a plain number and prints
  // as 45.5 without conversion.
  om.params[12] = 1;
  om.params[3] = 45.5;
  om.params[2] = 0.9996;
  EXPECT_EQ(item(121), "2");
  EXPECT_EQ(item(116), "45.5");
  EXPECT_EQ(item(109), "0.9996");
  auto& g = set(0);
  g.quadrant = 1;
  EXPECT_FALSE(item(9).empty());
  auto& u = set(1, 17);
  u.densifyFlag = 1;
  u.densifyDistance = 100;
  EXPECT_EQ(item(4), "100");
  u.datum = 11;
  EXPECT_EQ(item(2), "NAD27 CNT");
  u.datum = -9999;
  // The first two members of the set are not part of the text, which starts at the third value, 1,
  // and ends with the 4.
  prjcmn().datumSet[1] = {0, 0, 1, 2, 3, 0.5, 0, 0, 4};
  EXPECT_EQ(item(2), "USER_DEFINED 1 2 3 0.5 0 0 4");
  set(45);
  EXPECT_EQ(item(2), "");
}

TEST_F(CurrentProjection, ParameterTextsFromWrittenProjectionFiles) {
  TempDir d;
  Chars<128> cover;
  cover.set(d.file("fam"));
  int32_t st = 0, kind = 1;
  CCREAT(cover, st);
  ASSERT_EQ(st, 0);
  PRJRGS(st);
  CALL_SetBase<kBaseSpjSet>(&SPJSET);
  struct Row {
    int32_t projection;
    std::array<double, 15> p;
    std::vector<std::pair<int32_t, const char*>> items;
  };
  // Parameters are listed from the first, so the third value of the first row, 293000, is the
  // parallel that item 101 shows. The second row checks that a zero angle is written out while the
  // type, which projection 5 does not have, stays blank.
  const Row rows[] = {
      {3, {0, 0, 293000, 453000, -960000, 230000, 1000, 2000}, {{101, "29 30 00.0000"}, {102, "45 30 00.0000"}, {103, "-96 00 00.0000"}, {104, "1000"}, {105, "2000"}}},
      {5, {0, 0, 0, 0, -1000000, 0, 0, 0}, {{103, "-100 00 00.0000"}, {108, "0 00 00.0000"}, {121, ""}}},
  };
  for (const auto& r : rows) {
    int32_t flip = 0, quadrant = 1, projection = r.projection, zone = 0, units = 2, zunits = 0;
    int32_t spheroid = 0, dflag = 0, gflag = 0, datum = 0;
    double xs = 0, ys = 0, uf = 0, zf = 0, dd = 0, gd = 0;
    std::array<double, 15> params = r.p;
    Chars<40> zname;
    Chars<80> format;
    PRJCRE(cover, kind, flip, xs, ys, quadrant, projection, zone, units, uf, zunits, zf, zname,
           spheroid, params, format, dflag, dd, gflag, gd, datum, st);
    ASSERT_EQ(st, 0) << r.projection;
    // Both rows use the same coverage, so the projection check below also shows that the second
    // file took the place of the first.
    RPTPRJ(cover, kind, st);
    EXPECT_EQ(st, 0) << r.projection;
    EXPECT_EQ(zmlprj().projection, r.projection);
    for (const auto& [n, text] : r.items) EXPECT_EQ(item(n), text) << r.projection << " item " << n;
  }
}

// DROPFEATURES on small coverages: what each class takes with it and what it refuses.
#include "commands/dropfeatures/dropfeatures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
// Starts each test from a cover C with one arc and one label. The tests add tables, polygons or
// regions on top, so the list of files a drop reports follows from what that test put there.
class Drop : public FeatTest {
 protected:
  void SetUp() override {
    FeatTest::SetUp();
    int32_t st = 0, h = 0, n = 0;
    CCREAT(Field::of("C"), st);
    CREIFT(Field::of("C"), st);
    ARCCRE(h, Field::of("C"), 1, 1, st);
    ArcRecord a{1, 1, 2, 1, 2, {0, 0, 1, 0, 1, 1, 0, 0}};
    ARCWT(h, n, a);
    ARCCLS(h);
    LABCRE(h, Field::of("C"), 1, 1, st);
    LABWT(h, n, LabelRecord{1, 2, 0.5, 0.5, {}});
    LABCLS(h);
  }
  // Adds an info table of the given class and subclass with a single item X. ASSERT_EQ leaves only
  // this helper on failure, so the calling test runs on and fails later at its own checks.
  void table(int32_t cls, const char* sub) {
    int32_t h = 0, st = 0;
    TBLCAT(h, Field::of("C"), cls, Field::of(sub), 0, st);
    ASSERT_EQ(st, 0);
    TBLADI(h, 0, Field::of("X"), Field::of(""), Field::of(""), kTblBin, 4, 4, -1, 4, 0, -1, -1, -1, -1, 0, st);
    TBLCLS(h);
  }
  // Writes the polygon file and the centroid file together, because a POLY drop is expected to
  // name both PAL and CNT.
  void polygons() {
    int32_t h = 0, st = 0, n = 0;
    PALCRE(h, Field::of("C"), 1, 1, st);
    PalRecord p;
    p.entries = {{1, 1, 0}};
    PALWT(h, n, p);
    PALCLS(h);
    CNTCRE(h, Field::of("C"), 1, 1, st);
    CNTWT(h, n, CntRecord{});
    CNTCLS(h);
  }
  void region(const char* sub) {
    int32_t h = 0, st = 0;
    RXPCRE(h, Field::of("C"), Field::of(sub), 1, st);
    RXPWT(h, RxpRecord{1, 2}, 1, st);
    RXPCLS(h);
  }
  // Returns the command's own status: 0 when the class was dropped, -10 when it was refused.
  int32_t drop(const char* cls, int32_t geometry) {
    int32_t st = 0;
    DROPFEATURES(Field::of("C"), Field::of(cls), geometry, st);
    return st;
  }
  // Takes the existence test as a function pointer, which fits ARCEXI, LABEXI, PALEXI, CNTEXI and
  // LNKEXI. ANNEXI and REGEXI also need a subclass, so the tests call those directly.
  bool exists(void (*f)(CText, int32_t&)) {
    int32_t e = 0;
    f(Field::of("C"), e);
    return e != 0;
  }
};

// The geometry flag is 1, yet the arc file must stay because the polygons added here use it. Only
// the AAT goes, a message says why, and the status is still 0. The class name is given in lower
// case on purpose.
TEST_F(Drop, ArcsInUseByPolygonsKeepTheirGeometry) {
  table(2, "");
  polygons();
  MessageCapture mc;
  EXPECT_EQ(drop("arc", 1), 0);
  EXPECT_TRUE(mc.has("Dropped AAT from cover C"));
  EXPECT_TRUE(mc.has("Arc geometry not deleted"));
  EXPECT_TRUE(exists(ARCEXI));
}

// The same request without polygons in the cover: nothing else needs the arcs, so the file itself
// is removed.
TEST_F(Drop, ArcsWithoutOtherUsersGoWithTheirFile) {
  MessageCapture mc;
  EXPECT_EQ(drop("ARC", 1), 0);
  EXPECT_TRUE(mc.has("Dropped ARC from cover C"));
  EXPECT_FALSE(exists(ARCEXI));
}

// With geometry 0 the PAL and CNT files still go, while labels and arcs stay. The message also
// names RXPZONE, but that region file can still be opened afterwards and holds no records.
TEST_F(Drop, PolygonsWithoutGeometryKeepLabelsArcsAndEmptyRegions) {
  table(3, "");
  polygons();
  region("ZONE");
  MessageCapture mc;
  EXPECT_EQ(drop("POLY", 0), 0);
  EXPECT_TRUE(mc.has("Dropped PAT,PAL,RXPZONE,CNT from cover C")) << mc.text();
  EXPECT_FALSE(exists(PALEXI));
  EXPECT_FALSE(exists(CNTEXI));
  EXPECT_TRUE(exists(LABEXI));
  EXPECT_TRUE(exists(ARCEXI));
  // The count starts at -1, so the 0 expected below has to come from RXPREC.
  int32_t h = 0, st = 0, n = -1;
  RXPOPN(h, Field::of("C"), Field::of("ZONE"), 1, st);
  ASSERT_EQ(st, 0);
  RXPREC(h, n);
  EXPECT_EQ(n, 0);
  RXPCLS(h);
}

// Each subclass gets both a region file and a table, so each line of the report must name a PAT
// and an RXP with the same suffix.
TEST_F(Drop, RegionPatternDropsEverySubclassOnALineEach) {
  for (const char* s : {"A", "B", "C"}) {
    region(s);
    table(11, s);
  }
  MessageCapture mc;
  EXPECT_EQ(drop("region.*", 1), 0);
  for (const char* s : {"A", "B", "C"})
    EXPECT_TRUE(mc.has(std::string("Dropped PAT") + s + ",RXP" + s + " from cover C")) << mc.text();
  // Starts at 1, so the check fails if REGEXI leaves the result unset.
  int32_t e = 1;
  REGEXI(Field::of("C"), Field::of("*"), e);
  EXPECT_EQ(e, 0);
}

TEST_F(Drop, RefusalsEndWithMinusTen) {
  struct Case {
    const char* cls;
    const char* text;
  } cases[] = {
      {"region.*", "No feature classes matching * found in coverage C"},
      {"tic", "Dropping tics not allowed"},
      {"bogus", "Invalid or unknown feature class"},
      {"link", "Feature class link not found in coverage C"},
  };
  // A new capture for each row keeps the text of an earlier refusal from satisfying a later check.
  for (const Case& c : cases) {
    MessageCapture mc;
    EXPECT_EQ(drop(c.cls, 1), -10) << c.cls;
    EXPECT_TRUE(mc.has(c.text)) << c.cls << ": " << mc.text();
  }
  MessageCapture mc;
  int32_t st = 0;
  // Called directly because drop() works on cover C, and this case needs a cover that does not
  // exist.
  DROPFEATURES(Field::of("NONE"), Field::of("ARC"), 1, st);
  EXPECT_EQ(st, -10);
  EXPECT_TRUE(mc.has("Coverage NONE not found."));
}
}  // namespace

namespace {
// The drops run one after another on the same cover, so each also shows that the earlier ones left
// the other classes usable.
TEST_F(Drop, LinksAnnotationSectionsAndRoutes) {
  int32_t h = 0, st = 0, n = 0;
  LNKCRE(h, Field::of("C"), 1, 1, st);
  LNKWT(h, 1, LinkRecord{1, 0, 0, 1, 1});
  LNKCLS(h);
  ANNCRE(h, Field::of("C"), Field::of("ROADS"), 1, 1, st);
  AnnoRecord a;
  a.place = {0, 0};
  ANNWT(h, n, a);
  ANNCLS(h);
  table(6, "ROADS");
  table(7, "BUS");
  table(8, "BUS");
  MessageCapture mc;
  EXPECT_EQ(drop("LINK", 1), 0);
  EXPECT_TRUE(mc.has("Dropped LNK from cover C"));
  EXPECT_FALSE(exists(LNKEXI));
  EXPECT_EQ(drop("ANNO.ROADS", 1), 0);
  EXPECT_TRUE(mc.has("Dropped TATROADS,TXTROADS from cover C")) << mc.text();
  int32_t e = 1;
  ANNEXI(Field::of("C"), Field::of("ROADS"), e);
  EXPECT_EQ(e, 0);
  // Sections take the routes' table of the same subclass; without the geometry flag the arcs stay.
  EXPECT_EQ(drop("SECTION.BUS", 0), 0);
  EXPECT_TRUE(mc.has("Dropped SECBUS,RATBUS from cover C")) << mc.text();
  EXPECT_TRUE(exists(ARCEXI));
  EXPECT_EQ(drop("ANNO", 0), -10);  // no blank subclass left
}
}  // namespace

namespace {
// POINT with geometry takes the label file along with its table. NODE with geometry takes the
// arcs, which is possible here because the cover has no polygons.
TEST_F(Drop, PointsAndNodes) {
  table(1, "");
  table(4, "");
  MessageCapture mc;
  EXPECT_EQ(drop("POINT", 1), 0);
  EXPECT_TRUE(mc.has("Dropped PAT,LAB from cover C")) << mc.text();
  EXPECT_FALSE(exists(LABEXI));
  EXPECT_EQ(drop("NODE", 1), 0);
  EXPECT_TRUE(mc.has("Dropped NAT,ARC from cover C")) << mc.text();
  EXPECT_FALSE(exists(ARCEXI));
}
}  // namespace

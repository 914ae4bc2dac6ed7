/*
 * Runs RPTCOV against small coverages that each test builds itself with the coverage, table,
 * annotation and file calls. A test describes its coverage, checks the status, then reads the
 * record back through RPTINT, RPTCHR and the list codes, and with print 1 also checks the captured
 * report. The record belongs to the process and holds only the latest description, so values have
 * to be read before the next RPTCOV, and the teardown resets it between tests.
 */
#include "general/rptcov/rptcov.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/virtfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "general/rptcov/rpttest.h"
#include "tests/support/gavtest.h"

namespace {
class CoverReport : public FeatTest {
 protected:
  void TearDown() override {
    gvResetProcessState();
    FeatTest::TearDown();
  }
  // An attribute table of a class and subclass with `rows` rows of `bytes` characters.
  void table(const char* cov, int32_t cls, const char* sub, int32_t rows, int32_t bytes) {
    // An ASSERT that fails in this helper returns from the helper only; the calling test records
    // the failure and goes on.
    int32_t h = 0, st = 0;
    TBLCAT(h, Field::of(cov), cls, Field::of(sub), 0, st);
    ASSERT_EQ(st, 0) << sub;
    TBLADI(h, 0, Field::of("TEXT"), Field::of(""), Field::of(""), kTblChar, bytes, bytes, -1, 4, 0, -1, -1, -1, -1,
           0, st);
    ASSERT_EQ(st, 0);
    // TEXT is the table's single item and the row fills it exactly, so `bytes` is also the data
    // length the report shows. With `rows` 0 the table exists but stays empty.
    std::vector<char> row(static_cast<std::size_t>(bytes), 'x');
    for (int32_t r = 1; r <= rows; ++r) TBLPUT(h, r, row, st);
    TBLCLS(h);
  }
  // Makes arcs 1 to n, each of three points and so of two segments: with n = 2 the record must
  // show 2 arcs and 4 segments. Arc 2, for example, runs (0,0), (20,5), (40,0).
  void lines(const char* cov, int n) {
    int32_t st = 0;
    COVCRE(Field::of(cov), st);
    ASSERT_EQ(st, 0);
    for (int i = 1; i <= n; ++i) {
      std::vector<double> xy{0, 0, 10.0 * i, 5, 20.0 * i, 0};
      PUTLIN(i, 3, xy);
    }
    COVCLS(Field::of(cov));
  }
  // Lists come back as one comma-separated text, so a test compares a whole list, its order
  // included, in one string.
  std::string list(int32_t code) {
    Chars<1024> f;
    RPTCH2(f, code);
    return f.str();
  }
};
using rptcovtest::reportLines;
// Compares whole lines, so the column spacing of the report is tested along with its values.
bool hasLine(const std::vector<std::string>& lines, const std::string& want) {
  for (const auto& l : lines)
    if (l == want) return true;
  return false;
}
}  // namespace

// Class 8 tables supply the route figures and class 7 the section figures, paired by subclass
// name. A has both, B routes only and C sections only, which shows that either one is enough to be
// listed and that the absent side counts as 0. D has only an empty section table and must not
// appear.
TEST_F(CoverReport, RouteSystemsAndTheirReportRows) {
  lines("ROADS", 2);
  table("ROADS", 8, "A", 4, 60);
  table("ROADS", 8, "B", 4, 60);
  table("ROADS", 7, "A", 9, 40);
  table("ROADS", 7, "C", 2, 40);
  table("ROADS", 7, "D", 0, 40);  // no sections: not a route system
  MessageCapture cap;
  // -5 is none of the statuses RPTCOV gives, so a call that left the argument unset would be
  // noticed.
  int32_t status = -5;
  RPTCOV(Field::of("ROADS"), 1, status);
  ASSERT_EQ(status, 0) << cap.text();
  EXPECT_EQ(RPTQDS(), 1);
  EXPECT_EQ(RPTINT(1), 2);
  EXPECT_EQ(RPTINT(3), 4);  // two segments per arc
  EXPECT_EQ(RPTINT(19), 3);
  EXPECT_EQ(list(1), "A,B,C");
  EXPECT_EQ(list(2), "4,4,0");
  EXPECT_EQ(list(3), "9,0,2");
  auto got = reportLines(cap);
  // Rows come before the slash pair of bytes: 4 routes and 9 sections, then 60 and 40 bytes a row.
  // Only the first subclass carries the row title.
  EXPECT_TRUE(hasLine(got, "ROUTES/SECTIONS A                         4/9     60/40")) << cap.text();
  EXPECT_TRUE(hasLine(got, "                B                         4/0      60/0")) << cap.text();
  EXPECT_TRUE(hasLine(got, "                C                         0/2      0/40")) << cap.text();
  EXPECT_TRUE(hasLine(got, "ARCS                               2")) << cap.text();
  EXPECT_TRUE(hasLine(got, "Arc Segments                       4")) << cap.text();
  Chars<128> name;
  RPTCHR(name, 1);
  EXPECT_EQ(name.str(), "roads");
}

TEST_F(CoverReport, EmptyCoverageReport) {
  int32_t st = 0;
  COVCRE(Field::of("EMPTY"), st);
  COVCLS(Field::of("EMPTY"));
  MessageCapture cap;
  int32_t status = -5;
  RPTCOV(Field::of("EMPTY"), 1, status);
  ASSERT_EQ(status, 0) << cap.text();
  auto got = reportLines(cap);
  // The full report in order, blank lines included; a change to any heading, spacing or section of
  // the printed report needs the same change here.
  std::vector<std::string> want = {
      "Description of DOUBLE precision coverage EMPTY",
      "",
      "FEATURE CLASSES",
      "",
      "                                    Number of  Attribute     Spatial",
      "Feature Class          Subclass     Features   data (bytes)  Index?   Topology?",
      "-------------          --------     ---------  ------------  -------  ---------",
      "Coverage has no Feature Classes.",
      "",
      "SECONDARY FEATURES",
      "",
      "Coverage has no Secondary Features.",
      "",
      "TOLERANCES",
      "",
      "Fuzzy   =      0.0000             N        Dangle  =      0.0000             N",
      "",
      "COVERAGE BOUNDARY",
      "",
      "Xmin = 0.00                                Xmax = 0.00",
      "Ymin = 0.00                                Ymax = 0.00",
      "",
      "STATUS",
      "",
      "The coverage has not been Edited since the last BUILD or CLEAN.",
  };
  EXPECT_EQ(got, want) << cap.text();
  EXPECT_EQ(RPTINT(27), 0);
}

// Class 1 tables can belong to points or to polygons. Here AREA and PERIMETER are zero in both
// rows, and the two labels must be counted as points (6), with no polygons (4) and no topology
// state (27).
TEST_F(CoverReport, PointsWithAZeroAreaTableAreNoPolygons) {
  int32_t st = 0, h = 0;
  COVCRE(Field::of("WELLS"), st);
  std::array<double, 2> p1{1, 2}, p2{3, 4};
  PUTPNT(1, p1);
  PUTPNT(2, p2);
  COVCLS(Field::of("WELLS"));
  TBLOAT(h, Field::of("WELLS"), 1, Field::of(""), 1, st);
  if (st != 0) {  // the conversion made no point table: make one
    TBLCAT(h, Field::of("WELLS"), 1, Field::of(""), 0, st);
    ASSERT_EQ(st, 0);
    for (const char* item : {"AREA", "PERIMETER"})
      TBLADI(h, 0, Field::of(item), Field::of(""), Field::of(""), kTblFloat, 8, 18, 5, 4, 0, -1, -1, -1, -1, 0, st);
    // Sixteen zero bytes fill the two 8-byte items, so both read as 0.0; one row is written for
    // each of the two points.
    std::vector<char> row(16, '\0');
    TBLPUT(h, 1, row, st);
    TBLPUT(h, 2, row, st);
  }
  // The length is taken from the open table, because the expected value depends on which of the
  // two ways the table came about.
  int32_t bytes = TBLINF(h, 2);
  TBLCLS(h);
  MessageCapture cap;
  int32_t status = -5;
  RPTCOV(Field::of("WELLS"), 1, status);
  ASSERT_EQ(status, 0) << cap.text();
  EXPECT_EQ(RPTINT(6), 2);
  EXPECT_EQ(RPTINT(4), 0);
  EXPECT_EQ(RPTINT(8), 0);
  EXPECT_EQ(RPTINT(10), bytes);  // the table's length as point attributes
  EXPECT_EQ(RPTINT(27), 0);
  EXPECT_TRUE(cap.has("POINTS                             2")) << cap.text();
  EXPECT_FALSE(cap.has("Polygon Labels")) << cap.text();
  EXPECT_FALSE(cap.has("POLYGONS")) << cap.text();
}

TEST_F(CoverReport, BlankAnnotationSubclassAndFailures) {
  int32_t st = 0, h = 0;
  COVCRE(Field::of("NOTES"), st);
  COVCLS(Field::of("NOTES"));
  ANNCRE(h, Field::of("NOTES"), Field::of(""), 1, 1, st);
  ASSERT_NE(h, 0);
  AnnoRecord a;
  a.text = "Hello";
  a.place = {1, 1, 2, 1};
  int32_t recno = 0;
  ANNWT(h, recno, a);
  ANNCLS(h);
  MessageCapture cap;
  int32_t status = -5;
  RPTCOV(Field::of("NOTES"), 1, status);
  ASSERT_EQ(status, 0) << cap.text();
  // A blank subclass is held as "-" in the list, so it still takes up a place, while the report
  // prints it as "(blank)".
  EXPECT_EQ(list(4), "-");
  EXPECT_EQ(list(5), "1");
  EXPECT_EQ(RPTINT(7), 1);
  EXPECT_EQ(RPTINT(25), 1);
  EXPECT_TRUE(cap.has("(blank)")) << cap.text();

  // Not a coverage: the message only when printing; the record is marked not described.
  cap.clear();
  // The status still holds 0 from NOTES, so -1 can only come from this call; the record described
  // for NOTES must lose its flag too.
  RPTCOV(Field::of("NONE"), 0, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
  EXPECT_EQ(RPTQDS(), 0);
  RPTCOV(Field::of("NONE"), 1, status);
  EXPECT_TRUE(cap.has("Coverage NONE not found")) << cap.text();
  // Code 17 lies in the gap between 1-16 and 19-27, so a plain check of the lowest and highest
  // code would let it through.
  EXPECT_NE(endCode([] { RPTINT(17); }), -1);
  EXPECT_TRUE(cap.has("Invalid CODE (RPTINT)"));
}

// A coverage whose polygon file is missing but whose edited polygon file exists: edited, its
// polygons counted from the edited file, topology preliminary (state 1).
TEST_F(CoverReport, AnEditedPolygonFileStandsInForTheMissingPolygonFile) {
  lines("EDITED", 2);
  // Preset to 1 so that the 0 expected below must have been written by PALEXI.
  int32_t exists = 1;
  PALEXI(Field::of("EDITED"), exists);
  ASSERT_EQ(exists, 0);
  Chars<256> pff;
  ANAME(Field::of("EDITED"), pff, 29);
  ASSERT_NE(pff.str().find("/pff.adf"), std::string::npos) << pff.str();
  int32_t h = 0, st = 0, recno = 0;
  VCREAT(h, pff, static_cast<int32_t>(pff.len()), 0, 0, 0, 0, 4, st);
  ASSERT_EQ(st, 0);
  // Three records of four words each are written, and the expected polygon count of 3 follows the
  // number of records; their contents are identical.
  const std::vector<int32_t> words{1, 2, 3, 4};
  for (int i = 0; i < 3; ++i) VWRITE(h, recno, words, 4);
  VCLOSE(h);
  // Edited (11), polygons (4), topology (13) and its state (27) of the description.
  auto described = [] {
    // Describes the coverage afresh on each call, so the two results compared below differ only by
    // the presence of the edited file.
    int32_t status = -5;
    RPTCOV(Field::of("EDITED"), 0, status);
    return std::vector<int32_t>{status, RPTINT(11), RPTINT(4), RPTINT(13), RPTINT(27)};
  };
  EXPECT_EQ(described(), (std::vector<int32_t>{0, 1, 3, 1, 1}));
  // Without it the coverage has no polygons and is not edited.
  std::filesystem::remove(pff.str());
  EXPECT_EQ(described(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

// The full name the record shows has the coverage's own name in lower case; the directories
// it lies in are the user's and keep their capitals.
TEST_F(CoverReport, TheFullNameKeepsTheUsersDirectories) {
  // The directories are made first because the coverage is created inside them.
  std::filesystem::create_directories("Ann/Survey");
  lines("Ann/Survey/ROADS", 1);
  MessageCapture cap;
  int32_t status = -5;
  RPTCOV(Field::of("Ann/Survey/ROADS"), 0, status);
  ASSERT_EQ(status, 0) << cap.text();
  Chars<128> f;
  RPTCHR(f, 1);
  EXPECT_EQ(f.str(), "roads");
  RPTCHR(f, 2);
  // The name was given relative to the working directory, yet the full name is absolute; only its
  // last part is folded.
  EXPECT_EQ(f.str(), (std::filesystem::current_path() / "Ann/Survey/roads").string());
}

/*
 * Drives GETCON with keyword lines and run options, and compares the status, the conversion table
 * and the exact message lines. The cases reach it through one helper that resets the shared igx
 * block, sets the options, captures the messages and checks that the counters were cleared. Good
 * lines are checked for their table, bad lines for their messages, and the dropped CURVE for both.
 * The last test calls ELMIDX and ELMCHK directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/igdsexport/igdsexport.h"
#include "tests/support/gavtest.h"

namespace {
// cogo starts true so that CURVE survives unless a case switches it off. The other options start
// false, and a case names just those it changes.
struct Options {
  bool cpxNarc = false, propMap = false, cellLib = false, cogo = true, source = false;
};

// Runs GETCON on the text; returns the status, the table and the captured lines.
int32_t run(const std::string& text, const Options& o, std::array<int32_t, kClassCount>& conv,
            std::vector<std::string>& lines) {
  // igx is shared by all the tests, so options left from an earlier case must be cleared before
  // the new ones are set.
  igx.reset();
  igx.cpxNarc = o.cpxNarc;
  igx.propMapMode = o.propMap;
  igx.cellLib = o.cellLib;
  igx.cogo = o.cogo;
  igx.sourceMode = o.source;
  // A non-zero start value proves that GETCON clears the counters itself. The check after the call
  // also covers failing lines, since the clearing comes before any parsing.
  igx.counters.fill(7);
  // Text must fit in 128 characters; the 16-token line, the longest here, has 110.
  Chars<128> field(text);
  MessageCapture cap;
  // Neither 0 nor -1, so a status that GETCON left unset would fail the comparison.
  int32_t st = 99;
  GETCON(field, st);
  conv = igx.conv;
  lines.clear();
  for (const auto& l : cap.lines()) lines.push_back(l.second);
  for (int32_t c : igx.counters) EXPECT_EQ(c, 0);
  return st;
}
using Table = std::array<int32_t, kClassCount>;
// Stands for a class that is not converted and keeps the expected tables short enough to read by
// column, in class order from ANNO to CURVE.
constexpr int32_t N = -1;
}  // namespace

// Covers both keyword forms and the blank line. POINT POINT ELEMENTS LINE TEXT gives 17 for POINT
// because the later pair overwrites the first. POINT as CELL passes without a cell library since
// property-map mode is off, and FEATURES alone is valid but converts nothing.
TEST(ConversionKeywords, TablesForGoodLines) {
  struct Case {
    const char* text;
    Options opt;
    Table want;
  } cases[] = {
      {"features point poly", {}, {N, N, 3, 12, N, N, N}},
      {"FEATURES ANNO TIC POINT POLY 2-ARC N-ARC CURVE", {}, {17, 3, 3, 12, 3, 4, 16}},
      {"FEATURES N-ARC", {.cpxNarc = true}, {N, N, N, N, N, 12, N}},
      {"FEATURES N-ARC", {}, {N, N, N, N, N, 4, N}},
      {"", {.cpxNarc = true}, {N, N, 3, N, 3, 4, 16}},
      {"", {.cogo = false}, {N, N, 3, N, 3, 4, N}},
      {"FEATURES POINT 2-ARC ELEMENTS CELL LINESTRING", {}, {N, N, 2, N, 4, N, N}},
      {"FEATURES POLY ELEMENTS COMPLEXSHAPE", {}, {N, N, N, 14, N, N, N}},
      {"FEATURES POLY N-ARC ELEMENTS COMPLEXCURVE CURVE", {}, {N, N, N, 20, N, 11, N}},
      {"FEATURES POINT POINT ELEMENTS LINE TEXT", {}, {N, N, 17, N, N, N, N}},
      {"FEATURES POINTS", {}, {N, N, 3, N, N, N, N}},  // compared over five characters
      {"FEATURES 2 ELEMENTS LINES", {}, {N, N, N, N, 4, N, N}},  // unambiguous leading parts
      {"FEATURES", {}, {N, N, N, N, N, N, N}},
      {"FEATURES ANNO TIC POINT POLY 2-ARC N-ARC CURVE "
       "ELEMENTS TEXTNODE CELL TEXT CURVE LINESTRING COMPLEXCURVE CURVE",  // 16 tokens
       {.cellLib = true},
       {7, 2, 17, 11, 4, 20, 11}},
      {"FEATURES TIC ELEMENTS CELL", {.propMap = true, .cellLib = true}, {N, 2, N, N, N, N, N}},
  };
  // The text is added to each expectation so that a failure names its case.
  for (const auto& c : cases) {
    Table conv;
    std::vector<std::string> lines;
    EXPECT_EQ(run(c.text, c.opt, conv, lines), 0) << c.text;
    EXPECT_EQ(conv, c.want) << c.text;
  }
}

// Lines come in class order with the written type number, so COMPLEXCURVE shows 12. Source mode
// still succeeds but reports no conversions.
TEST(ConversionKeywords, ReportsTheConversions) {
  Table conv;
  std::vector<std::string> lines;
  ASSERT_EQ(run("FEATURES POLY 2-ARC ELEMENTS COMPLEXCURVE LINE", {}, conv, lines), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Converting POLY to IGDS COMPLEXCURVE (type 12) elements",
                       "Converting 2-ARC to IGDS LINE (type 3) elements"}));
  ASSERT_EQ(run("FEATURES POLY 2-ARC", {.source = true}, conv, lines), 0);
  EXPECT_TRUE(lines.empty());
}

// The whole list is compared, so an extra message fails a case as surely as a missing one. ANNO as
// LINE with TIC as ARC lists only the ANNO error, because checking stops at the first bad class.
// TIC and POINT both as CELL likewise name TIC alone.
TEST(ConversionKeywords, ErrorLinesForBadLines) {
  struct Case {
    const char* text;
    Options opt;
    std::vector<std::string> want;
  } cases[] = {
      {"POINT", {}, {"First keyword in {in.elem} must be FEATURES"}},
      {"FEATURE POINT", {}, {"First keyword in {in.elem} must be FEATURES"}},
      {"FEATURES POINT LINE",
       {},
       {"LINE is an invalid or incorrectly spelled feature name",
        "Valid input features ANNO,TIC,POINT,POLY,2-ARC,N-ARC,CURVE"}},
      {"FEATURES PO",
       {},
       {"PO is an invalid or incorrectly spelled feature name",
        "Valid input features ANNO,TIC,POINT,POLY,2-ARC,N-ARC,CURVE"}},
      {"FEATURES POINT ELEMENTS LINE LINE",
       {},
       {"There must be a 1:1 correspondence between the number of features to be converted in",
        "{in.feat} and the number of elements in {out.elem}",
        "eg. FEATURES POINTS 2-ARC ELEMENTS LINE LINE"}},
      {"FEATURES POINTS 2-ARC ELEMENTS LINE LINE",
       {},
       {"POINTS is an invalid or incorrectly spelled feature name",
        "Valid input features ANNO,TIC,POINT,POLY,2-ARC,N-ARC,CURVE"}},
      {"FEATURES POINT ELEMENTS LIN",
       {},
       {"LIN is an invalid or incorrectly spelled element name",
        "Valid output elements: TEXT,TEXTNODE,LINE,CELL,COMPLEXSTRING,COMPLEXCURVE",
        "LINESTRING,CURVE,ARC"}},
      {"FEATURES POLY ELEMENTS ARC",
       {},
       {"Invalid element conversion type 16 for POLY",
        "Valid elements for feature type POLY are :-",
        "COMPLEXSTRING,COMPLEXCURVE,LINESTRING,CURVE,COMPLEXSHAPE"}},
      {"FEATURES ANNO TIC ELEMENTS LINE ARC",
       {},
       {"Invalid element conversion type 3 for ANNO", "Valid elements for feature type ANNO are :-",
        "TEXT,TEXTNODE"}},
      {"FEATURES POINT ELEMENTS CELL",
       {.propMap = true},
       {"Cannot convert POINT to cells (type 2) since no cell library has been specified"}},
      {"FEATURES TIC POINT ELEMENTS CELL CELL",
       {.propMap = true},
       {"Cannot convert TIC to cells (type 2) since no cell library has been specified"}},
  };
  for (const auto& c : cases) {
    Table conv;
    std::vector<std::string> lines;
    // The table is not compared here, because a failing line may leave it partly filled.
    EXPECT_EQ(run(c.text, c.opt, conv, lines), -1) << c.text;
    EXPECT_EQ(lines, c.want) << c.text;
  }
}

// With cogo off the warning is the only line: no class remains, so no conversion is reported, yet
// the status is 0.
TEST(ConversionKeywords, CurveWithoutCogoItemsIsDroppedNotRefused) {
  Table conv;
  std::vector<std::string> lines;
  EXPECT_EQ(run("FEATURES CURVE", {.cogo = false}, conv, lines), 0);
  EXPECT_EQ(conv, (Table{N, N, N, N, N, N, N}));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Coverage has no COGO attributes - ignoring CURVE feature type"}));
}

// Type 5 belongs to no kind and gives -1. The type -1 passes for any class, and 16 is allowed for
// CURVE.
TEST(ConversionKeywords, KindTableAndChecks) {
  EXPECT_EQ(ELMIDX(17), 1);
  EXPECT_EQ(ELMIDX(20), 6);
  EXPECT_EQ(ELMIDX(14), 10);
  EXPECT_EQ(ELMIDX(5), -1);
  EXPECT_EQ(ELMCHK(kPoly, -1, 1), 1);
  EXPECT_EQ(ELMCHK(kCurve, 16, 1), 1);
  // Capturing starts just before the refused call. With list 0 ELMCHK leaves out the valid
  // elements, so exactly one line is expected.
  MessageCapture cap;
  EXPECT_EQ(ELMCHK(kArc2, 11, 0), 0);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].second, "Invalid element conversion type 11 for 2-ARC");
}

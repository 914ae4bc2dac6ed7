// dlgconvert run as a user runs it: through gavexec, on coverages built by the fixture, with the
// written DLG file compared record by record.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "tests/dlg/dlgfixture.h"
#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
std::string thisYear() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return std::to_string(1900 + tm.tm_year);
}

bool has(const std::string& out, const std::string& text) {
  return out.find(text) != std::string::npos;
}

// Two arcs 1 (node 1 to 2) and 2 (node 2 to 3) over 0..2000 by 0..500.
void twoArcs(const TempDir& d) {
  dlgFixWorkspace(d.file("ws"));
  ASSERT_TRUE(dlgFixCover(d.file("ws/roads"), {{11, 1, 2, 0, 0, {0, 0, 1000, 250}},
                                                {12, 2, 3, 0, 0, {1000, 250, 1500, 300, 2000, 500}}},
                          {}));
}
}  // namespace

TEST(DlgconvertRun, InvalidActionCodesEndWithError) {
  for (const char* action : {"0", "3"}) {
    TempDir d;
    RunResult r = gavexec({"dlgconvert", action, "extra", "words"}, d.path());
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_TRUE(has(r.output, "Invalid action code (DLGCONVERT)")) << r.output;
  }
}


TEST(DlgconvertRun, CoverageToDlgScaledIntoTheInternalRange) {
  TempDir d;
  twoArcs(d);
  // Blank point coverage, projection file and header information file; scaling on.
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "", "", "1"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  const std::string zeros = "   0.000000000000000D+00   0.000000000000000D+00   0.000000000000000D+00";
  std::vector<std::string> want = {
      "QUOR    DLG DATA - CHARACTER FORMAT - 05-08-92 VERSION",
      std::string(41, ' ') + thisYear() + "              0      ",
      std::string(50, ' '),
      "     3     0  9999     0 0.10000000000D+01     4     0     4     1  0  0",
      zeros, zeros, zeros, zeros, zeros,
      " 0.20000000000D-02 0.00000000000D+00 0.00000000000D+00 0.00000000000D+00",
      "SW        0.000000    0.000000              0.00        0.00",
      "NW        0.000000    0.000000              0.00        0.00",
      "NE        0.000000    0.000000              0.00        0.00",
      "SE        0.000000    0.000000              0.00        0.00",
      "ROADS                  0     3     3 010     0     0 010     2     2   1",
      "N    1        0.00        0.00           1           0     0",
      "     1",
      "N    2   500000.00   125000.00           2           0     0",
      "     2    -1",
      "N    3  1000000.00   250000.00           1           0     0",
      "    -2",
      "L    1     1     2     0     0                 2     0     0",
      "        0.00        0.00   500000.00   125000.00",
      "L    2     2     3     0     0                 3     0     0",
      "   500000.00   125000.00   750000.00   150000.00  1000000.00   250000.00",
  };
  EXPECT_EQ(dlgFixLines(d.file("out.dlg")), want);
  // The trailing arguments have defaults: no scaling then, ground coordinates are written.
  RunResult g = gavexec({"dlgconvert", "1", "ground.dlg", "ws/roads"}, d.path());
  ASSERT_EQ(g.exit, 0) << g.output;
  std::vector<std::string> L = dlgFixLines(d.file("ground.dlg"));
  ASSERT_GT(L.size(), 19u);
  EXPECT_EQ(L[9], " 0.10000000000D+01 0.00000000000D+00 0.00000000000D+00 0.00000000000D+00");
  EXPECT_EQ(L[17], "N    2     1000.00      250.00           2           0     0");
}

TEST(DlgconvertRun, ZeroHeightBoxIsNotScaled) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  ASSERT_TRUE(dlgFixCover(d.file("ws/flat"), {{1, 1, 2, 0, 0, {10, 5, 2010, 5}}}, {}));
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/flat", "", "0", "0", "", "", "1"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
  ASSERT_GT(L.size(), 16u);
  EXPECT_EQ(L[9], " 0.10000000000D+01 0.00000000000D+00 0.00000000000D+00 0.00000000000D+00");
  EXPECT_EQ(L[15], "N    1       10.00        5.00           1           0     0");
}

TEST(DlgconvertRun, HeaderInformationAndProjectionFile) {
  TempDir d;
  twoArcs(d);
  dlgFixWrite(d.file("h.hif"),
              "MAPNAME Pine Ridge\nSOURCEDATE 1985 1990 R\nSCALE 24000\nSECTIONINDICATOR F07\n"
              "TEXT Roads of the ridge\nLARGESTCONTOUR 40\nLARGESTBATHYMETR 5\n"
              "CONTROLPOINT SW 44.5 -117.5 0 0\nCONTROLPOINT NE 45 -117 2000 500\n"
              "CATEGORY ROADS AND TRAILS\nHORIZONTALDATUM 2\nEND\n");
  dlgFixWrite(d.file("roads.prj"),
              "Projection    UTM\nZone          11\nDatum         NAD27\nUnits         METERS\n"
              "Spheroid      CLARKE1866\nXshift        100.0\nYshift        0.0\nParameters\n");
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "roads.prj", "h.hif"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
  ASSERT_GT(L.size(), 16u);
  EXPECT_EQ(L[1], "Pine Ridge                               1985, 1990R   24000   F07");
  EXPECT_EQ(L[2], "Roads of the ridge                         40,   5");
  EXPECT_EQ(L[3], "     3     1    11     2 0.10000000000D+01     4     0     4     1  2  0");
  // Control points carry the projection's x shift of 100 like every coordinate.
  EXPECT_EQ(L[10], "SW       44.500000 -117.500000            100.00        0.00");
  EXPECT_EQ(L[12], "NE       45.000000 -117.000000           2100.00      500.00");
  EXPECT_EQ(L[14], "ROADS AND TRAILS       0     3     3 010     0     0 010     2     2   1");
  EXPECT_EQ(L[15], "N    1      100.00        0.00           1           0     0");
}

TEST(DlgconvertRun, TextRecordLayoutsFollowTheBlankIntervals) {
  struct Case {
    const char* hif;
    std::string record;
  } cases[] = {
      {"TEXT only text\n", "only text"},
      {"SMALLESTCONTOUR 10\n", std::string(53, ' ') + "10,"},
      {"LARGESTCONTOUR 40\nSMALLESTBATHYMET 2\n", std::string(43, ' ') + "40,         ,   2"},
  };
  for (const Case& c : cases) {
    TempDir d;
    twoArcs(d);
    dlgFixWrite(d.file("h.hif"), c.hif);
    RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "", "h.hif"}, d.path());
    ASSERT_EQ(r.exit, 0) << r.output;
    std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
    ASSERT_GT(L.size(), 3u);
    std::string rec = L[2];
    rec.erase(rec.find_last_not_of(' ') + 1);
    std::string want = c.record;
    want.erase(want.find_last_not_of(' ') + 1);
    EXPECT_EQ(rec, want) << c.hif;
  }
}

TEST(DlgconvertRun, LongNodeListsAndOverflowingNumbers) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  // Thirteen arcs leave node 1; the fourteenth arc's end node does not fit five columns.
  std::vector<DlgFixArc> arcs;
  for (int32_t i = 1; i <= 13; ++i) arcs.push_back({i, 1, i + 1, 0, 0, {0, 0, double(i), 1}});
  arcs.push_back({14, 2, 123456, 0, 0, {1, 1, 5, 5}});
  ASSERT_TRUE(dlgFixCover(d.file("ws/star"), arcs, {}));
  dlgFixWrite(d.file("h.hif"), "SCALE 123456789\n");
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/star", "", "0", "0", "", "h.hif"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
  ASSERT_GT(L.size(), 17u);
  EXPECT_EQ(L[1].substr(52, 8), "********");
  EXPECT_EQ(L[1].size(), 66u);
  EXPECT_EQ(L[14].substr(24, 12), "123456    15");
  EXPECT_EQ(L[15], "N    1        0.00        0.00          13           0     0");
  EXPECT_EQ(L[16], "    13    12    11    10     9     8     7     6     5     4     3     2");
  EXPECT_EQ(L[17], "     1");
  bool found = false;
  for (const auto& l : L) {
    if (l.rfind("N*****", 0) != 0) continue;
    found = true;
    EXPECT_EQ(l, "N*****        5.00        5.00           1           0     0");
  }
  EXPECT_TRUE(found);
}

TEST(DlgconvertRun, HeaderInformationErrorsStopTheDlg) {
  TempDir d;
  twoArcs(d);
  dlgFixWrite(d.file("bad.hif"), "SCALE 100\nCONTROLPOINT XX 1 2 3 4\n");
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "", "bad.hif"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r.output, "Control points must be of type SW, NW, NE or SE.")) << r.output;
  EXPECT_TRUE(has(r.output, "Error in Line: CONTROLPOINT XX 1 2 3 4")) << r.output;
  EXPECT_TRUE(has(r.output, "Error in reading Header Information File bad.hif")) << r.output;
  EXPECT_TRUE(has(r.output, " - DLG will not be written.")) << r.output;
  RunResult m = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "", "none.hif"}, d.path());
  EXPECT_EQ(m.exit, 1) << m.output;
  EXPECT_TRUE(has(m.output, "Unable to open none.hif for reading.")) << m.output;
}

TEST(DlgconvertRun, MissingOrUndefinedProjectionLeavesZeroProjectionValues) {
  TempDir d;
  twoArcs(d);
  dlgFixWrite(d.file("out.prj"), "OUTPUT\nPROJECTION UTM\nPARAMETERS\n");
  for (const char* prj : {"missing.prj", "out.prj"}) {
    RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", prj}, d.path());
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_EQ(has(r.output, "The input projection has not been defined."), prj == std::string("out.prj"))
        << r.output;
    std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
    ASSERT_GT(L.size(), 3u);
    EXPECT_EQ(L[3], "     3     0  9999     0 0.10000000000D+01     4     0     4     1  0  0") << prj;
  }
}

TEST(DlgconvertRun, UnwritableDlgFileIsFatal) {
  TempDir d;
  twoArcs(d);
  RunResult r = gavexec({"dlgconvert", "1", "no/such/dir/out.dlg", "ws/roads"}, d.path());
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r.output, "Unable to open DLG file")) << r.output;
}

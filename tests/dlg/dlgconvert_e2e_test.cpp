// dlgconvert run as a user runs it: through gavexec, on coverages built by the fixture, with the
// written DLG file compared record by record.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "platform/gvbase/format.h"
#include "tests/dlg/dlgfixture.h"
#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// The writer puts the current year in the second header record when no source date is given, so
// the expected record has to be made at run time. tm_year counts from 1900.
std::string thisYear() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return std::to_string(1900 + tm.tm_year);
}

// Runs gvdump in the temporary directory, so cov is a path relative to it. The exit status is
// dropped; a failed dump shows up as text missing from the output.
std::string dump(const TempDir& d, const std::string& cov) {
  return runProgram(binPath("gvdump"), {"coverage", cov}, d.path()).output;
}

// The text of the dump from its "arcs" line to the next table, for comparing geometry.
std::string section(const std::string& dumpText, const std::string& from, const std::string& to) {
  // The result starts with from and stops before to, which is searched for after from. Without
  // from it is empty; without to it runs to the end of the dump.
  std::size_t a = dumpText.find(from);
  if (a == std::string::npos) return "";
  std::size_t b = dumpText.find(to, a);
  return dumpText.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Two arcs 1 (node 1 to 2) and 2 (node 2 to 3) over 0..2000 by 0..500.
void twoArcs(const TempDir& d) {
  // The user ids 11 and 12 differ from the arc numbers 1 and 2 on purpose of telling them apart:
  // the DLG records carry the arc numbers. A failed ASSERT in a helper leaves just the helper, so
  // the calling test would go on.
  dlgFixWorkspace(d.file("ws"));
  ASSERT_TRUE(dlgFixCover(d.file("ws/roads"), {{11, 1, 2, 0, 0, {0, 0, 1000, 250}},
                                                {12, 2, 3, 0, 0, {1000, 250, 1500, 300, 2000, 500}}},
                          {}));
}
}  // namespace

TEST(DlgconvertRun, InvalidActionCodesEndWithError) {
  // The codes just outside the valid 1 and 2. The surplus words must not turn the answer into some
  // other error.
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
  // The factor 0.002 in the tenth record turns internal units back into ground units: the longer
  // side, 2000, becomes 2000 / 0.002 = 1000000, and node 2 at 1000, 250 becomes 500000, 125000. In
  // a node's list a line that starts there is positive and one that ends there negative, so node 2
  // has 2 and -1.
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
  // Comparing the whole vector also catches a record too many or too few, which checks of single
  // lines would miss.
  EXPECT_EQ(dlgFixLines(d.file("out.dlg")), want);
  // The trailing arguments have defaults: no scaling then, ground coordinates are written.
  RunResult g = gavexec({"dlgconvert", "1", "ground.dlg", "ws/roads"}, d.path());
  ASSERT_EQ(g.exit, 0) << g.output;
  // Record 9 holds the transformation, here with factor 1. Records 15 and 16 are node 1 and its
  // line list, which puts node 2 at record 17.
  std::vector<std::string> L = dlgFixLines(d.file("ground.dlg"));
  ASSERT_GT(L.size(), 19u);
  EXPECT_EQ(L[9], " 0.10000000000D+01 0.00000000000D+00 0.00000000000D+00 0.00000000000D+00");
  EXPECT_EQ(L[17], "N    2     1000.00      250.00           2           0     0");
}

TEST(DlgconvertRun, ZeroHeightBoxIsNotScaled) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  // Both ends have y = 5, so the box is 2000 wide and 0 high. Scaling is asked for by the last
  // argument below, yet the factor must stay 1 and the ground coordinates must be written as they
  // are.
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
  // NW and SE get no control point here, and the category name replaces the coverage's prefix
  // ROADS. The order of these lines is not the order of the header records they end up in.
  dlgFixWrite(d.file("h.hif"),
              "MAPNAME Pine Ridge\nSOURCEDATE 1985 1990 R\nSCALE 24000\nSECTIONINDICATOR F07\n"
              "TEXT Roads of the ridge\nLARGESTCONTOUR 40\nLARGESTBATHYMETR 5\n"
              "CONTROLPOINT SW 44.5 -117.5 0 0\nCONTROLPOINT NE 45 -117 2000 500\n"
              "CATEGORY ROADS AND TRAILS\nHORIZONTALDATUM 2\nEND\n");
  // The x shift of 100 must show in the control points and in the nodes; UTM, zone 11 and METERS
  // become the codes 1, 11 and 2 of the fourth record.
  dlgFixWrite(d.file("roads.prj"),
              "Projection    UTM\nZone          11\nDatum         NAD27\nUnits         METERS\n"
              "Spheroid      CLARKE1866\nXshift        100.0\nYshift        0.0\nParameters\n");
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "roads.prj", "h.hif"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  // The first source date is followed by a comma, the second by its R. The contour 40 starts at
  // offset 43 of the text record, after the text and its padding.
  std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
  ASSERT_GT(L.size(), 16u);
  EXPECT_EQ(L[1], "Pine Ridge                               1985, 1990R   24000   F07");
  EXPECT_EQ(L[2], "Roads of the ridge                         40,   5");
  EXPECT_EQ(L[3], "     3     1    11     2 0.10000000000D+01     4     0     4     1  2  0");
  // Control points carry the projection's x shift of 100 like every coordinate.
  EXPECT_EQ(L[10], "SW       44.500000 -117.500000            100.00        0.00");
  EXPECT_EQ(L[12], "NE       45.000000 -117.000000           2100.00      500.00");
  // The name comes from the CATEGORY line; the counts after it are still those of the coverage,
  // three nodes and two lines.
  EXPECT_EQ(L[14], "ROADS AND TRAILS       0     3     3 010     0     0 010     2     2   1");
  EXPECT_EQ(L[15], "N    1      100.00        0.00           1           0     0");
}

TEST(DlgconvertRun, TextRecordLayoutsFollowTheBlankIntervals) {
  // Each case gives a different subset of text and intervals, because the absent ones decide where
  // the others stand. A lone smallest contour has its digits at offsets 53-54 and its comma at 55;
  // in the last case that comma stays at 55 with blanks before it, and the smallest bathymetric
  // interval 2 ends at offset 59.
  struct Case {
    const char* hif;
    std::string record;
  } cases[] = {
      {"TEXT only text\n", "only text"},
      {"SMALLESTCONTOUR 10\n", std::string(53, ' ') + "10,"},
      {"LARGESTCONTOUR 40\nSMALLESTBATHYMET 2\n", std::string(43, ' ') + "40,         ,   2"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that an out.dlg from the case before cannot answer for
    // this one.
    TempDir d;
    twoArcs(d);
    dlgFixWrite(d.file("h.hif"), c.hif);
    RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "", "h.hif"}, d.path());
    ASSERT_EQ(r.exit, 0) << r.output;
    std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
    ASSERT_GT(L.size(), 3u);
    std::string rec = L[2];
    // Trailing blanks are cut on both sides, so the test settles the columns of the values but not
    // the padded length. For a blank record find_last_not_of gives npos, and npos + 1 = 0 erases
    // it whole.
    rec.erase(rec.find_last_not_of(' ') + 1);
    std::string want = c.record;
    want.erase(want.find_last_not_of(' ') + 1);
    EXPECT_EQ(rec, want) << c.hif;
  }
}

TEST(DlgconvertRun, LongNodeListsContinueOnNewRecords) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  // Thirteen arcs leave node 1: its arc list takes a second record.
  std::vector<DlgFixArc> arcs;
  // Arc i runs from node 1 to node i + 1 at (i, 1), so arc 13 is the flattest and arc 1 the
  // steepest. That gives the list a known order, 13 down to 1.
  for (int32_t i = 1; i <= 13; ++i) arcs.push_back({i, 1, i + 1, 0, 0, {0, 0, double(i), 1}});
  ASSERT_TRUE(dlgFixCover(d.file("ws/star"), arcs, {}));
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/star"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
  ASSERT_GT(L.size(), 17u);
  // The highest node number and the number of nodes, both 14: the shared node 1 and thirteen ends.
  EXPECT_EQ(L[14].substr(24, 12), "    14    14");
  EXPECT_EQ(L[15], "N    1        0.00        0.00          13           0     0");
  // Twelve numbers of six columns fill a record; the thirteenth goes alone to the next one, before
  // the record of node 2.
  EXPECT_EQ(L[16], "    13    12    11    10     9     8     7     6     5     4     3     2");
  EXPECT_EQ(L[17], "     1");
  // Asterisks are what a Fortran format writes for a number that does not fit its field.
  for (const auto& l : L) EXPECT_EQ(l.find('*'), std::string::npos) << l;
}

// A value too wide for its DLG field would be written as asterisks and the file could not be
// read back: the run ends with ERROR naming the file, the field and the value, and leaves no
// DLG file.
TEST(DlgconvertRun, ValuesTooWideForTheirFieldsFailTheRun) {
  // The values are chosen to overflow one field while the fields written before it still fit. Node
  // 123456 passes the I6 of the highest node number and fails in the I5 of the node record;
  // 1234567 already fails in the I6. 2500000000.00 and -300000000.00 take 13 characters, one more
  // than F12.2 has. The vertex case puts its value between the two ends, so that the node records
  // pass.
  struct Case {
    const char* what;
    std::vector<DlgFixArc> arcs;
    std::string hif;
    std::string message;
  } cases[] = {
      {"node number", {{1, 1, 2, 0, 0, {0, 0, 1, 1}}, {2, 2, 123456, 0, 0, {1, 1, 5, 5}}}, "",
       "File out.dlg: value 123456 does not fit field node number I5; DLG not written."},
      {"highest node", {{1, 1, 1234567, 0, 0, {0, 0, 1, 1}}}, "",
       "File out.dlg: value 1234567 does not fit field highest node number I6; DLG not written."},
      {"scale", {{1, 1, 2, 0, 0, {0, 0, 1, 1}}}, "SCALE 123456789\n",
       "File out.dlg: value 123456789 does not fit field scale I8; DLG not written."},
      {"coordinate", {{1, 1, 2, 0, 0, {0, 0, 2.5e9, 1}}}, "",
       "File out.dlg: value 2500000000.000 does not fit field node x F12.2; DLG not written."},
      {"vertex", {{1, 1, 2, 0, 0, {0, 0, 10, -3e8, 1, 1}}}, "",
       "File out.dlg: value -300000000.000 does not fit field line coordinate F12.2; DLG not "
       "written."},
  };
  for (const Case& c : cases) {
    TempDir d;
    dlgFixWorkspace(d.file("ws"));
    ASSERT_TRUE(dlgFixCover(d.file("ws/cov"), c.arcs, {})) << c.what;
    std::vector<std::string> args = {"dlgconvert", "1", "out.dlg", "ws/cov"};
    // The header information file is the eighth argument after the command's name, so the ones
    // before it must be given, blank or 0, to reach it.
    if (!c.hif.empty()) {
      dlgFixWrite(d.file("h.hif"), c.hif);
      args = {"dlgconvert", "1", "out.dlg", "ws/cov", "", "0", "0", "", "h.hif"};
    }
    RunResult r = gavexec(args, d.path());
    EXPECT_EQ(r.exit, 1) << c.what << "\n" << r.output;
    EXPECT_TRUE(has(r.output, c.message)) << c.what << "\n" << r.output;
    // Values are checked as records are made, some of them well into the file, so what was written
    // by then must be gone too.
    EXPECT_FALSE(fs::exists(d.file("out.dlg"))) << c.what;
  }
}

TEST(DlgconvertRun, HeaderInformationErrorsStopTheDlg) {
  TempDir d;
  twoArcs(d);
  // The first line is valid, so the run has to read on to the second to find the corner XX. The
  // message must quote that line and name the file.
  dlgFixWrite(d.file("bad.hif"), "SCALE 100\nCONTROLPOINT XX 1 2 3 4\n");
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "", "bad.hif"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r.output, "Control points must be of type SW, NW, NE or SE.")) << r.output;
  EXPECT_TRUE(has(r.output, "Error in Line: CONTROLPOINT XX 1 2 3 4")) << r.output;
  EXPECT_TRUE(has(r.output, "Error in reading Header Information File bad.hif")) << r.output;
  EXPECT_TRUE(has(r.output, " - DLG will not be written.")) << r.output;
  EXPECT_FALSE(fs::exists(d.file("out.dlg")));
  // A header information file that cannot be opened ends the run with the same exit status as one
  // with a bad line.
  RunResult m = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "", "none.hif"}, d.path());
  EXPECT_EQ(m.exit, 1) << m.output;
  EXPECT_TRUE(has(m.output, "Unable to open none.hif for reading.")) << m.output;
}

TEST(DlgconvertRun, UndefinedProjectionLeavesZeroProjectionValues) {
  TempDir d;
  twoArcs(d);
  // Only an OUTPUT projection is given, so the file can be read but defines nothing for the input
  // side.
  dlgFixWrite(d.file("out.prj"), "OUTPUT\nPROJECTION UTM\nPARAMETERS\n");
  // No projection file named, and one that defines no input projection: zero values.
  for (const char* prj : {"", "out.prj"}) {
    RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", prj}, d.path());
    ASSERT_EQ(r.exit, 0) << r.output;
    // One expectation covers both turns: the message must appear for out.prj and must be absent
    // when no file was named.
    EXPECT_EQ(has(r.output, "The input projection has not been defined."), prj == std::string("out.prj"))
        << r.output;
    std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
    ASSERT_GT(L.size(), 3u);
    // The reference system and units are 0 and the zone is 9999, the same record that a run
    // without the argument writes.
    EXPECT_EQ(L[3], "     3     0  9999     0 0.10000000000D+01     4     0     4     1  0  0") << prj;
  }
}

TEST(DlgconvertRun, NamedProjectionFileThatCannotBeOpenedWritesNoDlg) {
  TempDir d;
  twoArcs(d);
  // A directory is tried besides a missing file because on Linux a directory can be opened for
  // reading and fails only when it is read. Both must give the same message.
  fs::create_directories(d.file("adir.prj"));
  for (const char* prj : {"missing.prj", "adir.prj"}) {
    RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", prj}, d.path());
    EXPECT_EQ(r.exit, 1) << prj << "\n" << r.output;
    EXPECT_TRUE(has(r.output, std::string("Unable to open ") + prj + " for reading.")) << r.output;
    EXPECT_FALSE(fs::exists(d.file("out.dlg"))) << prj;
  }
}

TEST(DlgconvertRun, MissingCoverageWritesNoDlg) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/none"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r.output, "Unable to read the boundary of ws/none; DLG not written.")) << r.output;
  EXPECT_FALSE(fs::exists(d.file("out.dlg")));
  // A missing point coverage is named itself.
  twoArcs(d);
  // ws/roads is good here, so the message must come from the second coverage and name it. No DLG
  // may be left from the lines that could have been written.
  RunResult p = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "ws/nopts"}, d.path());
  EXPECT_EQ(p.exit, 1) << p.output;
  EXPECT_TRUE(has(p.output, "Unable to read the boundary of ws/nopts; DLG not written.")) << p.output;
  EXPECT_FALSE(fs::exists(d.file("out.dlg")));
}

// Node tables follow the nodes present, not the largest number: a coverage whose node numbers
// run to 1.5 thousand million converts with one node record per node.
TEST(DlgconvertRun, VeryLargeNodeNumbersNeedNoTableOfThatSize) {
  // The nodes are 1, 7 and one very large number. A table indexed by node number would need
  // 1500000000 entries; one that follows the nodes present needs three.
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  ASSERT_TRUE(dlgFixCover(d.file("ws/far"), {{1, 1, 1500000000, 0, 0, {0, 0, 1000, 250}},
                                             {2, 1500000000, 7, 0, 0, {1000, 250, 2000, 500}}},
                          {}));
  // The node tables are built without running out of memory; the number itself cannot be
  // written in a DLG, which the run then says.
  RunResult r = gavexec({"dlgconvert", "1", "far.dlg", "ws/far"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r.output, "File far.dlg: value 1500000000 does not fit field highest node number "
                            "I6; DLG not written."))
      << r.output;
  EXPECT_FALSE(fs::exists(d.file("far.dlg")));
  // Sparse node numbers that fit: only the nodes present are written.
  ASSERT_TRUE(dlgFixCover(d.file("ws/sparse"), {{1, 1, 99999, 0, 0, {0, 0, 1000, 250}},
                                                {2, 99999, 7, 0, 0, {1000, 250, 2000, 500}}},
                          {}));
  RunResult s = gavexec({"dlgconvert", "1", "sparse.dlg", "ws/sparse"}, d.path());
  ASSERT_EQ(s.exit, 0) << s.output;
  int nodes = 0, lines = 0;
  for (const std::string& l : dlgFixLines(d.file("sparse.dlg"))) {
    // The control points NW and NE also start with N and would raise the count by two. The node
    // records have blanks after the letter.
    if (l.rfind("N", 0) == 0 && l.rfind("NW", 0) != 0 && l.rfind("NE", 0) != 0) ++nodes;
    if (l.rfind("L", 0) == 0) ++lines;
  }
  // Nodes 1, 7 and 99999: three records although the highest number is 99999.
  EXPECT_EQ(nodes, 3) << dlgFixRead(d.file("sparse.dlg"));
  EXPECT_EQ(lines, 2);
}

// The warnings about a coverage's tables name that coverage.
TEST(DlgconvertRun, TableWarningsNameTheCoverage) {
  // The tables are made incomplete in three ways: a PAT without polygons behind it, a NAT without
  // pairs, and no AAT. These are warnings, so the run must still exit with 0.
  TempDir d;
  twoArcs(d);
  ASSERT_TRUE(dlgFixPairTable(d.file("ws/roads"), 1, 1, {{1, 2}}));  // a PAT, and no PAL
  ASSERT_TRUE(dlgFixPairTable(d.file("ws/roads"), 4, 0, {{}, {}, {}}));  // a NAT without pairs
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  for (const char* m : {"ws/roads has a PAT but no PAL, no area records written",
                        "NAT file for ws/roads lacks proper MAJOR/MINOR pairs.",
                        "AAT file for ws/roads does not exist or cannot be opened."})
    EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
  // The text in_cover must not stand in a message where the user's own path belongs.
  EXPECT_FALSE(has(r.output, "in_cover")) << r.output;
}

TEST(DlgconvertRun, UnwritableDlgFileIsFatal) {
  TempDir d;
  twoArcs(d);
  // The directory of the DLG file does not exist. This ends with status 2, where bad input files
  // and missing coverages give 1.
  RunResult r = gavexec({"dlgconvert", "1", "no/such/dir/out.dlg", "ws/roads"}, d.path());
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r.output, "Unable to open DLG file")) << r.output;
}


namespace {
// A coverage with arc attributes (AAT pairs), node attributes and a point coverage with points.
void attributedWorkspace(const TempDir& d, bool nodePairs = true) {
  // The three arcs close a ring through nodes 1, 2 and 3. In the pair tables below, kind 2 is the
  // AAT, 4 the NAT and 1 the PAT, with one row of MAJOR/MINOR pairs per feature. Arc 3 and node 2
  // have none and arc 2 has two, so the tests meet rows with no pair, one and several.
  dlgFixWorkspace(d.file("ws"));
  ASSERT_TRUE(dlgFixCover(d.file("ws/roads"),
                          {{11, 1, 2, 0, 0, {0, 0, 1000.25, 250.5}},
                           {12, 2, 3, 0, 0, {1000.25, 250.5, 1500, 300, 2000, 500}},
                           {13, 3, 1, 0, 0, {2000, 500, 0, 0}}},
                          {}));
  ASSERT_TRUE(dlgFixPairTable(d.file("ws/roads"), 2, 3, {{170, 201}, {170, 202, 180, 5}, {}}));
  if (nodePairs) {
    ASSERT_TRUE(dlgFixPairTable(d.file("ws/roads"), 4, 1, {{50, 1}, {}, {50, 3}}));
  }
  // The point coverage has no arcs. Its user ids 7 and 8 do not come back: the points take the DLG
  // line numbers 4 and 5 after the three arcs.
  ASSERT_TRUE(dlgFixCover(d.file("ws/wells"), {}, {{7, 100, 100}, {8, 1900, 450}}));
  ASSERT_TRUE(dlgFixPairTable(d.file("ws/wells"), 1, 1, {{300, 1}, {300, 2}}));
}

// The caller must have checked that there are at least 15 records, since begin() + 15 is not
// tested here. Record 14 is the category record.
std::vector<std::string> featureRecords(const std::vector<std::string>& lines) {
  // The records after the category record (the header's control points are its own).
  return std::vector<std::string>(lines.begin() + 15, lines.end());
}
}  // namespace

TEST(DlgconvertRun, RoundTripThroughDlgKeepsArcsPairsAndRecords) {
  TempDir d;
  attributedWorkspace(d);
  RunResult w = gavexec({"dlgconvert", "1", "first.dlg", "ws/roads", "ws/wells"}, d.path());
  ASSERT_EQ(w.exit, 0) << w.output;
  // Action 2 reads a DLG and the second 2 names the optional format; 1 would be the standard one.
  // The three coverages after the file take the lines, the points and the nodes.
  RunResult r = gavexec({"dlgconvert", "2", "2", "first.dlg", "ws/back", "ws/backpts", "ws/backnodes"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Converting Category ROADS from Map")) << r.output;
  std::string back = dump(d, "ws/back");
  // The same vertices, to the file's two decimals; user ids are the DLG line numbers.
  EXPECT_TRUE(has(back, "arc 1 id 1 nodes 1 2 polygons 0 0 points 2\n    0 0\n    1000.25 250.5\n")) << back;
  EXPECT_TRUE(has(back, "arc 3 id 3 nodes 3 1 polygons 0 0 points 2\n    2000 500\n    0 0\n")) << back;
  // No header information file was given, so the control points in the file are zeros. The tics
  // then stand at corners of the box 0 to 2000 by 0 to 500, tic 1 at the lower right and tic 3 at
  // the upper left.
  EXPECT_TRUE(has(back, "tic 1 2000 0")) << back;
  EXPECT_TRUE(has(back, "tic 3 0 500")) << back;
  // The line pairs in BACK.ACODE, absent pairs -99999.
  EXPECT_TRUE(has(back, "table BACK.ACODE")) << back;
  // Arc 2 has two pairs, so the table has two pairs of columns, and the row of arc 1 fills the
  // second with -99999.
  EXPECT_TRUE(has(back, "BACK-ID=1 MAJOR1=170 MINOR1=201 MAJOR2=-99999 MINOR2=-99999")) << back;
  EXPECT_TRUE(has(back, "BACK-ID=2 MAJOR1=170 MINOR1=202 MAJOR2=180 MINOR2=5")) << back;
  EXPECT_TRUE(has(back, "BACK-ID=3 MAJOR1=-99999")) << back;
  std::string pts = dump(d, "ws/backpts");
  // The writer turns a point into a line record, so its id here is a line number: 4 follows the
  // three arcs.
  EXPECT_TRUE(has(pts, "BACKPTS-ID=4 MAJOR1=300 MINOR1=1")) << pts;
  EXPECT_TRUE(has(pts, "BACKPTS-ID=5 MAJOR1=300 MINOR1=2")) << pts;
  std::string nodes = dump(d, "ws/backnodes");
  EXPECT_TRUE(has(nodes, "BACKNODES-ID=1 MAJOR1=50 MINOR1=1")) << nodes;
  EXPECT_TRUE(has(nodes, "BACKNODES-ID=3 MAJOR1=50 MINOR1=3")) << nodes;
  // The coverage's projection file as the DLG header gives it.
  std::vector<std::string> prj = dlgFixLines(d.file("ws/back/prj.adf"));
  for (std::string& l : prj) l.erase(l.find_last_not_of(' ') + 1);
  // The header has system 0, zone 9999, units 0 and datum 0, which read back as GEOGRAPHIC, 9999,
  // RADIANS and NAD27 with its spheroid.
  std::vector<std::string> wantPrj = {"Projection    GEOGRAPHIC", "Zone          9999",
                                      "Units         RADIANS",    "Datum         NAD27",
                                      "Spheroid      CLARKE1866", "Xshift        0.0000000000",
                                      "Yshift        0.0000000000", "Parameters"};
  EXPECT_EQ(prj, wantPrj);
}

TEST(DlgconvertRun, SecondRoundTripGivesTheSameRecords) {
  // Node pairs come back in the node coverage's NCODE table, which the writer does not read:
  // this coverage carries none.
  TempDir d;
  // The second argument leaves out the NAT. With node pairs the first file would hold records that
  // the second could not have.
  attributedWorkspace(d, false);
  ASSERT_EQ(gavexec({"dlgconvert", "1", "first.dlg", "ws/roads", "ws/wells"}, d.path()).exit, 0);
  RunResult r = gavexec({"dlgconvert", "2", "2", "first.dlg", "ws/back", "ws/backpts"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  RunResult w2 = gavexec({"dlgconvert", "1", "second.dlg", "ws/back", "ws/backpts"}, d.path());
  ASSERT_EQ(w2.exit, 0) << w2.output;
  std::vector<std::string> first = dlgFixLines(d.file("first.dlg")), second = dlgFixLines(d.file("second.dlg"));
  // featureRecords takes its start at record 15 unchecked, so both files must be longer than that
  // first.
  ASSERT_GT(first.size(), 15u);
  ASSERT_GT(second.size(), 15u);
  // The records before the features are left out because they are bound to differ: the category
  // record carries the coverage's prefix, ROADS in one file and BACK in the other.
  EXPECT_EQ(featureRecords(second), featureRecords(first));
}

TEST(DlgconvertRun, LineEndsOfEveryKindReadAlike) {
  TempDir d;
  attributedWorkspace(d);
  RunResult w = gavexec({"dlgconvert", "1", "lf.dlg", "ws/roads"}, d.path());
  ASSERT_EQ(w.exit, 0) << w.output;
  std::vector<std::string> L = dlgFixLines(d.file("lf.dlg"));
  std::string crlf, none;
  // The loop takes a copy of the line, so padding it leaves L alone. Without line ends a reader
  // can find a record only by its length, so the short lines are filled to 80 columns; with CR LF
  // they stay short.
  for (std::string l : L) {
    crlf += l + "\r\n";
    l.resize(80, ' ');
    none += l;
  }
  dlgFixWrite(d.file("crlf.dlg"), crlf);
  dlgFixWrite(d.file("none.dlg"), none);
  std::string want;
  for (const char* f : {"lf", "crlf", "none"}) {
    std::string cov = std::string("ws/c") + f;
    RunResult r = gavexec({"dlgconvert", "2", "2", std::string(f) + ".dlg", cov}, d.path());
    ASSERT_EQ(r.exit, 0) << f << "\n" << r.output;
    // The section from arcs to labels leaves out the tables, whose names follow the coverage and
    // so differ between the three.
    std::string arcs = section(dump(d, cov), "arcs", "labels");
    EXPECT_TRUE(has(arcs, "arc 2 id 2 nodes 2 3 polygons 0 0 points 3")) << f << "\n" << arcs;
    // The first file, with plain line feeds, sets the text that the other two must match.
    if (want.empty()) want = arcs;
    EXPECT_EQ(arcs, want) << f;
  }
}

TEST(DlgconvertRun, FormatMismatchIsDetectedAndNothingCreated) {
  TempDir d;
  attributedWorkspace(d);
  ASSERT_EQ(gavexec({"dlgconvert", "1", "opt.dlg", "ws/roads"}, d.path()).exit, 0);
  // The second argument says standard format, but the writer made an optional one. The run must
  // name what it found and stop before a coverage is made.
  RunResult r = gavexec({"dlgconvert", "2", "1", "opt.dlg", "ws/std"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_TRUE(has(r.output, "DLG OPTIONAL format file detected.")) << r.output;
  EXPECT_TRUE(hasLine(r.output, "Error: opt.dlg is not a DLG file in standard format.")) << r.output;
  // The message must come as one line with its text; a line with the bare prefix would mean that
  // an empty error was reported as well.
  EXPECT_FALSE(hasLine(r.output, "Error: ")) << "no error without its text";
  EXPECT_FALSE(fs::exists(d.file("ws/std")));
  RunResult m = gavexec({"dlgconvert", "2", "2", "missing.dlg", "ws/x"}, d.path());
  // A file that cannot be opened gives status 2, a file in the wrong format 1.
  EXPECT_EQ(m.exit, 2) << m.output;
  EXPECT_TRUE(has(m.output, "Unable to open DLG file missing.dlg,")) << m.output;
}

namespace {
// Makes one record from a Fortran format and ends it with a line feed. Callers that need a bare
// record take the last character off again.
std::string rec(std::string_view format, FormatOutList values) {
  std::string out;
  gvFormatString(out, format, values);
  return out + "\n";
}

// Texts are written right-justified in a wider A field: names are padded to their field.
std::string pad(std::string s, std::size_t n) {
  // resize also cuts, so a text longer than n loses its end instead of pushing the next field
  // along.
  s.resize(n, ' ');
  return s;
}

// A standard-format file (144-column records) of two categories, without line ends.
std::string standardFile() {
  std::vector<std::string> recs;
  // Takes off the line feed that rec added and fills the record to 144 columns, the width of 24
  // fields I6 or 6 fields D24.15. The records are joined without line ends, so one short record
  // would shift those after it.
  auto add = [&](const std::string& r) {
    std::string t = r.substr(0, r.size() - 1);
    t.resize(144, ' ');
    recs.push_back(t);
  };
  add(rec("(A40,12X,I8,3X,A3)", {pad("STANDARD MAP", 40), 24000, "F07"}));
  add(rec("(3I6,5D24.15)", {3, 1, 11, 0.0, 0.0, 0.0, 0.0, 0.0}));
  add(rec("(6D24.15)", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
  // After the last parameters come units 2 for metres and the resolution 2.54, which the run
  // reports as 2.540.
  add(rec("(4D24.15,I6,D24.15,6X,I6,2I3)", {0.0, 0.0, 0.0, 0.0, 2, 2.54, 4, 0, 0}));
  add(rec("(6D24.15)", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
  add(rec("(2D24.15)", {0.0, 0.0}));
  // The transformation from file units to ground: the factor 0.5, then the shifts 1000 and 2000.
  // The vertex 50, 60 becomes 0.5 * 50 + 1000 = 1025 and 0.5 * 60 + 2000 = 2030.
  add(rec("(4D24.15,I6)", {0.5, 0.0, 1000.0, 2000.0, 4}));
  // The corners are in file units as well, so NW at 0, 100 must come out as the tic 1000, 2050.
  add(rec("(4(A2,2I6))", {"SW", 0, 0, "NW", 0, 100, "NE", 100, 100, "SE", 100, 0}));
  add(rec("(I6)", {2}));
  // Both categories share one record. Its three counts are nodes, areas and lines, and they must
  // agree with the records below, because the reader gets past the first category by them.
  add(rec("(2(A20,3(6X,I6)))", {pad("HYDROGRAPHY", 20), 1, 0, 1, pad("ROADS AND TRAILS", 20), 2, 0, 1}));
  // HYDROGRAPHY: one node, one line of 2 vertices. The node's y ends in a nonzero digit, which
  // a count read one column too far left would take as pairs to skip.
  add(rec("(A2,4I6)", {"N ", 1, 10, 13, 0}));
  add(rec("(A2,7I6)", {"L ", 1, 1, 1, 0, 0, 2, 1}));
  add(rec("(12(2I6))", {10, 10, 20, 20}));
  add(rec("(24I6)", {50, 412}));
  // ROADS AND TRAILS: two nodes, one line of 3 vertices with one pair.
  add(rec("(A2,4I6)", {"N ", 1, 0, 0, 0}));
  add(rec("(A2,4I6)", {"N ", 2, 100, 100, 0}));
  add(rec("(A2,7I6)", {"L ", 1, 1, 2, 0, 0, 3, 1}));
  // Two I6 fields for each vertex, so up to twelve vertices go into a 144-column record.
  add(rec("(12(2I6))", {0, 0, 50, 60, 100, 100}));
  add(rec("(24I6)", {170, 201}));
  std::string all;
  for (const auto& r : recs) all += r;
  return all;
}
}  // namespace

// An optional-format file (80 columns, line ends) of two categories whose skipped values end
// in nonzero digits in the columns just before each count.
std::string optionalFile() {
  std::string all = "QUOR    DLG DATA - CHARACTER FORMAT - 05-08-92 VERSION\n";
  all += rec("(A40,1X,A10,A1,I8,3X,A3)", {pad("OPTIONAL MAP", 40), pad("1992", 10), " ", 24000, "F07"});
  all += rec("(A50)", {pad("", 50)});
  // Reference system 1, zone 11, units 2 and resolution 2.54; the 2 near the end is the number of
  // categories and must match the two category records below.
  all += rec("(4I6,D18.11,4I6,2I3)", {3, 1, 11, 2, 2.54, 4, 0, 4, 2, 0, 0});
  // Five records of three values hold the 15 projection parameters, zeros here.
  for (int i = 0; i < 5; ++i) all += rec("(3D24.15)", {0.0, 0.0, 0.0});
  all += rec("(4D18.11)", {1.0, 0.0, 0.0, 0.0});
  all += rec("(A2,4X,2F12.6,6X,2F12.2)", {"SW", 0.0, 0.0, 0.0, 0.0});
  all += rec("(A2,4X,2F12.6,6X,2F12.2)", {"NW", 0.0, 0.0, 0.0, 50.0});
  all += rec("(A2,4X,2F12.6,6X,2F12.2)", {"NE", 0.0, 0.0, 40.0, 50.0});
  all += rec("(A2,4X,2F12.6,6X,2F12.2)", {"SE", 0.0, 0.0, 40.0, 0.0});
  // Nodes, areas and lines have two counts each, the highest number and the number present. The
  // format is kept in one place so that both category records have the same columns.
  const char* cat = "(A20,I4,2(2I6,1X,3I1),2I6,3X,I1)";
  all += rec(cat, {pad("HYDROGRAPHY", 20), 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1});
  all += rec(cat, {pad("ROADS AND TRAILS", 20), 0, 2, 2, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1});
  // HYDROGRAPHY: a node with a line list and a pair, a line of two vertices with a pair.
  all += rec("(A1,I5,2F12.2,6X,I6,6X,2I6)", {"N", 1, 10.11, 12.34, 1, 1, 0});
  all += rec("(12I6)", {1});
  // The pair of the node follows its line list. A reader that skips this category has to step over
  // both, and then over the coordinates and the pair of the line.
  all += rec("(6(2I6))", {50, 1});
  // Area 7 on the right has no area record in the file; the test expects the number to arrive in
  // the arc all the same.
  all += rec("(A1,I5,4I6,12X,3I6)", {"L", 1, 1, 1, 0, 7, 2, 1, 0});
  all += rec("(3(2F12.2))", {10.11, 12.34, 20.57, 22.89});
  all += rec("(6(2I6))", {50, 412});
  // ROADS AND TRAILS: two nodes and a line of three vertices with a pair.
  all += rec("(A1,I5,2F12.2,6X,I6,6X,2I6)", {"N", 1, 1.11, 2.23, 1, 0, 0});
  all += rec("(12I6)", {1});
  all += rec("(A1,I5,2F12.2,6X,I6,6X,2I6)", {"N", 2, 30.33, 40.47, 1, 0, 0});
  all += rec("(12I6)", {-1});
  all += rec("(A1,I5,4I6,12X,3I6)", {"L", 1, 1, 2, 0, 0, 3, 1, 0});
  all += rec("(3(2F12.2))", {1.11, 2.23, 15.5, 20.25, 30.33, 40.47});
  all += rec("(6(2I6))", {170, 201});
  return all;
}

// Each category of a two-category optional file converts: the first by a blank argument, the
// second past the first's records.
TEST(DlgconvertRun, OptionalFormatEveryCategoryConverts) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  dlgFixWrite(d.file("opt.dlg"), optionalFile());
  // No category argument, so the first one in the file is taken.
  RunResult h = gavexec({"dlgconvert", "2", "2", "opt.dlg", "ws/hydro"}, d.path());
  ASSERT_EQ(h.exit, 0) << h.output;
  EXPECT_TRUE(has(h.output, "Converting Category HYDROGRAPHY from Map OPTIONAL MAP.")) << h.output;
  std::string c = dump(d, "ws/hydro");
  EXPECT_TRUE(has(c, "arc 1 id 1 nodes 1 1 polygons 0 7 points 2\n    10.11 12.34\n    20.57 22.89\n")) << c;
  // The category is the tenth argument after the command's name, behind two blank coverages and
  // three zeros. Lower-case roads has to find ROADS AND TRAILS.
  RunResult r = gavexec({"dlgconvert", "2", "2", "opt.dlg", "ws/roads", "", "", "0", "0", "0", "roads"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Converting Category ROADS AND TRAILS from Map OPTIONAL MAP.")) << r.output;
  c = dump(d, "ws/roads");
  // These values come out right only if the reader stepped over exactly the three node records and
  // three line records of HYDROGRAPHY.
  EXPECT_TRUE(has(c, "arc 1 id 1 nodes 1 2 polygons 0 0 points 3\n    1.11 2.23\n    15.5 20.25\n    30.33 40.47\n")) << c;
  EXPECT_TRUE(has(c, "ROADS-ID=1 MAJOR1=170 MINOR1=201")) << c;
}

TEST(DlgconvertRun, StandardFormatAndCategoryByItsFirstFourCharacters) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  dlgFixWrite(d.file("std.dlg"), standardFile());
  RunResult r = gavexec({"dlgconvert", "2", "1", "std.dlg", "ws/roads", "", "", "0", "0", "0", "roads"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  // The argument has four letters and the category sixteen characters; the message must give the
  // full name from the file.
  EXPECT_TRUE(has(r.output, "Converting Category ROADS AND TRAILS from Map STANDARD MAP.")) << r.output;
  EXPECT_TRUE(has(r.output, "Scale is 24000, Resolution is 2.540.")) << r.output;
  std::string c = dump(d, "ws/roads");
  // Ground x = 0.5 X + 1000, y = 0.5 Y + 2000.
  EXPECT_TRUE(has(c, "arc 1 id 1 nodes 1 2 polygons 0 0 points 3\n    1000 2000\n    1025 2030\n    1050 2050\n")) << c;
  EXPECT_TRUE(has(c, "tic 1 1000 2000")) << r.output;  // SW
  EXPECT_TRUE(has(c, "tic 2 1000 2050")) << c;  // NW
  EXPECT_TRUE(has(c, "ROADS-ID=1 MAJOR1=170 MINOR1=201")) << c;
  // A blank category takes the first one; an unknown one is refused and nothing is left.
  RunResult h = gavexec({"dlgconvert", "2", "1", "std.dlg", "ws/hydro"}, d.path());
  ASSERT_EQ(h.exit, 0) << h.output;
  EXPECT_TRUE(has(h.output, "Converting Category HYDROGRAPHY")) << h.output;
  // RAIL shares just its first letter with ROADS AND TRAILS, so a match on less than four
  // characters would show here.
  RunResult u = gavexec({"dlgconvert", "2", "1", "std.dlg", "ws/none", "", "", "0", "0", "0", "RAIL"}, d.path());
  EXPECT_EQ(u.exit, 1) << u.output;
  EXPECT_TRUE(has(u.output, "Category RAIL not found in DLG file.")) << u.output;
  EXPECT_FALSE(fs::exists(d.file("ws/none")));
}

TEST(DlgconvertRun, LongLineBecomesArcsOfAtMost500Vertices) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  // Forty nodes from twenty short arcs, and a 1200-vertex line from node 3 to node 9.
  std::vector<DlgFixArc> arcs;
  // Arc i joins nodes 2i - 1 and 2i, so the highest node number is 40 and the nodes made by a
  // split must start at 41.
  for (int32_t i = 1; i <= 20; ++i) arcs.push_back({i, 2 * i - 1, 2 * i, 0, 0, {double(i), 0, double(i), 1}});
  std::vector<double> xy;
  // Vertex i is at (i, i % 7), which tells from the coordinates of a split which vertex it was.
  for (int i = 0; i < 1200; ++i) {
    xy.push_back(i);
    xy.push_back(i % 7);
  }
  arcs.push_back({21, 3, 9, 0, 0, xy});
  ASSERT_TRUE(dlgFixCover(d.file("ws/long"), arcs, {}));
  ASSERT_EQ(gavexec({"dlgconvert", "1", "long.dlg", "ws/long"}, d.path()).exit, 0);
  RunResult r = gavexec({"dlgconvert", "2", "2", "long.dlg", "ws/back", "", "ws/nodes"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string c = dump(d, "ws/back");
  // 1200 vertices become arcs of 500, 500 and 202. Together that is 1202, since a split vertex
  // ends one arc and starts the next.
  EXPECT_TRUE(has(c, "arc 21 id 21 nodes 3 41 polygons 0 0 points 500\n    0 0\n")) << c.substr(0, 400);
  // The second arc starts at vertex 499, where 499 % 7 = 2, and the third at vertex 998, where 998
  // % 7 = 4. The pieces keep the user id 21 of the line, while their arc numbers go on to 22 and
  // 23.
  EXPECT_TRUE(has(c, "arc 22 id 21 nodes 41 42 polygons 0 0 points 500\n    499 2\n")) << c.substr(0, 400);
  EXPECT_TRUE(has(c, "arc 23 id 21 nodes 42 9 polygons 0 0 points 202\n    998 4\n")) << c.substr(0, 400);
  std::string n = dump(d, "ws/nodes");
  // The split nodes stand at the split vertices.
  EXPECT_TRUE(has(n, " id 41 polygon 0 at 499 2 ")) << n.substr(0, 600);
  // The node coverage has to hold the two new nodes too, at the coordinates where the arcs meet.
  EXPECT_TRUE(has(n, " id 42 polygon 0 at 998 4 ")) << n.substr(0, 600);
}

// Takes a good DLG and damages one thing per case, so that a case fails for its own reason. The
// three coverages asked for must all be gone afterwards, whether the fault lies in the header, the
// nodes or the last line.
TEST(DlgconvertRun, DamagedFilesFailAndLeaveNoCoverage) {
  TempDir d;
  attributedWorkspace(d);
  ASSERT_EQ(gavexec({"dlgconvert", "1", "good.dlg", "ws/roads", "ws/wells"}, d.path()).exit, 0);
  std::vector<std::string> L = dlgFixLines(d.file("good.dlg"));
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
  };
  std::string all = join(L);
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // Offset 20 lies inside the y field of a node record, offsets 18 to 29, so the number becomes
  // unreadable while the length of the record stays the same.
  std::vector<std::string> badNode = L;
  for (auto& l : badNode)
    if (l.rfind("N    2", 0) == 0) l.replace(20, 10, "  12.x4.50");
  // Offsets 56 to 67 of the category record hold the highest number and the count of lines. With
  // 99 announced, the reader runs out of line records at the end of the file.
  std::vector<std::string> moreLines = L;
  moreLines[14].replace(56, 12, "    99    99");
  // Offsets 24 to 35 hold the same two numbers for nodes.
  std::vector<std::string> moreNodes = L;
  moreNodes[14].replace(24, 12, "    99    99");
  // The coordinates are in the record after the line's own. Offset 30 falls in its third field,
  // the x of the second vertex.
  std::vector<std::string> badVertex = L;
  for (std::size_t i = 0; i + 1 < badVertex.size(); ++i)
    if (badVertex[i].rfind("L    2", 0) == 0) badVertex[i + 1].replace(30, 6, "12.x45");
  // The file cut inside its last records: the fields that are missing would read as blanks.
  std::size_t lastL = all.rfind("\nL    ") + 1;
  // Becomes the offset of the category record in the joined text: the lengths of the 14 records
  // before it, with one added for each line end. A cut 40 characters further on leaves the node
  // counts and loses those of areas and lines.
  std::size_t category = 0;
  for (int i = 0; i < 14; ++i) category += L[static_cast<std::size_t>(i)].size() + 1;
  // The cuts fall on field limits. Dropping 7 characters takes the line end and the last
  // six-column number of the final pair record. Keeping 30 characters of the last line record
  // leaves its number, nodes and areas but not its vertex count.
  std::vector<Case> cases = {
      {"cut", all.substr(0, all.find("L    2") + 20), "Premature E-O-F in DLG"},
      {"count", join(moreLines), "Error reading LINE data."},
      {"nodecount", join(moreNodes), "Premature E-O-F in DLG"},
      {"vertex", join(badVertex), "Error in reading Lines from DLG file"},
      {"lastpairs", all.substr(0, all.size() - 7), "Error reading LINE data."},
      {"lastline", all.substr(0, lastL + 30), "Error reading LINE data."},
      {"category", all.substr(0, category + 40), "Premature E-O-F in DLG"},
      {"field", join(badNode), "Error in reading Nodes from DLG file"},
      {"header", all.substr(0, 300), "Premature E-O-F in DLG"},
      {"empty", "", "Premature E-O-F in DLG or undelimited file."},
  };
  for (const Case& c : cases) {
    std::string file = std::string(c.name) + ".dlg";
    dlgFixWrite(d.file(file), c.text);
    RunResult r = gavexec({"dlgconvert", "2", "2", file, "ws/out", "ws/outpts", "ws/outnodes"}, d.path());
    // The status is not fixed to one value here, because the cases are told apart by their
    // messages.
    EXPECT_NE(r.exit, 0) << c.name << "\n" << r.output;
    EXPECT_TRUE(has(r.output, c.message)) << c.name << "\n" << r.output;
    for (const char* cov : {"ws/out", "ws/outpts", "ws/outnodes"})
      EXPECT_FALSE(fs::exists(d.file(cov))) << c.name << " " << cov;
  }
  // Without its line end the last record is whole: the file reads as complete.
  dlgFixWrite(d.file("noend.dlg"), all.substr(0, all.size() - 1));
  EXPECT_EQ(gavexec({"dlgconvert", "2", "2", "noend.dlg", "ws/noend"}, d.path()).exit, 0);
  // An existing coverage is not written into, so nothing of it is replaced or removed.
  std::string before = dump(d, "ws/roads");
  // ws/roads is named as the point coverage and exists already. The line coverage ws/new is part
  // of the same run, so it must not be left behind when the second one is refused.
  RunResult e = gavexec({"dlgconvert", "2", "2", "good.dlg", "ws/new", "ws/roads"}, d.path());
  EXPECT_EQ(e.exit, 2) << e.output;
  EXPECT_TRUE(has(e.output, "Unable to create TIC file for ws/roads.")) << e.output;
  EXPECT_FALSE(fs::exists(d.file("ws/new")));
  // The dump from before the run shows that cleaning up after the failure did not touch the
  // existing coverage.
  EXPECT_EQ(dump(d, "ws/roads"), before);
}

TEST(DlgconvertRun, PolygonsBecomeAreaRecordsAndComeBackAsLabels) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  // A square cut in two at x = 5; arc 4 is a dangle inside polygon 2.
  ASSERT_TRUE(dlgFixCover(d.file("ws/lots"),
                          {{1, 1, 2, 1, 2, {5, 0, 0, 0, 0, 10, 5, 10}},
                           {2, 2, 1, 1, 3, {5, 10, 10, 10, 10, 0, 5, 0}},
                           {3, 1, 2, 2, 3, {5, 0, 5, 10}},
                           {4, 3, 4, 2, 2, {1, 1, 2, 2}}},
                          {{21, 2, 6}}));
  // An entry starts with the arc number, negative when the arc is followed against its direction,
  // and ends with the polygon on the other side. Entries of zeros separate rings. Arc 4 appears as
  // 4 and -4 because polygon 2 lies on both of its sides. Polygon 2 names label 1, the others
  // none.
  ASSERT_TRUE(dlgFixPolygons(d.file("ws/lots"),
                             {{{{0, 0, 0}, {-1, 1, 2}, {-2, 2, 3}}, 0, 0, {}},
                              {{{1, 1, 1}, {-3, 2, 3}, {0, 0, 0}, {4, 3, 2}, {-4, 4, 2}, {0, 0, 0}}, 2.5, 5, {1}},
                              {{{2, 2, 1}, {3, 1, 2}}, 7.5, 5, {}}}));
  // The first row belongs to the outside polygon and stays empty, so the pairs 100 1 and 100 2 go
  // to polygons 2 and 3.
  ASSERT_TRUE(dlgFixPairTable(d.file("ws/lots"), 1, 1, {{}, {100, 1}, {100, 2}}));
  RunResult w = gavexec({"dlgconvert", "1", "lots.dlg", "ws/lots"}, d.path());
  ASSERT_EQ(w.exit, 0) << w.output;
  std::vector<std::string> L = dlgFixLines(d.file("lots.dlg"));
  ASSERT_GT(L.size(), 14u);
  EXPECT_EQ(L[14].substr(40, 12), "     3     3") << L[14];
  std::vector<std::string> areas;
  // Starts after the category record, whose name could begin with A. Taking just the next record
  // as the arc list is enough, since no polygon here has more than twelve arcs.
  for (std::size_t i = 15; i < L.size(); ++i)
    if (L[i][0] == 'A') areas.insert(areas.end(), {L[i], L[i + 1]});
  // Three polygons with two records each.
  ASSERT_EQ(areas.size(), 6u) << w.output;
  // The outside polygon stands below and left of the box, without its leading separator.
  EXPECT_EQ(areas[0], "A    1       -1.00       -1.00     0     2     0     0     0     0");
  EXPECT_EQ(areas[1], "    -1    -2");
  // Polygon 2 at its label, without the dangle, with its pair.
  EXPECT_EQ(areas[2], "A    2        2.00        6.00     0     2     0     1     0     0");
  // Arc 1 forward and arc 3 backward. Arc 4 is gone, and so are the zeros that set it apart, which
  // is why the area record counts 2 entries.
  EXPECT_EQ(areas[3], "     1    -3");
  // Polygon 3 has no label: an interior point.
  double x = std::stod(areas[4].substr(6, 12)), y = std::stod(areas[4].substr(18, 12));
  // The exact point is left to the program; the test requires that it lies strictly inside the
  // right half, x from 5 to 10 and y from 0 to 10.
  EXPECT_GT(x, 5);
  EXPECT_LT(x, 10);
  EXPECT_GT(y, 0);
  EXPECT_LT(y, 10);
  EXPECT_EQ(areas[5], "     2     3");

  // Back to a coverage; area option 1 gives the outside polygon no label point.
  RunResult r = gavexec({"dlgconvert", "2", "2", "lots.dlg", "ws/back", "", "", "1"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string c = dump(d, "ws/back");
  // Three areas give two labels, since the outside one is left out. The ids 2 and 3 below are the
  // area numbers of the DLG, not a new count.
  EXPECT_TRUE(has(c, "labels 2")) << c;
  EXPECT_TRUE(has(c, "BACK-ID=2 MAJOR1=100 MINOR1=1")) << c;
  EXPECT_TRUE(has(c, "BACK-ID=3 MAJOR1=100 MINOR1=2")) << c;
}

namespace {
// A square (polygon 2) with an island (polygon 3) and a point, as the writer lays it out: header,
// category, nodes, then the area and line records that a round trip must give back unchanged.
std::vector<std::string> islandDlg() {
  return {
      "QUOR    DLG DATA - CHARACTER FORMAT - 05-08-92 VERSION",
      "HAND MAP                                 1985          24000   F07",
      "                                                  ",
      "     3     1    11     2 0.10000000000D+01     4     0     4     1  1  0",
      "   0.000000000000000D+00   0.000000000000000D+00   0.000000000000000D+00",
      "   0.000000000000000D+00   0.000000000000000D+00   0.000000000000000D+00",
      "   0.000000000000000D+00   0.000000000000000D+00   0.000000000000000D+00",
      "   0.000000000000000D+00   0.000000000000000D+00   0.000000000000000D+00",
      "   0.000000000000000D+00   0.000000000000000D+00   0.000000000000000D+00",
      " 0.10000000000D+01 0.00000000000D+00 0.00000000000D+00 0.00000000000D+00",
      "SW        0.000000    0.000000              0.00        0.00",
      "NW        0.000000    0.000000              0.00       10.00",
      "NE        0.000000    0.000000             10.00       10.00",
      "SE        0.000000    0.000000             10.00        0.00",
      "ISLAND                 0     9     9 010     3     3 010     9     9   1",
      "N    1        0.00        0.00           1           0     0",
      "     1",
      "N    2        0.00       10.00           1           0     0",
      "    -1",
      "N    3       10.00       10.00           1           0     0",
      "    -2",
      "N    4       10.00        0.00           1           0     0",
      "    -3",
      "N    5        4.00        4.00           1           0     0",
      "     5",
      "N    6        4.00        6.00           1           0     0",
      "    -5",
      "N    7        6.00        6.00           1           0     0",
      "    -6",
      "N    8        6.00        4.00           1           0     0",
      "    -7",
      "N    9        8.00        8.00           1           0     0",
      "     9",
      "A    1       -1.00       -1.00     0     4     0     0     0     0",
      "    -4    -3    -2    -1",
      "A    2        2.00        2.00     0     9     0     1     0     1",
      "     1     2     3     4     0    -8    -7    -6    -5",
      "   100     1",
      "A    3        5.00        5.00     0     4     0     1     0     0",
      "     5     6     7     8",
      "   100     2",
      "L    1     1     2     1     2                 2     1     0",
      "        0.00        0.00        0.00       10.00",
      "   170     1",
      "L    2     2     3     1     2                 2     1     0",
      "        0.00       10.00       10.00       10.00",
      "   170     2",
      "L    3     3     4     1     2                 2     0     0",
      "       10.00       10.00       10.00        0.00",
      "L    4     4     1     1     2                 2     0     0",
      "       10.00        0.00        0.00        0.00",
      "L    5     5     6     2     3                 2     2     0",
      "        4.00        4.00        4.00        6.00",
      "   180     1   190     2",
      "L    6     6     7     2     3                 2     0     0",
      "        4.00        6.00        6.00        6.00",
      "L    7     7     8     2     3                 2     0     0",
      "        6.00        6.00        6.00        4.00",
      "L    8     8     5     2     3                 2     0     0",
      "        6.00        4.00        4.00        4.00",
      "L    9     9     9     0     0                 2     1     0",
      "        8.00        8.00        8.00        8.00",
      "   300     1",
  };
}
}  // namespace

TEST(DlgconvertRun, IslandAreasCodeTablesAndPointsComeBackAsTheSameRecords) {
  TempDir d;
  dlgFixWorkspace(d.file("ws"));
  std::vector<std::string> in = islandDlg();
  std::string text;
  for (const auto& l : in) text += l + "\n";
  dlgFixWrite(d.file("in.dlg"), text);
  // Area option 1: the outside area gets no label; the others are labels 1 and 2.
  RunResult r = gavexec({"dlgconvert", "2", "2", "in.dlg", "ws/isl", "ws/pts", "", "1"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  // The polygons as a polygon build gives them: the island after a zero entry.
  ASSERT_TRUE(dlgFixPolygons(d.file("ws/isl"),
                             {{{{0, 0, 0}, {-4, 1, 2}, {-3, 4, 2}, {-2, 3, 2}, {-1, 2, 2}}, 0, 0, {}},
                              {{{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {0, 0, 0},
                                {-8, 5, 3}, {-7, 8, 3}, {-6, 7, 3}, {-5, 6, 3}}, 5, 5, {1}},
                              {{{5, 5, 2}, {6, 6, 2}, {7, 7, 2}, {8, 8, 2}}, 5, 5, {2}}}));
  // Area 2 must come back at 2, 2, the point the reader stored as its label, although the polygons
  // above are given 5, 5 for both areas.
  RunResult w = gavexec({"dlgconvert", "1", "out.dlg", "ws/isl", "ws/pts"}, d.path());
  ASSERT_EQ(w.exit, 0) << w.output;
  // Pairs come from the code tables the reader made (ISL.PCODE, ISL.ACODE, PTS.XCODE).
  EXPECT_TRUE(has(w.output, "PAT file for ws/isl does not exist or cannot be opened.")) << w.output;
  // The PAT is missing, but that must not cost the pairs: no class of feature may report that its
  // attributes could not be written.
  for (const char* cls : {"Polygon", "Arc", "Point"})
    EXPECT_FALSE(has(w.output, std::string(cls) + " attributes cannot be written")) << w.output;
  // Copies from the first record that starts with A to the end. No header or node record of these
  // files starts with that letter, and the lines follow the areas, so the result is the areas and
  // lines in order.
  auto areasAndLines = [](const std::vector<std::string>& v) {
    std::vector<std::string> out;
    bool on = false;
    for (const auto& l : v) {
      if (!l.empty() && l[0] == 'A') on = true;
      if (on) out.push_back(l);
    }
    return out;
  };
  // ISL takes the place of ISLAND in the six characters cut off below; the counts after them must
  // be equal.
  std::vector<std::string> out = dlgFixLines(d.file("out.dlg"));
  EXPECT_EQ(areasAndLines(out), areasAndLines(in));
  ASSERT_GT(out.size(), 14u);
  // Category record: nine nodes (the point's among them), 3 areas, 9 lines; named by the prefix.
  EXPECT_EQ(out[14], "ISL   " + in[14].substr(6));
}

TEST(DlgconvertRun, ProjectionFileLinesFollowTheHeader) {
  TempDir d;
  twoArcs(d);
  // One good file serves as the base for the cases, which replace its projection records and leave
  // the features alone.
  ASSERT_EQ(gavexec({"dlgconvert", "1", "base.dlg", "ws/roads"}, d.path()).exit, 0);
  std::vector<std::string> base = dlgFixLines(d.file("base.dlg"));
  ASSERT_GT(base.size(), 9u);
  struct Case {
    const char* name;
    int32_t refsys, zone, units;
    double resolution;
    int32_t datum;
    // Three values for each of the five parameter records; those not given are zero.
    std::array<double, 15> P;
    std::vector<std::string> want;  // lines that must be there, trailing blanks removed
    std::vector<std::string> absent;
    // Null when the projection file is expected to be written.
    const char* message;
  };
  // The semi-major axis and the squared eccentricity. The projection file wants two axes, so the
  // second value becomes 6378206.4 * sqrt(1 - 0.00676866) = 6356583.79, as the first case expects.
  std::array<double, 15> albers{6378206.4, 0.00676866};
  std::vector<Case> cases = {
      {"albers at 50.8", 3, 5, 2, 50.8, 1, albers,
       {"Projection    ALBERS", "Datum         NAD83", "Spheroid      GRS1980",
        "Parameters   0.637820640000000D+07    0.635658379359143D+07"},
       {"Zone"}, nullptr},
      {"local datum", 1, 11, 2, 1.0, 4, {},
       {"Projection    UTM", "Zone          11", "Units         METERS", "/*Datum          Local(Astro)"},
       {"Datum         ", "Spheroid"}, nullptr},
      {"datum out of range", 1, 11, 1, 1.0, -10, {}, {"Units         FEET", "Parameters"},
       {"Datum         ", "Spheroid"}, nullptr},
      {"unknown system", 21, 11, 2, 1.0, 0, {}, {}, {"Projection"}, "Unrecognized projection code."},
      {"unknown units", 1, 11, 7, 1.0, 0, {}, {}, {"Projection"}, "Unrecognized ground units code."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> L = base;
    // The fourth header record with the case's codes; the two numbers after the category count 1
    // are the datum and a zero. The line feed from rec is taken off because one is added to each
    // record when the text is joined.
    L[3] = rec("(4I6,D18.11,4I6,2I3)", {3, c.refsys, c.zone, c.units, c.resolution, 4, 0, 4, 1, c.datum, 0});
    L[3].pop_back();
    for (int i = 0; i < 5; ++i) {
      L[static_cast<std::size_t>(4 + i)] = rec("(3D24.15)", {c.P[3 * i], c.P[3 * i + 1], c.P[3 * i + 2]});
      L[static_cast<std::size_t>(4 + i)].pop_back();
    }
    std::string text;
    for (const auto& l : L) text += l + "\n";
    dlgFixWrite(d.file("p.dlg"), text);
    // A coverage removed by hand leaves its tables, which a new one does not adopt: both go.
    fs::remove_all(d.file("ws/p"));
    // The run below must then make both the coverage and its tables again, so a case cannot see
    // the projection file of the one before.
    fs::remove_all(d.file("ws/tablo"));
    RunResult r = gavexec({"dlgconvert", "2", "2", "p.dlg", "ws/p"}, d.path());
    // An unknown system or unit still gives status 0: the projection file is refused with a
    // message, but the coverage itself is made.
    ASSERT_EQ(r.exit, 0) << c.name << "\n" << r.output;
    std::vector<std::string> prj = dlgFixLines(d.file("ws/p/prj.adf"));
    for (std::string& l : prj) l.erase(l.find_last_not_of(' ') + 1);
    auto contains = [&](const std::string& start) {
      for (const auto& l : prj)
        if (l.rfind(start, 0) == 0) return true;
      return false;
    };
    for (const auto& w : c.want) EXPECT_TRUE(contains(w)) << c.name << ": " << w;
    for (const auto& a : c.absent) EXPECT_FALSE(contains(a)) << c.name << ": " << a;
    if (c.datum == 4) {
      // The note has to be the last line, after the parameters.
      EXPECT_EQ(prj.back(), "/*Datum          Local(Astro)") << c.name;
    }
    if (c.message) {
      EXPECT_TRUE(has(r.output, c.message)) << c.name << "\n" << r.output;
      EXPECT_TRUE(has(r.output, "Unable to write projection file.")) << c.name << "\n" << r.output;
    }
  }
}

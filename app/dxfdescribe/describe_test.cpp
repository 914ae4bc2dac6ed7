// The description report on small drawings: exact lines, layer order, truncated names, and
// damaged input.
#include "app/dxfdescribe/describe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "general/dxfile/dxfile.h"
#include "tests/support/gavtest.h"

namespace {

using Groups = std::vector<std::pair<int, std::string>>;

std::string drawing(const Groups& groups) {
  std::string out;
  for (const auto& [code, value] : groups) out += std::to_string(code) + "\n" + value + "\n";
  return out;
}

// Each test gets a capture and one drawing path; describe() rewrites the file and empties the
// capture, so a test may call it repeatedly and look at cap for the latest run only.
class DescribeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's main calls DXINIT before DXFDSC, so a test that calls DXFDSC directly has to
    // do the same.
    DXINIT();
    // The process id keeps test processes that run at the same time from overwriting each other's
    // drawing.
    path_ = (std::filesystem::temp_directory_path() /
             ("describe_test_" + std::to_string(::getpid()) + ".dxf"))
                .string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  // The report lines (trailing blanks cut) and the code the command ended with (-1: returned).
  std::vector<std::string> describe(const std::string& text, int* code = nullptr) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before DXFDSC opens it. Binary mode leaves line ends as given, which the byte counts in
    // the short-file cases depend on.
    std::ofstream(path_, std::ios::binary) << text;
    // Without this, a message left by an earlier call could satisfy or break a later cap.has().
    cap.clear();
    int c = endCode([&] { DXFDSC(Field::of(path_)); });
    if (code) *code = c;
    std::vector<std::string> out;
    for (const auto& [sev, line] : cap.lines()) {
      // Errors and other messages are left out of the result, but stay in cap for the caller to
      // check.
      if (sev != Severity::Report) continue;
      std::string l = line;
      while (!l.empty() && l.back() == ' ') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  MessageCapture cap;
  std::string path_;
};

TEST_F(DescribeTest, ReportOfLayersWithALongName) {
  Groups g = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
              {0, "LAYER"}, {2, "roads"}, {62, "5"}, {6, "DASHED"},
              {0, "ENDTAB"}, {0, "ENDSEC"},
              {0, "SECTION"}, {2, "ENTITIES"},
              {0, "LINE"}, {8, "ROADS"},
              {0, "POLYLINE"}, {8, "ROADS"}};
  // The fifty vertices must not add to ARCS: ROADS still shows 2, one for the LINE and one for the
  // POLYLINE.
  for (int k = 0; k < 50; ++k) g.insert(g.end(), {{0, "VERTEX"}, {8, "ROADS"}});
  g.insert(g.end(), {{0, "SEQEND"}, {8, "ROADS"},
                     {0, "POINT"}, {8, "WELLS"},
                     {0, "TEXT"}, {8, "ROADS"}, {1, "MAIN STREET"},
                     {0, "SHAPE"}, {8, "A_VERY_LONG_LAYER_NAME"},
                     {0, "ATTDEF"}, {8, "WELLS"}, {1, "XY"},
                     {0, "INSERT"}, {8, "WELLS"},
                     {0, "DIMENSION"}, {8, "WELLS"},
                     {0, "ENDSEC"}, {0, "EOF"}});
  // WELLS counts its POINT, ATTDEF and INSERT but not its DIMENSION, and the SHAPE is counted
  // under POINTS. Colour 5 and DASHED reach ROADS although the table spells it "roads". LEN in the
  // totals is the largest value, 11 for "MAIN STREET", not the sum 11 + 2. A name over 16
  // characters is cut there, marked with a star and listed in full below.
  std::vector<std::string> want = {
      "",
      std::string(66, ' ') + "TEXT DEF   DEFAULT",
      " LAYER NAME          ARCS  POINTS    TEXT  ATTRIB  ATTDEF  INSERT  LEN COLOR LINETYPE",
      " ---------------- ------- ------- ------- ------- ------- ------- ---- ----- ----------",
      " WELLS                  0       1       0       0       1       1    2     0",
      " ROADS                  2       0       1       0       0       0   11     5 DASHED",
      " A_VERY_LONG_LAYE*      0       1       0       0       0       0    0     0",
      " ---------------- ------- ------- ------- ------- ------- ------- ----",
      "  ALL LAYERS            2       2       1       0       1       1   11",
      "",
      " *",
      "  Full LAYER names truncated in the above report",
      "",
      "  A_VERY_LONG_LAYER_NAME",
  };
  // ROADS is the table's first layer, but moves behind WELLS at its first TEXT.
  EXPECT_EQ(describe(drawing(g)), want);
  EXPECT_FALSE(cap.has("EOF encountered"));
}

TEST_F(DescribeTest, EmptyAndCutDrawings) {
  // With no layers the two rules follow each other directly, and the totals are still printed as
  // zeros.
  std::vector<std::string> empty = {
      "",
      std::string(66, ' ') + "TEXT DEF   DEFAULT",
      " LAYER NAME          ARCS  POINTS    TEXT  ATTRIB  ATTDEF  INSERT  LEN COLOR LINETYPE",
      " ---------------- ------- ------- ------- ------- ------- ------- ---- ----- ----------",
      " ---------------- ------- ------- ------- ------- ------- ------- ----",
      "  ALL LAYERS            0       0       0       0       0       0    0",
  };
  int code = 0;
  EXPECT_EQ(describe(drawing({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}}), &code),
            empty);
  // -1 means DXFDSC returned normally: a drawing without entities is no failure.
  EXPECT_EQ(code, -1);

  // Cut at a group boundary: the message, what was counted, then a failed command that says
  // the drawing is damaged, as dxfimport does.
  std::vector<std::string> got =
      describe(drawing({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "A"}, {0, "LINE"}}), &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(cap.has("EOF encountered on"));
  EXPECT_TRUE(cap.has("is damaged: the file ends inside its ENTITIES section.")) << cap.text();
  // Stops the test before got[4] would read past the end. Four heading lines come first, so index
  // 4 is the first layer row.
  ASSERT_GE(got.size(), 5u);
  // Only the first LINE is counted; the file ends before the second one has a layer.
  EXPECT_EQ(got[4], " A                      1       0       0       0       0       0    0     0");

  // A damaged group: the report of what was read, then a failed command.
  got = describe(drawing({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {8, "A"}, {0, "POINT"},
                          {8, "A"}}) +
                     "x\n1\n",
                 &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(cap.lines().back().first, Severity::Error);
  EXPECT_TRUE(cap.has("is damaged: a group that cannot be read near line 13."));
  EXPECT_EQ(got[4], " A                      0       1       0       0       0       0    0     0");

  // Fewer bytes than the check reads: the file did open, and it is damaged or no drawing, as a
  // longer one would be (a failed command, not an open that failed).
  struct Short {
    // The sizes include line ends: "0", "SECTION" and "2" with two-byte ends make 3 + 9 + 3 = 15.
    // The last two texts start with a line that is no group code, so they are refused as not being
    // DXF rather than as damaged.
    std::string text, why;
  } shorts[] = {
      {"0\nSECTION\n", "The DXF file " + path_ + " is damaged: it holds only 10 bytes."},
      {"0\r\nSECTION\r\n2\r\n", "The DXF file " + path_ + " is damaged: it holds only 15 bytes."},
      {"0\nSECTION\n2\nENTITIES\n", "The DXF file " + path_ + " is damaged: it holds only 21 bytes."},
      {"  0", "The DXF file " + path_ + " is damaged: it holds only 3 bytes."},
      {"AutoCAD Binary DXF\r\n", "The DXF file " + path_ + " is damaged: it holds only 20 bytes."},
      {"hello\n", path_ + " is not a DXF file: its first group cannot be read."},
      {"SECTION\n0\n", path_ + " is not a DXF file: its first group cannot be read."},
  };
  for (const Short& c : shorts) {
    SCOPED_TRACE(c.text);
    describe(c.text, &code);
    // Calling back() on an empty list is undefined, so the case stops here if nothing was
    // reported.
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines().back(), std::make_pair(Severity::Error, c.why)) << cap.text();
    EXPECT_FALSE(cap.has("Could not open")) << cap.text();
  }
}

}  // namespace

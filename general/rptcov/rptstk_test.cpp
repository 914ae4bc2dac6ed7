/*
 * Builds small grids and stacks as text headers in a temporary directory, then describes them
 * through RPTSTK or measures them directly with stkgeoC. The fixture supplies two overlapping
 * floating-point grids, and each test adds the stacks it needs. Results are checked in three
 * places: the captured report lines, the record read through its codes, and the messages left by
 * failures. Names are relative, so each test enters the directory before describing anything.
 */
#include "general/rptcov/rptstk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gvbase/resets.h"
#include "general/rptcov/rpttest.h"
#include "tests/support/gavtest.h"

namespace {
// The record belongs to the process, so it is reset before and after each test; otherwise a
// description from one test could satisfy the checks of the next.
class StackReport : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    // The two boxes differ in both directions: a is wider and b is taller, so their common area, 0
    // 0 1004 500, takes one limit from each.
    grid("a", "FLOAT", "0 0 2000 500");
    grid("b", "FLOAT", "0 0 1004 800");
  }
  void TearDown() override { gvResetProcessState(); }
  void grid(const std::string& name, const char* type, const char* box) {
    std::filesystem::create_directories(t.path() / name);
    writeLines(t.path() / name / "grid.hdr",
               {"GRID", "CELLSIZE 10 10", std::string("BOX ") + box, std::string("TYPE ") + type});
  }
  // A stack of the type with an index table of 12-byte records, unless index is empty.
  void stack(const std::string& name, const char* box, std::vector<std::string> layers, const char* type = "FLOAT",
             const char* index = "INDEX 12") {
    std::filesystem::create_directories(t.path() / name);
    std::vector<std::string> lines = {"STACK", "CELLSIZE 10 10", std::string("BOX ") + box, std::string("TYPE ") + type};
    if (*index) lines.push_back(index);
    for (auto& l : layers) lines.push_back("LAYER " + l);
    writeLines(t.path() / name / "stack.hdr", lines);
  }
  TempDir t;
};
using rptcovtest::reportLines;
}  // namespace

TEST_F(StackReport, FloatingPointStackReportAndRecord) {
  InDir in(t.path());
  // The capital letter matters: the record is expected to hold the name as stk, while the report
  // title keeps the name as it was passed.
  stack("Stk", "0 0 5000 5000", {"a", "b"});
  MessageCapture cap;
  int32_t status = -5;
  RPTSTK(Chars<128>("Stk"), 1, status);
  ASSERT_EQ(status, 0) << cap.text();
  std::string title = "Description of Stack Stk";
  std::vector<std::string> want = {
      title,  // justification code 0 leaves the text
      "",
      "Number of Layers =2                                 BOUNDARY",
      "Data Type:   Floating Point",
      "Cell Size =10.000000                     Xmin =0.000",
      "Attribute Data (bytes)=12                Xmax =1004.000",
      "Number of Rows =50                       Ymin =0.000",
      "Number of Columns =100                   Ymax =500.000",
  };
  EXPECT_EQ(reportLines(cap), want) << cap.text();
  // The common area 1004 by 500 with 10-unit cells: 100.4 + 0.5 truncated is 100 columns.
  EXPECT_EQ(RPKQDS(), 1);
  EXPECT_EQ(RPKINT(1), 100);
  EXPECT_EQ(RPKINT(2), 50);
  EXPECT_EQ(RPKINT(3), 2);
  EXPECT_EQ(RPKINT(4), 2);
  // Code 5 is xmax, which comes from layer b and not from the stack's 5000.
  EXPECT_EQ(RPKDBL(5), 1004.0);
  Chars<128> text;
  RPKCHR(text, 1);
  EXPECT_EQ(text.str(), "stk");
}

TEST_F(StackReport, FailuresLeaveTheStackUnset) {
  InDir in(t.path());
  grid("far", "INTEGER", "3000 3000 4000 4000");
  // Cutting to a and then to far gives xmin 3000 against xmax 2000, so nothing is left in common.
  stack("apart", "0 0 5000 5000", {"a", "far"});
  stack("good", "0 0 100 100", {"a"});
  int32_t status = 0;
  // A success comes first so that the flag is set; the zero expected after the next failure then
  // shows that it was cleared.
  RPTSTK(Chars<128>("good"), 0, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(RPKINT(4), 2);
  MessageCapture cap;
  // With print 0 the geometry's own message still appears, but the describe message must not.
  RPTSTK(Chars<128>("apart"), 0, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(cap.has("have no common area.")) << cap.text();
  EXPECT_FALSE(cap.has("Unable to describe stack")) << cap.text();
  EXPECT_EQ(RPKQDS(), 0);
  cap.clear();
  RPTSTK(Chars<128>("nostack"), 1, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(cap.has("not found")) << cap.text();
  EXPECT_TRUE(cap.has("Unable to describe stack nostack")) << cap.text();
  // The record has five integers, so 6 is the first code past the end.
  EXPECT_NE(endCode([] { RPKINT(6); }), -1);
  EXPECT_TRUE(cap.has("Invalid CODE (RPKINT)"));
}

TEST_F(StackReport, GeometryCountsCellsAndRejectsZeroCells) {
  InDir in(t.path());
  grid("c", "INTEGER", "0 0 1000 500");
  stack("even", "0 0 5000 5000", {"c"}, "INTEGER");
  stack("odd", "0 0 5000 5000", {"b"});
  int32_t type = 0, layers = 0, indexBytes = 0;
  std::array<double, 2> cs{};
  std::array<int32_t, 2> size{};
  std::array<double, 4> box{};
  ASSERT_EQ(stkgeoC("even", type, cs, size, box, layers, indexBytes), 0);
  // Rows before columns: 500 / 10 is 50 and 1000 / 10 is 100.
  EXPECT_EQ(size, (std::array<int32_t, 2>{50, 100}));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(layers, 1);
  ASSERT_EQ(stkgeoC("odd", type, cs, size, box, layers, indexBytes), 0);
  EXPECT_EQ(size[1], 100);  // 1004 / 10 + 0.5 truncated
  EXPECT_EQ(size[0], 80);
  // A stack whose cell size is zero in either direction: -1, nothing divided.
  for (const char* cells : {"CELLSIZE 0 10", "CELLSIZE 10 0", "CELLSIZE 0 0"}) {
    std::filesystem::create_directories(t.path() / "zero");
    writeLines(t.path() / "zero" / "stack.hdr", {"STACK", cells, "BOX 0 0 1000 500", "LAYER c"});
    // A marker value. stkgeoC assigns size only after its checks on cell size, layers and type, so
    // finding 7, 7 afterwards shows that no count was made.
    size = {7, 7};
    EXPECT_EQ(stkgeoC("zero", type, cs, size, box, layers, indexBytes), -1) << cells;
    EXPECT_EQ(size, (std::array<int32_t, 2>{7, 7})) << cells;
  }
}

// The data type and the index record size are the stack's own: an integer stack of floating-point
// layers is "Integer"; a stack without an index table, or of an unknown type, is not described.
TEST_F(StackReport, TypeAndIndexBytesComeFromTheStack) {
  InDir in(t.path());
  // Both layers are FLOAT, so a type of 1 can only have come from the stack header.
  stack("ints", "0 0 5000 5000", {"a", "b"}, "INTEGER", "INDEX 40");
  MessageCapture cap;
  int32_t status = -5;
  RPTSTK(Chars<128>("ints"), 1, status);
  ASSERT_EQ(status, 0) << cap.text();
  EXPECT_TRUE(cap.has("Data Type:   Integer")) << cap.text();
  // The trailing blank is part of the check: the value is padded to eight characters, and without
  // the blank 400 would match too.
  EXPECT_TRUE(cap.has("Attribute Data (bytes)=40 ")) << cap.text();
  EXPECT_EQ(RPKINT(4), 1);
  EXPECT_EQ(RPKINT(5), 40);
  // Each of these three stacks differs from a describable one in a single header entry, so the
  // failure can be put down to that entry.
  stack("noindex", "0 0 5000 5000", {"a"}, "FLOAT", "");
  stack("badindex", "0 0 5000 5000", {"a"}, "FLOAT", "INDEX -4");
  stack("badtype", "0 0 5000 5000", {"a"}, "COMPLEX");
  for (const char* name : {"noindex", "badindex", "badtype"}) {
    cap.clear();
    RPTSTK(Chars<128>(name), 1, status);
    EXPECT_EQ(status, -1) << name;
    // The flag was set by the stack described above, so zero means that this failure cleared it.
    EXPECT_EQ(RPKQDS(), 0) << name;
    EXPECT_TRUE(cap.has(std::string("Unable to describe stack ") + name)) << cap.text();
  }
}

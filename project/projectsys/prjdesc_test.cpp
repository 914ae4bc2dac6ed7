// The coordinate-system description report of a coverage's projection file and the SHOW
// answers of a definition being typed.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "project/projectsys/prjdesc.h"
#include "project/projectsys/projectsys.h"
#include "project/projectsys/zmlproj.h"
#include "tests/support/gavtest.h"

namespace {
// The defaults describe a UTM coverage in meters, and each test changes only what it checks.
// Status starts at 99 so that a zero afterwards shows the call really stored it.
struct Def {
  int32_t kind = 0, flip = 2, quadrant = 1, projection = 1, zone = 0, units = 2;
  int32_t zunits = 0, spheroid = 0, densifyFlag = 0, generalizeFlag = 0, datum = 0, status = 99;
  double xshift = 0, yshift = 0, unitsFactor = 0, zunitsFactor = 0, densify = 0, generalize = 0;
  std::array<double, 15> p{};
  Chars<40> zname;
  Chars<80> format;
};

// Gives each test a reset process state, the projection vocabulary, the registered reader and
// writer, and a new coverage in a temporary directory. Without the registration PRJCL0 would
// report projection 45 instead of reading the file.
struct Describe : ::testing::Test {
  void SetUp() override {
    gvResetProcessState();
    PRJVOC();
    int32_t st = 0;
    PRJRGS(st);
    cover.set(d.file("roads"));
    CCREAT(cover, st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    // The hook is taken out here so that the one ShowAnswers installs does not outlast its test.
    prjSetShowHook(nullptr);
    gvResetProcessState();
  }
  void write(Def& def) {
    PRJCRE(cover, def.kind, def.flip, def.xshift, def.yshift, def.quadrant, def.projection,
           def.zone, def.units, def.unitsFactor, def.zunits, def.zunitsFactor, def.zname,
           def.spheroid, def.p, def.format, def.densifyFlag, def.densify, def.generalizeFlag,
           def.generalize, def.datum, def.status);
    // A failed ASSERT leaves only this helper; the calling test body goes on.
    ASSERT_EQ(def.status, 0);
  }
  // The report's lines with trailing blanks dropped.
  std::vector<std::string> report(int32_t& status, int32_t flag = 1) {
    // The capture has to exist before PRJDSC runs, since the report lines are collected from it.
    MessageCapture cap;
    int32_t kind = 1;
    PRJDSC(cover, kind, flag, status);
    std::vector<std::string> out;
    for (const auto& [sev, l] : cap.lines()) {
      std::string t = l;
      // For an all-blank line the search gives npos, and npos + 1 wraps to 0, so the whole line is
      // erased and compares equal to "".
      t.erase(t.find_last_not_of(' ') + 1);
      out.push_back(t);
    }
    return out;
  }
  // Matches part of a line, so leading blanks in the wanted text also check the column a label
  // starts in.
  static bool has(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  TempDir d;
  Chars<128> cover;
};
}  // namespace

TEST_F(Describe, ReportLinesOfAUtmCoverage) {
  Def def;
  def.zone = 0;
  def.datum = 11;
  write(def);
  // A value PRJDSC does not return by its contract, so a status left unset would fail the check.
  int32_t st = -5;
  auto lines = report(st);
  EXPECT_EQ(st, 0);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], std::string(25, ' ') + "COORDINATE SYSTEM DESCRIPTION");
  EXPECT_EQ(lines[3], "  Projection UTM");
  EXPECT_EQ(lines[4], "        Zone NOT DEFINED");
  EXPECT_FALSE(has(lines, "Datum"));  // a CNT datum has no line
  EXPECT_FALSE(has(lines, "Xshift"));
  EXPECT_FALSE(has(lines, "Densify"));
  EXPECT_TRUE(has(lines, "       Units METERS"));
  EXPECT_TRUE(has(lines, "Spheroid CLARKE1866"));
  EXPECT_TRUE(has(lines, "Parameters:"));
  // The interpreter's projection is set through RPTPRJ where call-back 38 is registered.
  CALL_SetBase<kBaseSpjSet>(&SPJSET);
  // With flag 0 no report is written, which leaves the interpreter's projection as the effect to
  // check.
  report(st, 0);
  EXPECT_EQ(SPJTST(), 1);
  EXPECT_EQ(SPJRPT(1).str(), "UTM");
}

TEST_F(Describe, StatePlaneShiftsAndDensify) {
  Def def;
  def.projection = 2;
  def.zone = 13301;
  def.datum = 1;
  // One nonzero shift is enough to bring out the line with both. Likewise densify alone brings out
  // Generalize, with NO as its value.
  def.xshift = 10;
  def.densifyFlag = 1;
  def.densify = 2.5;
  write(def);
  int32_t st = -5;
  auto lines = report(st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(has(lines, "    Fipszone 3301")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has(lines, "       Datum NAD27"));
  EXPECT_TRUE(has(lines, "      Xshift"));
  EXPECT_TRUE(has(lines, "     Densify"));
  EXPECT_TRUE(has(lines, "Generalize          NO"));
}

TEST_F(Describe, NoProjectionFileAndAFailedRead) {
  int32_t st = -5;
  // Nothing has been written for the coverage yet, so the answer is one blank line and the centred
  // notice.
  auto lines = report(st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], std::string(26, ' ') + "NO COORDINATE SYSTEM DEFINED");
  // A file the reader refuses: its status comes back and side 1 is as it was.
  Def def;
  write(def);
  Chars<128> path;
  int32_t kind = 0;
  PRJPTH(cover, kind, path, st);
  // The temporary stream closes at the end of this statement, so the replaced file is complete
  // before PRJDSC reads it.
  std::ofstream(path.str()) << "Projection    NOSUCHTHING\n";
  // Values that differ from the definition just written, so finding them afterwards shows that
  // side 1 was restored after the failed read.
  prjSide(1).projection = 7;
  prjSide(1).zone = 42;
  MessageCapture cap;
  int32_t one = 1, flag = 1;
  PRJDSC(cover, one, flag, st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(prjSide(1).projection, 7);
  EXPECT_EQ(prjSide(1).zone, 42);
}

TEST_F(Describe, ShowAnswers) {
  prjSetShowHook(&prjShowAnswer);
  auto show = [](std::vector<std::string> lines) {
    MessageCapture cap;
    // END makes PRJPRS return with -1, so the tests judge the captured messages and not the
    // status.
    lines.push_back("END");
    gvLineQueue(lines);
    Def def;
    // Mode 0 starts from the parser's defaults and reads on after an error, so one refused line
    // does not cut off the rest of the queue.
    PRJPRS(def.flip, def.xshift, def.yshift, def.quadrant, def.projection, def.zone, def.units,
           def.unitsFactor, def.zunits, def.zunitsFactor, def.zname, def.spheroid, def.p,
           def.format, def.densifyFlag, def.densify, def.generalizeFlag, def.generalize, 0,
           def.datum, def.status);
    return cap;
  };
  MessageCapture a = show({"PROJECTION STATEPLANE", "FIPSZONE 3301", "SHOW ZONE", "SHOW FIPSZONE"});
  EXPECT_TRUE(a.has("13301")) << a.text();
  EXPECT_TRUE(a.has("3301"));
  // FIPSZONE must answer 0 although zone 13 is set, and FLIP is asked before and after it is
  // switched on.
  MessageCapture b = show({"PROJECTION UTM", "ZONE 13", "SHOW FIPSZONE", "DENSIFY NO", "SHOW DENSIFY",
                           "SHOW FLIP", "FLIP YES", "SHOW FLIP", "SHOW PROJECTION"});
  std::vector<std::string> texts;
  for (const auto& [sev, l] : b.lines()) texts.push_back(l);
  // Whole lines are compared here, because a search for "0" inside lines could match part of
  // another number.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "0"), texts.end()) << b.text();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "NO"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "YES"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "UTM"), texts.end());
  Chars<128> answer;
  int32_t st = 0;
  // A direct call shows the status for a keyword without an answer; the session below shows the
  // parser turning the same case into its usage message.
  PRJSHW(answer, Field::of("INPUT"), st);
  EXPECT_EQ(st, 1);
  MessageCapture c = show({"PROJECTION UTM", "SHOW INPUT"});
  EXPECT_TRUE(c.has("Usage: SHOW <PROJECTION")) << c.text();
}

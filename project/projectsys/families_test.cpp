// Projection parameter families: asking from scripted answers, reporting, writing, and reading
// back what was written.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/prjcall.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/units.h"
#include "project/projectsys/projectsys.h"
#include "tests/support/gavtest.h"

namespace {
using Params = std::array<double, 15>;
// The constant stops at 15 decimals, and the expected values have to use the same figure: 90 times
// it is 1.57079632679487, about 2.7e-14 away from pi/2, which the 1e-15 tolerances below would
// reject.
constexpr double kD2R = 0.017453292519943;

const VocWord kViews[] = {{"NORTHPOLE", 3114}, {"SOUTHPOLE", 3115}, {"EQUATORIAL", 3116}};

// Prompts, queued answers, the vocabulary and the central meridian live in process-wide state, so
// the fixture resets before and after each test to keep one test's leftovers out of the next.
class Families : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    PRJ_SET_CMD1(0);
  }
  // Static and callable in mid-test, so that table-driven tests can start each row fresh. The
  // vocabulary goes in after the process reset, since the view keywords must be known when a polar
  // family is asked.
  static void reset() {
    gvResetProcessState();
    lntSetVocabulary(1, kViews);
  }
  // Asks the family from the answer lines.
  static int32_t ask(int32_t& code, Params& p, std::vector<std::string> answers, int32_t zone = 0) {
    gvLineQueue(std::move(answers));
    // 99 is neither 0 nor -1, so a call that forgets to set its status fails the expectation
    // instead of passing by luck.
    int32_t st = 99;
    // Mode 1 asks, taking the queued lines as answers in order. Both code and p are references
    // because the call fills the slots and, for some families, replaces the code.
    PRJPAR(code, p, zone, 1, 0, st);
    return st;
  }
  // Writes the family in mode 3 and returns the records.
  static std::vector<std::string> write(int32_t code, Params p, int32_t& status) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    auto path = std::filesystem::temp_directory_path() /
                ("prjfam_" + std::to_string(::getpid()) + ".txt");
    int32_t unit = 0, st = 0;
    LUNGET(unit, st);
    gvUnitOpen(unit, path.string(), UnitOpen::New);
    PRJPAR(code, p, 0, 3, unit, status);
    // The unit has to be closed before the stream below opens the same path, so that the records
    // are complete on disk; its number is handed back afterwards.
    gvUnitClose(unit);
    LUNGIV(unit);
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::filesystem::remove(path);
    return lines;
  }
};

TEST_F(Families, UtmAsksOnlyWithoutZone) {
  Params p{};
  p[2] = 7;
  int32_t code = 1;
  // A nonzero zone settles everything: the queued line goes unused, no prompt appears and the 7
  // already in the slot survives.
  EXPECT_EQ(ask(code, p, {"1 2 3"}, 17), 0);
  EXPECT_TRUE(gvPromptsShown().empty());
  EXPECT_EQ(p[2], 7.0);
  EXPECT_EQ(ask(code, p, {"-105 0 0", "40 30 0"}, 0), 0);
  ASSERT_EQ(gvPromptsShown().size(), 2u);
  EXPECT_EQ(gvPromptsShown()[0].substr(0, 9), "longitude");
  EXPECT_EQ(gvPromptsShown()[1].substr(0, 8), "latitude");
  EXPECT_EQ(p[2], -1050000.0);
  // Packed angles are degrees * 10000 + minutes * 100 + seconds, so 40 30 0 becomes 400000 + 3000
  // + 0 = 403000.
  EXPECT_EQ(p[3], 403000.0);
}

TEST_F(Families, AlbersKeepsPackedAndHandsOnTheCentralMeridian) {
  Params p{};
  int32_t code = 3;
  ASSERT_EQ(ask(code, p, {"45 0 0", "30 0 0", "-96 0 0", "23 0 0", "100", "200.5"}), 0);
  EXPECT_EQ(p[2], 450000.0);
  EXPECT_EQ(p[3], 300000.0);
  EXPECT_EQ(p[4], -960000.0);
  EXPECT_EQ(p[5], 230000.0);
  EXPECT_EQ(p[6], 100.0);
  EXPECT_EQ(p[7], 200.5);
  // The slot keeps the packed -960000 while the shared central meridian receives the same angle in
  // radians; the two units must not be mixed.
  EXPECT_NEAR(prjcmn().centralMeridian, -96 * kD2R, 1e-15);
}

TEST_F(Families, RadianCodesConvertEachAngle) {
  Params p{};
  int32_t code = 26;
  ASSERT_EQ(ask(code, p, {"-90 0 0"}), 0);
  EXPECT_NEAR(p[2], -1.57079632679487, 1e-15);
  EXPECT_EQ(prjcmn().centralMeridian, p[2]);
  // Reporting a radian code's central meridian hands it on in every mode.
  PRJCMS(0);
  MessageCapture cap;
  int32_t st = 0;
  PRJPAR(code, p, 0, 2, 0, st);
  EXPECT_EQ(st, 0);
  // PRJCMS(0) ran before the report so that this match cannot be a leftover from the asking above.
  EXPECT_EQ(prjcmn().centralMeridian, p[2]);
  ASSERT_EQ(cap.lines().size(), 1u);
  // The label has 30 characters and is padded by 24 to column 54; one space then separates it from
  // the value.
  EXPECT_EQ(cap.lines()[0].second,
            std::string("Longitude of projection center") + std::string(24, ' ') + " -90 0  0.000");
}

TEST_F(Families, StereographicChangesCode) {
  Params p{};
  int32_t code = 32;
  // The first answer picks the type and with it the code: 1 gives 10 and 2 gives 32, whichever of
  // the two codes the call came in with.
  ASSERT_EQ(ask(code, p, {"1", "0", "10 0 0", "20 0 0", "1", "2"}), 0);
  EXPECT_EQ(code, 10);
  EXPECT_EQ(p[0], 6370997.0);  // radius 0 replaced
  EXPECT_NEAR(p[4], 10 * kD2R, 1e-15);
  EXPECT_NEAR(prjcmn().centralMeridian, 10 * kD2R, 1e-15);

  Params q{};
  q[4] = 5;  // an unknown view keyword leaves P5 alone and is a pole view
  code = 10;
  ASSERT_EQ(ask(code, q, {"2", "15 0 0", "90 0 0", "NORTHPOLE", "70 0 0"}), 0);
  EXPECT_EQ(code, 32);
  // The slot started at 5, so 1 shows that the pole keyword was stored. The next answer, 70
  // degrees, goes to the slot after it.
  EXPECT_EQ(q[4], 1.0);
  EXPECT_NEAR(q[5], 70 * kD2R, 1e-15);
  // A pole view does not ask for this value; it is set to 1, whereas the equatorial view below
  // takes it from its last answer.
  EXPECT_EQ(q[6], 1.0);

  Params e{};
  code = 32;
  ASSERT_EQ(ask(code, e, {"2", "15 0 0", "5 0 0", "EQUATORIAL", "0.5"}), 0);
  EXPECT_EQ(e[4], 0.0);
  EXPECT_EQ(e[5], e[3]);  // the latitude of the center
  EXPECT_EQ(e[6], 0.5);

  MessageCapture cap;
  code = 32;
  EXPECT_EQ(ask(code, e, {"3"}), -1);
  EXPECT_TRUE(cap.has("Bad projection type."));
  // A refused type answer leaves the caller's code as it was.
  EXPECT_EQ(code, 32);
}

TEST_F(Families, UniversalPolar) {
  Params p{};
  int32_t code = 38;
  ASSERT_EQ(ask(code, p, {"SOUTHPOLE"}), 0);
  // This is a packed angle: -(81 * 10000 + 6 * 100 + 52.3), or 81 degrees 6 minutes 52.3 seconds
  // south. The single keyword answer fixes this and the other slots checked here.
  EXPECT_EQ(p[5], -810652.3);
  EXPECT_EQ(p[4], 0.0);
  EXPECT_EQ(p[6], 2000000.0);
  EXPECT_EQ(p[7], 2000000.0);
  MessageCapture cap;
  Params q{};
  EXPECT_EQ(ask(code, q, {"EQUATORIAL"}), -1);
  EXPECT_TRUE(cap.has("Illegal Pole."));
  // The keyword is checked before the fixed values are stored, so a refused one leaves this slot
  // at zero.
  EXPECT_EQ(q[6], 0.0);
}

TEST_F(Families, SpaceObliqueVehicleAndPath) {
  struct Row {
    std::vector<std::string> answers;
    int32_t status;
    const char* message;
    // Expected slot contents after the call. A failure puts both back to 1, even when the vehicle
    // itself was accepted: 5 with path 240 ends as 1 and 1.
    double vehicle, path;
  } rows[] = {
      {{"6"}, -1, "6 is an illegal vehicle ID.", 1, 1},
      {{"5", "240"}, -1, "Path 240 is out of range.", 1, 1},
      {{"3", "240"}, 0, "", 3, 240},
      {{"4", "233"}, 0, "", 4, 233},
      {{"1", "0"}, -1, "Path 0 is out of range.", 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answers[0]);
    reset();
    MessageCapture cap;
    Params p{};
    int32_t code = 39;
    EXPECT_EQ(ask(code, p, r.answers), r.status);
    if (*r.message) {
      EXPECT_TRUE(cap.has(r.message)) << cap.text();
    }
    EXPECT_EQ(p[2], r.vehicle);
    EXPECT_EQ(p[3], r.path);
    // The row with vehicle 6 fails before the path is asked, so it has no path prompt to inspect.
    if (r.answers.size() == 2) {
      // Vehicles 4 and 5 ask for the shorter path range.
      const char* range = std::stoi(r.answers[0]) >= 4 ? "(1-233)" : "(1-251)";
      EXPECT_NE(gvPromptsShown().back().find(range), std::string::npos);
    }
  }
}

TEST_F(Families, ConicParallelsTest) {
  MessageCapture cap;
  Params p{};
  int32_t code = 54;
  // Parallels of 30 and -30 mirror each other across the equator and are refused; 30 and 60 below
  // pass.
  EXPECT_EQ(ask(code, p, {"2", "-96 0 0", "23 0 0", "30 0 0", "-30 0 0"}), -1);
  EXPECT_TRUE(cap.has("Invalid standard parallel(s)."));
  EXPECT_EQ(cap.lines().back().first, Severity::Inform);
  // The earlier message must go, or the check for an empty capture after the valid pair would
  // fail.
  cap.clear();
  EXPECT_EQ(ask(code, p, {"2", "-96 0 0", "23 0 0", "30 0 0", "60 0 0"}), 0);
  EXPECT_EQ(p[14], 1.0);
  EXPECT_TRUE(cap.lines().empty());
  // One parallel on the equator fails; the test runs in every mode for code 54.
  EXPECT_EQ(ask(code, p, {"1", "-96 0 0", "23 0 0", "0 0 0"}), -1);
  // These two slots describe one parallel lying on the equator, so the mode 2 call meets the bad
  // case without any asking.
  p[4] = 0.0;
  p[14] = 0.0;
  int32_t st = 0;
  PRJPAR(code, p, 0, 2, 0, st);
  EXPECT_EQ(st, -1);
  // Code 55 tests only when asking.
  code = 55;
  PRJPAR(code, p, 0, 2, 0, st);
  EXPECT_EQ(st, 0);
  // Two answers are enough here: the parallel is tested as soon as it is read, ahead of the
  // remaining prompts.
  EXPECT_EQ(ask(code, p, {"1", "0 0 0"}), -1);
}

TEST_F(Families, FixedValuesAndEmptyFamilies) {
  MessageCapture cap;
  Params p{};
  int32_t code = 43, st = 9;
  PRJPAR(code, p, 0, 2, 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap.lines().empty());
  // The fixed values are stored even in report mode, and without printing a line.
  EXPECT_EQ(p[2], 0.9996012449264526);
  // Packed again: -20000 is -2 degrees, and the 490000 in the next slot is 49 degrees.
  EXPECT_EQ(p[4], -20000.0);
  EXPECT_EQ(p[5], 490000.0);
  EXPECT_EQ(p[6], 400000.0);
  EXPECT_EQ(p[7], -100000.0);
  EXPECT_EQ(prjcmn().centralMeridian, 0.0);  // only when asking
  code = 42;
  PRJPAR(code, p, 0, 2, 0, st);
  // Unlike code 43, this one hands its central meridian on in mode 2 as well.
  EXPECT_NEAR(prjcmn().centralMeridian, 3.019419605950139, 1e-15);
  // These codes succeed in mode 3 with unit 0 because they have nothing to write; code 3 at the
  // end of the test fails in the same call.
  for (int32_t c : {0, 2, 24, 27, 44, 45, 49}) {
    code = c;
    PRJPAR(code, p, 0, 3, 0, st);
    EXPECT_EQ(st, 0) << c;
  }
  // 21 is refused although its neighbours 20 and 22 are valid, so a plain range check on the code
  // is not enough.
  for (int32_t c : {21, -1, 56}) {
    code = c;
    PRJPAR(code, p, 0, 1, 0, st);
    EXPECT_EQ(st, -1) << c;
  }
  code = 3;
  PRJPAR(code, p, 0, 3, 0, st);  // mode 3 without a unit fails at the first step
  EXPECT_EQ(st, -1);
}

TEST_F(Families, RadiusDefaults) {
  Params p{};
  int32_t code = 11;
  ASSERT_EQ(ask(code, p, {"0", "", "", "", ""}), 0);
  EXPECT_EQ(p[0], 6370997.0);
  Params q{};
  code = 51;
  // A negative radius is replaced just as zero is, but code 51 has its own default, 0.2 larger
  // than that of code 11. The blank lines show that empty answers are accepted.
  ASSERT_EQ(ask(code, q, {"-1", "", "", ""}), 0);
  EXPECT_EQ(q[0], 6370997.2);
}

TEST_F(Families, FailureKeepsLaterSlots) {
  MessageCapture cap;
  Params p{};
  p[4] = 11;
  p[5] = 12;
  int32_t code = 5;
  // The first angle is stored before the second is parsed, and nothing is rolled back: 99 minutes
  // stops the sequence with the new value in one slot and the old 12 in the next.
  EXPECT_EQ(ask(code, p, {"10 0 0", "45 99 0"}), -1);
  EXPECT_EQ(p[4], 100000.0);
  EXPECT_EQ(p[5], 12.0);
  EXPECT_TRUE(cap.has("Error parsing minutes of degree"));
}

TEST_F(Families, RestOfLastAnswerLineIsDropped) {
  Params p{};
  int32_t code = 29;
  ASSERT_EQ(ask(code, p, {"10 0 0", "5", "6 /* a comment that stays behind"}), 0);
  int32_t kind = 0, st = 0;
  PRSPEK(1, kind, st);
  EXPECT_EQ(kind, kTokEndOfLine);
  // UTM keeps the line.
  gvLineQueue({"first second"});
  // Reading one token loads the line and leaves its second word pending. With zone 5 nothing is
  // asked, so that word must still be there afterwards.
  PRSTOK(0, kind, st);
  code = 1;
  PRJPAR(code, p, 5, 1, 0, st);
  PRSPEK(1, kind, st);
  EXPECT_NE(kind, kTokEndOfLine);
}

TEST_F(Families, ReportLines) {
  MessageCapture cap;
  Params p{};
  p[4] = -960000.0;
  p[5] = 230000.0;
  p[6] = 500000.0;
  p[7] = 0.0;
  int32_t code = 5, st = 0;
  PRJPAR(code, p, 0, 2, 0, st);
  ASSERT_EQ(st, 0);
  // Builds an expected line by padding the label to 54 characters, then adding a space and the
  // value; a 22-character label such as the false easting one gets 32 blanks.
  auto line = [](std::string d, std::string v) {
    d.resize(54, ' ');
    return d + " " + v;
  };
  std::vector<std::string> want = {
      line("longitude of central meridian", "-96 0  0.000"),
      line("latitude of true scale", " 23 0  0.000"),
      line("false easting (meters)", "500000.00000"),
      line("false northing (meters)", "0.00000"),
  };
  ASSERT_EQ(cap.lines().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(cap.lines()[i].second, want[i]);
}

// A family asked from answers, written in mode 3, and asked again from the written lines gives
// the same code and parameters.
TEST_F(Families, WrittenFileReadsBack) {
  struct Row {
    int32_t code;
    std::vector<std::string> answers;
  } rows[] = {
      {4, {"33 0 0", "45 0 0", "-96 0 0", "23 0 0", "0", "0"}},
      {8, {"2", "33 0 0", "45 0 0", "-96 0 0", "23 0 0", "10", "20"}},
      {9, {"0.9996", "-105 0 0", "0 0 0", "500000", "0"}},
      {15, {"6371000", "35786000", "-75 0 0", "0 0 0", "0", "0"}},
      {20, {"2", "1.5", "12 30 0", "-70 0 0", "40 0 0", "1", "2"}},
      {22, {"2", "0.9996", "-120 0 0", "45 0 0", "30.5", "1", "2"}},
      {23, {"-120 0 0", "40 0 0", "-100 0 0", "40 0 0", "-110 0 0", "30 0 0"}},
      {30, {"3", "-90 0 0", "40 0 0", "45.25", "0.8"}},
      {32, {"2", "15 0 0", "90 0 0", "SOUTHPOLE", "-70 0 0"}},
      {36, {"2", "-90 0 0", "30 0 0", "50 0 0"}},
      {38, {"NORTHPOLE"}},
      {39, {"5", "200"}},
      {47, {"2"}},
      {53, {"1", "0.9999", "40 0 0", "-75 0 0", "38 0 0", "-70 0 0", "42 0 0", "100", "200"}},
      {53, {"2", "0.9999", "-75 0 0", "40 0 0", "33.5", "100", "200"}},
      {54, {"1", "-96 0 0", "23 0 0", "45 0 0"}},
      {55, {"2", "30 0 0", "60 0 0", "-96 0 0", "23 0 0", "7", "8"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    reset();
    MessageCapture cap;
    Params p{};
    int32_t code = r.code;
    ASSERT_EQ(ask(code, p, r.answers), 0) << cap.text();
    int32_t st = 0;
    std::vector<std::string> lines = write(code, p, st);
    ASSERT_EQ(st, 0);
    // One record per answer is what lets the file be queued as answers, each line meeting the
    // prompt it came from.
    EXPECT_EQ(lines.size(), r.answers.size());
    for (const auto& l : lines) EXPECT_NE(l.find(" /* "), std::string::npos) << l;
    // Clearing the state here makes sure that the second asking depends on the written lines
    // alone.
    reset();
    Params back{};
    int32_t code2 = r.code == 32 ? 10 : r.code;  // the file's type answer fixes the code
    ASSERT_EQ(ask(code2, back, lines), 0) << cap.text();
    EXPECT_EQ(code2, code);
    // The values have passed through decimal text, so they are compared with a tolerance rather
    // than exactly.
    for (int i = 0; i < 15; ++i) EXPECT_NEAR(back[i], p[i], 1e-8) << "P" << i + 1;
  }
}
}  // namespace

namespace {
// Each step reads its own slot in the family's order: distinct answers land in distinct slots.
TEST_F(Families, StepsFillTheirSlotsInOrder) {
  constexpr double r = 0.017453292519943;  // radians of one degree as the families convert
  // Expected angles show each family's unit: 10000 is one degree packed, r is one degree in
  // radians. Slots need not follow prompt order: in code 22 the first angle goes to slot 9 and the
  // next four to slots 3 to 6.
  struct Row {
    int32_t code;
    std::vector<std::string> answers;
    // Slots count from 1, so {3, 10000} is checked against p[2].
    std::vector<std::pair<int, double>> slots;  // slot number, value
  } rows[] = {
      {3, {"1 0 0", "2 0 0", "3 0 0", "4 0 0", "5", "6"},
       {{3, 10000}, {4, 20000}, {5, 30000}, {6, 40000}, {7, 5}, {8, 6}}},
      {5, {"1 0 0", "2 0 0", "3", "4"}, {{5, 10000}, {6, 20000}, {7, 3}, {8, 4}}},
      {7, {"1 0 0", "2 0 0", "3", "4"}, {{5, 10000}, {6, 20000}, {7, 3}, {8, 4}}},
      {8, {"1", "1 0 0", "2 0 0", "3 0 0", "4", "5"},
       {{3, 10000}, {5, 20000}, {6, 30000}, {7, 4}, {8, 5}, {9, 0}}},
      {9, {"0.5", "1 0 0", "2 0 0", "3", "4"}, {{3, 0.5}, {5, 10000}, {6, 20000}, {7, 3}, {8, 4}}},
      {12, {"7", "1 0 0", "2 0 0", "3", "4"}, {{1, 7}, {5, 10000}, {6, 20000}, {7, 3}, {8, 4}}},
      {15, {"7", "8", "1 0 0", "2 0 0", "3", "4"},
       {{1, 7}, {3, 8}, {5, 10000}, {6, 20000}, {7, 3}, {8, 4}}},
      {18, {"7", "1 0 0", "3", "4"}, {{1, 7}, {5, 10000}, {7, 3}, {8, 4}}},
      {17, {"7", "1 0 0", "2 0 0", "3", "4"}, {{1, 7}, {5, 10000}, {6, 20000}, {7, 3}, {8, 4}}},
      {20, {"1", "0.5", "1 0 0", "2 0 0", "3 0 0", "4 0 0", "5 0 0", "6", "7"},
       {{3, 0.5}, {6, 10000}, {9, 20000}, {10, 30000}, {11, 40000}, {12, 50000}, {7, 6}, {8, 7},
        {13, 0}}},
      {22, {"1", "0.5", "1 0 0", "2 0 0", "3 0 0", "4 0 0", "5 0 0", "6", "7"},
       {{7, 0.5}, {9, r}, {3, 2 * r}, {4, 3 * r}, {5, 4 * r}, {6, 5 * r}, {10, 6}, {11, 7},
        {15, 1}}},
      {23, {"1 0 0", "2 0 0", "3 0 0", "4 0 0", "5 0 0", "6 0 0"},
       {{3, r}, {4, 2 * r}, {5, 3 * r}, {6, 4 * r}, {8, 5 * r}, {9, 6 * r}}},
      {25, {"1 0 0", "2 0 0", "3 0 0", "4 0 0"}, {{3, r}, {4, 2 * r}, {5, 3 * r}, {6, 4 * r}}},
      {29, {"1 0 0", "2", "3"}, {{3, r}, {10, 2}, {11, 3}}},
      {30, {"2", "1 0 0", "2 0 0", "3 0 0", "4 0 0", "0.5"},
       {{3, r}, {4, 2 * r}, {5, 3 * r}, {6, 4 * r}, {7, 0.5}, {15, 1}}},
      {40, {"7", "1 0 0", "2", "3"}, {{1, 7}, {3, r}, {10, 2}, {11, 3}}},
      {46, {"1 0 0", "2 0 0", "3", "4"}, {{3, r}, {4, 2 * r}, {10, 3}, {11, 4}}},
      {50, {"1 0 0", "2 0 0"}, {{8, r}, {9, 2 * r}}},
      {51, {"7", "1 0 0", "2", "3"}, {{1, 7}, {5, r}, {10, 2}, {11, 3}}},
      {52, {"1 0 0"}, {{5, r}}},
      {53, {"2", "0.5", "1 0 0", "2 0 0", "3", "4", "5"},
       {{3, 0.5}, {5, r}, {6, 2 * r}, {4, 3}, {7, 4}, {8, 5}, {13, 1}}},
      {55, {"2", "10 0 0", "20 0 0", "3 0 0", "4 0 0", "5", "6"},
       {{5, 10 * r}, {6, 20 * r}, {3, 3 * r}, {4, 4 * r}, {7, 5}, {8, 6}, {15, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    reset();
    MessageCapture cap;
    Params p{};
    int32_t code = row.code;
    ASSERT_EQ(ask(code, p, row.answers), 0) << cap.text();
    // Equal counts prove that every answer was asked for and that no further prompt appeared.
    EXPECT_EQ(gvPromptsShown().size(), row.answers.size());
    for (auto [slot, value] : row.slots) EXPECT_NEAR(p[slot - 1], value, 1e-12) << "P" << slot;
  }
}
}  // namespace

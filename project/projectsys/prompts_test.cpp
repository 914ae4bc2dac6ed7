// Parameter value prompts from scripted answers, their report and file lines, and the angle
// conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "gavlib/angles/angles.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/units.h"
#include "project/projectsys/projectsys.h"
#include "tests/support/gavtest.h"

namespace {
// Drives the value prompts in their three modes and the angle conversions beneath them. Answers
// come from gvLineQueue in place of a terminal; prompts are read back through gvPromptsShown,
// messages and report lines through MessageCapture, and file lines from a real unit. The routines
// take their description from the current prompt text, so a test must set that text before each
// call that depends on it, and a call can change it for the next one. Line, parser and prompt
// state is shared by the process, which is why the fixture resets it on both sides of a test.
const std::string kDesc = "Longitude of central meridian";

// Also cuts text longer than n, since resize works both ways.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

class Prompts : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    describe(kDesc);
  }
  void TearDown() override {
    gvResetProcessState();
  }
  // The family sets the prompt to the parameter's description.
  static void describe(const std::string& d) {
    int32_t len = static_cast<int32_t>(d.size());
    ZMLPRM(Field::of(d), len);
  }
  // Writes through a mode-3 call on a fresh unit and returns the file's records.
  template <class F>
  std::vector<std::string> written(F&& call) {
    auto path = std::filesystem::temp_directory_path() /
                ("prjprompt_" + std::to_string(::getpid()) + ".txt");
    int32_t unit = 0, st = 0;
    // A unit number is borrowed here and given back after the close, so repeated calls do not use
    // them up.
    LUNGET(unit, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(gvUnitOpen(unit, path.string(), UnitOpen::New), 0);
    call(unit);
    // The close comes before the file is opened for reading, so that all records are there to
    // read.
    gvUnitClose(unit);
    LUNGIV(unit);
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::filesystem::remove(path);
    return lines;
  }
};

TEST_F(Prompts, AngleAnswers) {
  // Whole-number answers pack as degrees * 10000 + minutes * 100 + seconds, so "45 30 15.5" is
  // 450000 + 3000 + 15.5. "45.5" is a real token and is taken as decimal degrees instead: 45 30 0.
  // "-0 30 0" keeps its sign because the minus is read from the text, as the integer 0 has none.
  // The limit of 60 itself is accepted for minutes and seconds.
  struct Row {
    const char* answer;
    double before, after;
    int32_t status;
    const char* message;  // last message, "" for none
  } rows[] = {
      {"45 30 15.5", 1.0, 453015.5, 0, ""},
      {"45.5", 1.0, 453000.0, 0, ""},
      {"-0 30 0", 1.0, -3000.0, 0, ""},
      {"-10 30 0", 1.0, -103000.0, 0, ""},
      {"45 60 0", 1.0, 456000.0, 0, ""},
      {"45 30 60", 1.0, 453060.0, 0, ""},
      {"", 123.0, 123.0, 0, ""},
      {"45 61 0", 7.0, 7.0, -1, "Error parsing minutes of degree"},
      {"45 -1 0", 7.0, 7.0, -1, "Error parsing minutes of degree"},
      {"45 30 60.5", 7.0, 7.0, -1, "Error parsing seconds of degree"},
      {"45", 7.0, 7.0, -1, "Error parsing minutes of degree"},
      {"NORTH 30 0", 7.0, 7.0, -1, "Error parsing degrees"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer);
    gvLineQueue({r.answer});
    // A refused answer can leave tokens unread on its line; without these resets the next row
    // might take them as its own.
    lntReset();
    prsReset();
    MessageCapture cap;
    // The rows that fail expect this starting value back, because a refused answer must not change
    // the parameter.
    double v = r.before;
    int32_t st = 99;
    PRJPDM(0, 3, v, 1, 0, st);
    EXPECT_EQ(st, r.status);
    EXPECT_NEAR(v, r.after, 1e-6);
    if (*r.message) {
      ASSERT_FALSE(cap.lines().empty());
      // Only the last message is compared, since the parser may put out one of its own before it.
      EXPECT_EQ(cap.lines().back().second, r.message);
      EXPECT_EQ(cap.lines().back().first, Severity::Nonfatal);
    } else {
      EXPECT_TRUE(cap.lines().empty()) << cap.text();
    }
  }
}

TEST_F(Prompts, AngleLoneDegreesGivesParserMessageFirst) {
  // A lone "45" is a whole number, so it is taken as degrees and the minutes are then missing. The
  // parser reports that first and the prompt routine adds its own message.
  gvLineQueue({"45"});
  MessageCapture cap;
  double v = 0;
  int32_t st = 0;
  PRJPDM(0, 3, v, 1, 0, st);
  ASSERT_EQ(cap.lines().size(), 2u) << cap.text();
  EXPECT_NE(cap.lines()[0].second, "Error parsing minutes of degree");
  EXPECT_EQ(cap.lines()[1].second, "Error parsing minutes of degree");
}

TEST_F(Prompts, AnglePromptShowsDescriptionAndValue) {
  gvLineQueue({""});
  double v = 453015.5;
  int32_t st = 0;
  PRJPDM(0, 3, v, 1, 0, st);
  ASSERT_EQ(gvPromptsShown().size(), 1u);
  // Two blanks follow the bracket: one from the template and one in the sign column of a positive
  // angle. The colon is added when the prompt is shown and is not part of the stored text.
  EXPECT_EQ(gvPromptsShown()[0], pad(kDesc, 49) + " [  45 30 15.500 ]: ");
  // The full prompt stays in place afterwards.
  Chars<80> now;
  int32_t var = 5003, len = 0;
  ZMLCHS(var, now, len);
  EXPECT_EQ(now.str(), pad(kDesc, 49) + " [  45 30 15.500 ]");
}

TEST_F(Prompts, EmptyAnswerForRadianSlotGivesTheSameAngleBack) {
  // Code 10 and every code above 20 hold radians; 21 is the first on that side of the limit.
  for (int32_t code : {10, 21, 55}) {
    gvLineQueue({""});
    double packed = 453015.5;
    // Converts in place, so packed holds radians from here on in spite of its name.
    PRJDMR(packed);
    double v = packed;
    int32_t st = 0;
    PRJPDM(0, code, v, 1, 0, st);
    EXPECT_EQ(st, 0);
    EXPECT_NEAR(v, 453015.5, 1e-6);  // packed now; the family turns it into radians
    PRJDMR(v);
    EXPECT_NEAR(v, packed, 1e-12);
  }
}

TEST_F(Prompts, ReadFailureIsStatusMinusOne) {
  // An empty queue means that no line can be read at all, unlike {""}, which is an empty answer
  // and keeps the value with status 0.
  gvLineQueue({});
  double v = 5;
  int32_t st = 0;
  PRJPDM(0, 3, v, 1, 0, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(v, 5.0);
  PRJPDB(0, v, 1, 0, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(v, 5.0);
}

TEST_F(Prompts, AngleReportAndFileLines) {
  MessageCapture cap;
  double v = 453015.5;
  int32_t st = 9;
  PRJPDM(0, 3, v, 2, 0, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].first, Severity::Report);
  EXPECT_EQ(cap.lines()[0].second, pad(kDesc, 54) + "  45 30 15.500");

  // The lambda captures by reference, so it writes the same v and reports through the same st as
  // the calls around it.
  auto lines = written([&](int32_t unit) {
    PRJPDM(0, 3, v, 3, unit, st);
    EXPECT_EQ(st, 0);
    // Half a degree west has 0 degrees, so only the separate sign column can show that it is
    // negative.
    double neg = -3000.0;
    PRJPDM(0, 3, neg, 3, unit, st);
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], pad(" 45 30 15.500 /* " + kDesc, 80));
  EXPECT_EQ(lines[1], pad("-0 30 0.000 /* " + kDesc, 80));

  // Unit 5 was not opened here; an unknown mode must be refused before the unit is used.
  for (int32_t mode : {0, 4}) {
    PRJPDM(0, 3, v, mode, 5, st);
    EXPECT_EQ(st, -1);
  }
  PRJPDM(0, 3, v, 3, 0, st);
  EXPECT_EQ(st, -1);
  // Still the one line from the mode 2 call: neither the file lines nor the refused calls may add
  // a report or a message.
  EXPECT_EQ(cap.lines().size(), 1u);
}

TEST_F(Prompts, NumberAnswersAndPrompts) {
  describe("False easting");
  struct Row {
    const char* answer;
    double after;
    int32_t status;
  } rows[] = {{"", 500000.0, 0}, {"12", 12.0, 0}, {"-3.25", -3.25, 0}, {"EAST", 500000.0, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer);
    // Needed for every row, because a refused answer leaves the full prompt in place and the next
    // call would take that as its description.
    describe("False easting");
    gvLineQueue({r.answer});
    lntReset();
    prsReset();
    MessageCapture cap;
    double v = 500000.0;
    int32_t st = 99;
    PRJPDB(0, v, 1, 0, st);
    EXPECT_EQ(st, r.status);
    EXPECT_EQ(v, r.after);
    // The value is set left in 13 columns: 500000.00000 has 12 characters, so one blank of padding
    // and one from the template stand before the bracket.
    EXPECT_EQ(gvPromptsShown().back(), pad("False easting", 49) + " [ 500000.00000  ]: ");
    Chars<72> now;
    int32_t var = 5003, len = 0;
    ZMLCHS(var, now, len);
    // A good answer sets the prompt back to the description; a bad one leaves the full prompt.
    EXPECT_EQ(now.str(), r.status == 0 ? "False easting"
                                       : pad("False easting", 49) + " [ 500000.00000  ]");
    // The number prompt has no message of its own, so the one expected for "EAST" comes from the
    // parser.
    EXPECT_EQ(cap.lines().empty(), r.status == 0);
  }
  describe("Scale factor at central meridian");
  gvLineQueue({""});
  // PRJPSF shares its body with PRJPDB and differs in the decimals, 8 instead of 5.
  double k = 0.9996;
  int32_t st = 0;
  PRJPSF(0, k, 1, 0, st);
  EXPECT_EQ(gvPromptsShown().back(),
            pad("Scale factor at central meridian", 49) + " [ 0.99960000    ]: ");
}

TEST_F(Prompts, NumberReportAndFileLines) {
  describe("False northing");
  MessageCapture cap;
  double v = 1234.5;
  int32_t st = 9;
  PRJPDB(0, v, 2, 0, st);
  EXPECT_EQ(st, 0);
  double k = 0.9996;
  PRJPSF(0, k, 2, 0, st);
  ASSERT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(cap.lines()[0].second, pad("False northing", 54) + " 1234.50000");
  EXPECT_EQ(cap.lines()[1].second, pad("False northing", 54) + " 0.99960000");

  // Longer than the 50 characters a file line keeps but shorter than the 72 the routine can hold,
  // so the cut tested is the one made for the file.
  std::string longDesc = "A description that runs on past the fifty characters kept in a file";
  describe(longDesc);
  auto lines = written([&](int32_t unit) {
    PRJPDB(0, v, 3, unit, st);
    EXPECT_EQ(st, 0);
    PRJPSF(0, k, 3, unit, st);
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], pad("1234.50000 /* " + longDesc.substr(0, 50), 72));
  EXPECT_EQ(lines[1], pad("0.99960000 /* " + longDesc.substr(0, 50), 72));
  PRJPSF(0, k, 3, -1, st);
  EXPECT_EQ(st, -1);
}

TEST_F(Prompts, ChoiceLines) {
  describe("Hemisphere");
  MessageCapture cap;
  int32_t st = 9;
  // A choice has nothing to ask in mode 1, so the call succeeds without a message and needs no
  // queued answer.
  PRJPTX(Field::of("NORTH"), 5, 1, 0, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(cap.lines().empty());
  // All 21 characters are passed in, but the report column holds 13, which leaves NORTHERN_HEMI.
  PRJPTX(Field::of("NORTHERN_HEMISPHERE_X"), 21, 2, 0, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].second, pad("Hemisphere", 54) + " NORTHERN_HEMI");
  auto lines = written([&](int32_t unit) {
    PRJPTX(Field::of("SOUTH"), 5, 3, unit, st);
    EXPECT_EQ(st, 0);
  });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], pad(pad("SOUTH", 13) + " /* Hemisphere", 79));
  PRJPTX(Field::of("SOUTH"), 5, 3, 0, st);
  EXPECT_EQ(st, -1);
  PRJPTX(Field::of("SOUTH"), 5, 7, 3, st);
  EXPECT_EQ(st, -1);
}

TEST(AngleConversions, PackedAndRadians) {
  // 456000 is 45 degrees 60 minutes, which the prompts accept; it must convert as 46 degrees.
  struct Row {
    double packed, radians;
  } rows[] = {
      {1730000.0, 3.019419605950139},
      {-900000.0, -1.57079632679487},
      {456000.0, 46 * 0.017453292519943},
      {0.0, 0.0},
  };
  for (const Row& r : rows) {
    double v = r.packed;
    PRJDMR(v);
    EXPECT_NEAR(v, r.radians, 1e-15) << r.packed;
  }
  // Seconds a hair below 60 become the next minute; a little further below they stay.
  auto rad = [](double d, double m, double s) { return (d + m / 60 + s / 3600) / 57.29577951308; };
  // Half a millionth of a second short of 60 is carried: 10 29 59.9999995 becomes 10 30 0. In the
  // next case the carry runs on through the minutes, and 10 59 59.9999995 becomes 11 0 0.
  double v = rad(10, 29, 59.9999995);
  PRJRDM(v);
  EXPECT_EQ(v, 103000.0);
  v = rad(10, 59, 59.9999995);
  PRJRDM(v);
  EXPECT_EQ(v, 110000.0);
  // At 1.1 millionths short the seconds stay, so the limit for rounding lies between this case and
  // 0.5 millionths.
  v = rad(10, 29, 59.9999989);
  PRJRDM(v);
  EXPECT_NEAR(v, 102959.9999989, 1e-6);
  v = -rad(45, 30, 15.5);
  PRJRDM(v);
  EXPECT_NEAR(v, -453015.5, 1e-6);
  // Negative angles round to the whole minute the same way.
  v = -117.25 / 57.29577951308;
  PRJRDM(v);
  EXPECT_EQ(v, -1171500.0);
  v = -rad(10, 59, 59.9999995);
  PRJRDM(v);
  EXPECT_EQ(v, -110000.0);
}

TEST(AngleConversions, DisplayText) {
  // Minutes are set left in two columns, so a one-digit minute leaves a second blank before the
  // seconds, as in "180 0  0.000". The sign column is a blank for positive angles.
  struct Row {
    int32_t code;
    double angle;
    const char* text;
  } rows[] = {
      {3, 453015.5, " 45 30 15.500"},
      {3, -3000.0, "-0 30 0.000"},
      {0, 1800000.0, " 180 0  0.000"},
      {3, 5.25, " 0 0  5.250"},
  };
  for (const Row& r : rows) {
    // Old content shows that the whole field is overwritten and blank-padded.
    Chars<80> f("junk");
    PRJDMF(r.code, r.angle, f, 80);
    EXPECT_EQ(f.str(), r.text) << r.angle;
  }
  double rad = 453015.5;
  PRJDMR(rad);
  Chars<80> f;
  PRJDMF(10, rad, f, 80);
  EXPECT_EQ(f.str(), " 45 30 15.500");
  // The sign is taken off before the conversion from radians and put back as text, so a negative
  // angle splits like a positive one.
  PRJDMF(32, -rad, f, 80);
  EXPECT_EQ(f.str(), "-45 30 15.500");
  Chars<80> shortField("xxxxxxxxxxxxxxxxxxxx");
  // With a length of 6 only the first six characters may be written; the rest of the field must
  // keep what it held.
  PRJDMF(3, 453015.5, shortField, 6);
  EXPECT_EQ(shortField.str(), " 45 30xxxxxxxxxxxxxx");
}
}  // namespace

// The projection-definition parser on scripted definitions: keyword values, datum and
// spheroid rules, named datums, PARAMETERS, SHOW, END and the error modes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/prjcall.h"
#include "platform/gvbase/progname.h"
#include "platform/gvbase/resets.h"
#include "project/projectsys/projectsys.h"
#include "tests/support/gavtest.h"

namespace {
// Stands in for a caller's variables. Everything starts at 0, which the parser reads as unset for
// flip, units and quadrant; status starts at 99 so that a parse that never wrote it would show.
struct Def {
  int32_t flip = 0, quadrant = 0, projection = 0, zone = 0, units = 0, zunits = 0;
  int32_t spheroid = 0, densifyFlag = 0, generalizeFlag = 0, datum = 0, status = 99;
  double xshift = 0, yshift = 0, unitsFactor = 0, zunitsFactor = 0, densify = 0, generalize = 0;
  std::array<double, 15> p{};
  Chars<40> zname;
  Chars<80> format;
};

// The parser works on process-wide state, so each test starts and ends with a reset.
class Parser : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  // The hook, the program name and the selected datum set are put back one by one as well, so that
  // a test that changed them does not affect the next.
  void TearDown() override {
    reset();
    prjSetShowHook(nullptr);
    ZMLPRG(Field::of(""));
    PRJ_SET_CMD1(0);
  }
  static void reset() {
    gvResetProcessState();
    PRJVOC();
  }
  // Queues the script and runs one parse over it. A script that stops before PARAMETERS runs out
  // of input, which the parser reports as -1, so many tests below expect -1 even though their
  // lines were accepted.
  static int32_t parse(Def& d, std::vector<std::string> lines, int32_t mode = 0) {
    gvLineQueue(std::move(lines));
    PRJPRS(d.flip, d.xshift, d.yshift, d.quadrant, d.projection, d.zone, d.units, d.unitsFactor,
           d.zunits, d.zunitsFactor, d.zname, d.spheroid, d.p, d.format, d.densifyFlag, d.densify,
           d.generalizeFlag, d.generalize, mode, d.datum, d.status);
    return d.status;
  }
  // The second set is the one in use unless PRJ_SET_CMD1(1) selects the first.
  static PrjDatumSet& selectedSet() { return prjcmn().datumSet[1]; }
};

// The shortest complete definition: UTM needs no further parameter lines, and the values not
// mentioned come out as the defaults.
TEST_F(Parser, UtmZoneParameters) {
  Def d;
  EXPECT_EQ(parse(d, {"PROJECTION UTM", "ZONE 13", "PARAMETERS"}), 0);
  EXPECT_EQ(d.projection, 1);
  EXPECT_EQ(d.zone, 13);
  EXPECT_EQ(d.units, 2);
  EXPECT_EQ(d.flip, 2);
  EXPECT_EQ(d.quadrant, 1);
  EXPECT_TRUE(gvPromptsShown().size() == 3u);  // one per definition line, nothing asked
  // The state holds the side as of the last keyword before PARAMETERS; the vocabulary is back.
  EXPECT_EQ(prjSide(1).projection, 1);
  EXPECT_EQ(prjSide(1).zone, 13);
  EXPECT_EQ(lntActiveVocabulary(), 1);
}

// Each row is a short script with the values it must leave and the message it must print. Refused
// lines are mixed with accepted ones to show that a refusal keeps the earlier value.
TEST_F(Parser, KeywordValues) {
  struct Row {
    std::vector<std::string> lines;
    int32_t status;
    std::function<void(const Def&)> check;
    const char* message;  // a message that must appear, "" for none expected
  } rows[] = {
      {{"FIPSZONE 3301"}, -1, [](const Def& d) { EXPECT_EQ(d.zone, 13301); }, ""},
      {{"UNITS 0.3048"}, -1, [](const Def& d) {
         EXPECT_EQ(d.units, 7);
         EXPECT_EQ(d.unitsFactor, 0.3048);
       }, ""},
      {{"UNITS -1"}, -1, [](const Def& d) { EXPECT_EQ(d.units, 2); }, "Incorrect UNITS option"},
      {{"UNITS 0"}, -1, [](const Def& d) { EXPECT_EQ(d.units, 2); }, "Incorrect UNITS option"},
      {{"UNITS DMS"}, -1, [](const Def& d) { EXPECT_EQ(d.units, 6); }, ""},
      {{"UNITS FURLONGS"}, -1, [](const Def&) {}, "Incorrect UNITS option"},
      {{"DENSIFY 5", "DENSIFY NO"}, -1, [](const Def& d) {
         EXPECT_EQ(d.densifyFlag, 0);
         EXPECT_EQ(d.densify, 0.0);
       }, ""},
      {{"DENSIFY 5", "DENSIFY -5"}, -1, [](const Def& d) {
         EXPECT_EQ(d.densifyFlag, 1);
         EXPECT_EQ(d.densify, 5.0);
       }, "DENSIFY units must NOT be less then 0.0"},
      {{"GENERALIZE MAYBE"}, -1, [](const Def&) {}, "Incorrect GENERALIZE option"},
      {{"GENERALIZE 2.5"}, -1, [](const Def& d) { EXPECT_EQ(d.generalize, 2.5); }, ""},
      {{"QUADRANT SW", "FLIP YES", "XSHIFT 10.5", "YSHIFT -3"}, -1, [](const Def& d) {
         EXPECT_EQ(d.quadrant, 3);
         EXPECT_EQ(d.flip, 1);
         EXPECT_EQ(d.xshift, 10.5);
         EXPECT_EQ(d.yshift, -3.0);
       }, ""},
      {{"FLIP MAYBE"}, -1, [](const Def&) {}, "Incorrect FLIP option"},
      {{"QUADRANT UP"}, -1, [](const Def&) {}, "Incorrect QUADRANT option"},
      {{"PROJECTION METERS"}, -1, [](const Def&) {}, "Incorrect PROJECTION option"},
      {{"ZUNITS FATHOMS"}, -1, [](const Def& d) {
         EXPECT_EQ(d.zunits, 9);
         EXPECT_EQ(d.zname.str(), "FATHOMS");
       }, ""},
      {{"ZUNITS 3.28"}, -1, [](const Def& d) { EXPECT_EQ(d.zunits, 7); }, ""},
      {{"ZUNITS"}, -1, [](const Def&) {}, "Incorrect ZUNITS option"},
      {{"FORMAT (2F12.3)"}, -1, [](const Def& d) { EXPECT_EQ(d.format.str(), "(2F12.3)"); }, ""},
      {{"ZONE 13 EXTRA WORDS"}, -1, [](const Def& d) { EXPECT_EQ(d.zone, 13); }, ""},
      {{"SPHEROID HPGN"}, -1, [](const Def& d) { EXPECT_EQ(d.spheroid, -28); }, ""},
      {{"SPHEROID OLD_HAWAIIAN"}, -1, [](const Def& d) { EXPECT_EQ(d.spheroid, -34); }, ""},
      {{"SPHEROID NAD27"}, -1, [](const Def& d) { EXPECT_EQ(d.spheroid, 0); },
       "incorrect SPHEROID option"},
      {{"SPHEROID USER_DEFINED"}, -1, [](const Def&) {}, "incorrect SPHEROID option"},
      {{"PROJECTION STATEPLANE"}, -1, [](const Def& d) { EXPECT_EQ(d.datum, 1); }, ""},
      {{"PROJECTION GREATBRITAIN_GRID", "SPHEROID GRS80"}, -1,
       [](const Def& d) { EXPECT_EQ(d.spheroid, 9); },
       "AIRY spheroid is required for GREATBRITAIN_GRID"},
      {{"DATUM NAD83 CNT"}, -1, [](const Def& d) {
         EXPECT_EQ(d.datum, 12);
         EXPECT_EQ(d.spheroid, -8);
       }, ""},
      {{"DATUM NAD27 NADCON"}, -1, [](const Def& d) { EXPECT_EQ(d.datum, 1); }, ""},
      {{"DATUM NAD27 SOMETHING"}, -1, [](const Def&) {}, "USER_DEFINED <dx dy dz>"},
      {{"DATUM NONE"}, -1, [](const Def& d) { EXPECT_EQ(d.datum, -10); }, ""},
      {{"DATUM"}, -1, [](const Def&) {}, "Usage: DATUM <name> {method}"},
      {{"DATUM USER_DEFINED 1 2 3 4 5"}, -1, [](const Def& d) { EXPECT_EQ(d.datum, 0); },
       "Incorrect DATUM syntax."},
      {{"DATUM USER_DEFINED 1 2"}, -1, [](const Def&) {}, "Invalid DATUM syntax."},
      {{"BANANA"}, -1, [](const Def&) {}, "PROJECT ERROR : Line 1 - Unrecognized keyword"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lines.back());
    // Rows share the process state, so without this a datum or axes from one row would carry over
    // to the next.
    reset();
    MessageCapture cap;
    Def d;
    EXPECT_EQ(parse(d, r.lines), r.status);  // every script ends without PARAMETERS
    r.check(d);
    // An empty message is a check too: the row must then print nothing at all.
    if (*r.message) {
      EXPECT_TRUE(cap.has(r.message)) << cap.text();
    } else {
      EXPECT_TRUE(cap.lines().empty()) << cap.text();
    }
  }
}

TEST_F(Parser, UsageLines) {
  MessageCapture cap;
  Def d;
  parse(d, {"UNITS FURLONGS"});
  ASSERT_EQ(cap.lines().size(), 3u) << cap.text();
  EXPECT_EQ(cap.lines()[0].second, "Incorrect UNITS option");
  EXPECT_EQ(cap.lines()[1].second, "Usage: UNITS <DD | RADIANS | FEET | METERS | DS | DM |");
  // The 13 blanks match the width of "Usage: UNITS " on the line before, so the continuation lines
  // up; the blank before DMS belongs to the usage text itself.
  EXPECT_EQ(cap.lines()[2].second, std::string(13, ' ') + " DMS | Units_per_meter >");
}

TEST_F(Parser, SpheroidRulesKeepTheAxes) {
  MessageCapture cap;
  Def d;
  // STATEPLANE brings in datum 1 on its own, and that is why GRS80 is refused here without any
  // DATUM line.
  parse(d, {"PROJECTION STATEPLANE", "SPHEROID CLARKE1866", "SPHEROID GRS80"});
  EXPECT_TRUE(cap.has("CLARKE1866 spheroid is required for NAD27 datum"));
  // The rule's message must be the last one, which shows that no usage follows a refused spheroid.
  EXPECT_EQ(cap.lines().back().first, Severity::Nonfatal);
  EXPECT_EQ(d.spheroid, 0);
  // The refused spheroid's axes are not left behind: the set keeps CLARKE1866's.
  EXPECT_EQ(selectedSet().a, 6378206.4);
  EXPECT_NEAR(selectedSet().b, 6356583.8, 0.1);
  reset();
  Def e;
  parse(e, {"DATUM NAD83", "SPHEROID BESSEL"});
  EXPECT_EQ(e.spheroid, -8);
  // DATUM NAD83 sets the spheroid number but no axes, and the refused BESSEL must not supply any,
  // so the value is still the 0 from the start of the parse.
  EXPECT_EQ(selectedSet().a, 0.0);
}

TEST_F(Parser, SphereFamiliesAndFinalSpheroid) {
  Def d;
  ASSERT_EQ(parse(d, {"PROJECTION ROBINSON", "SPHEROID CLARKE1866", "PARAMETERS", "10 0 0", "0",
                      "0"}),
            0);
  // Number 0 lies within -19 to 19, so PARAMETERS replaces it with 19 for ROBINSON.
  EXPECT_EQ(d.spheroid, 19);
  EXPECT_EQ(prjSide(1).spheroid, 0);  // the state keeps the values before PARAMETERS
  Def e;
  reset();
  ASSERT_EQ(parse(e, {"PROJECTION ROBINSON", "SPHEROID FISCHER1960", "PARAMETERS", "10 0 0", "0",
                      "0"}),
            0);
  // -22 lies outside that range and survives.
  EXPECT_EQ(e.spheroid, -22);
  EXPECT_NEAR(e.p[2], 10 * 0.017453292519943, 1e-15);
}

TEST_F(Parser, UserDefinedDatum) {
  Def d;
  MessageCapture cap;
  // The datum line itself is accepted; PARAMETERS then fails for want of axes, and the script ends
  // before anything can put that right.
  EXPECT_EQ(parse(d, {"PROJECTION UTM", "ZONE 5", "DATUM USER_DEFINED 1 2 3", "PARAMETERS"}), -1);
  EXPECT_EQ(d.datum, -9999);
  const PrjDatumSet& s = selectedSet();
  EXPECT_EQ(s.dx, 1.0);
  EXPECT_EQ(s.dy, 2.0);
  EXPECT_EQ(s.dz, 3.0);
  EXPECT_EQ(s.rx, 0.0);
  EXPECT_EQ(s.ds, 0.0);
  EXPECT_TRUE(cap.has("Spheroid parameters must be specified for the USER_DEFINED datum."));
  reset();
  Def e;
  // The same datum with axes typed after PARAMETERS succeeds, and the axes must arrive both in the
  // parameters and in the datum set.
  EXPECT_EQ(parse(e, {"PROJECTION UTM", "ZONE 5", "DATUM USER_DEFINED 1 2 3 4 5 6 7",
                      "PARAMETERS 6378137 6356752.314"}),
            0);
  EXPECT_EQ(selectedSet().ds, 7.0);
  EXPECT_EQ(e.p[0], 6378137.0);
  EXPECT_EQ(e.p[1], 6356752.314);
  EXPECT_EQ(selectedSet().a, 6378137.0);
  // The first set is filled only when the base library selects it.
  reset();
  PRJ_SET_CMD1(1);
  Def f;
  parse(f, {"DATUM USER_DEFINED 9 8 7"});
  EXPECT_EQ(prjcmn().datumSet[0].dx, 9.0);
  EXPECT_EQ(prjcmn().datumSet[1].dx, 0.0);
}

// Covers lookup in either case, the optional method and the two ways to fail. The OSGB36 rows show
// that THREE keeps dx but clears rx, and that SEVEN equals giving no method. Failed rows must
// leave datum, spheroid and name untouched or empty.
TEST_F(Parser, NamedDatums) {
  struct Row {
    const char* line;
    int32_t datum, spheroid;
    const char* name;
    double dx, rx;
    const char* message;
  } rows[] = {
      {"DATUM WGS84", -8888, 27, "WGS84", 0, 0, ""},
      {"DATUM wgs72", -8888, 5, "WGS72", 0, 0, ""},
      {"DATUM AUA", -8888, 14, "AUA", -133, 0, ""},
      {"DATUM SAD69", -8888, 26, "SAD69", -57, 0, ""},
      {"DATUM OSGB36", -8888, 9, "OSGB36", 446.448, 0.1502, ""},
      {"DATUM OSGB36 THREE", -8888, 9, "OSGB36", 446.448, 0, ""},
      {"DATUM OSGB36 SEVEN", -8888, 9, "OSGB36", 446.448, 0.1502, ""},
      {"DATUM SPHERICAL_EARTH", -8888, 0, "SPHERICAL_EARTH", 0, 0, ""},
      {"DATUM OSGB36 FIVE", 0, 0, "", 0, 0, "Invalid <method>."},
      {"DATUM NOSUCH", 0, 0, "", 0, 0, "Invalid <name>."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    reset();
    MessageCapture cap;
    Def d;
    parse(d, {r.line});
    EXPECT_EQ(d.datum, r.datum);
    EXPECT_EQ(d.spheroid, r.spheroid);
    EXPECT_EQ(prjcmn().datumName.str(), r.name);
    EXPECT_EQ(selectedSet().dx, r.dx);
    EXPECT_EQ(selectedSet().rx, r.rx);
    if (*r.message) {
      EXPECT_TRUE(cap.has(r.message)) << cap.text();
    }
  }
}

TEST_F(Parser, MissingDatumsFile) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  auto dir = std::filesystem::temp_directory_path() / ("prjnodatums_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const char* old = std::getenv("GAVHOME");
  // Copied at once, because the pointer from getenv need not stay valid after the setenv below.
  std::string keep = old ? old : "";
  ::setenv("GAVHOME", dir.c_str(), 1);
  MessageCapture cap;
  Def d;
  parse(d, {"DATUM WGS84"});
  // A variable that was not set before has to be removed again, since an empty value is not the
  // same as none.
  if (old)
    ::setenv("GAVHOME", keep.c_str(), 1);
  else
    ::unsetenv("GAVHOME");
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(cap.has("Cannot open file " + (dir / "datums.par").string() + "."))
      << cap.text();
  // A missing file is not a syntax error, so the DATUM usage must not appear.
  EXPECT_FALSE(cap.has("Usage:"));
}

TEST_F(Parser, ErrorModes) {
  MessageCapture cap;
  Def d;
  // Mode 1 stops at NONSENSE, so UNITS FEET is never read.
  EXPECT_EQ(parse(d, {"PROJECTION ALBERS", "ZONE 3", "NONSENSE", "UNITS FEET", "PARAMETERS"}, 1),
            -1);
  EXPECT_TRUE(cap.has("PROJECT ERROR : Line 3 - Unrecognized keyword"));
  EXPECT_EQ(d.units, 2);  // stopped at the error
  reset();
  cap.clear();
  Def e;
  // Mode 0 reads on after the same error and still ends with 0, because PARAMETERS clears the
  // status. The blank second line counts towards the reported number, and the blank lines at the
  // end answer the parameter prompts.
  EXPECT_EQ(parse(e, {"PROJECTION ALBERS", "", "NONSENSE", "UNITS FEET", "PARAMETERS", "", "",
                      "", "", "", ""}),
            0);
  EXPECT_TRUE(cap.has("PROJECT ERROR : Line 3 - Unrecognized keyword"));
  EXPECT_EQ(e.units, 1);
  reset();
  Def f;
  // END before PARAMETERS gives -1, yet the values accepted so far remain with the caller.
  EXPECT_EQ(parse(f, {"PROJECTION LAMBERT", "ZONE 7", "END"}), -1);
  EXPECT_EQ(f.projection, 4);
  EXPECT_EQ(f.zone, 7);
  reset();
  Def g;
  EXPECT_EQ(parse(g, {"QUIT"}), -1);
  // A number where a keyword belongs is the parser's own error; the end of input ends it.
  reset();
  Def h;
  EXPECT_EQ(parse(h, {"42", "* comment line", "ZONE 2"}), -1);
  EXPECT_EQ(h.zone, 2);
}

// Mode 2 edits an existing definition: one XSHIFT line must leave the projection, zone and
// parameters alone. The second parse repeats it in mode 0, where the caller's zone is wiped.
TEST_F(Parser, ModeTwoKeepsTheCallersValues) {
  Def d;
  d.projection = 3;
  d.zone = 9;
  d.units = 0;
  d.p[4] = 5.0;
  parse(d, {"XSHIFT 1"}, 2);
  EXPECT_EQ(d.projection, 3);
  EXPECT_EQ(d.zone, 9);
  EXPECT_EQ(d.units, 2);  // 0 becomes METERS in every mode
  EXPECT_EQ(d.p[4], 5.0);
  Def e;
  e.zone = 9;
  parse(e, {"XSHIFT 1"}, 0);
  EXPECT_EQ(e.zone, 0);
  // 45 is kPrjUnknown, the projection that defaults() assigns.
  EXPECT_EQ(e.projection, 45);
}

TEST_F(Parser, ParametersAndPrompt) {
  ZMLPRG(Field::of("VDXCONVERT"));
  Def d;
  // The text after 0.9996 is a comment that the number reader must pass over.
  ASSERT_EQ(parse(d, {"PROJECTION TRANSVERSE", "UNITS FEET", "PARAMETERS", "0.9996 /* scale",
                      "-105 0 0", "40 0 0", "500000", "0"}),
            0);
  EXPECT_EQ(d.p[2], 0.9996);
  // Here the angle is kept packed and not in radians: -105 0 0 becomes -105 times 10000.
  EXPECT_EQ(d.p[4], -1050000.0);
  Chars<80> prompt;
  // Variable 5003 is used to read back the current prompt, which PARAMETERS rebuilds from the
  // program name set above.
  int32_t var = 5003, len = 0;
  ZMLCHS(var, prompt, len);
  EXPECT_EQ(prompt.str(), "Vdxconvert");
  // Units that do not fit the projection fail at PARAMETERS.
  reset();
  MessageCapture cap;
  Def e;
  EXPECT_EQ(parse(e, {"PROJECTION GEOGRAPHIC", "UNITS METERS", "PARAMETERS"}), -1);
  EXPECT_TRUE(cap.has("Invalid UNITS-PROJECTION combination"));
  // A new projection clears the parameters; the same one again keeps them.
  reset();
  Def f;
  // Mode 2 skips the defaults, so the 0 expected below can only come from the first PROJECTION
  // line clearing the parameters.
  f.p[3] = 4;
  parse(f, {"PROJECTION UTM", "PROJECTION UTM"}, 2);
  EXPECT_EQ(f.p[3], 0.0);
}

// Answers ZONE alone and refuses every other word, so the test reaches both the printed answer and
// the usage.
void showHook(CText keyword, Text answer, int32_t& status) {
  if (Field::str(keyword) == "ZONE") {
    Field::set(answer, "13");
    status = 0;
  } else {
    status = -1;
  }
}

TEST_F(Parser, Show) {
  prjSetShowHook(&showHook);
  MessageCapture cap;
  Def d;
  parse(d, {"PROJECTION MERCATOR", "PARAMETERS 6378137 6356752.314", "-96 0 0", "23 0 0", "0",
            "0"});
  // Drops the messages of the first parse, so the indexes below count only what SHOW prints.
  cap.clear();
  gvLineQueue({"SHOW ZONE", "SHOW PARAMETERS", "SHOW FLIP", "END"});
  // Called directly in mode 2 and not through the mode 0 default of parse(), which would reset the
  // definition that SHOW is to report.
  PRJPRS(d.flip, d.xshift, d.yshift, d.quadrant, d.projection, d.zone, d.units, d.unitsFactor,
         d.zunits, d.zunitsFactor, d.zname, d.spheroid, d.p, d.format, d.densifyFlag, d.densify,
         d.generalizeFlag, d.generalize, 2, d.datum, d.status);
  ASSERT_GE(cap.lines().size(), 5u) << cap.text();
  EXPECT_EQ(cap.lines()[0].second, "13");
  EXPECT_EQ(cap.lines()[1].second, "Parameters  6378137.000 6356752.314");
  // Only the first 29 characters, the length of the label, are compared, since the value follows
  // on the same line.
  EXPECT_EQ(cap.lines()[2].second.substr(0, 29), "longitude of central meridian");
  EXPECT_TRUE(cap.has("Usage: SHOW <PROJECTION"));  // FLIP has no answer from the hook
  Chars<80> prompt;
  int32_t var = 5003, len = 0;
  ZMLCHS(var, prompt, len);
  // SHOW PARAMETERS sets this fixed prompt, unlike PARAMETERS, and the refused SHOW FLIP and the
  // END after it leave it in place.
  EXPECT_EQ(prompt.str(), "Project");
}
}  // namespace

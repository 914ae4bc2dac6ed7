// Projection files: the lines written for typical definitions, reading them back, a missing or
// damaged file, and a failed write that must keep the good file.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/prjcall.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "project/projectsys/projectsys.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// Checks the projection file from both sides: the exact text PRJCRE writes and the values PRJRDR
// takes from it. A test fills one Def, writes it, and reads into a second one whose starting
// values differ from those expected where it matters; status starts at 99, which neither routine
// returns. The fixture supplies a new coverage for each test and finds the file through PRJPTH, as
// the code under test does. Values held in prjcmn() are shared by writer and reader within a test,
// so a test that must prove they came from the file has to clear them between the two calls.
struct Def {
  int32_t nameKind = 0, flip = 2, quadrant = 1, projection = 45, zone = 0, units = 2;
  int32_t zunits = 0, spheroid = 0, densifyFlag = 0, generalizeFlag = 0, datum = 0, status = 99;
  double xshift = 0, yshift = 0, unitsFactor = 0, zunitsFactor = 0, densify = 0, generalize = 0;
  std::array<double, 15> p{};
  Chars<40> zname;
  Chars<80> format;
};

class ProjectionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    PRJVOC();
    // The process id keeps test programs that run at the same time out of each other's
    // directories.
    dir_ = fs::temp_directory_path() / ("prjfile_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    cover_.set((dir_ / "roads").string());
    int32_t st = 0;
    // The coverage has to exist before a write, because PRJCRE refuses one it cannot find, as the
    // last case of FailedWriteKeepsTheGoodFile shows.
    CCREAT(cover_, st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    gvResetProcessState();
  }
  // PRJCRE takes its arguments by reference, so the Def also shows whether the call changed any of
  // them, as the zone check in StatePlaneFipsZone does.
  void write(Def& d) {
    PRJCRE(cover_, d.nameKind, d.flip, d.xshift, d.yshift, d.quadrant, d.projection, d.zone,
           d.units, d.unitsFactor, d.zunits, d.zunitsFactor, d.zname, d.spheroid, d.p, d.format,
           d.densifyFlag, d.densify, d.generalizeFlag, d.generalize, d.datum, d.status);
  }
  void read(Def& d) {
    PRJRDR(cover_, d.nameKind, d.flip, d.xshift, d.yshift, d.quadrant, d.projection, d.zone,
           d.units, d.unitsFactor, d.zunits, d.zunitsFactor, d.zname, d.spheroid, d.p, d.format,
           d.densifyFlag, d.densify, d.generalizeFlag, d.generalize, d.datum, d.status);
  }
  std::string path() {
    Chars<128> p;
    int32_t st = 0, kind = 0;
    PRJPTH(cover_, kind, p, st);
    return p.str();
  }
  // The file's records with their trailing blanks taken off; keyword records are 80 characters,
  // the parameters' own records 72 to 80.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::ifstream in(path());
    for (std::string l; std::getline(in, l);) {
      EXPECT_GE(l.size(), 72u) << l;
      EXPECT_LE(l.size(), 80u) << l;
      // For an all-blank record find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
      // line is erased.
      l.erase(l.find_last_not_of(' ') + 1);
      out.push_back(l);
    }
    return out;
  }
  fs::path dir_;
  Chars<128> cover_;
};

TEST_F(ProjectionFile, UtmLines) {
  Def d;
  d.projection = 1;
  d.zone = 13;
  d.datum = 2;
  d.spheroid = -8;
  write(d);
  ASSERT_EQ(d.status, 0);
  // Comparing the full list also proves what is absent: flip 2, quadrant 1, both flags 0 and an
  // empty format must add no line, and p[0] of 0 gives a Spheroid name and a bare Parameters.
  std::vector<std::string> want = {
      "Projection    UTM",          "Zone          13",
      "Datum         NAD83",        "Zunits        NO",
      "Units         METERS",       "Spheroid      GRS1980",
      "Xshift        0.0000000000", "Yshift        0.0000000000",
      "Parameters",
  };
  EXPECT_EQ(lines(), want);
  Def r;
  read(r);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.projection, 1);
  EXPECT_EQ(r.zone, 13);
  EXPECT_EQ(r.datum, 2);
  EXPECT_EQ(r.spheroid, -8);
  EXPECT_EQ(r.units, 2);
  EXPECT_EQ(r.flip, 2);
  EXPECT_EQ(r.quadrant, 1);
}

TEST_F(ProjectionFile, StatePlaneFipsZone) {
  Def d;
  d.projection = 2;
  // A FIPS zone is held as 10000 plus its number: 13301 must appear as 3301 in the file, stay
  // 13301 in the caller's Def, and come back as 13301 from the reader.
  d.zone = 13301;
  d.units = 1;
  d.datum = 1;
  write(d);
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.zone, 13301);
  auto l = lines();
  // Stops the test here if lines are missing, because the next checks index l[1] and l[2].
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[1], "Fipszone      3301");
  EXPECT_EQ(l[2], "Datum         NAD27");
  Def r;
  read(r);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.projection, 2);
  EXPECT_EQ(r.zone, 13301);
  EXPECT_EQ(r.units, 1);
  EXPECT_EQ(r.datum, 1);
}

TEST_F(ProjectionFile, AxisDefinedSpheroidAndEveryOptionalLine) {
  Def d;
  d.projection = 9;
  d.units = 7;
  // Units 7 writes this factor with ten decimals, exactly as many as it has here, so the value
  // read back can be compared for equality.
  d.unitsFactor = 3.2808333333;
  d.zunits = 9;
  d.zname.set("FATHOMS");
  d.quadrant = 2;
  d.flip = 1;
  d.xshift = 100.5;
  d.yshift = -20.25;
  d.densifyFlag = 1;
  d.densify = 5;
  d.generalizeFlag = 1;
  d.generalize = 0.5;
  d.format.set("(2F12.3)");
  d.datum = -9999;
  // The user-defined datum is passed through this shared set, not through Def, so it must be
  // filled before the write. The values fit the 3 and 4 decimals written.
  PrjDatumSet& s = prjcmn().datumSet[1];
  s.dx = 1.5, s.dy = -2, s.dz = 3, s.rx = 0.1, s.ry = 0.2, s.rz = 0.3, s.ds = 1.25;
  // A positive first value puts both axis lengths on the Parameters line and drops the Spheroid
  // line. Angles are packed as degrees, minutes and seconds: -1050000 is 105 degrees west, shown
  // as "-105 0  0.000". The values not listed are zero.
  d.p = {6378137.0, 6356752.314, 0.9996, 0, -1050000.0, 400000.0, 500000.0, 0};
  write(d);
  ASSERT_EQ(d.status, 0);
  auto desc = [](std::string v, std::string text) {
    return v + " /* " + text;
  };
  // The order is part of the check. The trailing 2 in 6356752.3140000002 is the stored double
  // showing through at ten decimals, since 6356752.314 has no exact binary form.
  std::vector<std::string> want = {
      "Projection    TRANSVERSE",
      "Datum USER_DEFINED 1.500 -2.000 3.000 0.1000 0.2000 0.3000 1.2500",
      "Zunits        FATHOMS",
      "Units         3.2808333333",
      "Xshift        100.5000000000",
      "Yshift        -20.2500000000",
      "Densify       5.0000000000",
      "Generalize    0.5000000000",
      "Quadrant      SE",
      "Format        (2F12.3)",
      "Flip          YES",
      "Parameters 6378137.0000000000  6356752.3140000002",
      desc("0.99960000", "scale factor at central meridian"),
      desc("-105 0  0.000", "longitude of central meridian"),
      desc(" 40 0  0.000", "latitude of origin"),
      desc("500000.00000", "false easting (meters)"),
      desc("0.00000", "false northing (meters)"),
  };
  EXPECT_EQ(lines(), want);

  // Clears the shared datum set, so that the shifts checked below can only have come from the
  // file.
  prjcmnReset();
  Def r;
  read(r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.projection, 9);
  EXPECT_EQ(r.units, 7);
  EXPECT_EQ(r.unitsFactor, 3.2808333333);
  EXPECT_EQ(r.zunits, 9);
  EXPECT_EQ(r.zname.str(), "FATHOMS");
  EXPECT_EQ(r.quadrant, 2);
  EXPECT_EQ(r.flip, 1);
  EXPECT_EQ(r.xshift, 100.5);
  EXPECT_EQ(r.yshift, -20.25);
  EXPECT_EQ(r.densifyFlag, 1);
  EXPECT_EQ(r.densify, 5.0);
  EXPECT_EQ(r.generalize, 0.5);
  EXPECT_EQ(r.format.str(), "(2F12.3)");
  EXPECT_EQ(r.datum, -9999);
  EXPECT_EQ(prjcmn().datumSet[1].ds, 1.25);
  EXPECT_EQ(prjcmn().datumSet[1].dy, -2.0);
  // Parameters pass through decimal text, so they are compared with a tolerance.
  for (int i = 0; i < 15; ++i) EXPECT_NEAR(r.p[i], d.p[i], 1e-6) << "P" << i + 1;
}

TEST_F(ProjectionFile, DatumRules) {
  Def d;
  d.projection = 19;
  d.datum = 2;
  d.spheroid = 3;
  write(d);
  ASSERT_EQ(d.status, 0);
  // Projection 19 must suppress the Datum line even though datum 2 has a word, NAD83.
  for (const auto& l : lines()) EXPECT_NE(l.substr(0, 5), "Datum") << l;
  // WGS84 comes back as the datum of that name in the datums file.
  Def w;
  // The code does not survive the trip: 8400 is written as the word WGS84 and comes back as -8888,
  // with the name left in prjcmn().
  w.projection = 3;
  w.datum = 8400;
  write(w);
  ASSERT_EQ(w.status, 0);
  Def r;
  read(r);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.datum, -8888);
  EXPECT_EQ(prjcmn().datumName.str(), "WGS84");
  // Projection 8 reads back as 55: its name is the word EQUIDISTANT.
  Def e;
  e.projection = 8;
  e.p[2] = 300000.0;
  write(e);
  ASSERT_EQ(e.status, 0);
  Def b;
  read(b);
  EXPECT_EQ(b.projection, 55);
}

TEST_F(ProjectionFile, MissingAndDamagedFiles) {
  MessageCapture cap;
  Def r;
  // These values differ from the defaults, so the checks show that a missing file overwrites what
  // the caller had.
  r.projection = 3;
  r.p[0] = 9;
  read(r);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.projection, 45);
  EXPECT_EQ(r.units, 2);
  EXPECT_EQ(r.flip, 2);
  EXPECT_EQ(r.p[0], 0.0);
  EXPECT_TRUE(cap.lines().empty());

  // The unnamed stream is destroyed at the end of the statement, so the text is on disk before the
  // read. Zunits has no value here, which must fail the parse.
  std::ofstream(path()) << "Projection UTM\nZunits\n";
  Def bad;
  read(bad);
  EXPECT_EQ(bad.status, -1);
  EXPECT_EQ(bad.projection, 45);
  EXPECT_TRUE(cap.has("PROJECT error for " + cover_.str() + " defaulting to Projection UNKNOWN"))
      << cap.text();
  // A file that ends before PARAMETERS fails the same way.
  std::ofstream(path()) << "Projection UTM\nZone 5\n";
  // Without this the message from the first damaged file would satisfy the next check.
  cap.clear();
  read(bad);
  EXPECT_EQ(bad.status, -1);
  EXPECT_TRUE(cap.has("defaulting to Projection UNKNOWN"));
  // The line source is the terminal again afterwards.
  gvLineQueue({"after"});
  Chars<16> line;
  int32_t st = 0;
  RDLINE(line, st);
  EXPECT_EQ(line.str(), "after");
}

TEST_F(ProjectionFile, GarbledFilesGiveUnknownWithoutReadingPastThem) {
  static const char kNul[] = "Projection UTM\nZone \0\0\x01\xff\nParameters\n";
  // The length is passed explicitly because the text holds zero bytes, where a plain C string
  // would end; the - 1 drops the terminator.
  const std::string nul(kNul, sizeof kNul - 1);
  struct Row {
    const char* name;
    std::string text;
  } rows[] = {
      {"a line far longer than a record", "Projection " + std::string(5000, 'U') + "\nParameters\n"},
      {"control and high bytes", nul},
      {"a keyword the vocabulary lacks", "Projection UTM\nColour BLUE\nParameters\n"},
      {"a zone that is a word", "Projection UTM\nZone north\nParameters\n"},
      {"parameters cut short", "Projection ALBERS\nUnits METERS\nParameters\n 29 30  0.000 /* 1st\n"},
      {"parameter values that are words", "Projection ALBERS\nParameters\nabc\ndef\n"},
      {"an empty file", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Binary mode keeps the control and high bytes as given, and each row replaces the file of the
    // one before.
    std::ofstream(path(), std::ios::binary) << r.text;
    MessageCapture cap;
    Def d;
    d.projection = 3;
    read(d);
    EXPECT_EQ(d.status, -1);
    EXPECT_EQ(d.projection, 45);
    EXPECT_TRUE(cap.has("PROJECT error for " + cover_.str() + " defaulting to Projection UNKNOWN"))
        << cap.text();
  }
}

TEST_F(ProjectionFile, FailedWriteKeepsTheGoodFile) {
  Def good;
  good.projection = 1;
  good.zone = 13;
  write(good);
  ASSERT_EQ(good.status, 0);
  // The good file's content is the yardstick: every failed write below must leave exactly these
  // lines.
  auto before = lines();
  struct Row {
    const char* name;
    int32_t projection, units, spheroid, quadrant;
  } rows[] = {
      {"spheroid without a name", 1, 2, -28, 1},
      {"quadrant without a name", 1, 2, 0, 7},
      {"units that do not fit", 0, 2, 0, 1},
      {"projection without a name", 21, 2, 0, 1},
  };
  // These rows fail in the PRJGET check or the name lookups, before a temporary file is created,
  // so they test the early returns.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MessageCapture cap;
    Def d;
    d.projection = r.projection;
    d.units = r.units;
    d.spheroid = r.spheroid;
    d.quadrant = r.quadrant;
    write(d);
    EXPECT_EQ(d.status, -1);
    EXPECT_EQ(lines(), before);
  }
  // A family that cannot write its parameters fails too, and leaves no stray file behind.
  Def s;
  // This case gets further: the keyword lines are written and then PRJPAR fails, so the temporary
  // file exists and has to be removed. That is why the .new name is checked as well as the
  // content.
  s.projection = 39;
  s.p[2] = 9;  // vehicle 9
  MessageCapture cap;
  write(s);
  EXPECT_EQ(s.status, -1);
  EXPECT_EQ(lines(), before);
  EXPECT_FALSE(fs::exists(path() + ".new"));
  // No coverage, no file.
  Chars<128> none((dir_ / "nothere").string());
  int32_t k = 0;
  Def n;
  PRJCRE(none, k, n.flip, n.xshift, n.yshift, n.quadrant, n.projection, n.zone, n.units,
         n.unitsFactor, n.zunits, n.zunitsFactor, n.zname, n.spheroid, n.p, n.format,
         n.densifyFlag, n.densify, n.generalizeFlag, n.generalize, n.datum, n.status);
  EXPECT_EQ(n.status, -1);
}

TEST_F(ProjectionFile, RegisteredCallsReachWriterAndReader) {
  // Any value but 0 would do; it shows that PRJRGS sets the status itself.
  int32_t st = 7;
  PRJRGS(st);
  EXPECT_EQ(st, 0);
  // The table keeps the order of registration. The first two entries are the writer under key 1
  // and the reader under key 0; the second pair repeats them under 3 and 2.
  auto order = gvCallOrder(PROJECT_Call(0));
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0].first, 1);
  EXPECT_EQ(order[1].first, 0);
  EXPECT_EQ(order[2].first, 3);
  EXPECT_EQ(order[3].first, 2);
  EXPECT_EQ(order[0].second, gvAsCall(&PRJCRE));
  EXPECT_EQ(order[1].second, gvAsCall(&PRJRDR));

  Def d;
  d.projection = 4;
  d.p = {0, 0, 330000.0, 450000.0, -960000.0, 230000.0, 0, 0};
  // PRJCL1 and PRJCL0 go through the table instead of naming the routines, so this round trip
  // fails if the two keys are swapped.
  PRJCL1(cover_, d.nameKind, d.flip, d.xshift, d.yshift, d.quadrant, d.projection, d.zone,
         d.units, d.unitsFactor, d.zunits, d.zunitsFactor, d.zname, d.spheroid, d.p, d.format,
         d.densifyFlag, d.densify, d.generalizeFlag, d.generalize, d.datum, d.status);
  ASSERT_EQ(d.status, 0);
  Def r;
  PRJCL0(cover_, r.nameKind, r.flip, r.xshift, r.yshift, r.quadrant, r.projection, r.zone,
         r.units, r.unitsFactor, r.zunits, r.zunitsFactor, r.zname, r.spheroid, r.p, r.format,
         r.densifyFlag, r.densify, r.generalizeFlag, r.generalize, r.datum, r.status);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.projection, 4);
  // Exact equality works here because the angles are whole degrees, which the three decimals of a
  // second hold without rounding.
  EXPECT_EQ(r.p, d.p);
}
}  // namespace

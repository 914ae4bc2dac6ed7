// The header information file, the angle parser and the projection check, read through the
// command's own line reader from files written by the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/dlgconvert/dlgconvert.h"
#include "app/dlgconvert/internal.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "project/projectsys/projectsys.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// The tests write small input files into a temporary directory, run the command's readers on them,
// and compare the statuses, values and captured messages with what is expected. The header,
// projection and line reader tests share this fixture, which resets process and command state
// before and after a test because the line reader is opened, read and closed without a handle and
// so keeps its state between calls. The angle test is plain arithmetic and needs no such reset.
// The record tests work on a numbered channel instead, and call DLG_INITC before opening the file
// of a case.
class DlgLines : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    dlgReset();
    DLGVOC();
  }
  void TearDown() override {
    dlgReset();
    prjSetCmsRoutine(nullptr);
    gvResetProcessState();
  }
  std::string file(const std::string& name, const std::string& text) {
    std::string p = dir_.file(name);
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before a reader opens the path.
    std::ofstream(p) << text;
    return p;
  }
  TempDir dir_;
};

// Starts from a fresh DlgHeaderInfo on each call, so a value left by an earlier case of a table
// cannot satisfy a later one.
DlgHeaderInfo readHif(const std::string& path, int32_t& status) {
  DlgHeaderInfo h;
  RDHIF(Field::of(path), h, status);
  return h;
}
}  // namespace

// The blank line and the unlisted word stand before DLGCENTER, so the checks on the centre also
// prove that reading goes on past both. Compare ZONE in the entry error table, a word that does
// end the reading. There is no END line here: the end of the file is enough.
TEST_F(DlgLines, HeaderInformationKeywordsFillTheirValues) {
  MessageCapture cap;
  int32_t st = 0;
  DlgHeaderInfo h = readHif(file("h.hif",
                                 "TEXT  Some free text\n"
                                 "MAPNAME Pine Ridge, Oregon\n"
                                 "CATEGORY hypsography\n"
                                 "SOURCEDATE 1985 1990 R\n"
                                 "RESOLUTION 2.5\n"
                                 "SCALE 24000\n"
                                 "SECTIONINDICATOR F07\n"
                                 "LARGESTCONTOUR 40\n"
                                 "LARGESTBATHYMETR 5\n"
                                 "SMALLESTCONTOUR 10\n"
                                 "SMALLESTBATHYMET 1\n"
                                 "HORIZONTALDATUM 1\n"
                                 "VERTICALDATUM 2\n"
                                 "CONTROLPOINT NE 45.0 -117.0 2000.0 500.0\n"
                                 "CONTROLPOINT SW 44.5 -117.5 0.0 0.0\n"
                                 "\n"
                                 "UNLISTEDWORD is passed over\n"
                                 "DLGCENTER 45.5 -117.25\n"),
                            st);
  EXPECT_EQ(st, 0) << cap.text();
  EXPECT_EQ(h.text.str(), "Some free text");
  EXPECT_EQ(h.mapName.str(), "Pine Ridge, Oregon");
  EXPECT_EQ(h.category.str(), "hypsography");
  // Two source dates are kept in one field, joined by a comma and a blank; the word after them
  // becomes the qualifier.
  EXPECT_EQ(std::string(h.sourceDate.view()), "1985, 1990");
  EXPECT_EQ(h.qualifier.str(), "R");
  EXPECT_DOUBLE_EQ(h.resolution, 2.5);
  EXPECT_EQ(h.scale, 24000);
  EXPECT_EQ(h.section.str(), "F07");
  EXPECT_EQ(h.largestContour.str(), "40");
  EXPECT_EQ(h.smallestBathy.str(), "1");
  EXPECT_EQ(h.hdatum, 1);
  EXPECT_EQ(h.vdatum, 2);
  // The corner name picks the slot, not the order in the file: NE comes first in the text but goes
  // to index 2, and SW to index 0. The four values are latitude, longitude, map x and map y.
  EXPECT_EQ(h.control[2], (std::array<double, 4>{45.0, -117.0, 2000.0, 500.0}));
  EXPECT_EQ(h.control[0], (std::array<double, 4>{44.5, -117.5, 0.0, 0.0}));
  // The centre is stored packed as degrees, minutes and seconds: 45.5 degrees is 45 30 00, so
  // 453000, and -117.25 is -117 15 00, so -1171500.
  EXPECT_NEAR(h.centerLat, 453000.0, 1e-6);
  EXPECT_NEAR(h.centerLon, -1171500.0, 1e-6);
}

// Two values are taken as decimal degrees and six as degrees, minutes and seconds. The last case
// holds two edge conditions: the minus of "-0" must survive although the degrees are zero, giving
// -3000, and a fraction of a second is kept, giving 100000.5.
TEST_F(DlgLines, DlgCenterInDecimalAndDmsStoresTheSameValue) {
  struct Case {
    const char* line;
    double lat, lon;
  } cases[] = {
      {"DLGCENTER 45.5 -117.25", 453000.0, -1171500.0},
      {"DLGCENTER 45 30 0 -117 15 0", 453000.0, -1171500.0},
      {"DLGCENTER -0 30 0 10 0 0.5", -3000.0, 100000.5},
  };
  for (const Case& c : cases) {
    int32_t st = 0;
    DlgHeaderInfo h = readHif(file("c.hif", std::string(c.line) + "\nEND\n"), st);
    EXPECT_EQ(st, 0) << c.line;
    EXPECT_NEAR(h.centerLat, c.lat, 1e-6) << c.line;
    EXPECT_NEAR(h.centerLon, c.lon, 1e-6) << c.line;
  }
}

// The only line has no line end and no END follows it, yet the reading must finish with status 0.
TEST_F(DlgLines, SourceDateAloneAndEndAtEndOfFile) {
  int32_t st = 0;
  DlgHeaderInfo h = readHif(file("d.hif", "SOURCEDATE 1985"), st);
  EXPECT_EQ(st, 0);
  // Compares raw characters rather than trimmed text, so the blank padding is checked too, and a
  // single date must not be followed by the joining comma.
  EXPECT_EQ(std::string(h.sourceDate.c.data(), 10), "1985      ");
  EXPECT_EQ(h.qualifier.str(), "");
}

// A bad entry gives status -2 and two messages, one with the reason and one quoting the line.
// Missing values are reported by position: "SE 45 1 2" has three numbers, so the fourth, map y, is
// the bad one. In the last DLGCENTER case the minutes are 75, beyond the 59 a degree allows.
TEST_F(DlgLines, EntryErrorsEndTheReadingWithTheLine) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"CONTROLPOINT XX 1 2 3 4", "Control points must be of type SW, NW, NE or SE."},
      {"CONTROLPOINT", "Bad control point entry."},
      {"CONTROLPOINT NW 45 abc 3 4", "Bad Longitude in NW Control Point."},
      {"CONTROLPOINT SE 45 1 2", "Bad Map Y in SE Control Point."},
      {"RESOLUTION big", "Illegal RESOLUTION value in Header Information File."},
      {"SCALE x", "Illegal SCALE value in Header Information File."},
      {"SOURCEDATE abc", "Bad primary source date."},
      {"HORIZONTALDATUM none", "Invalid horizontal datum code."},
      {"VERTICALDATUM none", "Invalid vertical datum code."},
      {"DLGCENTER", "Illegal DLGCENTER lat value in Header Information File."},
      {"DLGCENTER 45.5", "Illegal DLGCENTER long value in Header Information File."},
      {"DLGCENTER 45 75 0 1.0", "Error parsing minutes of degree"},
      {"ZONE 13", "Unrecognized Keyword in Header Information File."},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    int32_t st = 0;
    readHif(file("e.hif", std::string("SCALE 100\n") + c.line + "\nSCALE 200\n"), st);
    EXPECT_EQ(st, -2) << c.line;
    EXPECT_TRUE(cap.has(c.message)) << c.line << "\n" << cap.text();
    EXPECT_TRUE(cap.has(std::string("Error in Line: ") + c.line)) << c.line << "\n" << cap.text();
  }
}

// A file that cannot be opened gives -1, which a caller can tell from the -2 of a bad entry.
TEST_F(DlgLines, MissingHeaderFileIsReported) {
  MessageCapture cap;
  int32_t st = 0;
  readHif(dir_.file("none.hif"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Unable to open " + dir_.file("none.hif") + " for reading.")) << cap.text();
}

// One case is a flat file, the other has INPUT and OUTPUT sections. With sections, the system,
// zone, units and shift come from INPUT, but the datum expected is 2, the code NAD83 also gives in
// the flat file, although INPUT says NAD27.
TEST_F(DlgLines, ProjectionCheckOfAnOrdinaryFileAndOfSections) {
  struct Case {
    const char* name;
    const char* text;
    int32_t refsys, zone, units, datum;
    double xshift;
  } cases[] = {
      {"ordinary",
       "Projection    UTM\nZone          13\nDatum         NAD83\nUnits         METERS\n"
       "Spheroid      GRS1980\nXshift        100.0\nYshift        0.0\nParameters\n",
       1, 13, 2, 2, 100.0},
      {"sections",
       "SYSTEM anything here\n*\nINPUT\nPROJECTION STATEPLANE\nZONE 3601\nUNITS FEET\n"
       "DATUM NAD27\nXSHIFT -5\nPARAMETERS\nOUTPUT\nPROJECTION UTM\nZONE 10\nDATUM NAD83\n"
       "PARAMETERS\nEND\n",
       2, 3601, 1, 2, -5.0},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    // None of the expected results is -1, so an output that PRJVAL leaves untouched fails the
    // comparison.
    int32_t refsys = -1, zone = -1, units = -1, datum = -1, st = 0;
    std::array<double, 15> P{};
    double xs = 0, ys = 0;
    PRJVAL(Field::of(file(std::string(c.name) + ".prj", c.text)), refsys, zone, units, P, xs, ys,
           datum, st);
    EXPECT_EQ(st, 0) << c.name << "\n" << cap.text();
    EXPECT_EQ(refsys, c.refsys) << c.name;
    EXPECT_EQ(zone, c.zone) << c.name;
    EXPECT_EQ(units, c.units) << c.name;
    EXPECT_EQ(datum, c.datum) << c.name;
    EXPECT_DOUBLE_EQ(xs, c.xshift) << c.name;
  }
}

TEST_F(DlgLines, ProjectionCheckFailures) {
  MessageCapture cap;
  int32_t refsys = 0, zone = 0, units = 0, datum = 0, st = 0;
  std::array<double, 15> P{};
  double xs = 0, ys = 0;
  PRJVAL(Field::of(dir_.file("missing.prj")), refsys, zone, units, P, xs, ys, datum, st);
  EXPECT_EQ(st, -1);
  // A missing file gives -1 without a message, so reporting it is left to the caller. This check
  // has to come before the second call, which adds a message to the same capture.
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
  PRJVAL(Field::of(file("empty.prj", "OUTPUT\nPROJECTION UTM\nPARAMETERS\n")), refsys, zone, units,
         P, xs, ys, datum, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("The input projection has not been defined.")) << cap.text();
}

TEST_F(DlgLines, LineReaderGivesTheEndTextAtTheEnd) {
  int32_t st = 0;
  RDLOPN(Field::of(file("r.txt", "first\nsecond\n")), Field::of("END"), st);
  ASSERT_EQ(st, 0);
  Chars<80> line;
  // END is wanted twice because the reader keeps handing out the end text with status 0 once the
  // lines run out; a caller stops on the text, not on the status.
  for (const char* want : {"first", "second", "END", "END"}) {
    DLGRDL(line, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(line.str(), want);
  }
  RDLCLS();
  RDLOPN(Field::of(dir_.file("no.txt")), Field::of("END"), st);
  EXPECT_EQ(st, -1);
}

// Minutes and seconds are widened from two digits to three: 453015.25 is 45 30 15.25 and becomes
// 45 030 015.25, that is 45030015.25.
TEST(DlgAngles, PackingForTheHeader) {
  struct Case {
    double in, out;
  } cases[] = {{1170000.0, 117000000.0}, {450000.0, 45000000.0}, {-1173000.5, -117030000.5},
               {453015.25, 45030015.25}};
  for (const Case& c : cases) {
    double in = c.in, out = 0;
    DMSPAK(in, out);
    EXPECT_NEAR(out, c.out, 1e-6) << c.in;
    // The sign goes to the output only. The input argument is overwritten with its absolute value,
    // so a caller that still needs the signed angle must keep a copy.
    EXPECT_EQ(in, std::abs(c.in));
  }
}

TEST(DlgRecords, LineEndsAndFormatsAreFoundFromTheFirstLine) {
  TempDir dir;
  std::string r80(80, 'a'), r144(144, 'b');
  struct Case {
    const char* name;
    std::string text;
    // Record length asked for: 80 for the optional format, 144 for the standard one. Asking for
    // the wrong one gives status -2.
    int32_t asked;
    int32_t status;
    std::vector<std::string> records;  // trailing blanks removed
  } cases[] = {
      {"lf80", r80 + "\n" + "N    1\n", 80, 0, {r80, "N    1"}},
      {"crlf80", r80 + "\r\n" + "N    1\r\n", 80, 0, {r80, "N    1"}},
      {"none80", r80 + r80 + r80, 80, 0, {r80, r80, r80}},
      {"long line", std::string(80, 'c') + "\n" + std::string(100, 'd') + "\n", 80, 0,
       {std::string(80, 'c'), std::string(80, 'd'), std::string(20, 'd')}},
      {"lf144", r144 + "\n" + "L\n", 144, 0, {r144, "L"}},
      {"none144", r144 + r144, 144, 0, {r144, r144}},
      {"optional asked as standard", r80 + "\n", 144, -2, {}},
      {"standard asked as optional", r144 + "\n", 80, -2, {}},
      {"cut inside a record", r80 + r80 + "short", 80, 0, {r80, r80, "short"}},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("f.dlg");
    // Binary mode keeps the line ends exactly as the case spells them, on which the delimited and
    // undelimited cases depend.
    std::ofstream(path, std::ios::binary) << c.text;
    DLG_INITC();
    int32_t ch = 0, st = 0;
    DLG_OPENC(ch, Field::of(path), c.asked, st);
    EXPECT_EQ(st, c.status) << c.name;
    if (st != 0) {
      DLG_CLOSEC(ch);
      continue;
    }
    std::vector<std::string> got;
    std::string rec;
    for (;;) {
      DLG_READC(ch, rec, st);
      if (st != 0) break;
      EXPECT_EQ(static_cast<int32_t>(rec.size()), c.asked) << c.name;
      // Records come back padded with blanks to the full length, so the padding is removed before
      // comparing. A record of blanks only becomes empty, since npos + 1 is 0.
      rec.erase(rec.find_last_not_of(' ') + 1);
      got.push_back(rec);
    }
    // The loop stops on any nonzero status; only -1 is the normal end of the file.
    EXPECT_EQ(st, -1) << c.name;
    EXPECT_EQ(got, c.records) << c.name;
    DLG_CLOSEC(ch);
    EXPECT_EQ(ch, 0);
  }
  int32_t ch = 0, st = 0;
  DLG_OPENC(ch, Field::of(dir.file("missing.dlg")), 80, st);
  EXPECT_EQ(st, -1);
}

// A line closed by its line end may be short, its missing columns counting as blanks. Without a
// line end, the last record is cut only when it stops before the needed columns: "   300" has 6 of
// 12. In the last case the 160 characters fill two records of 80, so the cut one is the third.
TEST(DlgRecords, ARecordCutByTheEndOfTheFileIsToldFromAShortLine) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    int32_t records, columns;  // the record looked at, and the columns its fields need
    bool cut;
  } cases[] = {
      {"short line with its line end", "N    1\n", 1, 54, false},
      {"last line without its line end, fields complete", "   300     1", 1, 12, false},
      {"last line without its line end, fields missing", "   300", 1, 12, true},
      {"undelimited, a whole record", std::string(160, 'a'), 1, 80, false},
      {"undelimited, cut inside the record", std::string(160, 'a') + "   300", 3, 12, true},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("f.dlg");
    std::ofstream(path, std::ios::binary) << c.text;
    DLG_INITC();
    int32_t ch = 0, st = 0;
    DLG_OPENC(ch, Field::of(path), 80, st);
    ASSERT_EQ(st, 0) << c.name;
    std::string rec;
    for (int32_t i = 0; i < c.records; ++i) {
      DLG_READC(ch, rec, st);
      ASSERT_EQ(st, 0) << c.name;
    }
    // The question concerns the record read last, so it must be asked before another DLG_READC.
    EXPECT_EQ(dlgRecordCut(c.columns), c.cut) << c.name;
    DLG_CLOSEC(ch);
  }
}

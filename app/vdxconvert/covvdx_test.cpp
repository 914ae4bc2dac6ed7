/*
 * Runs COVVDX on small workspaces built in temporary directories and checks the status, the
 * messages and the files left on disk; one test checks how the direction word is read. A COVVDX
 * test writes coverages through the fixture calls, captures the messages, runs the conversion and
 * reads the resulting set back as text. Success is status 0, and a failed run must give -1 with a
 * message naming the cause. The set's files are lower-case on disk, while some messages spell the
 * suffix in capitals, so the expected strings differ in case on purpose.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/vdxconvert/vdxconvert.h"
#include "tests/support/gavtest.h"
#include "tests/vdx/vdxfixture.h"

namespace fs = std::filesystem;

namespace {

// Ends in a slash because the tests append the bare file name to it.
const std::string kExpected = std::string(GAV_SOURCE_DIR) + "/tests/vdx/expected/covvdx/";

// ASSERT_TRUE needs a function that returns void, and it leaves only this helper: after a failed
// fixture the calling test still goes on to its conversion.
void buildWorkspace(const std::string& ws) { ASSERT_TRUE(vdxFixSample(ws)); }

}  // namespace

TEST(Covvdx, WritesTheFileSetWithShiftsAndMarks) {
  TempDir tmp;
  fs::path root = tmp.path();
  // COVVDX does not make the directory of the set; a missing one is an error, as
  // FailuresReportAndReturnMinusOne checks.
  fs::create_directories(root / "out");
  std::string ws = (root / "ws").string();
  buildWorkspace(ws);

  MessageCapture cap;
  // 9 is neither of the two results, 0 and -1, so a run that never sets the status cannot pass.
  int32_t st = 9;
  // Only the directory and the extension count: the files are named abc.menus, abc.border and so
  // on, and "any" appears in none of them.
  std::string vdx = (root / "out" / "any.abc").string();
  COVVDX(Field::of(ws), Field::of(vdx), st);
  ASSERT_EQ(st, 0) << cap.text();
  // The coverage roadsmain appears as roadsm because file names carry only the first six
  // characters of a layer.
  for (const char* f : {"abc.menus", "abc.border", "abc.rivers.l", "abc.roadsm.l", "abc.roadsm.a"})
    EXPECT_EQ(vdxFixRead((root / "out" / f).string()), vdxFixRead(kExpected + f)) << f;
  EXPECT_FALSE(fs::exists(root / "out" / "abc.rivers.a"));  // its PCODE table is missing
  for (const char* m : {" Converting coverage BORDER...", " Converting coverage rivers...",
                        " Warning: TABLO file RIVERS.ACODE does not exist.", " Label records will not be created.",
                        " Warning: TABLO file RIVERS.PCODE does not exist.",
                        " A-file for this coverage will not be created.", " Converting coverage roadsmain..."})
    EXPECT_TRUE(cap.has(m)) << m;
  EXPECT_FALSE(cap.has("does not fit")) << cap.text();
}

// A value too wide for its field would be written as asterisks, which no reader takes back:
// the run fails naming the file as it is on disk, the field and the value, and removes every
// file it wrote.
TEST(Covvdx, AValueTooWideForItsFieldFailsAndRemovesTheSet) {
  struct Case {
    const char* what;
    VdxFixCover cover;
    std::string message;
  };
  std::vector<VdxFixRow> rows{{1.5, 2.25, 0.12, 45, 3, 1, "MAIN ST"}};
  // Coordinates are divided by 1000 before they are fitted to the field. 4000000 becomes 4000.000,
  // eight characters for F7.3, while the x of 500000 still fits as 500.000, so y is the field
  // named. 150000 becomes 150.000, seven characters for F6.3. The size is not divided: 1234.50
  // needs seven columns of F6.2, and the message shows it with three decimals.
  std::vector<Case> cases{
      {"projected coordinates without a border", {"UTM", {{1, {500000, 4000000, 500100, 4000100}}}, {}, {}, {}},
       " File <out>/abc.utm.l: value 4000.000 does not fit field y (F7.3)."},
      {"a label point too far", {"ROADS", {{1, {0, 0, 10, 10}}}, {{4, 5000, 150000}}, {}, rows},
       " File <out>/abc.roads.a: value 150.000 does not fit field y (F6.3)."},
      {"a label size too wide in the arc file",
       {"ROADS", {{1, {0, 0, 10, 10}}}, {}, std::vector<VdxFixRow>{{1, 2, 1234.5, 0, 2, 1, "BIG"}}, {}},
       " File <out>/abc.roads.l: value 1234.500 does not fit field SIZE (F6.2)."},
      {"a font number of two digits", {"ROADS", {{1, {0, 0, 10, 10}}}, {{4, 5, 5}}, {}, std::vector<VdxFixRow>{{1, 2, 1, 0, 2, 12, "F"}}},
       " File <out>/abc.roads.a: value 12 does not fit field IFONTF (I1)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    // The workspace lies beside this directory, not in it, so the emptiness check at the end sees
    // nothing but files of the set.
    fs::path out = tmp.path() / "out";
    fs::create_directories(out);
    std::string ws = tmp.file("ws");
    vdxFixWorkspace(ws);
    // FIRST is valid and precedes the failing coverage both in creation and by name, to give the
    // run something to write before it fails.
    ASSERT_TRUE(vdxFixCover(ws, {"FIRST", {{1, {0, 0, 10, 10}}}, {}, {}, {}}));
    ASSERT_TRUE(vdxFixCover(ws, c.cover));
    MessageCapture cap;
    int32_t st = 9;
    COVVDX(Field::of(ws), Field::of((out / "any.abc").string()), st);
    EXPECT_EQ(st, -1);
    std::string m = c.message;
    // The temporary path is known only at run time. Each message in the table must contain the
    // five-character placeholder, as replace throws when find returns no position.
    m.replace(m.find("<out>"), 5, out.string());
    EXPECT_TRUE(cap.has(m)) << m << "\n" << cap.text();
    EXPECT_TRUE(fs::is_empty(out)) << "the files written before the failure are removed";
  }
}

// With no BORDER there is no corner to shift by: 1500 becomes 1.500 and -2000 becomes -2.000.
// 999.000 fills all seven columns of F7.3, so it touches the number before it. The arc is given as
// 4 in the fixture, but its record starts with 1.
TEST(Covvdx, WithoutBorderCoordinatesAreOnlyDivided) {
  TempDir tmp;
  fs::path root = tmp.path();
  fs::create_directories(root);
  std::string ws = (root / "ws").string();
  vdxFixWorkspace(ws);
  ASSERT_TRUE(vdxFixCover(ws, {"LINES", {{4, {1500, 2500, 999000, -2000}}}, {}, {}, {}}));
  MessageCapture cap;
  int32_t st = 9;
  // A VDX file without an extension: the set name is empty.
  COVVDX(Field::of(ws), Field::of((root / "plain").string()), st);
  ASSERT_EQ(st, 0) << cap.text();
  // A missing border is only a warning, so it goes together with status 0.
  EXPECT_TRUE(cap.has(" Warning: Coverage " + ws + "/BORDER does not exist."));
  EXPECT_TRUE(cap.has(" File " + (root / ".BORDER").string() + " will not be created."));
  EXPECT_FALSE(fs::exists(root / ".border"));
  // The count takes five columns, then each layer name has its own line. With an empty set name
  // the file names begin with the dot.
  EXPECT_EQ(vdxFixRead((root / ".menus").string()), "    1\nlines\n");
  EXPECT_EQ(vdxFixRead((root / ".lines.l").string()),
            "    1     0   0\n"
            "     1   1    2    0    0 0.00        0.00  0.000  0.000  0.000  0.000  0.000  0.000\n"
            "        1.500  2.500999.000 -2.000\n");
  EXPECT_TRUE(cap.has(" Warning: coverage lines has no LAB file."));
}

// Both names cut to six characters give roadsm, so the second layer would overwrite the files of
// the first.
TEST(Covvdx, LayersSharingTheirFirstSixCharactersAreRefused) {
  TempDir tmp;
  fs::path root = tmp.path();
  fs::create_directories(root / "out");
  std::string ws = (root / "ws").string();
  vdxFixWorkspace(ws);
  ASSERT_TRUE(vdxFixCover(ws, {"ROADSMAIN", {{1, {0, 0, 1000, 1000}}}, {}, {}, {}}));
  ASSERT_TRUE(vdxFixCover(ws, {"ROADSMINOR", {{1, {0, 0, 2000, 2000}}}, {}, {}, {}}));
  MessageCapture cap;
  int32_t st = 9;
  COVVDX(Field::of(ws), Field::of((root / "out" / "x.set").string()), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has(" Coverages roadsmain and roadsminor would both be written to the files of layer roadsm."))
      << cap.text();
  EXPECT_TRUE(fs::is_empty(root / "out"));  // nothing half written
}

TEST(Covvdx, FailuresReportAndReturnMinusOne) {
  TempDir tmp;
  fs::path root = tmp.path();
  fs::create_directories(root / "plain");
  MessageCapture cap;
  int32_t st = 9;
  std::string plain = (root / "plain").string();
  COVVDX(Field::of(plain), Field::of((root / "x.set").string()), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has(" Cannot open workspace " + plain + "."));
  EXPECT_TRUE(cap.has("Not a workspace: it has no tablo directory")) << cap.text();

  // An arc file whose ACODE table is shorter than its arcs.
  std::string ws = (root / "ws").string();
  vdxFixWorkspace(ws);
  // Two arcs but one ACODE row: the table exists, so this is a read error and not the warning
  // given for a missing table.
  ASSERT_TRUE(vdxFixCover(ws, {"SHORT", {{1, {0, 0, 1, 1}}, {2, {1, 1, 2, 2}}}, {},
                               std::vector<VdxFixRow>{{0, 0, 1, 0, 1, 0, "ONE"}}, {}}));
  // Dropping the earlier messages keeps the next checks from matching text of the previous run.
  cap.clear();
  COVVDX(Field::of(ws), Field::of((root / "x.set").string()), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has(" Cannot read from TABLO file SHORT.ACODE.")) << cap.text();

  // A VDX directory that does not exist.
  cap.clear();
  // The workspace still holds SHORT, which fails by itself, so the message and not the -1 proves
  // that the missing directory was noticed.
  COVVDX(Field::of(ws), Field::of((root / "missing" / "x.set").string()), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has(" Cannot create file " + (root / "missing" / "set.MENUS").string() + ".")) << cap.text();
}

// Trailing blanks are dropped and case is ignored, but a leading blank counts: "VDX" padded with
// blanks matches and " VDX" does not. The match is on the whole word, so VDXX is refused too.
TEST(Vdxconvert, DirectionWordIsOneOfTwoInAnyCase) {
  struct Case {
    const char* word;
    VdxDirection way;
  } cases[] = {{"VDX", VdxDirection::ToCoverages},   {"VDX   ", VdxDirection::ToCoverages},
               {"vdx", VdxDirection::ToCoverages},   {"Vdx", VdxDirection::ToCoverages},
               {"COVER", VdxDirection::ToVdx},       {"cover", VdxDirection::ToVdx},
               {" VDX", VdxDirection::None},         {"VDXX", VdxDirection::None},
               {"BOGUS", VdxDirection::None},        {"", VdxDirection::None}};
  for (const auto& c : cases) EXPECT_EQ(vdxDirection(Field::of(c.word)), c.way) << c.word;
}

TEST(Covvdx, EveryCoverageIsWrittenBeyondAHundred) {
  TempDir tmp;
  std::string ws = tmp.file("ws");
  vdxFixWorkspace(ws);
  char name[8];
  for (int i = 0; i < 103; ++i) {
    std::snprintf(name, sizeof name, "C%03d", i);
    // The end point differs for each coverage, so a file holding another layer's arc would show:
    // for C102 the x of 102000 is written as 102.000.
    ASSERT_TRUE(vdxFixCover(ws, {name, {{1, {0, 0, 1000.0 * i, 1000}}}, {}, {}, {}}));
  }
  MessageCapture cap;
  int32_t st = 9;
  COVVDX(Field::of(ws), Field::of(tmp.file("x.set")), st);
  ASSERT_EQ(st, 0) << cap.text();
  std::string menus = vdxFixRead(tmp.file("set.menus"));
  EXPECT_EQ(menus.substr(0, 6), "  103\n");
  // The line breaks on both sides make this match a whole line of the layer list.
  EXPECT_NE(menus.find("\nc102\n"), std::string::npos);
  EXPECT_EQ(vdxFixRead(tmp.file("set.c102.l")),
            "    1     0   0\n"
            "     1   1    2    0    0 0.00        0.00  0.000  0.000  0.000  0.000  0.000  0.000\n"
            "        0.000  0.000102.000  1.000\n");
}

TEST(Covvdx, AnArcLongerThanTheReaderHoldsFailsInsteadOfBeingCut) {
  TempDir tmp;
  std::string ws = tmp.file("ws");
  vdxFixWorkspace(ws);
  std::vector<double> xy;
  // 10001 points is one more than readPoints accepts in the other direction (kMaxPoints). The
  // largest x, 10000, is written as 10.000 and fits its field, so only the length can fail.
  for (int i = 0; i < 10001; ++i) xy.insert(xy.end(), {double(i), 0.0});
  ASSERT_TRUE(vdxFixCover(ws, {"LONG", {{1, xy}}, {}, {}, {}}));
  MessageCapture cap;
  int32_t st = 9;
  COVVDX(Field::of(ws), Field::of(tmp.file("x.set")), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has(" Cannot read from coverage long.")) << cap.text();
}

TEST(Covvdx, ADamagedCodeTableFailsWhereAMissingOneIsOnlyWarned) {
  // The label texts of arcs (ACODE) and of label points (PCODE): a damaged table must not be
  // taken for a missing one, or its labels vanish from a run that reports success.
  for (const char* table : {"DAMAGED.ACODE", "DAMAGED.PCODE"}) {
    TempDir tmp;
    std::string ws = tmp.file("ws");
    vdxFixWorkspace(ws);
    std::vector<VdxFixRow> rows{{0, 0, 1, 0, 1, 0, "ONE"}};
    // The same row serves both tables, and the label point is there so that PCODE is needed as
    // well as ACODE.
    ASSERT_TRUE(vdxFixCover(ws, {"DAMAGED", {{1, {0, 0, 1000, 1000}}}, {{1, 500, 500}}, rows, rows}));
    ASSERT_TRUE(vdxFixCutTable(ws, table)) << table;
    MessageCapture cap;
    int32_t st = 9;
    COVVDX(Field::of(ws), Field::of(tmp.file("x.set")), st);
    EXPECT_EQ(st, -1) << table;
    EXPECT_TRUE(cap.has(" Cannot open TABLO file " + std::string(table) + ".")) << cap.text();
    EXPECT_FALSE(cap.has(" Warning: TABLO file " + std::string(table) + " does not exist.")) << cap.text();
    // DAMAGED is cut to six characters, hence damage in the file name. No label file may remain,
    // whichever table was cut.
    EXPECT_FALSE(fs::exists(tmp.path() / "set.damage.a")) << table;
  }
}

// Reader::layer opens the C file first and turns to the L file only when that fails, so a leftover
// C file would hide the new arcs.
TEST(Covvdx, AStaleCFileOfALayerWrittenIsRemovedAndNothingElse) {
  TempDir tmp;
  fs::path out = tmp.path() / "out";
  fs::create_directories(out);
  buildWorkspace(tmp.file("ws"));
  // An older set in the same directory: the reading direction takes a layer's ".C" before its
  // ".L", so these two (lower-cased and as named) would replace the geometry written now.
  const char* stale[] = {"abc.roadsm.c", "abc.roadsm.C", "abc.rivers.c"};
  // Files of other sets, of a layer not written, and of other kinds stay.
  const char* kept[] = {"xyz.roadsm.c", "abc.lakes.c", "abc.roadsm.cc", "abc.roadsm.c.bak", "abc.border.c"};
  for (const char* f : stale) writeLines(out / f, {"    1     0   0"});
  for (const char* f : kept) writeLines(out / f, {"keep"});
  // A directory whose name looks like a C file must survive as well.
  fs::create_directories(out / "abc.lakes.C");
  MessageCapture cap;
  int32_t st = 9;
  COVVDX(Field::of(tmp.file("ws")), Field::of((out / "any.abc").string()), st);
  ASSERT_EQ(st, 0) << cap.text();
  for (const char* f : stale) EXPECT_FALSE(fs::exists(out / f)) << f;
  // Comparing the content also shows that a kept file was not rewritten.
  for (const char* f : kept) EXPECT_EQ(fileBytes(out / f), "keep\n") << f;
  EXPECT_TRUE(fs::is_directory(out / "abc.lakes.C"));
  EXPECT_EQ(vdxFixRead((out / "abc.roadsm.l").string()), vdxFixRead(kExpected + "abc.roadsm.l"));
}

// vdxconvert VDX to coverages through gavexec: a hand-made VDX set whose control points map
// table coordinates by X = 2000 tx + 100 ty + 5000, Y = -50 tx + 1500 ty + 7000.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"
#include "tests/vdx/vdxfixture.h"

namespace fs = std::filesystem;

namespace {
// Builds one fixed-width piece of text at a time; the record writers below join several of these
// into a line. Output past 511 characters would be cut by snprintf, far above the widths used
// here.
std::string fmt(const char* f, auto... v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, v...);
  return buf;
}

// One control point: tx, ty is its place on the table and mx, my the map coordinates of the same
// place.
struct Ctl {
  double tx, ty, mx, my;
};
// The VDX header: UTM zone 17, metres, and the control points.
std::vector<std::string> header(const std::vector<Ctl>& ctl, int count) {
  // The reader goes by column, so the runs of blanks matter as much as the numbers: here the 1
  // ends in column 50 and the 0 in column 64.
  std::vector<std::string> h = {"VDX TEST SET", std::string(47, ' ') + fmt("%3d", 1) + std::string(11, ' ') + fmt("%3d", 0),
                                "", ""};
  for (int i = 0; i < 3; ++i) {
    std::string l(10, ' ');
    for (int k = 0; k < 5; ++k) l += fmt("%15.4f", 0.0);
    h.push_back(l);
  }
  h.push_back(std::string(10, ' ') + fmt("%5d", 17) + std::string(10, ' ') + fmt("%5d", 2));
  // The count is written as given, not taken from ctl.size(), so that a test can announce a number
  // of control points that differs from the number present.
  h.push_back(std::string(47, ' ') + fmt("%3d", count));
  h.insert(h.end(), {"", "", ""});
  for (const Ctl& c : ctl) {
    h.push_back(std::string(7, ' ') + fmt("%8.3f%8.3f", c.tx, c.ty) + std::string(31, ' ') + fmt("%19.8f", c.mx));
    h.push_back(std::string(54, ' ') + fmt("%19.8f", c.my));
  }
  return h;
}
// The expected map coordinates come from the same formula that gives the control points, so a
// correct affine fit must reproduce them. Table point (2,3) gives X = 4000 + 300 + 5000 = 9300
// and, by mapY, Y = -100 + 4500 + 7000 = 11400.
double mapX(double tx, double ty) { return 2000 * tx + 100 * ty + 5000; }
double mapY(double tx, double ty) { return -50 * tx + 1500 * ty + 7000; }
// The four corners of the 10 by 8 table area, which are also the corners of the border in
// writeSet. They do not lie on one line, so the fit is determined; corner (10,8) maps to
// (25800,18500).
std::vector<Ctl> control() {
  std::vector<Ctl> c;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 8}, {0, 8}})
    c.push_back({x, y, mapX(x, y), mapY(x, y)});
  return c;
}
// Lays coordinates out ten values to a line, with lead blanks before the first value of a line.
// The result has no newline at its end, and f must be a format for one double.
std::string points(const std::vector<double>& xy, const char* f, int lead) {
  std::string out, line(static_cast<std::size_t>(lead), ' ');
  for (std::size_t i = 0; i < xy.size(); ++i) {
    line += fmt(f, xy[i]);
    // The second condition keeps a list of exactly ten values, such as the border, from being
    // followed by a line of blanks only.
    if (i % 10 == 9 && i + 1 < xy.size()) out += line + "\n", line = std::string(static_cast<std::size_t>(lead), ' ');
  }
  return out + line;
}
// The line before an arc's coordinates: the id in columns 1-6 and the number of points n in 11-15.
// With label set, "LC" announces a label line after the coordinates, so the caller must add that
// line itself.
std::string arcLine(int id, int n, bool label) {
  return fmt("%6d%4d%5d%5d%5d%5.2f%s%10.2f", id, 1, n, 0, 0, 0.0, label ? "LC" : "  ", 0.0) + "  0.000  0.000  0.000  0.000  0.000  0.000";
}

// The set "in.abc": a border, layers ROADSMAIN (arcs .c and labels .a), RIVERS (.l only), LAKES (none).
void writeSet(const fs::path& dir, int count = 4) {
  // The extension of in.abc becomes the first part of the other file names, and a layer's file
  // name holds at most the first six letters of its name in lower case: ROADSMAIN is abc.roadsm.
  writeLines(dir / "in.abc", header(control(), count));
  writeLines(dir / "abc.border", {fmt("%5d", 5), points({0, 0, 10, 0, 10, 8, 0, 8, 0, 0}, "%8.3f", 0)});
  writeLines(dir / "abc.menus", {fmt("%5d", 3), "ROADSMAIN", "RIVERS", "LAKES"});
  // Three arcs, matching the 3 in the first line. Arc 5 carries a label line whose last digits run
  // straight into the text, so "31MAIN ST" must be split by column to give MAIN ST. The arc of id
  // 0 stands between two good ones to show that skipping it does not lose the place in the file.
  writeLines(dir / "abc.roadsm.c", {fmt("%5d%6d%4d", 3, 0, 0), arcLine(5, 3, true), points({1, 1, 2, 1.5, 3, 4}, "%7.3f", 6),
                               "        1.50  2.25  0.12 45.00  31MAIN ST", arcLine(0, 2, false),
                               points({0, 0, 1, 1}, "%7.3f", 6), arcLine(8, 2, false), points({4, 4, 5, 5}, "%7.3f", 6)});
  // Two labels, 11 at table point (2,3) and 12 at (7.5,0.5). The text follows the one-digit last
  // field without a blank, so the first record ends in "23LABEL ONE".
  writeLines(dir / "abc.roadsm.a", {fmt("%5d%6d%4d", 2, 0, 0), fmt("%6d%5d%6.3f%6.3f%6.2f%6.2f%2d%1d", 11, 99, 2.0, 3.0, 0.25, 90.0, 2, 3) + "LABEL ONE",
                               fmt("%6d%5d%6.3f%6.3f%6.2f%6.2f%2d%1d", 12, 98, 7.5, 0.5, 0.1, 0.0, 1, 0) + "TWO"});
  writeLines(dir / "abc.rivers.l", {fmt("%5d%6d%4d", 1, 0, 0), arcLine(3, 2, false), points({2, 2, 6, 3}, "%7.3f", 6)});
}

// An arc as the tests compare it: the id, and the points as x and y in turn, so n points give 2n
// values.
struct Arc {
  int32_t id;
  std::vector<double> xy;
};
// Reads a coverage's arcs through the library, in stored order. A coverage that does not open
// gives an empty list, and any nonzero read status ends the loop, so callers check the size before
// they index.
std::vector<Arc> arcs(const std::string& cov) {
  std::vector<Arc> out;
  int32_t h = 0, st = 0, recno = 0;
  ARCOPN(h, Field::of(cov), 1, 1, st);
  if (st != 0) return out;
  ArcRecord a;
  while (ARCRD(h, recno, a, st), st == 0) out.push_back({a.id, a.xy});
  ARCCLS(h);
  return out;
}
// The same reading loop for labels. An empty result means either no labels or no label file that
// opens; the RIVERS check accepts both.
std::vector<LabelRecord> labels(const std::string& cov) {
  std::vector<LabelRecord> out;
  int32_t h = 0, st = 0, recno = 0;
  LABOPN(h, Field::of(cov), 1, 1, st);
  if (st != 0) return out;
  LabelRecord l;
  while (LABRD(h, recno, l, st), st == 0) out.push_back(l);
  LABCLS(h);
  return out;
}
// Takes the expected points in table coordinates and maps them here, so tests can repeat the
// numbers they wrote into the set.
void expectMapped(const std::vector<double>& got, const std::vector<double>& table) {
  // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only this
  // helper; the calling test goes on and is still marked as failed.
  ASSERT_EQ(got.size(), table.size());
  for (std::size_t i = 0; i < got.size(); i += 2) {
    EXPECT_NEAR(got[i], mapX(table[i], table[i + 1]), 1e-6) << i;
    EXPECT_NEAR(got[i + 1], mapY(table[i], table[i + 1]), 1e-6) << i;
  }
}
// Rows of a code table: id and label text.
std::map<int32_t, std::string> codeRows(const std::string& cov, const char* suffix) {
  // Rows are keyed by id, so the order of records does not matter, and of two records with one id
  // the later would remain. A table that does not open gives an empty map, which fails the
  // comparisons with expected rows.
  std::map<int32_t, std::string> rows;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  // The coverage path is split into the table directory, the user and a name prefix. For ROADSM
  // the prefix forms both the table name ROADSM.ACODE and the item name ROADSM-ID.
  TBLGAV(Field::of(cov), dir, user, prefix);
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  TBLOPN(Field::of(prefix.str() + "." + suffix), dir, user, 1, h, count, reclen, st);
  if (st != 0) return rows;
  TblItem id, text;
  int32_t e = 0;
  TBLEXI(h, Field::of(prefix.str() + "-ID"), id, e);
  TBLEXI(h, Field::of("LABEL"), text, e);
  std::vector<char> buf(static_cast<std::size_t>(reclen));
  // Records are numbered from 1, so the loop includes count itself.
  for (int32_t r = 1; r <= count; ++r) {
    TBLGET(h, r, buf, st);
    double v = 0, dummy = 0;
    Chars<128> t;
    // The id is taken from the number result and the label from the text result. Both calls are
    // handed t, so the label is decoded second and t is read only after that.
    TBLDEC(buf, reclen, id, v, t, st);
    TBLDEC(buf, reclen, text, dummy, t, st);
    rows[static_cast<int32_t>(v)] = t.str();
  }
  TBLCLS(h);
  return rows;
}
// Maps the path of each regular file below dir to its contents, so comparing two snapshots finds
// files added, removed or changed. Empty directories and file times are not compared.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) m[e.path().string()] = vdxFixRead(e.path().string());
  return m;
}
}  // namespace

TEST(VdxToCoverages, BuildsTheWorkspaceInMapCoordinates) {
  TempDir d;
  writeSet(d.path());
  RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("Conversion was successful."), std::string::npos);
  // LAKES is listed in the menus but has no arc file, and RIVERS has no label file. Both must give
  // a warning while the run still ends with exit 0.
  EXPECT_NE(r.output.find(" Warning: cannot open file abc.LAKES.{C,L}."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" Warning: cannot open file abc.RIVERS.A."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Affine  X = Ax + By + C"), std::string::npos) << r.output;
  std::string ws = d.file("ws");
  int32_t e = 0;
  // Neither of these two coverages may remain in the finished workspace; CEXIST leaves 0 for one
  // that is not there.
  CEXIST(Field::of(ws + "/TRANSFORM"), e);
  EXPECT_EQ(e, 0);
  CEXIST(Field::of(ws + "/TEMPCOVER"), e);
  EXPECT_EQ(e, 0);

  auto border = arcs(ws + "/BORDER");
  ASSERT_EQ(border.size(), 1u);
  EXPECT_EQ(border[0].id, 1);
  expectMapped(border[0].xy, {0, 0, 10, 0, 10, 8, 0, 8, 0, 0});

  auto roads = arcs(ws + "/ROADSM");
  ASSERT_EQ(roads.size(), 2u);  // the arc of id 0 is skipped
  EXPECT_EQ(roads[0].id, 5);
  expectMapped(roads[0].xy, {1, 1, 2, 1.5, 3, 4});
  EXPECT_EQ(roads[1].id, 8);
  auto labs = labels(ws + "/ROADSM");
  ASSERT_EQ(labs.size(), 2u);
  EXPECT_EQ(labs[0].id, 11);
  // Label 11 was written at table point (2,3), so it must lie at map point (9300,11400).
  EXPECT_NEAR(labs[0].x, mapX(2, 3), 1e-6);
  EXPECT_NEAR(labs[0].y, mapY(2, 3), 1e-6);
  auto rivers = arcs(ws + "/RIVERS");
  ASSERT_EQ(rivers.size(), 1u);
  expectMapped(rivers[0].xy, {2, 2, 6, 3});
  EXPECT_TRUE(labels(ws + "/RIVERS").empty());

  // Code tables under the final names, and the projection of every coverage.
  EXPECT_EQ(codeRows(ws + "/ROADSM", "ACODE"), (std::map<int32_t, std::string>{{5, "MAIN ST"}, {8, ""}}));
  // ACODE rows belong to arcs and PCODE rows to labels, so the keys here are the label ids 11 and
  // 12.
  EXPECT_EQ(codeRows(ws + "/ROADSM", "PCODE"), (std::map<int32_t, std::string>{{11, "LABEL ONE"}, {12, "TWO"}}));
  for (const char* c : {"BORDER", "ROADSM", "RIVERS"}) {
    Chars<256> prj;
    int32_t st = 0;
    // PRJPTH gives the path of the coverage's projection file. Its text must name UTM, which can
    // only come from the header, since the layer files hold no projection.
    PRJPTH(Field::of(ws + "/" + c), 0, prj, st);
    EXPECT_NE(vdxFixRead(prj.str()).find("UTM"), std::string::npos) << c;
  }
}

// The new workspace keeps its tables where the workspace it is made in keeps them: here the
// SQLite file of the parent's setting, named relative to the parent's TABLO directory.
TEST(VdxToCoverages, TheNewWorkspaceTakesTheStoreSettingOfItsParent) {
  // The test looks into the database with the sqlite3 command itself, independent of the library,
  // and is skipped where that command is missing.
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlite3 is not installed";
  TempDir d;
  writeSet(d.path());
  fs::create_directories(d.path() / "tablo");
  std::ofstream(d.path() / "tablo" / "gavdb.cfg") << "database=db.sqlite\n";
  RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path(),
                        {{"GAV_DBSERVER", std::string(GAV_BINARY_DIR) + "/bin/dbserver"}});
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string db = (d.path() / "tablo" / "db.sqlite").string();
  // The setting must carry the full path. The bare db.sqlite of the parent, read relative to
  // ws/tablo, would name a different file.
  EXPECT_NE(vdxFixRead(d.file("ws") + "/tablo/gavdb.cfg").find("database=" + db + "\n"), std::string::npos);
  std::string out;
  // Error output is joined to the result, so a failed query shows its reason in the messages of
  // the checks below.
  if (FILE* p = popen(("sqlite3 '" + db + "' \"select name from sqlite_master where name like 'ROADSM.%' order by 1\" 2>&1").c_str(),
                      "r")) {
    char b[256];
    while (std::fgets(b, sizeof b, p)) out += b;
    pclose(p);
  }
  EXPECT_NE(out.find("ROADSM.ACODE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ROADSM.PCODE\n"), std::string::npos) << out;
}

TEST(VdxToCoverages, ASecondRunIsRefusedAndLeavesTheWorkspace) {
  TempDir d;
  writeSet(d.path());
  ASSERT_EQ(gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path()).exit, 0);
  // Taken after the first run has succeeded; the refused second run must leave the same files with
  // the same contents.
  auto before = snapshot(d.path() / "ws");
  RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find(" Cannot create workspace ws."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ERRORS during conversion."), std::string::npos);
  EXPECT_EQ(snapshot(d.path() / "ws"), before);
}

// Two runs making one new workspace, started together again and again: one makes it whole, the
// other is refused with the reason and leaves it alone.
TEST(VdxToCoverages, TwoRunsMakingOneWorkspaceOneWinsTheOtherSaysWhy) {
  TempDir d;
  writeSet(d.path());
  std::string both;
  // Each run goes into a background subshell with a session of its own, and leaves its output in
  // a.out or b.out and its exit code in a.rc or b.rc.
  for (const char* s : {"a", "b"})
    both += std::string("('") + binPath("gavexec") + "' --session s" + s + " vdxconvert VDX in.abc ws > " + s +
            ".out 2>&1; echo $? > " + s + ".rc) & ";
  // Without the wait the shell could end before the runs do, and the files would be read too
  // early. A plain wait returns 0 whatever the runs return, which is why their exit codes go
  // through the .rc files.
  both += "wait";
  for (int round = 0; round < 12; ++round) {
    // Each round must start without the workspace, or both runs would be refused.
    fs::remove_all(d.path() / "ws");
    RunResult ran = runProgram("/bin/sh", {"-c", both}, d.path());
    ASSERT_EQ(ran.exit, 0) << ran.output;
    std::map<std::string, std::string> rc, out;
    for (const char* s : {"a", "b"}) rc[s] = vdxFixRead(d.file(std::string(s) + ".rc")), out[s] = vdxFixRead(d.file(std::string(s) + ".out"));
    // The inequality holds when exactly one run ended with 0; two winners and two losers both fail
    // it. The newline belongs to the compared text because echo writes it.
    ASSERT_TRUE((rc["a"] == "0\n") != (rc["b"] == "0\n")) << "round " << round << "\n" << out["a"] << "\n" << out["b"];
    std::string loser = rc["a"] == "0\n" ? "b" : "a";
    EXPECT_EQ(rc[loser], "1\n");
    EXPECT_NE(out[loser].find(" Cannot create workspace ws."), std::string::npos) << out[loser];
    // Which reason appears depends on timing: the loser arrives either while the other run is
    // still building the workspace or after it is complete.
    EXPECT_TRUE(has(out[loser], " Workspace ws is being made by another run (process ") ||
                has(out[loser], " ws already exists; the workspace is built only under a new name."))
        << out[loser];
    EXPECT_TRUE(out[loser].ends_with("ERRORS during conversion.\n")) << out[loser];
    std::string ws = d.file("ws");
    // The winner's workspace is read after both runs have ended, so a loser that cleaned up files
    // not its own would show here.
    ASSERT_EQ(arcs(ws + "/ROADSM").size(), 2u) << "round " << round;
    EXPECT_EQ(codeRows(ws + "/ROADSM", "PCODE"), (std::map<int32_t, std::string>{{11, "LABEL ONE"}, {12, "TWO"}}));
    EXPECT_EQ(arcs(ws + "/RIVERS").size(), 1u);
  }
}

TEST(VdxToCoverages, AFailedRunDeletesOnlyTheWorkspaceItMade) {
  TempDir d;
  writeSet(d.path());
  // A damaged third arc after the arc of id 8: LASTR names the last arc read.
  writeLines(d.path() / "abc.roadsm.c", {fmt("%5d%6d%4d", 3, 0, 0), arcLine(5, 2, false), points({1, 1, 2, 2}, "%7.3f", 6),
                                    arcLine(8, 2, false), points({1, 1, 2, 2}, "%7.3f", 6), "   xx9"});
  RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find(" Error during reading C-file. (LASTR=8)"), std::string::npos) << r.output;
  EXPECT_TRUE(r.output.ends_with("ERRORS during conversion.\n")) << r.output;
  EXPECT_FALSE(fs::exists(d.path() / "ws"));
  // A directory that was there before the run is kept, with what it held.
  fs::create_directory(d.path() / "mine");
  // The run is refused here although mine holds no coverage: an existing directory is enough, and
  // its file must survive the clean-up of the failed run.
  writeLines(d.path() / "mine" / "notes.txt", {"keep"});
  r = gavexec({"vdxconvert", "VDX", "in.abc", "mine"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_EQ(vdxFixRead(d.file("mine/notes.txt")), "keep\n");
  // Header failures come before any workspace is made.
  for (const char* f : {"abc.border", "in.abc"}) {
    // Removed files are not put back, so the second pass has neither the border nor in.abc. The
    // check after the loop sees the output of that last pass.
    fs::remove(d.path() / f);
    r = gavexec({"vdxconvert", "VDX", "in.abc", "ws2"}, d.path());
    EXPECT_EQ(r.exit, 1);
    EXPECT_FALSE(fs::exists(d.path() / "ws2"));
  }
  EXPECT_NE(r.output.find(" Cannot open VDX-file."), std::string::npos) << r.output;
}

TEST(VdxToCoverages, RoundTripKeepsArcsAndLabels) {
  TempDir d;
  std::string ws = d.file("ws");
  vdxFixWorkspace(ws);
  // The border runs from (1000,2000) to (11000,9000). At 1000 map units to a table unit it is 10
  // by 7 on the table, which gives the corners used for the header below.
  ASSERT_TRUE(vdxFixCover(ws, {"BORDER", {{1, {1000, 2000, 11000, 2000, 11000, 9000, 1000, 9000, 1000, 2000}}}, {}, {}, {}}));
  ASSERT_TRUE(vdxFixCover(ws, {"ROADS",
                               {{7, {1500, 2500, 2500, 3500, 9500.5, 2000}}, {9, {1000, 2000, 2000, 2000, 3000, 8000}}},
                               {{11, 1500, 2600}, {12, 3000, 8800}},
                               std::vector<VdxFixRow>{{1.5, 2.25, 0.12, 45, 3, 1, "MAIN ST"}, {0, 0, 0, 0, 0, 0, ""}},
                               std::vector<VdxFixRow>{{0.5, 0.6, 0.25, 90, 2, 3, "LABEL ONE"}, {2, 1.98, 0.1, 0, 1, 0, "TWO"}}}));
  fs::create_directories(d.path() / "vdx");
  RunResult r = gavexec({"vdxconvert", "COVER", "ws", "vdx/set.abc"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  // The header: table (t) to map (1000 t + lower-left corner of the border).
  std::vector<Ctl> ctl;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 7}, {0, 7}})
    ctl.push_back({x, y, 1000 * x + 1000, 1000 * y + 2000});
  // The header is written here by the test, under the name that the run back to coverages is
  // given. It undoes the scaling of the first run, so the coordinates should return to where they
  // were.
  writeLines(d.path() / "vdx" / "set.abc", header(ctl, 4));
  r = gavexec({"vdxconvert", "VDX", "vdx/set.abc", "back"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  for (const char* c : {"BORDER", "ROADS"}) {
    auto a = arcs(ws + "/" + c), b = arcs(d.file("back") + "/" + c);
    ASSERT_EQ(a.size(), b.size()) << c;
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].xy.size(), b[i].xy.size());
      // The arc file keeps three decimals, and 0.001 on the table is 1 map unit, so rounding moves
      // a value by up to 0.5. The value 9500.5 becomes 8.5005 on the table and returns as 9500 or
      // 9501. The extra 0.001 allows for floating-point error.
      for (std::size_t k = 0; k < a[i].xy.size(); ++k) EXPECT_NEAR(a[i].xy[k], b[i].xy[k], 0.501) << c << i;
    }
  }
  auto la = labels(ws + "/ROADS"), lb = labels(d.file("back") + "/ROADS");
  ASSERT_EQ(la.size(), lb.size());
  for (std::size_t i = 0; i < la.size(); ++i) {
    EXPECT_NEAR(la[i].x, lb[i].x, 0.501);
    EXPECT_NEAR(la[i].y, lb[i].y, 0.501);
  }
  // The source arcs are given with 7 and 9, but the rows that come back are keyed 1 and 2. That is
  // why the loops above pair arcs by position and compare coordinates only.
  EXPECT_EQ(codeRows(d.file("back") + "/ROADS", "ACODE"), (std::map<int32_t, std::string>{{1, "MAIN ST"}, {2, ""}}));
}

TEST(VdxToCoverages, AFailedTransformEndsWithErrorAndRemovesTheWorkspace) {
  TempDir d;
  writeSet(d.path());
  // Control points on one line: no affine transformation can be fitted.
  std::vector<Ctl> ctl = {{0, 0, 0, 0}, {1, 1, 2, 3}, {2, 2, 4, 6}, {3, 3, 6, 9}};
  // Replaces the header from writeSet while the layer files stay good, so the fit is the only step
  // with a reason to fail. Points on the line tx = ty say nothing about the map away from that
  // line.
  writeLines(d.path() / "in.abc", header(ctl, 4));
  RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path());
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find("Cannot determine transformation from the geometry of the given tics"), std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(d.path() / "ws"));
}

TEST(VdxToCoverages, ControlPointCounts) {
  // A count of 3 still reads four control points: every coverage gets four tics.
  {
    TempDir d;
    // Only the announced count changes to 3; header still receives the four points of control().
    writeSet(d.path(), 3);
    RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path());
    ASSERT_EQ(r.exit, 0) << r.output;
    int32_t h = 0, st = 0, n = 0;
    TICOPN(h, Field::of(d.file("ws/ROADSM")), 1, 1, st);
    ASSERT_EQ(st, 0);
    TICREC(h, n);
    TICCLS(h);
    EXPECT_EQ(n, 4);
  }
  // More control points than the reader holds is a reading error, before any workspace.
  {
    TempDir d;
    writeSet(d.path());
    std::vector<Ctl> many;
    // Spreads the points over a grid seven wide, using whole-number division for the row: i = 50
    // gives (1,7). They all fit the mapping exactly, so their number is the only thing wrong.
    for (int i = 0; i < 51; ++i) many.push_back({double(i % 7), double(i / 7), mapX(i % 7, i / 7), mapY(i % 7, i / 7)});
    writeLines(d.path() / "in.abc", header(many, 51));
    RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path());
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_NE(r.output.find(" Error during reading VDX-file."), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(d.path() / "ws"));
  }
}

TEST(VdxToCoverages, LayerNamesCannotLeaveTheWorkspace) {
  TempDir d;
  writeSet(d.path());
  // Seen from ws, the first name leads to a sibling directory and the second is an absolute path.
  // The valid RIVERS comes last, to show that the run goes on after skipping the others.
  writeLines(d.path() / "abc.menus", {fmt("%5d", 3), "../out", "/tmp/x", "RIVERS"});
  RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find(" Warning: layer name ../out is not a coverage name; the layer is skipped."), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find(" Warning: layer name /tmp/x is not a coverage name; the layer is skipped."), std::string::npos);
  EXPECT_FALSE(fs::exists(d.path() / "out"));
  EXPECT_EQ(arcs(d.file("ws/RIVERS")).size(), 1u);
}

// One damaged file of the set, the lines that replace it, and the message the run must give.
TEST(VdxToCoverages, CutRecordsAreReadingErrorsNotZeros) {
  // A record cut short must not read as blank-padded zeros or as a field without its point.
  struct Case {
    const char* file;
    std::vector<std::string> lines;
    const char* message;
  };
  const std::string arc2 = arcLine(8, 2, false);
  // The border announces 5 points but holds four values. The first arc file ends in "  2", a
  // seven-wide field cut before its point, and the second lacks its fourth value. The label's y is
  // cut to " 3". LASTR is 0 because no record was read whole before the damage.
  std::vector<Case> cases = {
      {"abc.border", {fmt("%5d", 5), "   0.000   0.000  10.000   0.000"}, " Error during reading BORDER-file."},
      {"abc.roadsm.c", {fmt("%5d%6d%4d", 1, 0, 0), arc2, "        1.000  1.000  2.000  2"},
       " Error during reading C-file. (LASTR=0)"},
      {"abc.roadsm.c", {fmt("%5d%6d%4d", 1, 0, 0), arc2, "        1.000  1.000  2.000"},
       " Error during reading C-file. (LASTR=0)"},
      {"abc.roadsm.a", {fmt("%5d%6d%4d", 1, 0, 0), "    11   99 2.000 3"}, " Error during reading A-file. (LASTR=0)"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that each run meets a single damaged file.
    TempDir d;
    writeSet(d.path());
    writeLines(d.path() / c.file, c.lines);
    RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path());
    EXPECT_EQ(r.exit, 1) << c.file << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(d.path() / "ws"));
  }
  // A last value written left-justified with its point is a whole value.
  TempDir d;
  writeSet(d.path());
  // The last field has five of its seven characters, as short as a cut one, but its point is
  // there, so it reads as 3.5. Table point (6,3.5) then maps to (17350,11950).
  writeLines(d.path() / "abc.rivers.l", {fmt("%5d%6d%4d", 1, 0, 0), arcLine(3, 2, false), "        2.000  2.000  6.000  3.5"});
  RunResult r = gavexec({"vdxconvert", "VDX", "in.abc", "ws"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  auto rivers = arcs(d.file("ws/RIVERS"));
  ASSERT_EQ(rivers.size(), 1u);
  expectMapped(rivers[0].xy, {2, 2, 6, 3.5});
}

// A workspace-wide run on many layers (the benchmark bench/manycovers runs 440): one coverage per
// layer with its arcs, labels and code tables, exactly the tables of those coverages in the
// TABLO directory, and the way back writes every layer again.
TEST(VdxToCoverages, ManyLayersMakeOneCoverageEachAndGoBack) {
  TempDir d;
  const int n = 30;
  ASSERT_TRUE(vdxFixLayerSet(d.path().string(), n));
  RunResult r = gavexec({"vdxconvert", "VDX", "many.abc", "ws"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(hasLine(r.output, "Conversion was successful.")) << r.output;
  std::string ws = d.file("ws");
  // The list is compared in order, so the names are added in alphabetical order; the zero-padded
  // numbers keep L0002 before L0010. BORDER has no code tables, which makes 2 + 30 * 4 = 122
  // names.
  std::vector<std::string> want = {"BORDER.BND", "BORDER.TIC"};
  for (int i = 1; i <= n; ++i)
    for (const char* s : {"ACODE", "BND", "PCODE", "TIC"}) want.push_back(fmt("L%04d.%s", i, s));
  bool ok = false;
  EXPECT_EQ(gvTableList(ws + "/tablo", &ok), want);
  EXPECT_TRUE(ok);
  // Samples the first two layers, the middle one and the last: 1, 2, 15 and 30.
  for (int i : {1, 2, n / 2, n}) {
    std::string cov = ws + "/" + fmt("L%04d", i);
    // Each layer's coordinates follow from its number, at 1000 map units to a table unit. Layer 15
    // has x = 6.5: its first arc starts at X 6500, its second arc's second point has Y 3750, and
    // its second label has Y 3250.
    double x = (i % 9) + 0.5;
    auto a = arcs(cov);
    ASSERT_EQ(a.size(), 2u) << i;
    EXPECT_EQ(a[0].id, 2 * i);
    EXPECT_EQ(a[1].id, 2 * i + 1);
    EXPECT_NEAR(a[0].xy[0], 1000 * x, 1e-6) << i;
    EXPECT_NEAR(a[1].xy[3], 1000 * (x / 2 + 0.5), 1e-6) << i;
    auto l = labels(cov);
    ASSERT_EQ(l.size(), 2u) << i;
    EXPECT_EQ(l[1].id, 3 * i + 1);
    EXPECT_NEAR(l[1].y, 1000 * (x / 2), 1e-6) << i;
    // Ids also follow from the layer number, so a row that strayed into another layer's table
    // shows up: layer 15 has arcs 30 and 31 and labels 45 and 46.
    EXPECT_EQ(codeRows(cov, "ACODE"), (std::map<int32_t, std::string>{{2 * i, fmt("ROAD %d", i)}, {2 * i + 1, fmt("LANE %d", i)}}));
    EXPECT_EQ(codeRows(cov, "PCODE"), (std::map<int32_t, std::string>{{3 * i, fmt("TOWN %d", i)}, {3 * i + 1, fmt("HILL %d", i)}}));
  }
  fs::create_directories(d.path() / "back");
  r = gavexec({"vdxconvert", "COVER", "ws", "back/many.abc"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string menus = vdxFixRead(d.file("back/abc.menus"));
  for (int i = 1; i <= n; ++i) {
    // The way back writes layer names in lower case, so L0001 is looked for as l0001.
    EXPECT_NE(menus.find(fmt("l%04d", i)), std::string::npos) << i;
    // Each layer must have both its arc file and its label file again; only their presence is
    // checked here, as RoundTripKeepsArcsAndLabels compares contents.
    for (const char* ext : {"l", "a"})
      EXPECT_TRUE(fs::exists(d.path() / "back" / fmt("abc.l%04d.%s", i, ext))) << i << ext;
  }
}

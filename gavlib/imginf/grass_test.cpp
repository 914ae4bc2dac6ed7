/*
 * Checks the reading of GRASS maps and the reading and writing of their colour tables. Most tests
 * write small header, range and colour files under a temporary location, point the library at it
 * with grassSetPrefix, and compare what the readers return. That prefix is shared state: lookups
 * by map and mapset name depend on the last one set. The final test has GRASS itself make a
 * location, compares the results with its own tools, and is skipped when GRASS isn't installed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
// A map of 10 rows and 5 columns: 100 units north to south and 50 east to west, in cells of 10.
const std::vector<std::string> kHeader = {"proj: 0", "zone: 0", "north: 100", "south: 0", "east: 50", "west: 0",
                                          "cols: 5", "rows: 10", "e-w resol: 10", "n-s resol: 10", "format: 1",
                                          "compressed: 0"};
// Makes the directories above the file first, so that a test can name any path in a new location.
void put(const fs::path& p, const std::vector<std::string>& lines) {
  fs::create_directories(p.parent_path());
  writeLines(p, lines);
}
// A colour as looked up; set is 0 for a category without a colour, and the tests compare it along
// with the three values.
struct Rgb { int r, g, b, set; bool operator==(const Rgb&) const = default; };
// Looks up a single category by passing spans of length 1 over local variables.
Rgb look(GrassColors& t, int32_t c) {
  unsigned char r, g, b, s;
  grassLookupColors(std::span(&c, 1), std::span(&r, 1), std::span(&g, 1), std::span(&b, 1), std::span(&s, 1), 1, t);
  return {r, g, b, s};
}
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << c.r << "," << c.g << "," << c.b << "/" << c.set; }
}  // namespace

// Covers splitting a path into prefix, mapset and name, then reclass tables, ranges and cell
// headers, with broken variants of each.
TEST(GrassMaps, SplitReclassAndRange) {
  std::string prefix, name, mapset;
  ASSERT_EQ(grassSplitMapName("/data/loc/m1/cell/soils", prefix, name, mapset), 0);
  EXPECT_EQ(prefix, "/data/loc");
  EXPECT_EQ(mapset, "m1");
  EXPECT_EQ(name, "soils");
  // Only a path through a "cell" directory can be split; "cellhd" in its place, or a bare name, is
  // refused.
  EXPECT_EQ(grassSplitMapName("/data/loc/m1/cellhd/soils", prefix, name, mapset), -1);
  EXPECT_EQ(grassSplitMapName("soils", prefix, name, mapset), -1);

  TempDir t;
  fs::path loc = t.path() / "loc";
  put(loc / "m1/cellhd/soils", kHeader);
  put(loc / "m1/cell/soils", {"x"});
  // "#5" gives the first category, so the three lines after it belong to categories 5, 6 and 7,
  // which is why min is 5, num 3 and max 7.
  put(loc / "m1/cellhd/rs", {"reclass", "name: soils", "mapset: m1", "#5", "1", "1", "2"});
  // A reclass of a reclass, refused by grassGetCellhd below.
  put(loc / "m1/cellhd/rrs", {"reclass", "mapset: m1", "name: rs"});
  put(loc / "m1/cellhd/badtable", {"reclass", "name: soils", "mapset: m1", "1", "x"});
  put(loc / "m1/cellhd/longname", {"reclass", "name: " + std::string(30, 'n'), "mapset: m1"});
  put(loc / "m1/cell_misc/soils/range", {"-3 -1 0 7"});
  grassSetPrefix(loc.c_str());

  GrassReclass r;
  EXPECT_EQ(grassReadReclass("rs", "m1", r), 1);
  EXPECT_EQ(r.type, 1);
  EXPECT_STREQ(r.name, "soils");
  EXPECT_EQ(r.min, 5);
  EXPECT_EQ(r.num, 3);
  EXPECT_EQ(r.max, 7);
  EXPECT_EQ(r.table, (std::vector<int32_t>{1, 1, 2}));
  grassFreeReclass(r);
  EXPECT_EQ(r.num, 0);
  // The three results differ: 1 for a reclass, 0 for an ordinary map and -1 for a missing or
  // malformed header.
  EXPECT_EQ(grassReadReclass("soils", "m1", r), 0);
  EXPECT_EQ(grassReadReclass("absent", "m1", r), -1);
  EXPECT_EQ(grassReadReclass("longname", "m1", r), -1);
  {
    MessageCapture cap;
    EXPECT_EQ(grassReadReclass("badtable", "m1", r), -1);
    EXPECT_TRUE(cap.has("Illegal reclass format in cell header for [badtable in m1]"));
  }

  GrassRange range;
  EXPECT_EQ(grassReadRange("soils", "m1", range), 1);
  EXPECT_EQ(range.nmin, -3);
  EXPECT_EQ(range.nmax, -1);
  // The file's third number is 0, which doesn't count as a positive minimum, so the single
  // positive value 7 serves as both ends.
  EXPECT_EQ(range.pmin, 7);
  EXPECT_EQ(range.pmax, 7);
  EXPECT_EQ(grassReadRange("rs", "m1", range), 0);

  GrassCellHeader h;
  // The header returned for a reclass is that of the map it refers to, here the 10 rows of soils.
  EXPECT_EQ(grassGetCellhd("rs", "m1", h), 1);
  EXPECT_EQ(h.rows, 10);
  EXPECT_EQ(h.format, 1);
  struct { const char* map; const char* reason; } bad[] = {{"rrs", "illegal reclass"}, {"absent", "missing"}};
  for (auto& b : bad) {
    MessageCapture cap;
    EXPECT_EQ(grassGetCellhd(b.map, "m1", h), -1);
    EXPECT_TRUE(cap.has(std::string("cell header for [") + b.map + "] in mapset [m1] " + b.reason)) << cap.text();
  }
  // With the prefix emptied, reading by path has to work it out from the path and leave it set.
  grassSetPrefix("");
  EXPECT_EQ(grassReadCellhdByPath((loc / "m1/cell/soils").c_str(), h), 1);
  EXPECT_EQ(grassPrefix(), loc.string());
  MessageCapture cap;
  EXPECT_EQ(grassReadCellhdByPath("soils", h), -1);
  EXPECT_TRUE(cap.has("Invalid format for GRASS name"));
}

// Goes through the colour rules, their invert and shift options, the secondary table, overlapping
// rules and the older format.
TEST(GrassColours, RulesLookupsAndFormats) {
  TempDir t;
  fs::path loc = t.path() / "loc";
  grassSetPrefix(loc.c_str());
  put(loc / "m/colr/a", {"% 1 10", "1:255:0:0 10:0:0:255"});
  GrassColors c;
  ASSERT_EQ(grassReadColors("a", "m", c), 1);
  EXPECT_EQ(c.version, 0);
  // Category 4 lies 3/9 of the way from 1 to 10, so red falls from 255 to 170 and blue rises to
  // 85. Category 11 is outside the range and comes back white and unset.
  EXPECT_EQ(look(c, 4), (Rgb{170, 0, 85, 1}));
  EXPECT_EQ(look(c, 11), (Rgb{255, 255, 255, 0}));

  put(loc / "m/colr/inv", {"% 1 10", "invert", "1:255:0:0 10:0:0:255"});
  ASSERT_EQ(grassReadColors("inv", "m", c), 1);
  GrassColors plain;
  grassReadColors("a", "m", plain);
  // Inverting mirrors the range, so 2 reads as 1 + 10 - 2 = 9.
  EXPECT_EQ(look(c, 2), look(plain, 9));

  // Shifts wrap categories around the range: 3 shifted by 2 reads as 5; shifts far larger
  // than the range add up within 32 bits and still wrap at once.
  put(loc / "m/colr/sh", {"% 1 10", "shift:2", "1:255:0:0 10:0:0:255"});
  ASSERT_EQ(grassReadColors("sh", "m", c), 1);
  EXPECT_EQ(look(c, 3), look(plain, 5));
  // 9 + 2 is 11, one past the end, and wraps to 1.
  EXPECT_EQ(look(c, 9), look(plain, 1));
  put(loc / "m/colr/huge", {"% 1 10", "shift:2000000000", "shift: 2000000000", "1:255:0:0 10:0:0:255"});
  ASSERT_EQ(grassReadColors("huge", "m", c), 1);
  // The two shifts add up to 4000000000, which is held at the largest 32-bit value; its remainder
  // by 10 is 7, so category 1 reads as 8.
  EXPECT_EQ(c.shift, INT32_MAX);
  EXPECT_EQ(look(c, 1), look(plain, 1 + int((int64_t(INT32_MAX)) % 10)));

  // The secondary table of the map's own mapset wins over "colr".
  put(loc / "m/colr2/m/a", {"%", "1:9:9:9 10:9:9:9"});
  ASSERT_EQ(grassReadColors("a", "m", c), 1);
  EXPECT_EQ(look(c, 4), (Rgb{9, 9, 9, 1}));
  // A missing table gives 0, and an empty file gives -1.
  EXPECT_EQ(grassReadColors("none", "m", c), 0);
  put(loc / "m/colr/empty", {});
  EXPECT_EQ(grassReadColors("empty", "m", c), -1);

  // Overlapping rules: the newer decides; a rule covering both removes them.
  GrassColors r;
  grassAddColorRule(1, 0, 0, 0, 10, 90, 90, 90, r.fixed, 0, r.cmin, r.cmax);
  grassAddColorRule(3, 200, 0, 0, 5, 200, 0, 0, r.fixed, 0, r.cmin, r.cmax);
  EXPECT_EQ(look(r, 4), (Rgb{200, 0, 0, 1}));
  // Category 6 lies outside the newer rule, so the older one still answers: 5/9 of 90 is 50.
  EXPECT_EQ(look(r, 6), (Rgb{50, 50, 50, 1}));
  EXPECT_EQ(r.fixed.rules.size(), 2u);
  grassAddColorRule(1, 1, 1, 1, 10, 1, 1, 1, r.fixed, 0, r.cmin, r.cmax);
  EXPECT_EQ(r.fixed.rules.size(), 1u);
  EXPECT_EQ(r.cmin, 1);
  EXPECT_EQ(r.cmax, 10);

  // The older format: "#1", then category 0, 1, 2.
  put(loc / "m/colr/old", {"#1", "0 0 0", "255", "10 20"});
  ASSERT_EQ(grassReadColors("old", "m", c), 1);
  EXPECT_EQ(c.version, -1);
  EXPECT_EQ(look(c, 0), (Rgb{0, 0, 0, 1}));
  EXPECT_EQ(look(c, 1), (Rgb{255, 255, 255, 1}));
  // A line with fewer than three numbers repeats its last one: "255" is white and "10 20" is 10,
  // 20, 20.
  EXPECT_EQ(look(c, 2), (Rgb{10, 20, 20, 1}));
  put(loc / "m/colr/oldbad", {"#", "1 2 3"});
  EXPECT_EQ(grassReadColors("oldbad", "m", c), -1);
  put(loc / "m/colr/frac", {"title", "0 0 0", "0.5 1.0 0.25"});
  ASSERT_EQ(grassReadColors("frac", "m", c), 1);
  // Fractions are scaled by 255 and rounded: 0.5 gives 128 and 0.25 gives 64.
  EXPECT_EQ(look(c, 1), (Rgb{128, 255, 64, 1}));
  put(loc / "m/colr/far", {"#2147483647", "0", "1", "2"});  // the third category would pass 2^31
  EXPECT_EQ(grassReadColors("far", "m", c), -1);
  put(loc / "m/colr/huge", {"title", "0 0 0", "1e30 -5 nan"});
  ASSERT_EQ(grassReadColors("huge", "m", c), 1);
  // Values out of range are brought to the nearest end, and nan becomes 0.
  EXPECT_EQ(look(c, 1), (Rgb{255, 0, 0, 1}));

  // Older-format categories inserted downwards keep their colours.
  GrassColorSet s;
  grassInsertColor(300, 1, 2, 3, s);
  grassInsertColor(10, 4, 5, 6, s);
  grassInsertColor(700, 7, 8, 9, s);
  EXPECT_EQ(s.min, 10);
  EXPECT_EQ(s.max, 700);
  // The arrays start at the lowest category, 10, so 300 is at index 290 and 700 at 690. Categories
  // in the gaps stay unset.
  EXPECT_EQ(s.red[290], 1);
  EXPECT_EQ(s.blu[690], 9);
  EXPECT_EQ(s.set[100], 0);
}

TEST(GrassColours, Writer) {
  TempDir t;
  fs::path loc = t.path() / "loc";
  grassSetPrefix(loc.c_str());
  fs::create_directories(loc / "m/colr");
  // The lowest category takes index 1, the next one index 2, and so on; the value at index 0
  // appears in none of the files expected below.
  const unsigned char red[] = {0, 10, 20, 30}, grn[] = {0, 11, 20, 31}, blu[] = {0, 12, 20, 32};
  ::unsetenv("FORCE_GRASS3_COLORS");
  ASSERT_EQ(grassWriteColors("z", "m", red, grn, blu, 0, 2), 1);
  // Equal components are written once, as in "1:20". Category 0 gets its colour but stays out of
  // the range line, which starts at 1.
  EXPECT_EQ(fileBytes(loc / "m/colr/z"), "% 1 2\n0:10:11:12\n1:20\n2:30:31:32\n");
  ASSERT_EQ(grassWriteColors("f", "m", red, grn, blu, 5, 7), 1);
  // When the range starts above 0, category 0 is written as the grey 170.
  EXPECT_EQ(fileBytes(loc / "m/colr/f"), "% 5 7\n0:170\n5:10:11:12\n6:20\n7:30:31:32\n");
  GrassColors c;
  ASSERT_EQ(grassReadColors("f", "m", c), 1);
  EXPECT_EQ(look(c, 0), (Rgb{170, 170, 170, 1}));
  EXPECT_EQ(look(c, 7), (Rgb{30, 31, 32, 1}));

  ::setenv("FORCE_GRASS3_COLORS", "1", 1);
  ASSERT_EQ(grassWriteColors("o", "m", red, grn, blu, 5, 7), 1);
  ::unsetenv("FORCE_GRASS3_COLORS");
  EXPECT_EQ(fileBytes(loc / "m/colr/o"), "#5 first color\n170 170 170\n10 11 12\n20\n30 31 32\n");
  ASSERT_EQ(grassReadColors("o", "m", c), 1);
  EXPECT_EQ(look(c, 6), (Rgb{20, 20, 20, 1}));
  // The mapset has no directory here, so the file can't be created.
  EXPECT_EQ(grassWriteColors("x", "nomapset", red, grn, blu, 5, 7), -1);
  EXPECT_EQ(grassWriteColors("x", "m", red, grn, blu, 5, 9), -1);  // palette too short
}

namespace {
bool haveGrass() { return std::system("command -v grass >/dev/null 2>&1") == 0; }
int grass(const fs::path& mapset, const std::string& cmd) {
  return std::system(("grass " + mapset.string() + " --exec " + cmd + " >/dev/null 2>&1").c_str());
}
// Returns what the command prints, without its error output; the text is empty if the command
// can't be started.
std::string grassOut(const fs::path& mapset, const std::string& cmd) {
  std::string out;
  if (std::FILE* p = ::popen(("grass " + mapset.string() + " --exec " + cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}
}  // namespace

// Compares the readers with GRASS on a map that it made itself, then lets GRASS read a colour
// table written by grassWriteColors.
TEST(GrassMaps, LocationMadeByGrass) {
  if (!haveGrass()) GTEST_SKIP() << "grass-core (grass) is not installed";
  TempDir t;
  fs::path loc = t.path() / "db/loc", perm = loc / "PERMANENT";
  ASSERT_EQ(std::system(("grass -c XY -e " + loc.string() + " >/dev/null 2>&1").c_str()), 0);
  // 120 units north to south and 45 east to west in cells of 5 make 24 rows and 9 columns, so the
  // map of row numbers holds 1 to 24.
  ASSERT_EQ(grass(perm, "g.region n=100 s=-20 e=50 w=5 res=5"), 0);
  ASSERT_EQ(grass(perm, "r.mapcalc 'expression=m=row()'"), 0);
  writeLines(t.file("reclass.txt"), {"1 = 1 one", "2 thru 24 = 2 rest"});
  ASSERT_EQ(grass(perm, "r.reclass input=m output=rm rules=" + t.file("reclass.txt")), 0);
  writeLines(t.file("colours.txt"), {"1 255:0:0", "24 0:0:255"});
  ASSERT_EQ(grass(perm, "r.colors map=m rules=" + t.file("colours.txt")), 0);

  // The map through identification, then its header against r.info.
  ::setenv("GISDBASE", (t.path() / "db").c_str(), 1);
  std::string path;
  int32_t type = 0;
  EXPECT_EQ(imgIdentifyName("loc:PERMANENT:m", path, type), 1);
  ::unsetenv("GISDBASE");
  EXPECT_EQ(type, 4);
  std::map<std::string, std::string> info;
  std::istringstream in(grassOut(perm, "r.info -g m"));
  for (std::string line; std::getline(in, line);)
    if (auto eq = line.find('='); eq != std::string::npos) info[line.substr(0, eq)] = line.substr(eq + 1);
  GrassCellHeader h;
  ASSERT_EQ(grassReadCellhdByPath(path.c_str(), h), 1);
  EXPECT_EQ(h.rows, std::stoi(info["rows"]));
  EXPECT_EQ(h.cols, std::stoi(info["cols"]));
  EXPECT_DOUBLE_EQ(h.north, std::stod(info["north"]));
  EXPECT_DOUBLE_EQ(h.south, std::stod(info["south"]));
  EXPECT_DOUBLE_EQ(h.east, std::stod(info["east"]));
  EXPECT_DOUBLE_EQ(h.west, std::stod(info["west"]));

  GrassCellHeader rh;
  ASSERT_EQ(grassGetCellhd("rm", "PERMANENT", rh), 1);
  EXPECT_EQ(rh.rows, h.rows);
  writeLines(perm / "cellhd/rrm", {"reclass", "name: rm", "mapset: PERMANENT"});
  MessageCapture cap;
  EXPECT_EQ(grassGetCellhd("rrm", "PERMANENT", rh), -1);
  EXPECT_TRUE(cap.has("illegal reclass"));

  GrassRange range;
  ASSERT_EQ(grassReadRange("m", "PERMANENT", range), 1);
  EXPECT_EQ(range.pmin, 1);
  EXPECT_EQ(range.pmax, 24);

  // Colours: the rule ends as r.colors.out lists them, and the interpolation between.
  GrassColors c;
  ASSERT_EQ(grassReadColors("m", "PERMANENT", c), 1);
  std::istringstream listed(grassOut(perm, "r.colors.out map=m"));
  int rows = 0;
  for (std::string line; std::getline(listed, line);) {
    int cat, r, g, b;
    // Lines without four numbers aren't category rules and are skipped; the two left are the rules
    // given for 1 and 24.
    if (std::sscanf(line.c_str(), "%d %d:%d:%d", &cat, &r, &g, &b) != 4) continue;
    EXPECT_EQ(look(c, cat), (Rgb{r, g, b, 1})) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 2);

  // A table written here lists through r.colors.out as written.
  std::vector<unsigned char> red(26), grn(26), blu(26);
  for (int i = 1; i <= 24; ++i) red[std::size_t(i)] = uint8_t(i * 10), grn[std::size_t(i)] = uint8_t(255 - i), blu[std::size_t(i)] = uint8_t(i);
  grassSetPrefix(loc.c_str());
  ASSERT_EQ(grassWriteColors("m", "PERMANENT", red, grn, blu, 1, 24), 1);
  std::istringstream back(grassOut(perm, "r.colors.out map=m"));
  std::map<int, Rgb> got;
  for (std::string line; std::getline(back, line);) {
    int cat, r, g, b;
    if (std::sscanf(line.c_str(), "%d %d:%d:%d", &cat, &r, &g, &b) == 4) got[cat] = {r, g, b, 1};
  }
  // A category missing from the listing yields a zeroed entry with set 0, which can't match.
  for (int i = 1; i <= 24; ++i) EXPECT_EQ(got[i], (Rgb{i * 10, 255 - i, i, 1})) << i;
}

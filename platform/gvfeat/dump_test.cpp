// gvdump's text forms of a small coverage and table, and its GeoJSON read by GDAL's ogrinfo.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gvfeat/dump.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Dump = FeatTest;

// A new table of the coverage's TABLO directory, open for writing: its handle.
int32_t defineTable(const char* cover, const std::string& name) {
  // TBLGAV splits the coverage name into the directory, user and prefix that TBLDEF needs. The
  // prefix goes unused, since the caller gives the full table name.
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  int32_t h = 0, st = 0;
  TBLGAV(Field::of(cover), dir, user, prefix);
  TBLDEF(Field::of(name), dir, user, 0, h, st);
  return h;
}
// Adds an item of the type, storage and output widths and decimals; its status.
int32_t addItem(int32_t h, const char* name, int32_t type, int32_t width, int32_t outWidth, int32_t decimals) {
  int32_t st = 0;
  TBLADI(h, 0, Field::of(name), Field::of(""), Field::of(""), type, width, outWidth, decimals, 4, 0, -1, -1, -1, -1, 0, st);
  return st;
}

// Two arcs, a point, a label, one annotation and an AAT with a row per arc.
void buildSample() {
  // Nothing here builds topology, so the dump expects 0 for nodes and polygons. The arcs span 0 0
  // to 10 5, which is the expected boundary, and the label falls in its middle.
  int32_t st = 0, h = 0;
  COVCRE(Field::of("SAMPLE"), st);
  std::vector<double> a{0, 0, 10, 0, 10, 5}, b{10, 5, 0, 5};
  PUTLIN(1, 3, a);
  PUTLIN(2, 2, b);
  std::array<double, 2> p{5, 2.5};
  PUTPNT(3, p);
  std::vector<double> x{1}, y{4};
  PUTTXT(4, 4, Field::of("PARK"), 1, x, y, 2, 0.0, 1.5, 1.5, 1);
  COVCLS(Field::of("SAMPLE"));
  EXTCOV(Field::of("SAMPLE"), 4, st);
  CREIFT(Field::of("SAMPLE"), st);
  h = defineTable("SAMPLE", "SAMPLE.AAT");
  addItem(h, "SAMPLE-ID", kTblBin, 4, 5, -1);
  addItem(h, "KIND", kTblChar, 8, 8, -1);
  // Larger than the record needs: SAMPLE-ID takes 4 bytes and KIND 8, so the dump shows reclen 12
  // and KIND starting at 5.
  std::vector<char> row(64);
  TblItem id, kind;
  int32_t ex = 0;
  TBLEXI(h, Field::of("SAMPLE-ID"), id, ex);
  TBLEXI(h, Field::of("KIND"), kind, ex);
  // The second text fills all 8 characters of KIND, and its quotes make the GeoJSON writer escape
  // them.
  const char* kinds[] = {"ROAD", "RAIL \"X\""};
  // The loop number is both the record number and the SAMPLE-ID, so row i belongs to arc i. One
  // buffer serves both rows, so each pass starts with TBLIBF before encoding.
  for (int i = 1; i <= 2; ++i) {
    TBLIBF(h, row, 64, st);
    TBLENC(id, i, Field::of(""), 0, 64, row, st);
    TBLENC(kind, 0, Field::of(kinds[i - 1]), 8, 64, row, st);
    TBLPUT(h, i, row, st);
  }
  TBLCLS(h);
}

// Compares the whole text, so a change of order, spacing or decimals in the dump fails here. The
// tables are expected by name: AAT, BND, TIC.
TEST_F(Dump, CoverageText) {
  buildSample();
  std::string out;
  ASSERT_EQ(gvDumpCoverage("SAMPLE", out), 0) << out;
  EXPECT_EQ(out,
            "coverage sample precision double\n"
            "boundary 0 0 10 5\n"
            "tics 4\n"
            "  tic 1 10 0\n  tic 2 0 0\n  tic 3 0 5\n  tic 4 10 5\n"
            "arcs 2\n"
            "  arc 1 id 1 nodes 0 0 polygons 0 0 points 3\n    0 0\n    10 0\n    10 5\n"
            "  arc 2 id 2 nodes 0 0 polygons 0 0 points 2\n    10 5\n    0 5\n"
            "labels 1\n"
            "  label 1 id 3 polygon 0 at 5 2.5 box 5 2.5 5 2.5\n"
            "annotation (blank) 1\n"
            "  anno 1 id 4 level 1 symbol 2 position 0 size 1.5 1.5 1.5 text \"PARK\" points 1 arrows 0\n    1 4\n"
            "table SAMPLE.AAT items 2 reclen 12 records 2\n"
            "  item SAMPLE-ID        B 4 5 -1 start 1\n"
            "  item KIND             C 8 8 -1 start 5\n"
            "  row 1: SAMPLE-ID=1 KIND=ROAD\n"
            "  row 2: SAMPLE-ID=2 KIND=RAIL \"X\"\n"
            "table SAMPLE.BND items 4 reclen 32 records 1\n"
            "  item XMIN             F 8 18 5 start 1\n"
            "  item YMIN             F 8 18 5 start 9\n"
            "  item XMAX             F 8 18 5 start 17\n"
            "  item YMAX             F 8 18 5 start 25\n"
            "  row 1: XMIN=0.00000 YMIN=0.00000 XMAX=10.00000 YMAX=5.00000\n"
            "table SAMPLE.TIC items 3 reclen 20 records 4\n"
            "  item IDTIC            B 4 5 -1 start 1\n"
            "  item XTIC             F 8 18 5 start 5\n"
            "  item YTIC             F 8 18 5 start 13\n"
            "  row 1: IDTIC=1 XTIC=10.00000 YTIC=0.00000\n"
            "  row 2: IDTIC=2 XTIC=0.00000 YTIC=0.00000\n"
            "  row 3: IDTIC=3 XTIC=0.00000 YTIC=5.00000\n"
            "  row 4: IDTIC=4 XTIC=10.00000 YTIC=5.00000\n");
  std::string t;
  ASSERT_EQ(gvDumpTable("tablo", "SAMPLE.AAT", t), 0);
  // The BND table directly follows the AAT, so the text between the two headings is exactly one
  // table's dump. It must equal what gvDumpTable gives for that table alone.
  std::size_t a = out.find("table SAMPLE.AAT"), b = out.find("table SAMPLE.BND");
  EXPECT_EQ(out.substr(a, b - a), t);
  EXPECT_EQ(gvDumpCoverage("NONE", out), -1);
  EXPECT_EQ(gvDumpTable("tablo", "NONE", out), -1);
}

// Every file of the coverage and of its TABLO directory, cut at several lengths: the dump
// reports the damage and fails, and never reads past what the file holds.
TEST_F(Dump, EveryFileCutShortIsReportedNotRead) {
  buildSample();
  std::vector<std::string> files;
  for (const char* d : {"sample", "tablo"})
    for (auto& e : std::filesystem::directory_iterator(d)) files.push_back(e.path().string());
  // Directory iteration has no fixed order; sorting makes failures come in the same order on every
  // run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    if (f.ends_with("class.adf")) continue;
    auto size = std::filesystem::file_size(f);
    // The whole file is kept in memory and written back after each cut, so only one file is
    // damaged at a time.
    std::vector<char> keep(size);
    { std::ifstream in(f, std::ios::binary); in.read(keep.data(), static_cast<std::streamsize>(size)); }
    // A file of 20 bytes is cut to 0, 3, 10 and 19. For an empty file size - 1 wraps to a huge
    // number, but the check below skips it before any resize.
    for (auto cut : {std::uintmax_t(0), std::uintmax_t(3), size / 2, size - 1}) {
      // An empty directory file is a directory without tables, which is no damage.
      if (size == 0 || cut >= size || (cut == 0 && f.ends_with("gav.dir"))) continue;
      std::filesystem::resize_file(f, cut);
      std::string out;
      MessageCapture cap;
      int rc = gvDumpCoverage("SAMPLE", out);
      // EXPECT rather than ASSERT: a miss must still reach the line that restores the file, and
      // the remaining files are still tried.
      EXPECT_EQ(rc, -1) << f << " cut to " << cut;
      { std::ofstream o(f, std::ios::binary | std::ios::trunc); o.write(keep.data(), static_cast<std::streamsize>(size)); }
    }
  }
  std::string out;
  // With every file restored the dump succeeds again, so the failures above came from the cuts and
  // not from lasting damage.
  EXPECT_EQ(gvDumpCoverage("SAMPLE", out), 0);
}

// Gives what the command wrote to standard output and drops its exit status. When the pipe cannot
// be opened the text is empty, so the callers' searches fail. Callers add 2>&1 to see error
// messages too.
std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Arcs asked by ids 3, 1, 2, 2 (backwards once) of a code table whose ids rise (followed
// without an index) or do not (indexed): each arc gets the first row of its id either way, a
// float item keeps its decimal point, and an id the table lacks gets no properties.
TEST_F(Dump, GeoJsonFindsCodeTableRowsByIdInAnyOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> rows;
  };
  // Both cases hold the same five rows, with B before B2, so the expected JSON is the same. Id 5
  // has a row but no arc.
  const Case cases[] = {{"rising ids", {{1, "A"}, {2, "B"}, {2, "B2"}, {3, "C"}, {5, "E"}}},
                        {"ids out of order", {{3, "C"}, {2, "B"}, {5, "E"}, {1, "A"}, {2, "B2"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("CODES");
    std::filesystem::remove_all("tablo");
    int32_t st = 0, h = 0;
    COVCRE(Field::of("CODES"), st);
    std::vector<double> xy{0, 0, 1, 1};
    // The ids differ from the record numbers, so a lookup by record number would give wrong names.
    // Id 4 has no row in the table. The arcs share one shape because only their properties are
    // checked.
    for (int id : {3, 1, 2, 2, 4}) PUTLIN(id, 2, xy);
    COVCLS(Field::of("CODES"));
    h = defineTable("CODES", "CODES.ACODE");
    ASSERT_EQ(addItem(h, "CODES-ID", kTblBin, 4, 5, -1), 0);
    ASSERT_EQ(addItem(h, "NAME", kTblChar, 4, 4, -1), 0);
    ASSERT_EQ(addItem(h, "WEIGHT", kTblFloat, 8, 12, 3), 0);
    std::vector<char> row(64);
    TblItem id, name, weight;
    int32_t ex = 0;
    TBLEXI(h, Field::of("CODES-ID"), id, ex);
    TBLEXI(h, Field::of("NAME"), name, ex);
    TBLEXI(h, Field::of("WEIGHT"), weight, ex);
    int32_t r = 0;
    // Rows are numbered by their place in the list, not by id: in the second case id 3 is record
    // 1.
    for (const auto& [k, n] : c.rows) {
      TBLIBF(h, row, 64, st);
      TBLENC(id, k, Field::of(""), 0, 64, row, st);
      TBLENC(name, 0, Field::of(n), 4, 64, row, st);
      // The weight is twice the id, so id 3 gives 6.0. B and B2 both weigh 4.0, which leaves NAME
      // to tell which row was taken.
      TBLENC(weight, k * 2, Field::of(""), 0, 64, row, st);
      TBLPUT(h, ++r, row, st);
    }
    TBLCLS(h);
    std::string json;
    ASSERT_EQ(gvDumpGeoJson("CODES", json), 0) << json;
    // Each text ends with the closing brace, so extra properties would fail too; for record 5 this
    // proves that nothing follows the id.
    for (const char* want : {"\"record\":1,\"id\":3,\"CODES-ID\":3,\"NAME\":\"C\",\"WEIGHT\":6.0}",
                             "\"record\":2,\"id\":1,\"CODES-ID\":1,\"NAME\":\"A\",\"WEIGHT\":2.0}",
                             "\"record\":3,\"id\":2,\"CODES-ID\":2,\"NAME\":\"B\",\"WEIGHT\":4.0}",
                             "\"record\":4,\"id\":2,\"CODES-ID\":2,\"NAME\":\"B\",\"WEIGHT\":4.0}",
                             "\"record\":5,\"id\":4}"})
      EXPECT_NE(json.find(want), std::string::npos) << want << "\n" << json;
  }
}

TEST_F(Dump, GeoJsonReadsWithOgrinfo) {
  buildSample();
  std::string json;
  ASSERT_EQ(gvDumpGeoJson("SAMPLE", json), 0);
  // Checked before the skip below, so the escaping of quotes is tested even without ogrinfo.
  EXPECT_NE(json.find("\"KIND\":\"RAIL \\\"X\\\"\""), std::string::npos);
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ogrinfo (Debian gdal-bin) is not installed; the GeoJSON check is skipped";
  std::string gvdump = std::string(GAV_BINARY_DIR) + "/bin/gvdump";
  ASSERT_TRUE(std::filesystem::exists(gvdump)) << gvdump;
  gvJournalEnd();  // the run that made the sample is over: another process may read it now
  // Runs the program itself in another process, so its argument handling and exit status are
  // tested along with the text.
  ASSERT_EQ(std::system((gvdump + " geojson SAMPLE > sample.geojson").c_str()), 0);
  std::string info = run("ogrinfo -ro -al -q sample.geojson 2>&1");
  EXPECT_NE(info.find("LINESTRING (0 0,10 0,10 5)"), std::string::npos) << info;
  // Accepts the point written as 5.0 2.5 or as 5 2.5. When the first form is found the expression
  // is 0, which differs from npos; otherwise the second search decides.
  EXPECT_NE(info.find("POINT (5.0 2.5)") != std::string::npos ? 0 : info.find("POINT (5 2.5)"), std::string::npos) << info;
  EXPECT_NE(info.find("KIND (String) = ROAD"), std::string::npos) << info;
  EXPECT_NE(info.find("text (String) = PARK"), std::string::npos) << info;
  std::string count = run("ogrinfo -ro -so -al sample.geojson 2>&1");
  // Two arcs, one label and one annotation make four; the tics are not features in the GeoJSON.
  EXPECT_NE(count.find("Feature Count: 4"), std::string::npos) << count;
}
}  // namespace

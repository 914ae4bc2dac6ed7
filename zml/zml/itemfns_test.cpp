// [ITEMINFO], [LISTITEM] and [LISTUNIQUE] through the evaluator, on TABLO tables and a coverage's
// polygon attribute table made in a scratch workspace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabletest.h"
#include "tests/support/gavtest.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/runctl.h"
#include "zml/zml/testutil.h"

namespace fs = std::filesystem;

namespace {
// Hands the evaluator's status back through the optional pointer, so a caller that passes none
// sees just the expanded line.
std::string expand(const std::string& text, int32_t* status = nullptr) {
  ZmlExpansion e = zmlExpand(text);
  if (status) *status = e.status;
  return e.line;
}
// A file that cannot be opened reads as an empty string, so a missing output file shows up as a
// failed comparison and a missing directory file makes tableNumber return -1.
std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The fields are passed to TBLADI by fill. A dec of -1 marks an item without decimals. For a
// redefined item, start is the 1-based byte where it begins: ID takes bytes 1 to 4, so NAME and
// the PREFIX laid over it both begin at 5. Changing ID's width or the order of the items moves
// NAME and makes PREFIX's 5 wrong.
struct ItemSpec {
  const char* name;
  int32_t redef, type, width, out, dec, start;
};
// Every type, a redefined item over NAME's first four characters.
const ItemSpec kItems[] = {
    {"ID", 0, kTblBin, 4, 5, -1, 0},      {"NAME", 0, kTblChar, 12, 12, -1, 0},
    {"COUNT", 0, kTblInt, 5, 5, -1, 0},   {"AMOUNT", 0, kTblNum, 8, 8, 2, 0},
    {"RATIO", 0, kTblFloat, 4, 8, 1, 0},  {"WHEN", 0, kTblDate, 8, 10, -1, 0},
    {"PREFIX", 1, kTblChar, 4, 4, -1, 5},
};
// Holds just the values that differ between rows; fill writes the same RATIO and WHEN into all of
// them.
struct Row {
  int32_t id;
  const char* name;
  int32_t count;
  double amount;
};

// Defines the items on an open, empty table, writes the rows and closes the table. The handle is
// spent afterwards: a caller that needs the table again has to open it anew.
void fill(int32_t h, const std::vector<Row>& rows) {
  int32_t st = 0;
  for (const auto& r : kItems)
    TBLADI(h, r.redef, Field::of(r.name), Field::of(""), Field::of(""), r.type, r.width, r.out, r.dec, 4, 0, -1,
           -1, -1, -1, r.start, st);
  std::vector<char> row(512);
  int32_t rec = 0;
  for (const auto& r : rows) {
    TBLIBF(h, row, 512, st);
    // Looks the item up by name, then encodes one value into the shared row buffer. Numeric items
    // pass their value in v with an empty text, while NAME and WHEN pass 0 and carry theirs in the
    // text. PREFIX is not written, because its bytes are the first four of NAME.
    auto put = [&](const char* item, double v, const char* text) {
      TblItem it;
      int32_t ex = 0;
      TBLEXI(h, Field::of(item), it, ex);
      TBLENC(it, v, Field::of(text), static_cast<int32_t>(std::strlen(text)), 512, row, st);
    };
    put("ID", r.id, "");
    put("NAME", 0, r.name);
    put("COUNT", r.count, "");
    put("AMOUNT", r.amount, "");
    put("RATIO", 0.5, "");
    put("WHEN", 0, "20261221");
    // Record numbers start at 1, so the first row given is record 1, the one that polygon tables
    // leave out of their lists.
    TBLPUT(h, ++rec, row, st);
  }
  TBLCLS(h);
}

class ItemFunctions : public ::testing::Test {
 protected:
  // Works from inside a scratch directory because COV, ROADS and the output files are named
  // without a path. The process id in the directory's name keeps test processes that run at the
  // same time apart.
  void SetUp() override {
    zmlTestStart();
    ZMLINI();
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zmlitem_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    int32_t st = 0;
    CCREAT(Field::of("COV"), st);
    CREIFT(Field::of("COV"), st);
    int32_t h = 0;
    TBLDEF(Field::of("ROADS"), Field::of("tablo"), Field::of(""), 0, h, st);
    // The rows repeat values on purpose: five records hold four distinct names and three distinct
    // counts. At two decimals the amount of row 4 would be 123456.79, nine characters for an item
    // eight wide.
    fill(h, {{1, "b", 10, 1.5}, {2, "a", 30, 2.25}, {3, "b", 10, 1.5}, {4, "c", 20, 123456.789},
             {5, "main street", 20, 3}});
  }
  // The old working directory comes back first, so the process does not stand in the directory
  // being removed.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

// The result is compared just when the expected status is 0; in the failing cases the empty string
// is a filler and says nothing about the returned line.
struct Case {
  std::string line, result;
  int32_t status;
};
// A capture is made per case, so the text printed with a failure holds the messages of that case
// alone.
void expectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    MessageCapture cap;
    int32_t st = 0;
    std::string got = expand(c.line, &st);
    EXPECT_EQ(st, c.status) << c.line << "\n" << cap.text();
    if (c.status == 0) {
      EXPECT_EQ(got, c.result) << c.line << "\n" << cap.text();
    }
  }
}
}  // namespace

// The plain answer is width, output width, type letter and decimals, with the -1 of an item
// without decimals reported as 0. -fulldef puts the start byte in front, 5 for NAME. An item that
// does not exist is no error: it gives a quoted blank, or .FALSE. with -exists, at status 0,
// whereas a table that cannot be opened gives status 2.
TEST_F(ItemFunctions, ItemInfoOnATabloTable) {
  expectCases({
      {"[iteminfo tablo!roads -tablo name]", "12,12,C,0", 0},
      {"[iteminfo tablo!roads -tablo amount -definition]", "8,8,N,2", 0},
      {"[iteminfo tablo!roads -tablo name -fulldef]", "5,12,12,C,0", 0},
      {"[iteminfo tablo!roads -tablo when]", "8,10,D,0", 0},
      {"[iteminfo tablo!roads -tablo ratio]", "4,8,F,1", 0},
      {"[iteminfo tablo!roads -tablo prefix -redefined]", ".TRUE.", 0},
      {"[iteminfo tablo!roads -tablo name -redefined]", ".FALSE.", 0},
      {"[iteminfo tablo!roads -tablo name -exists]", ".TRUE.", 0},
      {"[iteminfo tablo!roads -tablo nosuch -exists]", ".FALSE.", 0},
      {"[iteminfo tablo!roads -tablo nosuch]", "' '", 0},
      {"[iteminfo tablo!roads -tablo name -indexed]", ".FALSE.", 0},
  });
  // Failures: a table that cannot be opened (1), a bad class or subclass (2), a bad option (4).
  expectCases({
      {"[iteminfo tablo!nosuch -tablo name]", "", 2},
      {"[iteminfo tablo!roads -sideways name]", "", 2},
      {"[iteminfo cov -point.x area]", "", 2},
      {"[iteminfo cov -route area]", "", 2},
      {"[iteminfo tablo!roads -tablo name -colour]", "", 2},
  });
}

// Redefined items are left out unless -redefined or -all asks for them, and -all puts them last.
// -noncharacter drops the date WHEN as well as NAME. With a file name the names go to the file and
// the function returns their count, 6 for the ordinary items.
TEST_F(ItemFunctions, ListItemKindsTypesAndFile) {
  expectCases({
      {"[listitem tablo!roads -tablo]", "ID NAME COUNT AMOUNT RATIO WHEN", 0},
      {"[listitem tablo!roads -tablo -sort]", "ID NAME COUNT AMOUNT RATIO WHEN", 0},
      {"[listitem tablo!roads -tablo -redefined]", "PREFIX", 0},
      {"[listitem tablo!roads -tablo -all]", "ID NAME COUNT AMOUNT RATIO WHEN PREFIX", 0},
      {"[listitem tablo!roads -tablo -noncharacter]", "ID COUNT AMOUNT RATIO", 0},
      {"[listitem tablo!roads -tablo -all -character]", "NAME PREFIX", 0},
      {"[listitem tablo!roads -tablo -ordinary -binary]", "ID", 0},
      {"[listitem tablo!roads -tablo items.txt]", "6", 0},
      {"[listitem tablo!roads -tablo -all -date dates.txt]", "1", 0},
      {"[listitem tablo!roads -tablo -ordinary -colour x.txt]", "", 2},
      {"[listitem tablo!roads]", "", 2},
      {"[listitem tablo!nosuch -tablo]", "", 2},
  });
  EXPECT_EQ(slurp(dir_ / "items.txt"), "ID\nNAME\nCOUNT\nAMOUNT\nRATIO\nWHEN\n");
  EXPECT_EQ(slurp(dir_ / "dates.txt"), "WHEN\n");
}

// Values come back once each and in ascending order. One that contains a blank is quoted in the
// returned list, so that main street stays a single element. With a file name the result is the
// number of values, as for LISTITEM.
TEST_F(ItemFunctions, ListUniqueValues) {
  expectCases({
      {"[listunique tablo!roads -tablo name]", "a b c 'main street'", 0},
      {"[listunique tablo!roads -tablo count]", "10 20 30", 0},
      {"[listunique tablo!roads -tablo id -sort]", "1 2 3 4 5", 0},
      // 123456.789 does not fit AMOUNT's eight characters with two decimals: left out.
      {"[listunique tablo!roads -tablo amount]", "1.50 2.25 3.00", 0},
      {"[listunique tablo!roads -tablo count counts.txt]", "3", 0},
      {"[listunique tablo!roads -tablo]", "", 2},
  });
  EXPECT_EQ(slurp(dir_ / "counts.txt"), "10\n20\n30\n");
  // The message is checked here by hand because expectCases prints captured text without testing
  // it. The item name appears in it in lower case, as typed.
  MessageCapture cap;
  int32_t st = 0;
  expand("[listunique tablo!roads -tablo nosuch]", &st);
  EXPECT_EQ(st, 2);
  EXPECT_TRUE(cap.has("Item nosuch does not exist")) << cap.text();
}

TEST_F(ItemFunctions, PolygonTableSkipsItsFirstRecord) {
  int32_t h = 0, st = 0;
  // Opens the attribute table of class 3, the polygons, for the coverage made in SetUp. The
  // universe row comes first, so it becomes record 1 and must be missing from the unique names
  // below.
  TBLCAT(h, Field::of("COV"), 3, Field::of(" "), 0, st);
  ASSERT_EQ(st, 0);
  fill(h, {{1, "universe", 0, 0}, {2, "lake", 5, 0}, {3, "forest", 5, 0}});
  // The polygon class is present once the coverage has its polygon file.
  std::string covdir = fs::exists("cov") ? "cov" : "COV";
  // The file gets a single zero byte, as its presence is what counts here and not its content. The
  // directory is looked up in both cases of its name, since a case-sensitive file system tells cov
  // from COV.
  std::ofstream(gvCoverageFile(covdir, "pal")).put('\0');
  int32_t exists = 0;
  CFCEXI(Field::of("COV"), 3, Field::of(" "), exists);
  ASSERT_EQ(exists, 2);
  expectCases({
      {"[listunique cov -polygon name]", "forest lake", 0},
      {"[iteminfo cov -polygon count]", "5,5,I,0", 0},
      {"[listitem cov -polygon -character]", "NAME", 0},
  });
}

namespace {
// The number of a table in a TABLO directory file: the position of its record.
int32_t tableNumber(const fs::path& dirFile, const std::string& name) {
  // Walks the directory file in steps of 380 bytes and ignores a shorter tail. The name is in the
  // first 32 bytes, padded with blanks that are cut before the comparison, and byte 63 must be
  // zero for a match. Numbers count from 0: a record at offset 380 is table 1. Without a match the
  // answer is -1.
  std::string d = slurp(dirFile);
  for (std::size_t at = 0; at + 380 <= d.size(); at += 380) {
    std::string n = d.substr(at, 32);
    if (n.substr(0, n.find_last_not_of(' ') + 1) == name && d[at + 63] == 0) return static_cast<int32_t>(at / 380);
  }
  return -1;
}
// The number is padded to four digits: table 7 with the tail ".nit" is gav0007.nit.
std::string tableFile(const fs::path& tablo, int32_t number, const char* tail) {
  char b[32];
  std::snprintf(b, sizeof b, "gav%04d%s", number, tail);
  return (tablo / b).string();
}
// A coverage with a polygon attribute table of the fixture's items.
void polygonCoverage(const std::string& path, const std::vector<Row>& rows) {
  // The coverage's workspace, with its TABLO directory.
  fs::create_directories(fs::path(path).parent_path() / "tablo");
  int32_t st = 0;
  CCREAT(Field::of(path), st);
  // A failed ASSERT leaves this helper but not the test that called it, which goes on and then
  // fails at a later step.
  ASSERT_EQ(st, 0) << path;
  int32_t h = 0;
  TBLCAT(h, Field::of(path), 3, Field::of(" "), 0, st);
  ASSERT_EQ(st, 0) << path;
  fill(h, rows);
  std::ofstream(gvCoverageFile(path, "pal")).put('\0');
}
// Points GAVHOME at a scratch directory for the lifetime of the object, which therefore has to
// outlive the expansions that look names up there. A variable that was unset before is unset again
// rather than left empty.
struct HomeDir {
  std::string old;
  explicit HomeDir(const fs::path& home) {
    if (const char* h = getenv("GAVHOME")) old = h;
    setenv("GAVHOME", home.c_str(), 1);
  }
  ~HomeDir() {
    if (old.empty()) unsetenv("GAVHOME");
    else setenv("GAVHOME", old.c_str(), 1);
  }
};
}  // namespace

TEST_F(ItemFunctions, IndexedItemsOfTablesAndArchiveLayers) {
  // The table's files are named after its position in the directory file, so the number has to be
  // found before an index list can be written for it.
  int32_t n = tableNumber(dir_ / "tablo" / "gav.dir", "ROADS");
  ASSERT_GE(n, 0);
  // The table's index list names COUNT (an item) and PREFIX (a redefined item).
  {
    std::ofstream f(tableFile(dir_ / "tablo", n, ".nit"), std::ios::binary);
    // An entry is 144 bytes, the item name filled up with blanks: COUNT is followed by 139 of
    // them.
    for (std::string item : {"COUNT", "PREFIX"}) f << item << std::string(144 - item.size(), ' ');
  }
  HomeDir home(dir_);
  std::string loc = (dir_ / "land").string();
  fs::create_directories(dir_ / "vaultix");
  // The file named after the database gives its location. With it, landdb.parcels.owners leads to
  // the coverage owners in the workspace parcels below that location.
  std::ofstream(dir_ / "vaultix" / "landdb") << "LOCATION " << loc << "\nNODE n\nDATABASE# 4\n";
  polygonCoverage(loc + "/parcels/owners", {{1, "universe", 0, 0}, {2, "smith", 7, 0}, {3, "jones", 8, 0}});
  // The archive layer's item COUNT (the third item) has its index file without a mark.
  fs::path layerTablo = fs::path(loc) / "parcels" / "tablo";
  int32_t m = tableNumber(layerTablo / "gav.dir", "OWNERS.PAT");
  ASSERT_GE(m, 0);
  // An empty file is enough to make the item count as indexed. The digits after the r are the
  // item's position, so 003 is COUNT, after ID and NAME; NAME has no such file and is reported as
  // not indexed.
  std::ofstream(tableFile(layerTablo, m, "r.003")) << "";
  expectCases({
      {"[iteminfo tablo!roads -tablo count -indexed]", ".TRUE.", 0},
      {"[iteminfo tablo!roads -tablo prefix -indexed]", ".TRUE.", 0},
      {"[iteminfo tablo!roads -tablo prefix -redefined]", ".TRUE.", 0},
      {"[iteminfo tablo!roads -tablo name -indexed]", ".FALSE.", 0},
      {"[iteminfo tablo!roads -tablo count]", "5,5,I,0", 0},
      {"[iteminfo landdb.parcels.owners -polygon count -indexed]", ".TRUE.", 0},
      {"[iteminfo landdb.parcels.owners -polygon name -indexed]", ".FALSE.", 0},
      {"[iteminfo landdb.parcels.owners -polygon nosuch -indexed]", ".FALSE.", 0},
      {"[listunique landdb.parcels.owners -polygon name]", "jones smith", 0},
      {"[listitem landdb.parcels.owners -polygon -binary]", "ID", 0},
      // An unknown database does not resolve: the name stays a coverage, which does not exist.
      {"[iteminfo nodb.parcels.owners -polygon count]", "", 2},
  });
}

TEST_F(ItemFunctions, MapLibraryLayers) {
  HomeDir home(dir_);
  std::string lib = (dir_ / "libs" / "streets").string();
  fs::create_directories(lib + "/tablo");
  // Two tables lead from streets.main to a coverage: LIBRARIES gives the directory of the library
  // streets, and the library's own layers table gives the coverage main for the layer MAIN. The
  // coverage made below has to lie in that directory under that name.
  addRows((dir_ / "tablo").string(), "LIBRARIES", "GAV", {{"NAME", 32}, {"LOCATION", 128}}, {{"streets", lib}});
  addRows(lib, "layers", "gav", {{"NAME", 16}, {"COVERAGE", 32}}, {{"MAIN", "main"}});
  polygonCoverage(lib + "/main", {{1, "universe", 0, 0}, {2, "oak", 4, 0}, {3, "elm", 4, 0}});
  expectCases({
      {"[listunique streets.main -polygon name]", "elm oak", 0},
      {"[iteminfo streets.main -polygon count]", "5,5,I,0", 0},
      {"[listitem streets.main -polygon -character]", "NAME", 0},
      // A layer the library does not have, and a library that is not defined.
      {"[iteminfo streets.side -polygon count]", "", 2},
      {"[iteminfo nolib.main -polygon count]", "", 2},
  });
}

TEST_F(ItemFunctions, ListUniqueSortsBeyondMemoryAndKeepsWideIntegers) {
  int32_t h = 0, st = 0;
  TBLDEF(Field::of("MANY"), Field::of("tablo"), Field::of(""), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("CODE"), Field::of(""), Field::of(""), kTblChar, 12, 12, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("BIG"), Field::of(""), Field::of(""), kTblInt, 12, 12, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TblItem code, big;
  int32_t ex = 0;
  TBLEXI(h, Field::of("CODE"), code, ex);
  TBLEXI(h, Field::of("BIG"), big, ex);
  // Two items of 12 bytes each make a 24-byte record.
  std::vector<char> row(24);
  // 9000 distinct codes, each twice, in a scrambled order: more than the sort holds in memory.
  constexpr int32_t kCodes = 9000;
  // The record number is kept outside both loops, so the second pass adds records 9001 to 18000
  // instead of overwriting the first 9000.
  int32_t rec = 0;
  for (int32_t pass = 0; pass < 2; ++pass)
    for (int32_t i = 0; i < kCodes; ++i) {
      // 7919 and 9000 have no common factor, so each pass meets every k from 0 to 8999 exactly
      // once, in the order 0, 7919, 6838 and so on. The largest product is about 71 million and
      // fits 32 bits.
      int32_t k = (i * 7919) % kCodes;
      char c[16];
      std::snprintf(c, sizeof c, "c%05d", k);
      TBLIBF(h, row, 24, st);
      TBLENC(code, 0, Field::of(c), 6, 24, row, st);
      // Both values lie above 4294967295, so a sort or conversion that went through 32 bits would
      // change them. They differ by 1, which also shows a loss of precision.
      TBLENC(big, k % 2 ? 5000000000.0 : 4999999999.0, Field::of(""), 0, 24, row, st);
      TBLPUT(h, ++rec, row, st);
    }
  TBLCLS(h);
  expectCases({
      {"[listunique tablo!many -tablo code codes.txt]", std::to_string(kCodes), 0},
      {"[listunique tablo!many -tablo big]", "4999999999 5000000000", 0},
  });
  std::string want;
  // Five digits with leading zeros make character order the same as number order, so counting up
  // builds the expected file.
  for (int32_t k = 0; k < kCodes; ++k) {
    char c[16];
    std::snprintf(c, sizeof c, "c%05d\n", k);
    want += c;
  }
  EXPECT_EQ(slurp(dir_ / "codes.txt"), want);
}

// Distinct values of every type, many of them: negative numbers in numeric order, texts with
// blanks in character order, dates, a redefined item, an empty table.
TEST_F(ItemFunctions, ListUniqueOrdersEveryTypeOverManyRecords) {
  int32_t h = 0, st = 0;
  TBLDEF(Field::of("MIX"), Field::of("tablo"), Field::of(""), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("B"), Field::of(""), Field::of(""), kTblBin, 4, 8, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("I"), Field::of(""), Field::of(""), kTblInt, 16, 16, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("N"), Field::of(""), Field::of(""), kTblNum, 9, 9, 2, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("F"), Field::of(""), Field::of(""), kTblFloat, 8, 12, 3, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("T"), Field::of(""), Field::of(""), kTblChar, 20, 20, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("D"), Field::of(""), Field::of(""), kTblDate, 8, 10, -1, 4, 0, -1, -1, -1, -1, 0, st);
  // The redefined item starts at byte 38 because B, I, N and F take 4 + 16 + 9 + 8 = 37 bytes,
  // which puts T right behind them. Its three characters are "a b" in all rows, hence the single
  // quoted value expected below.
  TBLADI(h, 1, Field::of("TP"), Field::of(""), Field::of(""), kTblChar, 3, 3, -1, 4, 0, -1, -1, -1, -1, 38, st);
  ASSERT_EQ(st, 0);
  TblItem it[6];
  const char* names[] = {"B", "I", "N", "F", "T", "D"};
  int32_t ex = 0;
  for (int k = 0; k < 6; ++k) TBLEXI(h, Field::of(names[k]), it[k], ex);
  std::vector<char> row(128);
  int32_t rec = 0;
  constexpr int32_t kMany = 8500;
  for (int32_t i = 0; i < kMany; ++i) {
    // 7919 shares no factor with 8500 either, so k takes each value from 0 to 8499 once, out of
    // order.
    int32_t k = (i * 7919) % kMany;
    TBLIBF(h, row, 128, st);
    TBLENC(it[0], k - 4000, Field::of(""), 0, 128, row, st);
    // The sign depends on k % 3 and the last digit on k % 5. These vary independently, giving five
    // negative and five positive values, all too large for 32 bits.
    TBLENC(it[1], (k % 3 == 0 ? -1.0 : 1.0) * (1000000000000.0 + (k % 5)), Field::of(""), 0, 128, row, st);
    // Seven values from -3.25 to 2.75. Quarters are exact in binary, so rounding to two decimals
    // cannot split or merge them.
    TBLENC(it[2], (k % 7) - 3.25, Field::of(""), 0, 128, row, st);
    TBLENC(it[3], (k % 4) * -0.5 - 0.25, Field::of(""), 0, 128, row, st);
    char t[32];
    std::snprintf(t, sizeof t, "a b %05d", k);
    TBLENC(it[4], 0, Field::of(t), static_cast<int32_t>(std::strlen(t)), 128, row, st);
    char d[16];
    // The month repeats after 12 rows and the day after 28, so the pair repeats after 84, the
    // number of distinct dates expected. Days stop at 28, which keeps each date valid in February
    // too.
    std::snprintf(d, sizeof d, "2026%02d%02d", 1 + k % 12, 1 + k % 28);
    TBLENC(it[5], 0, Field::of(d), 8, 128, row, st);
    TBLPUT(h, ++rec, row, st);
  }
  TBLCLS(h);
  // The handle is free again after the close and serves for a table with an item but no records.
  // Its unique list is a quoted blank, or the count 0 when a file is named, both at status 0.
  TBLDEF(Field::of("NONE"), Field::of("tablo"), Field::of(""), 0, h, st);
  TBLADI(h, 0, Field::of("T"), Field::of(""), Field::of(""), kTblChar, 8, 8, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLCLS(h);
  expectCases({
      {"[listunique tablo!mix -tablo b b.txt]", std::to_string(kMany), 0},
      {"[listunique tablo!mix -tablo i]",
       "-1000000000004 -1000000000003 -1000000000002 -1000000000001 -1000000000000 1000000000000 "
       "1000000000001 1000000000002 1000000000003 1000000000004",
       0},
      {"[listunique tablo!mix -tablo n]", "-3.25 -2.25 -1.25 -0.25 0.75 1.75 2.75", 0},
      {"[listunique tablo!mix -tablo f]", "-1.750 -1.250 -0.750 -0.250", 0},
      {"[listunique tablo!mix -tablo t t.txt]", std::to_string(kMany), 0},
      {"[listunique tablo!mix -tablo tp]", "'a b'", 0},
      {"[listunique tablo!mix -tablo d d.txt]", "84", 0},
      {"[listunique tablo!none -tablo t]", "' '", 0},
      {"[listunique tablo!none -tablo t none.txt]", "0", 0},
      {"[listitem tablo!none -tablo]", "T", 0},
      {"[iteminfo tablo!none -tablo t]", "8,8,C,0", 0},
  });
  std::string b = slurp(dir_ / "b.txt"), t = slurp(dir_ / "t.txt"), d = slurp(dir_ / "d.txt");
  // Numeric order puts -4000 first; sorted as text, -1 would lead.
  EXPECT_EQ(b.substr(0, 18), "-4000\n-3999\n-3998\n") << b.substr(0, 40);
  EXPECT_EQ(t.substr(0, 20), "a b 00000\na b 00001\n") << t.substr(0, 40);
  // January needs k to be a multiple of 12, which gives only the days 1, 5, 9, 13, 17, 21 and 25,
  // so 01/05 follows 01/01. Dates are stored as 20260105 and written as 01/05/2026.
  EXPECT_EQ(d.substr(0, 22), "01/01/2026\n01/05/2026\n") << d.substr(0, 40);
}

// Names that are no table: dotted names of no library, empty and blank names, a very long one.
TEST_F(ItemFunctions, OddNamesFailCleanly) {
  // The long name is tried both as a table and as an item. As an item with -exists it is simply
  // absent, .FALSE. at status 0, while LISTUNIQUE fails because it needs the item.
  std::string longName(300, 'x');
  expectCases({
      {"[iteminfo nolib.layer -poly area]", "", 2},
      {"[iteminfo a.b.c.d -poly area]", "", 2},
      {"[listunique nolib.layer -poly area]", "", 2},
      {"[listunique db.nolib.layer -poly area]", "", 2},
      {"[listitem nolib.layer -poly]", "", 2},
      {"[listitem . -poly]", "", 2},
      {"[listunique '' -tablo name]", "", 2},
      {"[iteminfo ' ' -tablo name]", "", 2},
      {"[listunique tablo!" + longName + " -tablo name]", "", 2},
      {"[iteminfo tablo!roads -tablo " + longName + " -exists]", ".FALSE.", 0},
      {"[listunique tablo!roads -tablo " + longName + "]", "", 2},
  });
}

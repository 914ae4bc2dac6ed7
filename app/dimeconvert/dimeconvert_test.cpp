// DIMCOV and COVDIM run in-process on coverages and DIME files made in a fresh workspace; the
// template is the installation's (GAVHOME is the source tree's share/ in the test runs).
#include "app/dimeconvert/dimeconvert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/testdir.h"
#include "tests/dime/dimefixture.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream f(path, std::ios::binary);
  for (const auto& l : lines) f << l << "\n";
}

std::vector<ArcRecord> arcsOf(const std::string& cover) {
  std::vector<ArcRecord> v;
  int32_t h = 0, st = 0, rec = 0;
  ARCOPN(h, Field::of(cover), 1, 1, st);
  if (st != 0) return v;
  ArcRecord a;
  while (ARCRD(h, rec, a, st), st == 0) v.push_back(a);
  ARCCLS(h);
  return v;
}

// The ACODE rows as {key, the record's 300 characters}.
std::vector<std::pair<int32_t, std::string>> acodeOf(const std::string& cover) {
  std::vector<std::pair<int32_t, std::string>> v;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of(cover), dir, user, prefix);
  int32_t h = 0, n = 0, len = 0, st = 0;
  TBLOPN(Field::of(prefix.str() + ".ACODE"), dir, user, 1, h, n, len, st);
  if (st != 0) return v;
  TblItem key, first;
  int32_t ex = 0;
  TBLEXI(h, Field::of(prefix.str() + "-ID"), key, ex);
  TBLEXI(h, Field::of("PRE.DIR"), first, ex);
  std::vector<char> row(static_cast<std::size_t>(len));
  for (int32_t r = 1; r <= n; ++r) {
    TBLGET(h, r, row, st);
    double k = 0;
    Chars<45> t;
    TBLDEC(row, len, key, k, t, st);
    v.push_back({static_cast<int32_t>(k), std::string(row.data() + first.start - 1, 300)});
  }
  TBLCLS(h);
  return v;
}

class Dime : public FeatTest {
 protected:
  void runDimcov(const std::vector<std::string>& lines, int32_t mode, int expectEnd = -1) {
    writeFile("in.dime", lines);
    int code = endCode([&] { DIMCOV(Field::of("in.dime"), Field::of("streets"), mode); });
    ASSERT_EQ(code, expectEnd) << cap.text();
  }
  MessageCapture cap;
};

// An ERROR was issued with the text (ERROR ends the command: its end code is 0, the status 2).
bool endedWithError(const MessageCapture& cap, const std::string& text) {
  for (const auto& [sev, line] : cap.lines())
    if (sev == Severity::Error && line.find(text) != std::string::npos) return true;
  return false;
}
constexpr int kEnded = 0;

// GAVHOME pointed elsewhere while it lives.
struct HomeAt {
  std::optional<std::string> old;
  explicit HomeAt(const std::string& home) {
    if (const char* h = std::getenv("GAVHOME")) old = h;
    ::setenv("GAVHOME", home.c_str(), 1);
  }
  ~HomeAt() {
    if (old) ::setenv("GAVHOME", old->c_str(), 1);
    else ::unsetenv("GAVHOME");
  }
};

}  // namespace

TEST_F(Dime, GeographicRecordsBecomeArcsRepeatsShareOneAndZerosAreDropped) {
  std::string k1 = dimeGeoKey(340123, 1171234, 340200, 1171300);
  std::string k2 = dimeGeoKey(340300, 1171400, 340400, 1171500);
  std::string a = dimeLine({{3, "MAIN"}, {205, k1}, {231, "PLANE COLUMNS ARE IGNORED"}});
  std::string b = dimeLine({{3, "FIRST"}, {205, k1}});
  std::string zero = dimeLine({{3, "ZERO"}, {205, dimeGeoKey(0, 1171400, 340400, 1171500)}});
  std::string c = dimeLine({{3, "OTHER"}, {205, k2}});
  std::string shortLine = "SHORT LINE";  // blank-padded: its coordinates read as zero
  runDimcov({a, zero, b, c, shortLine}, 1);

  auto arcs = arcsOf("streets");
  ASSERT_EQ(arcs.size(), 2u);
  // Descending key order: k2 first.
  EXPECT_EQ(arcs[0].id, 1);
  EXPECT_EQ(arcs[0].xy, (std::vector<double>{-117.14, 34.03, -117.15, 34.04}));
  EXPECT_EQ(arcs[1].id, 2);
  EXPECT_EQ(arcs[1].xy, (std::vector<double>{-117.1234, 34.0123, -117.13, 34.02}));

  auto rows = acodeOf("streets");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::pair<int32_t, std::string>{1, c}));
  EXPECT_EQ(rows[1].first, 2);
  EXPECT_EQ(rows[1].second, a);  // input order is kept among equal records
  EXPECT_EQ(rows[2].first, 2);
  std::string marked = b;
  marked[28] = '9';
  EXPECT_EQ(rows[2].second, marked);

  for (const char* m : {"Reading DIME records...", "5  DIME records were read", "2  ARC records were written",
                        "3  ACODE records were written"})
    EXPECT_TRUE(cap.has(m)) << m << "\n" << cap.text();
  std::array<double, 4> box;
  int32_t st = 0;
  BOXGET(Field::of("streets"), box, st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(box[0], -117.15);
  EXPECT_DOUBLE_EQ(box[3], 34.04);
}

TEST_F(Dime, PlaneModeReadsOnlyThePlaneColumnsForAnyModeButOne) {
  std::string key = dimePlaneKey(2000, 1000, -2500, 1500);
  std::string rec = dimeLine({{205, "NOT NUMBERS AT ALL HERE!!"}, {231, key}});
  runDimcov({rec, rec}, 2);
  auto arcs = arcsOf("streets");
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].xy, (std::vector<double>{1000, 2000, 1500, -2500}));
  auto rows = acodeOf("streets");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].second[28], '9');
}

TEST_F(Dime, DamagedAndOverlongLinesNeverReachPastTheRecord) {
  std::string good = dimeLine({{231, dimePlaneKey(1, 2, 3, 4)}});
  std::string longer = good + "THE 301ST COLUMN AND BEYOND";
  std::string damaged = dimeLine({{231, "   12x4      2      3      4"}});
  std::string nul = dimeLine({{3, std::string("A\0B", 3)}, {231, dimePlaneKey(5, 6, 7, 8)}});
  runDimcov({damaged, longer, nul, good.substr(0, 240)}, 0);
  auto rows = acodeOf("streets");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second.substr(2, 3), "A B");  // NUL characters become blanks
  EXPECT_EQ(rows[1].second, good);                 // the columns past 300 were cut
  EXPECT_TRUE(cap.has("DIME record dropped, its coordinates are not numbers:    12x4      2      3      4"))
      << cap.text();
  EXPECT_TRUE(cap.has("4  DIME records were read"));
}

TEST_F(Dime, AnEmptyFileGivesAnEmptyCoverageAndZeroCounts) {
  runDimcov({}, 1);
  int32_t exists = 0;
  CEXIST(Field::of("streets"), exists);
  EXPECT_EQ(exists, 1);
  EXPECT_TRUE(arcsOf("streets").empty());
  for (const char* m : {"0  DIME records were read", "0  ARC records were written", "0  ACODE records were written"})
    EXPECT_TRUE(cap.has(m)) << m;
}

TEST_F(Dime, SetUpFailuresEndWithErrorAndLeaveNothingBehind) {
  // No DIME file.
  EXPECT_EQ(endCode([] { DIMCOV(Field::of("missing.dime"), Field::of("streets"), 1); }), kEnded);
  EXPECT_TRUE(endedWithError(cap, "Cannot open DIME file"));
  // No template: the coverage made for the run is removed again.
  writeFile("in.dime", {dimeLine({{231, dimePlaneKey(1, 2, 3, 4)}})});
  {
    TempDir empty;
    HomeAt home(empty.path().string());
    EXPECT_EQ(endCode([] { DIMCOV(Field::of("in.dime"), Field::of("streets"), 0); }), kEnded);
  }
  EXPECT_TRUE(endedWithError(cap, "ERROR Cannot open template for ACODE")) << cap.text();
  int32_t exists = 1;
  CEXIST(Field::of("streets"), exists);
  EXPECT_EQ(exists, 0);
  // An existing coverage is not appended to.
  runDimcov({dimeLine({{231, dimePlaneKey(1, 2, 3, 4)}})}, 0);
  cap.clear();
  EXPECT_EQ(endCode([] { DIMCOV(Field::of("in.dime"), Field::of("streets"), 0); }), kEnded);
  EXPECT_TRUE(endedWithError(cap, "ERROR Cannot create coverage"));
  EXPECT_EQ(arcsOf("streets").size(), 1u);
  EXPECT_EQ(acodeOf("streets").size(), 1u);
}

TEST(DimeRecordPieces, NodeDigitsNumberDigitsAndCoordinates) {
  DimeRecord r;
  dimeNodeDigits(17, r, 123);
  dimeNodeDigits(12345, r, 127);
  EXPECT_EQ(r.cols(123, 8), "00172345");
  EXPECT_EQ(dimeNumberDigits(37, 4), "0037");
  EXPECT_EQ(dimeNumberDigits(-5, 4), "9995");
  EXPECT_EQ(dimeNumberDigits(37.9, 2), "37");
  EXPECT_EQ(dimeNumberDigits(1e13, 4), "****");
  dimeCoordinates(true, -117.5, 34.0123, -117.1234, -34.02, r);
  EXPECT_EQ(r.cols(205, 26), "34012311750003402001171234");
  dimeCoordinates(false, 1000.4, -2000.6, 3e9, 4, r);
  EXPECT_EQ(r.cols(231, 28), "  -2001   1000      4*******");
  EXPECT_EQ(r.cols(299, 5), "  ");  // the record ends at column 300
}

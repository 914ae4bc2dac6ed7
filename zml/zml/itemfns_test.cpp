// [ITEMINFO], [LISTITEM] and [LISTUNIQUE] through the evaluator, on TABLO tables and a coverage's
// polygon attribute table made in a scratch workspace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "tests/support/gavtest.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/runctl.h"
#include "zml/zml/testutil.h"

namespace fs = std::filesystem;

namespace {
std::string expand(const std::string& text, int32_t* status = nullptr) {
  Chars<1024> l(text);
  int32_t n = static_cast<int32_t>(text.size()), st = 0;
  ZMLCRV(l, n, 1, st);
  ZMLFUN(st, l, n, 1024);
  if (status) *status = st;
  return std::string(l.data(), static_cast<std::size_t>(n));
}
std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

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
struct Row {
  int32_t id;
  const char* name;
  int32_t count;
  double amount;
};

void fill(int32_t h, const std::vector<Row>& rows) {
  int32_t st = 0;
  for (const auto& r : kItems)
    TBLADI(h, r.redef, Field::of(r.name), Field::of(""), Field::of(""), r.type, r.width, r.out, r.dec, 4, 0, -1,
           -1, -1, -1, r.start, st);
  std::vector<char> row(512);
  int32_t rec = 0;
  for (const auto& r : rows) {
    TBLIBF(h, row, 512, st);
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
    TBLPUT(h, ++rec, row, st);
  }
  TBLCLS(h);
}

class ItemFunctions : public ::testing::Test {
 protected:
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
    fill(h, {{1, "b", 10, 1.5}, {2, "a", 30, 2.25}, {3, "b", 10, 1.5}, {4, "c", 20, 123456.789},
             {5, "main street", 20, 3}});
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

struct Case {
  std::string line, result;
  int32_t status;
};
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
  MessageCapture cap;
  int32_t st = 0;
  expand("[listunique tablo!roads -tablo nosuch]", &st);
  EXPECT_EQ(st, 2);
  EXPECT_TRUE(cap.has("Item nosuch does not exist")) << cap.text();
}

TEST_F(ItemFunctions, PolygonTableSkipsItsFirstRecord) {
  int32_t h = 0, st = 0;
  TBLCAT(h, Field::of("COV"), 3, Field::of(" "), 0, st);
  ASSERT_EQ(st, 0);
  fill(h, {{1, "universe", 0, 0}, {2, "lake", 5, 0}, {3, "forest", 5, 0}});
  // The polygon class is present once the coverage has its polygon file.
  std::string covdir = fs::exists("cov") ? "cov" : "COV";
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

// Coverage names and the names of their tables: a coverage's tables are exactly its prefix, a
// dot and one suffix of the system's list, so deleting one coverage never takes another's
// tables; names that would give ambiguous or misfit table names are refused before anything
// is made.
#include <cctype>
#include <fstream>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Names = FeatTest;

// A coverage with tables of the given suffixes (the converters' code tables among them).
void coverWithTables(const std::string& cov, std::initializer_list<const char*> suffixes) {
  int32_t st = 0;
  CCREAT(Field::of(cov), st);
  ASSERT_EQ(st, 0) << cov;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of(cov), dir, user, prefix);
  for (const char* s : suffixes) {
    int32_t h = 0;
    TBLDEF(Field::of(prefix.str() + s), dir, user, 0, h, st);
    ASSERT_EQ(st, 0) << cov << s;
    TBLADI(h, 0, Field::of("N"), Field::of(""), Field::of(""), kTblBin, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, st);
    TBLCLS(h);
  }
}

std::string upperName(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

TEST_F(Names, DeletingACoverageLeavesTheTablesOfADottedNamesake) {
  coverWithTables("roads.v2", {".AAT", ".ACODE", ".XCODE"});
  coverWithTables("roads", {".AAT", ".TATSTREETS"});
  int32_t st = 0;
  CDELET(Field::of("roads"), st);
  ASSERT_EQ(st, 0);
  std::vector<std::string> want{"ROADS.V2.AAT", "ROADS.V2.ACODE", "ROADS.V2.XCODE"};
  EXPECT_EQ(gvTableList("tablo"), want);
  // The same when the tables of a coverage that is gone are dropped.
  std::filesystem::remove_all("roads.v2");
  KLTABLO(Field::of("roads"), 2, st);
  EXPECT_EQ(gvTableList("tablo"), want);
  KLTABLO(Field::of("roads.v2"), 2, st);
  EXPECT_TRUE(gvTableList("tablo").empty());
}

TEST_F(Names, CopyAndRenameTakeOnlyTheCoveragesOwnTables) {
  coverWithTables("a", {".AAT", ".PATSOILS"});
  coverWithTables("a.b", {".PCODE"});
  int32_t st = 0;
  CCOPY(Field::of("a"), Field::of("c"), st);
  ASSERT_EQ(st, 0);
  CRENAM(Field::of("a.b"), Field::of("d"), st);
  ASSERT_EQ(st, 0);
  std::vector<std::string> want{"A.AAT", "A.PATSOILS", "C.AAT", "C.PATSOILS", "D.PCODE"};
  EXPECT_EQ(gvTableList("tablo"), want);
  Chars<32> n;
  CPYNAM(Field::of("A.B.PCODE"), Field::of("E"), n);
  EXPECT_EQ(n.str(), "E.PCODE");
}

TEST_F(Names, NamesThatMakeTableNamesAmbiguousAreRefusedBeforeAnythingIsMade) {
  coverWithTables("base", {".AAT"});  // the workspace has a TABLO directory
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"tablo", false}, {"TABLO", false}, {"tablo/inner", false}, {"roads.aat", false},
               {"roads.acode.x", false}, {"roads.tatx", false}, {"roads.", false},
               {"roads..v2", false}, {"roads.v2", true}, {"road_s-1", true}};
  for (const auto& c : cases) {
    MessageCapture cap;
    int32_t st = 0;
    auto before = gvTableList("tablo");
    CCREAT(Field::of(c.name), st);
    EXPECT_EQ(st == 0, c.ok) << c.name;
    if (c.ok) continue;
    EXPECT_TRUE(cap.has("is refused")) << c.name << ": " << cap.text();
    EXPECT_EQ(gvTableList("tablo"), before) << c.name;
    std::string made = gvCoverageDir(c.name);
    if (std::string(c.name) != "tablo" && std::string(c.name) != "TABLO") {
      EXPECT_FALSE(std::filesystem::exists(made)) << c.name;
    }
  }
  EXPECT_TRUE(std::filesystem::exists("tablo/gav.dir"));
  int32_t st = 0;
  COVCRE(Field::of("tablo"), st);
  EXPECT_NE(st, 0);
  EXPECT_FALSE(std::filesystem::exists("tablo/dbltic.adf"));
}

TEST_F(Names, NamesWhoseTableNamesWouldNotFitAreRefusedSayingTheLongestAllowed) {
  // 26 characters leave room for the longest suffix (".ACODE") in a 32-character table name.
  std::string ok(26, 'a'), tooLong27(27, 'b'), tooLong30(30, 'c');
  coverWithTables(ok, {".ACODE", ".TIC", ".BND"});
  std::vector<std::string> want;
  for (const char* s : {".ACODE", ".BND", ".TIC"}) want.push_back(upperName(ok) + s);
  EXPECT_EQ(gvTableList("tablo"), want);
  for (const std::string& name : {tooLong27, tooLong30, std::string(40, 'd')}) {
    MessageCapture cap;
    int32_t st = 0;
    COVCRE(Field::of(name), st);
    EXPECT_NE(st, 0) << name.size();
    EXPECT_TRUE(cap.has("the longest name allowed is 26 characters")) << cap.text();
    EXPECT_FALSE(std::filesystem::exists(name)) << name.size();
  }
  EXPECT_EQ(gvTableList("tablo"), want);
}

TEST_F(Names, TablesThatNoCoverageOwnsAreNotAdoptedByANewCoverage) {
  coverWithTables("roads", {".AAT", ".ACODE", ".XCODE"});
  std::filesystem::remove_all("roads");  // the user removed the directory, the tables stayed
  auto left = gvTableList("tablo");
  MessageCapture cap;
  int32_t st = 0;
  COVCRE(Field::of("roads"), st);
  EXPECT_NE(st, 0);
  EXPECT_TRUE(cap.has("ROADS.AAT, ROADS.ACODE, ROADS.XCODE")) << cap.text();
  EXPECT_FALSE(std::filesystem::exists("roads"));
  EXPECT_EQ(gvTableList("tablo"), left);
  // Once they are removed the name is free again; a namesake's tables do not count.
  KLTABLO(Field::of("roads"), 2, st);
  coverWithTables("roads.v2", {".AAT"});
  CCREAT(Field::of("roads"), st);
  EXPECT_EQ(st, 0);
}

}  // namespace

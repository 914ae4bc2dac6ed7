// Symbology sources and linkages on small coverages built with the feature library: the .ACODE
// id index (sparse and huge ids), the limits of IGDSAR, the temporary linkage file rebuilt
// from the linkage tables, and a linkage cut so that an element stays within 768 words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/igdsexport/igdsexport.h"
#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/wordfile.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
// One column to define: its item name, storage type, stored width and output width. The name "ID"
// is a placeholder that table() replaces by the coverage's own id item.
struct Col {
  std::string name;
  int32_t type, width, out;
};
using Row = std::vector<std::string>;  // one text per column; numbers as text

// Defines table prefix+suffix of the coverage with the columns and rows.
void table(const std::string& cov, const std::string& suffix, const std::vector<Col>& cols,
           const std::vector<Row>& rows) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of(cov), dir, user, prefix);
  int32_t h = -1, st = 0;
  TBLDEF(Chars<64>(prefix.str() + suffix), dir, user, 0, h, st);
  ASSERT_EQ(st, 0) << suffix;
  for (const Col& c : cols) {
    // The id item carries the coverage prefix, so "ID" becomes "COV-ID" for the coverage cov.
    // acodeMode looks it up under that name.
    std::string n = c.name == "ID" ? prefix.str() + "-ID" : c.name;
    TBLADI(h, 0, Field::of(n), Field::of(""), Field::of(""), c.type, c.width, c.out, -1, 0, 0, 0, 0,
           0, 0, 0, st);
    ASSERT_EQ(st, 0) << n;
  }
  int32_t rec = 0;
  for (const Row& r : rows) {
    Chars<4096> buf;
    TBLIBF(h, buf, 4096, st);
    for (std::size_t i = 0; i < cols.size(); ++i) {
      std::string n = cols[i].name == "ID" ? prefix.str() + "-ID" : cols[i].name;
      TblItem it;
      int32_t found = 0;
      TBLEXI(h, Field::of(n), it, found);
      // Text columns skip the conversion, because std::stod throws on an empty or non-numeric
      // string such as an empty IGDS-TEXT.
      double v = cols[i].type == kTblChar ? 0 : std::stod(r[i]);
      TBLENC(it, v, Field::of(r[i]), static_cast<int32_t>(r[i].size()), 4096, buf, st);
      ASSERT_EQ(st, 0) << n;
    }
    TBLPUT(h, ++rec, buf, st);
  }
  TBLCLS(h);
}

// Rows are matched to these columns by position. Two tests also count on the ends of the list: ID
// is first and IGDS-OFFSET last, so each can be dropped from its end. There is no IGDS-ATTPTR
// here, so no linkage file is looked for.
const std::vector<Col> kAcode = {
    {"ID", kTblBin, 4, 11},         {"IGDS-LEVEL", kTblInt, 3, 3}, {"IGDS-GGNO", kTblInt, 6, 6},
    {"IGDS-CLASS", kTblInt, 3, 3},  {"IGDS-PROPS", kTblChar, 8, 8}, {"IGDS-COLOR", kTblInt, 4, 4},
    {"IGDS-STYLE", kTblInt, 3, 3},  {"IGDS-WEIGHT", kTblInt, 3, 3}, {"IGDS-TEXT", kTblChar, 20, 20},
    {"IGDS-FONT", kTblInt, 3, 3},   {"IGDS-CPXID", kTblBin, 4, 11}, {"IGDS-CPXTYPE", kTblInt, 3, 3},
    {"IGDS-OFFSET", kTblBin, 4, 11}};

// The values follow the 13 columns of kAcode. The graphic group, class, colour, style and weight
// are 0, the font is 1, and the feature belongs to no complex element.
Row acodeRow(const std::string& id, const std::string& level = "1", const std::string& props = "00000100") {
  return {id, level, "0", "0", props, "0", "0", "0", "", "1", "0", "0", "0"};
}

// Gives each test a fresh coverage and cleared global state. Tables are closed and linkages
// dropped before the base class tears down its own part, so that no file is still open by then.
class Symbology : public FeatTest {
 protected:
  void SetUp() override {
    FeatTest::SetUp();
    igx.reset();
    igs.reset();
    int32_t st = 0;
    CCREAT(Field::of("cov"), st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    SYMCLS();
    igxLinkCleanup();
    FeatTest::TearDown();
  }
  // Mode 2 reads .ACODE and mode 3 the source design file. A failed setup ends just this helper,
  // and tests that expect failure call IGDSATI directly.
  void open(int32_t mode) {
    igx.acodeMode = mode == 2;
    igx.sourceMode = mode == 3;
    int32_t st = 0;
    IGDSATI(Field::of("cov"), Field::of(""), st);
    ASSERT_EQ(st, 0);
  }
};

TEST_F(Symbology, IdIndexMapsUserIdsAndStaysSmallForHugeIds) {
  table("cov", ".ACODE", kAcode,
        {acodeRow("3"), acodeRow("1"), acodeRow("3"), acodeRow("2147483647"), acodeRow("0")});
  open(2);
  EXPECT_EQ(igxAcodeRecord(1), 2);
  // Id 2 lies between two ids that are present, so this shows that a gap gives 0 and not a
  // neighbouring record.
  EXPECT_EQ(igxAcodeRecord(2), 0);
  EXPECT_EQ(igxAcodeRecord(3), 3);  // a later record with the same id wins
  EXPECT_EQ(igxAcodeRecord(2147483647), 4);
  // The count is the largest id and the entries are the pairs stored. The zero id in the fifth row
  // appears in neither.
  EXPECT_EQ(igs.idxCount, 2147483647);
  EXPECT_EQ(igs.idxEntries, 3);  // one entry per id present, not one per possible id
}

TEST_F(Symbology, LookupLimitsValuesAndCleansProperties) {
  // The first row breaks the limits of class, group, colour, style and weight and has two bad
  // property characters. The second goes over the level and style limits and asks for a linkage
  // that isn't there.
  std::vector<Row> rows = {
      {"1", "0", "70000", "20", "0X000Z00", "300", "-2", "40", "", "1", "0", "0", "0"},
      {"2", "99", "5", "3", "00001100", "7", "9", "3", "", "1", "0", "0", "0"},
  };
  table("cov", ".ACODE", kAcode, rows);
  open(2);
  // The element types are held by class number minus 1, so the first entry belongs to class 1.
  igx.conv = {17, 2, 2, 12, 3, 4, -1};
  int32_t id = 1, st = 0;
  IGDSAR(1, id, kPoint, -1, st);
  EXPECT_EQ(igx.es.level, 1);
  EXPECT_EQ(igx.es.weight, 31);
  EXPECT_EQ(igx.es.style, 0);
  EXPECT_EQ(igx.es.colour, 255);
  EXPECT_EQ(igx.es.eclass, 15);
  EXPECT_EQ(igx.es.ggroup, 65535);
  EXPECT_EQ(std::string(igx.es.props.c.data(), 8), "00000100");
  EXPECT_EQ(igs.textItem.str(), "POINT");  // the default cell name of a point
  // Set again because IGDSAR has replaced the id by its record number.
  id = 2;
  IGDSAR(2, id, kTic, -1, st);
  EXPECT_EQ(igx.es.level, 63);
  EXPECT_EQ(igx.es.style, 7);
  EXPECT_EQ(igs.textItem.str(), "TIC");
  // No linkage file: the linkage bit is cleared.
  EXPECT_EQ(std::string(igx.es.props.c.data(), 8), "00000100");
  // An id outside the table gets the defaults.
  id = 77;
  // Id 77 is not in the index, so the record number becomes 0 and the defaults apply, level 1
  // among them.
  IGDSAR(3, id, kArc2, -1, st);
  EXPECT_EQ(igx.es.level, 1);
  EXPECT_EQ(std::string(igx.es.props.c.data(), 8), "00000100");
}

TEST_F(Symbology, TemporaryLinkageFileFromTheLinkageTables) {
  // Both rows have the fifth flag set, which asks for a linkage. The words come from the tables
  // below, as there is no linkage file.
  table("cov", ".ACODE", kAcode, {acodeRow("5", "2", "00001100"), acodeRow("6", "2", "00001100")});
  table("cov", ".DMRS", {{"ID", kTblBin, 4, 11}, {"HEADER", kTblChar, 4, 4}, {"ENTITY", kTblBin, 2, 6}, {"OCCUR", kTblBin, 4, 11}},
        {{"5", "1f", "7", "65537"}, {"5", "1f", "8", "2"}});
  table("cov", ".STDDB",
        {{"ID", kTblBin, 4, 11}, {"HEADER", kTblChar, 4, 4}, {"PRIMARY-ID", kTblBin, 2, 6},
         {"SECONDARY-ID", kTblBin, 2, 6}, {"ENTITY", kTblBin, 2, 6}, {"MSLINK", kTblBin, 4, 11}},
        {{"5", "1020", "1", "2", "3", "70000"}});
  table("cov", ".USER", {{"ID", kTblBin, 4, 11}, {"LINK-ID", kTblBin, 2, 6}, {"FOUR_WDBLK", kTblChar, 24, 24}},
        {{"6", "1", "4359 1 2 3"}, {"6", "1", "4 5 6 7"}});
  open(2);
  ASSERT_TRUE(igs.linkOpen);
  ASSERT_TRUE(igs.tempBuilt);
  // Entry 5 belongs to class kArc2, the one looked up here.
  igx.conv = {-1, -1, -1, -1, 3, -1, -1};
  int32_t id = 5, st = 0;
  IGDSAR(1, id, kArc2, -1, st);
  ASSERT_EQ(ALKLEN(), 16);
  ENCHDR(0);
  // The element is taken to be 26 words long so far, so the linkage is added from word 27 on. That
  // is why the words are read back from 27 + i.
  int32_t length = 26, added = 0;
  ALKRD(length, added, st);
  ASSERT_EQ(added, 16);
  // The two .DMRS rows give 4 words each and the .STDDB row 8. Long numbers are stored low word
  // first: 65537 gives 1, 1 and 70000 gives 4464, 1. Two zero words fill the last linkage.
  std::vector<uint16_t> want = {0x1f, 7, 1, 1, 0x1f, 8, 2, 0, 0x1020, 1, 2, 3, 70000 & 0xFFFF, 1, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(igx.eb(27 + i), want[static_cast<std::size_t>(i)]) << i;
  // The .USER header word 4359 has 7 as its low byte: 8 words from two rows.
  id = 6;
  IGDSAR(2, id, kArc2, -1, st);
  EXPECT_EQ(ALKLEN(), 8);
  EXPECT_EQ(igs.linkUnit, -1) << "the words built from the tables are read from memory";
  // An id with no linkage rows has none.
  id = 7;
  int32_t off = 0;
  EXPECT_FALSE(igxLinkOffset(id, off));
  // Called here to check its effect. The teardown calls it once more, so it has to put up with
  // having nothing left to drop.
  igxLinkCleanup();
  EXPECT_FALSE(igs.tempBuilt);
  EXPECT_TRUE(igs.tempWords.empty());
}

TEST_F(Symbology, LinkageHeaderAndBlockTextsReadAsTheirFormatsRead) {
  // Header words in hexadecimal as "%x" reads them, blocks of four numbers as "%d%d%d%d":
  // a sign, a 0x prefix, blanks, stops at the first other character, missing numbers 0.
  table("cov", ".ACODE", kAcode, {acodeRow("5", "2", "00001100"), acodeRow("6", "2", "00001100")});
  table("cov", ".DMRS", {{"ID", kTblBin, 4, 11}, {"HEADER", kTblChar, 4, 4}, {"ENTITY", kTblBin, 2, 6}, {"OCCUR", kTblBin, 4, 11}},
        {{"5", "0x1f", "1", "2"}, {"5", " -1", "1", "2"}, {"5", "zz", "1", "2"}, {"5", "1g", "1", "2"}});
  table("cov", ".USER", {{"ID", kTblBin, 4, 11}, {"LINK-ID", kTblBin, 2, 6}, {"FOUR_WDBLK", kTblChar, 24, 24}},
        {{"6", "1", "+3 -2 x 9"}, {"6", "1", "99999 70000 1"}});
  open(2);
  ASSERT_TRUE(igs.linkOpen);
  igx.conv = {-1, -1, -1, -1, 3, -1, -1};
  int32_t id = 5, st = 0;
  IGDSAR(1, id, kArc2, -1, st);
  ASSERT_EQ(ALKLEN(), 16);
  ENCHDR(0);
  int32_t length = 26, added = 0;
  ALKRD(length, added, st);
  ASSERT_EQ(added, 16);
  // Every .DMRS row gives 4 words, so the headers stand 4 words apart, at 27, 31, 35 and 39.
  std::vector<uint16_t> heads = {0x1f, 0xFFFF, 0, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(igx.eb(27 + 4 * i), heads[static_cast<std::size_t>(i)]) << i;
  id = 6;
  IGDSAR(2, id, kArc2, -1, st);
  ASSERT_EQ(ALKLEN(), 4) << "the header word 3 asks for 4 words";
  ENCHDR(0);
  // ALKRD moves the length on to the end of the linkage, so it is set back before the second
  // element.
  length = 26, added = 0;
  ALKRD(length, added, st);
  ASSERT_EQ(added, 4);
  // "+3 -2 x 9" reads as 3 and -2 (0xFFFE), then stops at the x, which leaves two zeros. The low
  // byte 3 of the first word asks for 3 + 1 = 4 words, so the second row is not needed.
  std::vector<uint16_t> want = {3, 0xFFFE, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(igx.eb(27 + i), want[static_cast<std::size_t>(i)]) << i;
}

TEST_F(Symbology, LongLinkageIsCutToTheElement) {
  table("cov", ".ACODE", kAcode, {acodeRow("1", "2", "00001100")});
  // A linkage word file with one linkage of 400 words at pointer 0.
  {
    int32_t u = -1, st = 0;
    MCREAT(u, Field::of("cov.alink"), st);
    // One count word and the 400 linkage words it announces.
    std::vector<uint16_t> w(401, 0x1234);
    w[0] = 400;
    // The words are brought into the byte order of the file before they are written, since the
    // linkage is read back from the file itself.
    for (auto& x : w) SWI2NL(x);
    MXFER(u, 1, 1, std::span<uint16_t>(w), 401, st);
    MCLOSE(u);
  }
  std::vector<Col> cols = kAcode;
  // The pointer item is what makes acodeMode look for cov.alink. Its value 0 points to the count
  // word at the start of the file.
  cols.push_back({"IGDS-ATTPTR", kTblBin, 4, 11});
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of("cov"), dir, user, prefix);
  int32_t st = 0;
  // The first table is erased, so that it can be defined again with the additional column.
  TBLERS(Chars<64>(prefix.str() + ".ACODE"), dir, user, 0, st);
  Row r = acodeRow("1", "2", "00001100");
  r.push_back("0");
  table("cov", ".ACODE", cols, {r});
  MessageCapture cap;
  open(2);
  ASSERT_TRUE(igs.linkOpen) << "linkage file " << igs.linkUnit;
  igx.conv = {-1, -1, -1, -1, 3, -1, -1};
  int32_t id = 1;
  IGDSAR(1, id, kArc2, -1, st);
  ENCHDR(0);
  // 500 words plus a linkage of 400 would make 900, over the limit of 768, so part of it has to be
  // cut. The checks accept a shorter linkage but not an empty one.
  int32_t length = 500, added = 0;
  ALKRD(length, added, st);
  EXPECT_LE(length, kIgdsMaxWords);
  EXPECT_GT(added, 0);
  EXPECT_TRUE(cap.has("Invalid attribute linkage length, truncating"));
}

TEST_F(Symbology, SourceModeWithoutOffsetFallsBackToAcode) {
  std::vector<Col> cols(kAcode.begin(), kAcode.end() - 1);  // no IGDS-OFFSET
  Row r = acodeRow("1", "5");
  r.pop_back();
  table("cov", ".ACODE", cols, {r});
  MessageCapture cap;
  // open() asserts status 0, so this also shows that the fallback counts as success and not as an
  // error.
  open(3);
  EXPECT_TRUE(cap.has("WARNING Original IGDS byte offset element IGDS-OFFSET doesnt exist"));
  EXPECT_TRUE(cap.has("Cannot look up features in SOURCE design file, using ACODE properties only"));
  EXPECT_FALSE(igx.sourceMode);
  EXPECT_TRUE(igx.acodeMode);
  EXPECT_FALSE(igs.tempBuilt) << "no temporary linkage file after SOURCE mode";
  igx.conv = {-1, -1, -1, -1, 3, -1, -1};
  int32_t id = 1, st = 0;
  IGDSAR(1, id, kArc2, -1, st);
  // Level 5 comes from the .ACODE row. The defaults would give 1, so the record was found through
  // the index.
  EXPECT_EQ(igx.es.level, 5);
}

TEST_F(Symbology, MissingAcodeTableOrIdItemFails) {
  MessageCapture cap;
  // Set by hand instead of through open(), which asserts success.
  igx.acodeMode = true;
  int32_t st = 0;
  IGDSATI(Field::of("cov"), Field::of(""), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Unable to open coverage ACODE file COV.ACODE")) << cap.has("Unable");
  // Drops the first column, and the row loses its first cell below to match. The table then opens,
  // and the failure comes from the missing id item.
  std::vector<Col> cols(kAcode.begin() + 1, kAcode.end());  // no ID item
  Row r = acodeRow("1");
  r.erase(r.begin());
  table("cov", ".ACODE", cols, {r});
  IGDSATI(Field::of("cov"), Field::of(""), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Coverage USER-ID item doesnt exist"));
}
}  // namespace

// Property-map mode: each class takes the first row whose FEATURE names it; a class without a
// row gets the defaults.
TEST_F(Symbology, PropertyMapRowsPerFeatureClass) {
  // The cells are text, as a map may name items instead of giving numbers. Columns left out, such
  // as the weight, read as empty and end up as 0.
  table("cov", "MAP", {{"FEATURE", kTblChar, 8, 8}, {"LEVEL", kTblChar, 8, 8}, {"COLOR", kTblChar, 8, 8}},
        {{"2-ARC", "7", "3"}, {"POINT", "5", "4"}, {"POINT", "9", "6"}});
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of("cov"), dir, user, prefix);
  igx.propMapMode = true;
  igx.propMap = true;
  igx.conv = {-1, -1, 3, -1, 3, 4, -1};
  int32_t st = 0;
  IGDSATI(Field::of("cov"), Chars<64>(prefix.str() + "MAP"), st);
  ASSERT_EQ(st, 0);
  // Entry 3 is the class of points and takes row 2, though row 3 names POINT too. Entry 5 takes
  // row 1, and classes without a row keep -1.
  EXPECT_EQ(igs.mapRow, (std::array<int32_t, kClassCount>{-1, -1, 2, -1, 1, -1, -1}));
  struct Case {
    int32_t cls, level, colour;
  } cases[] = {{kPoint, 5, 4}, {kArc2, 7, 3}, {kArcN, 1, 0}};
  for (const Case& c : cases) {
    // A fresh id for each case, since IGDSAR may change it. The map is chosen by class, so the id
    // has no influence on the result here.
    int32_t id = 1;
    IGDSAR(1, id, c.cls, -1, st);
    EXPECT_EQ(igx.es.level, c.level) << c.cls;
    EXPECT_EQ(igx.es.colour, c.colour) << c.cls;
  }
}

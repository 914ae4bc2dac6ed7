// DIMCOV and COVDIM run in-process on coverages and DIME files made in a fresh workspace; the
// template is the installation's (GAVHOME is the source tree's share/ in the test runs).
#include "app/dimeconvert/dimeconvert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/gvbase/text.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/testdir.h"
#include "tests/dime/dimefixture.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {

// Gives every arc of the coverage in file order, so a caller can check the order of the ids as
// well as the points. A coverage whose arc file does not open gives an empty vector instead of
// failing, so callers check the size before they index.
std::vector<ArcRecord> arcsOf(const std::string& cover) {
  std::vector<ArcRecord> v;
  int32_t h = 0, st = 0, rec = 0;
  ARCOPN(h, Field::of(cover), 1, 1, st);
  if (st != 0) return v;
  // One record object serves every read, and push_back stores a copy. The loop condition takes the
  // status after the read, so the read that fails or meets the end adds nothing.
  ArcRecord a;
  while (ARCRD(h, rec, a, st), st == 0) v.push_back(a);
  ARCCLS(h);
  return v;
}

// The ACODE rows as {key, the record's 300 characters}.
std::vector<std::pair<int32_t, std::string>> acodeOf(const std::string& cover) {
  // An empty result also stands for an ACODE table that cannot be opened, which is how the failure
  // tests ask whether the table is gone.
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
  // PRE.DIR is the item at the record's first column, so its start marks where the 300 characters
  // begin in the row. Item starts are 1-based, hence the -1 when the text is cut out below.
  TBLEXI(h, Field::of("PRE.DIR"), first, ex);
  std::vector<char> row(static_cast<std::size_t>(len));
  for (int32_t r = 1; r <= n; ++r) {
    TBLGET(h, r, row, st);
    double k = 0;
    Chars<45> t;
    // TBLDEC wants a text buffer as well as a number; only the number is used here, since the key
    // is numeric.
    TBLDEC(row, len, key, k, t, st);
    v.push_back({static_cast<int32_t>(k), std::string(row.data() + first.start - 1, 300)});
  }
  TBLCLS(h);
  return v;
}

class Dime : public FeatTest {
 protected:
  // Writes the lines to in.dime and converts them to the coverage "streets". The default -1 is the
  // end code of a command that returned normally; a command ended by ERROR gives kEnded. A failed
  // ASSERT_EQ leaves only this helper, and the calling test goes on.
  void runDimcov(const std::vector<std::string>& lines, int32_t mode, int expectEnd = -1) {
    writeLines("in.dime", lines);
    int code = endCode([&] { DIMCOV(Field::of("in.dime"), Field::of("streets"), mode); });
    ASSERT_EQ(code, expectEnd) << cap.text();
  }
  // Collects messages over the whole test, across several commands, until clear() is called. A
  // test that must see the messages of one run alone clears it before that run.
  MessageCapture cap;
};

// An ERROR was issued with the text (ERROR ends the command: its end code is 0, the status 2).
bool endedWithError(const MessageCapture& cap, const std::string& text) {
  // The text may stand anywhere in the line, so callers can give just the telling part. Only lines
  // of severity Error count: the same words in a warning do not match.
  for (const auto& [sev, line] : cap.lines())
    if (sev == Severity::Error && line.find(text) != std::string::npos) return true;
  return false;
}
constexpr int kEnded = 0;

// GAVHOME pointed elsewhere while it lives.
struct HomeAt {
  // Empty when GAVHOME was not set at all, which differs from set to an empty string: the
  // destructor then unsets it instead of writing a value back.
  std::optional<std::string> old;
  explicit HomeAt(const std::string& home) {
    if (const char* h = std::getenv("GAVHOME")) old = h;
    ::setenv("GAVHOME", home.c_str(), 1);
  }
  // Restoring in the destructor puts the variable back however the scope is left, so later tests
  // find the installation's template again.
  ~HomeAt() {
    if (old) ::setenv("GAVHOME", old->c_str(), 1);
    else ::unsetenv("GAVHOME");
  }
};

}  // namespace

TEST_F(Dime, GeographicRecordsBecomeArcsRepeatsShareOneAndZerosAreDropped) {
  // The key holds latitude before longitude, both unsigned in ten-thousandths of a degree: 340123
  // and 1171234 become y 34.0123 and x -117.1234. The conversion makes the longitude negative and
  // puts x first.
  std::string k1 = dimeGeoKey(340123, 1171234, 340200, 1171300);
  std::string k2 = dimeGeoKey(340300, 1171400, 340400, 1171500);
  std::string a = dimeLine({{3, "MAIN"}, {205, k1}, {231, "PLANE COLUMNS ARE IGNORED"}});
  std::string b = dimeLine({{3, "FIRST"}, {205, k1}});
  // One zero coordinate is enough to drop a record, here the first latitude, although the other
  // three are good.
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
  // The row's key is the id of the arc its record belongs to: c has the higher key and owns arc 1,
  // while a and b share arc 2.
  EXPECT_EQ(rows[0], (std::pair<int32_t, std::string>{1, c}));
  EXPECT_EQ(rows[1].first, 2);
  EXPECT_EQ(rows[1].second, a);  // input order is kept among equal records
  EXPECT_EQ(rows[2].first, 2);
  // The repeat keeps its own text and is told apart only by a 9 in column 29 (index 28). The first
  // record of a group stays as it was read.
  std::string marked = b;
  marked[28] = '9';
  EXPECT_EQ(rows[2].second, marked);

  // The read count takes in the two dropped records, so 5 were read but only 3 rows were written,
  // and those 3 share 2 arcs.
  for (const char* m : {"Reading DIME records...", "5  DIME records were read", "2  ARC records were written",
                        "3  ACODE records were written"})
    EXPECT_TRUE(cap.has(m)) << m << "\n" << cap.text();
  std::array<double, 4> box;
  // The box must cover both arcs: its lowest x, -117.15, and its highest y, 34.04, both come from
  // the arc of k2.
  int32_t st = 0;
  BOXGET(Field::of("streets"), box, st);
  EXPECT_EQ(st, 0);
  EXPECT_DOUBLE_EQ(box[0], -117.15);
  EXPECT_DOUBLE_EQ(box[3], 34.04);
}

TEST_F(Dime, PlaneModeReadsOnlyThePlaneColumnsForAnyModeButOne) {
  // Plane keys are also y before x but keep their sign and whole units, so 2000, 1000 is read as
  // the point (1000, 2000) and the y of -2500 stays negative.
  std::string key = dimePlaneKey(2000, 1000, -2500, 1500);
  // Columns 205-230 hold text that would fail as numbers, so the record survives only if plane
  // mode leaves them unread.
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
  // The explicit length 3 is needed: built from the bare literal, the string would stop at the NUL
  // and hold only "A".
  std::string nul = dimeLine({{3, std::string("A\0B", 3)}, {231, dimePlaneKey(5, 6, 7, 8)}});
  // The last line stops at column 240, inside the second coordinate, which the blank padding turns
  // into zero, so that record is dropped. Of four records read, two remain, and the one with key 5
  // 6 7 8 sorts ahead of 1 2 3 4.
  runDimcov({damaged, longer, nul, good.substr(0, 240)}, 0);
  auto rows = acodeOf("streets");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second.substr(2, 3), "A B");  // NUL characters become blanks
  EXPECT_EQ(rows[1].second, good);                 // the columns past 300 were cut
  EXPECT_TRUE(cap.has("DIME record dropped, its coordinates are not numbers:    12x4      2      3      4"))
      << cap.text();
  EXPECT_TRUE(cap.has("4  DIME records were read"));
}

// A file that gives no arc (empty, or only records that are dropped) fails the run and leaves
// no coverage, its tables included.
TEST_F(Dime, AFileWithoutAnArcFailsAndLeavesNoCoverage) {
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{}, std::vector<std::string>{"SHORT LINE"},
        std::vector<std::string>{dimeLine({{205, dimeGeoKey(0, 1171400, 340400, 1171500)}})}}) {
    // Each pass checks its own messages; without this, the "no arc" error of the pass before would
    // still be found.
    cap.clear();
    writeLines("in.dime", lines);
    EXPECT_EQ(endCode([] { DIMCOV(Field::of("in.dime"), Field::of("streets"), 1); }), kEnded);
    EXPECT_TRUE(endedWithError(cap, "ERROR No DIME record holds an arc; no coverage was made")) << cap.text();
    // Dropped records are counted as read: the three passes report 0, 1 and 1.
    EXPECT_TRUE(cap.has(std::to_string(lines.size()) + "  DIME records were read")) << cap.text();
    // Starts at 1 so that the check for 0 passes only when CEXIST has really set it.
    int32_t exists = 1;
    CEXIST(Field::of("streets"), exists);
    EXPECT_EQ(exists, 0);
    EXPECT_TRUE(acodeOf("streets").empty()) << "the ACODE table stays";
  }
}

TEST_F(Dime, SetUpFailuresEndWithErrorAndLeaveNothingBehind) {
  // No DIME file.
  EXPECT_EQ(endCode([] { DIMCOV(Field::of("missing.dime"), Field::of("streets"), 1); }), kEnded);
  EXPECT_TRUE(endedWithError(cap, "Cannot open DIME file"));
  // No template: the coverage made for the run is removed again.
  writeLines("in.dime", {dimeLine({{231, dimePlaneKey(1, 2, 3, 4)}})});
  {
    // Declared before the HomeAt, so it is destroyed after it: GAVHOME points back to the old
    // place before the directory goes away.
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
  // The refused run must leave the coverage as the run before made it, with its one arc and one
  // ACODE row.
  EXPECT_EQ(arcsOf("streets").size(), 1u);
  EXPECT_EQ(acodeOf("streets").size(), 1u);
}

TEST(DimeRecordFields, NodeDigitsNumberDigitsAndCoordinates) {
  DimeRecord r;
  // The number is written as node + 100000 in six columns, of which the last four are kept: 17
  // gives 100017 and so 0017, 12345 gives 112345 and so 2345. Digits above the thousands are lost.
  dimeNodeDigits(17, r, 123);
  dimeNodeDigits(12345, r, 127);
  EXPECT_EQ(r.cols(123, 8), "00172345");
  EXPECT_EQ(dimeNumberDigits(37, 4), "0037");
  // Adding 100000000 supplies the leading zeros, but a negative number borrows from it: -5 becomes
  // 99999995, whose last four digits are 9995, with no sign.
  EXPECT_EQ(dimeNumberDigits(-5, 4), "9995");
  EXPECT_EQ(dimeNumberDigits(37.9, 2), "37");
  // Beyond the range of the nine columns the digits stay asterisks, and the field shows its last
  // four of them.
  EXPECT_EQ(dimeNumberDigits(1e13, 4), "****");
  // The arguments run x, y while the columns run y, x. Signs are dropped: latitude -34.02 is
  // written as 340200, the same as 34.02 would be.
  EXPECT_TRUE(dimeCoordinates(true, -117.5, 34.0123, -117.1234, -34.02, r));
  EXPECT_EQ(r.cols(205, 26), "34012311750003402001171234");
  // Plane values are rounded, not truncated: -2000.6 becomes -2001 and 1000.4 becomes 1000. The x
  // of 3e9 is held at the largest int32, ten digits, so its seven columns fill with asterisks and
  // the result is false.
  EXPECT_FALSE(dimeCoordinates(false, 1000.4, -2000.6, 3e9, 4, r));
  EXPECT_EQ(r.cols(231, 28), "  -2001   1000      4*******");
  EXPECT_EQ(r.cols(299, 5), "  ");  // the record ends at column 300
  // The widest values that still fit, and the first that do not.
  EXPECT_TRUE(dimeCoordinates(false, -999999, 9999999, 0, 0, r));
  // The minus sign takes one of the seven columns, so -999999 is the lowest value that fits, while
  // a positive value may go up to 9999999.
  EXPECT_FALSE(dimeCoordinates(false, -1000000, 0, 0, 0, r));
  EXPECT_FALSE(dimeCoordinates(false, 0, 0, 10000000, 0, r));
  EXPECT_TRUE(dimeCoordinates(true, -999.9999, 99.9999, 0, 0, r));
  // Degrees are scaled by 10000 before they are written: 1000 becomes 10000000, eight digits for
  // the seven of a longitude, and below 100 becomes 1000000, seven digits for the six of a
  // latitude.
  EXPECT_FALSE(dimeCoordinates(true, -1000, 0, 0, 0, r));
  EXPECT_FALSE(dimeCoordinates(true, 0, 0, 0, -100, r));
}

namespace {
struct FixArc {
  int32_t from, to;
  std::vector<double> xy;
};
// A coverage with arcs (nodes set) and, when items are given, an AAT of one row per arc.
struct NumItem {
  const char* name;
  int32_t type, width;
};
// Arcs get the user ids 1, 2, 3 and so on in the order given. The address rows and the expected
// messages refer to them by these numbers.
void makeCoverage(const std::string& cover, const std::vector<FixArc>& arcs) {
  int32_t st = 0, h = 0, rec = 0;
  CCREAT(Field::of(cover), st);
  ASSERT_EQ(st, 0);
  ARCCRE(h, Field::of(cover), 1, 1, st);
  ASSERT_EQ(st, 0);
  int32_t id = 0;
  for (const auto& a : arcs) {
    ArcRecord r;
    r.id = ++id, r.from = a.from, r.to = a.to, r.xy = a.xy;
    ARCWT(h, rec, r);
  }
  ARCCLS(h);
}
// AAT rows: per arc, text values of STREET.NAME and COMMENT, a number for FIELD.030.
struct AatRow {
  std::string street, comment;
  double number;
};
// Row n of the table goes with the nth arc of makeCoverage. There may be fewer rows than arcs,
// which is how an arc without attributes is set up.
void makeAat(const std::string& cover, const std::vector<AatRow>& rows) {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of(cover), dir, user, prefix);
  int32_t h = 0, st = 0;
  TBLDEF(Field::of(prefix.str() + ".AAT"), dir, user, 0, h, st);
  ASSERT_EQ(st, 0);
  auto add = [&](const char* n, int32_t type, int32_t w) {
    TBLADI(h, 0, Field::of(n), "", "", type, w, w, type == kTblNum ? 0 : -1, 4, 0, -1, -1, -1, -1, 0, st);
    ASSERT_EQ(st, 0) << n;
  };
  add("STREET.NAME", kTblChar, 20);
  add("FIELD.030", kTblInt, 4);
  add("NOT.IN.TEMPLATE", kTblChar, 8);
  add("COMMENT", kTblChar, 12);
  // The row length is asked for only after the last item has been added, since every item makes
  // the row longer.
  std::vector<char> buf(static_cast<std::size_t>(TBLINF(h, 2)));
  int32_t n = 0;
  for (const auto& r : rows) {
    // Starts each row afresh, so that nothing encoded for the row before stays in the shared
    // buffer.
    TBLIBF(h, buf, static_cast<int32_t>(buf.size()), st);
    TblItem it;
    int32_t ex = 0;
    TBLEXI(h, Field::of("STREET.NAME"), it, ex);
    TBLENC(it, 0, Field::of(r.street), static_cast<int32_t>(r.street.size()), static_cast<int32_t>(buf.size()), buf, st);
    TBLEXI(h, Field::of("COMMENT"), it, ex);
    TBLENC(it, 0, Field::of(r.comment), static_cast<int32_t>(r.comment.size()), static_cast<int32_t>(buf.size()), buf, st);
    TBLEXI(h, Field::of("FIELD.030"), it, ex);
    TBLENC(it, r.number, "", 0, static_cast<int32_t>(buf.size()), buf, st);
    TBLENC(it, r.number, "", 0, static_cast<int32_t>(buf.size()), buf, st);
    TBLPUT(h, ++n, buf, st);
  }
  TBLCLS(h);
}
// Lays out an address line by column: the two numbers of the range at 1 and 8, the direction at
// 15, the street at 18, its type at 39 and a last direction at 44. dimeLine pads to a full record,
// so the text is cut back to 45 characters.
std::string address(const char* n1, const char* n2, const char* street) {
  return dimeLine({{1, n1}, {8, n2}, {15, "N"}, {18, street}, {39, "ST"}, {44, "E"}}).substr(0, 45);
}
std::vector<std::string> tablesOf(const std::string& ws) { return gvTableList(ws + "/tablo"); }
}  // namespace

// The sort's compare reads the key columns from the packed words: descending by the key of the
// mode, then by column 29, and a record given in fewer words compares as if blank-padded.
TEST(DimeRecordFields, SortCompareOrdersByKeyThenColumn29) {
  // Builds a blank record with only the key and column 29 filled and packs it four characters to a
  // word, 75 words in all, the form in which DIMCMP takes its records.
  auto packed = [](std::string_view key, int32_t at, char c29) {
    DimeRecord r;
    r.put(at, static_cast<int32_t>(key.size()), key);
    r.c[28] = c29;
    std::vector<int32_t> w(kDimeWords);
    CHRSTR(r.c, kDimeLength, w);
    return w;
  };
  struct Case {
    bool geo;
    const char* a;
    char a29;
    const char* b;
    char b29;
    int32_t want;
  } cases[] = {
      {false, "0001000000200000030000004", ' ', "0001000000200000030000005", ' ', 1},
      {false, "9001000000200000030000004", ' ', "0001000000200000030000004", ' ', -1},
      {false, "0001000000200000030000004", ' ', "0001000000200000030000004", '9', 1},
      {false, "0001000000200000030000004", '9', "0001000000200000030000004", '9', 0},
      {true, "12345612345671234561234567", ' ', "12345612345671234561234568", ' ', 1},
      {true, "22345612345671234561234567", ' ', "12345612345671234561234567", ' ', -1},
      {true, "12345612345671234561234567", '9', "12345612345671234561234567", ' ', -1},
  };
  for (const Case& c : cases) {
    // DIMCMP has no mode argument; it takes the mode from the run's shared state, which therefore
    // has to be set before each comparison.
    dimcmn().geographic = c.geo ? 1 : 0;
    int32_t at = c.geo ? 205 : 231;
    std::vector<int32_t> a = packed(c.a, at, c.a29), b = packed(c.b, at, c.b29);
    EXPECT_EQ(DIMCMP(a, b), c.want) << c.a << " " << c.b;
    // Swapping the records must turn the sign round, and equal records must give 0 both ways; a
    // sort needs this to arrive at one order.
    EXPECT_EQ(DIMCMP(b, a), -c.want) << c.a << " " << c.b;
  }
  // Words cut short: the missing characters are blanks, which sort below digits.
  dimcmn().geographic = 0;
  std::vector<int32_t> full = packed("0001000000200000030000004", 231, ' ');
  // 60 words hold 240 characters, so the first ten key characters agree. Column 241 is then a
  // blank against the digit 2, which makes the cut record the lower one and the result 1.
  std::vector<int32_t> cut(full.begin(), full.begin() + 60);  // key columns 241 on missing
  EXPECT_EQ(DIMCMP(cut, full), 1);
  EXPECT_EQ(DIMCMP(full, cut), -1);
  EXPECT_EQ(DIMCMP(cut, cut), 0);
  std::vector<int32_t> blanks = packed("", 231, ' ');
  // 57 words end at column 228, before the key starts, so the whole key reads as blanks and equals
  // that of the blank record.
  EXPECT_EQ(DIMCMP(std::span<const int32_t>(full).first(57), blanks), 0);
  // The state outlives the test, so it is put back to its defaults for the tests that follow.
  dimcmn().reset();
}

TEST_F(Dime, ArcsBecomeRecordsWithNodesAttributesAndAddressPairs) {
  makeCoverage("roads", {{17, 12345, {-117.5, 34.0123, -117.4, 34.1, -117.1234, 34.02}},
                         {1, 2, {-117.0, 34.0, -117.1, 34.1}},
                         {3, 4, {-116.0, 33.0, -116.1, 33.1}},
                         {5, 6, {-115.0, 32.0, -115.1, 32.1}}});
  makeAat("roads", {{"   ELM", "  keep  it", 37}, {"OAK", "x", -5}, {"", "", 0}});
  // The rows are out of order on purpose: the command must bring them together by arc and street.
  // Arc 1 has two pairs and so gives two records, arc 3 has one pair, the LONE row of arc 2 has no
  // partner, and arc 0 matches no arc.
  ASSERT_TRUE(dimeWriteAddresses("roads", {{1, address("002001", "002099", "BBB")},
                                           {0, address("999999", "999999", "NOWHERE")},
                                           {1, address("002000", "002098", "BBB")},
                                           {1, address("001001", "001099", "AAA")},
                                           {2, address("000005", "000009", "LONE")},
                                           {1, address("001000", "001098", "AAA")},
                                           {3, address("000100", "000198", "CCC")},
                                           {3, address("000101", "000199", "CCC")}}));
  COVDIM(Field::of("out.dime"), Field::of("roads"), 1);
  auto lines = dimeLines("out.dime");
  // Two records for arc 1 and one each for arcs 2, 3 and 4: an arc without an address pair is
  // still written once.
  ASSERT_EQ(lines.size(), 5u) << cap.text();
  for (const auto& l : lines) EXPECT_EQ(l.size(), 300u);
  const std::string& a = lines[0];
  EXPECT_EQ(a.substr(122, 8), "00172345");
  // Only the two end points reach the record; the middle point of the arc, (-117.4, 34.1), is
  // lost.
  EXPECT_EQ(a.substr(204, 26), "34012311750003402001171234");
  EXPECT_EQ(a.substr(230, 28), std::string(28, ' '));  // plane columns stay blank
  // The street from the address pair takes the place of ELM, the value of STREET.NAME in the AAT.
  EXPECT_EQ(a.substr(2, 20), "AAA                 ");   // the address pair's street
  EXPECT_EQ(a.substr(0, 2), "N ");
  EXPECT_EQ(a.substr(22, 6), "ST  E ");
  EXPECT_EQ(a[28], ' ');
  EXPECT_EQ(a.substr(56, 24), "001001001099001000001098");  // side L first
  EXPECT_EQ(a.substr(29, 6), "0037  ");                   // FIELD.030: a number of width 4
  EXPECT_EQ(a.substr(270, 30), "  keep  it" + std::string(20, ' '));  // the 56th: unjustified
  const std::string& b = lines[1];
  // A further record of the same arc carries the 9 in column 29, the mark DIMCOV also gives to
  // repeats, and the same coordinates as the first.
  EXPECT_EQ(b[28], '9');
  EXPECT_EQ(b.substr(2, 3), "BBB");
  EXPECT_EQ(b.substr(56, 24), "002001002099002000002098");
  EXPECT_EQ(b.substr(204, 26), a.substr(204, 26));
  const std::string& c = lines[2];  // one lone address row: no pair
  EXPECT_EQ(c.substr(2, 20), "OAK                 ");  // the AAT's value, left-justified
  EXPECT_EQ(c.substr(56, 24), std::string(24, ' '));
  EXPECT_EQ(c.substr(29, 4), "9995");
  EXPECT_EQ(c.substr(122, 8), "00010002");
  EXPECT_EQ(lines[3].substr(2, 3), "CCC");
  EXPECT_EQ(lines[3].substr(56, 24), "000100000198000101000199");
  EXPECT_EQ(lines[4].substr(56, 24), std::string(24, ' '));  // the rows ran out
  EXPECT_EQ(lines[4].substr(2, 20), std::string(20, ' '));   // no AAT row for arc 4
  for (const char* m : {"These arc attributes will be written:", "STREET.NAME", "COMMENT",
                        "Addresses will be read from ADD file", "4 Arcs were read", "5 DIME records were written"})
    EXPECT_TRUE(cap.has(m)) << m << "\n" << cap.text();
  EXPECT_FALSE(cap.has("NOT.IN.TEMPLATE"));
  // The command sorts the addresses in a temporary table; none with $TMP in its name may stay in
  // the workspace.
  for (const auto& t : tablesOf(".")) EXPECT_EQ(t.find("$TMP"), std::string::npos) << t;
}

TEST_F(Dime, PlaneModeAndAnOddThirdAddressRowWriteNoStaleRecord) {
  makeCoverage("roads", {{0, 9999, {1000.4, -2000.6, 1500, 2500}}, {1, 1, {1, 2, 3, 4}}});
  // Rows one and two make a pair on street A. The third, on street B, has no partner and must
  // neither give a record of its own nor leak into the record of arc 2.
  ASSERT_TRUE(dimeWriteAddresses("roads", {{1, address("000001", "000002", "A")},
                                           {1, address("000003", "000004", "A")},
                                           {1, address("000005", "000006", "B")}}));
  COVDIM(Field::of("out.dime"), Field::of("roads"), 0);
  auto lines = dimeLines("out.dime");
  ASSERT_EQ(lines.size(), 2u) << cap.text();
  EXPECT_EQ(lines[0].substr(230, 28), "  -2001   1000   2500   1500");
  EXPECT_EQ(lines[0].substr(204, 26), std::string(26, ' '));
  EXPECT_EQ(lines[0].substr(122, 8), "00009999");
  EXPECT_EQ(lines[1].substr(56, 24), std::string(24, ' '));
  // This coverage was made without an AAT. That is only worth warnings, and the run still writes
  // its records.
  EXPECT_TRUE(cap.has(" WARNING Cannot open AAT, no arc attributes"));
  EXPECT_TRUE(cap.has(" WARNING no arc attributes"));
}

TEST_F(Dime, CoverageToDimeFailures) {
  // The first arc is good and the second has x 190, so the command fails after it has started
  // writing, the case in which a half-made file could be left.
  makeCoverage("roads", {{1, 2, {10, 10, 20, 20}}, {1, 2, {190, 10, 20, 20}}});
  ASSERT_TRUE(dimeWriteAddresses("roads", {{1, address("1", "2", "A")}, {1, address("3", "4", "A")}}));
  // A geographic x above 180 ends the command; the file it was writing is dropped and the one
  // that had the output name stays as it was.
  writeLines("out.dime", {"precious"});
  EXPECT_EQ(endCode([] { COVDIM(Field::of("out.dime"), Field::of("roads"), 1); }), kEnded);
  EXPECT_TRUE(endedWithError(cap, "Coordinate value too large to be geographic"));
  EXPECT_EQ(dimeLines("out.dime"), std::vector<std::string>{"precious"});
  for (const auto& t : tablesOf(".")) EXPECT_EQ(t.find("$TMP"), std::string::npos) << t;
  // A coordinate wider than its columns ends the command instead of writing asterisks.
  makeCoverage("wide", {{1, 2, {10, 10, 20, 20}}, {1, 2, {-1234567, 12345678, 5, 6}}});
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(endCode([mode] { COVDIM(Field::of("wide.dime"), Field::of("wide"), mode); }), kEnded);
    EXPECT_TRUE(endedWithError(cap, "Arc 2 has a coordinate too large for a DIME record"));
    EXPECT_FALSE(std::filesystem::exists("wide.dime"));
  }
  // No template.
  {
    TempDir empty;
    HomeAt home(empty.path().string());
    EXPECT_EQ(endCode([] { COVDIM(Field::of("out2.dime"), Field::of("roads"), 0); }), kEnded);
  }
  EXPECT_TRUE(endedWithError(cap, " ERROR Someone has altered DIME template"));
  EXPECT_FALSE(fs::exists("out2.dime"));
  // A DIME file that cannot be made: the sorted address copy is erased all the same.
  EXPECT_EQ(endCode([] { COVDIM(Field::of("no/such/dir/out.dime"), Field::of("roads"), 0); }), kEnded);
  EXPECT_TRUE(endedWithError(cap, "Cannot create no/such/dir/out.dime"));
  // The message carries the system's reason along with the file name, and it must be the reason of
  // the open that failed.
  EXPECT_TRUE(endedWithError(cap, "No such file or directory")) << cap.text();
  for (const auto& t : tablesOf(".")) EXPECT_EQ(t.find("$TMP"), std::string::npos) << t;
  // No such coverage.
  EXPECT_EQ(endCode([] { COVDIM(Field::of("out3.dime"), Field::of("nothing"), 0); }), kEnded);
  EXPECT_TRUE(endedWithError(cap, "Cannot open ARC file for nothing"));
  EXPECT_TRUE(endedWithError(cap, "No such file or directory")) << cap.text();
  // A coverage without arcs gives an empty file.
  int32_t st = 0;
  CCREAT(Field::of("empty"), st);
  cap.clear();
  COVDIM(Field::of("out4.dime"), Field::of("empty"), 0);
  EXPECT_TRUE(fs::exists("out4.dime"));
  EXPECT_TRUE(dimeLines("out4.dime").empty());
  EXPECT_TRUE(cap.has("0 Arcs were read"));
  EXPECT_TRUE(cap.has("0 DIME records were written"));
  // A cut arc file: the reason given is the file's, not the coverage directory's.
  makeCoverage("cut", {{1, 2, {10, 10, 20, 20}}});
  // Ten bytes remain, so the coverage and its arc file both exist and only the contents are bad.
  fs::resize_file(gvCoverageFile("cut", "arc"), 10);
  cap.clear();
  EXPECT_EQ(endCode([] { COVDIM(Field::of("cut.dime"), Field::of("cut"), 0); }), kEnded);
  EXPECT_TRUE(endedWithError(cap, "Cannot open ARC file for cut")) << cap.text();
  EXPECT_FALSE(cap.has("Is a directory")) << cap.text();
  EXPECT_FALSE(fs::exists("cut.dime"));
}

TEST_F(Dime, RepeatsFarApartInALargeFileStillShareTheirArc) {
  // More records than the sort holds in memory: the repeats meet only in the merge.
  std::vector<std::string> lines;
  // The whole set is written twice, which puts 300 other records between each one and its repeat.
  for (int32_t pass = 0; pass < 2; ++pass)
    for (int32_t i = 1; i <= 300; ++i) lines.push_back(dimeLine({{3, std::string("S").append(std::to_string(i))}, {231, dimePlaneKey(i, i + 1, i + 2, i + 3)}}));
  runDimcov(lines, 0);
  EXPECT_EQ(arcsOf("streets").size(), 300u);
  auto rows = acodeOf("streets");
  ASSERT_EQ(rows.size(), 600u);
  int32_t marked = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Equal keys must stand next to each other after the sort: rows 0 and 1 belong to arc 1, rows
    // 2 and 3 to arc 2, and rows 598 and 599 to arc 300.
    EXPECT_EQ(rows[r].first, static_cast<int32_t>(r / 2 + 1));
    // Adds 1 for each row marked as a repeat; with two records to every arc, exactly one of each
    // pair is marked, 300 in all.
    marked += rows[r].second[28] == '9';
  }
  EXPECT_EQ(marked, 300);
  EXPECT_TRUE(cap.has("600  DIME records were read"));
}

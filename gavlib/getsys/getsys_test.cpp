// Item-value channels on tables made through the feature library: constants, shared slots,
// stacked lists, lookups and the failures a caller sees.
#include "gavlib/getsys/getsys.h"

#include <string>
#include <vector>

#include "gavlib/ctxsys/ctxsys.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {

// Checks the channels end to end on small tables that each test builds for itself. The fixture
// makes an empty coverage, table() defines or extends a table, fills it and closes it, and open,
// str and val wrap the calls so that a test can compare plain values. PARCELS and CODES are
// matched on purpose: codes 10 and 20 have lookup records, while 99 lies past the last key.
// Messages are checked through MessageCapture, and channels left open by a test are closed in
// TearDown.
struct Item {
  const char* name;
  int32_t type, width, out, dec;
};

struct GetTest : FeatTest {
  void SetUp() override {
    FeatTest::SetUp();
    gvResetProcessState();
    // Lets a test go on after a FATAL call, whose end endCode then takes.
    gvSetEndThrows(true);
    int32_t st = 0;
    CCREAT(Field::of("COV"), st);
    CREIFT(Field::of("COV"), st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    // Must come before the reset, which forgets the channels without closing their tables.
    // Channels that are not open are passed over.
    for (int32_t c = 1; c <= kGetChannels; ++c) GETCLS(c);
    gvResetProcessState();
    FeatTest::TearDown();
  }
  // Defines a table and puts rows of values (texts for character items) in it.
  static void table(const char* name, const std::vector<Item>& items,
                    const std::vector<std::vector<std::string>>& rows, int32_t h = 0) {
    // With h at 0 a new table is defined; any other h is a table already open, and the name then
    // serves only for messages.
    int32_t st = 0;
    if (h == 0) {
      TBLDEF(Field::of(name), Field::of("tablo"), Field::of("GAV"), 0, h, st);
      ASSERT_EQ(st, 0) << name;
    }
    for (const Item& it : items) {
      TBLADI(h, 0, Field::of(it.name), Field::of(""), Field::of(""), it.type, it.width, it.out, it.dec,
             4, 0, -1, -1, -1, -1, 0, st);
      ASSERT_EQ(st, 0) << it.name;
    }
    // Asked for after the items are added, since they decide the record length.
    int32_t reclen = TBLINF(h, 2);
    std::vector<char> row(static_cast<std::size_t>(reclen));
    int32_t rec = 0;
    for (const auto& r : rows) {
      TBLIBF(h, row, reclen, st);
      for (std::size_t k = 0; k < items.size(); ++k) {
        TblItem info;
        int32_t ex = 0;
        TBLEXI(h, Field::of(items[k].name), info, ex);
        // Character items pass their text and a value of 0; for the others the text must be a
        // number, or std::stod throws.
        double v = items[k].type == kTblChar ? 0 : std::stod(r[k]);
        TBLENC(info, v, Field::of(r[k]), static_cast<int32_t>(r[k].size()), reclen, row, st);
        ASSERT_EQ(st, 0) << items[k].name << " " << r[k];
      }
      ++rec;
      TBLPUT(h, rec, CText(row.data(), row.size()), st);
      ASSERT_EQ(st, 0);
    }
    // Closes a handed-in table as well, so the channel under test opens it anew.
    TBLCLS(h);
  }
  // EMPTY is blank in each row, for the tests of gaps in lists.
  static void parcels() {
    table("PARCELS",
          {{"P-ID", kTblBin, 4, 5, -1}, {"NAME", kTblChar, 8, 8, -1}, {"AREA", kTblFloat, 8, 12, 2},
           {"CODE", kTblInt, 4, 4, -1}, {"EMPTY", kTblChar, 4, 4, -1}},
          {{"1", "OAK", "12.5", "10", ""}, {"2", "ELM", "7.25", "20", ""}, {"3", "ASH", "1", "99", ""}});
  }
  // The keys rise from 10 to 30, which leaves the 99 in PARCELS beyond the end.
  static void lookup() {
    table("CODES", {{"CODE", kTblInt, 4, 4, -1}, {"LABEL", kTblChar, 8, 8, -1}, {"RATE", kTblNum, 6, 6, 1}},
          {{"10", "TEN", "1.5"}, {"20", "TWENTY", "2.5"}, {"30", "THIRTY", "3.5"}});
  }
  // Gives the channel, or the negative status in its place, so a check for a result above 0 covers
  // both.
  static int32_t open(const std::string& name, const std::string& item, const std::string& lut = " ",
                      const std::string& lutItem = " ", int32_t cls = 0) {
    int32_t ch = 0, st = 0;
    GETOPN(ch, Field::of(name), cls, Field::of(item), Field::of(lut), Field::of(lutItem), st);
    return st == 0 ? ch : st;
  }
  // Cut to the returned length, so a failure, which sets the length to 0, compares equal to an
  // empty string.
  static std::string str(int32_t ch, int32_t rec, int32_t* status = nullptr) {
    Chars<128> t;
    int32_t len = 0, st = 0;
    GETSTR(ch, rec, t, len, st);
    if (status) *status = st;
    return std::string(t.data(), static_cast<std::size_t>(len));
  }
  static double val(int32_t ch, int32_t rec, int32_t* status = nullptr) {
    // Starts at -1 so that a 0 in a test shows GETVAL really cleared the value.
    double v = -1;
    int32_t st = 0;
    GETVAL(ch, rec, v, st);
    if (status) *status = st;
    return v;
  }
};

TEST_F(GetTest, NumbersAreConstants) {
  // Type 5 stands for a whole number and 6 for a float. 3000000000 has no point but is over the
  // 2147483647 limit, so it is a float; 1.5D1 is 1.5 times ten.
  struct Case {
    const char* text;
    int32_t type;
    double value;
  } cases[] = {{"12", 5, 12}, {"12.0", 6, 12}, {"3000000000", 6, 3e9}, {"-2.5", 6, -2.5},
               {"-7", 5, -7}, {"1.5D1", 6, 15}};
  for (const Case& c : cases) {
    // The table need not exist, because a constant returns before the path is split.
    int32_t ch = open("nowhere!GAV!NONE", c.text);
    ASSERT_GT(ch, 0) << c.text;
    EXPECT_EQ(GETINF(ch, 3), c.type) << c.text;
    EXPECT_EQ(GETINF(ch, 9), kGetConstant);
    int32_t st = -1;
    EXPECT_EQ(val(ch, 77, &st), c.value) << c.text;
    EXPECT_EQ(st, 0);
    // The text comes back as it was written, so 12.0 keeps its zero and 1.5D1 its exponent. Record
    // 0 is allowed for a constant.
    EXPECT_EQ(str(ch, 0), c.text);
    GETCLS(ch);
    EXPECT_EQ(GETINF(ch, 9), 0);
  }
}

TEST_F(GetTest, ValuesAndTextsOfTheItems) {
  parcels();
  int32_t area = open("tablo!GAV!PARCELS", "AREA");
  // The lower-case name finds the item NAME.
  int32_t name = open("tablo!GAV!PARCELS", "name");
  int32_t code = open("tablo!GAV!PARCELS", "CODE");
  ASSERT_GT(area, 0);
  ASSERT_GT(name, 0);
  ASSERT_GT(code, 0);
  EXPECT_EQ(val(area, 2), 7.25);
  EXPECT_EQ(val(code, 3), 99);
  EXPECT_EQ(str(name, 1), "OAK");
  EXPECT_EQ(str(code, 2), "20");
  // A float is written with the context's precision (0 until set); free format keeps its
  // item's decimals.
  EXPECT_EQ(str(area, 2), "7");
  CTXPRE(99);
  EXPECT_EQ(str(area, 2), "7.25");
  CTXPRE(-1);
  // A precision of -1 is not free format, so 12.5 goes through CTXNUM and not through the item's
  // two decimals.
  EXPECT_EQ(str(area, 1), "1x.");
  EXPECT_EQ(GETINF(area, 1), 3);
  // Code 12 has no case of its own and falls to the record count, like code 1.
  EXPECT_EQ(GETINF(area, 12), 3);
  EXPECT_EQ(GETINF(area, 3), kTblFloat);
  {
    MessageCapture cap;
    int32_t st = 0;
    EXPECT_EQ(val(name, 1, &st), 0);
    EXPECT_EQ(st, -2);
    EXPECT_TRUE(cap.has("The TABLO item is not numeric."));
  }
  {
    int32_t st = 0;
    // The table has three records. TBLGET's -2 for a record it lacks reaches the caller as -10.
    EXPECT_EQ(val(area, 9, &st), 0);
    EXPECT_EQ(st, -10);
  }
}

TEST_F(GetTest, FailedOpensAndClosedChannels) {
  parcels();
  // The last case finds NAME before it fails on BAD, so it gives up a table that is already bound.
  struct Case {
    const char* name;
    const char* item;
    int32_t cls;
    const char* message;
  } cases[] = {
      {"tablo!GAV!PARCELS", "WIDTH", 0, "WIDTH does not exist within PARCELS"},
      {"tablo!GAV!MISSING", "AREA", 0, "Cannot open TABLO file MISSING"},
      {"COV", "AREA", 100, "Invalid coverage type (GETOPE)"},
      {"tablo!GAV!PARCELS", "NAME\\BAD", 0, "BAD does not exist within PARCELS"},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    int32_t ch = 0, st = 0;
    GETOPN(ch, Field::of(c.name), c.cls, Field::of(c.item), Field::of(" "), Field::of(" "), st);
    EXPECT_LT(st, 0) << c.item;
    EXPECT_TRUE(cap.has(c.message)) << cap.text();
    // A refused open can still return a channel number; unit 0 shows that the channel was given
    // back.
    if (ch > 0) {
      EXPECT_EQ(GETINF(ch, 9), 0);
    }
  }
  MessageCapture cap;
  int32_t st = 0;
  // Channel 3 is in range but was not opened here, while 21 below is out of range; both give the
  // same status.
  val(3, 1, &st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Channel not open"));
  EXPECT_EQ(str(21, 1, &st), "");
  EXPECT_EQ(st, -1);
  // GETINF tests only the range, so 0 brings its own message and not the one for a closed channel.
  EXPECT_EQ(GETINF(0, 1), 0);
  EXPECT_TRUE(cap.has("Illegal GETSYS channel number"));
}

TEST_F(GetTest, TwentyChannelsAndFiveTables) {
  parcels();
  for (const char* t : {"T2", "T3", "T4", "T5", "T6"}) table(t, {{"V", kTblInt, 4, 4, -1}}, {{"1"}});
  std::vector<int32_t> chans;
  // All twenty share one slot, so the next open fails for want of a channel, not of a slot.
  for (int32_t i = 0; i < kGetChannels; ++i) chans.push_back(open("tablo!GAV!PARCELS", "CODE"));
  EXPECT_EQ(chans.back(), kGetChannels);
  {
    MessageCapture cap;
    EXPECT_EQ(open("tablo!GAV!PARCELS", "CODE"), -1);
    EXPECT_TRUE(cap.has("No free channels"));
  }
  for (int32_t c = 5; c <= kGetChannels; ++c) GETCLS(c);
  // Four channels hold PARCELS in one slot; four more tables fill the other slots.
  for (const char* t : {"T2", "T3", "T4", "T5"}) EXPECT_GT(open(std::string("tablo!GAV!") + t, "V"), 0) << t;
  MessageCapture cap;
  // Only eight channels are in use here; it is the sixth table that finds no slot.
  EXPECT_EQ(open("tablo!GAV!T6", "V"), -1);
  EXPECT_TRUE(cap.has("No free channels"));
  // A channel on a table already bound still opens.
  EXPECT_GT(open("tablo!GAV!T2", "V"), 0);
  // When the last channel on PARCELS closes, its slot is free for T6.
  for (int32_t c = 1; c <= 4; ++c) GETCLS(c);
  EXPECT_GT(open("tablo!GAV!T6", "V"), 0);
}

TEST_F(GetTest, StackedItems) {
  parcels();
  int32_t ch = open("tablo!GAV!PARCELS", "NAME\\CODE|P-ID");
  ASSERT_GT(ch, 0);
  // The pieces are ELM, 20 and 2; the bar between the last two leaves no mark.
  EXPECT_EQ(str(ch, 2), "ELM\\202");
  {
    MessageCapture cap;
    EXPECT_EQ(val(ch, 2), 0) << "a stacked channel's value is its first item's, here a text";
  }
  int32_t gap = open("tablo!GAV!PARCELS", "NAME|EMPTY|CODE");
  // The empty middle piece leaves one blank between OAK and 10.
  EXPECT_EQ(str(gap, 1), "OAK 10");
  int32_t lead = open("tablo!GAV!PARCELS", "EMPTY\\NAME");
  // An empty first piece gets no blank, so the text starts with the separator.
  EXPECT_EQ(str(lead, 3), "\\ASH");

  // The names count separators: nineteen ends up with 20 items, the most allowed, and twenty with
  // 21.
  std::string nineteen = "CODE", twenty = "CODE";
  for (int i = 0; i < 19; ++i) nineteen += "|CODE";
  twenty = nineteen + "|CODE";
  int32_t ok = open("tablo!GAV!PARCELS", nineteen);
  ASSERT_GT(ok, 0);
  // The expected text is "10" twenty times, 40 characters in all; naming an item repeatedly is
  // allowed.
  EXPECT_EQ(str(ok, 1), std::string(40, ' ').replace(0, 40, [] {
              std::string s;
              for (int i = 0; i < 20; ++i) s += "10";
              return s;
            }()));
  MessageCapture cap;
  EXPECT_EQ(open("tablo!GAV!PARCELS", twenty), -2);
  EXPECT_TRUE(cap.has("Maximum number of stacked items exceeds limit of 20")) << cap.text();
}

TEST_F(GetTest, LookupTables) {
  parcels();
  lookup();
  int32_t label = open("tablo!GAV!PARCELS", "CODE", "tablo!GAV!CODES", "LABEL");
  int32_t rate = open("tablo!GAV!PARCELS", "CODE", "tablo!GAV!CODES", "RATE");
  ASSERT_GT(label, 0);
  ASSERT_GT(rate, 0);
  // Record 1 holds code 10, whose lookup record has the label TEN.
  EXPECT_EQ(str(label, 1), "TEN");
  EXPECT_EQ(str(label, 2), "TWENTY");
  EXPECT_EQ(val(rate, 2), 2.5);
  EXPECT_EQ(GETINF(rate, 6), 3);
  EXPECT_EQ(GETINF(rate, 8), kTblNum);
  {
    // Code 99 lies beyond the last key: a warning, and the last record answers.
    MessageCapture cap;
    EXPECT_EQ(val(rate, 3), 3.5);
    EXPECT_TRUE(cap.has("Attribute value for record 4 exceeds lookup table")) << cap.text();
    EXPECT_TRUE(cap.has("Last record (# 3) in lookup table will be used")) << cap.text();
    EXPECT_EQ(cap.lines().size(), 2u) << "one warning of two lines";
  }
  MessageCapture cap;
  // The key is sought under the item's own name, and CODES has no NAME, so RATE is not reached.
  EXPECT_EQ(open("tablo!GAV!PARCELS", "NAME", "tablo!GAV!CODES", "RATE"), -2);
  EXPECT_TRUE(cap.has("NAME does not exist within tablo!GAV!CODES")) << cap.text();
  // Here NAME exists in both tables, so the open gets as far as the comparison of types.
  table("NUMNAMES", {{"NAME", kTblInt, 8, 8, -1}, {"CODE", kTblInt, 4, 4, -1}}, {{"1", "1"}});
  EXPECT_EQ(open("tablo!GAV!PARCELS", "NAME", "tablo!GAV!NUMNAMES", "CODE"), -2);
  EXPECT_TRUE(cap.has("NAME is character in one file and numeric in the other")) << cap.text();
}

TEST_F(GetTest, RecordZeroOfAnOwnItemIsFatal) {
  parcels();
  int32_t ch = open("tablo!GAV!PARCELS", "CODE");
  MessageCapture cap;
  // The same item is fatal in both calls, and the routine name in the message tells them apart.
  EXPECT_EQ(endCode([&] { val(ch, 0); }), 0);
  EXPECT_TRUE(cap.has("NO ID FOR NON-RELATED ITEM (GETVAL)"));
  EXPECT_EQ(endCode([&] { str(ch, 0); }), 0);
  EXPECT_TRUE(cap.has("NO ID FOR NON-RELATED ITEM (GETSTR)"));
}

TEST_F(GetTest, AdaptiveTilingCalls) {
  int32_t h = 0, st = 0;
  // Makes an attribute table of class 3 for the coverage and leaves it open in h.
  TBLCAT(h, Field::of("COV"), 3, Field::of(" "), 0, st);
  ASSERT_EQ(st, 0);
  table("", {{"WEIGHT", kTblFloat, 8, 12, 3}}, {{"4.75"}, {"9"}}, h);
  int32_t ch = getopnC("COV", 3, "WEIGHT", " ", " ");
  ASSERT_GE(ch, 1);
  double v = 0;
  EXPECT_EQ(getvalC(ch, 1, &v), 0);
  EXPECT_EQ(v, 4.75);
  EXPECT_EQ(getvalC(ch, 2, &v), 0);
  EXPECT_EQ(v, 9);
  // 128 characters of text and one place for the end.
  char buf[129];
  CTXPRE(99);
  EXPECT_EQ(getstrC(ch, 1, buf), 0);
  // Under free format the three decimals of WEIGHT apply, so 4.75 gains a zero.
  EXPECT_STREQ(buf, "4.750");
  getclsC(ch);
  MessageCapture cap;
  EXPECT_NE(getvalC(ch, 1, &v), 0);
  // The table opens, but the missing item turns the result into a negative status.
  EXPECT_LT(getopnC("COV", 3, "NOPE", " ", " "), 0);
}

}  // namespace

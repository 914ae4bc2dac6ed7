// Queries read in TABLO terms and the two column formatters, on dbserver: item descriptors of
// the numeric and text types, blob locations, ISODATE values into date items, nulls, describe
// lines and printed values (labelled and plain), unknown types, bad dates.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dbms/queries.h"
#include "dbms/stmtarea.h"
#include "platform/dbserver/protocol.h"
#include "tests/dblink/linkfixture.h"

namespace {
// Tables are set up through run and read back through the DBIQ routines or the dbi_ functions.
// Both give out the same number, the index of a statement area, so an id from query also fits
// pokeType and dbiAreaState.
class Queries : public ParcelsLink {
 protected:
  // Opening is enough to execute a statement without rows; the status is the area it took. A
  // failed assertion leaves only this helper, and the calling test goes on.
  void run(const std::string& sql) {
    char db[32] = "parcels";
    CsaResult r = dbi_openC(db, sql.c_str());
    ASSERT_GE(r.status, 0) << sql << ": " << r.message;
    dbi_icloseC(r.status);
  }
  // The start values -1 and -99 show up if an output is never written. The check is an EXPECT
  // because the ASSERT macros need a void function, so the caller gets an id even after a failure.
  int32_t query(const std::string& sql, int32_t& count) {
    int32_t id = -1, st = -99;
    DBIQOP(id, Field::of("parcels"), Field::of(sql), count, st);
    EXPECT_EQ(st, 0) << sql;
    return id;
  }
  // Rewrites column c's type code in the segment, as a server of another kind might send it.
  static void pokeType(int32_t area, int32_t c, int16_t code) {
    unsigned char* seg = dbiSegment();
    // The area record holds the offset of its description block at byte 44. After 8 bytes of
    // header come 52 bytes per column, with the type code at byte 32 of each, so column 7 has its
    // code at block + 8 + 364 + 32 = block + 404.
    std::size_t block = static_cast<std::size_t>(csa::get32(seg, csa::areaOffset(area) + 44));
    csa::put16(seg, block + 8 + 52 * static_cast<std::size_t>(c) + 32, code);
  }
};
}  // namespace

TEST_F(Queries, ColumnsDescribeAsTabloItems) {
  run("create table q(A decimal(12,0), B decimal(9,0), C decimal(15,3), M money(20), D date, F double, "
      "S smallint, N integer, T char(20), V varchar(7), P textblob, I isodate, Z zoned(8,2))");
  int32_t count = 0;
  int32_t id = query("select * from q", count);
  ASSERT_EQ(count, 13);
  // An item holds column, width, type, decimals (-1 for none) and output width. decimal(9,0)
  // becomes type 3 and 9 + 1 wide, decimal(12,0) type 4 and 12 + 2 wide. Texts print one wider
  // than their width, char(20) as 21, where dbi_idescC gives 20 for the same type.
  struct Row {
    int32_t column;
    const char* name;
    std::array<int32_t, 5> item;
  } rows[] = {
      {0, "A", {0, 14, 4, 0, 14}},  {1, "B", {1, 10, 3, -1, 10}}, {2, "C", {2, 8, 6, 3, 18}},
      {3, "M", {3, 16, 4, 2, 16}},  {4, "D", {4, 8, 1, -1, 10}},  {5, "F", {5, 8, 6, 5, 18}},
      {6, "S", {6, 2, 5, -1, 5}},   {7, "N", {7, 4, 5, -1, 10}},  {8, "T", {8, 20, 2, -1, 21}},
      {9, "V", {9, 7, 2, -1, 8}},   {10, "P", {10, 132, 2, -1, 133}}, {11, "I", {11, 10, 2, -1, 11}},
      {12, "Z", {12, 10, 4, 2, 10}},
  };
  for (const Row& r : rows) {
    Chars<33> name;
    std::array<int32_t, 5> item{-9, -9, -9, -9, -9};
    DBIQCD(id, r.column, name, item);
    EXPECT_EQ(name.str(), r.name);
    EXPECT_EQ(item, r.item) << r.name;
  }
  // An unknown type is reported and leaves the descriptor alone.
  pokeType(id, 0, 11);
  std::array<int32_t, 5> item{7, 7, 7, 7, 7};
  Chars<33> name;
  MessageCapture cap;
  DBIQCD(id, 0, name, item);
  EXPECT_EQ(item, (std::array<int32_t, 5>{7, 7, 7, 7, 7}));
  EXPECT_TRUE(cap.has("Unknown Data Type")) << cap.text();
  DBIQCL(id);
  EXPECT_EQ(dbiAreaState(id), 101);
}

TEST_F(Queries, BlobLocationSetsTheLocatorOfABlobColumn) {
  run("create table b(ID integer, PHOTO textblob, SCAN byteblob)");
  int32_t count = 0;
  int32_t id = query("select * from b", count);
  // The block is given as an offset in the segment. It has 6 bytes of header and then 136 bytes
  // per blob column, with the locator text at byte 4 of each entry: the text of entry 1 begins at
  // block + 6 + 136 + 4 = block + 146.
  long long block = dbiBlobBlock(id);
  ASSERT_GE(block, 0);
  unsigned char* seg = dbiSegment();
  EXPECT_EQ(csa::get16(seg, static_cast<std::size_t>(block) + 2), 1) << "query flag";
  auto locator = [&](int e) { return csa::getText(seg, static_cast<std::size_t>(block) + 6 + 136 * e + 4, 132); };
  std::string before = locator(0);
  int32_t st = -9;
  // A BLOBLOCATION without a path, and a text without that word, are both accepted with status 0
  // and change nothing.
  DBIQBL(id, 1, 0, Field::of("BLOBLOCATION"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(locator(0), before);
  DBIQBL(id, 1, 0, Field::of("NOTHING /x/"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(locator(0), before);
  // A path that ends in a slash is a directory only, so the file name and extension are filled in:
  // the column name in lower case and txb for a textblob. The locator keeps directory, name and
  // extension as three lines.
  DBIQBL(id, 1, 0, Field::of("BLOBLOCATION   /Data/Blobs/"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(locator(0), "/Data/Blobs\nphoto\ntxb\n");  // the directory keeps its case
  // Without a slash at the end the last part is the file: Page.TIF is split at the dot and keeps
  // its case. SCAN is column 2 but the second blob, hence locator entry 1.
  DBIQBL(id, 2, 0, Field::of("BLOBLOCATION /scans/Page.TIF"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(locator(1), "/scans\nPage\nTIF\n");
  MessageCapture cap;
  DBIQBL(id, 0, 0, Field::of("BLOBLOCATION /x/"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Illegal specification: BLOBLOCATION - DBMS column is not of type BLOB")) << cap.text();
  // A blob column without a locator entry.
  csa::put16(seg, static_cast<std::size_t>(block) + 6, 9);
  cap.clear();
  DBIQBL(id, 1, 0, Field::of("BLOBLOCATION /x/"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Unable to find blob locator for this column.")) << cap.text();
  DBIQCL(id);
}

TEST_F(Queries, AQueryKeepsItsBlobFilesWhereItsLocationSays) {
  run("create table b(ID integer, PHOTO textblob)");
  run("insert into b values(1, 'first photo')");
  run("insert into b values(2, null)");
  run("insert into b values(3, 'third')");
  fs::create_directory("blobs");
  int32_t count = 0, st = -9;
  int32_t id = query("select * from b order by ID", count);
  // Set before the first fetch, so that the files of all three rows go to the directory made
  // above.
  DBIQBL(id, 1, 0, Field::of("BLOBLOCATION blobs/"), st);
  ASSERT_EQ(st, 0);
  const std::array<int32_t, 5> item{1, 132, 2, -1, 133};
  std::vector<std::string> names;
  while (DBIQNX(id, st) == 0) {
    double n = 0;
    Chars<320> text;
    DBIQVL(id, 1, item, n, text);
    names.push_back(text.str());
  }
  DBIQCL(id);
  // An ASSERT, because names[0] and names[2] are indexed below. The null in the middle gives an
  // empty name and uses up no number, so the third row gets photo1.
  ASSERT_EQ(names, (std::vector<std::string>{"blobs/photo0.txb", "", "blobs/photo1.txb"}));
  std::ifstream f(names[0]);
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(data, "first photo");
  EXPECT_TRUE(fs::exists(names[2])) << "the query keeps its files";
}

TEST_F(Queries, ValuesOfTheCurrentRow) {
  run("create table v(I isodate, T isodatetime, N integer, R double, C char(8), D date)");
  run("insert into v values('1999-07-04', '-0044-03-15 12:30:00.5', 7, 2.5, 'Oslo', '2024-02-29')");
  run("insert into v values(null, null, null, null, null, null)");
  int32_t count = 0;
  int32_t id = query("select * from v", count);
  int32_t st = -9;
  ASSERT_EQ(DBIQNX(id, st), 0);
  // Both items are reused for columns other than the one in their first entry: the column argument
  // decides what is read. For an isodate the type decides how, 1 giving a date number and 2
  // leaving the number at 0.
  const std::array<int32_t, 5> dateItem{0, 8, 1, -1, 10}, textItem{0, 10, 2, -1, 10};
  double n = -1;
  Chars<320> text;
  DBIQVL(id, 0, dateItem, n, text);
  EXPECT_EQ(n, 19990704);
  EXPECT_EQ(text.str(), "1999-07-04");
  DBIQVL(id, 0, textItem, n, text);
  EXPECT_EQ(n, 0);
  DBIQVL(id, 1, dateItem, n, text);
  // The sign covers the whole number: -(44 * 10000 + 3 * 100 + 15) = -440315. The time of day is
  // dropped.
  EXPECT_EQ(n, -440315);
  DBIQVL(id, 2, textItem, n, text);
  EXPECT_EQ(n, 7);
  DBIQVL(id, 3, textItem, n, text);
  EXPECT_EQ(n, 2.5);
  DBIQVL(id, 4, textItem, n, text);
  EXPECT_EQ(text.str(), "Oslo");
  DBIQVL(id, 5, dateItem, n, text);
  EXPECT_EQ(n, 20240229);
  ASSERT_EQ(DBIQNX(id, st), 0);
  for (int32_t c = 0; c < 6; ++c) {
    n = -1;
    text.set("stale");
    DBIQVL(id, c, dateItem, n, text);
    EXPECT_EQ(n, 0) << c;
    EXPECT_EQ(text.str(), "") << c;
  }
  EXPECT_EQ(DBIQNX(id, st), 100);
  EXPECT_EQ(st, 100);
  DBIQCL(id);
  // A failed open is reported as information with its status.
  MessageCapture cap;
  int32_t qid = -5;
  DBIQOP(qid, Field::of("parcels"), Field::of("select * from nosuch"), count, st);
  EXPECT_EQ(st, -3);
  EXPECT_TRUE(cap.has("no such table")) << cap.text();
}

TEST_F(Queries, DescribeLinesAndPrintedValuesAreFixed) {
  run("create table g(CITY char(10), AMOUNT decimal(8,2) not null, PRICE money(6), Z zoned(5,1), "
      "F smallfloat, R double, S smallint, N integer, T tinyint, P textblob, D date, E date, W isotime, "
      "X integer)");
  run("insert into g values('Oslo', 3.14159, 12.5, 1.25, 0.5, 2.25, -3, 42, 7, null, '2024-02-29', "
      "'2024-13-45', '12:30:00', null)");
  char db[32] = "parcels";
  CsaResult o = dbi_openC(db, "select * from g");
  ASSERT_GE(o.status, 0) << o.message;
  int32_t id = o.status;
  ASSERT_EQ(dbi_inextC(id).status, 0);
  // Labelled values put quotes around texts and brackets around numbers; plain ones keep the
  // padding. Decimal, money and zoned print two wider than their digits, so decimal(8,2) shows
  // 3.14159 as 3.14 in 10 places. zoned(5,1) shows 1.25 as 1.2, the exact tie going to the even
  // digit. A null prints as one blank, an impossible date as BAD-DATE.
  struct Row {
    int32_t column;
    const char* line;
    const char* labelled;
    const char* plain;
  } rows[] = {
      {0, "CITY                             10      CHAR         YES", "  CITY            'Oslo      '", "Oslo      "},
      {1, "AMOUNT                             8,2   DECIMAL      NO ", "  AMOUNT          [      3.14] ", "      3.14"},
      {2, "PRICE                              6,2   MONEY        YES", "  PRICE           [   12.50] ", "   12.50"},
      {3, "Z                                  5,1   ZONED        YES", "  Z               [    1.2] ", "    1.2"},
      {4, "F                                        SMALLFLOAT   YES", "  F               [            0.5]  ",
       "            0.5"},
      {5, "R                                        DOUBLE       YES",
       "  R               [                    2.25] ", "                    2.25"},
      {6, "S                                        SMALLINT     YES", "  S               [    -3]    ", "    -3"},
      {7, "N                                        INTEGER      YES", "  N               [         42]   ",
       "         42"},
      {8, "T                                        TINYINT      YES", "  T               [   7]    ", "   7"},
      {9, "P                                        TEXTBLOB     YES", "  P                ", " "},
      {10, "D                                        DATE         YES", "  D                02/29/2024 ",
       "02/29/2024      "},
      {11, "E                                        DATE         YES", "  E                BAD-DATE ", "BAD-DATE        "},
      {12, "W                                        ISOTIME      YES", "  W               '12:30:00'", "12:30:00"},
      {13, "X                                        INTEGER      YES", "  X                ", " "},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(dbi_icollineC(id, r.column).message, r.line) << r.column;
    std::string text;
    EXPECT_EQ(dbi_iprintC(id, r.column, 0, text).status, 0);
    EXPECT_EQ(text, r.labelled) << r.column;
    EXPECT_EQ(dbi_iprintC(id, r.column, 1, text).status, 0);
    EXPECT_EQ(text, r.plain) << r.column;
  }
  // A blob value is never printed.
  run("create table bl(P textblob)");
  run("insert into bl values('abc')");
  CsaResult b = dbi_openC(db, "select * from bl");
  ASSERT_GE(b.status, 0);
  ASSERT_EQ(dbi_inextC(b.status).status, 0);
  std::string text;
  dbi_iprintC(b.status, 0, 0, text);
  EXPECT_EQ(text, "  P               '*** Unprintable BLOB Data ***'");
  dbi_iprintC(b.status, 0, 1, text);
  EXPECT_EQ(text, "*** Unprintable BLOB Data ***");
  dbi_icloseC(b.status);
  // Types no server should send.
  for (int16_t code : {int16_t{11}, int16_t{18}, int16_t{-11}, int16_t{0}}) {
    pokeType(id, 7, code);
    EXPECT_EQ(dbi_iprintC(id, 7, 0, text).status, -1);
    EXPECT_EQ(text, "Unknown data type");
    EXPECT_EQ(dbi_iprintC(id, 7, 1, text).status, -1);
    EXPECT_EQ(text, "Unknown data type");
    EXPECT_STREQ(dbi_icollineC(id, 7).message, "N                                        UNKNOWN      ");
  }
  dbi_icloseC(id);
}

// Tables of a coverage's classes, copies that follow a coverage, searches, selections, sorted
// copies, lookup tables, item listings and external tables.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tabdir.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Tables = FeatTest;

// The width also serves as the output width, and floats get 3 decimals. A redefined item needs its
// start given, while ordinary ones pass 0 and are placed by TBLADI. A failed ASSERT leaves this
// helper but not the test that called it.
void addItem(int32_t h, const char* name, int32_t type, int32_t width, int32_t redef = 0, int32_t start = 0) {
  int32_t st = 0;
  TBLADI(h, redef, Field::of(name), Field::of(""), Field::of(""), type, width, width, type == kTblFloat ? 3 : -1,
         4, 0, -1, -1, -1, -1, start, st);
  ASSERT_EQ(st, 0) << name;
}
// Whether the item exists is not checked here; a wrong name shows up in the checks the caller
// makes on the result.
TblItem item(int32_t h, const char* name) {
  TblItem it;
  int32_t ex = 0;
  TBLEXI(h, Field::of(name), it, ex);
  return it;
}
// A table of (key, name) rows; keys in the order given.
int32_t keyed(const char* table, const std::vector<std::pair<int, const char*>>& rows) {
  // KEY takes bytes 1 to 4 and NAME bytes 5 to 16, which is why row buffers hold 16. The table is
  // returned open, and the caller has to close it.
  int32_t h = 0, st = 0;
  TBLDEF(Field::of(table), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  addItem(h, "KEY", kTblBin, 4);
  addItem(h, "NAME", kTblChar, 12);
  std::vector<char> row(16);
  int32_t r = 0;
  for (const auto& [k, n] : rows) {
    // The row is reset for each record, so that nothing of the previous one remains in it.
    TBLIBF(h, row, 16, st);
    TBLENC(item(h, "KEY"), k, Field::of(""), 0, 16, row, st);
    TBLENC(item(h, "NAME"), 0, Field::of(n), static_cast<int32_t>(std::strlen(n)), 16, row, st);
    TBLPUT(h, ++r, row, st);
  }
  return h;
}

TEST_F(Tables, BinarySearchOnASortedKey) {
  int32_t h = keyed("LOOK", {{10, "A"}, {20, "B"}, {30, "C"}, {40, "D"}, {50, "E"}});
  std::vector<char> buf(4096);
  struct Case {
    double value;
    // A value that is missing gives the record where it would belong: 35 falls between 30 and 40,
    // so 4; 5 comes before all, so 1; 99 comes after all five, so 6.
    int32_t found, recno;
  } cases[] = {{30, 1, 3}, {10, 1, 1}, {50, 1, 5}, {35, 0, 4}, {5, 0, 1}, {99, 0, 6}};
  for (const auto& c : cases) {
    // Both start at -1, which no case expects, so an output left unset cannot pass for a result.
    int32_t found = -1, rec = -1;
    TBLBIN(h, c.value, Field::of(""), item(h, "KEY"), 5, found, rec, buf);
    EXPECT_EQ(found, c.found) << c.value;
    EXPECT_EQ(rec, c.recno) << c.value;
  }
  int32_t found = 0, rec = 0;
  // A text item is searched by the text argument and the number is left at 0. This works on the
  // same table because the names rise along with the keys.
  TBLBIN(h, 0, Field::of("C"), item(h, "NAME"), 5, found, rec, buf);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(rec, 3);
  TBLCLS(h);
}

TEST_F(Tables, OneClauseSelection) {
  int32_t h = keyed("SEL", {{1, "ROAD"}, {2, "RAIL"}, {3, "ROAD"}, {4, "RIVER"}});
  // The cases cover clauses with and without the leading RES or RESELECT, operators as words and
  // as signs, and quoted and bare values. Status -2 stands for an unknown item; -3 for an unknown
  // operator, an open quote or text compared with a numeric item.
  struct Case {
    const char* clause;
    int32_t status, n;
    std::vector<uint8_t> sel;
  } cases[] = {
      {"RES NAME = 'ROAD'", 0, 2, {1, 0, 1, 0}},
      {"NAME EQ ROAD", 0, 2, {1, 0, 1, 0}},
      {"RESELECT KEY GT 2", 0, 2, {0, 0, 1, 1}},
      {"KEY <= 2", 0, 2, {1, 1, 0, 0}},
      {"NAME NE 'ROAD'", 0, 2, {0, 1, 0, 1}},
      {"COLOR = 'RED'", -2, 0, {}},
      {"NAME ~ ROAD", -3, 0, {}},
      {"NAME = 'ROAD", -3, 0, {}},
      {"KEY = X", -3, 0, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> sel;
    int32_t n = -1, st = 1;
    TBLRES(h, Field::of(c.clause), 1, 4, sel, n, st);
    EXPECT_EQ(st, c.status) << c.clause;
    // After a failed clause the count and the selection are not compared, so the test promises
    // nothing about them.
    if (st == 0) {
      EXPECT_EQ(n, c.n) << c.clause;
      EXPECT_EQ(sel, c.sel) << c.clause;
    }
  }
  TBLCLS(h);
}

TEST_F(Tables, SortedCopyAndLookup) {
  int32_t h = keyed("ADDR", {{3, "C"}, {1, "B"}, {2, "A"}, {1, "A"}});
  Chars<16> tmp;
  TBLTMP(Field::of("tablo"), Field::of("GAV"), tmp);
  // No table of that pattern exists yet, so the first number is free; the TBLDEF below then takes
  // the name.
  EXPECT_EQ(tmp.str(), "$TMP1");
  int32_t g = 0, st = 0;
  TBLDEF(tmp, Field::of("tablo"), Field::of("GAV"), h, g, st);
  ASSERT_EQ(st, 0);
  Chars<32> keys;
  // Key names are packed in slots of 16 characters, the length passed to TBLSRT.
  Field::set(keys.span().subspan(0, 16), "KEY");
  Field::set(keys.span().subspan(16, 16), "NAME");
  std::array<int32_t, 2> flags{1, 1};
  // Both keys rise. The two rows with KEY 1 arrive as B, A, and only the second key puts them in
  // the order 1A, 1B.
  TBLSRT(h, g, 4, keys, 16, flags, 2, {}, st);
  ASSERT_EQ(st, 0);
  std::vector<char> row(16);
  std::string order;
  for (int r = 1; r <= 4; ++r) {
    TBLGET(g, r, row, st);
    double v = 0;
    Chars<16> t;
    TBLDEC(row, 16, item(g, "KEY"), v, t, st);
    order += std::to_string(int(v));
    TBLDEC(row, 16, item(g, "NAME"), v, t, st);
    order += t.str();
  }
  EXPECT_EQ(order, "1A1B2A3C");
  std::array<int32_t, 2> down{0, 1};
  // Sorts again into the same target with rows 1 and 3 selected and one key in use. A count of 2
  // shows that the four earlier rows were replaced, not added to.
  TBLSRT(h, g, 4, keys, 16, down, 1, std::vector<uint8_t>{1, 0, 1, 0}, st);
  EXPECT_EQ(TBLINF(g, 6), 2);
  TBLCLS(g);
  TBLCLS(h);

  int32_t mt = 0, nf = 0, value = 0;
  MTCRE(TblItem{}, Field::of("x"), 128, mt, st);
  MTADD(mt, 12.5, Field::of(" "), 1, 7);
  // The flag is 0 when the key is found and 1 when it is not, the reverse of TBLBIN. MTNEXT then
  // delivers the value stored under the key, here 7.
  MTSEEK(mt, 12.5, Field::of(" "), 1, 0, nf);
  EXPECT_EQ(nf, 0);
  double key = 12.5;
  MTNEXT(mt, key, Field::of(" "), 1, value, st);
  EXPECT_EQ(value, 7);
  MTSEEK(mt, 3, Field::of(" "), 1, 0, nf);
  EXPECT_EQ(nf, 1);
  MTCLS(mt);
}

TEST_F(Tables, CoverageTablesFollowCopyRenameAndDelete) {
  int32_t st = 0, h = 0;
  CCREAT(Field::of("ONE"), st);
  CREIFT(Field::of("ONE"), st);
  TBLCAT(h, Field::of("ONE"), 2, Field::of(""), 0, st);
  ASSERT_EQ(st, 0);
  addItem(h, "ONE-ID", kTblBin, 4);
  std::vector<char> row(4);
  TBLENC(item(h, "ONE-ID"), 5, Field::of(""), 0, 4, row, st);
  TBLPUT(h, 1, row, st);
  TBLCLS(h);
  // The class table already exists, so creating it a second time is refused instead of emptying
  // it.
  TBLCAT(h, Field::of("ONE"), 2, Field::of(""), 0, st);
  EXPECT_EQ(st, -1);

  CCOPY(Field::of("ONE"), Field::of("TWO"), st);
  ASSERT_EQ(st, 0);
  TBLOAT(h, Field::of("TWO"), 2, Field::of(""), 1, st);
  ASSERT_EQ(st, 0);
  // The copy has to rename the item as well as the table: ONE-ID in ONE.AAT is TWO-ID in TWO.AAT,
  // still 4 bytes wide.
  EXPECT_EQ(item(h, "TWO-ID").width, 4);
  EXPECT_EQ(TBLINF(h, 6), 1);
  TBLCLS(h);
  CRENAM(Field::of("TWO"), Field::of("THREE"), st);
  ASSERT_EQ(st, 0);
  int32_t ex = 0;
  CFCEXI(Field::of("THREE"), 2, Field::of(""), ex);
  EXPECT_EQ(ex, 0);  // no arcs, though the table came along
  TBLOAT(h, Field::of("THREE"), 2, Field::of(""), 1, st);
  EXPECT_EQ(st, 0);
  TBLCLS(h);
  // The rename must leave nothing behind under the old coverage name.
  TBLOAT(h, Field::of("TWO"), 2, Field::of(""), 1, st);
  EXPECT_EQ(st, -1);

  Chars<320> names;
  std::array<int32_t, 10> flags{};
  int32_t n = 0;
  // Adds a table that carries the coverage's prefix but is not a class table. TBLMAT lists it
  // after ONE.AAT with flag 0, and leaves out THREE.AAT, which has another prefix.
  TBLDEF(Field::of("ONE.ACODE"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  TBLCLS(h);
  TBLMAT(Field::of("ONE"), Field::of("tablo"), Field::of("GAV"), 10, names, flags, n, st);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Field::str(names.span().subspan(0, 32)), "ONE.AAT");
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 0);

  CDELET(Field::of("ONE"), st);
  // From here st holds the existence answer, -1 for absent and 0 for present. Deleting ONE takes
  // its ACODE table along but must not touch THREE's.
  TBLEXF(Field::of("ONE.ACODE"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_EQ(st, -1);
  TBLEXF(Field::of("THREE.AAT"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_EQ(st, 0);
}

TEST_F(Tables, AKeyAddedToATableFromATemplateStandsFirst) {
  int32_t st = 0, tmpl = 0, h = 0;
  TBLDEF(Field::of("DIME.DEF"), Field::of("tablo"), Field::of("GAV"), 0, tmpl, st);
  addItem(tmpl, "RECORD", kTblChar, 300);
  // CODE lies over bytes 10 and 11 of RECORD, so it adds nothing to the record length of 300.
  addItem(tmpl, "CODE", kTblChar, 2, 1, 10);
  TBLDEF(Field::of("D.ACODE"), Field::of("tablo"), Field::of("GAV"), tmpl, h, st);
  ASSERT_EQ(st, 0);
  // The template can be closed before the new table changes, since that table has its own item
  // list.
  TBLCLS(tmpl);
  // The 4-byte key goes in front and pushes the others back by 4: RECORD from 1 to 5, CODE from 10
  // to 14, and the record length from 300 to 304.
  TBLADI(h, 0, Field::of("D-ID"), Field::of(""), Field::of("$RECNO"), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(item(h, "D-ID").start, 1);
  EXPECT_EQ(item(h, "RECORD").start, 5);
  EXPECT_EQ(item(h, "CODE").start, 14);
  EXPECT_EQ(TBLINF(h, 2), 304);
  Chars<48> names;
  int32_t n = 0;
  ITMALL(h, 3, names, 16, n);
  EXPECT_EQ(Field::str(names.span().subspan(0, 16)), "D-ID");
  TBLCLS(h);
}

TEST_F(Tables, ItemDefinitionsInOrderAndExternalData) {
  int32_t st = 0, h = 0;
  TBLDEF(Field::of("ITEMS"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  addItem(h, "BLOCK", kTblChar, 12);
  // W1 lies over the first 6 bytes of BLOCK, so the record is 12 + 8 = 20 bytes. Defined in the
  // middle, it also shows that listings put redefined items last.
  addItem(h, "W1", kTblInt, 6, 1, 1);
  addItem(h, "AREA", kTblFloat, 8);
  Chars<128> file;
  int32_t second = 0, chan = 0, count = 0;
  Chars<16> buf;
  TBLFTI(h, file, second, chan, count, buf, st);
  EXPECT_EQ(count, 2);
  std::vector<std::string> names;
  TblItemDef d;
  // The comma runs IRDITM first and then tests its status, so the loop ends at the first number
  // past the last item, here 4. It gets three names although TBLFTI counted two.
  for (int32_t k = 1; IRDITM(chan, d, buf, k, st), st == 0; ++k) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BLOCK", "AREA", "W1"}));
  Chars<64> all;
  ITMALL(h, 99, all, 16, count);
  EXPECT_EQ(count, 3);

  std::vector<char> row(20);
  TBLIBF(h, row, 20, st);
  TBLENC(item(h, "AREA"), 12.25, Field::of(""), 0, 20, row, st);
  TBLPUT(h, 1, row, st);
  // One row is written before the data moves to pat.data and one after it. The count of 2 on
  // reopening shows that the first was carried over and the second went to the new place.
  TBLXTN(h, Field::of("pat.data"), st);
  ASSERT_EQ(st, 0);
  TBLPUT(h, 2, row, st);
  TBLCLS(h);
  EXPECT_TRUE(std::filesystem::exists("pat.data"));
  int32_t n = 0, len = 0;
  TBLOPN(Field::of("ITEMS"), Field::of("tablo"), Field::of("GAV"), 1, h, n, len, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(n, 2);
  TBLGET(h, 2, row, st);
  double v = 0;
  Chars<20> t;
  TBLDEC(row, len, item(h, "AREA"), v, t, st);
  EXPECT_EQ(v, 12.25);
  TBLCLS(h);
  // An external table whose data file is gone is refused, not read as empty.
  std::filesystem::remove("pat.data");
  // Capturing has to begin before the open, or the message would be missed.
  MessageCapture cap;
  TBLOPN(Field::of("ITEMS"), Field::of("tablo"), Field::of("GAV"), 1, h, n, len, st);
  EXPECT_EQ(st, -2);
  EXPECT_TRUE(cap.has("is damaged"));
}
}  // namespace

namespace {
// The data file of a table and its inode number.
std::pair<std::string, ino_t> dataFileOf(const char* table) {
  // A table rewritten into a new file gets another inode, so equal pairs before and after an
  // operation mean the file was not replaced. A table that does not open gives an empty path and
  // inode 0.
  int32_t h = 0, count = 0, len = 0, st = 0;
  TBLOPN(Field::of(table), Field::of("tablo"), Field::of("GAV"), 1, h, count, len, st);
  std::string dir, name, user, path;
  if (st != 0 || !gvfeat::tableIdentity(h, dir, name, user, path)) return {};
  TBLCLS(h);
  struct stat s {};
  return {path, ::stat(path.c_str(), &s) == 0 ? s.st_ino : 0};
}
std::vector<double> column(const char* table, const char* name) {
  int32_t h = 0, count = 0, len = 0, st = 0;
  TBLOPN(Field::of(table), Field::of("tablo"), Field::of("GAV"), 1, h, count, len, st);
  std::vector<double> out;
  // An unreadable table gives an empty list, which fails against the expected values in the caller
  // without a check of its own.
  if (st != 0) return out;
  TblItem it = item(h, name);
  std::vector<char> row(static_cast<std::size_t>(len));
  for (int32_t r = 1; r <= count; ++r) {
    TBLGET(h, r, row, st);
    double v = 0;
    tblItemValue(row, len, it, v, st);
    out.push_back(v);
  }
  TBLCLS(h);
  return out;
}
// The data files of the TABLO directory, each checked to have one name.
std::size_t dataFiles(bool& oneNameEach) {
  std::size_t n = 0;
  oneNameEach = true;
  for (const auto& e : std::filesystem::directory_iterator("tablo")) {
    if (e.path().extension() != ".dat") continue;
    ++n;
    struct stat s {};
    // A link count of 1 means no second name leads to the same file, so a change to one table's
    // rows cannot show up in another's.
    oneNameEach = oneNameEach && ::stat(e.path().c_str(), &s) == 0 && s.st_nlink == 1;
  }
  return n;
}
// A coverage of one arc from (0, 0) to (10, 5) with its corner tics and its TIC and BND tables.
int32_t oneArcCoverage(const char* name) {
  int32_t st = 0;
  COVCRE(Field::of(name), st);
  std::vector<double> xy{0, 0, 10, 5};
  PUTLIN(1, 2, xy);
  COVCLS(Field::of(name));
  EXTCOV(Field::of(name), 4, st);
  return st;
}
}  // namespace

TEST_F(Tables, TicAndBoundaryTablesFollowTheirFilesEachOnItsOwn) {
  int32_t st = 0, h = 0;
  ASSERT_EQ(oneArcCoverage("K"), 0);
  EXPECT_EQ(column("K.TIC", "XTIC"), (std::vector<double>{10, 0, 0, 10}));
  auto bnd = dataFileOf("K.BND");
  // Inode 0 would mean that no file was found, and the comparison further down could then hold for
  // two missing files.
  ASSERT_NE(bnd.second, 0u);

  // New tics: the TIC table follows, the BND table's file is not written again.
  TICOPN(h, Field::of("K"), 2, 1, st);
  // Two tics at x = 3 and 6 replace the four corner tics, so the column must shrink to two values
  // as well as change.
  for (int i = 1; i <= 2; ++i) TICWT(h, i, i * 3.0, 1.0, st);
  TICCLS(h);
  EXPECT_EQ(column("K.TIC", "XTIC"), (std::vector<double>{3, 6}));
  EXPECT_EQ(dataFileOf("K.BND"), bnd);
  // Taken after the tic change, so that the second half compares against the file as it now
  // stands.
  auto tic = dataFileOf("K.TIC");

  // A new boundary: the BND table follows, the TIC table's file stays.
  std::array<double, 4> box{-1, -2, 4, 8};
  // The fourth number of the box is the one expected in YMAX, 8.
  BOXSET(Field::of("K"), box, st);
  EXPECT_EQ(column("K.BND", "YMAX"), (std::vector<double>{8}));
  EXPECT_EQ(dataFileOf("K.TIC"), tic);
  bool one = false;
  // One file for TIC and one for BND: the rewrites must not leave superseded data files in the
  // directory.
  EXPECT_EQ(dataFiles(one), 2u);
  EXPECT_TRUE(one);
}

TEST_F(Tables, ARenamedCoverageKeepsEveryTableOnceWithItsRows) {
  int32_t st = 0, h = 0;
  ASSERT_EQ(oneArcCoverage("SRC"), 0);
  // One table with an item named after the coverage (rewritten under the new name), one without.
  for (const char* t : {"SRC.ACODE", "SRC.PCODE"}) {
    TBLDEF(Field::of(t), Field::of("tablo"), Field::of("GAV"), 0, h, st);
    ASSERT_EQ(st, 0);
    addItem(h, std::string(t) == "SRC.ACODE" ? "SRC-ID" : "CODE", kTblBin, 4);
    std::vector<char> row(4);
    for (int r = 1; r <= 3; ++r) {
      // The rows hold 7, 14 and 21, so a lost, repeated or reordered row changes the column that
      // is compared after the rename.
      TBLENC(item(h, std::string(t) == "SRC.ACODE" ? "SRC-ID" : "CODE"), r * 7, Field::of(""), 0, 4, row, st);
      TBLPUT(h, r, row, st);
    }
    TBLCLS(h);
  }
  CRENAM(Field::of("SRC"), Field::of("DST"), st);
  ASSERT_EQ(st, 0);
  struct Case {
    const char* table;
    const char* item;
    std::vector<double> want;
  };
  // All four tables must arrive with their rows, whether or not an item had to be renamed: SRC-ID
  // is now DST-ID, while CODE keeps its name.
  for (const Case& c : std::vector<Case>{{"DST.ACODE", "DST-ID", {7, 14, 21}},
                                         {"DST.PCODE", "CODE", {7, 14, 21}},
                                         {"DST.TIC", "XTIC", {10, 0, 0, 10}},
                                         {"DST.BND", "XMAX", {10}}})
    EXPECT_EQ(column(c.table, c.item), c.want) << c.table;
  for (const char* gone : {"SRC.ACODE", "SRC.PCODE", "SRC.TIC", "SRC.BND"}) {
    TBLEXF(Field::of(gone), Field::of("tablo"), Field::of("GAV"), st);
    EXPECT_EQ(st, -1) << gone;
  }
  bool one = false;
  // Four tables, four files: the rename may leave neither a data file of the old coverage nor one
  // shared by two names.
  EXPECT_EQ(dataFiles(one), 4u);
  EXPECT_TRUE(one);
}

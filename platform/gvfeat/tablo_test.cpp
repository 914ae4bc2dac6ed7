// TABLO tables: definitions with every item type and redefined items, encoding and decoding,
// record numbering, the directory file, and damaged tables refused with a message.
#include <cstring>
#include <fstream>

#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Tablo = FeatTest;

// A dec of -1 stands for no decimals. The start counts from 1 and is given just for the redefined
// items: the nine items before them take 69 bytes, BLOCK begins at 58, and so WORD1 lies at 58 and
// WORD2 at 64.
struct ItemRow {
  const char* name;
  int32_t redef, type, width, out, dec, start;
};
// A table of every type: key, characters, integer, numeric, binary 2 and 4, floats, a date and
// redefined items over the block of characters.
const ItemRow kItems[] = {
    {"T-ID", 0, kTblBin, 4, 5, -1, 0},     {"NAME", 0, kTblChar, 16, 16, -1, 0},
    {"COUNT", 0, kTblInt, 5, 5, -1, 0},    {"AMOUNT", 0, kTblNum, 10, 10, 3, 0},
    {"SHORT", 0, kTblBin, 2, 6, -1, 0},    {"F4", 0, kTblFloat, 4, 8, 2, 0},
    {"F8", 0, kTblFloat, 8, 18, 5, 0},     {"WHEN", 0, kTblDate, 8, 10, -1, 0},
    {"BLOCK", 0, kTblChar, 12, 12, -1, 0}, {"WORD1", 1, kTblInt, 6, 6, -1, 58},
    {"WORD2", 1, kTblInt, 6, 6, -1, 64},
};

// The table is left open and its handle returned, so the caller has to close it with TBLCLS. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value.
int32_t defineAll(const char* name) {
  int32_t h = 0, st = 0;
  TBLDEF(Field::of(name), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  EXPECT_EQ(st, 0);
  for (const auto& r : kItems) {
    TBLADI(h, r.redef, Field::of(r.name), Field::of(""), Field::of(""), r.type, r.width, r.out, r.dec,
           4, 0, -1, -1, -1, -1, r.start, st);
    EXPECT_EQ(st, 0) << r.name;
  }
  return h;
}

// TBLEXI answers 1 for redefined items too, whereas TBLEX2 tells them apart with a 2. A missing
// item fails the test here but still returns a description.
TblItem item(int32_t h, const char* name) {
  TblItem it;
  int32_t ex = 0;
  TBLEXI(h, Field::of(name), it, ex);
  EXPECT_EQ(ex, 1) << name;
  return it;
}

TEST_F(Tablo, EveryItemTypeRoundTrips) {
  int32_t st = 0;
  CCREAT(Field::of("COV"), st);
  CREIFT(Field::of("COV"), st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(std::filesystem::exists("tablo/gav.dir"));
  int32_t h = defineAll("COV.TEST");
  // The sum is 69. WORD1 and WORD2 lie over BLOCK and add nothing to the record length.
  EXPECT_EQ(TBLINF(h, 2), 4 + 16 + 5 + 10 + 2 + 4 + 8 + 8 + 12);
  std::vector<char> row(4096);
  TBLIBF(h, row, 4096, st);
  // The BLOCK text fills its 12 bytes exactly, so that its two halves of six characters can be
  // read back later as the integers 12 and 34.
  struct Val {
    const char* item;
    double value;
    const char* text;
  } vals[] = {{"T-ID", 42, ""},      {"NAME", 0, "MAIN STREET"}, {"COUNT", -123, ""},
              {"AMOUNT", 3.14159, ""}, {"SHORT", -32768, ""},    {"F4", 0.5, ""},
              {"F8", 1234567.890123, ""}, {"WHEN", 0, "20261221"}, {"BLOCK", 0, "    12    34"}};
  for (const auto& v : vals) {
    TBLENC(item(h, v.item), v.value, Field::of(v.text), static_cast<int32_t>(std::strlen(v.text)), 4096, row, st);
    EXPECT_EQ(st, 0) << v.item;
  }
  TBLPUT(h, 1, row, st);
  EXPECT_EQ(st, 0);
  TBLCLS(h);

  int32_t count = 0, reclen = 0;
  // The table was defined as COV.TEST, so this open also shows that names match whatever their
  // case.
  TBLOPN(Field::of("cov.test"), Field::of("tablo"), Field::of("GAV"), 1, h, count, reclen, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(count, 1);
  // The row still holds the encoded bytes. Overwriting them makes sure that what is decoded below
  // came from the file.
  std::fill(row.begin(), row.end(), 'x');
  TBLGET(h, 1, row, st);
  ASSERT_EQ(st, 0);
  // AMOUNT is stored as characters with 3 decimals, so its value itself comes back as 3.142. F8 is
  // stored in binary and keeps its full value, and only its text is cut to 5 decimals. WHEN was
  // encoded from text alone, yet its value reads back as the number 20261221.
  struct Want {
    const char* item;
    double value;
    const char* text;
  } want[] = {{"T-ID", 42, "   42"},        {"NAME", 0, "MAIN STREET"}, {"COUNT", -123, " -123"},
              {"AMOUNT", 3.142, "     3.142"}, {"SHORT", -32768, "-32768"}, {"F4", 0.5, "    0.50"},
              {"F8", 1234567.890123, "     1234567.89012"}, {"WHEN", 20261221, "20261221"},
              {"WORD1", 12, "    12"},      {"WORD2", 34, "    34"}};
  for (const auto& w : want) {
    double v = 0;
    Chars<64> t;
    TBLDEC(row, reclen, item(h, w.item), v, t, st);
    EXPECT_EQ(st, 0) << w.item;
    EXPECT_DOUBLE_EQ(v, w.value) << w.item;
    EXPECT_EQ(t.str(), w.text) << w.item;
  }
  TblItem info;
  int32_t code = 0;
  TBLEX2(h, Field::of("WORD2"), info, code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(info.start, 64);
  TBLEX2(h, Field::of("NOPE"), info, code);
  EXPECT_EQ(code, 0);
  TBLCLS(h);
}

TEST_F(Tablo, RecordNumberingAppendsAndReadsPastTheEnd) {
  int32_t st = 0, h = 0;
  TBLDEF(Field::of("NUMS"), Field::of("tablo"), Field::of(""), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("N"), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
  std::vector<char> row(4);
  TblItem n = item(h, "N");
  for (int i = 1; i <= 3; ++i) {
    TBLENC(n, i * 10, Field::of(""), 0, 4, row, st);
    TBLPUT(h, i, row, st);
    EXPECT_EQ(st, 0);
  }
  TBLENC(n, 99, Field::of(""), 0, 4, row, st);
  TBLPUT(h, 2, row, st);  // replaces
  TBLPUT(h, 6, row, st);  // beyond count + 1: blank rows come between
  EXPECT_EQ(TBLINF(h, 6), 6);
  // A number this far past the end is refused instead of filled up with blank rows, and the count
  // stays at 6.
  TBLPUT(h, 2000000000, row, st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(TBLINF(h, 6), 6);
  // Valid numbers run from 1 to the count, so 7 and 0 both fall outside and give -2.
  TBLGET(h, 7, row, st);
  EXPECT_EQ(st, -2);
  TBLGET(h, 0, row, st);
  EXPECT_EQ(st, -2);
  // Two bytes cannot hold the 4-byte record. This gives -1, distinct from the -2 of a bad record
  // number.
  std::vector<char> small(2);
  TBLGET(h, 1, small, st);
  EXPECT_EQ(st, -1);
  double v = 0;
  Chars<16> t;
  std::vector<double> got;
  for (int i = 1; i <= 6; ++i) {
    TBLGET(h, i, row, st);
    TBLDEC(row, 4, n, v, t, st);
    got.push_back(v);
  }
  // Record 2 shows its replacement, and records 4 and 5 are the blank rows made by the jump to 6,
  // which decode as 0.
  EXPECT_EQ(got, (std::vector<double>{10, 99, 30, 0, 0, 99}));
  TBLCLS(h);
  int32_t count = 0, reclen = 0;
  // The table was defined with "tablo" and a blank user, but "." and GAV reach it as well. The
  // count of 6 has survived the close.
  TBLOPN(Field::of("NUMS"), Field::of("."), Field::of("GAV"), 1, h, count, reclen, st);
  EXPECT_EQ(count, 6);
  TBLPUT(h, 1, row, st);
  EXPECT_EQ(st, -1);  // read-only
  TBLCLS(h);
}

TEST_F(Tablo, DefineErrorsAndErase) {
  int32_t st = 0, h = 0;
  TBLDEF(Field::of("X.ACODE"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  ASSERT_EQ(st, 0);
  // Each row breaks one rule of type, width or name. The first also repeats the name A, and the
  // wanted -2 shows that a bad width is reported ahead of a duplicate name, which gives -1.
  struct Bad {
    const char* name;
    int32_t type, width, want;
  } bad[] = {{"A", kTblBin, 3, -2}, {"B", 9, 4, -2}, {"C", kTblFloat, 6, -2}, {"", kTblChar, 4, -2}};
  TBLADI(h, 0, Field::of("A"), Field::of(""), Field::of(""), kTblChar, 4, 4, -1, 4, 0, -1, -1, -1, -1, 0, st);
  EXPECT_EQ(st, 0);
  // Item names are compared without regard to case, so "a" is a duplicate of "A".
  TBLADI(h, 0, Field::of("a"), Field::of(""), Field::of(""), kTblChar, 4, 4, -1, 4, 0, -1, -1, -1, -1, 0, st);
  EXPECT_EQ(st, -1);
  for (const auto& b : bad) {
    TBLADI(h, 0, Field::of(b.name), Field::of(""), Field::of(""), b.type, b.width, 4, -1, 4, 0, -1, -1, -1, -1, 0, st);
    EXPECT_EQ(st, b.want) << b.name;
  }
  // The refused items added nothing, so the record is still the 4 bytes of A, and 8 bytes from
  // position 1 would end at 8.
  TBLADI(h, 1, Field::of("OVER"), Field::of(""), Field::of(""), kTblChar, 8, 8, -1, 4, 0, -1, -1, -1, -1, 1, st);
  EXPECT_EQ(st, -2);  // a redefined item must lie inside the record
  TBLCLS(h);
  int32_t h2 = 0;
  // A name already in the directory gives -1. A place whose parent does not exist gives -2, and
  // nothing is created there.
  TBLDEF(Field::of("X.ACODE"), Field::of("tablo"), Field::of("GAV"), 0, h2, st);
  EXPECT_EQ(st, -1);
  TBLDEF(Field::of("Z"), Field::of("nowhere/tablo"), Field::of("GAV"), 0, h2, st);
  EXPECT_EQ(st, -2);
  EXPECT_FALSE(std::filesystem::exists("nowhere"));
  TBLEXF(Field::of("X.ACODE"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_EQ(st, 0);
  TBLERS(Field::of("X.ACODE"), Field::of("tablo"), Field::of("GAV"), 1, st);
  EXPECT_EQ(st, 0);
  TBLEXF(Field::of("X.ACODE"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_EQ(st, -1);
  TBLERS(Field::of("X.ACODE"), Field::of("tablo"), Field::of("GAV"), 1, st);
  EXPECT_EQ(st, -1);
  // The free record is taken again by the next table, with its number.
  TBLDEF(Field::of("Y"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  // One directory record takes 380 bytes. Had the new table been appended after the freed record,
  // the file would hold 760.
  EXPECT_EQ(std::filesystem::file_size("tablo/gav.dir"), 380u);
  TBLCLS(h);
  EXPECT_TRUE(std::filesystem::exists("tablo/gav0000.dat"));
}

// A name the directory cannot hold is refused by the rule of coverage names, and the tables
// already there read on.
TEST_F(Tablo, NamesTheDirectoryCannotHoldAreRefused) {
  int32_t st = 0, h = 0;
  TBLDEF(Field::of("KEPT"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLCLS(h);
  // The first literal is split because a hex escape runs on over every hex digit: unsplit, the B
  // of BLE would be read as part of \x84.
  for (const char* name : {"T\xc3\x84" "BLE", "TAB\tLE", "T\x01"}) {
    // A fresh capture for each name keeps the message of one round from satisfying the check of
    // the next.
    MessageCapture cap;
    TBLDEF(Field::of(name), Field::of("tablo"), Field::of("GAV"), 0, h, st);
    EXPECT_EQ(st, -2) << name;
    EXPECT_TRUE(cap.has("which a table name may not hold")) << cap.text();
  }
  TBLEXF(Field::of("KEPT"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_EQ(st, 0);
  int32_t count = -1, reclen = -1;
  TBLOPN(Field::of("KEPT"), Field::of("tablo"), Field::of("GAV"), 0, h, count, reclen, st);
  EXPECT_EQ(st, 0);
  TBLCLS(h);
}

TEST_F(Tablo, EncodingThatDoesNotFitIsRefused) {
  int32_t st = 0;
  int32_t h = defineAll("FIT");
  std::vector<char> row(4096);
  TBLIBF(h, row, 4096, st);
  // 123456 needs six characters and COUNT has five. Below, 40000 exceeds 32767, the most a 2-byte
  // integer holds.
  TBLENC(item(h, "COUNT"), 123456, Field::of(""), 0, 4096, row, st);
  EXPECT_EQ(st, -2);
  TBLENC(item(h, "SHORT"), 40000, Field::of(""), 0, 4096, row, st);
  EXPECT_EQ(st, -2);
  // NAME takes bytes 5 to 20 of the record, but only 10 are declared.
  TBLENC(item(h, "NAME"), 0, Field::of("X"), 1, 10, row, st);
  EXPECT_EQ(st, -1);  // the item runs past the buffer length given
  TblItem none;
  double v = 0;
  Chars<8> t;
  TBLDEC(row, 4096, none, v, t, st);
  EXPECT_EQ(st, -1);
  TBLCLS(h);
}

TEST_F(Tablo, OldNamesWhenTheSwitchIsOff) {
  // With the switch off, a new directory file is named gavdr9 and the data files are numbered with
  // three digits and no dot.
  gvfeatSet83(false);
  int32_t st = 0, h = 0;
  TBLDEF(Field::of("OLD"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLCLS(h);
  EXPECT_TRUE(std::filesystem::exists("tablo/gavdr9"));
  EXPECT_TRUE(std::filesystem::exists("tablo/gav000dat"));
  // The names follow the directory file found on disk, not the switch, so the second table becomes
  // gav001dat. The call also leaves the switch on after the test.
  gvfeatSet83(true);  // an existing directory keeps its own names
  TBLDEF(Field::of("OLD2"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  TBLCLS(h);
  EXPECT_TRUE(std::filesystem::exists("tablo/gav001dat"));
  EXPECT_FALSE(std::filesystem::exists("tablo/gav.dir"));
}

// Overwrites bytes of a file in place: a little-endian i32, or one byte.
void pokeByte(const char* path, std::streamoff at, char v) {
  // Opening for both in and out keeps the rest of the file, where a plain ofstream would empty it
  // first.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f.write(&v, 1);
}
void poke(const char* path, std::streamoff at, int32_t v) {
  // The value is made unsigned before the shifts, so that negative ones split cleanly: -3 is
  // written as FD FF FF FF.
  for (int i = 0; i < 4; ++i) pokeByte(path, at + i, static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
}

// Each case starts from intact copies of both files, does one piece of damage and opens the table,
// which must give -2 and a message.
TEST_F(Tablo, DamagedTablesAreRefused) {
  int32_t st = 0;
  int32_t h = defineAll("DMG");
  std::vector<char> row(4096);
  TBLIBF(h, row, 4096, st);
  for (int i = 1; i <= 3; ++i) TBLPUT(h, i, row, st);
  TBLCLS(h);
  auto size = std::filesystem::file_size("tablo/gav0000.dat");
  // In the data file a header of 24 bytes comes first, then the first item, T-ID, with its type at
  // 48 within the item, output width at 56, decimals at 60, start at 64 and redefined flag at 68.
  // In the directory record the free mark is at 63, the index mark at 71 and the external mark at
  // 78.
  struct Case {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"truncated data", [&] { std::filesystem::resize_file("tablo/gav0000.dat", size - 5); }},
      {"row count too large",
       [&] {
         // The row count is at offset 20. Raising it from 3 to 4 claims another 69 bytes that the
         // file does not have.
         std::fstream f("tablo/gav0000.dat", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(20);
         char c = 4;
         f.write(&c, 1);
       }},
      {"item outside the record",
       [&] {
         // The offset comes to 88, the start field of T-ID. A start of 120 lies beyond the 69-byte
         // record.
         std::fstream f("tablo/gav0000.dat", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(24 + 48 + 4 * 4);
         char c = 120;
         f.write(&c, 1);
       }},
      {"directory cut", [&] { std::filesystem::resize_file("tablo/gav.dir", 379); }},
      // Every field of an item and of a directory record is checked against its range.
      {"decimals 1128879107", [&] { poke("tablo/gav0000.dat", 24 + 60, 1128879107); }},
      {"decimals 2147483647", [&] { poke("tablo/gav0000.dat", 24 + 60, 2147483647); }},
      {"output width 10^9", [&] { poke("tablo/gav0000.dat", 24 + 56, 1000000000); }},
      {"negative output width", [&] { poke("tablo/gav0000.dat", 24 + 56, -3); }},
      {"unknown type", [&] { poke("tablo/gav0000.dat", 24 + 48, 9); }},
      {"redefined flag 7", [&] { poke("tablo/gav0000.dat", 24 + 68, 7); }},
      {"start 0", [&] { poke("tablo/gav0000.dat", 24 + 64, 0); }},
      {"name with a control character", [&] { pokeByte("tablo/gav0000.dat", 24 + 1, 7); }},
      {"free mark 5", [&] { pokeByte("tablo/gav.dir", 63, 5); }},
      {"index mark 9", [&] { pokeByte("tablo/gav.dir", 71, 9); }},
      {"external mark half set", [&] { pokeByte("tablo/gav.dir", 78, 'X'); }},
      {"table name with a control character", [&] { pokeByte("tablo/gav.dir", 1, 2); }},
      {"two records of one name",
       [&] {
         std::string bytes = fileBytes("tablo/gav.dir");
         std::vector<char> twice(bytes.begin(), bytes.end());
         std::vector<char> second(twice);
         // The copy gets a data file name of its own, so the repeated table name is what the two
         // records have in common by mistake.
         std::memcpy(second.data() + 32, "GAV0001 ", 8);
         // The copy is inserted from a separate vector because a vector may not insert a range of
         // its own elements.
         twice.insert(twice.end(), second.begin(), second.end());
         std::ofstream("tablo/gav.dir", std::ios::binary | std::ios::trunc).write(twice.data(), static_cast<std::streamsize>(twice.size()));
       }},
  };
  // Both files are saved after the table is closed and before any damage. The directory holds one
  // table, hence 380 bytes.
  std::vector<char> keep(size);
  { std::ifstream f("tablo/gav0000.dat", std::ios::binary); f.read(keep.data(), static_cast<std::streamsize>(size)); }
  std::vector<char> dir(380);
  { std::ifstream f("tablo/gav.dir", std::ios::binary); f.read(dir.data(), 380); }
  // Both files are rewritten whole in each round, since a case may have changed their size as well
  // as their bytes.
  for (const auto& c : cases) {
    { std::ofstream f("tablo/gav0000.dat", std::ios::binary | std::ios::trunc); f.write(keep.data(), static_cast<std::streamsize>(size)); }
    { std::ofstream f("tablo/gav.dir", std::ios::binary | std::ios::trunc); f.write(dir.data(), 380); }
    c.damage();
    MessageCapture cap;
    int32_t count = 0, reclen = 0;
    TBLOPN(Field::of("DMG"), Field::of("tablo"), Field::of("GAV"), 1, h, count, reclen, st);
    EXPECT_EQ(st, -2) << c.what;
    EXPECT_TRUE(cap.has("is damaged")) << c.what;
  }
}

TEST_F(Tablo, ItemFieldsOutOfRangeAreRefusedAndNeverSizeABuffer) {
  int32_t h = 0, st = 0;
  TBLDEF(Field::of("R"), Field::of("."), Field::of("GAV"), 0, h, st);
  ASSERT_EQ(st, 0);
  // The first row is valid and shows that the call itself is right. Each other row puts a field
  // out of range: decimals, output width, negative decimals, a character width of 4097, a 3-byte
  // binary.
  struct Case {
    int32_t type, width, out, dec, want;
  } cases[] = {{kTblNum, 10, 12, 3, 0},         {kTblNum, 10, 12, 1128879107, -2},
               {kTblNum, 10, 1000000000, 2, -2}, {kTblFloat, 8, 18, -5, -2},
               {kTblChar, 4097, 0, -1, -2},      {kTblBin, 3, 0, 0, -2}};
  int n = 0;
  for (const auto& c : cases) {
    // The names I1 to I6 differ, so no result can come from a duplicate name.
    std::string name = "I" + std::to_string(++n);
    TBLADI(h, 0, Field::of(name), Field::of(""), Field::of(""), c.type, c.width, c.out, c.dec, 4, 0,
           -1, -1, -1, -1, 0, st);
    EXPECT_EQ(st, c.want) << name;
  }
  // A description made by hand with absurd fields decodes within the text given.
  TblItem it{1, 8, kTblFloat, 2147483647, 1000000000, 1};
  std::vector<char> row(8, '\0');
  double v = 0;
  Chars<40> text;
  // This description never went through TBLADI, so TBLDEC itself has to keep to the 40 characters
  // of the text, whatever width and decimals it is told.
  TBLDEC(CText(row.data(), row.size()), 8, it, v, text, st);
  EXPECT_EQ(st, 0);
  TBLCLS(h);
}

TEST_F(Tablo, NamesOfACoverage) {
  int32_t st = 0;
  CCREAT(Field::of("Roads"), st);
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix, name;
  // The prefix comes back in upper case, and the directory is the tablo directory beside the
  // coverage.
  TBLGAV(Field::of("Roads"), dir, user, prefix);
  EXPECT_EQ(dir.str(), "./tablo");
  EXPECT_EQ(user.str(), "GAV");
  EXPECT_EQ(prefix.str(), "ROADS");
  TBLNAM(prefix, 2, name);
  EXPECT_EQ(name.str(), "ROADS.AAT");
  // The subclass name is put in upper case and appended to the extension: TAT and igds give
  // TATIGDS.
  TBLCOV(prefix, 6, Field::of("igds"), name);
  EXPECT_EQ(name.str(), "ROADS.TATIGDS");
  Chars<32> table;
  // The parts of a full name are separated by '!': directory, user, table.
  TBLPTH(Field::of("ws!GAV!ROADS.AAT"), dir, user, table, st);
  EXPECT_EQ(dir.str(), "ws");
  EXPECT_EQ(table.str(), "ROADS.AAT");
}
}  // namespace

// A table without rows whose record length no item reaches is refused: readers size their row
// buffer by the length, so a damaged 2147483632 asked for 2 GB before any row was read.
TEST_F(Tablo, RecordLengthBeyondTheItemsIsRefused) {
  struct Case {
    int32_t reclen;
    bool opens;
  } cases[] = {{4, true}, {5, false}, {0x7FFFFFF0, false}};
  // The one item ends at byte 4, so a length of 4 opens and 5 is already one byte too many. With
  // no rows, the size of the file says nothing about the length, and only the items can show it to
  // be wrong.
  for (const auto& c : cases) {
    int32_t h = 0, st = 0, count = 0, reclen = 0;
    TBLDEF(Field::of("EMPTY"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
    ASSERT_EQ(st, 0);
    TBLADI(h, 0, Field::of("N"), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
    TBLCLS(h);
    {
      // The inner block closes the stream, so the changed length is in the file before TBLOPN
      // reads it.
      std::fstream f("tablo/gav0000.dat", std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(16);  // magic, version and item count come first
      f.write(reinterpret_cast<const char*>(&c.reclen), 4);
    }
    MessageCapture cap;
    TBLOPN(Field::of("EMPTY"), Field::of("tablo"), Field::of("GAV"), 1, h, count, reclen, st);
    EXPECT_EQ(st == 0, c.opens) << c.reclen;
    if (st == 0) {
      EXPECT_EQ(reclen, c.reclen);
      TBLCLS(h);
    } else {
      EXPECT_TRUE(cap.has("record length exceeds its items")) << cap.text();
    }
    // Erasing frees the name and the number, so that the next round can define EMPTY again and
    // finds it in gav0000.dat.
    TBLERS(Field::of("EMPTY"), Field::of("tablo"), Field::of("GAV"), 1, st);
  }
}

// The run keeps the directory file it parsed last, but only for bytes equal to those: a file
// changed in place at once, with its size and maybe its time stamp the same, reads anew.
TEST_F(Tablo, ADirectoryChangedInPlaceReadsAnew) {
  int32_t h = 0, st = 0;
  TBLDEF(Field::of("KEPTA"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLCLS(h);
  // This lookup has the directory read once, so that the changes below are made against records
  // already kept.
  TBLEXF(Field::of("KEPTA"), Field::of("tablo"), Field::of("GAV"), st);
  ASSERT_EQ(st, 0);
  for (const char* name : {"KEPTB", "KEPTC"}) {
    std::string bytes = fileBytes("tablo/gav.dir");
    // The table name stands at the start of the record. The new names have five letters like
    // KEPTA, so the size of the file does not change.
    std::memcpy(bytes.data(), name, 5);
    { std::fstream f("tablo/gav.dir", std::ios::in | std::ios::out | std::ios::binary); f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }
    TBLEXF(Field::of(name), Field::of("tablo"), Field::of("GAV"), st);
    EXPECT_EQ(st, 0) << name;
    // The old name must be gone too. Finding it would mean that the answer came from the kept
    // records.
    TBLEXF(Field::of("KEPTA"), Field::of("tablo"), Field::of("GAV"), st);
    EXPECT_EQ(st, -1) << name;
  }
  // And damage made in place the same way is reported, not hidden by the kept records.
  pokeByte("tablo/gav.dir", 63, 5);
  MessageCapture cap;
  TBLEXF(Field::of("KEPTC"), Field::of("tablo"), Field::of("GAV"), st);
  // TBLEXF gives -1 for an absent table as well, so the message is what shows that the damage was
  // noticed.
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("bad free mark")) << cap.text();
}

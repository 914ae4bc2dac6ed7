// The NUL-terminated forms of the TABLO routines, the text a list shows of an item's value, and
// the item indexes a table's index list names.
#include <cstring>
#include <fstream>
#include <string>

#include "platform/gvfeat/tablec.h"
#include "platform/gvfeat/tblindex.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using TabloForms = FeatTest;

// A table "ROADS" with a name, a binary key, a float and a redefined item over the name.
void makeRoads() {
  int32_t h = 0, st = 0;
  TBLDEF(Field::of("ROADS"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("NAME"), Field::of(""), Field::of(""), kTblChar, 12, 12, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("KEY"), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("LEN"), Field::of(""), Field::of(""), kTblFloat, 8, 6, 2, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 1, Field::of("HEAD"), Field::of(""), Field::of(""), kTblChar, 4, 4, -1, 4, 0, -1, -1, -1, -1, 1, st);
  std::vector<char> row(64);
  TBLIBF(h, row, 64, st);
  TblItem it;
  int32_t ex = 0;
  TBLEXI(h, Field::of("NAME"), it, ex);
  TBLENC(it, 0, Field::of("main street"), 11, 64, row, st);
  TBLEXI(h, Field::of("KEY"), it, ex);
  TBLENC(it, 42, Field::of(""), 0, 64, row, st);
  TBLEXI(h, Field::of("LEN"), it, ex);
  TBLENC(it, 1234567.5, Field::of(""), 0, 64, row, st);
  TBLPUT(h, 1, row, st);
  TBLCLS(h);
}

void writeIndexList(const std::string& path, std::initializer_list<const char*> items) {
  std::ofstream f(path, std::ios::binary);
  for (const char* n : items) {
    std::string rec(144, ' ');
    rec.replace(0, std::strlen(n), n);
    f << rec;
  }
}
}  // namespace

TEST_F(TabloForms, OpenReadAndDecodeThroughTheTextForms) {
  makeRoads();
  char dir[256], user[16], table[40];
  ASSERT_EQ(tblpthC("tablo!roads", dir, sizeof dir, user, sizeof user, table, sizeof table), 0);
  EXPECT_STREQ(dir, "tablo");
  EXPECT_STREQ(user, "GAV");
  EXPECT_STREQ(table, "ROADS");
  // A directory that does not fit its buffer is refused, not cut to another directory.
  char small[4];
  EXPECT_EQ(tblpthC("tablo!roads", small, sizeof small, user, sizeof user, table, sizeof table), -1);
  int32_t h = 0, count = 0, reclen = 0;
  ASSERT_EQ(tblopnC(table, dir, user, 1, &h, &count, &reclen), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(reclen, 24);
  int32_t none = 7, n2 = 0, len2 = 0;
  EXPECT_EQ(tblopnC("nosuch", dir, user, 1, &none, &n2, &len2), -1);
  EXPECT_EQ(none, 0);

  TblItem name, key, len, head;
  EXPECT_EQ(tblex2C(h, "name", &name), 1);
  EXPECT_EQ(tblex2C(h, "KEY", &key), 1);
  EXPECT_EQ(tblex2C(h, "LEN", &len), 1);
  EXPECT_EQ(tblex2C(h, "HEAD", &head), 2);
  TblItem absent;
  EXPECT_EQ(tblex2C(h, "NOSUCH", &absent), 0);

  std::vector<char> rec(static_cast<std::size_t>(reclen));
  EXPECT_EQ(tblgetC(h, 1, rec.data(), reclen), 0);
  EXPECT_EQ(tblgetC(h, 2, rec.data(), reclen), -2);
  char text[64], shown[64];
  double v = 0;
  struct Row {
    TblItem* item;
    const char* shown;
  };
  // The float is shown whole with its decimals, although its output width is six.
  for (const Row& r : {Row{&name, "main street"}, Row{&key, "42"}, Row{&len, "1234567.50"}, Row{&head, "main"}}) {
    ASSERT_EQ(tbldecC(rec.data(), reclen, r.item, &v, text, sizeof text), 0) << r.shown;
    ASSERT_EQ(sprint_tablo(shown, sizeof shown, r.item, v, text), 0) << r.shown;
    EXPECT_STREQ(shown, r.shown);
  }
  // Buffers too short fail instead of cutting the value.
  EXPECT_EQ(tbldecC(rec.data(), reclen, &name, &v, text, 5), -1);
  EXPECT_EQ(sprint_tablo(shown, 5, &name, 0, "main street"), -1);
  TblItem unknown = name;
  unknown.type = 9;
  EXPECT_EQ(sprint_tablo(shown, sizeof shown, &unknown, 0, "x"), -1);
  TBLCLS(h);
}

TEST_F(TabloForms, IndexedItemsAndTheirIndexFiles) {
  makeRoads();
  // ROADS is table 0 of the directory: its index list is gav0000.nit.
  writeIndexList("tablo/gav0000.nit", {"KEY", "HEAD"});
  int32_t h = 0, count = 0, reclen = 0;
  ASSERT_EQ(tblopnC("ROADS", "tablo", "GAV", 1, &h, &count, &reclen), 0);
  TblItem it;
  EXPECT_EQ(tblex2C(h, "KEY", &it), 101);
  EXPECT_EQ(tblex2C(h, "HEAD", &it), 102);
  EXPECT_EQ(tblex2C(h, "NAME", &it), 1);

  int32_t ordinal = 0, st = 0;
  TBLORD(h, Field::of("len"), ordinal);
  EXPECT_EQ(ordinal, 3);
  TBLORD(h, Field::of("HEAD"), ordinal);
  EXPECT_EQ(ordinal, 4);
  TBLORD(h, Field::of("NOSUCH"), ordinal);
  EXPECT_EQ(ordinal, 0);
  Chars<256> file;
  TBLCNM(h, 10, file, st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(file.str().ends_with("tablo/gav0000r.00a")) << file.str();
  TBLCNM(h, 0, file, st);
  EXPECT_EQ(st, -1);
  TBLCLS(h);

  // A damaged index list is reported and marks nothing.
  std::ofstream("tablo/gav0000.nit", std::ios::binary) << "short";
  MessageCapture cap;
  ASSERT_EQ(tblopnC("ROADS", "tablo", "GAV", 1, &h, &count, &reclen), 0);
  EXPECT_EQ(tblex2C(h, "KEY", &it), 1);
  EXPECT_TRUE(cap.has("gav0000.nit")) << cap.text();
  TBLCLS(h);
}

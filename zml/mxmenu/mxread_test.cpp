// Matrix menus: labels, return lines, title and layout words, stored ids, and every failure
// with its message and status (the file closed on every road).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/gvbase/resets.h"
#include "platform/gvbase/units.h"
#include "tests/support/gavtest.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/mxmenu/mxmenu.h"
#include "zml/zml/strpool.h"

namespace {
class MatrixFiles : public ::testing::Test {
 protected:
  // The process state is reset before the message, string-pool and matrix stores are set up, so
  // each test starts with an empty store.
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    MXINI();
  }
  // Takes a whole menu file as text. MNVLID must accept the header line before MXREAD reads the
  // rest, so each text begins with the matrix type 3. The closed unit is checked here and thus for
  // failing files too.
  int32_t read(const std::string& text) {
    path_ = dir_.file("x.menu");
    std::ofstream(path_, std::ios::binary) << text;
    int32_t unit = 0, st = 0, result = 0;
    MNOPEN(Chars<128>(path_), unit, st);
    MNVLID(unit, Chars<128>(path_), kMnMatrix, result);
    EXPECT_EQ(result, 0);
    MXREAD(unit, st);
    EXPECT_FALSE(gvUnitIsOpen(unit));
    return st;
  }
  std::string label(int i) { return Field::str(CText(mxmenu().rec.labels[i], 32)); }
  std::string value(int i) { return strtext(mxmenu().rec.values[i]); }
  TempDir dir_;
  std::string path_;
};
// Builds a valid file with n one-token items, to test both sides of the limit of 100.
std::string items(int n) {
  std::string s = "3\n0 0\nTitle\n";
  for (int i = 0; i < n; ++i) s += "item" + std::to_string(i) + "\n";
  return s;
}
}  // namespace

TEST_F(MatrixFiles, LabelsValuesAndTitle) {
  std::string title(100, 'T');
  std::string longLabel(40, 'L');
  // The three items cover a one-token line, a quoted label with a command of two words, and a
  // label of 40 characters.
  ASSERT_EQ(read("3\n1 -1\n" + title + "\nsingle\n'Two words' &run two\n" + longLabel + " long\n"), 0);
  const MxRecord& r = mxmenu().rec;
  EXPECT_EQ(r.layout, 1);
  EXPECT_EQ(r.side, -1);
  EXPECT_EQ(r.titleLength, 80);
  // The title keeps its 100 characters although its length is given as 80.
  EXPECT_EQ(Field::str(CText(r.menuTitle, 128)), title);
  ASSERT_EQ(r.items, 3);
  EXPECT_EQ(label(0), "single");
  EXPECT_EQ(value(0), "single");  // a one-token line returns its label
  EXPECT_EQ(label(1), "Two words");
  EXPECT_EQ(value(1), "&run two");
  EXPECT_EQ(label(2), std::string(32, 'L'));
  EXPECT_EQ(r.widest, 32);
  int32_t id = 0;
  MXSTOR(Chars<128>(path_), Chars<16>("MAIN"), id);
  EXPECT_EQ(id, 3000001);
  // The 100th item is accepted.
  EXPECT_EQ(read(items(100)), 0);
  // Exactly 100, not 103: the three items of the first file are not counted again.
  EXPECT_EQ(mxmenu().rec.items, 100);
}

TEST_F(MatrixFiles, EveryFailureWithItsMessage) {
  struct Case {
    const char* name;
    std::string text;
    int32_t status;
    const char* message;
  } cases[] = {
      {"no line 2", "3\n", -3, "Error reading header record (record 1)"},
      {"line 2 not numbers", "3\na b\nT\n", -3, "Error reading header record (record 1)"},
      {"line 2 one token", "3\n1\nT\n", -2, "Error reading menu file at line 2"},
      {"layout 2", "3\n2 0\nT\n", -3, "Invalid layout value (record 2), must be"},
      {"side 5", "3\n0 5\nT\n", -3, "Invalid terminal side value, must be"},
      {"no title", "3\n0 0\n", -3, "Unable to read menu title (record 3)"},
      {"101 items", items(101), -3, "Too many menu items, must be <= 100"},
  };
  // A new capture for each case keeps a message of an earlier case from satisfying a later one.
  for (const Case& c : cases) {
    MessageCapture cap;
    EXPECT_EQ(read(c.text), c.status) << c.name;
    EXPECT_TRUE(cap.has(c.message)) << c.name << ": " << cap.text();
  }
}

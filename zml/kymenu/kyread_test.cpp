// Key menus: help text, bindings shared between the cases of a letter, stored ids, and every
// failure with its message and status (the file closed on every road).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/gvbase/resets.h"
#include "platform/gvbase/units.h"
#include "tests/support/gavtest.h"
#include "zml/kymenu/kymenu.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/strpool.h"

namespace {
class KeyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    KYINI();
  }
  int32_t read(const std::string& text) {
    path_ = dir_.file("k.menu");
    std::ofstream(path_, std::ios::binary) << text;
    int32_t unit = 0, st = 0, result = 0;
    MNOPEN(Chars<128>(path_), unit, st);
    MNVLID(unit, Chars<128>(path_), kMnKey, result);
    EXPECT_EQ(result, 0);
    KYREAD(unit, st);
    EXPECT_FALSE(gvUnitIsOpen(unit));
    return st;
  }
  std::string key(char c) {
    int32_t h = kymenu().rec.keys[static_cast<unsigned char>(c) - 1];
    return h ? strtext(h) : "<unbound>";
  }
  TempDir dir_;
  std::string path_;
};
}  // namespace

TEST_F(KeyFiles, HelpAndBindings) {
  ASSERT_EQ(read("4\n3\nFirst help line\nSecond\nThird one\nq &return quit\nb  &type lower b\nB  &type upper B\n"
                 "x one\nx two\n"),
            0);
  const KyRecord& r = kymenu().rec;
  std::string help(r.help, std::size_t(r.helpLength));
  EXPECT_EQ(help, "First help line/&Second/&Third one");
  EXPECT_EQ(key('q'), "&return quit");
  EXPECT_EQ(r.keys['q' - 1], r.keys['Q' - 1]);  // one handle for both cases
  EXPECT_EQ(key('b'), "&type lower b");
  EXPECT_EQ(key('B'), "&type upper B");  // bound apart
  EXPECT_EQ(key('x'), "two");             // the later binding wins
  EXPECT_EQ(key('z'), "<unbound>");
  int32_t id = 0;
  KYSTOR(Chars<128>(path_), Chars<16>("MAIN"), id);
  EXPECT_EQ(id, 4000001);
  KYLOAD(id);
  EXPECT_EQ(std::string(kymenu().rec.help, 15), "First help line");

  // No help lines: the help length is 0.
  ASSERT_EQ(read("4\n0\na &run a\n"), 0);
  EXPECT_EQ(kymenu().rec.helpLength, 0);
  EXPECT_EQ(key('A'), "&run a");
}

TEST_F(KeyFiles, EveryFailureWithItsMessage) {
  struct Case {
    const char* name;
    std::string text;
    int32_t status;
    const char* message;
  } cases[] = {
      {"end at line 2", "4\n", -3, "End of file while reading second line"},
      {"line 2 not a number", "4\nmany\n", -2, "Error reading menu file at line 2"},
      {"line 2 two tokens", "4\n1 2\n", -2, "Error reading menu file at line 2"},
      {"fewer help lines", "4\n3\nonly one\n", -3, "Fewer lines of help than the declared number"},
      {"two-character key", "4\n0\nab line\n", -3, "First token on line contains too many characters on line 3"},
      {"no return value", "4\n0\na\n", -3, "No key return value on line 3"},
      {"code 128", "4\n0\n\x80 line\n", -3, "Key character out of range on line 3"},
  };
  for (const Case& c : cases) {
    MessageCapture cap;
    EXPECT_EQ(read(c.text), c.status) << c.name;
    EXPECT_TRUE(cap.has(c.message)) << c.name << ": " << cap.text();
  }
}

// A key character above 128 binds the key of its code less 128, as a typed key of that code
// folds: 0xE9 binds 'i', and 'I' shares the line.
TEST_F(KeyFiles, KeysAbove128FoldOntoTheirCodeLess128) {
  ASSERT_EQ(read("4\n0\n\xE9 &type folded\n\xFF &type last\n"), 0);
  EXPECT_EQ(key('i'), "&type folded");
  EXPECT_EQ(key('I'), "&type folded");
  EXPECT_EQ(key('\x7F'), "&type last");
}

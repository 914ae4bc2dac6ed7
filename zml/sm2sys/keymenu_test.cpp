// Key menus at the terminal: the key list, "?" and the bell, the bound key's line, the end of
// terminal input as a closed menu, and the displayed query of the windowed layer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/gvbase/chrsort.h"
#include "platform/gvbase/display.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"
#include "zml/kymenu/kymenu.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/strpool.h"

namespace {
class KeyMenus : public ::testing::Test {
 protected:
  // The process state is reset before anything is initialised, so that queued lines and settings
  // of one test do not carry over into the next.
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    SMGINI();
  }
  // Writes the text to a menu file and loads it as type 4. In the text the first line repeats the
  // type, and the second tells how many help lines come before the key bindings.
  int32_t menu(const std::string& text) {
    std::string p = dir_.file("k.menu");
    std::ofstream(p) << text;
    int32_t id = 0, type = 4, zero = 0, st = 0;
    SMGMNI(id, Chars<128>(p), Field::of("MAIN"), type, zero, zero, st);
    EXPECT_EQ(st, 0);
    return id;
  }
  TempDir dir_;
};
}  // namespace

TEST_F(KeyMenus, ListBellAndTheBoundLine) {
  int32_t id = menu("4\n0\na &type same\nA &type same\nb &type lower\nB &type upper\nq &return\n");
  // "z" is bound to nothing and accounts for the single bell; "b" then ends the menu.
  gvLineQueue({"?", "z", "b"});
  MessageCapture cap;
  int bells = gvBellCount(), closes = gvCmclosCount();
  // The status starts at 1 so that the 0 expected below must come from the call.
  int32_t ids[1] = {id}, picked = 0, length = 0, st = 1;
  Chars<64> line;
  SMGMNG(1, ids, picked, line, length, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(picked, id);
  EXPECT_EQ(line.str(), "&type lower");
  EXPECT_EQ(length, 11);
  EXPECT_EQ(gvBellCount(), bells + 1);
  EXPECT_EQ(gvCmclosCount(), closes + 1);
  // The list once before the first key and once for "?": a/A alike are listed once, b and B
  // with their own lines.
  std::string all = cap.text();
  auto count = [&](const std::string& s) {
    std::size_t n = 0;
    for (std::size_t at = all.find(s); at != std::string::npos; at = all.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("A - &type same"), 2u) << all;
  EXPECT_EQ(count("a - &type same"), 0u) << all;
  EXPECT_EQ(count("b - &type lower"), 2u) << all;
  EXPECT_EQ(count("B - &type upper"), 2u) << all;
  Chars<1> key;
  // The key that ended the menu can still be asked for afterwards.
  SM2MKY(0, key);
  EXPECT_EQ(key.str(), "b");
}

TEST_F(KeyMenus, AHelpTextIsOneMessageAndTheEndOfInputClosesTheMenu) {
  int32_t id = menu("4\n2\nPress a key\nor q\nq &return\n");
  // An empty queue is the end of terminal input at the first prompt.
  gvLineQueue({});
  MessageCapture cap;
  // Length starts at 5 to show that a closed menu sets it back to 0.
  int32_t ids[1] = {id}, picked = 0, length = 5, st = 0;
  Chars<16> line("old");
  SMGMNG(1, ids, picked, line, length, st);
  EXPECT_EQ(st, -99);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(cap.has("Press a key")) << cap.text();
  // The separator of the key list is missing, so the two help lines replace the list.
  EXPECT_FALSE(cap.has(" - "));
}

TEST_F(KeyMenus, DisplayedQueryAndHelpSwitch) {
  EXPECT_TRUE(SM2QON(4000001));
  // Of the numbers tried, only the one just above four million counts as a displayed query.
  for (int32_t id : {1000000, 1999999, 3000000, 7000000, 0}) EXPECT_FALSE(SM2QON(id)) << id;
  int32_t id = menu("4\n0\nq &return\n");
  // With this word at 0 the key list is not printed, yet the key still works.
  sm2cmn().word(kSm2KeyHelp) = 0;
  gvLineQueue({"q"});
  MessageCapture cap;
  int32_t ids[1] = {id}, picked = 0, length = 0, st = 0;
  Chars<16> line;
  SMGMNG(1, ids, picked, line, length, st);
  EXPECT_EQ(line.str(), "&return");
  EXPECT_FALSE(cap.has("q - &return"));
}

// The screen-menu dispatch without windows: menu ids from files of each kind, copies of menus
// in use, stored menus found by type 0, refusals, and the entries of each display class.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/menukey.h"
#include "zml/smgsys/menulayer.h"
#include "zml/smgsys/popup.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/strpool.h"

namespace {
// Runs the screen-menu entry points on small menu files written to a temporary directory and
// checks the ids, statuses, types and messages they give. Each test starts from a reset process,
// with messages, string pool and menu layer started again in that order. Menus stay stored within
// a test, so the order of SMGMNI and SMGMNE calls decides which id comes back. Calls expected to
// end the command run inside endCode, and the routine trail then shows which entry stopped.
class ScreenMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    SMGINI();
  }
  std::string file(const std::string& name, const std::string& text) {
    std::string p = dir_.file(name);
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // The type goes in and may come back changed, so callers pass a variable and can check it
  // afterwards. The id starts at 0, which is what the caller gets if SMGMNI sets none.
  int32_t init(const std::string& path, int32_t& type, int32_t& status) {
    int32_t id = 0, zero = 0;
    SMGMNI(id, Chars<128>(path), Field::of("MAIN"), type, zero, zero, status);
    return id;
  }
  TempDir dir_;
};
// The first line of each text holds the menu type, which SMGMNI compares with the type asked for
// or takes from the file when asked for type 0.
const char* kPulldown = "1\nFile  &run file\nEdit\n  Cut  &run cut\n";
const char* kSidebar = "2\nOne\nTwo\n";
const char* kMatrix = "3\n1 -1\nTitle\nsingle\n";
const char* kKeys = "4\n0\na &type A\nq &return\n";
const char* kForm = "7\nName %n\n%n INPUT v 10 CHARACTER\n";
const char* kTablet = "5\n4 2\n1 1 QUIT\n";
}  // namespace

// Nothing is reset between the cases, and types 1 and 2 share one id range. The pulldown file
// takes 1000001 and one more id for its copy, so the sidebar file starts at 1000003. Reordering
// the cases changes the expected ids.
TEST_F(ScreenMenus, EachKindGivesItsFirstIdAndItsCopyWhileInUse) {
  struct Case {
    const char* name;
    const char* text;
    int32_t type;
    int32_t first;
  } cases[] = {
      {"p.menu", kPulldown, 1, 1000001},
      {"s.menu", kSidebar, 2, 1000003},
      {"m.menu", kMatrix, 3, 3000001},
      {"k.menu", kKeys, 4, 4000001},
      {"f.menu", kForm, 7, 7000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = file(c.name, c.text);
    // The status starts at -7 so that a 0 afterwards must have been written by the call.
    int32_t type = c.type, st = -7;
    MessageCapture cap;
    int32_t id = init(p, type, st);
    EXPECT_EQ(st, 0) << cap.text();
    EXPECT_EQ(id, c.first);
    EXPECT_EQ(type, c.type);
    // The first id is still in use: the same file gives a copy under a new id.
    int32_t again = init(p, type, st);
    EXPECT_EQ(st, 0);
    EXPECT_NE(again, id);
    // Dividing by 1000000 leaves the id range: a pulldown menu and its copy must both give 1.
    EXPECT_EQ(again / 1000000, id / 1000000);
    // Once ended, the stored menu itself is given again.
    SMGMNE(again, 0);
    // The first id has to be free as well before the next request, or that request would get
    // another copy instead of this id.
    SMGMNE(id, 0);
    EXPECT_EQ(init(p, type, st), id);
    SMGMNE(id, 0);
  }
}

// Type 0 behaves differently on the two calls. The first reads the file and leaves the argument at
// 0; the second finds the stored menu and writes its type, 4, back.
TEST_F(ScreenMenus, TypeZeroFindsTheStoredMenuAndItsType) {
  std::string p = file("k.menu", kKeys);
  int32_t type = 0, st = 0;
  int32_t id = init(p, type, st);
  EXPECT_EQ(id, 4000001);
  EXPECT_EQ(type, 0);  // read from the file: the argument stays
  SMGMNE(id, 0);
  type = 0;
  EXPECT_EQ(init(p, type, st), id);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(st, 0);
}

// A file that cannot be used comes back as a status: -4 for a kind that is no screen menu, -1 for
// a missing file, -3 for a type that differs from the one asked for. A type outside the accepted
// set ends the command instead.
TEST_F(ScreenMenus, RefusedFilesAndTypes) {
  MessageCapture cap;
  std::string tablet = file("t.menu", kTablet);
  int32_t type = 0, st = 0;
  init(tablet, type, st);
  EXPECT_EQ(st, -4);
  EXPECT_TRUE(cap.has("menu file " + tablet + " does not contain a screen menu")) << cap.text();
  type = 1;
  init(dir_.file("none.menu"), type, st);
  EXPECT_EQ(st, -1);
  type = 4;
  init(file("p.menu", kPulldown), type, st);
  EXPECT_EQ(st, -3);
  // Type 5 is what the tablet file really holds, yet asking for it by number ends the command,
  // while type 0 above gave status -4 for the same file.
  for (int32_t bad : {5, 6, -1, 10}) {
    cap.clear();
    type = bad;
    endCode([&] { init(tablet, type, st); });
    EXPECT_TRUE(cap.has("Invalid TYPE " + std::to_string(bad))) << cap.text();
    EXPECT_EQ(gvRoutineTrail().back(), "SMGMNI");
  }
}

TEST_F(ScreenMenus, ClassOneLeavesWaitsAndPopupsAndKnowsOnlyKeyMenus) {
  // The outputs start at 9 and "kept" so that an entry which writes anything in class 1 is
  // noticed.
  int32_t ids[1] = {1000001}, picked = 9, length = 9, st = 9;
  Chars<16> line("kept");
  SMGMNG(1, ids, picked, line, length, st);
  EXPECT_EQ(picked, 9);
  EXPECT_EQ(length, 9);
  EXPECT_EQ(st, 9);
  EXPECT_EQ(line.str(), "kept");
  int32_t pick = 5, placement[4] = {};
  SMGPOP(3, 10, 0, placement, Field::of("T"), 1, pick);
  EXPECT_EQ(pick, 5);
  // No key menu has been opened in this test, so the answer comes from the range of the id alone.
  EXPECT_TRUE(SMGQON(4000001));
  EXPECT_TRUE(SMGQON(4500000));
  EXPECT_FALSE(SMGQON(1000001));
  EXPECT_FALSE(SMGQON(3000001));
  EXPECT_FALSE(SMGQON(7000001));
}

TEST_F(ScreenMenus, AnotherClassIsFatalUnderEachEntrysName) {
  std::string p = file("p.menu", kPulldown);
  smgcmn().dclass = 3;
  int32_t pos[7] = {}, size[3] = {}, n = 0, st = 0, ids[1] = {1000001}, placement[4] = {};
  Chars<8> text;
  // Each entry is paired with the name expected last on the routine trail, so a new entry that
  // checks the class needs a line here.
  std::vector<std::pair<const char*, std::function<void()>>> entries = {
      {"SMGMNE", [&] { SMGMNE(1000001, 0); }},
      {"SMGMNI", [&] { int32_t t = 1; init(p, t, st); }},
      {"SMGMNA", [&] { SMGMNA(pos, size, Field::of("T")); }},
      {"SMGQON", [&] { SMGQON(1000001); }},
      {"SMGSYN", [&] { SMGSYN(7000001); }},
      {"SMGMNG", [&] { SMGMNG(1, ids, n, text, n, st); }},
      {"SMGPOP", [&] { SMGPOP(1, 1, 0, placement, Field::of("T"), 1, n); }},
      {"SMGDAL", [&] { SMGDAL(20); }},
      {"SMGGIN", [&] { SMGGIN(n, st); }},
      {"SMGMKY", [&] { SMGMKY(0, text); }},
      {"SMGLOC", [&] { int32_t c = 2, x = 0, y = 0; SMGLOC(c, x, y, st); }},
  };
  for (auto& [name, call] : entries) {
    SCOPED_TRACE(name);
    MessageCapture cap;
    endCode(call);
    EXPECT_TRUE(cap.has("Invalid DCLASS 3")) << cap.text();
    EXPECT_EQ(gvRoutineTrail().back(), name);
  }
  MessageCapture cap;
  // SMGTIM stands apart from the table because its message has its own wording.
  endCode([] { SMGTIM(Field::of("x"), 1, 1, 0); });
  EXPECT_TRUE(cap.has("Bad DCLASS value in SMGTIM.")) << cap.text();
  // Key menus are served whatever the class.
  EXPECT_TRUE(SMGQON(4000001));
}

namespace {
// Stands in for a window start that fails; SMGDEV reports its -2 as -12.
void failingStart(const int32_t&, int32_t& status) { status = -2; }
}  // namespace

// A failed selection must leave the display class at 1, whether the terminal is unknown or the
// window start fails. The successful one stores the name in upper case, "9999x" becoming "9999X",
// and moves to class 2.
TEST_F(ScreenMenus, TerminalSelection) {
  MessageCapture cap;
  int32_t st = 0;
  SMGDEV(Field::of("999"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Terminal file not found"));
  EXPECT_EQ(smgcmn().dclass, 1);
  sm2SetWinInit(&failingStart);
  SMGDEV(Field::of("9999"), st);
  EXPECT_EQ(st, -12);
  EXPECT_EQ(smgcmn().dclass, 1);
  // The failing start has to be removed first, or the next selection would fail as well.
  sm2SetWinInit(nullptr);
  SMGDEV(Field::of("9999x"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(smgcmn().dclass, 2);
  EXPECT_EQ(smgcmn().terminal.str(), "9999X");
  EXPECT_EQ(VALSM2(3), 48);
  EXPECT_EQ(VALSM2(1), 48);
  EXPECT_EQ(VALSM2(4), 80);
  Chars<128> name;
  VALSMC(name, 1);
  EXPECT_EQ(name.str(), "9999X");
  int32_t device = 0;
  SMGGIN(device, st);
  EXPECT_EQ(device, 1);
}

TEST_F(ScreenMenus, ValuesAndMenuKey) {
  struct {
    int32_t code, value;
  } table[] = {{1, 23}, {2, 1}, {3, 0}, {4, 0}, {5, 3}, {7, 0}, {11, 0}, {12, 0}};
  for (auto [code, value] : table) EXPECT_EQ(VALSM2(code), value) << code;
  MessageCapture cap;
  endCode([] { VALSM2(6); });
  EXPECT_TRUE(cap.has("Invalid CODE"));
  EXPECT_EQ(gvRoutineTrail().back(), "VALSM2");
  SMGDAL(3);  // class 1: nothing
  EXPECT_EQ(VALSM2(1), 23);
  // SMGDAL did nothing in class 1, but SM2DAL acts whatever the class: code 1 drops from 23 to 5
  // until SM2WEE brings it back.
  SM2DAL(3);
  EXPECT_EQ(VALSM2(1), 5);
  int32_t lines = 22;
  SM2WEE(lines);
  EXPECT_EQ(lines, 23);
  EXPECT_EQ(VALSM2(1), 23);
  Chars<1> key("k");
  SMGMKY(1, key);
  Chars<1> back;
  SMGMKY(0, back);
  EXPECT_EQ(back.str(), "k");
  // The trail ends in SM2MKY, not SMGMKY, since the mode is checked one layer down.
  endCode([&] { SMGMKY(2, back); });
  EXPECT_EQ(gvRoutineTrail().back(), "SM2MKY");
}

// Menu windows of the windowed layer: picks in pulldown, sidebar and matrix windows turned into
// command lines, the wait's answers for closed windows, the displayed counts, key menus first in
// the list, and the windows' places sent to the next command.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/stream.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/menulayer.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/envxfer.h"
#include "zml/zml/strpool.h"

namespace {
class MenuWindowLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    widgetsTestStart();
    MESINI();
    strini();
    SMGINI();
    int32_t st = 0;
    SMGDEV(Field::of("9999"), st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override { widgetsTestEnd(); }
  // Reads the menu file of the text and opens its window under the title: the menu id.
  int32_t open(const std::string& name, const std::string& text, int32_t type, const std::string& title) {
    std::string p = dir_.file(name);
    std::ofstream(p) << text;
    const int32_t position[7] = {0, 0, 0, 0, 0, 0, 0}, size[3] = {0, 0, 0};
    SMGMNA(position, size, Field::of(title));
    int32_t id = 0, zero = 0, st = 0;
    SMGMNI(id, Chars<128>(p), Field::of("MAIN"), type, zero, zero, st);
    EXPECT_EQ(st, 0);
    return id;
  }
  struct Wait {
    int32_t status, picked;
    std::string line;
  };
  // The wait's answer; a script that runs out ends it with status 1234 and the message as line.
  Wait wait(std::vector<int32_t> ids, const std::string& script, bool newScript = true) {
    if (newScript) winSetScriptText(script);
    Wait w{1234, 0, ""};
    Chars<256> line;
    int32_t length = 0;
    try {
      SM2MNG(static_cast<int32_t>(ids.size()), ids.data(), w.picked, line, length, w.status);
    } catch (const InputEnded& e) {
      w.line = e.message;
      return w;
    }
    w.line = std::string(line.data(), static_cast<std::size_t>(length));
    return w;
  }
  static bool greyed(int32_t id, UINT position) {
    HWND w{};
    if (dlgWindow(id, w) != 1) return false;
    return (GetMenuState(GetMenu(w), position, MF_BYPOSITION) & MF_GRAYED) != 0;
  }
  TempDir dir_;
  const std::string pulldown_ = "1\nFile  &run file\nEdit\n  Cut  &run cut\n  Paste  &run paste\n  Undo\n";
};
}  // namespace

TEST_F(MenuWindowLayer, APickBecomesTheLineOfItsEntry) {
  struct Case {
    const char* script;
    int32_t status;
    const char* line;
  };
  const Case cases[] = {
      {"menu Pulldown File\n", 0, "&run file"},
      {"menu Pulldown Edit Paste\n", 0, "&run paste"},
      // A choice without a command of its own answers its text.
      {"menu Pulldown Edit Undo\n", 0, "Undo"},
      {"close Pulldown\n", -99, ""},
      // The close of a window that is not managed here is no answer: the wait goes on.
      {"close Other\nmenu Pulldown Edit Cut\n", 0, "&run cut"},
  };
  for (const Case& c : cases) {
    SetUp();
    int32_t id = open("p.menu", pulldown_, 1, "Pulldown");
    ASSERT_EQ(dlgCreate(5, "Other", nullptr, 0, 0, RECT{0, 0, 40, 40}), 1);
    // Outside a wait the menu window is disabled.
    EXPECT_TRUE(greyed(id, 0)) << c.script;
    Wait w = wait({id}, c.script);
    EXPECT_EQ(w.status, c.status) << c.script;
    EXPECT_EQ(w.line, c.line) << c.script;
    EXPECT_EQ(w.picked, id) << c.script;
    if (c.status == 0) {
      EXPECT_TRUE(greyed(id, 1)) << c.script << ": disabled again after the pick";
    }
    EXPECT_EQ(sm2cmn().word(kSm2Managed), 0);
    TearDown();
  }
}

TEST_F(MenuWindowLayer, SidebarAndMatrixPicks) {
  int32_t side = open("s.menu", pulldown_, 2, "Sidebar");
  EXPECT_EQ(wait({side}, "click left Sidebar#20001\npopup Paste\n").line, "&run paste");
  EXPECT_EQ(wait({side}, "click left Sidebar#25001\n").line, "&run file");
  int32_t matrix = open("m.menu", "3\n1 0\nChoose\nArcs  roads arcs\nPoints  wells points\n", 3, "Layers");
  // Both windows are managed: the pick comes from the one clicked.
  Wait w = wait({side, matrix}, "click left Layers#2\n");
  EXPECT_EQ(w.line, "wells points");
  EXPECT_EQ(w.picked, matrix);
  // The matrix's own title is the window's text line, above the buttons.
  HWND text{};
  ASSERT_EQ(ctlWindow(matrix, 1000, text), 1);
  char buffer[64] = {};
  GetWindowText(text, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Choose");
  RECT t{}, b{};
  HWND button{};
  ASSERT_EQ(ctlWindow(matrix, 1, button), 1);
  GetWindowRect(text, &t);
  GetWindowRect(button, &b);
  EXPECT_LT(t.bottom, b.bottom);
}

TEST_F(MenuWindowLayer, PickTextsByNumber) {
  open("p.menu", pulldown_, 1, "Pulldown");
  struct Case {
    int32_t pick;
    const char* line;
  };
  for (const Case& c : {Case{-1, "&run file"}, Case{-2, "Edit"}, Case{3, "Undo"}, Case{1, "&run cut"}, Case{0, ""},
                        Case{4, ""}, Case{-3, ""}}) {
    Chars<64> line;
    int32_t length = 7, st = 1;
    PD2MNG(c.pick, line, length, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(std::string(line.data(), static_cast<std::size_t>(length)), c.line) << c.pick;
  }
  open("m.menu", "3\n0 0\n\nArcs  roads arcs\nPoints  wells points\n", 3, "Matrix");
  for (const Case& c : {Case{1, "roads arcs"}, Case{2, "wells points"}, Case{3, ""}, Case{0, ""}}) {
    Chars<64> line;
    int32_t length = 7, st = 1;
    MX2MNG(c.pick, line, length, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(std::string(line.data(), static_cast<std::size_t>(length)), c.line) << c.pick;
  }
}

TEST_F(MenuWindowLayer, DisplayedCountsAndWindows) {
  int32_t id = open("p.menu", pulldown_, 1, "Pulldown");
  PDLOAD(id);
  int32_t st = 0;
  // Opened again under the same id: counted twice, one bit.
  SM2MNI(id, 1, sm2cmn().title.span(), st);
  EXPECT_EQ(sm2cmn().counts[0], 2);
  EXPECT_TRUE(SM2QON(id));
  SM2MNE(id, 0);
  EXPECT_EQ(sm2cmn().counts[0], 1);
  EXPECT_FALSE(SM2QON(id));
  EXPECT_FALSE(sm2HasWindow(id));
  // Ending a key menu's id, or one never shown, changes nothing.
  SM2MNE(kKyOffset + 1, 0);
  SM2MNE(kPdOffset + 9, 0);
  EXPECT_EQ(sm2cmn().counts[0], 1);
}

TEST_F(MenuWindowLayer, AKeyMenuFirstOpensNoWindow) {
  int32_t pd = open("p.menu", pulldown_, 1, "Pulldown");
  int32_t key = open("k.menu", "4\n0\na &type key\n", 4, "Keys");
  gvLineQueue({"a"});
  // The script would pick in the pulldown; it is never read.
  Wait w = wait({key, pd}, "menu Pulldown File\n");
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.line, "&type key");
  EXPECT_EQ(w.picked, key);
  EXPECT_TRUE(greyed(pd, 0));
  EXPECT_EQ(wait({pd}, "", false).line, "&run file") << "the script line is still there";
}

TEST_F(MenuWindowLayer, AMenuWithoutAWindowIsNotWaitedFor) {
  int32_t id = open("p.menu", pulldown_, 1, "Pulldown");
  SM2MNE(id, 0);
  // Nothing to pick in: the caller is told, and opens the menu again.
  EXPECT_EQ(wait({id}, "").status, -1);
  // A displayed form whose window is gone: its wait ends at once as a closed window's does.
  int32_t form = open("f.menu", "7\nName %n\n%n INPUT v 10 CHARACTER\n", 7, "Form");
  EXPECT_TRUE(SM2QON(form));
  EXPECT_TRUE(sm2HasWindow(form));
  fmDestroy(form);
  Wait w = wait({form}, "");
  EXPECT_EQ(w.status, -99);
  EXPECT_EQ(w.picked, form);
}

TEST_F(MenuWindowLayer, WindowsOpenAgainAtTheirPlace) {
  int32_t pd = open("p.menu", pulldown_, 1, "Pulldown");
  int32_t mx = open("m.menu", "3\n0 0\nChoose\nArcs  roads arcs\n", 3, "Layers");
  HWND w{};
  ASSERT_EQ(dlgWindow(pd, w), 1);
  MoveWindow(w, 120, 200, 180, 46, TRUE);
  std::vector<std::vector<int32_t>> before;
  for (int32_t id : {pd, mx}) {
    int32_t x = 0, y = 0, h = 0, wd = 0, st = 0;
    frmGetPlacement(&id, &x, &y, &h, &wd, &st);
    before.push_back({x, y, h, wd});
  }
  std::string path = dir_.file("s.stream");
  int32_t st = 0;
  SSETFIL(Field::of(path));
  SCREAT(st);
  strsnd();
  SMGSND();
  SCLOSE();
  EXPECT_EQ(sm2cmn().counts, (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_FALSE(sm2HasWindow(pd));
  EXPECT_FALSE(sm2HasWindow(mx));
  // The next command: its string pool and its menus come from the stream.
  SMGEND();
  sm2cmn().reset();
  smgcmn().reset();
  strini();
  SSETFIL(Field::of(path));
  SOPEN(st);
  strrcv();
  SMGRCV();
  SCLOSE();
  EXPECT_EQ(sm2cmn().counts, (std::array<int32_t, 3>{1, 1, 0}));
  int k = 0;
  for (int32_t id : {pd, mx}) {
    int32_t x = 0, y = 0, h = 0, wd = 0;
    frmGetPlacement(&id, &x, &y, &h, &wd, &st);
    EXPECT_EQ((std::vector<int32_t>{x, y, h, wd}), before[static_cast<std::size_t>(k++)]) << id;
  }
  EXPECT_EQ(wait({pd}, "menu Pulldown Edit Cut\n").line, "&run cut");
}

namespace {
// A refresh reaches only a form on the display: pulldown ids and forms never shown are left alone.
TEST_F(MenuWindowLayer, FormRefreshIgnoresPulldownsAndFormsOffTheDisplay) {
  const int32_t pd = open("p.menu", "1\nOne\nTwo\n", 1, "Pd");
  const int32_t form = open("f.menu", "7\nName %n\n%n INPUT v 20 CHARACTER\n", 7, "Fm");
  ASSERT_GT(form, 7000000);
  sm2cmn().word(kSm2Current) = 0;
  SM2SYN(pd);
  SM2SYN(form + 5);  // no such form on the display
  EXPECT_EQ(sm2cmn().word(kSm2Current), 0);
  SM2SYN(form);
  EXPECT_EQ(sm2cmn().word(kSm2Current), form);
  // A stored form whose menu has ended has no window: it is left alone too.
  const int32_t ended = open("g.menu", "7\nCount %c\n%c INPUT c 5 INTEGER\n", 7, "Gm");
  SM2MNE(ended, 0);
  ASSERT_FALSE(SM2QON(ended));
  sm2cmn().word(kSm2Current) = 0;
  SM2SYN(ended);
  EXPECT_EQ(sm2cmn().word(kSm2Current), 0);
}
}  // namespace

// The MDI application frame: off by default, one frame with menu 115 when switched on, dialogs
// inside its client, its menu commands with and without a command target, the about box, and
// what closing it does to a running wait and to the dialogs inside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/mdiframe.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/resets.h"

namespace {
using Event = SlotEvent;
Event wait() { return waitEvent(); }
int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

class MdiFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    widgetsTestStart();
  }
  void TearDown() override {
    widgetsTestEnd();
    gvResetProcessState();
    std::filesystem::remove_all(dir_);
  }
  void open() {
    sysSetMdiApp(1);
    ASSERT_EQ(mdiFrameOpen(), 1);
    ASSERT_TRUE(mdiClientWindow());
  }
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("mdiframe_" + std::to_string(::getpid()) + "_" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(MdiFrame, OffThereIsNoFrameAndDialogsStandAlone) {
  EXPECT_EQ(mdiFrameOpen(), 1);
  EXPECT_EQ(mdiClientWindow(), HWND{});
  EXPECT_EQ(mdiFrameWindow(), HWND{});
  ASSERT_EQ(dlgCreate(5, "Form", nullptr, 0, 0, RECT{0, 0, 40, 40}), 1);
  HWND w{};
  ASSERT_EQ(dlgWindow(5, w), 1);
  EXPECT_EQ(GetParent(w), HWND{});
  EXPECT_EQ(winDumpTree().find("GAV/TABLO"), std::string::npos);
}

TEST_F(MdiFrame, OneFrameWithItsMenuHoldsTheDialogs) {
  open();
  HWND frame = mdiFrameWindow(), client = mdiClientWindow();
  EXPECT_EQ(mdiFrameOpen(), 1);
  EXPECT_EQ(mdiFrameWindow(), frame);
  EXPECT_EQ(mdiClientWindow(), client);
  ASSERT_EQ(dlgCreate(5, "Form", nullptr, 0, 0, RECT{0, 0, 40, 40}), 1);
  HWND w{};
  ASSERT_EQ(dlgWindow(5, w), 1);
  EXPECT_EQ(GetParent(w), client);
  std::string tree = winDumpTree();
  EXPECT_EQ(count(tree, "\"GAV/TABLO\" class GVMDIClass"), 1) << tree;
  for (const char* item : {"&File", "&Quit", "&Window", "&Cascade", "&Tile", "&Help", "&About..."})
    EXPECT_NE(tree.find(item), std::string::npos) << item << "\n" << tree;
  EXPECT_NE(tree.find("class MDICLIENT"), std::string::npos) << tree;
}

TEST_F(MdiFrame, WithoutATargetTheFrameArrangesAndQuitCloses) {
  open();
  winSetScriptText("menu GAV/TABLO Window Cascade\nmenu GAV/TABLO Window Tile\nmenu GAV/TABLO File Quit\n");
  ASSERT_EQ(dlgCreate(5, "Form", nullptr, 0, 0, RECT{0, 0, 40, 40}), 1);
  EXPECT_EQ(wait(), (Event{0, 0, 0}));
  EXPECT_EQ(winMdiArrangements(), (std::vector<std::string>{"cascade", "tile"}));
  EXPECT_EQ(mdiFrameWindow(), HWND{});
  EXPECT_EQ(mdiClientWindow(), HWND{});
  // The dialog went with the frame, and with it its record.
  DialogRecord* r = nullptr;
  EXPECT_NE(dlgFind(5, r), 1);
  HWND w{};
  EXPECT_NE(dlgWindow(5, w), 1);
  EXPECT_EQ(dlgCreate(5, "Form", nullptr, 0, 0, RECT{0, 0, 40, 40}), 1) << "the id is free again";
}

TEST_F(MdiFrame, ATargetGetsEveryCommandAndTheFrameStays) {
  open();
  mdiSetCommandTarget(7);
  // Cascade and Tile go to the target too; their ids lie above 600, which the wait takes for
  // automatic control ids that this dialog does not have, so they arrive as 0.
  struct Case {
    const char* pick;
    int16_t value;
  };
  const Case cases[] = {{"menu GAV/TABLO File Quit", static_cast<int16_t>(40013 - 65536)},
                        {"menu GAV/TABLO Window Cascade", 0},
                        {"menu GAV/TABLO Window Tile", 0}};
  for (const Case& c : cases) {
    winSetScriptText(std::string(c.pick) + "\n");
    EXPECT_EQ(wait(), (Event{7, c.value, kActMenu})) << c.pick;
  }
  EXPECT_TRUE(IsWindow(mdiFrameWindow()));
  EXPECT_TRUE(winMdiArrangements().empty());
  // Ids above 25000 come as 25000 - id, those from 32768 up as their negative 16-bit pattern.
  const std::pair<WPARAM, int16_t> ids[] = {{25001, -1}, {32767, -7767}, {32768, -32768}, {40021, -25515}};
  for (auto [id, value] : ids) {
    PostMessage(mdiFrameWindow(), WM_COMMAND, id, 0);
    EXPECT_EQ(wait(), (Event{7, value, kActMenu})) << id;
  }
}

TEST_F(MdiFrame, TheAboutBoxShowsAndItsOkClosesIt) {
  open();
  std::filesystem::create_directories(dir_);
  std::string dump = (dir_ / "about.txt").string();
  winSetScriptText("menu GAV/TABLO Help About...\ndump \"About Register\" " + dump +
                   "\nclick left \"About Register#1\"\nclose GAV/TABLO\n");
  EXPECT_EQ(wait(), (Event{0, 0, 0}));
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"About Register\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\"OK\" class button id 1"), std::string::npos) << text.str();
  EXPECT_EQ(winDumpTree().find("About Register"), std::string::npos);
  EXPECT_EQ(mdiFrameWindow(), HWND{});
}

TEST_F(MdiFrame, HelpAsksForTheContents) {
  open();
  winSetScriptText("menu GAV/TABLO Help \"Help Contents\"\nclose GAV/TABLO\n");
  EXPECT_EQ(wait(), (Event{0, 0, 0}));
  ASSERT_EQ(winHelpCalls().size(), 1u);
  EXPECT_EQ(winHelpCalls()[0].substr(0, 1), " ") << "an empty help-file name: " << winHelpCalls()[0];
}

TEST_F(MdiFrame, ASetMenuMakesTheTargetAndTheOwnMenuComesBack) {
  open();
  HMENU own = GetMenu(mdiFrameWindow());
  HMENU other = CreateMenu();
  AppendMenu(other, MF_STRING, 3, "Go");
  EXPECT_TRUE(mdiFrameSetMenu(9, other));
  EXPECT_EQ(mdiCommandTarget(), 9);
  EXPECT_EQ(GetMenu(mdiFrameWindow()), other);
  EXPECT_TRUE(mdiFrameRestoreMenu());
  EXPECT_EQ(mdiCommandTarget(), 0);
  EXPECT_EQ(GetMenu(mdiFrameWindow()), own);
  DestroyMenu(other);
}
// A pulldown menu puts its bar on the frame, with its hidden window inside the client as the
// target of the frame's commands; a sidebar gets only the hidden window.
TEST_F(MdiFrame, APulldownMenuPutsItsBarOnTheFrame) {
  open();
  HWND frame = mdiFrameWindow();
  HMENU own = GetMenu(frame);
  const int32_t placement[7] = {0, 10, 10, 0, 0, 0, 0}, size[3] = {0, 0, 0};
  auto describe = [] {
    int32_t zero = 0, two = 2, one = 1, first = 0, second = 1, len = 0;
    frmAddMenuHeader("&Roads", &zero, &len, &two, &one);
    frmAddMenuItem("arcs", &first, &len);
    frmAddMenuItem("points", &second, &len);
  };
  describe();
  int32_t kind = 1, dialog = 1000001, status = 99;
  frmCreatePulldown(&kind, &dialog, "Pulldown", nullptr, placement, size, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(mdiCommandTarget(), dialog);
  EXPECT_NE(GetMenu(frame), own);
  HWND w{};
  ASSERT_EQ(dlgWindow(dialog, w), 1);
  EXPECT_EQ(GetParent(w), mdiClientWindow());
  EXPECT_NE(winDumpWindow(w).find(" hidden"), std::string::npos) << winDumpWindow(w);
  std::string tree = winDumpTree();
  EXPECT_NE(tree.find("&Roads"), std::string::npos) << tree;
  DialogRecord* r = nullptr;
  EXPECT_NE(dlgFind(56, r), 1) << "the measuring dialog is gone";
  // Measured to hold the bar on one row: far narrower than the widest fit.
  RECT units{};
  dlgGetRect(dialog, units);
  EXPECT_LT(units.right - units.left, 200) << winDumpWindow(w);
  winSetScriptText("menu GAV/TABLO Roads points\n");
  EXPECT_EQ(wait(), (Event{dialog, 2, kActMenu}));

  // A bar the frame refuses: status 10, the target and the bar stay.
  describe();
  HMENU before = GetMenu(frame);
  winFailNext("SetMenu", ERROR_INVALID_MENU_HANDLE);
  int32_t other = 1000002;
  status = 99;
  frmCreatePulldown(&kind, &other, "Second", nullptr, placement, size, &status);
  EXPECT_EQ(status, 10);
  EXPECT_EQ(mdiCommandTarget(), dialog);
  EXPECT_EQ(GetMenu(frame), before);

  // A sidebar: a hidden window in the client, no bar on the frame.
  describe();
  int32_t side = 2, sidebar = 1000003;
  status = 99;
  frmCreatePulldown(&side, &sidebar, "Sidebar", nullptr, placement, size, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(dlgWindow(sidebar, w), 1);
  EXPECT_EQ(GetParent(w), mdiClientWindow());
  EXPECT_NE(winDumpWindow(w).find(" hidden"), std::string::npos) << winDumpWindow(w);
  EXPECT_EQ(GetMenu(frame), before);

  // Ending the pulldown that is the frame's command target puts the frame's own menu back and
  // keeps its window; the sidebar, no target, is closed.
  frmDestroyPulldown(&dialog);
  EXPECT_EQ(GetMenu(frame), own);
  EXPECT_EQ(mdiCommandTarget(), 0);
  EXPECT_EQ(dlgWindow(dialog, w), 1);
  frmDestroyPulldown(&sidebar);
  EXPECT_NE(dlgWindow(sidebar, w), 1);
}
}  // namespace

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
TEST_F(MdiFrame, AMenuWindowIsMeasuredOnAHiddenTopLevelDialog) {
  open();
  HWND client = mdiClientWindow();
  HMENU bar = CreateMenu();
  for (const char* item : {"&Roads", "&Rivers", "&Towns"}) AppendMenu(bar, MF_STRING, 1, item);
  RECT rect{};
  ASSERT_EQ(frmMeasureMenuWindow(bar, WindowAnchor{0, 10, 10, 0, 0, 0, 0}, WindowSize{0, 0, 0}, rect), 1);
  EXPECT_EQ(mdiClientWindow(), client) << "the client is put back";
  DialogRecord* r = nullptr;
  EXPECT_NE(dlgFind(56, r), 1) << "the measuring dialog is gone";
  EXPECT_EQ(GetMenuItemCount(bar), 3) << "the menu stays";
  // A top-level window of that rectangle holds the bar on one row and nothing below it.
  mdiSetClientWindow(HWND{});
  ASSERT_EQ(dlgCreate(60, "Check", nullptr, -1, 0, rect), 1);
  HWND w{};
  dlgWindow(60, w);
  SetMenu(w, bar);
  dlgSetRect(60, rect);
  RECT c{};
  GetClientRect(w, &c);
  EXPECT_EQ(c.bottom - c.top, 0);
  RECT taller = rect;
  taller.bottom += 1;
  dlgSetRect(60, taller);
  GetClientRect(w, &c);
  EXPECT_GT(c.bottom - c.top, 0);
  int16_t cy = 0;
  xlGetCaptionHeight(cy);
  RECT px{};
  GetWindowRect(w, &px);
  EXPECT_LT(px.bottom - px.top, cy + 2 * GetSystemMetrics(SM_CYMENU) + 2 * GetSystemMetrics(SM_CYFRAME))
      << "one row of the bar";
  SetMenu(w, HMENU{});
  mdiSetClientWindow(client);

  // A size given is kept as it is; a dialog 56 already there makes the measure fail.
  HMENU wide = CreateMenu();
  for (int k = 0; k < 3; ++k) AppendMenu(wide, MF_STRING, 1, std::string(30, 'W').c_str());
  RECT sized{}, sizedWide{}, fittedWide{};
  const WindowSize given{0, 120, 40};
  ASSERT_EQ(frmMeasureMenuWindow(bar, WindowAnchor{0, 0, 0, 0, 0, 0, 0}, given, sized), 1);
  ASSERT_EQ(frmMeasureMenuWindow(wide, WindowAnchor{0, 0, 0, 0, 0, 0, 0}, given, sizedWide), 1);
  ASSERT_EQ(frmMeasureMenuWindow(wide, WindowAnchor{0, 0, 0, 0, 0, 0, 0}, WindowSize{0, 0, 0}, fittedWide), 1);
  EXPECT_EQ(sized.right - sized.left, sizedWide.right - sizedWide.left) << "not fitted to the bar";
  EXPECT_GT(fittedWide.right - fittedWide.left, sizedWide.right - sizedWide.left);
  DestroyMenu(wide);
  ASSERT_EQ(dlgCreate(56, "Taken", nullptr, -1, 0, RECT{0, 0, 10, 10}), 1);
  EXPECT_EQ(frmMeasureMenuWindow(bar, WindowAnchor{0, 0, 0, 0, 0, 0, 0}, WindowSize{0, 0, 0}, sized), 0);
  EXPECT_EQ(mdiClientWindow(), client);
  DestroyMenu(bar);
}

TEST_F(MdiFrame, TheBarFitStopsPastThreeThousandUnits) {
  ASSERT_EQ(dlgCreate(61, "Wide", nullptr, -1, 0, RECT{0, 0, 2, 20}), 1);
  HWND w{};
  dlgWindow(61, w);
  HMENU bar = CreateMenu();
  for (int k = 0; k < 40; ++k) AppendMenu(bar, MF_STRING, 1, std::string(60, 'W').c_str());
  SetMenu(w, bar);
  ASSERT_EQ(frmFitToMenuBar(61), 1);
  RECT rect{};
  dlgGetRect(61, rect);
  EXPECT_GT(rect.right - rect.left, 3000);
  EXPECT_LE(rect.right - rect.left, 3002);
  SetMenu(w, HMENU{});
  DestroyMenu(bar);
}
}  // namespace

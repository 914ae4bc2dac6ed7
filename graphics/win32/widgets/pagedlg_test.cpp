// The paging window as the text pages use it: where it waits, what Quit, Pause and Close do,
// which buttons are on at each step, and that it shuts the pop-up list out while it is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/pagedlg.h"
#include "graphics/win32/widgets/popuplist.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/resets.h"

namespace {
class PageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    widgetsTestStart();
  }
  void TearDown() override {
    gvSetCodePageClass(-1);
    widgetsTestEnd();
    gvResetProcessState();
  }
  // Adds lines first..last ("line N"); the answer of the last.
  int16_t add(int first, int last) {
    int16_t r = 0;
    for (int k = first; k <= last; ++k) r = pageDlgAddLine(("line " + std::to_string(k)).c_str());
    return r;
  }
  // "C", "P", "Q" for each enabled button of the open window, in that order.
  static std::string enabled() {
    HWND w = pageDlgWindow();
    std::string on;
    if (IsWindowEnabled(GetDlgItem(w, kPageContinue))) on += "C";
    if (IsWindowEnabled(GetDlgItem(w, kPagePause))) on += "P";
    if (IsWindowEnabled(GetDlgItem(w, kPageQuit))) on += "Q";
    return on;
  }
  // The dump line of the control with the id.
  static std::string lineOf(const std::string& dump, int id) {
    std::size_t at = dump.find("id " + std::to_string(id) + " ");
    if (at == std::string::npos) return "<no control " + std::to_string(id) + ">";
    std::size_t begin = dump.rfind('\n', at);
    return dump.substr(begin + 1, dump.find('\n', at) - begin - 1);
  }
  static bool disabled(const std::string& dump, int id) {
    return lineOf(dump, id).find(" disabled") != std::string::npos;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("pagedlg_" + std::to_string(::getpid()) + "_" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(PageWindow, WaitsOnceAtTheThirtySixthLine) {
  ASSERT_EQ(pageDlgOpen(), 1);
  EXPECT_EQ(enabled(), "Q");
  // Nothing in the script: a line that waited would end the input.
  EXPECT_EQ(add(1, 35), 1);
  EXPECT_THROW(pageDlgAddLine("line 36"), InputEnded);

  // A second open is refused and leaves the count: none of the later lines waits (nothing is
  // left in the script for a wait).
  ASSERT_EQ(pageDlgOpen(), 0) << "the first window is still open";
  EXPECT_EQ(add(37, 100), 1);
  EXPECT_EQ(SendDlgItemMessage(pageDlgWindow(), kPageList, LB_GETCOUNT, 0, 0), 100);
}

TEST_F(PageWindow, TheButtonsFollowTheListing) {
  std::filesystem::create_directories(dir_);
  winSetScriptText("dump GAV " + (dir_ / "page.txt").string() + "\nclick left GAV#1003\n" +
                   "dump GAV " + (dir_ / "end.txt").string() + "\nclick left GAV#1003\nclick left GAV#1004\n");
  ASSERT_EQ(pageDlgOpen(), 1);
  EXPECT_EQ(add(1, 36), 1);
  EXPECT_EQ(enabled(), "PQ") << "after Continue";
  EXPECT_EQ(add(37, 40), 1);
  // At the end only Quit: the Continue click is dropped and Quit ends the wait.
  EXPECT_EQ(pageDlgWait(), -2);
  EXPECT_EQ(pageDlgWindow(), HWND{});
  std::string page = read(dir_ / "page.txt"), end = read(dir_ / "end.txt");
  EXPECT_NE(page.find("\"line 36\" selected -1"), std::string::npos) << page;
  EXPECT_EQ(page.find("\"line 37\""), std::string::npos) << page;
  EXPECT_FALSE(disabled(page, kPageContinue)) << page;
  EXPECT_TRUE(disabled(page, kPagePause)) << page;
  EXPECT_FALSE(disabled(page, kPageQuit)) << page;
  EXPECT_NE(end.find("\"line 40\" selected -1"), std::string::npos) << end;
  EXPECT_TRUE(disabled(end, kPageContinue)) << end;
  EXPECT_TRUE(disabled(end, kPagePause)) << end;
  EXPECT_FALSE(disabled(end, kPageQuit)) << end;
  std::filesystem::remove_all(dir_);
}

TEST_F(PageWindow, QuitAndCloseEndEveryLaterLine) {
  for (const char* quit : {"click left GAV#1004", "close GAV"}) {
    winSetScriptText(std::string(quit) + "\n");
    ASSERT_EQ(pageDlgOpen(), 1) << quit;
    EXPECT_EQ(add(1, 36), -2) << quit;
    EXPECT_EQ(pageDlgWindow(), HWND{}) << quit;
    EXPECT_EQ(winDumpTree().find("\"GAV\""), std::string::npos) << quit;
    EXPECT_EQ(add(37, 38), -2) << quit;
    EXPECT_EQ(pageDlgWait(), 0) << quit;
    // The window went with its modeless registration: a new one opens.
  }
}

TEST_F(PageWindow, PauseWaitsUntilContinue) {
  winSetScriptText("click left GAV#1003\nclick left GAV#1003\n");
  ASSERT_EQ(pageDlgOpen(), 1);
  ASSERT_EQ(add(1, 36), 1);
  // The user presses Pause while lines flow: the next line handles it and waits there.
  PostMessage(pageDlgWindow(), WM_COMMAND, kPagePause, 0);
  EXPECT_EQ(pageDlgAddLine("line 37"), 1);
  EXPECT_EQ(enabled(), "PQ");
  EXPECT_EQ(add(38, 50), 1);
}

TEST_F(PageWindow, NoPopupListWhileItIsOpen) {
  ASSERT_EQ(pageDlgOpen(), 1);
  popupListAdd("alpha");
  EXPECT_EQ(popupDlgOpen(1, "Pick", POINT{0, 0}), 0);
  EXPECT_EQ(winDumpTree().find("\"Popup\""), std::string::npos);
  EXPECT_EQ(winDumpTree().find("\"Pick\""), std::string::npos);
  int32_t x = 0, y = 0, owner = 1, status = 0;
  frmPopupOpen(&x, &y, &owner, &status);
  EXPECT_EQ(status, -1);
}

TEST_F(PageWindow, TheListFontFollowsTheCodePage) {
  for (int32_t cls : {0, 22}) {
    gvSetCodePageClass(cls);
    winSetScriptText("close GAV\n");
    ASSERT_EQ(pageDlgOpen(), 1);
    HWND w = pageDlgWindow();
    auto font = [&](int id) { return SendDlgItemMessage(w, id, WM_GETFONT, 0, 0); };
    EXPECT_NE(font(kPageList), 0);
    if (cls == 22) {
      for (int id : {kPageContinue, kPagePause, kPageQuit}) EXPECT_EQ(font(id), font(kPageList)) << id;
    } else {
      EXPECT_NE(font(kPageList), font(kPageQuit)) << "the list has a font of its own";
      EXPECT_EQ(font(kPageContinue), font(kPageQuit)) << "the buttons keep the template font";
    }
    EXPECT_EQ(pageDlgWait(), -2);
  }
}
}  // namespace

// The timed message of the forms bridge: its window ends at the timer or at the first input,
// 0 seconds at the first tick, flag 0 writes an information line without a window; and the
// paging entries answer in the bridge's status convention.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/pagedlg.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
class TimedMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    widgetsTestStart();
    previous_ = gvSetLineSink([this](Severity, const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    gvSetLineSink(previous_);
    widgetsTestEnd();
    gvResetProcessState();
    std::filesystem::remove_all(dir_);
  }
  // Shows the message; the clock's advance in milliseconds.
  DWORD show(const char* text, int32_t seconds, int32_t flag) {
    DWORD start = winClock();
    frmTimedMessage(text, &seconds, &flag);
    return winClock() - start;
  }
  std::vector<std::string> lines_;
  LineSink previous_;
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("timedmsg_" + std::to_string(::getpid()) + "_" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(TimedMessage, TheWindowEndsAtItsTimerOrAtTheFirstInput) {
  std::filesystem::create_directories(dir_);
  std::string dump = (dir_ / "message.txt").string();
  struct Case {
    std::string script;
    int32_t seconds;
    DWORD elapsed;
  };
  const Case cases[] = {
      // With no script left the clock jumps to the timer.
      {"dump Message " + dump + "\n", 3, 3000},
      {"time 1000\ntime 2000\n", 3, 3000},
      // The first pick ends it early: closing the window, or a pick in another dialog.
      {"time 1000\nclose Message\n", 3, 1000},
      {"command Form 3001\n", 3, 0},
      // 0 seconds: the first tick of the shortest timer the clock keeps.
      {"", 0, 10},
  };
  ASSERT_EQ(dlgCreate(5, "Form", nullptr, 0, 0, RECT{0, 0, 40, 40}), 1);
  for (const Case& c : cases) {
    winSetScriptText(c.script);
    EXPECT_EQ(show("wait for it", c.seconds, 1), c.elapsed) << c.script;
    EXPECT_EQ(winDumpTree().find("\"Message\""), std::string::npos) << c.script << "the window is closed";
  }
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"wait for it\" class static id 2501"), std::string::npos) << text.str();
  EXPECT_TRUE(lines_.empty());
}

// A message whose text control cannot be made (its window procedure is not taken) has nothing
// to show and no timer: it ends at once, as a closed window, instead of waiting for the user.
TEST_F(TimedMessage, AMessageWithoutItsTextEndsAtOnce) {
  winSetScriptText("answer yes\n");
  winFailNext("SetWindowLong", ERROR_NOT_ENOUGH_MEMORY);
  DWORD elapsed = 0;
  EXPECT_NO_THROW(elapsed = show("not shown", 5, 1));
  EXPECT_EQ(elapsed, 0u);
  EXPECT_EQ(winDumpTree().find("\"Message\""), std::string::npos) << winDumpTree();
}

TEST_F(TimedMessage, FlagZeroWritesALineAndMakesNoWindow) {
  winSetScriptText("dump Message nowhere.txt\n");
  EXPECT_EQ(show("100%1% done", 0, 0), 0u);
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_[0], "100%1% done") << "the text is no message template";
  EXPECT_EQ(winDumpTree().find("Message"), std::string::npos);
}

TEST_F(TimedMessage, TheEntryTakesTheWholeFieldAndThePagingStatuses) {
  // The field's trailing blanks go to the window with it.
  winSetScriptText("dump Message " + (dir_ / "field.txt").string() + "\n");
  std::filesystem::create_directories(dir_);
  int32_t seconds = 1, mode = 1;
  char field[] = "ready   ";
  fmTimedMessage(CText(field, 8), seconds, mode);
  std::ifstream in(dir_ / "field.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"ready   \" class static"), std::string::npos) << text.str();

  int32_t status = 99, length = 4;
  fmPageLine(length, Field::of("none"), status);
  EXPECT_EQ(status, -2) << "no paging window";
  int32_t word = 0;
  EXPECT_EQ(frmPageOpen(&word), 1);
  fmPageLine(length, Field::of("line and more"), status);
  EXPECT_EQ(status, 0);
  char got[32] = {};
  SendDlgItemMessage(pageDlgWindow(), kPageList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(got));
  EXPECT_STREQ(got, "line");
  winSetScriptText("close GAV\n");
  EXPECT_EQ(frmPageWait(), -2);
}
}  // namespace

// The windowed text pages: the geometry check against the screen, lines into the paging window
// (cut to 130 characters, the user's Quit answered as 1), files paged with their read errors,
// and the base library's paged report reaching the window through the call-backs in class 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/afile/afile.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/pagedlg.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/listing.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/units.h"
#include "platform/win32/winhost.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/hooks.h"

namespace {
// Each test runs between a process-state reset on either side, with the widget test harness up and
// a scratch directory of its own. The helpers look at the page window only through its list box,
// so the assertions see what a user would see. Waits are answered by a script that has to be set
// before the call that waits.
class TextPages : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    widgetsTestStart();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    widgetsTestEnd();
    gvResetProcessState();
    std::filesystem::remove_all(dir_);
  }
  // The terminal's screen: 48 rows of 80 columns.
  static void terminal() {
    auto& s = sm2cmn();
    s.word(kSm2Rows) = 48;
    s.word(kSm2Columns) = 80;
  }
  static int32_t check(int32_t rows, int32_t columns, int32_t firstRow, int32_t firstColumn) {
    // 99 is a status that no case expects, so a check that left the output unwritten would fail.
    int32_t status = 99;
    SM2CHK(rows, columns, firstRow, firstColumn, status);
    return status;
  }
  static int32_t entries() {
    return static_cast<int32_t>(SendDlgItemMessage(pageDlgWindow(), kPageList, LB_GETCOUNT, 0, 0));
  }
  static std::string entry(int32_t k) {
    // LB_GETTEXT takes no buffer size. 512 bytes are enough because the paged lines are cut to 130
    // characters. The index counts from 0, so entry(0) is the first line.
    char text[512] = {};
    SendDlgItemMessage(pageDlgWindow(), kPageList, LB_GETTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(text));
    return text;
  }
  std::string lines(int n, const std::string& file) {
    // The stream is flushed and closed when the function returns, so the caller gets the path of a
    // complete file.
    std::ofstream out(dir_ / file);
    for (int k = 1; k <= n; ++k) out << "line " << k << "\n";
    return (dir_ / file).string();
  }
  // Display class 2 with the interpreter's text-page call-backs in place.
  static void windowedReports() {
    smgcmn().dclass = 2;
    CALL_SetBase<kBaseZmlValSmg>(&ZML_VALSMG);
    CALL_SetBase<kBaseSmgTextOpen>(&SMGTXI);
    CALL_SetBase<kBaseSmgText>(&SMGTXT);
    CALL_SetBase<kBaseSmgTextEnd>(&SMGTXE);
  }
  // The process id and the test name keep the directories of parallel runs and of different tests
  // apart, so removing one at TearDown cannot take another's files.
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("sm2text_" + std::to_string(::getpid()) + "_" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(TextPages, GeometryIsCheckedAgainstTheScreen) {
  terminal();
  struct Case {
    int32_t rows, columns, firstRow, firstColumn, status;
  };
  // The cases sit on both sides of each limit. With 48 rows, 36 + 10 = 46 is accepted and 37 + 10
  // = 47 gives -3. Across 80 columns, 61 + 20 = 81 is accepted and 62 + 20 = 82 gives -7. A width
  // of 81 from column 0 passes that sum and fails as -9, while 82 already fails as -7. Four rows
  // and 13 columns are accepted, 3 rows and 12 columns are not.
  const Case cases[] = {
      {-1, 0, 0, 0, -11}, {0, 0, 0, -1, -11}, {3, 20, 1, 1, -1},  {10, 20, 37, 1, -3},  {10, 20, 36, 1, 0},
      {0, 20, 0, 0, -10}, {0, 0, 0, 0, 0},    {10, 0, 1, 5, -6},  {10, 12, 1, 1, -8},   {10, 80, 1, 0, 0},
      {10, 81, 1, 0, -9}, {10, 82, 1, 0, -7}, {10, 20, 1, 61, 0}, {10, 20, 1, 62, -7},  {4, 13, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(check(c.rows, c.columns, c.firstRow, c.firstColumn), c.status)
        << c.rows << " " << c.columns << " " << c.firstRow << " " << c.firstColumn;
}

TEST_F(TextPages, LinesAreCutAndQuitAnswersOne) {
  // The click stays queued until something waits, so it answers the 36th line and not the earlier
  // ones.
  winSetScriptText("click left GAV#1004\n");
  SM2TXI();
  ASSERT_TRUE(pageDlgWindow());
  std::string longLine(140, 'x');
  // The marker fills positions 125 to 129, the last five that survive a cut to 130. A cut at any
  // other length would fail the size check or lose part of the marker.
  longLine.replace(125, 5, "abcde");
  int32_t status = 9;
  SM2TXT(Field::of(longLine), status);
  EXPECT_EQ(status, 0);
  SM2TXT(Field::of("trailing   "), status);
  EXPECT_EQ(entry(0).size(), 130u);
  EXPECT_EQ(entry(0).substr(125), "abcde");
  EXPECT_EQ(entry(1), "trailing");
  // Two lines are in the list already, so this brings it to 35, one short of the line that waits.
  for (int k = 3; k <= 35; ++k) SM2TXT(Field::of("more"), status);
  EXPECT_EQ(status, 0);
  // The 36th line waits, and Quit answers that line and every later one.
  SM2TXT(Field::of("36th"), status);
  EXPECT_EQ(status, 1);
  // The script held a single click, so this 1 has to come from the remembered Quit and not from a
  // second wait.
  SM2TXT(Field::of("37th"), status);
  EXPECT_EQ(status, 1);
  SM2TXE(status);
  EXPECT_EQ(pageDlgWindow(), HWND{});
}

TEST_F(TextPages, AFileIsPagedAndWaitsAtItsEnd) {
  std::string dumps = (dir_ / "1.txt").string() + "\nclick left GAV#1003\ndump GAV " + (dir_ / "2.txt").string();
  winSetScriptText("dump GAV " + dumps + "\nclick left GAV#1004\n");
  int32_t unit = 0, status = 9;
  SM2FIL(Field::of(lines(40, "list.txt")), unit, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(pageDlgWindow(), HWND{}) << "Quit closed it";
  std::ifstream one(dir_ / "1.txt"), two(dir_ / "2.txt");
  std::string a((std::istreambuf_iterator<char>(one)), {}), b((std::istreambuf_iterator<char>(two)), {});
  EXPECT_NE(a.find("\"line 36\" selected"), std::string::npos) << a;
  EXPECT_NE(b.find("\"line 40\" selected"), std::string::npos) << b;

  SM2FIL(Field::of((dir_ / "missing.txt").string()), unit, status);
  EXPECT_EQ(status, -1) << "the open's status, and no window";
  EXPECT_EQ(pageDlgWindow(), HWND{});
}

TEST_F(TextPages, AnUnreadableRecordEndsTheListingWithTheErrorLine) {
  // A unit open for writing gives no records to read.
  int32_t unit = 0, st = 0;
  ACREAT(unit, Field::of((dir_ / "out.txt").string()), st);
  ASSERT_EQ(st, 0);
  std::string dump = (dir_ / "error.txt").string();
  // Closing the window, with no button clicked, ends the wait here, and the read error must still
  // come back as the status.
  winSetScriptText("dump GAV " + dump + "\nclose GAV\n");
  int32_t status = 9;
  // The unit is already open, so it is read in place of the named file, and the test closes it
  // itself afterwards.
  SM2FIL(Field::of("ignored"), unit, status);
  EXPECT_EQ(status, -4);
  ACLOSE(unit);
  std::ifstream in(dump);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("entries \"********** ERROR READING FILE *********\" selected"), std::string::npos) << text;
}

TEST_F(TextPages, ReportsOfClassTwoGoToTheWindowAndStopAtQuit) {
  windowedReports();
  winSetScriptText("click left GAV#1004\n");
  P23INI();
  P23INI();  // a listing inside another opens nothing new
  int32_t status = 0, written = 0;
  // The count goes up after the call, so the line that was answered with Quit is included: 36
  // written, the last with status 1. The bound of 48 ends the loop even if Quit never arrives.
  for (int k = 1; k <= 48 && status == 0; ++k) {
    std::string l = "report line " + std::to_string(k);
    P23WRT(Field::of(l), static_cast<int32_t>(l.size()), status);
    ++written;
  }
  EXPECT_EQ(written, 36);
  EXPECT_EQ(status, 1);
  P23END();
  P23END();
  EXPECT_EQ(pageDlgWindow(), HWND{});

  // Columns of names go the same way; the end waits with only Quit.
  winSetScriptText("click left GAV#1004\n");
  P23INI();
  std::string names = "ALPHA   BETA    GAMMA   ";
  // The string holds three names of 8 characters, set out in columns 20 wide: ALPHA with 15
  // blanks, BETA with 16, then GAMMA without its trailing blanks.
  DSPLST(Field::of(""), Field::of(names), 8, 3, 20, status);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(pageDlgWindow());
  EXPECT_EQ(entry(0), "ALPHA               BETA                GAMMA");
  P23END();
  EXPECT_EQ(pageDlgWindow(), HWND{});
}

TEST_F(TextPages, ReportsOutsideTheWindowStayOnTheConsole) {
  std::vector<std::string> lines;
  // The sink holds a reference to the local vector, so the previous sink has to be put back before
  // the test returns.
  LineSink previous = gvSetLineSink([&](Severity, const std::string& l) { lines.push_back(l); });
  int32_t status = 5;
  P23INI();
  P23WRT(Field::of("class one"), 9, status);
  P23END();
  EXPECT_EQ(status, 0);
  // In class 2 a line outside any listing has no end to wait at: the console takes it.
  windowedReports();
  P23WRT(Field::of("loose line"), 10, status);
  EXPECT_EQ(status, 0);
  P23END();
  gvSetLineSink(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{"class one", "loose line"}));
  EXPECT_EQ(pageDlgWindow(), HWND{});
  // An empty tree shows that no window of any kind was opened, not just that the page window is
  // gone.
  EXPECT_EQ(winDumpTree(), "");
}
}  // namespace

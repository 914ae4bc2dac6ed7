// The xl layer as its callers meet it: the error box for a failed call and both answers to it,
// the device-context wrappers' results, menu items, memory blocks and the string routines.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "graphics/win32/xlib/xlib.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"

namespace {

// Drives the wrappers and string routines through a window host whose failures, box answers and
// reported version each test sets for itself. A test queues its answers with winSetScriptText,
// arms one failure with winFailNext, then runs the call under stderrOf, because the error box is
// written to standard error as text. When the host ends the run, the hook set by the fixture
// throws InputEnded with the host's message, so the test fails instead of going on.
struct InputEnded {
  std::string message;
};

LRESULT plainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }

// Every test starts from a reset host with empty configuration and script and with the XlTest
// class registered, and resets the host again afterwards. The window class must exist before frame
// is called, since frame creates windows of it.
class Xlib : public ::testing::Test {
 protected:
  void SetUp() override {
    winReset();
    winSetConfigText("");
    winSetScriptText("");
    winSetEndHook([](const std::string& m) { throw InputEnded{m}; });
    WNDCLASS wc;
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = "XlTest";
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  void TearDown() override { winReset(); }
  // A visible top-level window without owner or menu, 300 by 200 pixels with its corner at (10,
  // 20).
  HWND frame(const char* title) {
    return xlCreateWindow("XlTest", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 20, 310, 220},
                          nullptr, nullptr);
  }
  // Runs f with standard error captured; returns what it wrote.
  std::string stderrOf(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(Xlib, AFailedMoveShowsTheBoxAndGoesOnWhenTheUserContinues) {
  HWND f = frame("Main");
  ASSERT_TRUE(f);
  winSetScriptText("answer yes\n");
  winFailNext("MoveWindow", ERROR_NOT_ENOUGH_MEMORY);
  // Starts as 1 so that the 0 expected below must come from the wrapper.
  Status16 got = 1;
  std::string err = stderrOf([&] { got = xlMoveWindow(f, RECT{0, 0, 100, 100}); });
  EXPECT_EQ(got, 0);
  EXPECT_NE(err.find("Windows API Error"), std::string::npos) << err;
  // The text stops before the line number, so edits in window.cpp that shift the call do not break
  // the test. Error 8 is ERROR_NOT_ENOUGH_MEMORY, armed above.
  EXPECT_NE(err.find("graphics/win32/xlib/window.cpp: Error 8 from MoveWindow on line "), std::string::npos) << err;
  EXPECT_NE(err.find("Not enough storage is available to"), std::string::npos) << err;
  EXPECT_NE(err.find("Continue execution?"), std::string::npos) << err;
  EXPECT_EQ(err.find("Unable to obtain error message text!"), std::string::npos) << err;
  // The caller goes on: the next call works.
  EXPECT_EQ(xlMoveWindow(f, RECT{0, 0, 100, 100}), 1);
  RECT r;
  ASSERT_EQ(xlGetWindowRect(f, r), 1);
  EXPECT_EQ(r.right, 100);
}

TEST_F(Xlib, ABitmapSizeThatCannotBeReadIsEmptyWhenTheUserContinues) {
  // Width and height differ on purpose: xlGetBitmapSize hands out the height first, and swapped
  // arguments would show.
  HBITMAP b = CreateBitmap(7, 5, 1, 1, nullptr);
  ASSERT_TRUE(b);
  int16_t height = 0, width = 0;
  ASSERT_EQ(xlGetBitmapSize(b, height, width), 1);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 5);
  // A handle that is gone makes the query fail.
  DeleteObject(b);
  winSetScriptText("answer yes\n");
  std::string err = stderrOf([&] { xlGetBitmapSize(b, height, width); });
  EXPECT_NE(err.find("GetObject"), std::string::npos) << err;
  // The variables still held 7 and 5 from the first query, so the zeros prove that the failed
  // query overwrites them.
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

TEST_F(Xlib, AFailingSystemTextAddsItsOwnLine) {
  // One answer is enough, because the failure to get the message text is added to the same box and
  // does not open a second one.
  winSetScriptText("answer yes\n");
  std::string err = stderrOf([] {
    // Armed right before the call, so the failure hits the lookup of the text for error 1400.
    winFailNext("FormatMessage", 5);
    xlApiError("caller.cpp", 42, "MoveWindow", 1400);
  });
  size_t first = err.find("caller.cpp: Error 1400 from MoveWindow on line 42:");
  size_t second = err.find("Unable to obtain error message text! \ngraphics/win32/xlib/error.cpp: Error 5 from FormatMessage on line ");
  size_t question = err.find("\n\nContinue execution?");
  ASSERT_NE(first, std::string::npos) << err;
  ASSERT_NE(second, std::string::npos) << err;
  ASSERT_NE(question, std::string::npos) << err;
  // The order matters to the reader of the box: the failed call first, then the missing text, then
  // the question.
  EXPECT_LT(first, second);
  EXPECT_LT(second, question);
}

TEST_F(Xlib, DeviceContextWrappersHandTheResultOut) {
  HWND f = frame("Main");
  HDC dc;
  ASSERT_EQ(xlGetDC(f, dc), 1);
  ASSERT_TRUE(dc);
  // A null pen: 0, nothing selected, the out-argument untouched.
  HPEN keep{HGDIOBJ(0x4242)};
  EXPECT_EQ(xlSelectPen(dc, HPEN{}, keep), 0);
  EXPECT_EQ(keep, HPEN{HGDIOBJ(0x4242)});
  HBRUSH kb{HGDIOBJ(0x4343)};
  EXPECT_EQ(xlSelectBrush(dc, HBRUSH{}, kb), 0);
  EXPECT_EQ(kb, HBRUSH{HGDIOBJ(0x4343)});
  EXPECT_EQ(xlRestorePen(dc, HPEN{}), 0);
  // A real pen is selected and the previous one handed out.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN old;
  EXPECT_EQ(xlSelectPen(dc, pen, old), 1);
  EXPECT_TRUE(old);
  // The old pen goes back before the new one is deleted, since a pen should not be deleted while a
  // device context has it selected.
  EXPECT_EQ(xlRestorePen(dc, old), 1);
  DeleteObject(pen);
  int16_t mode = 0;
  EXPECT_EQ(xlSetXorMode(dc, mode), 1);
  // Each setter hands out the mode it replaced: first the default R2_COPYPEN of a new context,
  // then the R2_XORPEN set just before.
  EXPECT_EQ(mode, R2_COPYPEN);
  EXPECT_EQ(xlSetNotMode(dc, mode), 1);
  EXPECT_EQ(mode, R2_XORPEN);
  // A failing call: 1 after the box, the failed value out.
  winSetScriptText("answer yes\nanswer yes\nanswer yes\n");
  std::string err = stderrOf([&] {
    winFailNext("SetROP2", 6);
    // The status stays 1 after a failure, so the value handed out is the one sign of it: mode 0
    // here, null handles below. Those handles start non-null to prove that they are overwritten.
    EXPECT_EQ(xlSetXorMode(dc, mode), 1);
    EXPECT_EQ(mode, 0);
    winFailNext("SelectObject", 6);
    HBRUSH prev{HGDIOBJ(7)};
    EXPECT_EQ(xlSelectNullBrush(dc, prev), 1);
    EXPECT_FALSE(prev);
    winFailNext("CreateCompatibleDC", 8);
    HDC mem{HDC(5)};
    EXPECT_EQ(xlCreateMemoryDC(dc, mem), 1);
    EXPECT_FALSE(mem);
  });
  EXPECT_NE(err.find("from SetROP2 on line"), std::string::npos) << err;
  EXPECT_NE(err.find("from SelectObject on line"), std::string::npos) << err;
  EXPECT_NE(err.find("from CreateCompatibleDC on line"), std::string::npos) << err;
  EXPECT_EQ(xlReleaseDC(f, dc), 1);
  // Counts what is left after the pen was deleted and the context released, so a leaked object
  // fails the test.
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Xlib, MenuItemsOnTheMenuBar) {
  HWND f = frame("Main");
  HMENU bar = CreateMenu();
  HMENU pop = CreatePopupMenu();
  AppendMenu(pop, MF_STRING, 11, "&One");
  AppendMenu(pop, MF_STRING, 12, "&Two");
  // The items sit in the popup, yet the calls below reach them by identifier through the window's
  // menu bar.
  AppendMenu(bar, MF_POPUP, static_cast<UINT_PTR>(pop.id), "&File");
  ASSERT_TRUE(xlSetMenu(f, bar));
  EXPECT_EQ(xlIsMenuItemChecked(f, 11), 0);
  xlCheckMenuItem(f, 11, 1);
  EXPECT_EQ(xlIsMenuItemChecked(f, 11), 1);
  // Checked and greyed is not "checked" here.
  xlEnableMenuItem(f, 11, 0);
  EXPECT_EQ(GetMenuState(bar, 11, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED);
  // The whole state is compared, not the check bit alone: checked and greyed together differ from
  // MF_CHECKED, so the answer is 0 until the item is enabled again.
  EXPECT_EQ(xlIsMenuItemChecked(f, 11), 0);
  xlEnableMenuItem(f, 11, 1);
  EXPECT_EQ(xlIsMenuItemChecked(f, 11), 1);
  xlSetMenuItemText(f, 12, "Second");
  char text[32];
  GetMenuString(bar, 12, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Second");
  EXPECT_TRUE(xlDeleteMenuItem(f, 12));
  EXPECT_EQ(GetMenuItemCount(pop), 1);
  EXPECT_EQ(xlDestroyMenu(HMENU{}), 0);

  // A window without a menu bar: nothing is done and nothing reported.
  HWND bare = frame("Bare");
  // No answer is queued here, and the empty output shows that no box was written.
  std::string err = stderrOf([&] {
    xlEnableMenuItem(bare, 11, 0);
    xlEnableMenuPos(bare, 0, 0);
    xlSetMenuPosText(bare, 0, "x");
    EXPECT_EQ(xlDeleteMenuItem(bare, 11), 0);
  });
  EXPECT_EQ(err, "");
  EXPECT_EQ(xlEnableSysClose(f, 0), 1);
  EXPECT_EQ(GetMenuState(GetSystemMenu(f, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
}

TEST_F(Xlib, WindowsDialogsAndCursors) {
  HWND f = frame("Main");
  HWND c = xlCreateWindow("XlTest", "kid", WS_CHILD | WS_VISIBLE, RECT{5, 6, 55, 36}, f, HMENU(3));
  RECT r;
  // The child was created at {5, 6, 55, 36} in its parent, so the way through screen coordinates
  // must give the same numbers back.
  ASSERT_EQ(xlGetChildRect(c, r), 1);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 36);
  EXPECT_EQ(xlGetParent(c), f);
  EXPECT_EQ(xlSetTopmost(f, 1), 1);
  // A window without parent is reported.
  winSetScriptText("answer yes\n");
  // GetParent returns null for a top-level window as well as for a failure, so the wrapper reports
  // both.
  std::string err = stderrOf([&] { EXPECT_FALSE(xlGetParent(f)); });
  EXPECT_NE(err.find("from GetParent on line"), std::string::npos) << err;

  HWND popup = xlCreateDialog(f, 1100, [](HWND, UINT, WPARAM, LPARAM) -> intptr_t { return 0; });
  ASSERT_TRUE(popup);
  xlSetDlgItemText(popup, 1102, "Yes");
  char text[16];
  // The count leaves out the terminator: 3 for "Yes".
  EXPECT_EQ(xlGetDlgItemText(popup, 1102, text, sizeof text), 3);
  EXPECT_STREQ(text, "Yes");
  EXPECT_TRUE(xlDestroyWindow(popup));

  HCURSOR cur;
  EXPECT_EQ(xlLoadCursor(106, cur), 1);
  EXPECT_TRUE(cur);
  EXPECT_EQ(xlSetCursor(cur), 1);
  EXPECT_EQ(winCurrentCursor(), cur);
  EXPECT_EQ(xlSetCursor(HCURSOR{}), 0);
  // The wait cursor is set and the one it replaced comes back, which is still the loaded cursor
  // because the null one was refused.
  EXPECT_EQ(xlWaitCursor(), cur);
  EXPECT_EQ(winResourceName(winCurrentCursor()), "IDC_WAIT");
  winSetScriptText("answer yes\n");
  err = stderrOf([&] {
    // The result is 1 although the load failed; the null cursor is what tells.
    EXPECT_EQ(xlLoadCursor(4242, cur), 1);
    EXPECT_FALSE(cur);
  });
  EXPECT_NE(err.find("from LoadCursor on line"), std::string::npos) << err;
  EXPECT_EQ(osIsWin4(), 1);
  // The reset clears the earlier state before another version is configured; major version 5 is
  // not 4, so the answer turns to 0.
  winReset();
  winSetConfigText("version 5 0 2195 2\n");
  EXPECT_EQ(osIsWin4(), 0);
}

TEST_F(Xlib, AZeroByteBlockIsReportedAndStillAllocated) {
  void* p = nullptr;
  Status16 s = 0;
  // A size of 0 is reported as an assertion but still gives a block, which has to be freed like
  // any other.
  std::string err = stderrOf([&] { s = xlAlloc(&p, 0); });
  EXPECT_EQ(s, 1);
  EXPECT_TRUE(p);
  EXPECT_EQ(xlFree(p), 1);
  EXPECT_TRUE(err.starts_with("\nAssertion failed:  graphics/win32/xlib/memory.cpp, line ")) << err;
  EXPECT_TRUE(err.ends_with("\n"));
  err = stderrOf([&] { EXPECT_EQ(xlAlloc(nullptr, 8), 0); });
  EXPECT_NE(err.find("Assertion failed:  "), std::string::npos);
  // Source and line are printed as given, even a negative line, and the call returns without a
  // question.
  err = stderrOf([] { xlAssertFail("canvas", -3); });
  EXPECT_EQ(err, "\nAssertion failed:  canvas, line -3\n");
}

TEST_F(Xlib, StringRoutines) {
  char* slot = nullptr;
  EXPECT_EQ(strFromFixed("ABC  ", &slot, 5), 1);
  EXPECT_STREQ(slot, "ABC");
  char* keep = slot;
  EXPECT_EQ(strFromFixed("XYZ", &slot, 3), 0);  // the slot holds a buffer already
  EXPECT_EQ(slot, keep);
  EXPECT_STREQ(slot, "ABC");
  EXPECT_EQ(strFreeBuffer(&slot), 1);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(strFreeBuffer(&slot), 0);
  // The pointer was freed above and is not read again; a length of 0 replaces it with null without
  // freeing it a second time.
  slot = keep;  // a stale value is replaced by null for a length of 0
  EXPECT_EQ(strFromFixed("ABC", &slot, 0), 0);
  EXPECT_EQ(slot, nullptr);

  // The destination is filled with '#' first. Comparing one byte past the field shows that neither
  // a terminator nor an overrun reaches it.
  struct Pad {
    const char* in;
    int16_t length;
    const char* out;  // the first length + 1 bytes of the destination
  };
  for (const Pad& c : {Pad{"AB", 5, "AB   #"}, Pad{"ABCDEF", 5, "ABCDE#"}, Pad{"ABCDE", 5, "ABCDE#"},
                       Pad{"", 3, "   #"}}) {
    char dest[16];
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(strCopyPad(c.in, dest, c.length), 1);
    EXPECT_EQ(std::string(dest, c.length + 1), c.out) << c.in;
  }

  struct Just {
    const char* in;
    int mode;
    int16_t length;
    const char* out;
  };
  // Centring "abc" in 7 gives 7 / 2 - 3 / 2 = 2 blanks in front. Trailing blanks are dropped
  // before right-justifying, and the unknown mode 5 just cuts "ab  " to three characters.
  for (const Just& c : {Just{"ab", -1, 6, "ab    "}, Just{"ab", 1, 6, "    ab"}, Just{"ab", 0, 6, "  ab"},
                        Just{"ab  ", 1, 6, "    ab"}, Just{"abcdefgh", -1, 4, "abcd"},
                        Just{"abc", 0, 7, "  abc"}, Just{"ab  ", 5, 3, "ab "}}) {
    char buf[300];
    std::strcpy(buf, c.in);
    // Filling the bytes after the terminator with 'x' makes a result that is not terminated show
    // up in the comparison.
    std::memset(buf + std::strlen(c.in) + 1, 'x', 20);
    strJustify(buf, c.mode, c.length);
    EXPECT_STREQ(buf, c.out) << c.in << " mode " << c.mode;
  }

  char buf[32];
  EXPECT_EQ(strBlanks(buf, 4), 4);
  EXPECT_STREQ(buf, "    ");
  std::strcpy(buf, "xy  ");
  EXPECT_EQ(strTrimmedLength(buf), 2);
  EXPECT_EQ(strTrimBlanks(buf), 2);
  EXPECT_STREQ(buf, "xy");
  EXPECT_EQ(strCopyTrim("pq  ", buf), 1);
  EXPECT_STREQ(buf, "pq");
  // A null destination is reported and the copy skipped, so the call returns normally.
  std::string err = stderrOf([&] { strCopyChecked(nullptr, "a"); });
  EXPECT_NE(err.find("Assertion failed:  graphics/win32/xlib/string.cpp"), std::string::npos);
}

}  // namespace

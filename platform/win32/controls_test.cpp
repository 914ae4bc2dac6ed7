// Dialogs from the resource library's templates, the standard controls and their notifications,
// menus and accelerators, each driven by the event script as a user would drive them.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"

namespace {

// Drives dialogs, controls and menus from short text scripts and checks what the window procedures
// and the controls' state show afterwards. The fixture starts from a reset window system and
// installs an end hook that throws. runOut pumps messages until that throw leaves GetMessage, then
// hands back its text. The procedures append what they see to the shared log, which saw searches.
// As the log outlives a single step, tests clear it before the part they check.
std::vector<std::pair<UINT, WPARAM>> got;  // (message, wParam) seen by the procedures below

// Logs without consuming: FALSE lets the dialog class go on to its default handling. TRUE for
// WM_INITDIALOG makes makeDialog put the focus on the first tab stop.
intptr_t recordDlg(HWND, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND || msg == WM_INITDIALOG || msg == WM_USER) got.emplace_back(msg, wp);
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// EndDialog here just marks the dialog as ended. The window still exists when this handler
// returns, and DialogBoxParam's loop then stops and passes 77 on.
intptr_t aboutDlg(HWND h, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    EndDialog(h, 77);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

// Passes every message on after logging it, so that recording does not change what the frame does
// by default.
LRESULT frameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND || msg == WM_USER || msg == WM_SYSCOMMAND || msg == WM_HSCROLL || msg == WM_VSCROLL)
    got.emplace_back(msg, wp);
  return DefWindowProc(h, msg, wp, lp);
}

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    winReset();
    winSetConfigText("");
    winSetScriptText("");
    // Throwing is what gets control out of GetMessage at the script's end. Script errors, such as
    // picking a greyed item, come the same way, so tests can check their text.
    winSetEndHook([](const std::string& m) { throw std::runtime_error(m); });
    got.clear();
    WNDCLASS wc;
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = "Frame";
    RegisterClass(&wc);
  }
  void TearDown() override { winReset(); }
  // The title matters beyond looks: script lines find the window by it, and "Form#3" means the
  // control with id 3 in the window titled "Form". Width and height include the frame and the menu
  // bar.
  HWND frame(const char* title, int w = 400, int h = 300, HMENU menu = nullptr) {
    return CreateWindowEx(0, "Frame", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, w, h, nullptr, menu,
                          nullptr, nullptr);
  }
  // Dispatches until the script is used up; returns the end message.
  std::string runOut(HWND dialog = nullptr) {
    MSG m;
    try {
      // The result of GetMessage is ignored and the loop has no condition, so the exception from
      // the end hook is the one way out.
      for (;;) {
        GetMessage(&m, nullptr, 0, 0);
        // IsDialogMessage has already translated and dispatched a message it returns TRUE for.
        // Without the continue it would be handled twice.
        if (dialog && IsDialogMessage(dialog, &m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    } catch (const std::runtime_error& e) {
      return e.what();
    }
  }
  // Finds a match anywhere in the log and says nothing of order or count, so entries from an
  // earlier step would match as well.
  bool saw(UINT msg, WPARAM wp) {
    for (const auto& g : got)
      if (g.first == msg && g.second == wp) return true;
    return false;
  }
};

TEST_F(Controls, TheListDialogHasTheTemplatesSizeAndReportsDoubleClicksAndOk) {
  HINSTANCE res = GetModuleHandle("gvres");
  HWND d = CreateDialogParam(res, MAKEINTRESOURCE(1100), nullptr, recordDlg, 5);
  ASSERT_TRUE(d);
  // The dialog procedure hears WM_INITDIALOG inside CreateDialogParam, so the entry is there
  // without any message loop.
  EXPECT_EQ(got.front().first, WM_INITDIALOG);
  // The character cell of 8-point "MS Sans Serif" at 96 dots per inch.
  HDC dc = GetDC(d);
  LOGFONT lf;
  // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign asks for a
  // character height and not a cell height.
  lf.lfHeight = -11;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  HFONT f = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE s;
  GetTextExtentPoint32(dc, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &s);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteObject(f);
  ReleaseDC(d, dc);
  // The 52 letters divided by 26 give twice the average width, which is then halved with rounding.
  // A string 338 wide gives 13, and (13 + 1) / 2 = 7.
  int cw = (s.cx / 26 + 1) / 2, ch = tm.tmHeight;
  RECT c;
  GetClientRect(d, &c);
  EXPECT_EQ(c.right, MulDiv(183, cw, 4));
  // Vertical dialog units are eighths of the character height: with a height of 13, 118 units are
  // 191.75, rounded to 192. The template's size is compared with the client area, not with the
  // whole window.
  EXPECT_EQ(c.bottom, MulDiv(118, ch, 8));
  RECT ok;
  GetWindowRect(GetDlgItem(d, 1102), &ok);
  EXPECT_EQ(ok.right - ok.left, MulDiv(50, cw, 4));
  char caption[16];
  GetWindowText(d, caption, sizeof caption);
  EXPECT_STREQ(caption, "Popup");

  // The order is not alphabetical, so finding "gamma" at index 2 and "delta" at index 3 also shows
  // that the list keeps the order of insertion.
  for (const char* e : {"alpha", "beta", "gamma", "delta"}) SendDlgItemMessage(d, 1101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
  ShowWindow(d, SW_SHOW);
  got.clear();
  winSetScriptText("select Popup#1101 2 double\nclick left Popup#1102\n");
  // The dialog is passed so that its messages go through IsDialogMessage, as in a real modeless
  // dialog's loop.
  runOut(d);
  EXPECT_TRUE(saw(WM_COMMAND, MAKEWPARAM(1101, LBN_DBLCLK)));
  EXPECT_TRUE(saw(WM_COMMAND, MAKEWPARAM(1102, BN_CLICKED)));
  EXPECT_EQ(SendDlgItemMessage(d, 1101, LB_GETCURSEL, 0, 0), 2);
  char text[16];
  SendDlgItemMessage(d, 1101, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "gamma");
  // A start index of -1 searches from the first entry. The upper-case text finds "delta", so the
  // comparison covers the whole string but ignores case.
  EXPECT_EQ(SendDlgItemMessage(d, 1101, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("DELTA")), 3);
  EXPECT_EQ(SendDlgItemMessage(d, 1101, LB_GETTEXTLEN, 0, 0), 5);
  DestroyWindow(d);
  EXPECT_EQ(winGdiObjectCount(), 0);  // the template font went with the dialog
}

TEST_F(Controls, AModalDialogReturnsTheEndDialogValueWhileOtherWindowsRun) {
  HWND f = frame("Main");
  // Posted before the dialog exists, so it waits in the queue until the modal loop takes it.
  // Clearing the log afterwards loses nothing, as the message has not been dispatched yet.
  PostMessage(f, WM_USER, 9, 0);
  winSetScriptText("click left \"About Register#1\"\n");
  got.clear();
  // The click on button 1 reaches aboutDlg as WM_COMMAND with IDOK, which ends the loop with 77.
  // By then the owner, disabled while the dialog ran, must be enabled again.
  EXPECT_EQ(DialogBoxParam(GetModuleHandle("gvres"), MAKEINTRESOURCE(118), f, aboutDlg, 0), 77);
  EXPECT_TRUE(saw(WM_USER, 9));  // dispatched by the dialog's loop
  EXPECT_TRUE(IsWindowEnabled(f));
  // An unknown template fails before any window is made, and -1 tells this apart from a value
  // given to EndDialog.
  EXPECT_EQ(DialogBoxParam(GetModuleHandle("gvres"), MAKEINTRESOURCE(4242), f, aboutDlg, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(Controls, EnterAndTabInADialog) {
  HWND d = CreateDialogParam(GetModuleHandle("gvres"), MAKEINTRESOURCE(1100), nullptr, recordDlg, 0);
  ShowWindow(d, SW_SHOW);
  // A known starting point: Tab must move from 1102 to the next tab stop, 1103.
  SetFocus(GetDlgItem(d, 1102));
  got.clear();
  winSetScriptText("key Popup TAB\nkey Popup RETURN\n");
  runOut(d);
  // The focus has left 1102 when Enter is pressed, yet the command below carries 1102. Its id is
  // not IDOK, so IsDialogMessage found it by its default button style.
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 1103));
  EXPECT_TRUE(saw(WM_COMMAND, MAKEWPARAM(1102, BN_CLICKED)));  // Enter presses the default button
  DestroyWindow(d);
}

namespace {
// The messages that an edit field sees, in order; a button press posts WM_USER to the frame, as
// a dialog hears of a click into one of its fields.
WNDPROC editPrevious = nullptr;
std::vector<UINT> editSeen;
// Logs each message before the original procedure acts on it. The WM_USER is posted, not sent, so
// the frame gets it from a later turn of the message loop.
LRESULT editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_CHAR || msg == WM_KEYDOWN) editSeen.push_back(msg);
  if (msg == WM_LBUTTONDOWN) PostMessage(GetParent(h), WM_USER, 0, 0);
  return CallWindowProc(editPrevious, h, msg, wp, lp);
}
}  // namespace

// Text or keys named to an edit field that has no focus click into it first, as the user does to
// type there: the field's procedure sees the click, and the keys come once what the click posted
// has been handled. A field that holds the focus, or a button, is not clicked.
TEST_F(Controls, KeysNamedToAnUnfocusedEditFieldClickIntoItFirst) {
  struct Case {
    const char* script;
    int focused;  // the control holding the focus before the line
    std::vector<UINT> field;  // what control 2 sees
    const char* text;
  };
  // The second row starts with the focus already in the field and so expects no click. "key"
  // yields a key press plus the character that TranslateMessage makes of it, while "char" yields
  // the character alone.
  const Case cases[] = {
      {"text Main#2 \"ab\"\n", 1, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CHAR, WM_CHAR}, "ab"},
      {"text Main#2 \"ab\"\n", 2, {WM_CHAR, WM_CHAR}, "ab"},
      {"key Main#2 x\n", 1, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR}, "x"},
      {"char Main#2 y\n", 3, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CHAR}, "y"},
  };
  // Declared outside the loop because the button check at the end still uses the last case's
  // frame.
  HWND f{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case makes its own window titled "Main", so the earlier ones must go first. The
    // fixture's set-up is then repeated.
    winReset();
    winSetConfigText("");
    winSetEndHook([](const std::string& m) { throw std::runtime_error(m); });
    WNDCLASS wc;
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = "Frame";
    RegisterClass(&wc);
    got.clear();
    editSeen.clear();
    f = frame("Main");
    HWND one = CreateWindowEx(0, "edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 80, 20, f, HMENU(1), nullptr, nullptr);
    HWND two = CreateWindowEx(0, "edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 30, 80, 20, f, HMENU(2), nullptr, nullptr);
    HWND button = CreateWindowEx(0, "button", "Go", WS_CHILD | WS_VISIBLE, 0, 60, 40, 20, f, HMENU(3), nullptr, nullptr);
    // The field's own procedure is kept for editProc to call, since without it the characters
    // would be logged but not entered. This is done before the script runs, so no scripted message
    // is missed.
    editPrevious = reinterpret_cast<WNDPROC>(SetWindowLong(two, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&editProc)));
    SetFocus(c.focused == 1 ? one : c.focused == 2 ? two : button);
    winSetScriptText(c.script);
    runOut();
    EXPECT_EQ(editSeen, c.field);
    EXPECT_EQ(GetFocus(), two);
    char text[16] = {};
    GetWindowText(two, text, 16);
    EXPECT_STREQ(text, c.text);
    // The frame handled the click's message before the first key reached the field.
    EXPECT_EQ(saw(WM_USER, 0), c.field.front() == WM_LBUTTONDOWN);
  }
  // Keys named to a button give it the focus alone: a click would press it.
  winSetScriptText("key Main#3 SPACE\n");
  // The focus starts elsewhere, so finding it on the button afterwards proves that the script line
  // moved it.
  SetFocus(GetDlgItem(f, 1));
  runOut();
  EXPECT_EQ(GetFocus(), GetDlgItem(f, 3));
}

TEST_F(Controls, MenusLoadPickAndRefuseGreyedItems) {
  HMENU m = LoadMenu(GetModuleHandle("gvres"), MAKEINTRESOURCE(115));
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuItemCount(m), 5);
  HMENU window = GetSubMenu(m, 3);
  EXPECT_EQ(GetMenuItemID(window, 0), 1001u);
  // An item that opens a submenu has no command id, which is reported as all bits set.
  EXPECT_EQ(GetMenuItemID(m, 3), static_cast<UINT>(-1));
  // For a popup item the high byte holds the number of items in its submenu: two items give 0x200,
  // and with MF_POPUP 0x210.
  EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION), MF_POPUP | (2u << 8));
  HWND f = frame("Frame", 400, 300, m);
  EXPECT_EQ(GetMenu(f), m);
  winSetScriptText("menu Frame Window Cascade\nmenu Frame &File \"&Quit\"\n");
  EnableMenuItem(m, 40013, MF_BYCOMMAND | MF_GRAYED);
  std::string end = runOut();
  EXPECT_TRUE(saw(WM_COMMAND, 1001));
  EXPECT_EQ(end, "Window input line 2 picks the greyed menu item &Quit: menu Frame &File \"&Quit\"");
  // The return value is the state before the call, here the grey set above, and not the new one.
  EXPECT_EQ(EnableMenuItem(m, 40013, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(m, 40017, MF_BYCOMMAND | MF_CHECKED), 0u);
  EXPECT_EQ(GetMenuState(m, 40017, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(m, 5555, MF_BYCOMMAND), static_cast<UINT>(-1));
  // The item changes its id as well as its text, so from here on it is found as 40099 and no
  // longer as 40016.
  ModifyMenu(m, 40016, MF_BYCOMMAND | MF_STRING, 40099, "&Other");
  EXPECT_EQ(GetMenuItemID(GetSubMenu(m, 1), 0), 40099u);
  EXPECT_TRUE(DeleteMenu(m, 40099, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(m, 1)), 1);
  DrawMenuBar(f);
  EXPECT_EQ(winMenuBarDraws(), 1);

  // The system menu takes items too; a greyed Close cannot be picked.
  HMENU sys = GetSystemMenu(f, FALSE);
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  // The script line below names this item without the "&", and without quotes a name could not
  // hold spaces.
  AppendMenu(sys, MF_STRING | MF_CHECKED, 9999, "Always On &Top");
  got.clear();
  winSetScriptText("sysmenu Frame \"Always On Top\"\n");
  runOut();
  // System menu picks arrive as WM_SYSCOMMAND. DefWindowProc masks 9999 (0x270F) to 0x2700, which
  // is none of its commands, so the item has no further effect.
  EXPECT_TRUE(saw(WM_SYSCOMMAND, 9999));
  EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  winSetScriptText("sysmenu Frame Close\n");
  EXPECT_NE(runOut().find("picks the greyed menu item Close"), std::string::npos);
}

TEST_F(Controls, TheMenuBarWrapsAtTheWindowWidth) {
  HMENU m = LoadMenu(GetModuleHandle("gvres"), MAKEINTRESOURCE(115));
  HWND wide = frame("Wide", 600, 300, m);
  RECT first, last;
  GetMenuItemRect(wide, m, 0, &first);
  GetMenuItemRect(wide, m, 4, &last);
  // Equal tops mean that the first and the last of the five items share one row at this width.
  EXPECT_EQ(first.top, last.top);
  EXPECT_EQ(first.bottom - first.top, GetSystemMetrics(SM_CYMENU));
  RECT c1;
  GetClientRect(wide, &c1);
  DestroyWindow(wide);
  HMENU m2 = LoadMenu(GetModuleHandle("gvres"), MAKEINTRESOURCE(115));
  HWND narrow = frame("Narrow", 120, 300, m2);
  GetMenuItemRect(narrow, m2, 0, &first);
  GetMenuItemRect(narrow, m2, 4, &last);
  // At 120 pixels the same five items no longer fit in one row, so the last one must lie lower
  // while its right edge stays within the window's width.
  EXPECT_GT(last.top, first.top);
  EXPECT_LE(last.right, first.left + 120);
  // The rows of the bar come out of the client area.
  RECT c2;
  GetClientRect(narrow, &c2);
  // Both frames are 300 high outside, so the smaller client height comes from the extra menu rows.
  EXPECT_LT(c2.bottom, c1.bottom);
}

TEST_F(Controls, PopupMenusTakeTheScriptedPickOrNone) {
  HWND f = frame("Main");
  HMENU p = CreatePopupMenu();
  AppendMenu(p, MF_STRING, 11, "&Copy");
  AppendMenu(p, MF_STRING | MF_GRAYED, 12, "&Paste");
  // Each TrackPopupMenu call uses up one line: the first picks Copy, the second dismisses the
  // menu, and the third finds the script empty.
  winSetScriptText("popup Copy\npopup none\n");
  EXPECT_EQ(TrackPopupMenu(p, TPM_RETURNCMD, 0, 0, 0, f, nullptr), 11);
  EXPECT_EQ(TrackPopupMenu(p, TPM_RETURNCMD, 0, 0, 0, f, nullptr), 0);
  EXPECT_EQ(TrackPopupMenu(p, TPM_RETURNCMD, 0, 0, 0, f, nullptr), 0);  // nothing scripted
  winSetScriptText("popup Paste\n");
  // Picking a greyed item is a script error and not an empty pick, so it arrives as the end hook's
  // exception.
  EXPECT_THROW(TrackPopupMenu(p, TPM_RETURNCMD, 0, 0, 0, f, nullptr), std::runtime_error);
  // Without TPM_RETURNCMD the pick is posted to the owner, and no pick is a success too.
  winSetScriptText("popup Copy\npopup none\n");
  EXPECT_TRUE(TrackPopupMenu(p, 0, 30, 40, 0, f, nullptr));
  MSG msg;
  // The filter takes WM_COMMAND alone and removes it, so that the second look below can tell
  // whether the next menu posted another.
  ASSERT_TRUE(PeekMessage(&msg, f, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 11);
  EXPECT_TRUE(TrackPopupMenu(p, 0, 50, 60, 0, f, nullptr));
  EXPECT_FALSE(PeekMessage(&msg, f, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  // Three calls, the one that threw and the last two make six, so a point is noted even when the
  // pick fails. Index 4 is the menu at 30,40 and index 5 the one at 50,60.
  ASSERT_EQ(winPopupPoints().size(), 6u);
  EXPECT_EQ(winPopupPoints()[4].x, 30);
  EXPECT_EQ(winPopupPoints()[5].y, 60);
  EXPECT_TRUE(DestroyMenu(p));
}

TEST_F(Controls, CtrlWIsTranslatedForTheTargetOnly) {
  HWND f = frame("Main");
  HACCEL a = LoadAccelerators(GetModuleHandle("gvres"), MAKEINTRESOURCE(103));
  ASSERT_TRUE(a);
  EXPECT_EQ(LoadAccelerators(GetModuleHandle("gvres"), MAKEINTRESOURCE(103)), a);
  EXPECT_FALSE(LoadAccelerators(GetModuleHandle("gvres"), MAKEINTRESOURCE(104)));
  winSetScriptText("key Main w ctrl\nkey Main w ctrl\nkey Main w\n");
  MSG m;
  std::vector<int> translated;
  // One pass for each script line: Ctrl+W with the frame as target, Ctrl+W with no target, and a
  // plain W. Just the first may be translated.
  for (HWND target : {f, HWND{}, f}) {
    // Other messages are dispatched on the way, but the key press itself is left in the variable
    // for TranslateAccelerator.
    for (GetMessage(&m, nullptr, 0, 0); m.message != WM_KEYDOWN; GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    translated.push_back(TranslateAccelerator(target, a, &m));
  }
  EXPECT_EQ(translated, (std::vector<int>{1, 0, 0}));
  // The 1 in the high word marks a command that came from an accelerator; a menu pick has 0 there.
  EXPECT_TRUE(saw(WM_COMMAND, MAKEWPARAM(1001, 1)));
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(Controls, StatesOfButtonsAndListsShowInTheDump) {
  HWND f = frame("Form", 300, 200);
  // For a child window the menu argument carries the control's id, which is what the script lines
  // and the dialog functions look up.
  auto make = [&](const char* cls, const char* text, DWORD style, int id, int y) {
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, 5, y, 80, 16, f, HMENU(id), nullptr, nullptr);
  };
  make("button", "One", BS_AUTORADIOBUTTON | WS_GROUP, 1, 0);
  make("button", "Two", BS_AUTORADIOBUTTON, 2, 20);
  make("button", "Three", BS_AUTORADIOBUTTON, 3, 40);
  // WS_GROUP starts a new group here, so the radio buttons' group ends at "Three". Clicking
  // "Three" clears "One" but leaves this box alone.
  make("button", "Keep", BS_AUTOCHECKBOX | WS_GROUP, 4, 60);
  HWND list = make("listbox", "", LBS_NOTIFY | WS_GROUP, 5, 80);
  HWND pass = make("edit", "", ES_PASSWORD, 6, 100);
  make("scrollbar", "", SBS_VERT, 7, 120);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("y"));
  // With a limit of 3 the typed "secret" stops at "sec", which the text and the dump below both
  // show.
  SendMessage(pass, EM_LIMITTEXT, 3, 0);
  CheckDlgButton(f, 1, BST_CHECKED);
  winSetScriptText("click left Form#3\nclick left Form#4\nselect Form#5 1\ntext Form#6 secret\nscroll Form#7 thumbposition 12\n");
  runOut();
  EXPECT_EQ(IsDlgButtonChecked(f, 1), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(f, 3), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(f, 4), BST_CHECKED);
  char typed[8];
  GetDlgItemText(f, 6, typed, sizeof typed);
  EXPECT_STREQ(typed, "sec");
  EXPECT_TRUE(saw(WM_COMMAND, MAKEWPARAM(5, LBN_SELCHANGE)));
  // The high word carries the thumb's position, 12, and the low word the scroll code.
  EXPECT_TRUE(saw(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 12)));
  std::string dump = winDumpTree();
  for (const char* line : {"  \"One\" class button id 1 at 5,0 size 80x16 client 80x16 check 0\n",
                           "  \"Three\" class button id 3 at 5,40 size 80x16 client 80x16 check 1\n",
                           "  \"Keep\" class button id 4 at 5,60 size 80x16 client 80x16 check 1\n",
                           "  \"\" class listbox id 5 at 5,80 size 80x16 client 80x16 entries \"x\" \"y\" selected 1\n",
                           "  \"sec\" class edit id 6 at 5,100 size 80x16 client 80x16 focus password\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
  HWND client = CreateWindowEx(0, "MDICLIENT", "", WS_CHILD, 0, 0, 10, 10, f, nullptr, nullptr, nullptr);
  SendMessage(client, WM_MDICASCADE, 0, 0);
  SendMessage(client, WM_MDITILE, 0, 0);
  EXPECT_EQ(winMdiArrangements(), (std::vector<std::string>{"cascade", "tile"}));
}

TEST_F(Controls, ControlsPaintPlainlyForSnapshots) {
  HWND d = CreateDialogParam(GetModuleHandle("gvres"), MAKEINTRESOURCE(1100), nullptr, recordDlg, 0);
  SendDlgItemMessage(d, 1101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
  SendDlgItemMessage(d, 1101, LB_SETCURSEL, 0, 0);
  ShowWindow(d, SW_SHOW);
  // Paints at once, so the pixels can be read without running a message loop.
  UpdateWindow(d);
  HWND list = GetDlgItem(d, 1101), ok = GetDlgItem(d, 1102);
  HDC ld = GetDC(list), od = GetDC(ok);
  RECT lc;
  GetClientRect(list, &lc);
  // The list has one entry, so its bottom right corner is bare background. The pixel in the next
  // check lies at the right edge of the entry's row, showing that the highlight spans the full
  // width.
  EXPECT_EQ(GetPixel(ld, lc.right - 1, lc.bottom - 1), GetSysColor(COLOR_WINDOW));  // empty list area
  EXPECT_EQ(GetPixel(ld, lc.right - 1, 1), GetSysColor(COLOR_HIGHLIGHT));          // the selected entry
  EXPECT_EQ(GetPixel(od, 0, 0), GetSysColor(COLOR_WINDOWFRAME));                   // the button's frame
  EXPECT_EQ(GetPixel(od, 2, 2), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(list, ld);
  ReleaseDC(ok, od);
  TempDir t;
  EXPECT_TRUE(winSnapshot(d, t.file("popup.png")));
  DestroyWindow(d);
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Controls, OwnerDrawnButtonsAskTheirParent) {
  struct Seen {
    static LRESULT proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
      if (msg == WM_DRAWITEM) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // Packs the control and the action into one number, which works because the actions are
        // below 10: control 8 drawn entirely gives 8 * 10 + 1 = 81.
        got.emplace_back(msg, di->CtlID * 10 + di->itemAction);
      }
      return DefWindowProc(h, msg, wp, lp);
    }
  };
  WNDCLASS wc;
  wc.lpfnWndProc = Seen::proc;
  wc.lpszClassName = "Owner";
  RegisterClass(&wc);
  HWND f = CreateWindowEx(0, "Owner", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  CreateWindowEx(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 20, 20, f, HMENU(8), nullptr, nullptr);
  UpdateWindow(f);
  EXPECT_TRUE(saw(WM_DRAWITEM, 8 * 10 + ODA_DRAWENTIRE));
}

}  // namespace

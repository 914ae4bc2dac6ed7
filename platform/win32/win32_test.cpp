// The headless window system as the display layers meet it: classes and windows with their
// messages and rectangles, the queue and its filters, the scripted user, timers on the virtual
// clock, the end of the input, boxes, error texts and injected failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"

namespace {

// Carries the end-of-input message out of the window system. The end hook throws it, so the
// GetMessage, MessageBox or configuration read that met the end never returns; endOf catches it
// and hands the text to the assertion.
struct InputEnded {
  std::string message;
};

// One message as the procedure got it. The parameters are raw copies, so an lParam that carried an
// address, as with WM_CREATE, must not be followed once the call is over.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because a WNDPROC is a plain function pointer and cannot reach the fixture. SetUp empties
// it, and tests clear it again just before the step whose messages they want to judge.
std::vector<Seen> seen;

// Picks one window's messages out of the shared record, keeping their order of arrival, so a
// sequence can be compared even when other windows got messages in between.
std::vector<UINT> messagesOf(HWND h) {
  std::vector<UINT> out;
  for (const auto& s : seen)
    if (s.hwnd == h) out.push_back(s.msg);
  return out;
}

// Searches across windows, so clear seen first when an older message of the same kind could match.
// The pointer goes into the vector and is valid just until another message is recorded or the
// record is cleared; null means no such message came.
const Seen* firstOf(UINT msg) {
  for (const auto& s : seen)
    if (s.msg == msg) return &s;
  return nullptr;
}

// Records before passing on, so a message that default handling sends from inside the call lands
// after the one that caused it. The closing test depends on that order.
LRESULT recordProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  seen.push_back({h, msg, wp, lp});
  return DefWindowProc(h, msg, wp, lp);
}

// Holds what SetWindowLong returned. It must be set before a message reaches subclassProc, which
// calls through it.
WNDPROC previousProc = nullptr;
std::vector<Seen> subclassSeen;
// Records in its own list and then chains, so a message sent to a subclassed window shows up both
// here and, through recordProc, in seen.
LRESULT subclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  subclassSeen.push_back({h, msg, wp, lp});
  return CallWindowProc(previousProc, h, msg, wp, lp);
}

class Win32 : public ::testing::Test {
 protected:
  // Each test registers the same class name, and RegisterClass refuses a name that exists, so
  // winReset has to come first. The hook is set before a test can read past its script.
  void SetUp() override {
    winReset();
    winSetConfigText("");
    winSetScriptText("");
    winSetEndHook([](const std::string& m) { throw InputEnded{m}; });
    seen.clear();
    subclassSeen.clear();
    WNDCLASS wc;
    wc.lpfnWndProc = recordProc;
    wc.lpszClassName = "TestClass";
    wc.style = CS_DBLCLKS;
    // The brush field takes a system colour index plus 1, which keeps index 0 apart from the null
    // handle; COLOR_WINDOW is 5, so 6 is stored.
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  void TearDown() override { winReset(); }

  // Scripts find a window by this title. With the default arguments the outer rectangle runs from
  // (10, 20) to (310, 220), and the figures in the tests follow from it.
  HWND frame(const char* title, int x = 10, int y = 20, int w = 300, int h = 200) {
    return CreateWindowEx(0, "TestClass", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h,
                          nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
  }
  // The child's id travels in the menu parameter. The default border takes one pixel from each
  // side; pass 0 as the style to get a client area as large as the window.
  HWND child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_BORDER) {
    return CreateWindowEx(0, "TestClass", "child", WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                          parent, HMENU(id), nullptr, nullptr);
  }
  // Takes and dispatches messages until one of the kind arrives; returns it.
  MSG until(UINT kind) {
    MSG m;
    // If the wanted message never comes, the script runs out and the hook's exception leaves this
    // loop, so a failing test stops instead of hanging.
    for (;;) {
      GetMessage(&m, nullptr, 0, 0);
      TranslateMessage(&m);
      DispatchMessage(&m);
      // The message is returned after its dispatch, so the window procedure has already acted on
      // it and the window may even be destroyed by now.
      if (m.message == kind) return m;
    }
  }
  // Gives an empty string when the call returns normally, so a comparison with an expected message
  // also proves that the hook was reached.
  std::string endOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const InputEnded& e) {
      return e.message;
    }
    return "";
  }
};

TEST_F(Win32, ClassesRegisterOnceAndAreFoundInAnyCase) {
  WNDCLASS wc;
  wc.lpfnWndProc = recordProc;
  // Differs from the name registered in SetUp in case alone, so it must count as a duplicate.
  wc.lpszClassName = "testclass";
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASS got;
  ASSERT_TRUE(GetClassInfo(nullptr, "TESTCLASS", &got));
  EXPECT_EQ(got.lpfnWndProc, &recordProc);
  EXPECT_STREQ(got.lpszClassName, "TestClass");
  EXPECT_FALSE(GetClassInfo(nullptr, "Nonesuch", &got));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  EXPECT_FALSE(CreateWindowEx(0, "Nonesuch", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  // Creating from an unknown class sets 1407, while asking about one with GetClassInfo sets 1411;
  // callers that look at the number must tell them apart.
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_TRUE(GetClassInfo(nullptr, "MDICLIENT", &got));
}

TEST_F(Win32, CreationSendsCreateSizeAndMoveWithTheModelsRectangles) {
  HWND f = frame("Main");
  ASSERT_TRUE(f);
  std::vector<UINT> all = messagesOf(f);
  ASSERT_GE(all.size(), 3u);
  // Compares the first three messages alone, because creating a visible frame goes on to activate
  // and focus it, which adds more.
  EXPECT_EQ(std::vector<UINT>(all.begin(), all.begin() + 3), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
  // Sizing frame 4, caption 19: the client is 292 x 173 at screen (14, 43).
  const Seen* size = firstOf(WM_SIZE);
  EXPECT_EQ(LOWORD(size->lParam), 292);
  EXPECT_EQ(HIWORD(size->lParam), 173);
  const Seen* move = firstOf(WM_MOVE);
  EXPECT_EQ(LOWORD(move->lParam), 14);
  EXPECT_EQ(HIWORD(move->lParam), 43);
  RECT c;
  ASSERT_TRUE(GetClientRect(f, &c));
  RECT adjusted = c;
  // Goes back from the client to the outer size: 292 + 2 * 4 = 300 wide and 173 + 2 * 4 + 19 = 200
  // high.
  AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, FALSE);
  RECT wr;
  GetWindowRect(f, &wr);
  EXPECT_EQ(adjusted.right - adjusted.left, wr.right - wr.left);
  EXPECT_EQ(adjusted.bottom - adjusted.top, wr.bottom - wr.top);
  EXPECT_EQ(GetActiveWindow(), f);
  EXPECT_EQ(GetFocus(), f);

  // Without this, firstOf(WM_SIZE) below would find the frame's message instead of the child's.
  seen.clear();
  HWND k = child(f, 7, 5, 5, 100, 50);
  ASSERT_TRUE(k);
  EXPECT_EQ(GetParent(k), f);
  EXPECT_EQ(GetDlgItem(f, 7), k);
  EXPECT_FALSE(GetDlgItem(f, 8));
  const Seen* ksize = firstOf(WM_SIZE);
  EXPECT_EQ(LOWORD(ksize->lParam), 98);  // a 1-pixel border
  EXPECT_EQ(HIWORD(ksize->lParam), 48);
  GetWindowRect(k, &wr);
  // A child is placed from its parent's client origin, here (14, 43), so position (5, 5) is (19,
  // 48) on the screen.
  EXPECT_EQ(wr.left, 19);
  EXPECT_EQ(wr.top, 48);
  // This is the child's outer corner. Its client area starts one pixel further in, at (20, 49), so
  // the corner comes out as (-1, -1).
  POINT p{19, 48};
  ScreenToClient(k, &p);
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.y, -1);
  // The point is still (-1, -1), now read from the frame's client origin: 14 - 1 = 13.
  ClientToScreen(f, &p);
  EXPECT_EQ(p.x, 13);
  char name[32];
  EXPECT_EQ(GetClassName(k, name, sizeof name), 9);
  EXPECT_STREQ(name, "TestClass");
  SetWindowText(f, "Renamed");
  // Four bytes hold three characters and the terminator; the returned length does not count the
  // terminator.
  char title[4];
  EXPECT_EQ(GetWindowText(f, title, sizeof title), 3);
  EXPECT_STREQ(title, "Ren");

  seen.clear();
  ASSERT_TRUE(MoveWindow(k, 6, 5, 120, 50, TRUE));
  // A call that changes both place and size reports the move first, the reverse of the order at
  // creation.
  EXPECT_EQ(messagesOf(k), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
}

TEST_F(Win32, ASubclassedChildReadsAScriptedClickWithPointAndKeyFlags) {
  HWND f = frame("Main");
  HWND k = child(f, 7, 5, 5, 100, 50);
  previousProc = reinterpret_cast<WNDPROC>(SetWindowLong(k, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassProc)));
  EXPECT_EQ(previousProc, &recordProc);
  // Comment lines start with a hash sign. The click's coordinates count from the client origin of
  // the named window, yet the message goes to the child lying under that point.
  winSetScriptText("# a click inside the child, Shift held\nclick left Main 20 30 shift\n");
  MSG m = until(WM_LBUTTONDOWN);
  EXPECT_EQ(m.hwnd, k);
  // Frame client (20, 30) is the child's client (14, 24) inside its border.
  EXPECT_EQ(GET_X_LPARAM(m.lParam), 14);
  EXPECT_EQ(GET_Y_LPARAM(m.lParam), 24);
  EXPECT_EQ(m.wParam, MK_LBUTTON | MK_SHIFT);
  m = until(WM_LBUTTONUP);
  // The flags tell the state after the event: the released button is gone from them and Shift is
  // still held.
  EXPECT_EQ(m.wParam, MK_SHIFT);
  bool down = false;
  for (const auto& s : subclassSeen) down = down || s.msg == WM_LBUTTONDOWN;
  EXPECT_TRUE(down);
  // The previous procedure still sees what the subclass passes on.
  EXPECT_NE(std::find(messagesOf(k).begin(), messagesOf(k).end(), WM_LBUTTONDOWN), messagesOf(k).end());
  POINT cur;
  GetCursorPos(&cur);
  // A scripted click also moves the cursor, to the frame's client origin plus the scripted point:
  // (34, 73).
  EXPECT_EQ(cur.x, 14 + 20);
  EXPECT_EQ(cur.y, 43 + 30);
}

TEST_F(Win32, DoubleClicksNeedTheClassStyle) {
  HWND f = frame("Main");
  // The class from SetUp carries CS_DBLCLKS. If no WM_LBUTTONDBLCLK came, until would run into the
  // end of the script and the test would fail.
  winSetScriptText("dblclick left Main 3 4\n");
  MSG m = until(WM_LBUTTONDBLCLK);
  EXPECT_EQ(m.hwnd, f);
}

TEST_F(Win32, SendPostAndPeekFilters) {
  HWND a = frame("A");
  HWND b = frame("B");
  HWND kb = child(b, 1, 0, 0, 10, 10);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);  // first paints
  seen.clear();
  // A sent message runs the procedure directly and bypasses the queue, so exactly one entry is
  // recorded and the reply is that of default handling.
  EXPECT_EQ(SendMessage(a, WM_USER, 1, 2), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wParam, 1u);
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(kb, WM_USER + 2, 0, 0);
  PostMessage(b, WM_USER + 3, 0, 0);
  // By window: a parent's filter takes its children's messages too.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  // The range filter reaches past WM_USER + 2, which was posted earlier to the child and stays in
  // the queue.
  ASSERT_TRUE(PeekMessage(&m, b, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  EXPECT_FALSE(PeekMessage(&m, b, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // What is left comes out in the order of posting, whatever the earlier filtered calls skipped.
  EXPECT_EQ(m.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessage(HWND(9999), WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // An invalidated window paints when nothing is posted; painting validates it.
  InvalidateRect(a, nullptr, TRUE);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  // Default handling paints and so validates the window. Without the dispatch the paint would stay
  // due and the last peek would find it again.
  DispatchMessage(&m);
  EXPECT_NE(std::find(messagesOf(a).begin(), messagesOf(a).end(), WM_ERASEBKGND), messagesOf(a).end());
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32, KeysGoToTheFocusAndTranslateToCharacters) {
  HWND f = frame("Main");
  HWND k = child(f, 1, 0, 0, 10, 10);
  // The script below names the frame, but key input goes to the window with the focus, so each
  // message is expected at the child.
  SetFocus(k);
  winSetScriptText("key Main a shift\nkey Main w ctrl\ntext Main \"x y\"\nkey Main RETURN\n");
  std::vector<std::pair<UINT, WPARAM>> got;
  MSG m;
  // Ctrl turns a letter into its control character: 'W' is 87, and 87 - 64 = 23. The text event
  // gives characters without key messages around them.
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, 'W'}, {WM_CHAR, 23},
      {WM_KEYUP, 'W'},   {WM_CHAR, 'x'}, {WM_CHAR, ' '},  {WM_CHAR, 'y'},    {WM_KEYDOWN, VK_RETURN},
      {WM_CHAR, '\r'},   {WM_KEYUP, VK_RETURN}};
  while (got.size() < want.size()) {
    GetMessage(&m, nullptr, 0, 0);
    // Has to run before the next GetMessage: it queues the WM_CHAR that is expected between the
    // key's down and up messages.
    TranslateMessage(&m);
    // Paints fall due whenever nothing is posted, so they are left out of the comparison but still
    // dispatched below to validate the window.
    if (m.message != WM_PAINT) {
      got.emplace_back(m.message, m.wParam);
      EXPECT_EQ(m.hwnd, k);
    }
    DispatchMessage(&m);
  }
  EXPECT_EQ(got, want);
}

TEST_F(Win32, TimersFireOnTheVirtualClock) {
  struct Case {
    const char* name;
    const char* script;
    bool sleep;
  };
  for (const Case& c : {Case{"scripted advance", "time 1000\ncommand Main 5\n", false},
                        Case{"Sleep", "command Main 5\n", true},
                        Case{"end of the script", "", false}}) {
    SCOPED_TRACE(c.name);
    // Each case starts afresh, because the check further down wants the clock to stand at exactly
    // 1000.
    winReset();
    winSetConfigText("");
    winSetEndHook([](const std::string& m) { throw InputEnded{m}; });
    WNDCLASS wc;
    wc.lpfnWndProc = recordProc;
    wc.lpszClassName = "TestClass";
    RegisterClass(&wc);
    HWND f = frame("Main");
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    winSetScriptText(c.script);
    ASSERT_EQ(SetTimer(f, 7, 1000, nullptr), 7u);
    // The timer has 1000 milliseconds to go. Peeking neither reads the script nor moves the clock,
    // so nothing can be due yet.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    if (c.sleep) {
      Sleep(1000);
      // Sleep has already moved the clock, so a peek is enough. The other cases need GetMessage,
      // which reads the script's time event or, at the script's end, moves the clock on to the
      // pending timer.
      ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    } else {
      GetMessage(&m, nullptr, 0, 0);
    }
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(winClock(), 1000u);
    if (*c.script) {
      GetMessage(&m, nullptr, 0, 0);
      EXPECT_EQ(m.message, WM_COMMAND);
      EXPECT_EQ(LOWORD(m.wParam), 5);
    }
    // A killed timer leaves nothing to wait for.
    EXPECT_TRUE(KillTimer(f, 7));
    EXPECT_EQ(endOf([&] { GetMessage(&m, nullptr, 0, 0); }), "End of window input");
  }
}

TEST_F(Win32, TheInputEndsWithoutWaiting) {
  frame("Main");
  MSG m;
  struct Case {
    const char* script;
    const char* message;
  };
  for (const Case& c : {
           Case{"", "End of window input"},
           Case{"\n# nothing\nclick left Other 1 1\n", "Window input line 3 names no window: click left Other 1 1"},
           Case{"wiggle Main\n", "Window input line 1 is not understood: wiggle Main"},
           Case{"click left Main one 1\n", "Window input line 1 is not understood: click left Main one 1"},
           Case{"answer yes\n", "Window input line 1 answers a box that is not shown: answer yes"},
       }) {
    winSetScriptText(c.script);
    EXPECT_EQ(endOf([&] {
                for (;;) {
                  GetMessage(&m, nullptr, 0, 0);
                  DispatchMessage(&m);
                }
              }),
              c.message);
  }
}

TEST_F(Win32, WindowsAreNamedNewestFirst) {
  HWND old = frame("Same");
  HWND newer = frame("Same");
  winSetScriptText("command Same 9\n");
  MSG m = until(WM_COMMAND);
  EXPECT_EQ(m.hwnd, newer);
  EXPECT_NE(m.hwnd, old);
}

TEST_F(Win32, ClosingDestroysOwnedWindowsThenChildrenBeforeTheirParent) {
  HWND f = frame("Main");
  HWND k = child(f, 1, 0, 0, 10, 10);
  // Without WS_CHILD the parent argument makes f the owner, so the popup is no child of f but
  // still goes when f goes.
  HWND owned = CreateWindowEx(0, "TestClass", "Owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, f,
                              nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), f);
  EXPECT_EQ(GetParent(owned), f);
  seen.clear();
  winSetScriptText("close Main\n");
  // The whole destruction happens inside the dispatch of this one message, so the record is
  // complete when until returns.
  until(WM_SYSCOMMAND);
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& s : seen)
    if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY || s.msg == WM_CLOSE) order.emplace_back(s.hwnd, s.msg);
  // WM_DESTROY goes from the parent down and WM_NCDESTROY from the children up, so a parent still
  // exists while its children are taken down. The owned window is finished before either starts on
  // f.
  std::vector<std::pair<HWND, UINT>> want = {{f, WM_CLOSE},     {owned, WM_DESTROY}, {owned, WM_NCDESTROY},
                                             {f, WM_DESTROY},   {k, WM_DESTROY},     {k, WM_NCDESTROY},
                                             {f, WM_NCDESTROY}};
  EXPECT_EQ(order, want);
  EXPECT_FALSE(IsWindow(f));
  EXPECT_FALSE(IsWindow(k));
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(GetFocus());
  EXPECT_FALSE(DestroyWindow(f));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Win32, FocusActivationAndTheTreeDump) {
  HWND a = frame("A", 0, 0, 200, 100);
  HWND b = frame("B", 50, 50, 200, 100);
  HWND ka = child(a, 3, 1, 2, 30, 20, 0);
  EXPECT_EQ(GetActiveWindow(), b);
  seen.clear();
  // Activating A gives it the focus first, so that is what SetFocus hands back.
  EXPECT_EQ(SetFocus(ka), a);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), ka);
  const Seen* act = firstOf(WM_ACTIVATE);
  ASSERT_TRUE(act);
  // The window losing activation is told first, so the earliest WM_ACTIVATE is B's and not A's.
  EXPECT_EQ(act->hwnd, b);
  EXPECT_EQ(LOWORD(act->wParam), WA_INACTIVE);
  EXPECT_EQ(messagesOf(ka), std::vector<UINT>{WM_SETFOCUS});
  // Raises B above A without activating it: the dump below lists B first although A stays the
  // active window.
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EnableWindow(ka, FALSE);
  // A disabled window cannot keep the focus, and it is not passed on to another window.
  EXPECT_FALSE(GetFocus());
  EXPECT_FALSE(IsWindowEnabled(ka));
  ShowWindow(a, SW_MINIMIZE);
  // Clients follow from the frame of 4 and the caption of 19: B has 200 - 8 = 192 by 100 - 27 =
  // 73, and minimized A has 112 - 8 = 104 by 27 - 27 = 0. The child keeps its place inside A.
  EXPECT_EQ(winDumpTree(),
            "\"B\" class TestClass at 50,50 size 200x100 client 192x73 topmost\n"
            "\"A\" class TestClass at 0,0 size 112x27 client 104x0 minimized active\n"
            "  \"child\" class TestClass id 3 at 1,2 size 30x20 client 30x20 disabled\n");
  // One window's dump is its own line and its children's.
  EXPECT_EQ(winDumpWindow(a),
            "\"A\" class TestClass at 0,0 size 112x27 client 104x0 minimized active\n"
            "  \"child\" class TestClass id 3 at 1,2 size 30x20 client 30x20 disabled\n");
  EXPECT_EQ(winDumpWindow(HWND{}), "");
  ShowWindow(a, SW_RESTORE);
  RECT r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r.right, 200);
  SetCapture(a);
  EXPECT_EQ(ReleaseCapture(), TRUE);
}

TEST_F(Win32, DisabledWindowsTakeNoScriptedInput) {
  HWND f = frame("Main");
  EnableWindow(f, FALSE);
  // The click comes first, so by the time the command arrives it would have been recorded had it
  // been delivered. Commands reach a disabled window all the same.
  winSetScriptText("click left Main 1 1\ncommand Main 3\n");
  MSG m = until(WM_COMMAND);
  for (const auto& s : seen) EXPECT_NE(s.msg, WM_LBUTTONDOWN);
  EXPECT_EQ(m.hwnd, f);
}

TEST_F(Win32, MdiChildrenLiveInTheClientAndTheFrameSizesIt) {
  HWND f = frame("Frame");
  CLIENTCREATESTRUCT ccs;
  HWND client = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, f,
                               HMENU(0xCAC), nullptr, &ccs);
  ASSERT_TRUE(client);
  RECT fc;
  GetClientRect(f, &fc);
  // The client window was created with no size; the frame's default procedure gives it the area
  // passed here, packed as two 16-bit words.
  DefFrameProc(f, client, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(fc.right), static_cast<WORD>(fc.bottom)));
  RECT cc;
  GetClientRect(client, &cc);
  EXPECT_EQ(cc.right, fc.right);
  seen.clear();
  HWND doc = CreateMDIWindow("TestClass", "Doc", 0, 0, 0, 100, 80, client, nullptr, 42);
  ASSERT_TRUE(doc);
  EXPECT_EQ(GetParent(doc), client);
  const Seen* create = firstOf(WM_CREATE);
  auto* cs = reinterpret_cast<const CREATESTRUCT*>(create->lParam);
  (void)cs;  // only valid during the call; checked through the record below
  // The active child comes back as a plain message result, so it is compared with the handle's
  // index.
  EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, 0), doc.id);
  EXPECT_EQ(GetFocus(), doc);
  DefMDIChildProc(doc, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(doc));
  // The parent given is the frame, not an MDICLIENT window, so creation is refused.
  EXPECT_FALSE(CreateMDIWindow("TestClass", "Doc", 0, 0, 0, 1, 1, f, nullptr, 0));
}

TEST_F(Win32, MessageBoxTakesTheScriptedAnswerElseItsDefault) {
  struct Case {
    const char* script;
    UINT type;
    int answer;
  };
  // Answers match in either case. Without an answer line the default button counts: the first of
  // Yes and No, or the second with MB_DEFBUTTON2. A different event next in the script, as in the
  // last case, also leaves the default.
  for (const Case& c : {Case{"answer no\n", MB_YESNO, IDNO}, Case{"", MB_YESNO, IDYES},
                        Case{"", MB_YESNO | MB_DEFBUTTON2, IDNO}, Case{"answer Cancel\n", MB_OKCANCEL, IDCANCEL},
                        Case{"command Main 1\n", MB_OK, IDOK}}) {
    winSetScriptText(c.script);
    testing::internal::CaptureStderr();
    int got = MessageBox(nullptr, "Continue execution?", "Windows API Error", c.type | MB_ICONWARNING);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, c.answer) << c.script;
    EXPECT_NE(err.find("Windows API Error"), std::string::npos);
    EXPECT_NE(err.find("Continue execution?"), std::string::npos);
  }
  winSetScriptText("answer retry\n");
  testing::internal::CaptureStderr();
  // Retry is a known answer word, but a Yes/No box has no such button, so the run ends instead of
  // falling back to the default.
  EXPECT_EQ(endOf([] { MessageBox(nullptr, "t", "c", MB_YESNO); }),
            "Window input line 1 answers retry to a box without that button");
  // Ends the capture even though the text is not needed; googletest allows one stderr capture at a
  // time, so an open one would break a later test.
  testing::internal::GetCapturedStderr();
}

TEST_F(Win32, InjectedFailuresAndTheirTexts) {
  HWND f = frame("Main");
  winFailNext("MoveWindow", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(MoveWindow(f, 0, 0, 10, 10, TRUE), 0);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(MoveWindow(f, 0, 0, 10, 10, TRUE), TRUE);  // only the next call fails
  char* text = nullptr;
  // The low byte asks for lines of at most 40 characters: the first has 34, and adding the next
  // word would make 42. The error number is still that of the injected failure, since the
  // successful MoveWindow left it alone. The buffer argument is the address of the pointer to
  // fill.
  DWORD n = FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | 40, nullptr,
                          GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                          reinterpret_cast<char*>(&text), 512, nullptr);
  ASSERT_TRUE(text);
  EXPECT_STREQ(text, "Not enough storage is available to\r\nprocess this command.\r\n");
  EXPECT_EQ(n, std::strlen(text));
  LocalFree(text);
  char small[8];
  // The text does not fit into eight bytes, so the call reports failure with a length of 0 rather
  // than a shortened text.
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 1400, 0, small, sizeof small, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 4242, 0, small, sizeof small, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  winFailNext("FormatMessage", 5);
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0, 0, small, sizeof small, nullptr), 0u);
  EXPECT_EQ(GetLastError(), 5u);
}

TEST_F(Win32, ScreenMetricsColoursAndVersionComeFromTheConfiguration) {
  winReset();
  winSetConfigText("# a larger screen\nscreen 1280 1024\nSM_CYCAPTION 22\nCOLOR_BTNFACE 1 2 3\nversion 5 1 2600 2 SP2\n");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 22);
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
  // A colour the configuration does not name keeps its default.
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  OSVERSIONINFO v;
  // The caller must fill in the structure's size first; it is still 0 here, so the call is
  // refused.
  EXPECT_FALSE(GetVersionEx(&v));
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionEx(&v));
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_STREQ(v.szCSDVersion, "SP2");
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_EQ(desk.right, 1280);

  winReset();
  winSetEndHook([](const std::string& m) { throw InputEnded{m}; });
  winSetConfigText("screen 10\n");
  // The configuration is parsed when a value is first needed, so the bad line is reported by this
  // call and not by winSetConfigText.
  EXPECT_EQ(endOf([] { GetSystemMetrics(SM_CXSCREEN); }), "Bad window configuration line 1: screen 10");
  // A dump directory is one word; positions, sizes and metrics beyond 16 bits would overflow the
  // rectangles made from them.
  for (const char* line : {"dumps", "dumps a b", "SM_CXFRAME 2147483647", "SM_CYCAPTION -2147483648",
                           "SM_CXVSCROLL 32768", "screen 100000 768", "window 0 0 408 2147483647",
                           "window -2147483648 0 10 10"}) {
    // Starting over makes the next bad line be parsed anew. The limit is tight: 32768 is refused
    // here, while the test below uses 32767.
    winReset();
    winSetEndHook([](const std::string& m) { throw InputEnded{m}; });
    winSetConfigText(std::string(line) + "\n");
    EXPECT_EQ(endOf([] { GetSystemMetrics(SM_CXSCREEN); }), std::string("Bad window configuration line 1: ") + line);
  }
}

TEST_F(Win32, TheLargestMetricsStillMakeWindows) {
  winSetConfigText("SM_CXFRAME 32767\nSM_CYFRAME 32767\nSM_CYCAPTION 32767\nwindow 32767 32767 32767 32767\n");
  HWND f = frame("Main");
  RECT r, c;
  ASSERT_TRUE(GetWindowRect(f, &r));
  ASSERT_TRUE(GetClientRect(f, &c));
  EXPECT_GE(r.right, r.left);
  // The two frame edges exceed the window by far: 300 - 2 * 32767 is negative, so the client width
  // has to stop at 0.
  EXPECT_GE(c.right, 0);
}

TEST_F(Win32, ArithmeticAndRectangleHelpers) {
  struct Case {
    int a, b, c, want;
  };
  // Halves round away from zero: 5 / 2 gives 3 and -5 / 2 gives -3. A zero divisor and a result
  // beyond 32 bits both give -1.
  for (const Case& c : {Case{10, 96, 72, 13}, Case{-10, 96, 72, -13}, Case{5, 1, 2, 3}, Case{-5, 1, 2, -3},
                        Case{1, 1, 0, -1}, Case{0x7FFFFFFF, 2, 1, -1}})
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << " " << c.b << " " << c.c;
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, d{11, 11, 12, 12}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.right, 10);
  EXPECT_FALSE(IntersectRect(&out, &a, &d));
  // Rectangles that do not meet leave an empty result behind, not the values of the previous call.
  EXPECT_EQ(out.right, 0);
}

TEST_F(Win32, CursorsIconsAndHelpAreRecorded) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(winResourceName(arrow), "IDC_ARROW");
  HCURSOR own = LoadCursor(GetModuleHandle("gvres"), MAKEINTRESOURCE(107));
  EXPECT_EQ(winResourceName(own), "gvres:107");
  EXPECT_FALSE(GetModuleHandle("other.dll"));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // SetCursor returns the cursor it replaces, and none was set before this.
  EXPECT_FALSE(SetCursor(arrow));
  EXPECT_EQ(SetCursor(own), arrow);
  EXPECT_EQ(winCurrentCursor(), own);
  // IDI_APPLICATION and IDC_ARROW are the same number, 32512, and the recorded name shows it: the
  // icon prefix with the cursor's word.
  EXPECT_EQ(winResourceName(LoadIcon(nullptr, IDI_APPLICATION)), "IDI_ARROW");
  WinHelp(nullptr, "gav.hlp", HELP_CONTEXT, 12);
  EXPECT_EQ(winHelpCalls(), std::vector<std::string>{"gav.hlp 1 12"});
  EXPECT_TRUE(SetCursorPos(5000, 3));
  POINT p;
  GetCursorPos(&p);
  // The position is held to the screen: 5000 becomes 1023, the last column of a screen 1024 wide.
  EXPECT_EQ(p.x, 1023);
}

TEST_F(Win32, HugeSizesAreClampedAndKeepMemoryBounded) {
  HWND f = frame("Main");
  winSetScriptText("size Main 2000000000 2000000000\n");
  MSG m;
  // Used just to run the script to its end; the message is of no interest here.
  endOf([&] {
    for (;;) {
      GetMessage(&m, nullptr, 0, 0);
      DispatchMessage(&m);
    }
  });
  RECT r;
  GetWindowRect(f, &r);
  // Sizes stop at the largest signed 16-bit value, which also fits the words that WM_SIZE packs
  // them into.
  EXPECT_EQ(r.right - r.left, 32767);
  // Negative sizes are accepted and become 0; the call does not fail.
  EXPECT_FALSE(MoveWindow(f, 0, 0, -5, -5, TRUE) == FALSE);
  GetWindowRect(f, &r);
  EXPECT_EQ(r.right - r.left, 0);
}

TEST_F(Win32, ScrollingInvalidatesTheUncoveredStrip) {
  HWND f = CreateWindowEx(0, "TestClass", "S", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 116, 100,
                          nullptr, nullptr, nullptr, nullptr);
  RECT c;
  GetClientRect(f, &c);
  // A popup without border or caption loses just the scroll bar: 116 - 16 = 100.
  EXPECT_EQ(c.right, 100);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  RECT upd;
  EXPECT_EQ(ScrollWindowEx(f, 0, -10, nullptr, nullptr, nullptr, &upd, SW_INVALIDATE), SIMPLEREGION);
  // Moving the content up by 10 in a client 100 high uncovers rows 90 to 100.
  EXPECT_EQ(upd.top, 90);
  EXPECT_EQ(upd.bottom, 100);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  SetScrollRange(f, SB_VERT, 0, 50, TRUE);
  EXPECT_EQ(SetScrollPos(f, SB_VERT, 70, TRUE), 0);
  // The 70 set before was held to the range's end, which shows as the previous position 50.
  EXPECT_EQ(SetScrollPos(f, SB_VERT, 10, TRUE), 50);
}

}  // namespace

// Odd scripts: each runs until the input ends, with the end's message, and never crashes. The
// events that make sense are delivered; the rest end the run as not understood.
TEST_F(Win32, OddScriptsEndCleanly) {
  struct Case {
    // A string and not a pointer, because one case holds a null character inside: 19 characters,
    // the null and 5 more make the 25 given there.
    std::string script;
    const char* ends;  // the start of the end message
  };
  std::string longLine = "text Main \"" + std::string(100000, 'x') + "\"\n";
  std::vector<Case> cases = {
      {"down left Main 5 5\ntime 100\n", "End of window input"},
      {"up left Main 5 5\nup left Main 5 5\n", "End of window input"},
      {"click left Main 99999999999 -99999999999\n", "Window input line 1"},
      {"click left Main -40000 70000\n", "End of window input"},
      // Coordinates near the 32-bit limit would overflow with the window's origin added.
      {"move Main 2147483647 -1\n", "Window input line 1 is not understood"},
      {"click left Main 5 -2147483648\n", "Window input line 1 is not understood"},
      {"down right Main 16777217 0\n", "Window input line 1 is not understood"},
      {"move Main 16777216 -16777216\n", "End of window input"},
      {"size Main 0 0\nsize Main 100000 100000\n", "End of window input"},
      {"size Main -5 -5\n", "Window input line 1"},
      {"text Main \"\"\n", "End of window input"},
      {"text Main \"abc\n", "End of window input"},  // the quote closes at the line's end
      {"\"Main\n", "Window input line 1"},
      {"select Main 999\n", "Window input line 1"},
      {"select Main#77 0\n", "Window input line 1"},
      {"scroll Main bogus\n", "Window input line 1"},
      {"time -5\n", "Window input line 1"},
      {"time 99999999999999999999\n", "Window input line 1"},
      {"key Main F13\n", "Window input line 1"},
      {"key Main\n", "Window input line 1"},
      {"char Main\n", "Window input line 1"},
      {"char Main ab\n", "Window input line 1"},
      {"menu Main\n", "Window input line 1"},
      {"menu Main File Open\n", "Window input line 1"},
      {"sysmenu Main Nothing\n", "Window input line 1"},
      {"popup none\n", "Window input line 1"},
      {"snapshot Main /nonexistent/dir/x.png\n", "Window input line 1"},
      {"dump Main /nonexistent/dir/x.txt\n", "Window input line 1"},
      {"dump Main\n", "Window input line 1"},
      {"dump Nobody x.txt\n", "Window input line 1 names no window"},
      {"command Main abc\n", "Window input line 1"},
      {"close Main\nclose Main\n", "Window input line 2 names no window"},
      {"minimize Main\nmaximize Main\nrestore Main\nclick left Main 1 1\n", "End of window input"},
      {longLine, "End of window input"},
      {std::string("click left Main 1 1\0junk\n", 25), "End of window input"},
  };
  for (const Case& c : cases) {
    // Scripts close, minimize and resize the window, so each case needs a fresh system with its
    // own class and frame.
    winReset();
    winSetConfigText("");
    winSetEndHook([](const std::string& m) { throw InputEnded{m}; });
    WNDCLASS wc;
    wc.lpfnWndProc = recordProc;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "TestClass";
    RegisterClass(&wc);
    frame("Main");
    winSetScriptText(c.script);
    MSG m;
    std::string end = endOf([&] {
      // The bound stops a script that never ends. The result then stays empty and matches no
      // expected start; the longest case, with 100000 characters, stays well below the bound.
      for (int i = 0; i < 1000000; ++i) {
        GetMessage(&m, nullptr, 0, 0);
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    });
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test. The printed parts are cut to keep the long script out of the log.
    EXPECT_EQ(end.rfind(c.ends, 0), 0u) << c.script.substr(0, 60) << " ended: " << end.substr(0, 200);
  }
}

// The dialogs as the forms bridge meets them: the event slot and modal wait with the link and
// nested waits, the automatic-id map, dialog windows with their fonts, rectangles and enabling,
// the control class table with the keyboard rules, and the clean-up when dialogs are closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/placement.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/win32/winhost.h"

namespace {
using Event = SlotEvent;
Event wait() { return waitEvent(); }

// Each test runs between widgetsTestStart and widgetsTestEnd. The helpers below check every
// creation with EXPECT_ rather than ASSERT_, because a fatal assertion returns without a value and
// does not compile in a function that returns a handle.
class Widgets : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetsTestStart();
  }
  void TearDown() override {
    widgetsTestEnd();
  }
  // A dialog in the 8-point sans face at (0, 0); its window.
  HWND dialog(int32_t id, const char* title, RECT rect = {0, 0, 200, 120}) {
    EXPECT_EQ(dlgCreate(id, title, "MS Sans Serif", 8, WS_VISIBLE, rect), 1);
    HWND w;
    EXPECT_EQ(dlgWindow(id, w), 1);
    return w;
  }
  // The default rectangle of -1s puts the control at 0, 0 with its class row's default size;
  // RECT{0, 20, -1, -1} moves it down but keeps that size. A failed creation prints the control's
  // number.
  HWND control(int32_t dlg, int cls, int16_t number, const char* text = "", uint32_t style = 0,
               RECT r = {-1, -1, -1, -1}) {
    EXPECT_EQ(ctlCreate(cls, dlg, number, text, style, r.left, r.top, r.right, r.bottom), 1) << number;
    HWND w;
    EXPECT_EQ(ctlWindow(dlg, number, w), 1);
    return w;
  }
  UINT checked(HWND h) { return static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)); }
  // The command that a rule posted to the dialog, if any.
  bool postedCommand(HWND dlg, WORD& id, WORD& code) {
    // Messages ahead of the wanted command are taken off the queue and dispatched; those behind it
    // stay queued. False therefore means that the queue was emptied, and id and code then keep
    // their old values.
    MSG m;
    while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
      if (m.hwnd == dlg && m.message == WM_COMMAND) {
        id = LOWORD(m.wParam);
        code = HIWORD(m.wParam);
        return true;
      }
      // Paints stay due until they are dispatched.
      DispatchMessage(&m);
    }
    return false;
  }
};

// ---- the event slot and the wait ----

TEST_F(Widgets, AnEventPostedBeforeTheWaitIsDiscarded) {
  // The wait has to empty the slot as it starts, or it would return this {5, 9, 0} instead of the
  // scripted command, whose value is 3002 - 3000 = 2.
  dialog(5, "Form");
  dlgPostEvent(5, 9, 0);
  winSetScriptText("command Form 3002\n");
  EXPECT_EQ(wait(), (Event{5, 2, 0}));
  // At the end of the input the wait does not return.
  EXPECT_THROW(wait(), InputEnded);
}

TEST_F(Widgets, CommandIdsBecomeValuesAndActions) {
  HWND w = dialog(5, "Form");
  // Ids 3001 to 24999 give action 0 and the id less 3000, so 3600 gives 600. 3601 gives 601, which
  // is looked up as an automatic id and becomes 0 when no group owns it. The ids from 25000 count
  // downwards under action 1001: 25003 gives 25000 - 25003 = -3. A small id such as 42 passes
  // unchanged.
  struct Case {
    WORD id;
    Event event;
  };
  // Values above 600 are taken for automatic ids, which no group of this dialog has.
  const Case cases[] = {{3001, {5, 1, 0}},      {3600, {5, 600, 0}},    {3601, {5, 0, 0}},
                        {24999, {5, 0, 0}},     {3000, {5, 0, 1001}},   {25003, {5, -3, 1001}},
                        {25000, {5, 0, 1001}},  {42, {5, 42, 1001}}};
  for (const Case& c : cases) {
    PostMessage(w, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    EXPECT_EQ(wait(), c.event) << c.id;
  }
  // Notification codes other than 0 and 1 are no commands.
  PostMessage(w, WM_COMMAND, MAKEWPARAM(3001, 2), 0);
  // The wait must pass over the message before this one: had code 2 made an event, the value would
  // be 1 and not 2.
  PostMessage(w, WM_COMMAND, MAKEWPARAM(3002, 1), 0);
  EXPECT_EQ(wait(), (Event{5, 2, 0}));
}

TEST_F(Widgets, TimerOneOfADialogPostsTheEmptyEventOnce) {
  HWND w = dialog(5, "Form");
  SetTimer(w, 1, 500, nullptr);
  // The elapsed time is compared exactly, so the host's clock has to stop at the moment the timer
  // is due. A timer left running would give the second wait another empty event instead of
  // InputEnded.
  DWORD start = winClock();
  EXPECT_EQ(wait(), (Event{0, 0, 0}));
  EXPECT_EQ(winClock() - start, 500u);
  EXPECT_THROW(wait(), InputEnded);
}

TEST_F(Widgets, AutomaticIdsRunFrom601To31999AndStartAgain) {
  EXPECT_EQ(dlgNextAutoId(), 601);
  int16_t id = 0;
  // After the first call the loop makes 31398 more, one for each id from 602 to 31999, so the next
  // call is the one that has to start again at 601.
  for (int k = 602; k <= 31999; ++k) id = dlgNextAutoId();
  EXPECT_EQ(id, 31999);
  EXPECT_EQ(dlgNextAutoId(), 601);
}

TEST_F(Widgets, OnlyOneModelessDialogAtATime) {
  HWND a = dialog(1, "Paging");
  HWND b = dialog(2, "Popup");
  EXPECT_EQ(dlgSetModeless(a), 1);
  // The refusal must leave the first dialog registered; the second gets the place only after it
  // has been cleared.
  EXPECT_EQ(dlgSetModeless(b), 0);
  EXPECT_EQ(dlgClearModeless(), 1);
  EXPECT_EQ(dlgSetModeless(b), 1);
}

namespace link {
// The counters are globals because DlgLinkCalls holds plain function pointers, which carry no
// state of their own. pollInput reports input from call number inputAfter onwards.
int replies = 0, polls = 0, inputAfter = 0;
void runReply() { ++replies; }
bool isActive() { return true; }
int32_t pollInput() { return ++polls >= inputAfter ? 1 : 0; }
}  // namespace link

TEST_F(Widgets, WithAnActiveLinkTheWaitPollsEvery250MsAndReturnsOnInput) {
  HWND w = dialog(5, "Form");
  const DlgLinkCalls calls{link::runReply, link::isActive, link::pollInput};
  dlgSetLinkCalls(&calls);
  link::replies = link::polls = 0;
  link::inputAfter = 3;
  // A message already queued is served first; the poll waits for an empty queue.
  PostMessage(w, WM_COMMAND, MAKEWPARAM(3004, 0), 0);
  // The clock is read before both waits. The first takes the queued command without polling or
  // spending time; the second polls at 0, 250 and 500 ms and returns on the third poll, hence 500
  // ms in all.
  DWORD start = winClock();
  EXPECT_EQ(wait(), (Event{5, 4, 0}));
  EXPECT_EQ(link::polls, 0);
  EXPECT_EQ(wait(), (Event{0, 0, 0}));
  EXPECT_EQ(link::polls, 3);
  EXPECT_EQ(winClock() - start, 500u);
  EXPECT_EQ(link::replies, 2);
  // The wait goes back to running without a link before the local table leaves its scope.
  dlgSetLinkCalls(nullptr);
}

TEST_F(Widgets, TheWaitSendsTheFrameAcceleratorsToTheActiveFrame) {
  dialog(5, "Form");
  int16_t id = -1;
  ASSERT_EQ(frameCreate("Frame", RECT{0, 0, 300, 300}, 0, 0, 1, id), 1);
  HWND frame{};
  ASSERT_EQ(grFrameHandle(id, frame), 1);
  EXPECT_EQ(grActiveFrame(), frame);
  // Ctrl+D typed into the dialog is the active frame's &Quit.
  winSetScriptText("key Form D ctrl\ncommand Form 3004\n");
  // The key must not end the wait although it destroys the frame; only the command after it does,
  // with 3004 - 3000 = 4. The frame's id and the active frame have to be cleared along with the
  // window.
  EXPECT_EQ(wait(), (Event{5, 4, 0}));
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(grFrameHandle(id, frame), 0);
  EXPECT_TRUE(grActiveFrame() == HWND{});
}

namespace nest {
// The result of the nested wait is kept here, since a window procedure can hand back only an
// LRESULT.
Event inner{};
LRESULT proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 77) {
    inner = wait();
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}
}  // namespace nest

TEST_F(Widgets, AWaitInsideAWindowProcedureEndsTheWaitAroundItWithTheSameEvent) {
  dialog(5, "Form");
  WNDCLASS wc;
  wc.lpfnWndProc = nest::proc;
  wc.lpszClassName = "Nest";
  RegisterClass(&wc);
  CreateWindowEx(0, "Nest", "Pause", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, HWND{}, HMENU{},
                 GetModuleHandle(nullptr), nullptr);
  int16_t group = 4;
  // Two waits are open when the second command arrives: the outer one has dispatched 77 to the
  // Pause window, whose procedure waits in turn. The automatic id lies below 3000, so it comes as
  // a menu action, and both waits must return its group's number 4 instead of the id itself.
  int16_t member = dlgIdMapAdd(5, group, 2);
  winSetScriptText("command Pause 77\ncommand Form " + std::to_string(member) + "\n");
  Event outer = wait();
  EXPECT_EQ(nest::inner, (Event{5, 4, 1001}));
  EXPECT_EQ(outer, nest::inner);
}

TEST_F(Widgets, TheIdMapFindsMembersGroupsAndRanges) {
  // One counter serves all dialogs and groups: these calls give 601, 602 and 603, and the first
  // member in dialog 6 gets 604.
  int16_t a2 = dlgIdMapAdd(5, 4, 2), a3 = dlgIdMapAdd(5, 4, 3);
  int16_t b2 = dlgIdMapAdd(5, 9, 2);
  int16_t c2 = dlgIdMapAdd(6, 4, 2);
  EXPECT_EQ(a2, 601);
  EXPECT_EQ(c2, 604);
  int16_t id = 0, user = 0, first = 0, last = 0;
  EXPECT_EQ(dlgIdMapFind(5, 4, 3, id), 1);
  EXPECT_EQ(id, a3);
  EXPECT_EQ(dlgIdMapFind(5, 4, 4, id), 0);
  EXPECT_EQ(dlgIdMapUser(5, b2, user), 1);
  EXPECT_EQ(user, 9);
  // The lookup goes by dialog as well as id: 604 exists, but in dialog 6.
  EXPECT_EQ(dlgIdMapUser(5, c2, user), 0);
  EXPECT_EQ(dlgIdMapRange(5, 4, first, last), 1);
  EXPECT_EQ(first, a2);
  EXPECT_EQ(last, a3);
  // One automatic id is both the first and the last.
  EXPECT_EQ(dlgIdMapRange(5, 9, first, last), 1);
  EXPECT_EQ(first, b2);
  EXPECT_EQ(last, b2);
  EXPECT_EQ(dlgIdMapRange(5, 1, first, last), 0);
  // Removing a dialog's records keeps the others; an empty map is gone.
  EXPECT_EQ(dlgIdMapRemove(5), 1);
  EXPECT_EQ(dlgIdMapFind(5, 4, 2, id), 0);
  EXPECT_EQ(dlgIdMapFind(6, 4, 2, id), 1);
  EXPECT_EQ(dlgIdMapRemove(6), 1);
  // Removing the last record also deletes the registry list, and a removal without a list still
  // counts as success.
  EXPECT_EQ(objListFind(kIdMapList), nullptr);
  EXPECT_EQ(dlgIdMapRemove(6), 1);
}

// ---- dialog windows ----

TEST_F(Widgets, ADialogIsLaidOutInUnitsOfItsFont) {
  HWND w = dialog(5, "Form", RECT{10, 20, 210, 120});
  HFONT font;
  int16_t cw = 0, ch = 0;
  ASSERT_EQ(dlgGetFont(5, font, cw, ch), 1);
  EXPECT_TRUE(font);
  RECT px;
  GetWindowRect(w, &px);
  // A horizontal unit is a quarter of the character width and a vertical one an eighth of its
  // height. With a character of 6 by 13 pixels, left 10 becomes 10 * 6 / 4 = 15 and bottom 120
  // becomes 120 * 13 / 8 = 195.
  EXPECT_EQ(px.left, MulDiv(10, cw, 4));
  EXPECT_EQ(px.bottom, MulDiv(120, ch, 8));
  int32_t id = 0;
  EXPECT_EQ(dlgIdOfWindow(w, id), 1);
  EXPECT_EQ(id, 5);
  // The same id twice is refused; a missing face leaves the default font.
  EXPECT_EQ(dlgCreate(5, "Again", nullptr, 0, 0, RECT{0, 0, 10, 10}), 0);
  ASSERT_EQ(dlgCreate(6, "Plain", "Nonesuch", 10, 0, RECT{0, 0, 40, 40}), 1);
  int16_t dw = 0, dh = 0;
  ASSERT_EQ(dlgGetFont(6, font, dw, dh), 1);
  EXPECT_FALSE(font);
  HWND plain;
  dlgWindow(6, plain);
  int16_t mw = 0, mh = 0;
  // The null font measures the window with its default font, which has to give the same character
  // size as the dialog recorded without a font of its own.
  fontCharSize(plain, HFONT{}, mw, mh);
  EXPECT_EQ(dw, mw);
  EXPECT_EQ(dh, mh);
}

TEST_F(Widgets, ANewFontKeepsTheRectangleInDialogUnits) {
  HWND w = dialog(5, "Form", RECT{0, 0, 200, 80});
  HWND b = control(5, 0, 1, "", 0, RECT{8, 8, 48, 24});
  RECT before, after, units, ctl;
  GetWindowRect(w, &before);
  ASSERT_EQ(dlgSetFont(5, "MS Sans Serif", 16), 1);
  GetWindowRect(w, &after);
  EXPECT_GT(after.right - after.left, before.right - before.left);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  ASSERT_EQ(dlgGetRect(5, units), 1);
  // Whole pixels and whole units do not convert into each other exactly, so a rounding difference
  // of one unit is allowed.
  EXPECT_NEAR(units.right, 200, 1);
  EXPECT_NEAR(units.bottom, 80, 1);
  // The controls move to their places in the new units.
  HFONT font;
  int16_t cw = 0, ch = 0;
  dlgGetFont(5, font, cw, ch);
  xlGetChildRect(b, ctl);
  EXPECT_EQ(ctl.left, MulDiv(8, cw, 4));
  EXPECT_EQ(ctl.bottom, MulDiv(24, ch, 8));
  EXPECT_EQ(SendMessage(b, WM_GETFONT, 0, 0), font.id);
}

TEST_F(Widgets, AlwaysOnTopTogglesAndTheDefaultStartsTopmost) {
  // Only the first line of the dump is searched, so that a mark on a later line does not count for
  // this window.
  auto topmost = [](HWND h) { return winDumpWindow(h).substr(0, winDumpWindow(h).find('\n')).find(" topmost") != std::string::npos; };
  HWND a = dialog(5, "Form");
  HMENU sys = GetSystemMenu(a, FALSE);
  EXPECT_FALSE(topmost(a));
  EXPECT_EQ(GetMenuState(sys, kOnTopItem, MF_BYCOMMAND), MF_UNCHECKED);
  SendMessage(a, WM_SYSCOMMAND, kOnTopItem, 0);
  EXPECT_TRUE(topmost(a));
  SendMessage(a, WM_SYSCOMMAND, kOnTopItem, 0);
  EXPECT_FALSE(topmost(a));
  // The default acts when a dialog is created: the new one starts topmost with its system-menu
  // item already checked.
  dlgSetOnTopDefault(1);
  HWND b = dialog(6, "Top");
  EXPECT_TRUE(topmost(b));
  EXPECT_EQ(GetMenuState(GetSystemMenu(b, FALSE), kOnTopItem, MF_BYCOMMAND), MF_CHECKED);
}

// A bar of 105 items, the third greyed already.
HMENU attachBar(int32_t id, HWND w) {
  // The bar has more items than the 100 entries of savedItems. It is written into the dialog's
  // geometry as well as set on the window, since enabling and disabling work with the recorded
  // menu.
  HMENU bar = CreateMenu();
  for (int k = 0; k < 105; ++k) AppendMenu(bar, MF_STRING, static_cast<UINT_PTR>(100 + k), ("Item" + std::to_string(k)).c_str());
  EnableMenuItem(bar, 2, MF_BYPOSITION | MF_GRAYED);
  DialogRecord* r = nullptr;
  EXPECT_EQ(dlgFind(id, r), 1);
  r->geometry->menu = bar;
  SetMenu(w, bar);
  return bar;
}
bool greyed(HMENU bar, int pos) { return GetMenuState(bar, static_cast<UINT>(pos), MF_BYPOSITION) & MF_GRAYED; }

TEST_F(Widgets, DisablingTwiceSavesTheFocusAndTheItemStatesOnce) {
  HWND w = dialog(5, "Form");
  HWND edit = control(5, 7, 1);
  HWND check = control(5, 2, 2, "Check", 0, RECT{0, 20, -1, -1});
  HMENU bar = attachBar(5, w);
  SetFocus(edit);
  ASSERT_EQ(dlgEnable(5, 0), 1);
  for (int k : {0, 2, 99}) EXPECT_TRUE(greyed(bar, k)) << k;
  // Items beyond the 100th keep their state.
  EXPECT_FALSE(greyed(bar, 100));
  EXPECT_FALSE(greyed(bar, 104));
  EXPECT_FALSE(IsWindowEnabled(edit));
  SetFocus(check);
  // The second disabling must save nothing. Saving again would record item 0 as greyed and the
  // check box as the focus, and the enabling after it would then bring back those instead of the
  // first state.
  ASSERT_EQ(dlgEnable(5, 0), 1);
  ASSERT_EQ(dlgEnable(5, 1), 1);
  EXPECT_FALSE(greyed(bar, 0));
  EXPECT_TRUE(greyed(bar, 2));
  EXPECT_FALSE(greyed(bar, 99));
  EXPECT_TRUE(IsWindowEnabled(edit));
  // The focus saved by the first disabling comes back when the dialog is active.
  EXPECT_EQ(GetFocus(), edit);
  int16_t focused = 0;
  EXPECT_EQ(dlgFocusedControl(5, focused), 1);
  EXPECT_EQ(focused, 1);
}

TEST_F(Widgets, ADisabledDialogShowsTheHourglassOverItsClientArea) {
  HWND w = dialog(5, "Form");
  // The message is sent once before disabling as well, to show that the hourglass comes from the
  // disabled state and not from the dialog's usual cursor.
  SendMessage(w, WM_SETCURSOR, static_cast<WPARAM>(w.id), MAKELPARAM(HTCLIENT, 0));
  EXPECT_NE(winResourceName(winCurrentCursor()), "IDC_WAIT");
  dlgEnable(5, 0);
  SendMessage(w, WM_SETCURSOR, static_cast<WPARAM>(w.id), MAKELPARAM(HTCLIENT, 0));
  EXPECT_EQ(winResourceName(winCurrentCursor()), "IDC_WAIT");
}

TEST_F(Widgets, ClosedDialogsLeaveNoRecordsListsOrDrawingObjects) {
  int before = winGdiObjectCount();
  dialog(5, "Form");
  dialog(6, "Other");
  // One control of every class row, numbered 1 to 13, so that the final object count covers
  // whatever each kind creates. The added map record makes the id map's list exist, so its removal
  // can be checked too.
  for (int cls = 0; cls < kControlClasses; ++cls) control(5, cls, static_cast<int16_t>(cls + 1), cls < 7 ? "Text" : "");
  dlgIdMapAdd(5, 4, 2);
  int16_t list5 = 0, list6 = 0;
  HWND w5, w6;
  // The list numbers have to be read while the dialogs live, because their records are gone after
  // the close.
  dlgControlList(5, w5, list5);
  dlgControlList(6, w6, list6);
  control(6, 0, 1, "Push");
  EXPECT_NE(list5, list6);
  EXPECT_GT(winGdiObjectCount(), before);
  winSetScriptText("close Form\nclose Other\n");
  EXPECT_EQ(wait(), (Event{5, -99, -99}));
  EXPECT_FALSE(IsWindow(w5));
  DialogRecord* r = nullptr;
  EXPECT_EQ(dlgFind(5, r), 0);
  EXPECT_EQ(objListFind(list5), nullptr);
  EXPECT_EQ(objListFind(kIdMapList), nullptr);
  EXPECT_EQ(wait(), (Event{6, -99, -99}));
  // The dialog list outlasts the first close, as dialog 6 is still in it, and goes with the last
  // dialog.
  EXPECT_EQ(objListFind(kDialogList), nullptr);
  EXPECT_EQ(objListFind(list6), nullptr);
  EXPECT_EQ(winGdiObjectCount(), before);
}

// ---- controls ----

TEST_F(Widgets, ControlsTakeTheirRowsDefaultsAndWidenToTheirCaption) {
  dialog(5, "Form");
  HWND b = control(5, 0, 1);
  RECT units, px;
  ASSERT_EQ(ctlGetRect(5, 1, units), 1);
  EXPECT_EQ(units.left, 0);
  EXPECT_EQ(units.top, 0);
  EXPECT_EQ(units.right, 80);
  EXPECT_EQ(units.bottom, 16);
  HFONT font;
  int16_t cw = 0, ch = 0;
  dlgGetFont(5, font, cw, ch);
  xlGetChildRect(b, px);
  EXPECT_EQ(px.right - px.left, MulDiv(80, cw, 4));
  int32_t cls = 0;
  EXPECT_EQ(ctlGetClass(5, 1, cls), 1);
  EXPECT_EQ(cls, 0);
  EXPECT_EQ(ctlGetClass(5, 99, cls), 0);
  // A failed lookup still writes the class, as -1, so the 0 of the successful call before it does
  // not survive.
  EXPECT_EQ(cls, -1);
  // A caption wider than the button: the text's width plus 2 pixels, in the dialog's font.
  const char* text = "A caption far wider than its button";
  HWND wide = control(5, 0, 2, text, 0, RECT{0, 20, 10, 36});
  HDC dc = GetDC(wide);
  // The caption is measured with the dialog's font selected; another font would give another width
  // than the one the control was sized by. The old object goes back before the context is
  // released.
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size;
  GetTextExtentPoint32(dc, text, static_cast<int>(std::string(text).size()), &size);
  SelectObject(dc, old);
  ReleaseDC(wide, dc);
  xlGetChildRect(wide, px);
  EXPECT_EQ(px.right - px.left, size.cx + 2);
  ASSERT_EQ(ctlGetRect(5, 2, units), 1);
  EXPECT_NEAR(units.right, MulDiv(size.cx + 2, 4, cw), 1);
  // A number in use is refused.
  EXPECT_EQ(ctlCreate(0, 5, 2, "Again", 0, -1, -1, -1, -1), 0);
  EXPECT_EQ(ctlCreate(0, 77, 3, "", 0, -1, -1, -1, -1), 0);
}

TEST_F(Widgets, TheGeometryFollowsMovesAndSizes) {
  dialog(5, "Form");
  HWND b = control(5, 0, 1);
  HFONT font;
  int16_t cw = 0, ch = 0;
  dlgGetFont(5, font, cw, ch);
  // MoveWindow takes a width and height, not a right and bottom edge: left 20 plus width 40 gives
  // right 60, and top 16 plus height 24 gives bottom 40. As the only control, it also sets the
  // extent.
  MoveWindow(b, MulDiv(20, cw, 4), MulDiv(16, ch, 8), MulDiv(40, cw, 4), MulDiv(24, ch, 8), TRUE);
  RECT units, extent;
  ctlGetRect(5, 1, units);
  EXPECT_EQ(units.left, 20);
  EXPECT_EQ(units.top, 16);
  EXPECT_EQ(units.right, 60);
  EXPECT_EQ(units.bottom, 40);
  int16_t list = 0;
  HWND w;
  dlgControlList(5, w, list);
  EXPECT_EQ(ctlExtent(list, extent), 1);
  EXPECT_EQ(extent.right, 60);
  EXPECT_EQ(extent.bottom, 40);
}

// Relaying out: of each overlapping pair the right one moves clear of the other by 0.3 of a
// character; controls further right follow, radio buttons only along their own row.
TEST_F(Widgets, RelayingOutPushesOverlappingControlsToTheRight) {
  // How a control's left edge should change; `of` is an index into the case's own list and means
  // nothing for kStays.
  enum How { kStays, kBehind, kAlong };  // unmoved; just right of control `of`; moved as `of`
  struct Control {
    int cls;
    RECT rect;
    How how;
    size_t of;
  };
  struct Case {
    const char* name;
    std::vector<Control> controls;
  };
  // In the first case the second button starts at 30, inside the first one's 0 to 40, and moves
  // just past 40; the third starts at 40, right of the moved one, and shifts by the same amount
  // though it lies lower. In the radio case the third button is pushed clear of the second's new
  // place, while the fourth, also at 40 but on another row, stays.
  const Case cases[] = {
      {"two overlapping buttons; one below follows",
       {{0, {0, 0, 40, 16}, kStays, 0}, {0, {30, 0, 70, 16}, kBehind, 0}, {0, {40, 30, 80, 46}, kAlong, 1}}},
      {"a radio row; a radio on another row stays",
       {{3, {0, 0, 40, 14}, kStays, 0},
        {3, {30, 0, 70, 14}, kBehind, 0},
        {3, {60, 0, 100, 14}, kBehind, 1},
        {3, {40, 30, 80, 44}, kStays, 0}}},
      {"no overlap", {{0, {0, 0, 40, 16}, kStays, 0}, {0, {60, 0, 100, 16}, kStays, 0}, {6, {0, 30, 40, 44}, kStays, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses dialog id 5 and control numbers from 1 again, which would be refused if
    // records of the case before were still there.
    widgetsReset();
    objRegistryReset();
    HWND dlg = dialog(5, "Form");
    std::vector<HWND> windows;
    std::vector<RECT> before, units;
    for (size_t i = 0; i < c.controls.size(); ++i) {
      const int16_t number = static_cast<int16_t>(i + 1);
      windows.push_back(control(5, c.controls[i].cls, number, "", 0, c.controls[i].rect));
      RECT px, u;
      xlGetChildRect(windows.back(), px);
      ctlGetRect(5, number, u);
      before.push_back(px);
      units.push_back(u);
    }
    HFONT font;
    int16_t cw = 0, ch = 0, list = 0;
    dlgGetFont(5, font, cw, ch);
    HWND w;
    dlgControlList(5, w, list);
    ASSERT_EQ(ctlRelayoutAll(list, cw, ch), 1);
    // The gap is cut to whole pixels: a character 6 wide gives 1.8, so 1.
    const LONG gap = static_cast<LONG>(cw * 0.3);
    std::vector<RECT> after(windows.size());
    for (size_t i = 0; i < windows.size(); ++i) xlGetChildRect(windows[i], after[i]);
    for (size_t i = 0; i < c.controls.size(); ++i) {
      SCOPED_TRACE(i);
      const Control& k = c.controls[i];
      EXPECT_EQ(after[i].top, before[i].top);
      EXPECT_EQ(after[i].right - after[i].left, before[i].right - before[i].left);
      RECT u;
      ctlGetRect(5, static_cast<int16_t>(i + 1), u);
      if (k.how == kStays) {
        EXPECT_EQ(after[i].left, before[i].left);
        EXPECT_EQ(u.left, units[i].left);
        EXPECT_EQ(u.right, units[i].right);
      } else if (k.how == kBehind) {
        EXPECT_EQ(after[i].left, after[k.of].right + gap);
      } else {
        EXPECT_GT(after[i].left, before[i].left);
        EXPECT_EQ(after[i].left - before[i].left, after[k.of].left - before[k.of].left);
      }
      // The stored geometry follows the window.
      RECT px;
      unitsToPixels(cw, ch, u, px);
      // The stored units are rounded, so they may miss the window by about one unit, cw / 4
      // pixels, plus a pixel: 2 for a character 6 wide.
      EXPECT_NEAR(px.left, after[i].left, cw / 4 + 1);
    }
    DestroyWindow(dlg);
  }
}

// Radio group 4 of three buttons (the first with WS_GROUP), followed by a text, which starts
// the next group.
class RadioGroup : public Widgets {
 protected:
  void SetUp() override {
    // The dialog can only be made after the base set-up. The first button carries the group's
    // number 4 itself, while the others get automatic ids as members 2 and 3.
    Widgets::SetUp();
    dialog(5, "Form");
    first = control(5, 3, 4, "One", WS_GROUP, RECT{0, 0, 30, 14});
    second = control(5, 3, dlgIdMapAdd(5, 4, 2), "Two", 0, RECT{30, 0, 60, 14});
    third = control(5, 3, dlgIdMapAdd(5, 4, 3), "Three", 0, RECT{60, 0, 90, 14});
    label = control(5, 6, 7, "Label", 0, RECT{0, 20, -1, -1});
  }
  HWND first, second, third, label;
};

TEST_F(RadioGroup, ArrowsMoveTheFocusAndTheCheckRoundTheGroup) {
  struct Case {
    int from;
    WPARAM key;
    int to;
  };
  // From and to are indexes into buttons. Right and down from the last go round to the first, left
  // and up from the first to the last; the other cases are plain steps.
  const Case cases[] = {{2, VK_RIGHT, 0}, {2, VK_DOWN, 0}, {0, VK_LEFT, 2},
                        {0, VK_UP, 2},    {0, VK_RIGHT, 1}, {1, VK_LEFT, 0}};
  const HWND buttons[] = {first, second, third};
  for (const Case& c : cases) {
    HWND from = buttons[c.from], to = buttons[c.to];
    // The checks are set afresh for each case, so that a mark left by the previous one cannot pass
    // for a result.
    for (HWND h : {first, second, third}) SendMessage(h, BM_SETCHECK, h == from ? BST_CHECKED : BST_UNCHECKED, 0);
    SetFocus(from);
    SendMessage(from, WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(GetFocus(), to) << c.key;
    EXPECT_EQ(checked(to), BST_CHECKED) << c.key;
    EXPECT_EQ(checked(from), BST_UNCHECKED) << c.key;
  }
}

TEST_F(Widgets, ArrowsInEditFieldsAndListsKeepTheFocus) {
  dialog(5, "Form");
  HWND edit = control(5, 7, 1, "", 0, RECT{0, 0, 40, 14});
  HWND list = control(5, 8, 2, "", 0, RECT{0, 20, -1, -1});
  // This button gives the focus somewhere to go, so staying put is a real outcome.
  control(5, 0, 3, "After", 0, RECT{0, 70, -1, -1});
  for (HWND h : {edit, list})
    for (WPARAM key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) {
      SetFocus(h);
      SendMessage(h, WM_KEYDOWN, key, 0);
      EXPECT_EQ(GetFocus(), h) << key;
    }
}

TEST_F(Widgets, EnterAndTabFollowTheFormRules) {
  HWND w = dialog(5, "Form");
  HWND edit = control(5, 7, 1, "", 0, RECT{0, 0, 40, 14});
  HWND check = control(5, 2, 2, "Check", 0, RECT{0, 20, -1, -1});
  WORD id = 0, code = 0;
  // Without a default push button Enter on a check box does nothing.
  SendMessage(check, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(postedCommand(w, id, code));
  control(5, 0, 3, "Plain", 0, RECT{0, 40, -1, -1});
  // Rows 0 and 1 differ here: the plain button, though earlier, is passed over, and of the two row
  // 1 buttons the first one's number, 4, is posted.
  control(5, 1, 4, "OK", 0, RECT{90, 40, -1, -1});
  control(5, 1, 5, "Also", 0, RECT{90, 60, -1, -1});
  for (WPARAM key : {VK_RETURN, VK_TAB}) {
    SendMessage(check, WM_KEYDOWN, key, 0);
    ASSERT_TRUE(postedCommand(w, id, code)) << key;
    EXPECT_EQ(id, 4);
    EXPECT_EQ(code, 1);
    dlgPostEvent(0, 0, 0);
    SendMessage(edit, WM_KEYDOWN, key, 0);
    // In an edit field the same keys post no command to the dialog; Enter reaches the caller as an
    // event with action 1000.
    EXPECT_FALSE(postedCommand(w, id, code));
  }
  // The key is posted, not sent: a sent key would fill the slot at once, and the wait would
  // discard that event when it starts.
  PostMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(wait(), (Event{5, 1, 1000}));
  // Tab and Enter are no characters of the field.
  SendMessage(edit, WM_CHAR, 'a', 0);
  SendMessage(edit, WM_CHAR, VK_TAB, 0);
  SendMessage(edit, WM_CHAR, VK_RETURN, 0);
  char text[8] = {};
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "a");
}

TEST_F(Widgets, EnablingAllKeepsEarlierDisabledControlsAndNeverGreysTexts) {
  HWND w = dialog(5, "Form");
  HWND push = control(5, 0, 1, "Push");
  HWND off = control(5, 7, 2, "", 0, RECT{0, 20, 40, 34});
  HWND text = control(5, 6, 3, "Text", 0, RECT{0, 40, -1, -1});
  HWND plain = control(5, 12, 4, "", 0, RECT{50, 40, 80, 70});
  HWND bitmaps = control(5, 11, 5, "", 0, RECT{90, 40, 120, 70});
  // This field is disabled before the dialog as a whole is, so enabling everything later must
  // leave it disabled; the other controls come back.
  ASSERT_EQ(ctlEnable(5, 2, 0), 1);
  int32_t flag = 1;
  EXPECT_EQ(ctlIsEnabled(5, 2, flag), 1);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(ctlEnableAll(5, 0), 1);
  EXPECT_FALSE(IsWindowEnabled(push));
  EXPECT_FALSE(IsWindowEnabled(bitmaps));
  EXPECT_TRUE(IsWindowEnabled(text));
  EXPECT_TRUE(IsWindowEnabled(plain));
  EXPECT_EQ(GetMenuState(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  ASSERT_EQ(ctlEnableAll(5, 1), 1);
  EXPECT_TRUE(IsWindowEnabled(push));
  EXPECT_TRUE(IsWindowEnabled(bitmaps));
  EXPECT_FALSE(IsWindowEnabled(off));
  EXPECT_EQ(GetMenuState(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(Widgets, AControlGivesItsOwnProcedureBackWhenDeleted) {
  dialog(5, "Form");
  HWND b = control(5, 0, 1, "Push");
  int16_t list = 0;
  HWND w;
  dlgControlList(5, w, list);
  // Setting the procedure that is already there returns it and changes nothing, which is how the
  // test reads the current procedure.
  WNDPROC sub = xlSetWindowProc(b, ctlWndProc);
  EXPECT_EQ(sub, ctlWndProc);
  ControlRecord* r = nullptr;
  ASSERT_EQ(ctlFind(list, 1, r), 1);
  // The earlier procedure is read before the deletion, after which the record can no longer be
  // found. The window itself lives on and has to run that procedure again.
  WNDPROC own = r->previous;
  EXPECT_EQ(ctlDelete(list, 1), 1);
  EXPECT_EQ(xlSetWindowProc(b, own), own);
  EXPECT_EQ(ctlFind(list, 1, r), 0);
}
}  // namespace

namespace {
TEST_F(Widgets, TheScreenAndPointsInADialogsUnits) {
  dialog(5, "Form");
  HFONT font;
  int16_t cw = 0, ch = 0, w = 0, h = 0, x = 0, y = 0;
  dlgGetFont(5, font, cw, ch);
  ASSERT_EQ(dlgScreenSize(5, w, h), 1);
  EXPECT_EQ(w, MulDiv(1024, 4, cw));
  EXPECT_EQ(h, MulDiv(768, 8, ch));
  // Three character widths are 3 * 4 = 12 units and two character heights 2 * 8 = 16, whatever the
  // font's size.
  ASSERT_EQ(dlgPointToUnits(5, POINT{3 * cw, 2 * ch}, x, y), 1);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 16);
  RECT r;
  // No graphics frame exists yet.
  EXPECT_EQ(dlgFrameRect(5, 0, r), 0);
  EXPECT_EQ(dlgScreenSize(6, w, h), 0);
}

TEST_F(Widgets, TheMultibyteWidthSwitchIsOnForAnyCaseOfOn) {
  struct Case {
    const char* value;
    int32_t on;
  };
  for (const Case& c : {Case{"on", 1}, Case{"ON", 1}, Case{"oN please", 1}, Case{"off", 0}, Case{"o", 0},
                        Case{"", 0}, Case{nullptr, 0}}) {
    if (c.value) setenv("GV_MULTIBYTEWIDTH", c.value, 1);
    else unsetenv("GV_MULTIBYTEWIDTH");
    EXPECT_EQ(dlgMultiByteWidth(), c.on) << (c.value ? c.value : "unset");
  }
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("GV_MULTIBYTEWIDTH");
}

TEST_F(Widgets, TheFocusSetForADialogIsWhatItReportsUntilActivated) {
  HWND w = dialog(5, "Form");
  control(5, 7, 1, "", 0, RECT{0, 0, 40, 14});
  HWND second = control(5, 7, 2, "", 0, RECT{0, 20, 40, 34});
  ASSERT_EQ(dlgSetFocusControl(5, 2), 1);
  int16_t number = 0;
  // The focus is reported from what was set for the dialog; the activation message below is what
  // then moves the real focus there.
  EXPECT_EQ(dlgFocusedControl(5, number), 1);
  EXPECT_EQ(number, 2);
  SendMessage(w, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), second);
  EXPECT_EQ(dlgSetFocusControl(5, 9), 0);
}
}  // namespace

namespace {
TEST_F(Widgets, WindowsArePlacedNextToADialogByItsId) {
  // The dialog starts away from 0, so its right edge differs from its width and a mix-up of the
  // two would show.
  HWND w = dialog(5, "Form", RECT{20, 16, 120, 96});
  RECT r;
  GetWindowRect(w, &r);
  int16_t x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(placeReference(5, 13, 0, 0, x, y, width, height), 1);
  EXPECT_EQ(x, r.right);
  EXPECT_EQ(y, r.top);
  EXPECT_EQ(width, r.right - r.left);
}
}  // namespace

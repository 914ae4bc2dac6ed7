// Graphics frames on substitute windows: titles and ids, the Pan/Zoom menu by setting and flag,
// destruction of one frame and of all, and failures while a frame is made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/canvastesting.h"
#include "graphics/win32/driver/drawstatus.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/placement.h"
#include "platform/win32/winhost.h"

namespace {
// Exercises graphics frames from creation to destruction on substitute windows, going through the
// public frame calls and reading the results back from window handles, menus and records. Each
// test starts from a fresh canvas set-up with the Pan/Zoom setting cleared, makes its frames
// through one helper that returns the new id, and turns ids back into windows through another.
// Environment variables, the current window and the list of frames outlast a single test, so the
// fixture puts them back afterwards. The window procedure here leaves every message to the default
// handling.
LRESULT ownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    canvasTestStart("", "FrameTestClass", ownProc);
    setenv("GAVWINDOWSTATS", "off", 1);
    unsetenv("GAVPANZOOM");
  }
  // The current window is cleared before the frames are destroyed, because a frame that is current
  // refuses to go and would be carried into the next test.
  void TearDown() override {
    unsetenv("GAVWINDOWSTATS");
    unsetenv("GAVPANZOOM");
    grSetCurrentWindow(-1);
    frameDestroyAll();
    canvasTestEnd();
  }
  // The id starts at -7, which no frame gets, so a creation that fails without writing the id
  // shows up in the caller's comparison as well.
  static int16_t make(const char* title = nullptr, int32_t menuFlag = 1) {
    int16_t id = -7;
    EXPECT_EQ(frameCreate(title, RECT{0, 0, 408, 346}, 0, 0, menuFlag, id), 1);
    return id;
  }
  // An unknown id leaves the handle null; the destruction tests rely on that to see that a frame
  // is gone.
  static HWND frameOf(int16_t id) {
    HWND w{};
    grFrameHandle(id, w);
    return w;
  }
  // Just the first line of the dump is searched, so a flag on a later line does not count. Without
  // a line break the whole dump is taken.
  static bool topmost(HWND w) {
    std::string dump = winDumpWindow(w);
    return dump.substr(0, dump.find('\n')).find(" topmost") != std::string::npos;
  }
  static std::string title(int16_t id) {
    char text[64] = {};
    GetWindowText(frameOf(id), text, sizeof text);
    return text;
  }
};

TEST_F(Frames, TitlesAreGivenOrViewWithTheId) {
  int16_t first = make();
  // An empty title is treated like a missing one: both give "View" and the id.
  int16_t second = make("");
  int16_t third = make("Map");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(title(first), "View 0");
  EXPECT_EQ(title(second), "View 1");
  EXPECT_EQ(title(third), "Map");
  // The canvas carries the frame's id and fills the client area without a status line.
  FrameRecord* r = nullptr;
  ASSERT_EQ(frameFind(third, r), 1);
  CanvasRecord* c = nullptr;
  ASSERT_EQ(canvasFindByWindow(r->canvas, c), 1);
  EXPECT_EQ(c->id, third);
  RECT fc, cc;
  GetClientRect(r->frame, &fc);
  GetClientRect(r->canvas, &cc);
  EXPECT_EQ(cc.right, fc.right);
  EXPECT_EQ(cc.bottom, fc.bottom);
  int16_t h = -1;
  EXPECT_EQ(drawStatusHeight(r->frame, h), 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(canvasFrameWindow(r->canvas), r->frame);
  EXPECT_EQ(grActiveFrame(), frameOf(third));
}

TEST_F(Frames, IdsWrapToTheLowestFreeOneAndRunOutAfter99) {
  for (int i = 0; i <= kFrameMaxId; ++i) ASSERT_EQ(make(), i);
  int16_t id = -7;
  EXPECT_EQ(frameCreate(nullptr, RECT{0, 0, 200, 200}, 0, 0, 1, id), 0);
  EXPECT_EQ(id, -7);
  EXPECT_EQ(frameNextId(), -1);
  // Frame 40 is freed before frame 7, yet 7 is handed out first. The order therefore comes from
  // the lowest free id and not from the order of destruction.
  ASSERT_EQ(frameDestroy(frameOf(40)), 1);
  ASSERT_EQ(frameDestroy(frameOf(7)), 1);
  EXPECT_EQ(make(), 7);
  EXPECT_EQ(make(), 40);
  frameResetIds();
  // With every other id still taken, 3 is the one free id that the search can return after the
  // reset.
  ASSERT_EQ(frameDestroy(frameOf(3)), 1);
  EXPECT_EQ(make(), 3);
}

TEST_F(Frames, DestroyingAllEndsAtAFrameThatCannotGo) {
  make();
  int16_t kept = make();
  make();
  // Being the current window is what blocks the destruction of this frame, both alone and with all
  // the others.
  grSetCurrentWindow(kept);
  EXPECT_EQ(frameDestroy(frameOf(kept)), 0);
  // The result 0 tells that a frame was left over, not that nothing happened: the frames made
  // before and after the kept one are gone.
  EXPECT_EQ(frameDestroyAll(), 0);
  EXPECT_TRUE(frameOf(0) == HWND{});
  EXPECT_TRUE(frameOf(2) == HWND{});
  EXPECT_TRUE(IsWindow(frameOf(kept)));
  grSetCurrentWindow(-1);
  EXPECT_EQ(frameDestroyAll(), 1);
  EXPECT_TRUE(frameOf(kept) == HWND{});
}

TEST_F(Frames, AWindowOrRecordThatCannotBeMadeFailsTheFrame) {
  // Each named call fails once; the frame is not made and nothing of it stays.
  for (const char* call : {"RegisterClass", "CreateWindowEx"}) {
    SCOPED_TRACE(call);
    winSetScriptText("answer yes\nanswer yes\n");
    winFailNext(call, 8);
    int16_t id = -7;
    EXPECT_EQ(frameCreate(nullptr, RECT{0, 0, 300, 300}, 0, 0, 1, id), 0);
    EXPECT_EQ(id, -7);
    // Id 0 is the one the failed frame would have had, so no record may be found under it.
    FrameRecord* r = nullptr;
    EXPECT_NE(frameFind(0, r), 1);
  }
  // Getting id 0 here shows that the two failed attempts used up no id and that creation works
  // again.
  EXPECT_EQ(make(), 0);
}

TEST_F(Frames, TheMenuFollowsThePanZoomSettingAndTheFlag) {
  struct Case {
    const char* setting;
    int32_t flag;
    bool bar;
    int enabled;
  };
  // A null setting stands for an unset variable. The last number is how many menu commands must be
  // enabled: 3 with "on" and flag 0, 12 with the variable unset and flag 1.
  for (const Case& k : {Case{"off", 1, false, 0}, Case{"on", 0, true, 3}, Case{nullptr, 1, true, 12}}) {
    SCOPED_TRACE(k.setting ? k.setting : "unset");
    if (k.setting) {
      setenv("GAVPANZOOM", k.setting, 1);
    } else {
      unsetenv("GAVPANZOOM");
    }
    HWND f = frameOf(make(nullptr, k.flag));
    HMENU bar = GetMenu(f);
    EXPECT_EQ(static_cast<bool>(bar), k.bar);
    if (!bar) continue;
    // GetMenuState gives -1 for a command that is not in the menu. That value has all bits set,
    // the grey one included, so a missing command is not counted as enabled.
    int enabled = 0;
    for (UINT id = kFrameCmdCreate; id <= kFrameCmdQuit; ++id)
      if (!(GetMenuState(bar, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))) ++enabled;
    EXPECT_EQ(enabled, k.enabled);
    if (k.enabled == 3) {
      // State 0 means present, enabled and unchecked, so this pins down which three commands
      // remain.
      for (UINT id : {1001u, 1008u, 1012u}) EXPECT_EQ(GetMenuState(bar, id, MF_BYCOMMAND), 0u) << id;
    }
  }
}
TEST_F(Frames, CursorModesSetTheirCursorsOnlyInsideTheCanvas) {
  FrameRecord* r = nullptr;
  ASSERT_EQ(frameFind(make(), r), 1);
  HWND canvas = r->canvas;
  RECT c;
  GetClientRect(canvas, &c);
  auto cursorAt = [canvas](LONG x, LONG y) {
    POINT p{x, y};
    ClientToScreen(canvas, &p);
    SetCursorPos(p.x, p.y);
  };
  // Modes 8, 9, 11, 12, 14 and others have no cursor: the default one shows.
  const std::pair<int32_t, int> modes[] = {{0, 0},    {1, 114},  {2, 106}, {3, 107},  {4, 111},  {5, 113},
                                           {6, 108},  {7, 109},  {8, 0},   {9, 0},    {10, 106}, {11, 0},
                                           {12, 0},   {13, 110}, {14, 0},  {15, 112}, {16, 200}, {17, 0}};
  cursorAt(10, 10);
  for (const auto& [mode, resource] : modes) {
    SCOPED_TRACE(mode);
    // The cursor of the previous mode is cleared first; otherwise a mode without a cursor would
    // still show the old resource name.
    SetCursor(HCURSOR{});
    grSetCursorMode(mode);
    EXPECT_EQ(frameCursorHook(canvas), resource ? 1 : 0);
    EXPECT_EQ(winResourceName(winCurrentCursor()), resource ? "gvres:" + std::to_string(resource) : "");
  }
  // Mode 1 has a cursor, so a result of 0 below can come only from the position.
  grSetCursorMode(1);
  // The right and bottom values of the client rectangle still count as inside, one pixel beyond
  // what Win32 treats as the client area. The next position, right + 1, is outside.
  cursorAt(c.right, c.bottom);
  EXPECT_EQ(frameCursorHook(canvas), 1);
  cursorAt(c.right + 1, 10);
  EXPECT_EQ(frameCursorHook(canvas), 0);
  cursorAt(10, -1);
  EXPECT_EQ(frameCursorHook(canvas), 0);
}

TEST_F(Frames, AreaPointsAreTakenEveryFourthCallAndStopAt600) {
  // No rubber polygon is on: the first entry keeps the origin.
  readoutRecording(1);
  EXPECT_EQ(readoutAddPoint(10, 0), 1);
  float area = -1;
  ASSERT_EQ(readoutPolygonArea(10, 10, area), 1);
  // The corners are the origin, (10, 0) and the passed point (10, 10): half of 10 times 10 is 50.
  EXPECT_FLOAT_EQ(area, 50);
  std::vector<int16_t> counts;
  for (int i = 0; i < 8; ++i) {
    readoutAddPoint(static_cast<float>(i), 1);
    counts.push_back(readoutPointCount());
  }
  // The call before the loop was the first, so the loop makes calls 2 to 9. The count grows at
  // calls 4 and 8, which are the third and seventh passes.
  EXPECT_EQ(counts, (std::vector<int16_t>{2, 2, 3, 3, 3, 3, 4, 4}));
  // These calls would add a full table's worth of points to the four already there; the count must
  // stop at the limit.
  for (int i = 0; i < 4 * kReadoutMaxPoints; ++i) readoutAddPoint(1, 1);
  EXPECT_EQ(readoutPointCount(), kReadoutMaxPoints);
  ASSERT_EQ(readoutPolygonArea(10, 10, area), 1);
  // Switching recording off empties the tables.
  readoutRecording(0);
  EXPECT_EQ(readoutPointCount(), 0);
  EXPECT_EQ(readoutPolygonArea(10, 10, area), 0);
}
TEST_F(Frames, NoCloseDropsQuitAndActivationKeepsTheOnTopChoice) {
  int16_t first = make();
  // The choice applies to the frame made next, so the second frame is on top and the first is not.
  frameSetNextOnTop(1);
  int16_t second = make();
  HWND a = frameOf(first), b = frameOf(second);
  EXPECT_EQ(grActiveFrame(), b);
  ASSERT_EQ(frameNoClose(first), 1);
  // The value -1 means that the command was removed from the menu, not merely greyed.
  EXPECT_EQ(GetMenuState(GetMenu(a), kFrameCmdQuit, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_NE(GetMenuState(GetSystemMenu(a, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(GetMenu(b), kFrameCmdQuit, MF_BYCOMMAND), 0u);
  // Activation brings a frame forward only for the moment; the checked one stays on top.
  ASSERT_EQ(frameActivate(first), 1);
  EXPECT_EQ(grActiveFrame(), a);
  EXPECT_FALSE(topmost(a));
  ASSERT_EQ(frameActivate(second), 1);
  EXPECT_EQ(grActiveFrame(), b);
  EXPECT_TRUE(topmost(b));
  EXPECT_EQ(frameActivate(42), 0);
}
TEST_F(Frames, FlushingDropsOnlyMouseButtonsAndPumpingDispatchesWithoutWaiting) {
  HWND f = frameOf(make());
  // Messages left from making the frame are dispatched first, so that the queue holds just the
  // five posted below.
  MSG m;
  while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  for (UINT msg : {WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, WM_RBUTTONUP, WM_MOUSEMOVE, WM_COMMAND})
    PostMessage(f, msg, 0, 0);
  grFlushMouse();
  std::vector<UINT> left;
  while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) left.push_back(m.message);
  // The two remaining messages must also keep the order in which they were posted.
  EXPECT_EQ(left, (std::vector<UINT>{WM_MOUSEMOVE, WM_COMMAND}));
  // &Quit posted to the frame runs when the queue is pumped; the empty queue does not block.
  PostMessage(f, WM_COMMAND, kFrameCmdQuit, 0);
  grPumpMessages();
  EXPECT_FALSE(IsWindow(f));
  // If pumping waited for a message, the test would hang here.
  grPumpMessages();
}
TEST_F(Frames, PlacementFindsAFrameByItsId) {
  placeSetLookups(nullptr, nullptr);
  make();
  int16_t id = -1;
  // This frame lies away from the corner where frame 0 is, so a lookup that took the wrong frame
  // would give other coordinates.
  ASSERT_EQ(frameCreate(nullptr, RECT{100, 50, 400, 250}, 0, 0, 1, id), 1);
  ASSERT_EQ(id, 1);
  // Frame 1 by reference -11: its top left with the offset; a missing frame fails the placement.
  int16_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(placeReference(-11, 0, 5, 6, x, y, w, h), 1);
  // Left 100 plus offset 5 is 105, and top 50 plus offset 6 is 56.
  EXPECT_EQ(x, 105);
  EXPECT_EQ(y, 56);
  EXPECT_EQ(placeReference(-17, 0, 5, 6, x, y, w, h), 0);
}
}  // namespace

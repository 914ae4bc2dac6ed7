// Graphics frames on substitute windows: titles and ids, the Pan/Zoom menu by setting and flag,
// destruction of one frame and of all, and failures while a frame is made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvastesting.h"
#include "graphics/win32/driver/drawstatus.h"
#include "graphics/win32/driver/frames.h"
#include "platform/win32/winhost.h"

namespace {
LRESULT ownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    canvasTestStart("", "FrameTestClass", ownProc);
    setenv("GAVWINDOWSTATS", "off", 1);
    unsetenv("GAVPANZOOM");
  }
  void TearDown() override {
    unsetenv("GAVWINDOWSTATS");
    unsetenv("GAVPANZOOM");
    grSetCurrentWindow(-1);
    frameDestroyAll();
    canvasTestEnd();
  }
  static int16_t make(const char* title = nullptr, int32_t menuFlag = 1) {
    int16_t id = -7;
    EXPECT_EQ(frameCreate(title, RECT{0, 0, 408, 346}, 0, 0, menuFlag, id), 1);
    return id;
  }
  static HWND frameOf(int16_t id) {
    HWND w{};
    grFrameHandle(id, w);
    return w;
  }
  static std::string title(int16_t id) {
    char text[64] = {};
    GetWindowText(frameOf(id), text, sizeof text);
    return text;
  }
};

TEST_F(Frames, TitlesAreGivenOrViewWithTheId) {
  int16_t first = make();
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
  ASSERT_EQ(frameDestroy(frameOf(40)), 1);
  ASSERT_EQ(frameDestroy(frameOf(7)), 1);
  EXPECT_EQ(make(), 7);
  EXPECT_EQ(make(), 40);
  frameResetIds();
  ASSERT_EQ(frameDestroy(frameOf(3)), 1);
  EXPECT_EQ(make(), 3);
}

TEST_F(Frames, DestroyingAllEndsAtAFrameThatCannotGo) {
  make();
  int16_t kept = make();
  make();
  grSetCurrentWindow(kept);
  EXPECT_EQ(frameDestroy(frameOf(kept)), 0);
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
    FrameRecord* r = nullptr;
    EXPECT_NE(frameFind(0, r), 1);
  }
  EXPECT_EQ(make(), 0);
}

TEST_F(Frames, TheMenuFollowsThePanZoomSettingAndTheFlag) {
  struct Case {
    const char* setting;
    int32_t flag;
    bool bar;
    int enabled;
  };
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
    int enabled = 0;
    for (UINT id = kFrameCmdCreate; id <= kFrameCmdQuit; ++id)
      if (!(GetMenuState(bar, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))) ++enabled;
    EXPECT_EQ(enabled, k.enabled);
    if (k.enabled == 3)
      for (UINT id : {1001u, 1008u, 1012u}) EXPECT_EQ(GetMenuState(bar, id, MF_BYCOMMAND), 0u) << id;
  }
}
}  // namespace

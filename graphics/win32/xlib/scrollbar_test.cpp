// Scroll-bar calls as sliders and scrolled canvases use them: a control's range and position,
// a position beyond the range kept at its end, and a failed range going to the error box while
// the caller goes on.
#include <gtest/gtest.h>

#include <string>

#include "graphics/win32/xlib/xlib.h"
#include "platform/win32/winhost.h"

namespace {
LRESULT plainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }
}  // namespace

TEST(ScrollBars, AControlsRangeAndPositionAndAFailedRange) {
  winReset();
  winSetConfigText("");
  winSetScriptText("answer yes\n");
  WNDCLASS wc{};
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = "ScrollTest";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND main = xlCreateWindow("ScrollTest", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr,
                             nullptr);
  HWND bar = xlCreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 16}, main, HMENU(5));
  ASSERT_TRUE(bar);
  EXPECT_TRUE(xlSetCtlScrollRange(bar, 10, 40));
  int low = 0, high = 0;
  SendMessage(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 40);
  struct Case {
    int32_t set, got;
  };
  const Case cases[] = {{25, 25}, {40, 40}, {99, 40}, {-3, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(xlSetCtlScrollPos(bar, c.set), 1);
    EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), c.got) << c.set;
  }
  testing::internal::CaptureStderr();
  winFailNext("SetScrollRange", 6);
  EXPECT_FALSE(xlSetCtlScrollRange(bar, 0, 5));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("graphics/win32/xlib/scrollbar.cpp: Error 6 from SetScrollRange on line "), std::string::npos)
      << err;
  EXPECT_EQ(xlSetScrollRange(main, 1, 0, 9), 1);
  EXPECT_EQ(xlSetScrollPos(main, 1, 4), 1);
  winReset();
}

// Scrolled bitmap canvases on substitute windows: the scroll range from the bitmap, keys and
// scroll codes, dynamic pan's middle third, bitmaps swapped in, ids, extents and destruction.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvastesting.h"
#include "platform/win32/controls.h"

namespace {
// Drives scrolled bitmap controls through window messages and direct calls, then reads their
// records and pixels back to check the outcome. The fixture readies the test host and makes one
// visible parent, and the tests create controls in it under small numbers. Offsets, ranges and
// sizes come from the ScrollCanvasRecord that bmscrlFind hands over, while the ids lead on to the
// matching canvas records. Teardown destroys the parent's controls before it ends the host they
// live in.
LRESULT ownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

class ScrollCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    canvasTestStart("", "BmsParent", ownProc);
    sysSetCanvasBlack(0);
    parent = CreateWindowEx(0, "BmsParent", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                            nullptr, nullptr);
  }
  void TearDown() override {
    bmscrlDestroyAll(parent);
    canvasTestEnd();
  }
  // Looks the record up afresh and gives null unless the status is exactly 1, so other statuses
  // count as not found.
  ScrollCanvasRecord* find(int16_t number) {
    ScrollCanvasRecord* r = nullptr;
    return bmscrlFind(parent, number, r) == 1 ? r : nullptr;
  }
  static void fill(HBITMAP b, RECT r, COLORREF colour) { fillBitmapRect(b, r, colour); }
  HWND parent{};
};

TEST_F(ScrollCanvas, KeysAndScrollCodesMoveWithinTheRange) {
  HWND v = bmscrlCreate(parent, 4, RECT{10, 10, 110, 110}, 1);
  ASSERT_TRUE(v);
  ScrollCanvasRecord* r = find(4);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->height, 1000);
  RECT client{};
  GetClientRect(v, &client);
  // The largest offset puts the bitmap's last row at the window's bottom edge. The client height
  // is read back instead of taken as 100, since a border or scroll bar may shrink it.
  EXPECT_EQ(r->maximum, 1000 - client.bottom);
  struct Step {
    UINT msg;
    WPARAM wp;
    int16_t offset;
  };
  const int16_t max = r->maximum;
  // The rows build on each other, since the offset carries over: one line down gives 5, the next
  // 10, a page adds 50 to reach 60 and a page up returns to 10. Thumb codes carry an absolute
  // position in the high word, so 77 gives 77 and 5000 is held at the maximum.
  const Step steps[] = {
      {WM_VSCROLL, SB_LINEUP, 0},        {WM_KEYDOWN, VK_LEFT, 0},   {WM_KEYDOWN, VK_RIGHT, 0},
      {WM_KEYDOWN, VK_DOWN, 5},          {WM_VSCROLL, SB_LINEDOWN, 10}, {WM_KEYDOWN, VK_NEXT, 60},
      {WM_KEYDOWN, VK_PRIOR, 10},        {WM_KEYDOWN, VK_END, max},  {WM_VSCROLL, SB_PAGEDOWN, max},
      {WM_KEYDOWN, VK_HOME, 0},          {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 77), 77},
      {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5000), max}, {WM_VSCROLL, SB_TOP, 0},
      {WM_VSCROLL, 8, 0},                // not a scroll code
  };
  for (const Step& s : steps) {
    SendMessage(v, s.msg, s.wp, 0);
    EXPECT_EQ(find(4)->yOffset, s.offset) << s.msg << " " << s.wp;
  }
  // A control without a scroll bar never scrolls.
  HWND plain = bmscrlCreate(parent, 5, RECT{200, 10, 260, 40}, 0);
  ASSERT_TRUE(plain);
  SendMessage(plain, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(find(5)->yOffset, 0);
  EXPECT_EQ(find(5)->maximum, 0);
}

TEST_F(ScrollCanvas, BitmapsSwappedInSetTheRangeAndThePlainControlsSize) {
  HWND v = bmscrlCreate(parent, 1, RECT{0, 0, 100, 100}, 1);
  HWND plain = bmscrlCreate(parent, 2, RECT{120, 30, 150, 60}, 0);
  ASSERT_TRUE(v && plain);
  int16_t id = -1, plainId = -1;
  ASSERT_EQ(bmscrlGetId(parent, 1, id), 1);
  ASSERT_EQ(bmscrlGetId(parent, 2, plainId), 1);
  EXPECT_NE(id, plainId);
  HDC dc = GetDC(v);
  HBITMAP shortOne = CreateCompatibleBitmap(dc, 50, 40);
  HBITMAP wide = CreateCompatibleBitmap(dc, 90, 45);
  ReleaseDC(v, dc);
  // Scrolled away from 0 first, so that the zero offset after the swap shows a reset.
  SendMessage(v, WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(bmscrlSetBitmap(id, shortOne), 1);
  EXPECT_EQ(find(1)->maximum, 0);  // shorter than the window
  EXPECT_EQ(find(1)->yOffset, 0);
  ASSERT_EQ(bmscrlSetBitmap(plainId, wide), 1);
  RECT placed{};
  xlGetChildRect(plain, placed);
  // The corner stays and the size follows the bitmap: 120 + 90 = 210 and 30 + 45 = 75.
  EXPECT_EQ(placed.left, 120);
  EXPECT_EQ(placed.top, 30);
  EXPECT_EQ(placed.right, 210);
  EXPECT_EQ(placed.bottom, 75);
  RECT extent{};
  ASSERT_EQ(bmscrlExtent(parent, extent), 1);
  // The right edge comes from the plain control and the bottom from the scrolling one, as 100
  // exceeds 75.
  EXPECT_EQ(extent.right, 210);
  EXPECT_EQ(extent.bottom, 100);
  EXPECT_EQ(bmscrlSetBitmap(77, wide), 0);
  // Taken back before the bitmaps go.
  bmscrlSetBitmap(id, HBITMAP{});
  bmscrlSetBitmap(plainId, HBITMAP{});
  DeleteObject(shortOne);
  DeleteObject(wide);
}

TEST_F(ScrollCanvas, DynamicPanUsesTheMiddleThird) {
  // Set before creation, because the bitmap gets its size then.
  sysSetDynamicPan(1);
  HWND v = bmscrlCreate(parent, 3, RECT{0, 0, 60, 300}, 1);
  ASSERT_TRUE(v);
  ScrollCanvasRecord* r = find(3);
  int16_t bw = 0, bh = 0;
  // The height comes back first, then the width.
  ASSERT_EQ(xlGetBitmapSize(r->bitmap, bh, bw), 1);
  EXPECT_EQ(r->width, bw / 3);
  EXPECT_EQ(r->height, bh / 3);
  EXPECT_EQ(r->height, 1000);
  RECT client{};
  GetClientRect(v, &client);
  EXPECT_EQ(r->maximum, 1000 - client.bottom);
  // The middle third shows: paint it red and the window shows red at its top left.
  fill(r->bitmap, RECT{0, 0, bw, bh}, RGB(0, 0, 255));
  // The rest stays blue, so a copy from the wrong place would show.
  fill(r->bitmap, RECT{r->width, r->height, 2 * r->width, 2 * r->height}, RGB(255, 0, 0));
  InvalidateRect(v, nullptr, FALSE);
  UpdateWindow(v);
  EXPECT_EQ(clientPixel(v, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(clientPixel(v, client.right - 1, client.bottom - 1), RGB(255, 0, 0));
}

TEST_F(ScrollCanvas, IdTextsLookupsAndDestruction) {
  HWND v = bmscrlCreate(parent, 1, RECT{0, 0, 50, 50}, 1);
  ASSERT_TRUE(v);
  HWND other = CreateWindowEx(0, "BmsParent", "Other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  // The same number under a second parent: numbers count per parent.
  ASSERT_TRUE(bmscrlCreate(other, 1, RECT{0, 0, 50, 50}, 0));
  char text[8];
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(bmscrlGetIdText(parent, 1, text, sizeof text), 1);
  EXPECT_STREQ(text, "0");
  // One byte holds just the terminator, and the call still succeeds.
  EXPECT_EQ(bmscrlGetIdText(parent, 1, text, 1), 1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(bmscrlGetIdText(parent, 9, text, sizeof text), 0);
  EXPECT_EQ(bmscrlExists(parent, 1), 1);
  EXPECT_EQ(bmscrlExists(parent, 2), 0);
  int16_t id = -1;
  ASSERT_EQ(bmscrlGetId(parent, 1, id), 1);
  CanvasRecord* c = nullptr;
  EXPECT_EQ(canvasFind(id, c), 1);
  ASSERT_EQ(bmscrlDestroyAll(parent), 1);
  EXPECT_FALSE(IsWindow(v));
  EXPECT_EQ(bmscrlExists(parent, 1), 0);
  EXPECT_EQ(canvasFind(id, c), 0);
  EXPECT_EQ(bmscrlExists(other, 1), 1);  // another parent's control stays
  EXPECT_EQ(bmscrlDestroyIfPresent(parent, 1), 0);
  EXPECT_EQ(bmscrlDestroyIfPresent(other, 1), 1);
}
}  // namespace

// Fonts by face and points, the character cell that dialog units follow, the conversions
// between units and pixels, and centring a window over its owner or on the screen.
#include <gtest/gtest.h>

#include <string>

#include "graphics/win32/xlib/xlib.h"
#include "platform/win32/winhost.h"

namespace {
struct InputEnded {
  std::string message;
};

LRESULT plainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override { start(""); }
  void TearDown() override { winReset(); }
  void start(const std::string& config) {
    winReset();
    winSetConfigText(config);
    winSetScriptText("");
    winSetEndHook([](const std::string& m) { throw InputEnded{m}; });
    WNDCLASS wc;
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = "FontTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    window = xlCreateWindow("FontTest", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, HWND{}, HMENU{});
    ASSERT_TRUE(window);
  }
  LONG heightOf(HFONT f) {
    LOGFONT lf;
    EXPECT_EQ(GetObject(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    return lf.lfHeight;
  }
  HWND window;
};

TEST_F(Fonts, APointSizeBecomesANegativeHeightAtTheScreensDotsPerInch) {
  struct Case {
    const char* config;
    int16_t points;
    LONG height;
  };
  for (const Case& c : {Case{"", 10, -13}, Case{"dpi 120", 10, -17}, Case{"", 8, -11}}) {
    start(c.config);
    HFONT f = fontCreate(window, "MS Sans Serif", c.points);
    ASSERT_TRUE(f) << c.config;
    EXPECT_EQ(heightOf(f), c.height) << c.config << " " << c.points;
    EXPECT_NE(fontDelete(f), 0);
  }
}

TEST_F(Fonts, AFaceTheSystemReplacesGivesNoFontAndLeavesNothingBehind) {
  int before = winGdiObjectCount();
  EXPECT_FALSE(fontCreate(window, "Nonesuch Sans", 10));
  // The compare is exact: the system's spelling of a face only.
  EXPECT_FALSE(fontCreate(window, "arial", 10));
  EXPECT_FALSE(fontCreate(window, nullptr, 10));
  EXPECT_EQ(winGdiObjectCount(), before);
  HFONT f = fontCreate(window, "Courier New", 10);
  EXPECT_TRUE(f);
  fontDelete(f);
  EXPECT_EQ(winGdiObjectCount(), before);
}

TEST_F(Fonts, TheCharacterCellOfProportionalAndFixedFonts) {
  // 13 pixels high: the 52 letters of a proportional face measure 312 pixels, (312/26+1)/2 = 6.
  HFONT sans = fontCreate(window, "MS Sans Serif", 10);
  int16_t w = 0, h = 0;
  EXPECT_EQ(fontCharSize(window, sans, w, h), 1);
  EXPECT_EQ(w, 6);
  TEXTMETRIC tm;
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, sans);
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  EXPECT_EQ(h, tm.tmHeight);
  // A fixed-pitch face takes its average character width.
  HFONT mono = fontCreate(window, "Courier New", 10);
  dc = GetDC(window);
  old = SelectObject(dc, mono);
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  EXPECT_EQ(fontCharSize(window, mono, w, h), 1);
  EXPECT_EQ(w, tm.tmAveCharWidth);
  // Without a font the device context's default font is measured.
  EXPECT_EQ(fontCharSize(window, HFONT{}, w, h), 1);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  fontDelete(sans);
  fontDelete(mono);
}

TEST_F(Fonts, UnitsAndPixelsConvertCornerByCornerWithRounding) {
  RECT px, units;
  unitsToPixels(6, 13, RECT{0, 0, 40, 40}, px);
  EXPECT_EQ(px.left, 0);
  EXPECT_EQ(px.top, 0);
  EXPECT_EQ(px.right, 60);
  EXPECT_EQ(px.bottom, 65);
  pixelsToUnits(6, 13, px, units);
  EXPECT_EQ(units.right, 40);
  EXPECT_EQ(units.bottom, 40);
  // 7 units of a 6-pixel width are 10.5 pixels, rounded to 11; 11 pixels back are 7.33 units.
  unitsToPixels(6, 13, RECT{7, 3, 7, 3}, px);
  EXPECT_EQ(px.left, 11);
  EXPECT_EQ(px.top, 5);
  pixelsToUnits(6, 13, RECT{11, 5, 11, 5}, units);
  EXPECT_EQ(units.left, 7);
  EXPECT_EQ(units.top, 3);
}

TEST_F(Fonts, AWindowIsCentredOverItsOwnerOrOnTheScreen) {
  RECT r;
  // No owner: over the desktop, which is the screen.
  xlMoveWindow(window, RECT{5, 5, 205, 105});
  centerWindow(window);
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 412);
  EXPECT_EQ(r.top, 334);
  EXPECT_EQ(r.right - r.left, 200);
  // Over its owner when it fits there.
  HWND owned = xlCreateWindow("FontTest", "Owned", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 100, 50}, window, HMENU{});
  xlMoveWindow(window, RECT{100, 100, 500, 400});
  centerWindow(owned);
  GetWindowRect(owned, &r);
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.top, 225);
  // Wider than its owner at the screen's left edge: it would start off the screen.
  xlMoveWindow(window, RECT{0, 0, 100, 100});
  xlMoveWindow(owned, RECT{0, 0, 300, 50});
  centerWindow(owned);
  GetWindowRect(owned, &r);
  EXPECT_EQ(r.left, 362);
  EXPECT_EQ(r.top, 359);
}
}  // namespace

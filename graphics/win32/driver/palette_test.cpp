// The driver palette on the substitute's 256-entry palette device and on a true-colour display,
// the default colours of colour indexes, and the colour conversion of a ColorSpec.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/win32/driver/colortable.h"
#include "graphics/win32/driver/palette.h"
#include "graphics/win32/driver/sysstate.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"

namespace {

LRESULT plainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    palReset();
    colorTableReset();
    sysResetState();
    winReset();
    winSetScriptText("");
    unsetenv("CANVASCOLOR");
  }
  void TearDown() override {
    palReset();
    colorTableReset();
    sysResetState();
    winReset();
    unsetenv("CANVASCOLOR");
  }
  HWND window(const char* config) {
    winSetConfigText(config);
    WNDCLASS wc;
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = "PalTest";
    RegisterClass(&wc);
    return CreateWindowEx(0, "PalTest", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                          nullptr, GetModuleHandle(nullptr), nullptr);
  }
};

TEST_F(Palette, ThePaletteDeviceGetsTheTableLayout) {
  HWND w = window("palette on\n");
  ASSERT_EQ(palInit(w), 1);
  EXPECT_EQ(sysGetDepth(), 8);
  EXPECT_EQ(palNotActive(), 0);
  EXPECT_EQ(palIsTrueColour(), 0);
  ASSERT_TRUE(palHandle());
  PALETTEENTRY e[256];
  ASSERT_EQ(GetPaletteEntries(palHandle(), 0, 256, e), 256u);
  // Black canvas (CANVASCOLOR unset): entry 0 black, entry 1 white.
  EXPECT_EQ(e[0].peRed, 0);
  EXPECT_EQ(e[1].peRed, 255);
  EXPECT_EQ(e[2].peRed, 255);
  EXPECT_EQ(e[2].peGreen, 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(e[i].peFlags, i >= 8 && i < 32 ? PC_RESERVED : 0) << i;
  EXPECT_EQ(e[32].peRed, 0);
  EXPECT_EQ(e[35].peRed, 109);
  EXPECT_EQ(e[39].peRed, 255);
  EXPECT_EQ(e[40].peRed, 0);
  EXPECT_EQ(e[255].peRed, 255);
  EXPECT_EQ(e[255].peBlue, 255);
  EXPECT_EQ(e[40 + 36].peRed, 51);
  // A reserved entry is animated; a grey is not; the canvas colour swaps entries 0 and 1.
  EXPECT_EQ(palSetEntry(10, 1, 2, 3), 1);
  GetPaletteEntries(palHandle(), 10, 1, e);
  EXPECT_EQ(e[0].peGreen, 2);
  int32_t r, g, b;
  colorGet(10, r, g, b);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(palSetEntry(33, 1, 2, 3), 0);
  EXPECT_EQ(palSetEntry(-1, 1, 2, 3), 0);
  HDC dc = GetDC(w);
  HPALETTE old;
  EXPECT_EQ(palSelectDC(dc, old), 1);
  EXPECT_EQ(palRestoreDC(dc, old), 1);
  EXPECT_EQ(palSelectDC(HDC{}, old), 0);
  ReleaseDC(w, dc);
  EXPECT_GE(palRealizeWindow(w, 0), 0);
  setenv("CANVASCOLOR", "white", 1);
  ASSERT_EQ(palInit(w), 1);
  GetPaletteEntries(palHandle(), 0, 2, e);
  EXPECT_EQ(e[0].peRed, 255);
  EXPECT_EQ(e[1].peRed, 0);
  // The first palette was deleted when the second was made.
  palReset();
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Palette, ATrueColourDisplayHasNoPalette) {
  HWND w = window("");
  ASSERT_EQ(palInit(w), 1);
  EXPECT_EQ(sysGetDepth(), 24);
  EXPECT_EQ(palNotActive(), 1);
  EXPECT_EQ(palIsTrueColour(), 1);
  EXPECT_EQ(palSetEntry(10, 1, 2, 3), 0);
  EXPECT_EQ(palRealizeWindow(w, 0), 1);
  struct Depth {
    int bits, planes;
    int16_t depth;
  };
  for (const Depth& d : {Depth{16, 1, 24}, Depth{1, 1, 4}, Depth{4, 1, 4}, Depth{8, 1, 8}, Depth{6, 1, 8},
                         Depth{32, 1, 24}, Depth{1, 3, 4}}) {
    EXPECT_EQ(palDepthFromCaps(d.bits, d.planes), d.depth) << d.bits;
  }
}

TEST_F(Palette, DefaultColoursAndTheConversion) {
  sysSetCanvasBlack(0);
  struct Case {
    int32_t index, r, g, b;
  };
  for (const Case& c : {Case{1, 0, 0, 0}, Case{300, 0, 0, 0}, Case{0, 255, 255, 255}, Case{-4, 0, 0, 0},
                        Case{2, 255, 0, 0}, Case{8, 255, 165, 0}, Case{15, 105, 105, 105}, Case{31, 255, 255, 255},
                        Case{248, 255, 255, 255}}) {
    int32_t r, g, b;
    DefaultColour(c.index, r, g, b);
    EXPECT_EQ(r, c.r) << c.index;
    EXPECT_EQ(g, c.g) << c.index;
    EXPECT_EQ(b, c.b) << c.index;
  }
  sysSetCanvasBlack(1);
  int32_t r, g, b;
  DefaultColour(1, r, g, b);
  EXPECT_EQ(r, 255);

  // Index 2 (pure red): palette-relative, and the caller's words come back bit for bit.
  int32_t words[3] = {static_cast<int32_t>(0x00020000), 0x01234567, static_cast<int32_t>(0x89ABCDEF)};
  uint32_t value = 0;
  EXPECT_EQ(grColourToPixel(words, value), 1);
  EXPECT_EQ(value, 0x020000FFu);
  EXPECT_EQ(words[0], 0x00020000);
  EXPECT_EQ(words[1], 0x01234567);
  EXPECT_EQ(words[2], static_cast<int32_t>(0x89ABCDEF));
  // An ink colour on a true-colour display: plain RGB.
  ColorSpec cyan = colorSpecFrom(ColorValues{-1, 32000, 0, 0, 0, 0});
  HWND w = window("");
  palInit(w);
  EXPECT_EQ(grColourValue(cyan), 0xFFFF00u);
  // On the palette device: the nearest palette entry + 0x01000000 (the cube's cyan).
  palInit(window("palette on\n"));
  EXPECT_EQ(grColourValue(cyan), 0x01000000u + 40 + 5 * 6 + 5);
}

}  // namespace

namespace {
TEST_F(Palette, ImageColourRoutinesFollowTheDisplay) {
  // True colour: no palette, nothing turned into indices, 24-bit format.
  HWND w = window("");
  ASSERT_EQ(palInit(w), 1);
  EXPECT_EQ(palNearestIndex(RGB(255, 0, 0)), 0);
  int32_t values[] = {0, 1, 255, 256, -3, 0x12345678};
  palIndexColours(6, values);
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(values[5], 0x12345678);
  palMaskColours(6, values);
  EXPECT_EQ(values[4], 0x00FFFFFD);
  EXPECT_EQ(values[5], 0x00345678);
  int32_t t = -1, greys = -1, cube = -1, user = -1;
  colDisplayFormat(t, greys, cube, user);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(greys, 0);
  EXPECT_EQ(cube, 0);
  EXPECT_EQ(user, 0x1000000);
  colorCapacity(32, t, greys, cube, user);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(user, 0x1000000);
  palReset();
  winReset();
  winSetScriptText("");
  // Palette device: indices 1 to 255 become palette-index values, others -1.
  w = window("palette on\n");
  ASSERT_EQ(palInit(w), 1);
  int32_t indexed[] = {0, 1, 255, 256, -3, 40};
  palIndexColours(6, indexed);
  EXPECT_EQ(indexed[0], -1);
  EXPECT_EQ(indexed[1], 0x01000001);
  EXPECT_EQ(indexed[2], 0x010000FF);
  EXPECT_EQ(indexed[3], -1);
  EXPECT_EQ(indexed[4], -1);
  EXPECT_EQ(indexed[5], 0x01000028);
  // The first entry of that colour: fixed entry 2 comes before the cube's red.
  EXPECT_EQ(palNearestIndex(RGB(255, 0, 0)), 2);
  EXPECT_EQ(palNearestIndex(RGB(254, 1, 0)), 2);
  colDisplayFormat(t, greys, cube, user);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(greys, colorGreyCount());
  EXPECT_EQ(cube, 216);
  EXPECT_EQ(user, colorUserCount());
}
}  // namespace

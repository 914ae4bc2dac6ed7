// Picture buttons, sliders and icon cells as the control creators and the dialog procedure meet
// them: pictures loaded, stretched, sized and drawn raised, pressed or embossed; slider numbers
// known to the form fit; icon cells painted on the dialog, following their control, erased, and
// gone with their GDI objects when the dialog closes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/win32/winhost.h"
#include "tests/support/bmpfixture.h"
#include "tests/support/gavtest.h"

namespace {
constexpr COLORREF kInk = RGB(0, 0, 0), kGrey127 = RGB(0x7F, 0x7F, 0x7F), kRed = RGB(255, 0, 0);

void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A 16 x 8 X bitmap all of ink.
void writeFace(const std::string& path) {
  std::ofstream f(path);
  f << "#define face_width 16\n#define face_height 8\nstatic char face_bits[] = {\n";
  for (int i = 0; i < 16; ++i) f << " 0xff,";
  f << "\n};\n";
}

// A 2 x 2 icon of one bit per pixel whose only opaque pixel, (0, 0), is red.
void writeIcon(const std::string& path) {
  std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 2, 2, 2, 0, 1, 0, 1, 0};
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) ico.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  le32(40 + 8 + 8 + 8);
  le32(22);
  for (uint32_t v : {40u, 2u, 4u}) le32(v);
  ico.insert(ico.end(), {1, 0, 1, 0});
  for (int i = 0; i < 6; ++i) le32(0);
  ico.insert(ico.end(), {0, 0, 0, 0, 0, 0, 255, 0});
  ico.insert(ico.end(), {0x40, 0, 0, 0, 0x80, 0, 0, 0});
  ico.insert(ico.end(), {0xC0, 0, 0, 0, 0x40, 0, 0, 0});
  writeBytes(path, std::string(ico.begin(), ico.end()));
}

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetsTestStart();
    start = winGdiObjectCount();
    EXPECT_EQ(dlgCreate(5, "Form", "MS Sans Serif", 8, WS_VISIBLE, RECT{0, 0, 200, 120}), 1);
    dlgWindow(5, form);
  }
  void TearDown() override {
    widgetsTestEnd();
  }
  HWND control(int cls, int16_t number, RECT r) {
    EXPECT_EQ(ctlCreate(cls, 5, number, "", 0, r.left, r.top, r.right, r.bottom), 1) << number;
    HWND w;
    EXPECT_EQ(ctlWindow(5, number, w), 1);
    return w;
  }
  RECT childRect(HWND w) {
    RECT r;
    xlGetChildRect(w, r);
    return r;
  }
  COLORREF at(HWND w, int x, int y) {
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
  }
  void set(HWND w, int x, int y, COLORREF c) {
    HDC dc = GetDC(w);
    SetPixel(dc, x, y, c);
    ReleaseDC(w, dc);
  }
  TempDir t;
  HWND form{};
  int start = 0;
};

TEST_F(Pictures, ButtonsFromBmpAndBitmapTextFiles) {
  writeBytes(t.file("grey.bmp"), bmpfixture::bmp());  // 2 x 2 of grey 127
  writeFace(t.file("face.xbm"));
  HWND stretched = control(5, 3, RECT{10, 10, 50, 30});
  HWND sized = control(5, 4, RECT{60, 10, 100, 30});
  RECT before = childRect(stretched);
  ASSERT_EQ(picBtnCreate(5, 3, t.file("grey.bmp").c_str(), 0), 1);
  ASSERT_EQ(picBtnCreate(5, 4, t.file("face.xbm").c_str(), 1), 1);
  // A .bmp picture is stretched into the face inset by 3 and leaves the button's size alone; a
  // bitmap text picture sizes the button to itself plus 3 on every side.
  RECT a = childRect(stretched), b = childRect(sized);
  EXPECT_EQ(a.right - a.left, before.right - before.left);
  EXPECT_EQ(b.right - b.left, 22);
  EXPECT_EQ(b.bottom - b.top, 14);
  int w = a.right - a.left, h = a.bottom - a.top;
  ASSERT_EQ(picBtnDraw(stretched, HDC{}, 1, 0, 0), 1);
  EXPECT_EQ(at(stretched, 3, 3), kGrey127);
  EXPECT_EQ(at(stretched, w - 4, h - 4), kGrey127);
  EXPECT_NE(at(stretched, w - 3, h - 3), kGrey127);
  // Toggled: pressed, the image one pixel further in.
  ASSERT_EQ(picBtnDraw(stretched, HDC{}, 1, 0, 1), 1);
  EXPECT_NE(at(stretched, 3, 3), kGrey127);
  EXPECT_EQ(at(stretched, 4, 4), kGrey127);
  PictureButton* r = nullptr;
  ASSERT_EQ(picBtnFind(5, 3, r), 1);
  EXPECT_EQ(r->pressed, 1);
  ASSERT_EQ(picBtnDraw(stretched, HDC{}, 1, 0, 1), 1);
  // Disabled: embossed, so the grey 127 shows in the shadow colour.
  ASSERT_EQ(picBtnDraw(stretched, HDC{}, 0, 0, 0), 1);
  EXPECT_EQ(at(stretched, 3, 3), GetSysColor(COLOR_BTNSHADOW));
  ASSERT_EQ(picBtnDraw(sized, HDC{}, 1, 0, 0), 1);
  EXPECT_EQ(at(sized, 3, 3), kInk);
  EXPECT_EQ(at(sized, 18, 10), kInk);
  EXPECT_NE(at(sized, 19, 11), kInk);
  // A picture that does not load leaves no record; an unknown window draws nothing.
  control(5, 6, RECT{110, 10, 150, 30});
  EXPECT_EQ(picBtnCreate(5, 6, t.file("missing.bmp").c_str(), 0), 0);
  EXPECT_EQ(picBtnFind(5, 6, r), 0);
  EXPECT_EQ(picBtnDraw(form, HDC{}, 1, 0, 0), 0);
  EXPECT_EQ(picBtnRemove(5, 4), 1);
  EXPECT_EQ(picBtnFind(5, 4, r), 0);
  SendMessage(form, WM_CLOSE, 0, 0);
  EXPECT_EQ(objListFind(kPictureButtonList), nullptr);
  EXPECT_EQ(winGdiObjectCount(), start);
}

TEST_F(Pictures, SliderNumbersAreKnownOnlyWhenSlidersExist) {
  EXPECT_EQ(sliderOwnsNumber(7), 0);
  EXPECT_EQ(sliderIsMinLabel(0), 0);
  control(10, 7, RECT{-1, -1, -1, -1});
  ASSERT_EQ(sliderCreate(5, 7, 1, 1, 10, 1, 1), 1);
  EXPECT_EQ(sliderOwnsNumber(7), 1);
  EXPECT_EQ(sliderOwnsNumber(0), 0);
  ASSERT_EQ(sliderLayoutWithLabels(5, 601, 602, 7, 1, 1, 20), 1);
  for (int n : {7, 601, 602}) EXPECT_EQ(sliderOwnsNumber(static_cast<int16_t>(n)), 1) << n;
  EXPECT_EQ(sliderOwnsNumber(8), 0);
  EXPECT_EQ(sliderIsMinLabel(601), 1);
  EXPECT_EQ(sliderIsMinLabel(602), 0);
  EXPECT_EQ(sliderIsMinLabel(7), 0);
  // A code beyond the right end changes nothing and posts nothing; an unknown bar is refused.
  HWND bar;
  ctlWindow(5, 7, bar);
  EXPECT_EQ(sliderScroll(bar, 8, 0), 0);
  EXPECT_EQ(sliderScroll(form, 1, 0), 0);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, form, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  char text[8];
  EXPECT_EQ(sliderGetText(5, 7, text, sizeof text), 1);
  EXPECT_STREQ(text, "1");
  SendMessage(form, WM_CLOSE, 0, 0);
  EXPECT_EQ(sliderOwnsNumber(7), 0);
}

TEST_F(Pictures, IconCellsPaintTheDialogInTheirControlsPlace) {
  writeFace(t.file("face.xbm"));
  writeIcon(t.file("red.ico"));
  HWND bitmapControl = control(5, 3, RECT{10, 10, 60, 40});
  HWND iconControl = control(5, 4, RECT{80, 10, 120, 40});
  control(5, 8, RECT{10, 60, 50, 80});
  RECT iconBefore = childRect(iconControl);
  // A bitmap resizes its control to the picture; an icon leaves the control as it is.
  ASSERT_EQ(iconCellCreateBitmapText(5, 3, t.file("face.xbm").c_str(), -1, -1, -1, -1), 1);
  ASSERT_EQ(iconCellCreateIcon(5, 4, t.file("red.ico").c_str(), 0, 0, 0, 0), 1);
  RECT b = childRect(bitmapControl), i = childRect(iconControl);
  EXPECT_EQ(b.right - b.left, 16);
  EXPECT_EQ(b.bottom - b.top, 8);
  EXPECT_EQ(i.right - i.left, iconBefore.right - iconBefore.left);
  EXPECT_EQ(i.bottom - i.top, iconBefore.bottom - iconBefore.top);
  EXPECT_EQ(at(form, b.left, b.top), kInk);
  EXPECT_EQ(at(form, b.right - 1, b.bottom - 1), kInk);
  EXPECT_EQ(at(form, i.left, i.top), kRed);
  EXPECT_EQ(iconCellCreateIcon(5, 4, t.file("red.ico").c_str(), 0, 0, 0, 0), 0);
  // Negative numbers are kept as 0 (a cell without a source is not shown, so it keeps them).
  ASSERT_EQ(iconCellCreateBitmap(5, 8, "", -3, -4, 10, 20), 1);
  IconCell* c = nullptr;
  ASSERT_EQ(iconCellFind(5, 8, c), 1);
  EXPECT_EQ(c->rect.left, 0);
  EXPECT_EQ(c->rect.top, 0);
  EXPECT_EQ(c->rect.right, 10);
  EXPECT_EQ(c->rect.bottom, 20);
  // A command of a control with a cell is no event; another control's is.
  winSetScriptText("command Form 3\ncommand Form 9\n");
  int32_t dialog = 0;
  int16_t value = 0, action = 0;
  dlgWaitEvent(dialog, value, action);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(action, kActMenu);
  // Moving the control moves the picture and erases the old place, for a bitmap and an icon.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  xlMoveWindow(bitmapControl, RECT{100, 60, 116, 68});
  EXPECT_EQ(at(form, b.left, b.top), face);
  EXPECT_EQ(at(form, 100, 60), kInk);
  EXPECT_EQ(at(form, 115, 67), kInk);
  xlMoveWindow(iconControl, RECT{150, 60, 170, 80});
  EXPECT_EQ(at(form, i.left, i.top), face);
  EXPECT_EQ(at(form, 150, 60), kRed);
  // The dialog's paint repaints every picture of the window.
  set(form, 100, 60, kRed);
  set(form, 150, 60, kInk);
  ASSERT_EQ(iconCellPaintAll(form), 1);
  EXPECT_EQ(at(form, 100, 60), kInk);
  EXPECT_EQ(at(form, 150, 60), kRed);
  // An empty source erases the picture; a repaint draws nothing for the cell.
  ASSERT_EQ(iconCellSetSource(5, 3, ""), 1);
  EXPECT_EQ(at(form, 100, 60), face);
  set(form, 100, 60, kRed);
  iconCellPaintAll(form);
  EXPECT_EQ(at(form, 100, 60), kRed);
  int32_t flag = 0;
  EXPECT_EQ(iconCellExists(5, 3, flag), 1);
  EXPECT_EQ(flag, 1);
  // A picture that fails to load takes its cell with it.
  EXPECT_EQ(iconCellSetSource(5, 4, t.file("missing.ico").c_str()), 0);
  iconCellExists(5, 4, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(iconCellSetSource(5, 4, t.file("red.ico").c_str()), 0);
  ASSERT_EQ(iconCellSetSource(5, 3, t.file("face.xbm").c_str()), 1);
  SendMessage(form, WM_CLOSE, 0, 0);
  EXPECT_EQ(objListFind(kIconCellList), nullptr);
  EXPECT_EQ(winGdiObjectCount(), start);
}

}  // namespace

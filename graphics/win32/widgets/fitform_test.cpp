// Form fitting and placement: the grid metrics of the font model, controls placed in their
// cells, the fit's compaction, overlap pushing and group arrangement, the grid limit, and form
// windows placed by code, reference and anchor on two screen sizes.
#include <gtest/gtest.h>

#include <string>

#include "graphics/win32/driver/placement.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/formplace.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/win32/winhost.h"

namespace {
constexpr int32_t kForm = 5;
constexpr int kPush = 0, kRadio = 3, kOwnerDraw = 5, kText = 6, kEdit = 7, kHScroll = 10;

class FormFit : public ::testing::Test {
 protected:
  void SetUp() override {
    winReset();
    objRegistryReset();
    widgetsReset();
    frmPlacementReset();
    winSetConfigText(config());
    winSetScriptText("");
    // "Courier New" of 10 points has 8 x 16 pixel characters.
    ASSERT_EQ(dlgCreate(kForm, "Form", "Courier New", points(), WS_VISIBLE, RECT{0, 0, 200, 160}), 1);
    HFONT font;
    ASSERT_EQ(dlgGetFont(kForm, font, cw, ch), 1);
  }
  void TearDown() override {
    widgetsTestEnd();
  }
  virtual std::string config() { return ""; }
  virtual int16_t points() { return 10; }
  // A control of a class row, recorded in the layout table as its own head.
  HWND add(int cls, int16_t number, int32_t kind, const char* text = "", int16_t last = 0) {
    EXPECT_EQ(ctlCreate(cls, kForm, number, text, 0, 0, 0, 10, 10), 1);
    HWND w;
    EXPECT_EQ(ctlWindow(kForm, number, w), 1);
    EXPECT_EQ(ctlTableAdd(w, kind, number, last ? last : number), 1);
    return w;
  }
  static RECT at(HWND w) {
    RECT r{};
    xlGetChildRect(w, r);
    return r;
  }
  int16_t cw = 0, ch = 0;
};

TEST_F(FormFit, GridMetricsFollowTheCharacterHeight) {
  ASSERT_EQ(cw, 8);
  ASSERT_EQ(ch, 16);
  struct Case {
    int16_t cw, ch, cell, gap, half, radio;
  } cases[] = {{8, 16, 25, 2, 4, 24}, {7, 13, 20, 1, 3, 19}, {6, 20, 31, 3, 3, 30}};
  for (const Case& c : cases) {
    FitMetrics m{};
    ASSERT_EQ(fitMetrics(c.cw, c.ch, m), 1);
    EXPECT_EQ(m.cell, c.cell) << c.ch;
    EXPECT_EQ(m.gap, c.gap) << c.ch;
    EXPECT_EQ(m.half, c.half) << c.ch;
    EXPECT_EQ(m.edit, c.cell) << c.ch;
    EXPECT_EQ(m.radio, c.radio) << c.ch;
  }
  RECT r;
  ASSERT_EQ(fitCellRect(8, 16, 3, 2, 1, 5, r), 1);
  EXPECT_EQ(r.top, 56);
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.right, 48);
  ASSERT_EQ(fitCellRect(8, 16, 1, 1, 2, 1, r), 1);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.bottom - r.top, 52);
  int32_t row = 0, column = 0, length = 0, rows = 0;
  ASSERT_EQ(fitRectCell(8, 16, RECT{8, 56, 48, 81}, row, column, length, rows), 1);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(rows, 1);
  // A zero character size writes the assertion line and fails.
  testing::internal::CaptureStderr();
  FitMetrics m{};
  EXPECT_EQ(fitMetrics(8, 0, m), 0);
  EXPECT_EQ(fitCellRect(0, 16, 1, 1, 1, 1, r), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\nAssertion failed:  graphics/win32/widgets/fitform.cpp, line "), std::string::npos) << err;
}

TEST_F(FormFit, ControlsArePlacedInTheirCellsByKind) {
  HWND text = add(kText, 1, kFitText, "Hi");
  HWND edit = add(kEdit, 2, kFitEdit);
  HWND push = add(kPush, 3, kFitPush, "Go");
  HWND radio = add(kRadio, 4, kFitRadio, "On");
  HWND check = add(2, 5, kFitCheck);
  HWND bar = add(kHScroll, 6, kFitSliderBar);
  HWND draw = add(kOwnerDraw, 7, kFitOwnerDraw);
  HWND list = add(8, 8, kFitList);
  ASSERT_EQ(fitTextControl(text, 8, 16, 1, 1, 10, "Hi"), 1);
  ASSERT_EQ(fitEditControl(edit, 8, 16, 2, 3, 10), 1);
  ASSERT_EQ(fitPushButton(push, 8, 16, 3, 1, 4, "Go"), 1);
  ASSERT_EQ(fitRadioButton(radio, 8, 16, 4, 1, 4, "On"), 1);
  ASSERT_EQ(fitCheckBox(check, 8, 16, 5, 2), 1);
  ASSERT_EQ(fitSliderBar(bar, 8, 16, 6, 1, 10), 1);
  ASSERT_EQ(fitOwnerDraw(draw, 8, 16, 7, 1, 3, 2), 1);
  ASSERT_EQ(fitListBox(list, 8, 16, 1, 20, 6, 3), 1);
  struct Case {
    HWND w;
    RECT want;
  } cases[] = {
      {text, {0, 6, 80, 23}},        // the cell less (C - ch) / 2 above and below
      {edit, {16, 29, 104, 54}},     // one character wider
      {push, {0, 56, 32, 81}},       // "Go" (16 pixels) and two character widths
      {radio, {0, 83, 37, 108}},     // the text and the mark's 21 pixels; (C - B) / 2 is 0
      {check, {8, 115, 22, 129}},    // 14 x 14, (C - 14) / 2 into the cell
      {bar, {0, 141, 80, 158}},      // 17 high
      {draw, {0, 164, 24, 216}},     // two rows
      {list, {152, 2, 200, 67}},     // 17 and three lines
  };
  // A text that cannot be measured goes to the error box and the placing fails.
  winSetScriptText("answer yes\n");
  winFailNext("GetTextExtentPoint32", 8);
  testing::internal::CaptureStderr();
  EXPECT_EQ(fitPushButton(push, 8, 16, 9, 9, 4, "Go"), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("GetTextExtentPoint32"), std::string::npos) << err;
  for (const Case& c : cases) {
    RECT r = at(c.w);
    EXPECT_EQ(r.left, c.want.left) << c.want.top;
    EXPECT_EQ(r.top, c.want.top) << c.want.top;
    EXPECT_EQ(r.right, c.want.right) << c.want.top;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.want.top;
  }
}

TEST_F(FormFit, EmptyRowsAreRemovedKeepingSevenPixelsEach) {
  HWND first = add(kEdit, 1, kFitEdit);
  HWND fourth = add(kEdit, 2, kFitEdit);
  HWND fifth = add(kPush, 3, kFitPush, "Go");
  fitEditControl(first, cw, ch, 1, 1, 10);
  fitEditControl(fourth, cw, ch, 4, 1, 10);
  fitPushButton(fifth, cw, ch, 5, 1, 4, "Go");
  int32_t before = at(fourth).top, beforeFifth = at(fifth).top;
  RECT extent;
  ASSERT_EQ(formFit(cw, ch, 1, extent), 1);
  // Rows 2 and 3 go: 2 x (C - 7) + G.
  EXPECT_EQ(at(fourth).top, before - (2 * (25 - 7) + 2));
  EXPECT_EQ(at(fifth).top, beforeFifth - 38);
  EXPECT_EQ(at(first).top, 2);
  // The bounding box in screen pixels, widened by H and G.
  RECT screen;
  GetWindowRect(fifth, &screen);
  RECT wide;
  GetWindowRect(first, &wide);
  EXPECT_EQ(extent.bottom, screen.bottom + 2);
  EXPECT_EQ(extent.right, wide.right + 4);
  EXPECT_EQ(extent.top, wide.top);
  // The table is empty after the fit.
  EXPECT_FALSE(objListFind(kLayoutList));
}

// "Courier New" of 8 points: 7 x 13 pixel characters, so C 20 and G 1.
class SmallFormFit : public FormFit {
  int16_t points() override { return 8; }
};

TEST_F(SmallFormFit, AnEditFieldOfCellHeightCountsInTwoGridRows) {
  ASSERT_EQ(ch, 13);
  HWND first = add(kEdit, 1, kFitEdit);
  HWND third = add(kEdit, 2, kFitEdit);
  HWND fifth = add(kEdit, 3, kFitEdit);
  fitEditControl(first, cw, ch, 1, 1, 4);
  fitEditControl(third, cw, ch, 3, 1, 4);
  fitEditControl(fifth, cw, ch, 6, 1, 4);
  int32_t thirdTop = at(third).top, fifthTop = at(fifth).top;
  RECT extent;
  ASSERT_EQ(formFit(cw, ch, 1, extent), 1);
  // Row 2 holds the first field's lower part and stays; row 5 is empty: C - 7 pixels go.
  EXPECT_EQ(at(third).top, thirdTop);
  EXPECT_EQ(at(fifth).top, fifthTop - (20 - 7));
}

TEST_F(FormFit, TwoRowsOfSingleTextsMoveCloser) {
  HWND one = add(kText, 1, kFitText, "One");
  HWND two = add(kText, 2, kFitText, "Two");
  HWND edit = add(kEdit, 3, kFitEdit);
  fitTextControl(one, cw, ch, 1, 1, 10, "One");
  fitTextControl(two, cw, ch, 2, 1, 10, "Two");
  fitEditControl(edit, cw, ch, 3, 1, 10);
  int32_t twoTop = at(two).top, editTop = at(edit).top;
  RECT extent;
  ASSERT_EQ(formFit(cw, ch, 1, extent), 1);
  EXPECT_EQ(at(two).top, twoTop - 10);  // C / 2.5
  EXPECT_EQ(at(edit).top, editTop - 10);
  EXPECT_EQ(at(one).top, 6);
}

TEST_F(FormFit, OverlappingControlsAtOneLeftEdgePushTheLowerOnesDown) {
  HWND tall = add(kOwnerDraw, 1, kFitOwnerDraw);
  HWND lower = add(kEdit, 2, kFitEdit);
  HWND below = add(kEdit, 3, kFitEdit);
  HWND aside = add(kEdit, 4, kFitEdit);
  fitOwnerDraw(tall, cw, ch, 1, 1, 4, 2);   // rows 1 and 2
  fitEditControl(lower, cw, ch, 2, 1, 4);   // row 2: 25 pixels under the tall one
  fitEditControl(below, cw, ch, 5, 1, 4);
  fitEditControl(aside, cw, ch, 1, 20, 4);  // higher up: stays
  int32_t belowTop = at(below).top;
  ASSERT_EQ(formFitNoCompact(cw, ch), 1);
  EXPECT_EQ(at(tall).top, 2);
  EXPECT_EQ(at(lower).top, at(tall).bottom + 2);
  EXPECT_EQ(at(below).top, belowTop + 27);
  EXPECT_EQ(at(aside).top, 2);
  EXPECT_EQ(at(lower).bottom - at(lower).top, 25);
}

TEST_F(FormFit, ControlsOverlappingSidewaysPushTheRightOnesRight) {
  HWND left = add(kPush, 1, kFitPush, "A long caption");
  HWND right = add(kEdit, 2, kFitEdit);
  fitPushButton(left, cw, ch, 1, 1, 2, "A long caption");
  fitEditControl(right, cw, ch, 1, 5, 4);
  ASSERT_EQ(formFitNoCompact(cw, ch), 1);
  // The button (0 to 128) first pushes the field (32 to 72) by the overlap and H to 76; then
  // the field, still overlapping, moves past the button's left edge: by 40 + 76 + H.
  EXPECT_EQ(at(left).left, 0);
  EXPECT_EQ(at(right).left, 196);
  EXPECT_EQ(at(right).right - at(right).left, 40);
  EXPECT_EQ(at(right).top, at(left).top);
}

TEST_F(FormFit, GroupsAreArrangedSideBySide) {
  // A radio group of three whose columns overlap, a slider between its labels.
  HWND r1 = add(kRadio, 10, kFitRadio, "One");
  HWND r2 = add(kRadio, 601, kFitRadio, "Two", 10);
  HWND r3 = add(kRadio, 602, kFitRadio, "Three", 10);
  HWND low = add(kText, 603, kFitSliderMin, "0", 20);
  HWND bar = add(kHScroll, 20, kFitSliderBar);
  HWND high = add(kText, 604, kFitSliderMax, "100", 20);
  fitRadioButton(r1, cw, ch, 1, 1, 3, "One");
  fitRadioButton(r2, cw, ch, 1, 3, 3, "Two");
  fitRadioButton(r3, cw, ch, 1, 5, 5, "Three");
  fitTextControl(low, cw, ch, 3, 1, 1, "0");
  fitSliderBar(bar, cw, ch, 3, 3, 10);
  fitTextControl(high, cw, ch, 3, 10, 3, "100");
  int32_t width2 = at(r2).right - at(r2).left, barWidth = at(bar).right - at(bar).left;
  RECT extent;
  ASSERT_EQ(formFit(cw, ch, 1, extent), 1);
  EXPECT_EQ(at(r2).left, at(r1).right + 1);
  EXPECT_EQ(at(r3).left, at(r2).right + 1);
  EXPECT_EQ(at(r2).right - at(r2).left, width2);
  EXPECT_EQ(at(r3).top, at(r1).top);
  EXPECT_EQ(at(bar).left, at(low).right + 1);
  EXPECT_EQ(at(high).left, at(bar).right + 1);
  EXPECT_EQ(at(bar).right - at(bar).left, barWidth);
}

TEST_F(FormFit, ASlidersLabelsSitOnePixelFromItsBar) {
  ASSERT_EQ(ctlCreate(kHScroll, kForm, 7, "", 0, 0, 0, 40, 10), 1);
  ASSERT_EQ(sliderCreate(kForm, 7, 1, 0, 1000, 1, 5), 1);
  ASSERT_EQ(sliderLayoutWithLabels(kForm, 601, 602, 7, 2, 1, 20), 1);
  HWND bar, low, high;
  ctlWindow(kForm, 7, bar);
  ctlWindow(kForm, 601, low);
  ctlWindow(kForm, 602, high);
  int32_t width = at(bar).right - at(bar).left;
  RECT extent;
  ASSERT_EQ(formFit(cw, ch, 1, extent), 1);
  EXPECT_EQ(at(bar).left, at(low).right + 1);
  EXPECT_EQ(at(high).left, at(bar).right + 1);
  EXPECT_EQ(at(bar).right - at(bar).left, width);
}

TEST_F(FormFit, ALayoutReachingRow200FailsAndTheDialogKeepsItsSize) {
  HWND deep = add(kOwnerDraw, 1, kFitOwnerDraw);
  fitOwnerDraw(deep, cw, ch, 199, 1, 4, 2);
  RECT before, after;
  ASSERT_EQ(dlgGetRect(kForm, before), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dlgFitToControls(kForm), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Assertion failed:  graphics/win32/widgets/fitform.cpp, line "), std::string::npos) << err;
  ASSERT_EQ(dlgGetRect(kForm, after), 1);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_FALSE(objListFind(kLayoutList));
  // One row less fits.
  add(kOwnerDraw, 2, kFitOwnerDraw);
  HWND w;
  ctlWindow(kForm, 2, w);
  fitOwnerDraw(w, cw, ch, 197, 1, 4, 2);
  RECT extent;
  EXPECT_EQ(formFit(cw, ch, 1, extent), 1);
}

TEST_F(FormFit, TheDialogIsSizedAroundItsFittedControls) {
  HWND edit = add(kEdit, 1, kFitEdit);
  fitEditControl(edit, cw, ch, 2, 3, 20);
  ASSERT_EQ(dlgFitToControls(kForm), 1);
  HWND w;
  dlgWindow(kForm, w);
  RECT client, control;
  GetClientRect(w, &client);
  xlGetChildRect(edit, control);
  // The box is measured on the screen with the dialog at the origin, so the client area reaches
  // H past the control's right edge and G below it, plus the frame and caption (within a unit).
  int16_t fx = 0, fy = 0, caption = 0;
  xlGetFrameSize(fx, fy);
  xlGetCaptionHeight(caption);
  EXPECT_NEAR(client.right, control.right + 4 + fx, 1);
  EXPECT_NEAR(client.bottom, control.bottom + 2 + caption + fy, 1);
}

TEST_F(FormFit, ControlsOfAFormRemovedBeforeItWasShownAreLeftOut) {
  HWND gone = add(kEdit, 1, kFitEdit);
  HWND kept = add(kEdit, 2, kFitEdit);
  fitEditControl(gone, cw, ch, 1, 1, 40);
  fitEditControl(kept, cw, ch, 1, 1, 4);
  DestroyWindow(gone);
  testing::internal::CaptureStderr();
  RECT extent;
  ASSERT_EQ(formFit(cw, ch, 1, extent), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Windows API Error"), std::string::npos) << err;
  RECT screen;
  GetWindowRect(kept, &screen);
  EXPECT_EQ(extent.right, screen.right + 4);
}

TEST_F(FormFit, TheButtonListGridIsInDialogUnits) {
  RECT r;
  ASSERT_EQ(gridRect(kForm, 2, 2, 10, 1, r), 1);
  // gap 10; left 8, top 16 + 20 = 36, 80 x 16 pixels.
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 18);
  EXPECT_EQ(r.right, 44);
  EXPECT_EQ(r.bottom, 26);
  EXPECT_EQ(gridRect(99, 1, 1, 1, 1, r), 0);
}

// ---- placement ----
WindowAnchor anchor(int32_t code, int32_t reference = -1, int32_t point = 0, int32_t x = 0, int32_t y = 0) {
  return WindowAnchor{code, x, y, reference, point, 0, 0};
}

class FormPlacement : public FormFit, public ::testing::WithParamInterface<std::string> {
 protected:
  std::string config() override { return GetParam(); }
  RECT place(const WindowAnchor& a, WindowSize size = {0, 0, 0}) {
    RECT r{};
    EXPECT_EQ(frmPlacement(kForm, a, size, r), 1);
    return r;
  }
  void screen(int16_t& w, int16_t& h) { ASSERT_EQ(dlgScreenSize(kForm, w, h), 1); }
};

TEST_P(FormPlacement, StaggeredFormsStepBy25AndStartAgainAfter500) {
  RECT r = place(anchor(-1));
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(place(anchor(-1)).left, 75);
  EXPECT_EQ(place(anchor(-1)).top, 100);
  for (int i = 4; i < 20; ++i) place(anchor(-1));
  r = place(anchor(-1));
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 50);
}

TEST_P(FormPlacement, CodesPlaceTheWindowAtTheReferencePoint) {
  int16_t sw = 0, sh = 0;
  screen(sw, sh);
  // Centre on the centre of the screen (no dialog 0 exists).
  RECT r = place(anchor(15, 0, 15));
  EXPECT_EQ(r.left, sw / 2 - 100);
  EXPECT_EQ(r.top, sh / 2 - 80);
  // Bottom-left corner at the screen's bottom-left corner: no graphics window is current.
  r = place(anchor(17, -2, 17));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, sh);
  // Codes and reference points that do not place.
  for (int32_t code : {7, 8, 9, 10, 20, 21}) {
    r = place(anchor(code, -1, 11));
    EXPECT_EQ(r.left, 0) << code;
    EXPECT_EQ(r.top, 0) << code;
  }
  r = place(anchor(11, -1, 5));
  EXPECT_EQ(r.left, 0);
  r = place(anchor(-99999));
  EXPECT_EQ(r.left, 0);
  // Beside another dialog, in its units as they stand.
  ASSERT_EQ(dlgCreate(9, "Other", "Courier New", 10, WS_VISIBLE, RECT{40, 30, 140, 90}), 1);
  r = place(anchor(4, 9, 11));
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 30);
  r = place(anchor(2, 9, 11));
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 90);
  // An offset from the screen's top-left corner, given in pixels.
  WindowAnchor off{6, 10, 12, -1, 0, 16, 32};
  r = place(off);
  EXPECT_EQ(r.left, 8 + 10);
  EXPECT_EQ(r.top, 16 + 12);
}

TEST_P(FormPlacement, SizesAndTheScreenEdges) {
  int16_t sw = 0, sh = 0;
  screen(sw, sh);
  // Width without height counts as no size: the dialog's own size is written back.
  WindowSize size{3, 300, 0};
  RECT r{};
  ASSERT_EQ(frmPlacement(kForm, anchor(0), size, r), 1);
  EXPECT_EQ(size.kind, 0);
  EXPECT_EQ(size.width, 200);
  EXPECT_EQ(size.height, 160);
  EXPECT_EQ(r.right, 200);
  // Both given: pixels turned into units.
  r = place(anchor(0, -1, 0, 16, 32), WindowSize{0, 80, 64});
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.top, 16);
  EXPECT_EQ(r.right - r.left, 40);
  EXPECT_EQ(r.bottom - r.top, 32);
  // A window wider than the screen and one at x -40 both end at x 0, widths kept.
  r = place(anchor(0, -1, 0, 100, 0), WindowSize{0, 8 * (sw / 4 + 10), 32});
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, sw + 40);
  r = place(anchor(0, -1, 0, -40, 0));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 200);
  // A window past the bottom right is pulled back inside.
  r = place(anchor(11, -1, 19));
  EXPECT_EQ(r.right, sw);
  EXPECT_EQ(r.bottom, sh);
}

TEST_P(FormPlacement, AWindowSizedToItsMenuBarIsKeptOnTheScreen) {
  HWND w;
  dlgWindow(kForm, w);
  int16_t sw = 0, sh = 0;
  xlGetScreenSize(sw, sh);
  RECT r{sw - 50, -20, sw + 150, 100};
  ASSERT_EQ(frmKeepOnScreen(w, r), 1);
  RECT now;
  GetWindowRect(w, &now);
  EXPECT_EQ(now.right, sw);
  EXPECT_EQ(now.top, 0);
  EXPECT_EQ(now.bottom - now.top, 120);
}

INSTANTIATE_TEST_SUITE_P(Screens, FormPlacement, ::testing::Values("", "screen 800 600\n"),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param.empty() ? "Default" : "Screen800x600"; });
}  // namespace

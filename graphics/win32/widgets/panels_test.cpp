// Status lines and toolbars of dialogs: where they sit in the client area and how they follow
// it, one of each per dialog, the queries of a dialog without one, what the status line paints
// and the records that go with their dialog.
#include <gtest/gtest.h>

#include <string>

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/statline.h"
#include "graphics/win32/widgets/toolbar.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/win32/winhost.h"

namespace {
// Exercises status lines and toolbars on two live dialogs, one that carries the panels and one
// used chiefly for the answers given when there is none. The fixture opens both dialogs before
// each test and keeps the first one's window. Tests create panels by dialog number, then judge
// them through their records, their child rectangles and the pixels they paint. Resizing,
// disabling and closing are done with plain window calls, so the panels have to react through the
// window procedures rather than through explicit layout calls.
constexpr int32_t kForm = 3, kBare = 9;

class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetsTestStart();
    // A fatal assertion here makes the framework skip the test body, so the tests can rely on both
    // dialogs and on a valid form window.
    ASSERT_EQ(dlgCreate(kForm, "Form", "MS Sans Serif", 8, WS_VISIBLE, RECT{0, 0, 200, 120}), 1);
    ASSERT_EQ(dlgCreate(kBare, "Bare", "MS Sans Serif", 8, WS_VISIBLE, RECT{0, 0, 100, 60}), 1);
    ASSERT_EQ(dlgWindow(kForm, form), 1);
  }
  void TearDown() override { widgetsTestEnd(); }
  // The rectangle is relative to the dialog's client area, which lets tests compare it directly
  // with client().
  RECT childRect(HWND w) {
    RECT r;
    EXPECT_EQ(xlGetChildRect(w, r), 1);
    return r;
  }
  // Left and top of a client rectangle are 0, so right and bottom serve as width and height.
  RECT client() {
    RECT r;
    GetClientRect(form, &r);
    return r;
  }
  HWND form{};
};
}  // namespace

TEST_F(Panels, AStatusLineIsItsCharacterHeightPlus3AtTheClientBottom) {
  ASSERT_EQ(statusLineCreate(kForm, 50, "MS Sans Serif", 8, "Ready"), 1);
  StatusLine* r = nullptr;
  ASSERT_EQ(statusLineFind(kForm, r), 1);
  // This stops the test if the font does not measure 13, because the 16 expected below is 13 + 3.
  ASSERT_EQ(r->charHeight, 13);
  int16_t height = 0, id = 0;
  EXPECT_EQ(statusLineHeight(kForm, height), 1);
  EXPECT_EQ(height, 16);
  EXPECT_EQ(statusLineControlId(kForm, id), 1);
  EXPECT_EQ(id, 50);
  RECT c = client(), s = childRect(r->window);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.right, c.right);
  EXPECT_EQ(s.bottom, c.bottom);
  // Bottom edge and height together fix the top: in a client area 200 high the line would cover
  // rows 184 to 199.
  EXPECT_EQ(s.top, c.bottom - 16);
  EXPECT_EQ(GetDlgItem(form, 50), r->window);
  // The dialog's resize moves it along.
  RECT w;
  GetWindowRect(form, &w);
  // MoveWindow takes the outer size, so the window rectangle is enlarged rather than the client
  // one. The checks follow directly, without a message loop, so the line must have moved by the
  // time the call returns.
  MoveWindow(form, w.left, w.top, w.right - w.left + 40, w.bottom - w.top + 25, TRUE);
  c = client();
  s = childRect(r->window);
  EXPECT_EQ(s.right, c.right);
  EXPECT_EQ(s.top, c.bottom - 16);
  // The line's font is its own.
  EXPECT_EQ(static_cast<int32_t>(SendMessage(r->window, WM_GETFONT, 0, 0)), static_cast<int32_t>(r->font.id));
}

TEST_F(Panels, OneOfEachPerDialogAndNoneAnswersEmpty) {
  ASSERT_EQ(statusLineCreate(kForm, 50, nullptr, -1, "first"), 1);
  // The refusal depends on the dialog, not on the control number: 51 is unused, yet the answer is
  // 0 and no child with that number appears.
  EXPECT_EQ(statusLineCreate(kForm, 51, nullptr, -1, "second"), 0);
  ASSERT_EQ(toolbarCreate(kForm, 60, 30), 1);
  EXPECT_EQ(toolbarCreate(kForm, 61, 20), 0);
  EXPECT_EQ(GetDlgItem(form, 51), HWND{});
  EXPECT_EQ(GetDlgItem(form, 61), HWND{});
  // Starting from 5 proves that the queries write their output even when they answer 0: the height
  // becomes 0 and the control number -1.
  int16_t height = 5, id = 5;
  EXPECT_EQ(statusLineHeight(kBare, height), 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(statusLineControlId(kBare, id), 0);
  EXPECT_EQ(id, -1);
  id = 5;
  EXPECT_EQ(toolbarControlId(kBare, id), 0);
  EXPECT_EQ(id, -1);
  struct Case {
    int32_t dialog, flag;
    Status16 exists;
  };
  // Flag 7 counts like 1, while flag 0 gives 0 even for the dialog with a toolbar. Number 77
  // belongs to no dialog created here and also gives 0.
  const Case cases[] = {{kForm, 1, 1}, {kForm, 7, 1}, {kForm, 0, 0}, {kBare, 1, 0}, {77, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(toolbarExists(c.dialog, c.flag), c.exists) << c.dialog << " " << c.flag;
  // The first call fails for want of a line, the second for a null text on a line that exists.
  EXPECT_EQ(statusLineSetText(kBare, "x"), 0);
  EXPECT_EQ(statusLineSetText(kForm, nullptr), 0);
  // Nothing to place is no failure: a dialog without them keeps its rectangle on a resize.
  EXPECT_EQ(statusLineLayout(kBare), 1);
  EXPECT_EQ(toolbarLayout(kBare), 1);
}

TEST_F(Panels, AToolbarCoversTheTopAndFollowsTheWidth) {
  ASSERT_EQ(toolbarCreate(kForm, 60, 30), 1);
  HWND bar{};
  ASSERT_EQ(toolbarWindow(kForm, bar), 1);
  RECT t = childRect(bar), c = client();
  EXPECT_EQ(t.left, 0);
  EXPECT_EQ(t.top, 0);
  EXPECT_EQ(t.right, c.right);
  EXPECT_EQ(t.bottom, 30);
  RECT w;
  GetWindowRect(form, &w);
  // Only the width may follow the dialog; the bar keeps its top at 0 and its height of 30.
  MoveWindow(form, w.left, w.top, 150, 90, TRUE);
  EXPECT_EQ(childRect(bar).right, client().right);
  EXPECT_EQ(childRect(bar).bottom, 30);
}

TEST_F(Panels, ARecordWithAnotherMarkerGivesTheExpectedMarker) {
  ASSERT_EQ(statusLineCreate(kForm, 50, nullptr, -1, "x"), 1);
  ASSERT_EQ(toolbarCreate(kForm, 60, 30), 1);
  StatusLine* s = nullptr;
  Toolbar* t = nullptr;
  ASSERT_EQ(statusLineFind(kForm, s), 1);
  ASSERT_EQ(toolbarFind(kForm, t), 1);
  // Both records stay in their lists and only the marker changes, so lookups still reach them and
  // must notice the mismatch.
  s->marker = 1;
  t->marker = 1;
  int16_t v = 0;
  EXPECT_EQ(statusLineSetText(kForm, "y"), kStatusLineMarker);
  EXPECT_EQ(statusLineHeight(kForm, v), kStatusLineMarker);
  EXPECT_EQ(statusLineLayout(kForm), kStatusLineMarker);
  // Create reports the marker too, and not the plain 0 of a duplicate, since its search for an
  // existing line meets the damaged record first.
  EXPECT_EQ(statusLineCreate(kForm, 51, nullptr, -1, "z"), kStatusLineMarker);
  EXPECT_EQ(toolbarControlId(kForm, v), kToolbarMarker);
  EXPECT_EQ(toolbarLayout(kForm), kToolbarMarker);
  EXPECT_EQ(toolbarCreate(kForm, 61, 10), kToolbarMarker);
  // The markers are restored so that the teardown works on valid records.
  s->marker = kStatusLineMarker;
  t->marker = kToolbarMarker;
}

TEST_F(Panels, AWindowThatCannotBeMadeLeavesNoRecord) {
  // Two answers are scripted, matching the two creations that are made to fail.
  winSetScriptText("answer yes\nanswer yes\n");
  winFailNext("CreateWindowEx", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(statusLineCreate(kForm, 50, nullptr, -1, "x"), 0);
  StatusLine* s = nullptr;
  EXPECT_EQ(statusLineFind(kForm, s), 0);
  // An armed failure serves one call only, so it is armed again for the toolbar; the last creation
  // succeeds because nothing is armed then.
  winFailNext("CreateWindowEx", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(toolbarCreate(kForm, 60, 30), 0);
  Toolbar* t = nullptr;
  EXPECT_EQ(toolbarFind(kForm, t), 0);
  // A later try succeeds.
  EXPECT_EQ(statusLineCreate(kForm, 50, nullptr, -1, "x"), 1);
}

TEST_F(Panels, TheStatusLinePaintsItsTextAtOnceAndGreysWhenDisabled) {
  ASSERT_EQ(statusLineCreate(kForm, 50, "MS Sans Serif", 8, ""), 1);
  StatusLine* r = nullptr;
  ASSERT_EQ(statusLineFind(kForm, r), 1);
  // Any pending paint is carried out first, so that the counts below see a finished panel.
  UpdateWindow(r->window);
  // Pixels of the colour inside the panel's edges, where the text goes.
  auto count = [&](int colour) {
    HDC dc = GetDC(r->window);
    RECT c;
    GetClientRect(r->window, &c);
    int n = 0;
    for (int y = 3; y < c.bottom - 1; ++y)
      for (int x = 2; x < c.right - 1; ++x) n += GetPixel(dc, x, y) == GetSysColor(colour) ? 1 : 0;
    ReleaseDC(r->window, dc);
    return n;
  };
  EXPECT_EQ(count(COLOR_BTNTEXT), 0);
  // The top row is the frame line; the panel's edges are shadow and highlight.
  HDC dc = GetDC(r->window);
  EXPECT_EQ(GetPixel(dc, 10, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(GetPixel(dc, 1, 8), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc, 10, 2), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc, 10, 15), GetSysColor(COLOR_BTNHIGHLIGHT));
  ReleaseDC(r->window, dc);
  // Taken while the text is still empty, this is the baseline for the shadow pixels that the
  // greyed text adds later.
  int shadowBefore = count(COLOR_BTNSHADOW);
  ASSERT_EQ(statusLineSetText(kForm, "Ready to go"), 1);
  int ink = count(COLOR_BTNTEXT);
  EXPECT_GT(ink, 20) << "painted without a message loop";
  EnableWindow(r->window, FALSE);
  EXPECT_EQ(count(COLOR_BTNTEXT), 0);
  // Greyed text has the same shape in another colour, so each ink pixel turns into a shadow pixel:
  // with a baseline of 0 and 60 pixels of ink, 60 are expected.
  EXPECT_EQ(count(COLOR_BTNSHADOW), shadowBefore + ink);
}

TEST_F(Panels, TheyGoWithTheirDialog) {
  ASSERT_EQ(statusLineCreate(kForm, 50, "MS Sans Serif", 10, "x"), 1);
  ASSERT_EQ(toolbarCreate(kForm, 60, 30), 1);
  // The second dialog gets a line with the same control number, which must survive when the first
  // dialog closes.
  ASSERT_EQ(statusLineCreate(kBare, 50, nullptr, -1, "y"), 1);
  // Counted after all panels exist, so a drop can come only from the close.
  int gdi = winGdiObjectCount();
  SendMessage(form, WM_CLOSE, 0, 0);
  StatusLine* s = nullptr;
  Toolbar* t = nullptr;
  EXPECT_EQ(statusLineFind(kForm, s), 0);
  EXPECT_EQ(toolbarFind(kForm, t), 0);
  EXPECT_EQ(statusLineFind(kBare, s), 1);
  EXPECT_LT(winGdiObjectCount(), gdi) << "the line's own font is deleted";
}

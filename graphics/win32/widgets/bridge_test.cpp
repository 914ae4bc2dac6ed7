// The forms bridge as the menu layer meets it: the pop-up choice list and its events, button
// lists laid out in a dialog, the form dialogs with their font, placement and geometry
// queries, and the entries that turn blank-padded fields into C text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/grstart.h"
#include "graphics/win32/widgets/popuplist.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/win32/winhost.h"

namespace {
// One answer of the pick wait, compared as a whole, so a wrong dialog, value or action fails the
// same check.
struct Event {
  int32_t dialog;
  int32_t value, action;
  bool operator==(const Event&) const = default;
};
// Lets a failed comparison print the three numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Event& e) {
  return o << "(" << e.dialog << ", " << e.value << ", " << e.action << ")";
}

// frmWaitPick gives the value before the dialog, while Event holds the dialog first; passing the
// members by address keeps the two orders apart.
Event pick() {
  Event e{};
  frmWaitPick(&e.value, &e.dialog, &e.action);
  return e;
}

// The open pop-up list, when its caption is the title.
HWND popupWindow(const char* title = "Popup") {
  // Null stands for both no list and a list under another caption, so one comparison with HWND{}
  // covers either. Lists opened without a title are found under "Popup".
  HWND w = popupDlgWindow();
  char caption[64] = "";
  if (w) GetWindowText(w, caption, sizeof caption);
  return w && std::string(caption) == title ? w : HWND{};
}

int listCount(HWND popup) { return static_cast<int>(SendDlgItemMessage(popup, kPopupList, LB_GETCOUNT, 0, 0)); }

// Each test starts from a fresh widget state and leaves nothing behind for the next: no pending
// pop-up texts, no registered modeless dialog and none of the environment variables set here.
class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetsTestStart();
  }
  void TearDown() override {
    // Texts added but never shown would otherwise turn up in the next test's list.
    popupListFree();
    dlgClearModeless();
    widgetsTestEnd();
    unsetenv("GAVTABLOFONTSIZE");
    unsetenv("GAVTABLOFONTNAME");
    unsetenv("GAVMAXBUFPOINTS");
    unsetenv("GAVMAXBUFARCS");
  }
  // Opens the pop-up list of owner 7 with the texts at the point.
  void open(std::initializer_list<const char*> texts, POINT at = {0, 0}) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    for (const char* t : texts) ASSERT_EQ(popupListAdd(t), 1);
    ASSERT_EQ(popupDlgOpen(7, nullptr, at), 1);
  }
};

// The script counts list rows from 0 and the event counts choices from 1, so row 2 comes back as
// value 3. Every way of leaving without a choice gives value -99, with action 0 in all cases.
TEST_F(Bridge, PopupPicksComeBackAsEventsOfTheOwner) {
  struct Case {
    const char* script;
    Event event;
  };
  const Case cases[] = {
      {"click left Popup#1102\n", {7, -99, 0}},                  // OK without a selection
      {"select Popup#1101 2 double\n", {7, 3, 0}},               // the third text
      {"select Popup#1101 0\nselect Popup#1101 2 double\n", {7, 3, 0}},  // one click only selects
      {"select Popup#1101 1\nclick left Popup#1102\n", {7, 2, 0}},
      {"click left Popup#1103\n", {7, -99, 0}},                  // Cancel
      {"close Popup\n", {7, -99, 0}},                            // closing is Cancel
  };
  for (const Case& c : cases) {
    // Set anew for each case, before the list opens, so that every list meets only its own clicks.
    winSetScriptText(c.script);
    open({"one", "two", "three"});
    EXPECT_EQ(pick(), c.event) << c.script;
    EXPECT_EQ(popupDlgRun(), 1);
    // The answered list is gone from the screen.
    EXPECT_EQ(popupWindow(), HWND{}) << c.script;
  }
}

// The point (0, 0) asks for the centre. (0, 5) is taken literally, which shows that a zero x alone
// does not centre the list.
TEST_F(Bridge, PopupOpensCentredOrAtItsPoint) {
  open({"a"});
  RECT r{};
  GetWindowRect(popupWindow(), &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  // Over the desktop of 1024 x 768: the pop-up has no owner.
  EXPECT_EQ(r.left, (1024 - w) / 2);
  EXPECT_EQ(r.top, (768 - h) / 2);
  popupDlgRun();
  open({"a"}, POINT{0, 5});
  GetWindowRect(popupWindow(), &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 5);
  // The same single text gives the same size, so only the position depends on the point.
  EXPECT_EQ(r.right - r.left, w);
  EXPECT_EQ(r.bottom - r.top, h);
  popupDlgRun();
}

// A plain static window takes the place of the registered modeless dialog, which is enough to make
// the opening fail. If "old" outlived that failure, the next list would hold two entries.
TEST_F(Bridge, APopupThatCannotOpenDropsItsTexts) {
  HWND other = CreateWindow("static", "Paging", WS_VISIBLE, 0, 0, 10, 10, HWND{}, HMENU{}, nullptr, nullptr);
  ASSERT_EQ(dlgSetModeless(other), 1);
  ASSERT_EQ(popupListAdd("old"), 1);
  EXPECT_EQ(popupDlgOpen(7, nullptr, POINT{0, 0}), 0);
  EXPECT_EQ(popupWindow(), HWND{});
  // Frees the registration, without which the second opening would fail as well.
  dlgClearModeless();
  open({"new"});
  HWND p = popupWindow();
  ASSERT_NE(p, HWND{});
  EXPECT_EQ(listCount(p), 1);
  char text[16] = "";
  // LB_GETTEXT is told no buffer size, so the text and its NUL must fit the 16 bytes.
  SendDlgItemMessage(p, kPopupList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "new");
  popupDlgRun();
  // A list once shown has consumed its texts: the next starts empty.
  open({});
  EXPECT_EQ(listCount(popupWindow()), 0);
  popupDlgRun();
}

// Negative indexes set the title, each replacing the last, and index 1 adds an entry. The list
// therefore opens as "Second" with one row, which also shows that titles are not counted as
// entries.
TEST_F(Bridge, PopupEntriesKeepTheLastTitleUntilOpened) {
  int32_t below = -1, one = 1, len = 0;
  frmPopupAdd("First", &below, &len);
  frmPopupAdd("Second", &below, &len);
  frmPopupAdd("entry", &one, &len);
  EXPECT_EQ(frmKeptTitle(), "Second");
  // The status starts at 5, so the 0 expected below must have been written by the call.
  int32_t x = 0, y = 0, owner = 7, status = 5;
  frmPopupOpen(&x, &y, &owner, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(frmKeptTitle(), "");
  HWND p = popupWindow("Second");
  ASSERT_NE(p, HWND{});
  EXPECT_EQ(listCount(p), 1);
  EXPECT_EQ(frmPopupRun(&owner), 1);
  // With another modeless dialog registered the pop-up does not open.
  HWND other = CreateWindow("static", "Paging", WS_VISIBLE, 0, 0, 10, 10, HWND{}, HMENU{}, nullptr, nullptr);
  ASSERT_EQ(dlgSetModeless(other), 1);
  // The status still holds 0 from the first opening, so -1 can only come from this call.
  frmPopupOpen(&x, &y, &owner, &status);
  EXPECT_EQ(status, -1);
}

TEST_F(Bridge, ButtonListsStandInARowOrAColumn) {
  for (int32_t layout : {0, 1}) {
    // Both dialogs stay open to the end of the test, so each layout needs an id of its own: 20 and
    // 21.
    ASSERT_EQ(dlgCreate(20 + layout, "Buttons", "MS Sans Serif", 8, WS_VISIBLE, RECT{0, 0, 200, 120}), 1);
    for (const char* t : {"abc", "de", "fghij"}) ASSERT_EQ(labelListAdd(t), 1);
    int16_t longest = 0, total = 0;
    ASSERT_EQ(labelListExtent(longest, total), 1);
    // "fghij" is the longest with 5 characters, and the total is 3 + 2 + 5 = 10.
    EXPECT_EQ(longest, 5);
    EXPECT_EQ(total, 10);
    ASSERT_EQ(labelListLayout(20 + layout, layout, ""), 1);
    HFONT font{};
    int16_t cw = 0, ch = 0;
    ASSERT_EQ(dlgGetFont(20 + layout, font, cw, ch), 1);
    for (int16_t n = 1; n <= 3; ++n) {
      HWND b{};
      ASSERT_EQ(ctlWindow(20 + layout, n, b), 1);
      int32_t row = 0, column = 0, length = 0, rows = 0;
      // Turns the button's window back into character cells by the dialog font, so the checks do
      // not depend on pixel sizes.
      ASSERT_EQ(fitWindowCell(b, cw, ch, row, column, length, rows), 1);
      // Every button is as wide as the longest text, "de" included.
      EXPECT_EQ(length, 5) << n;
      if (layout == 0) {
        EXPECT_EQ(row, 1) << n;
        // Buttons 1, 2 and 3 start at columns 1, 6 and 11, directly side by side.
        EXPECT_EQ(column, 1 + 5 * (n - 1)) << n;
      } else {
        // In a column the buttons stand in rows 2, 3 and 4, one below where the single row of the
        // other layout lies.
        EXPECT_EQ(row, n + 1) << n;
        EXPECT_EQ(column, 1) << n;
      }
    }
    // The texts were consumed.
    ASSERT_EQ(labelListExtent(longest, total), 1);
    EXPECT_EQ(total, 0);
  }
}

TEST_F(Bridge, FormFontComesFromTheEnvironment) {
  struct Case {
    const char* value;
    int32_t size;
  };
  const Case cases[] = {{nullptr, 0}, {"abc", 0}, {"12pt", 12}, {"9", 9}};
  for (const Case& c : cases) {
    if (c.value) setenv("GAVTABLOFONTSIZE", c.value, 1);
    else unsetenv("GAVTABLOFONTSIZE");
    // Neither start value is a possible expected result, so both outputs must be written even when
    // the variables are unset.
    std::string face = "x";
    int32_t size = -1;
    fontEnvGet(face, size);
    EXPECT_EQ(size, c.size) << (c.value ? c.value : "unset");
    EXPECT_EQ(face, "");
  }
}

// One dialog serves the whole test: it is created, refused a second time under the same id,
// measured and finally closed by the script.
TEST_F(Bridge, FormDialogsAndTheirGeometry) {
  int32_t rows = 0, cols = 0, id = 12, tl = 4, flag = 0, status = 99;
  // The second placement word is the anchor's x, hence the 10 expected below.
  const int32_t place[7] = {0, 10, 20, 0, 0, 0, 0}, size[3] = {0, 0, 0};
  frmCreateDialog(&rows, &cols, &id, "Form", &tl, place, size, &flag, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(frmKeptPlacement().dialog, 12);
  EXPECT_EQ(frmKeptPlacement().anchor.x, 10);
  HWND w{};
  ASSERT_EQ(dlgWindow(12, w), 1);
  EXPECT_EQ(GetMenu(w), HMENU{});  // menu flag 0 builds no bar
  frmCreateDialog(&rows, &cols, &id, "Form", &tl, place, size, &flag, &status);
  EXPECT_EQ(status, 10);  // the id is in use
  RECT r{};
  GetWindowRect(w, &r);
  int32_t x = 1, y = 1, height = 0, width = 0;
  // The height is asked for before the width; frmGetRect below takes them the other way round.
  frmGetPlacement(&id, &x, &y, &height, &width, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(height, r.bottom - r.top);
  EXPECT_EQ(width, r.right - r.left);
  int32_t screen = -1;
  frmGetRect(&screen, &x, &y, &width, &height);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  int32_t none = 0;
  // With a count of 0 the null list is never read.
  EXPECT_EQ(frmEnableList(&none, nullptr), 0);
  // A closed dialog's event keeps its sign.
  winSetScriptText("close Form\n");
  // A closed form carries -99 in the action, while a cancelled pop-up carries it in the value.
  // Widening without the sign would give 65437.
  Event e = pick();
  EXPECT_EQ(e.dialog, 12);
  EXPECT_EQ(e.action, -99);
}

TEST_F(Bridge, UnknownDialogsGiveTheUnreadMarks) {
  // One answer for each of the two queries, since both fail and each raises its own error box.
  winSetScriptText("answer yes\nanswer yes\n");
  int32_t id = 44, x = 1, y = 2, w = 3, h = 4, status = 0;
  testing::internal::CaptureStderr();
  frmGetRect(&id, &x, &y, &w, &h);
  frmGetPlacement(&id, &x, &y, &h, &w, &status);
  testing::internal::GetCapturedStderr();
  // The marks come from frmGetRect. The later frmGetPlacement reports the failure in its status
  // alone and leaves them standing, as it does the 3 and 4.
  EXPECT_EQ(x, kFrmUnread);
  EXPECT_EQ(y, kFrmUnread);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(status, -1);
}

// The copy is bounded three ways: a negative count copies nothing, a count of 40 stops at the
// field's 6 characters with the trailing blanks kept, and 3000 stops at 2047 to leave room for the
// NUL.
TEST_F(Bridge, FixedFieldsBecomeCText) {
  std::string big(3000, 'x');
  struct Case {
    std::string field;
    int32_t count;
    int32_t copied;
  };
  const Case cases[] = {{"abc   ", -4, 0}, {"abc   ", 2, 2}, {"abc   ", 40, 6}, {big, 3000, 2047}};
  for (const Case& c : cases) {
    char buffer[2048];
    EXPECT_EQ(strFixedToC(Field::of(c.field), c.count, buffer), c.copied) << c.count;
    // The length found by strlen proves that the NUL stands right behind the last copied
    // character, also when nothing was copied.
    EXPECT_EQ(std::strlen(buffer), static_cast<std::size_t>(c.copied));
  }
}

TEST_F(Bridge, AFieldValueOverwritesOnlyItsOwnCharacters) {
  ASSERT_EQ(dlgCreate(30, "Value", "MS Sans Serif", 8, WS_VISIBLE, RECT{0, 0, 200, 120}), 1);
  ASSERT_EQ(ctlCreate(7, 30, 4, "abc", 0, -1, -1, -1, -1), 1);
  Chars<6> field("uvwxyz");
  int32_t length = 6, status = 9;
  // The length goes in as 6 and comes back as 3. The tail "xyz" survives, so the field is not
  // padded with blanks.
  fmGetFieldValue(field, length, 4, 30, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(field.data(), 6), "abcxyz");
  // Dialog 30 has no control 5, which gives the failure status.
  fmGetFieldValue(field, length, 5, 30, status);
  EXPECT_EQ(status, 10);
}

TEST_F(Bridge, DisplayStartWithFlagZeroStoresTheSettings) {
  struct Case {
    const char* points;
    const char* arcs;
    int32_t wantPoints, wantArcs;
  };
  // Unset, zero and negative values all fall back to 12000 points and 1500 arcs; positive ones are
  // taken as they are.
  const Case cases[] = {{nullptr, nullptr, 12000, 1500}, {"0", "-5", 12000, 1500}, {"300", "20", 300, 20}};
  for (const Case& c : cases) {
    if (c.points) setenv("GAVMAXBUFPOINTS", c.points, 1);
    else unsetenv("GAVMAXBUFPOINTS");
    if (c.arcs) setenv("GAVMAXBUFARCS", c.arcs, 1);
    else unsetenv("GAVMAXBUFARCS");
    // Clears what the previous case stored, so a start that wrote nothing could not pass on old
    // values.
    sysResetState();
    int32_t zero = 0, status = 7;
    GVWININIT(zero, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sysGetMaxBufPoints(), c.wantPoints);
    EXPECT_EQ(sysGetMaxBufArcs(), c.wantArcs);
    EXPECT_EQ(sysGetBackingStore(), 1);
    EXPECT_EQ(sysGetPen(), 1);
    EXPECT_EQ(sysGetCanvasBlack(), 1);
  }
  // No window is opened.
  EXPECT_EQ(winDumpTree(), "");
  int32_t width = 0, height = 0;
  // The screen size can be read although no window exists.
  SCRSIZ(width, height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
}
}  // namespace

namespace {
// Runs the create, fill and show sequence twice: without a size the form shrinks to its label,
// with 400 by 300 it takes the given size.
TEST_F(Bridge, ShowFitsTheFormUnlessItsSizeIsGiven) {
  struct Case {
    int32_t width, height;
  };
  const Case cases[] = {{0, 0}, {400, 300}};
  int32_t id = 40;
  SIZE fitted{};
  for (const Case& c : cases) {
    int32_t rows = 0, cols = 0, tl = 4, flag = 0, status = 99;
    const int32_t place[7] = {0, 0, 0, 0, 0, 0, 0}, size[3] = {0, c.width, c.height};
    frmCreateDialog(&rows, &cols, &id, "Shown", &tl, place, size, &flag, &status);
    ASSERT_EQ(status, 0);
    HWND w{};
    ASSERT_EQ(dlgWindow(id, w), 1);
    HWND text{};
    // Gives the fit something to measure: a label of 5 characters, placed in cell (1, 1) and
    // entered in the control table before the form is shown.
    ASSERT_EQ(ctlCreate(6, id, 1, "label", 0, -1, -1, -1, -1), 1);
    ASSERT_EQ(ctlWindow(id, 1, text), 1);
    HFONT font{};
    int16_t cw = 0, ch = 0;
    ASSERT_EQ(dlgGetFont(id, font, cw, ch), 1);
    ASSERT_EQ(fitTextControl(text, cw, ch, 1, 1, 5, "label"), 1);
    ASSERT_EQ(ctlTableAdd(text, kFitText, 1, 1), 1);
    frmShow();
    EXPECT_EQ(frmKeptPlacement().dialog, 0);  // consumed
    RECT r{};
    GetWindowRect(w, &r);
    if (c.width == 0) {
      fitted = SIZE{r.right - r.left, r.bottom - r.top};
      // The fitted form must be narrower than 400, or the second case could not tell a given size
      // from a fitted one.
      EXPECT_LT(fitted.cx, 400);
    } else {
      // The size may differ from the one asked for by up to one character cell.
      EXPECT_NEAR(r.right - r.left, c.width, cw);
      EXPECT_NEAR(r.bottom - r.top, c.height, ch);
    }
    // The shown dialog stays open and its id in use, so the next case needs a new one.
    ++id;
  }
  // A second show acts on no dialog.
  frmShow();
}
}  // namespace

// Menu windows of the forms bridge: pulldown windows fitted to their bar by both methods or
// kept at the size given, sidebar button columns, and matrix windows placed by their default
// position under the kept title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/createmenu.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/resets.h"
#include "platform/win32/winhost.h"

namespace {
// Drives the menu windows through the same bridge calls a program makes: headers and items are
// described first, then a create call turns the description into a window, and the window system
// is asked for the resulting rectangles, menus and controls. The fixture resets the process state
// around the tests and supplies a standard File, Edit and View description. Since a description or
// a list of button labels stays pending until a window takes it, the tests also check that a
// failed creation leaves none of it behind.
class MenuWindowBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    widgetsTestStart();
  }
  void TearDown() override {
    // Drops a description that a test left pending, for instance when an assertion ended it before
    // a window was created.
    menuDescFree();
    widgetsTestEnd();
  }
  // File (no items), Edit (Cut, Copy, Paste) and View (Zoom) added to the description.
  static void describe() {
    struct H {
      const char* text;
      int32_t count, first;
    };
    int32_t pos = 0, zero = 0;
    // The first item is counted from 1 here, while frmAddMenuItem below counts from 0. Edit with
    // count 3 and first 1 therefore covers items 0 to 2, View covers item 3, and File with count 0
    // gets the empty range -1 to -2 that makes it a command.
    for (H h : {H{"File", 0, 0}, H{"Edit", 3, 1}, H{"View", 1, 4}}) frmAddMenuHeader(h.text, &pos, &zero, &h.count, &h.first);
    int32_t index = 0;
    for (const char* item : {"Cut", "Copy", "Paste", "Zoom"}) {
      frmAddMenuItem(item, &index, &zero);
      ++index;
    }
  }
  static HWND window(int32_t dialog) {
    HWND w{};
    return dlgWindow(dialog, w) == 1 ? w : HWND{};
  }
  static RECT rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  // With a zero width and height the window is fitted to its bar; a test that passes a size of its
  // own skips the fitting.
  static int32_t create(int32_t kind, int32_t dialog, const std::vector<int32_t>& placement = {-99999, 0, 0, 0, 0, 0, 0},
                        const std::vector<int32_t>& size = {0, 0, 0}) {
    // The odd start value shows whether a status was written at all, as 0 would look like success.
    int32_t status = 77, length = 0;
    frmCreatePulldown(&kind, &dialog, "Menu", &length, placement.data(), size.data(), &status);
    return status;
  }
};
}  // namespace

TEST_F(MenuWindowBridge, APulldownIsFittedToItsBarByEitherMethod) {
  // Windows 4 measures the bar's items on one line; a later version grows the window.
  for (const char* version : {"", "version 5 0 2195 2\n"}) {
    // Each version needs a fresh state, because the same dialog id is used again. The fixture's
    // own SetUp and TearDown still run around the loop, so both have to bear being repeated.
    SetUp();
    winSetConfigText(version);
    describe();
    ASSERT_EQ(create(1, 1000001), 0) << version;
    HWND w = window(1000001);
    ASSERT_TRUE(w) << version;
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.bottom - client.top, 0) << version << ": as tall as its bar";
    HMENU bar = GetMenu(w);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    RECT first{}, last{};
    GetMenuItemRect(w, bar, 0, &first);
    GetMenuItemRect(w, bar, 2, &last);
    EXPECT_EQ(first.top, last.top) << version << ": the bar lies on one line";
    EXPECT_LE(last.right, rect(w).right) << version;
    // The header without items is a command of its own, the items are numbered from 1.
    EXPECT_EQ(GetMenuItemID(bar, 0), 25001u);
    // Paste was added with index 2 and Zoom with index 3, so each command id is one more than the
    // index.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 1), 2), 3u);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 2), 0), 4u);
    TearDown();
  }
}

TEST_F(MenuWindowBridge, AGivenSizeIsKeptAndAPointIsExact) {
  describe();
  // Anchor kind 0 with a positive size takes the placeExactly path, which sets the window in
  // pixels. The right edge must land on 131 + 301 = 432 and the bottom on 77 + 91 = 168, with no
  // rounding through dialog units.
  ASSERT_EQ(create(1, 1000002, {0, 131, 77, 0, 0, 0, 0}, {1, 301, 91}), 0);
  RECT r = rect(window(1000002));
  EXPECT_EQ(r.left, 131);
  EXPECT_EQ(r.top, 77);
  EXPECT_EQ(r.right - r.left, 301);
  EXPECT_EQ(r.bottom - r.top, 91);
}

TEST_F(MenuWindowBridge, ASidebarIsAColumnOfButtons) {
  describe();
  // Kind 2 is not the bar kind, so the headers become buttons and the window has no menu.
  ASSERT_EQ(create(2, 1000003), 0);
  HWND w = window(1000003);
  EXPECT_FALSE(GetMenu(w));
  std::vector<RECT> buttons;
  // File is a command and is numbered by position; it still uses up a step of the button counter,
  // so Edit starts at 20001.
  for (int16_t number : {int16_t{25001}, int16_t{20001}, int16_t{20002}}) {
    HWND b{};
    ASSERT_EQ(ctlWindow(1000003, number, b), 1) << number;
    buttons.push_back(rect(b));
  }
  EXPECT_LT(buttons[0].bottom, buttons[1].top);
  EXPECT_LT(buttons[1].bottom, buttons[2].top);
  EXPECT_EQ(buttons[0].left, buttons[2].left);
}

// A window that cannot be made (its dialog id is in use) leaves nothing of its menu behind
// for the next window.
TEST_F(MenuWindowBridge, AnExistingDialogIdFailsAndLeavesNothingPending) {
  describe();
  ASSERT_EQ(create(1, 1000004), 0);
  describe();
  // The second description is still pending when the id is refused, and the failure path has to
  // free it.
  EXPECT_EQ(create(1, 1000004), 10);
  int32_t zero = 0, one = 1, first = 1, pos = 0;
  frmAddMenuHeader("Only", &pos, &zero, &one, &first);
  frmAddMenuItem("Item", &zero, &zero);
  ASSERT_EQ(create(1, 1000005), 0);
  // Had the three refused headers survived, the bar would hold four entries.
  EXPECT_EQ(GetMenuItemCount(GetMenu(window(1000005))), 1);

  int32_t dialog = 3000001, layout = 1, status = 0, length = 0;
  std::vector<int32_t> placement{-99999, 0, 0, 0, 0, 0, 0}, size{0, 0, 0};
  const int32_t keep = -1;
  // The first round makes the window; the second is refused for its used id, and its two labels
  // must be dropped.
  for (int n = 0; n < 2; ++n) {
    for (const char* label : {"Arcs", "Points"}) frmButtonAdd(label, &zero, &zero);
    frmButtonMenu(&layout, &dialog, "Matrix", &length, &keep, placement.data(), size.data(), &status);
  }
  frmButtonAdd("Lines", &zero, &zero);
  dialog = 3000002;
  frmButtonMenu(&layout, &dialog, "Matrix", &length, &keep, placement.data(), size.data(), &status);
  HWND b{};
  // Only Lines was added for this window, so button 1 exists. Leftover Arcs and Points would have
  // made buttons 2 and 3 as well.
  EXPECT_EQ(ctlWindow(dialog, 1, b), 1);
  EXPECT_NE(ctlWindow(dialog, 2, b), 1) << "a button left from the window that was not made";
}

TEST_F(MenuWindowBridge, AMatrixWindowIsPlacedByItsDefaultPosition) {
  winSetConfigText("screen 1000 700\n");
  struct Case {
    int32_t position;
    std::vector<int32_t> placement;  // after the call
    const char* where;
  };
  const std::vector<int32_t> given{0, 40, 50, 0, 0, 0, 0};
  const Case cases[] = {
      {0, {12, 40, 50, -1, 12, 0, 0}, "top centre"},
      {1, {13, 40, 50, -1, 13, 0, 0}, "top right"},
      {-1, given, "where given"},
  };
  int32_t dialog = 3000001;
  for (const Case& c : cases) {
    int32_t minus = -1, zero = 0, layout = 1;
    // A negative index keeps the text as the window's title line instead of adding a button.
    frmButtonAdd("Choose a layer", &minus, &zero);
    for (const char* label : {"Arcs", "Points"}) frmButtonAdd(label, &zero, &zero);
    std::vector<int32_t> placement = given, size{0, 0, 0};
    int32_t status = 77, length = 0;
    frmButtonMenu(&layout, &dialog, "Matrix", &length, &c.position, placement.data(), size.data(), &status);
    EXPECT_EQ(placement, c.placement) << c.where;
    EXPECT_EQ(status, 77) << "no status is written";
    EXPECT_EQ(frmKeptTitle(), "") << "the title is taken";
    HWND w = window(dialog);
    ASSERT_TRUE(w) << c.where;
    RECT r = rect(w);
    if (c.position == 0) {
      EXPECT_EQ(r.top, 0);
      // The screen is 1000 wide, so the centre is 500. The size is zero, which rules out exact
      // pixel placement, and the tolerance covers the rounding through dialog units.
      EXPECT_NEAR((r.left + r.right) / 2, 500, 3) << r.left << " " << r.right;
    } else if (c.position == 1) {
      EXPECT_EQ(r.top, 0);
      EXPECT_NEAR(r.right, 1000, 3);
    } else {
      EXPECT_NEAR(r.left, 40, 3);
      EXPECT_NEAR(r.top, 50, 3);
    }
    HWND text{}, one{}, two{};
    ASSERT_EQ(ctlWindow(dialog, 1000, text), 1);
    ASSERT_EQ(ctlWindow(dialog, 1, one), 1);
    ASSERT_EQ(ctlWindow(dialog, 2, two), 1);
    // One button per row under the title.
    EXPECT_LT(rect(text).bottom, rect(one).bottom);
    EXPECT_LT(rect(one).bottom, rect(two).bottom);
    // The windows stay open during the loop, and an id in use would be refused.
    ++dialog;
  }
}

// Growing the window stops once it is more than 3000 units wide, though the bar still wraps.
TEST_F(MenuWindowBridge, GrowingStopsAtItsWidestFit) {
  winSetConfigText("version 5 0 2195 2\nscreen 30000 768\n");
  // Two headers of more than 1200 letters each cannot share a line within 3000 units, so only the
  // width limit ends the growing.
  std::string wide(1200, 'W');
  int32_t pos = 0, zero = 0;
  for (const char* h : {"First", "Second"}) {
    std::string text = std::string(h) + wide;
    // A count of zero makes each header a command, so no items have to be added.
    frmAddMenuHeader(text.c_str(), &pos, &zero, &zero, &zero);
  }
  ASSERT_EQ(create(1, 1000009), 0);
  RECT units{};
  ASSERT_EQ(dlgGetRect(1000009, units), 1);
  EXPECT_GT(units.right - units.left, 3000);
  // The width grows in steps of 2 while it is at most 3000, so the last step can end at 3002 but
  // no further.
  EXPECT_LE(units.right - units.left, 3002);
}

// Form fields as the forms bridge makes and drives them: the controls of every field kind with
// their placement on the character grid, values set and read back by control class, list
// selection and focus, and the choices taken from the base library's show list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/ctlkinds.h"
#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/statline.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/callslots.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/showlist.h"
#include "platform/win32/winhost.h"

namespace {
// The dialog that SetUp creates for each test of the fixture. Tests that need another one use
// kForm + 1, and 99 stands for a dialog that does not exist.
constexpr int32_t kForm = 4;

// The list buffer as base call-back 60 serves it: blank-padded entries from 1.
std::vector<std::string>& listBuffer() {
  // One buffer for the whole process: a test fills it before it makes or fills a field, and it
  // must be emptied afterwards so that entries do not reach the next test.
  static std::vector<std::string> entries;
  return entries;
}
// Entry n counts from 1, and a number outside the buffer gives an empty text. The entry is first
// brought to exactly len characters and then loses its trailing blanks, so "bb  " arrives as "bb".
void listGet(char* text, int32_t n, int32_t len) {
  std::string e = n >= 1 && static_cast<size_t>(n) <= listBuffer().size() ? listBuffer()[static_cast<size_t>(n - 1)] : "";
  // Resizing pads a short entry and cuts a long one: with len 8, "a much longer entry" becomes "a
  // much l".
  e.resize(static_cast<size_t>(len), ' ');
  size_t end = e.find_last_not_of(' ');
  e.resize(end == std::string::npos ? 0 : end + 1);
  // The terminator is copied too, so the target needs room for len + 1 characters.
  std::memcpy(text, e.c_str(), e.size() + 1);
}

class Fields : public ::testing::Test {
 protected:
  // The list call-back is installed before a test can make a field that reads choices. The font's
  // cell size is read once the dialog exists, because the expected positions are worked out from
  // it.
  void SetUp() override {
    widgetsTestStart();
    CALL_SetBase<kBaseListGet>(&listGet);
    ASSERT_EQ(dlgCreate(kForm, "Form", "MS Sans Serif", 8, WS_VISIBLE, RECT{0, 0, 300, 200}), 1);
    HFONT f;
    dlgGetFont(kForm, f, cw, ch);
  }
  // The call-back, the code page class and the environment variable belong to the process, not to
  // the fixture. Left as a test set them, they would change the results of later tests.
  void TearDown() override {
    listBuffer().clear();
    CALL_SetBase<kBaseListGet>(static_cast<void (*)(char*, int32_t, int32_t)>(nullptr));
    gvSetCodePageClass(-1);
    unsetenv("GV_MULTIBYTEWIDTH");
    widgetsTestEnd();
  }
  // frmCreateField with the arguments a kind uses; the status it leaves (set to 0 first).
  int32_t field(int32_t kind, int32_t control, const char* text = "", float a = 0, float b = 0, float c = 0,
                int32_t limit = 10, int32_t length = 10, int32_t row = 1, int32_t column = 1, int32_t flag = 1,
                int32_t status = 0) {
    int32_t len = static_cast<int32_t>(std::strlen(text));
    // The bridge takes its arguments by address, and column before row, while this helper takes
    // row before column. What a, b and c mean depends on the kind; a radio field, kind 7, reads
    // its number of choices from a.
    frmCreateField(&kForm, text, &len, "", &len, &limit, &length, &a, &b, &c, &column, &row, &kind, &flag, &control,
                   &status);
    return status;
  }
  // Takes a field's own number or an automatic id from the id map. The lookup's status is dropped,
  // so a test that depends on the window has to notice a missing one itself.
  HWND window(int16_t number) {
    HWND w{};
    ctlWindow(kForm, number, w);
    return w;
  }
  int32_t set(int32_t control, const char* text, int32_t number = INT32_MIN, int32_t status = 0) {
    // INT32_MIN marks an argument not given, and the length of the text is used. Small negative
    // numbers cannot serve as the mark, since a check box is set with -3 on purpose.
    if (number == INT32_MIN) number = static_cast<int32_t>(std::strlen(text));
    frmSetFieldValue(text, &number, &control, &kForm, &status);
    return status;
  }
  struct Value {
    std::string text;
    int32_t number, status;
  };
  // The buffer starts with the text in before and the numbers with -7, so a result that the call
  // did not write can be told from one that it did.
  Value get(int32_t control, const char* before = "") {
    char buffer[2048];
    std::strcpy(buffer, before);
    int32_t number = -7, status = -7, capacity = 80;
    frmGetFieldValue(buffer, &number, &control, &kForm, &status, &capacity);
    return Value{buffer, number, status};
  }
  int32_t selection(int32_t control, int32_t& position) {
    // 99 is none of the statuses expected from this call (0, -1, -2, -3), so a status left
    // unwritten fails the comparison.
    int32_t status = 99;
    frmGetListSelection(&position, &control, &kForm, &status);
    return status;
  }
  // Width and height of a character cell in the form's font, set by SetUp. Expected rectangles,
  // columns and dialog units are all derived from them.
  int16_t cw = 0, ch = 0;
};

// Turns a window's place back into a grid column with the given cell size; the row and the extents
// that come with it are not used.
int32_t columnOf(HWND w, int16_t cw, int16_t ch) {
  int32_t row = 0, column = 0, length = 0, rows = 0;
  EXPECT_EQ(fitWindowCell(w, cw, ch, row, column, length, rows), 1);
  return column;
}
}  // namespace

// ---- controls by kind ----

TEST_F(Fields, RadioChoicesStandThreeCharactersAfterThePreviousText) {
  listBuffer() = {"a", "bb  ", "c"};
  // Only the first button carries the number 20. The second and third get automatic ids, which the
  // map finds by their place in the group.
  ASSERT_EQ(ctlCreateRadioGroup(kForm, 20, 3, 2, 10), 1);
  int16_t second = 0, third = 0;
  ASSERT_EQ(dlgIdMapFind(kForm, 20, 2, second), 1);
  ASSERT_EQ(dlgIdMapFind(kForm, 20, 3, third), 1);
  EXPECT_EQ(columnOf(window(20), cw, ch), 10);
  // Each button starts after the previous column, the previous text and three more characters: 10
  // + 1 + 3 = 14, then 14 + 2 + 3 = 19. The 2 shows that the blanks of "bb  " do not count.
  EXPECT_EQ(columnOf(window(second), cw, ch), 14);
  EXPECT_EQ(columnOf(window(third), cw, ch), 19);
  char text[16] = "";
  GetWindowText(window(second), text, sizeof text);
  EXPECT_STREQ(text, "bb");
}

TEST_F(Fields, SettingARadioChoiceChecksOneButtonOfTheGroup) {
  listBuffer() = {"one", "two", "three"};
  ASSERT_EQ(ctlCreateRadioGroup(kForm, 20, 3, 1, 1), 1);
  std::vector<HWND> buttons{window(20)};
  for (int16_t m = 2; m <= 3; ++m) {
    int16_t id = 0;
    ASSERT_EQ(dlgIdMapFind(kForm, 20, m, id), 1);
    buttons.push_back(window(id));
  }
  // One digit for each button in group order, so "010" means that the second alone is checked.
  // Comparing the whole string also catches a button that stayed checked from the previous choice.
  auto checks = [&] {
    std::string s;
    for (HWND b : buttons) s += std::to_string(SendMessage(b, BM_GETCHECK, 0, 0));
    return s;
  };
  struct Case {
    int16_t choice;
    Status16 status;
    const char* checks;
    int16_t read;
  };
  // From the state the previous row left.
  const Case cases[] = {{3, 1, "001", 3}, {1, 1, "100", 1}, {2, 1, "010", 2}, {4, 0, "010", 2}, {0, 0, "010", 2}};
  for (const Case& c : cases) {
    // Choices 4 and 0 lie outside the group of three: they are refused with 0, and the second
    // button stays checked from the row before.
    EXPECT_EQ(ctlSetRadio(kForm, 20, c.choice), c.status) << c.choice;
    EXPECT_EQ(checks(), c.checks) << c.choice;
    int16_t read = -5;
    EXPECT_EQ(ctlGetRadio(kForm, 20, read), 1);
    EXPECT_EQ(read, c.read) << c.choice;
  }
  // The checks are cleared by message, since ctlSetRadio refuses a choice of 0. With no button
  // checked the read answers 0 and leaves its output alone.
  for (HWND b : buttons) SendMessage(b, BM_SETCHECK, 0, 0);
  int16_t untouched = 77;
  EXPECT_EQ(ctlGetRadio(kForm, 20, untouched), 0);
  EXPECT_EQ(untouched, 77);
}

TEST_F(Fields, AListFilledFromTheShowListHoldsItsEntriesInOrder) {
  listBuffer() = {"north  ", "south", "east"};
  ASSERT_EQ(ctlCreateList(kForm, 30, "", 1, 1, 12, 4), 1);
  ASSERT_EQ(ctlFillList(kForm, 30, 3), 1);
  HWND list = window(30);
  ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
  char text[32];
  // List box indexes count from 0 and show list entries from 1, so index 0 holds entry 1, here
  // without its padding.
  SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "north");
  SendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "east");
  // Filling leaves the first entry selected.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), 1000);
  // A count of 0 only empties; the show list is still there for a later fill.
  ASSERT_EQ(ctlFillList(kForm, 30, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
  // The count limits the fill: two of the three buffered entries are taken.
  ASSERT_EQ(ctlFillList(kForm, 30, 2), 1);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(Fields, AnEditFieldIsWidenedOnlyForAMultibyteCodePageWithTheSettingOn) {
  struct Case {
    int32_t codePageClass;
    const char* setting;  // null: unset
    int32_t characters;
  };
  // Only the first two letters of the setting matter, in either case: "On please" widens and "o"
  // does not. Class 0 stays at 20 characters even with the setting on; the other classes double to
  // 40.
  const Case cases[] = {
      {12, "on", 40}, {22, "ON", 40}, {13, "On please", 40}, {12, "off", 20}, {12, "o", 20},
      {12, nullptr, 20}, {0, "on", 20}, {0, nullptr, 20},
  };
  RECT expected20, expected40;
  ASSERT_EQ(fitCellRect(cw, ch, 1, 1, 1, 20, expected20), 1);
  ASSERT_EQ(fitCellRect(cw, ch, 1, 1, 1, 40, expected40), 1);
  int16_t number = 40;
  for (const Case& c : cases) {
    // Class and variable are both set anew for each row, so no row depends on the one before it.
    gvSetCodePageClass(c.codePageClass);
    if (c.setting) setenv("GV_MULTIBYTEWIDTH", c.setting, 1);
    else unsetenv("GV_MULTIBYTEWIDTH");
    ASSERT_EQ(ctlCreateEdit(kForm, number, "", 20, 1, 1, 20), 1);
    ASSERT_EQ(ctlCreatePassword(kForm, static_cast<int16_t>(number + 1), "", 20, 2, 1, 20), 1);
    RECT r, p;
    GetWindowRect(window(number), &r);
    GetWindowRect(window(static_cast<int16_t>(number + 1)), &p);
    // The expected width comes from the same cell calculation for 20 or 40 characters, and one
    // cell width is added to it below.
    const RECT& e = c.characters == 40 ? expected40 : expected20;
    // The edit field reaches one character beyond its cell.
    EXPECT_EQ(r.right - r.left, e.right - e.left + cw) << c.codePageClass << " " << (c.setting ? c.setting : "unset");
    EXPECT_EQ(p.right - p.left, expected20.right - expected20.left + cw) << "a password field is never widened";
    HWND w;
    int16_t list = 0;
    ControlRecord* pr = nullptr;
    // The password style is read from the control's record, which is reached through the dialog's
    // control list.
    ASSERT_EQ(dlgControlList(kForm, w, list), 1);
    ASSERT_EQ(ctlFind(list, static_cast<int16_t>(number + 1), pr), 1);
    EXPECT_NE(pr->geometry->style & ES_PASSWORD, 0u);
    // Each row makes an edit field and a password field, 40 and 41, then 42 and 43, because a
    // number already taken makes no new control.
    number = static_cast<int16_t>(number + 2);
  }
}

// ---- the bridge's fields ----

TEST_F(Fields, EveryKindMakesItsControlOrGivesStatus10) {
  struct Case {
    int32_t kind;
    int32_t status;
    int32_t cls;  // -1: no field
  };
  // Two entries are enough for the radio and list kinds, since the loop passes 2 as their first
  // value.
  listBuffer() = {"x", "y"};
  const Case cases[] = {
      {1, 0, 7}, {2, 0, 6}, {3, 0, 6}, {4, 0, -2}, {5, 0, 7}, {6, 0, 10}, {7, 0, 3}, {9, 5, -1}, {10, 0, 8},
      {13, 0, 2}, {15, 0, 11}, {0, 10, -1}, {11, 10, -1}, {14, 10, -1}, {16, 10, -1}, {31, 10, -1}, {-1, 10, -1},
  };
  int32_t control = 1;
  for (const Case& c : cases) {
    // Kind 9 leaves whatever status the caller had put there.
    int32_t status = field(c.kind, control, "T", 2, 3, 1, 10, 10, control, 1, 1, c.kind == 9 ? 5 : 0);
    EXPECT_EQ(status, c.status) << "kind " << c.kind;
    // Starting from -1 makes a class of 0 a written result. That matters for kind 4, whose mark -2
    // in the table means a field of class 0, as against -1 for no field.
    int32_t cls = -1;
    bool found = frmFieldClass(kForm, control, cls);
    if (c.cls == -1) EXPECT_FALSE(found) << "kind " << c.kind;
    else if (c.cls == -2) EXPECT_EQ(cls, 0) << "kind " << c.kind;
    else EXPECT_EQ(cls, c.cls) << "kind " << c.kind;
    // The number also serves as the row, so each kind gets a free number and a line of its own. It
    // advances after a refused kind as well.
    ++control;
  }
}

// A control that cannot be made leaves the status as the caller set it: the form goes on with
// its other fields, and value calls on the missing one answer 10.
TEST_F(Fields, AControlThatCannotBeMadeIsNotReported) {
  // This field takes number 3, so that the next call runs into it.
  EXPECT_EQ(field(1, 3), 0);
  // The number is taken, and an owner-drawn picture without its file cannot be shown.
  EXPECT_EQ(field(2, 3, "again"), 0);
  EXPECT_EQ(field(8, 5, "no-such-picture.xbm", 0, 2), 0);
  EXPECT_EQ(field(1, 6), 0) << "a later field is made";
  int32_t cls = 0;
  EXPECT_TRUE(frmFieldClass(kForm, 6, cls));
  int32_t status = 0, none = 99, kind = 1, n = 0, control = 7;
  float z = 0;
  frmCreateField(&none, "x", &n, "", &n, &n, &n, &z, &z, &z, &n, &n, &kind, &n, &control, &status);
  EXPECT_EQ(status, 0) << "no such dialog";
  int32_t number = 1;
  frmSetFieldValue("x", &number, &control, &none, &status);
  // The creation before left the status at 0, so the 10 can only come from the set call.
  EXPECT_EQ(status, 10) << "the field that was not made";
}

TEST_F(Fields, ARadioFieldTakesTheTruncatedNumberOfChoicesFromTheShowList) {
  listBuffer() = {"left", "right", "centre"};
  // 2.9 gives two choices and not three. The third entry is in the buffer, yet the map has no
  // third member for the group.
  ASSERT_EQ(field(7, 12, "", 2.9f), 0);
  int16_t id = 0;
  EXPECT_EQ(dlgIdMapFind(kForm, 12, 2, id), 1);
  char text[16] = "";
  GetWindowText(window(id), text, sizeof text);
  EXPECT_STREQ(text, "right");
  EXPECT_EQ(dlgIdMapFind(kForm, 12, 3, id), 0);
}

TEST_F(Fields, ValuesAreSetAndReadBackByClass) {
  listBuffer() = {"red", "green", "blue"};
  ASSERT_EQ(field(1, 1, "start", 0, 0, 0, 30, 20), 0);
  ASSERT_EQ(field(5, 2, "", 0, 0, 0, 30, 20), 0);
  ASSERT_EQ(field(2, 3, "label"), 0);
  ASSERT_EQ(field(13, 4), 0);
  ASSERT_EQ(field(6, 5, "", 0, 10, 0.5f, 0, 20, 1, 1, 0), 0);
  ASSERT_EQ(field(10, 6, "", 3, 3), 0);
  ASSERT_EQ(field(7, 7, "", 3), 0);
  ASSERT_EQ(field(15, 8, "ready"), 0);
  struct Case {
    int32_t control;
    const char* text;
    int32_t number;  // -1: the text's length
    int32_t setStatus;
    const char* read;  // null: a number is read
    int32_t readNumber;
  };
  // The rows of one control build on each other: "purple" is not in the list, so the set answers
  // -1 and "green" from the row before is still read. A check box reads back 1 for any of its
  // non-zero rows, and the slider's text is its number with three decimals: "7.5 and more" gives
  // "7.500".
  const Case cases[] = {
      {1, "hello world", -1, 0, "hello world", 11},
      {2, "s3cret", -1, 0, "s3cret", 6},
      {3, "shown", -1, 0, "shown", 5},
      {4, "", 5, 0, nullptr, 1},
      {4, "", 0, 0, nullptr, 0},
      {4, "", -3, 0, nullptr, 1},
      {5, "2.5", -1, 0, "2.500", 5},
      {5, "abc", -1, 0, "0.000", 5},
      {5, "7.5 and more", -1, 0, "7.500", 5},
      {6, "blue", -1, 0, "blue", 4},
      {6, "GREEN", -1, 0, "green", 5},
      {6, "purple", -1, -1, "green", 5},
      {7, "", 3, 0, nullptr, 3},
      {7, "", 1, 0, nullptr, 1},
      // The message line takes a text and gives none back.
      {8, "done", -1, 0, nullptr, -10},
      {9, "nothing", -1, 10, nullptr, -10},
  };
  for (const Case& c : cases) {
    // -1 stands for the text's length, so "hello world" is set with 11. The check box and radio
    // rows give their value here instead, which is why -3 is passed on as it is.
    int32_t number = c.number == -1 ? static_cast<int32_t>(std::strlen(c.text)) : c.number;
    // A status the set leaves alone stays at its start value.
    int32_t start = c.setStatus == 0 ? 0 : 55;
    // A start of 55 proves that the -1 of a failed list set was written. A start of 0 cannot tell
    // a kept status from a written 0; the next test separates the two.
    EXPECT_EQ(set(c.control, c.text, number, start), c.setStatus == 0 ? 0 : c.setStatus) << c.control << " " << c.text;
    // For a check box or a radio group the value comes back in the number, and the buffer must
    // still hold "untouched" afterwards.
    Value v = get(c.control, "untouched");
    if (c.readNumber == -10) {
      EXPECT_EQ(v.status, 10) << c.control;
      continue;
    }
    EXPECT_EQ(v.status, 0) << c.control;
    EXPECT_EQ(v.number, c.readNumber) << c.control << " " << c.text;
    EXPECT_EQ(v.text, c.read ? c.read : "untouched") << c.control << " " << c.text;
  }
}

TEST_F(Fields, AStatusTheSetterLeavesKeepsTheCallersValue) {
  ASSERT_EQ(field(1, 1), 0);
  ASSERT_EQ(field(10, 2, "", 0, 3), 0);
  // 42 in and 42 out: setting an edit field succeeds without writing the status. The list below
  // turns the same 42 into 0.
  EXPECT_EQ(set(1, "x", -1, 42), 42);
  // A list writes its own status: 0 when the text is there.
  listBuffer() = {"x"};
  int32_t count = 1, status = 9, control = 2, length = 0;
  frmFillList(&kForm, &control, "", &length, &count, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(set(2, "x", -1, 42), 0);
}

TEST_F(Fields, ListSelectionsAreReadAndSetByPosition) {
  listBuffer() = {"a", "b", "c"};
  ASSERT_EQ(field(10, 1, "", 3, 3), 0);
  ASSERT_EQ(field(1, 2), 0);
  // A list made with no entries has no selection, which the read answers with -2.
  ASSERT_EQ(field(10, 3, "", 0, 3), 0);
  struct Case {
    int32_t control;
    int32_t status;
    int32_t position;  // after the call, from 55
  };
  // Positions are read from 0. The statuses tell the failures apart: -1 for a control that is not
  // a list, -2 for a list without a selection, -3 for an unknown control; in each of them the
  // position stays at 55.
  const Case reads[] = {{1, 0, 0}, {2, -1, 55}, {3, -2, 55}, {77, -3, 55}};
  for (const Case& c : reads) {
    int32_t position = 55;
    EXPECT_EQ(selection(c.control, position), c.status) << c.control;
    EXPECT_EQ(position, c.position) << c.control;
  }
  struct SetCase {
    int32_t control, position;
    int32_t status, lowered, selected;  // selected: the list's selection afterwards
  };
  // Positions are set from 1 and lowered by one in the caller's variable, even when the call
  // fails: 3 becomes 2, 9 becomes 8. Position 0 becomes -1 and leaves the list without a
  // selection.
  const SetCase sets[] = {
      {1, 3, 0, 2, 2}, {1, 1, 0, 0, 0}, {1, 0, -2, -1, -1}, {1, 9, -2, 8, -1}, {2, 2, -1, 1, -1}, {77, 2, -3, 1, -1},
  };
  for (const SetCase& c : sets) {
    // The call changes its position argument, so it works on a copy and the table stays constant.
    int32_t position = c.position, status = 99, control = c.control;
    frmSetListSelection(&position, &control, &kForm, &status);
    EXPECT_EQ(status, c.status) << c.control << " " << c.position;
    EXPECT_EQ(position, c.lowered);
    // Rows for other controls have no list to look at; the -1 in their last column is not
    // compared.
    if (c.control == 1) {
      EXPECT_EQ(SendMessage(window(1), LB_GETCURSEL, 0, 0), c.selected) << c.position;
    }
  }
}

TEST_F(Fields, FillingAListByTheBridge) {
  listBuffer() = {"p", "q"};
  ASSERT_EQ(field(10, 1, "", 2, 3), 0);
  ASSERT_EQ(field(1, 2), 0);
  struct Case {
    int32_t control, count, status, entries;
  };
  // A negative count empties the list just as 0 does. The edit field answers -1 and the missing
  // control 10, and -1 entries means there is nothing to count.
  const Case cases[] = {{1, 0, 0, 0}, {1, 2, 0, 2}, {1, -4, 0, 0}, {2, 2, -1, -1}, {88, 2, 10, -1}};
  for (const Case& c : cases) {
    int32_t status = 99, length = 0;
    // The text argument has no effect on the result: the entries come from the show list.
    frmFillList(&kForm, &c.control, "ignored", &length, &c.count, &status);
    EXPECT_EQ(status, c.status) << c.control << " " << c.count;
    if (c.entries >= 0) {
      EXPECT_EQ(SendMessage(window(1), LB_GETCOUNT, 0, 0), c.entries);
    }
  }
}

TEST_F(Fields, FocusMovesToEditAndListFieldsOnlyInTheirModes) {
  listBuffer() = {"a"};
  ASSERT_EQ(field(1, 1), 0);
  ASSERT_EQ(field(10, 2, "", 1, 2), 0);
  ASSERT_EQ(field(13, 3), 0);
  HWND form;
  ASSERT_EQ(dlgWindow(kForm, form), 1);
  // Focus moves at once only while the form is the active window; the last part of the test covers
  // the other case.
  SetActiveWindow(form);
  struct Case {
    int32_t control, mode;
    bool moves;
  };
  // Modes 0 and -1 leave the focus where it is, while -2, 1 and 7 move it. The check box does not
  // take it even in mode 1.
  const Case cases[] = {{1, 0, false}, {1, -1, false}, {1, -2, true}, {2, 1, true}, {1, 7, true}, {3, 1, false},
                        {99, 1, false}};
  for (const Case& c : cases) {
    // Back to the form before each row, otherwise focus left on a field by one row could pass for
    // a move in the next.
    SetFocus(form);
    frmFocusField(&c.control, &kForm, &c.mode);
    EXPECT_EQ(GetFocus() == window(static_cast<int16_t>(c.control)), c.moves) << c.control << " " << c.mode;
  }
  // A disabled dialog stays disabled, with the focus waiting on the field for its enabling.
  SetFocus(form);
  ASSERT_EQ(dlgEnable(kForm, 0), 1);
  int32_t control = 1, mode = -2;
  frmFocusField(&control, &kForm, &mode);
  DialogRecord* r = nullptr;
  ASSERT_EQ(dlgFind(kForm, r), 1);
  EXPECT_EQ(r->geometry->enabled, 0);
  ASSERT_EQ(dlgEnable(kForm, 1), 1);
  // The request made while the dialog was disabled takes effect once it is enabled.
  EXPECT_EQ(GetFocus(), window(1));
  // A dialog that is not the active window only records where the focus goes.
  HWND other;
  ASSERT_EQ(dlgCreate(kForm + 1, "Other", "MS Sans Serif", 8, WS_VISIBLE, RECT{0, 0, 50, 50}), 1);
  ASSERT_EQ(dlgWindow(kForm + 1, other), 1);
  SetActiveWindow(other);
  SetFocus(other);
  control = 2;
  frmFocusField(&control, &kForm, &mode);
  EXPECT_EQ(GetFocus(), other);
  int16_t focused = 0;
  // The focus stays with the other dialog, but the form has recorded field 2 as its focused
  // control.
  EXPECT_EQ(dlgFocusedControl(kForm, focused), 1);
  EXPECT_EQ(focused, 2);
}

TEST_F(Fields, TheFieldEntryGivesACheckBoxValueInTheLength) {
  ASSERT_EQ(field(13, 4), 0);
  ASSERT_EQ(field(1, 5), 0);
  int32_t control = 4, length = 1, status = 9;
  char field6[] = "yes   ";
  fmSetFieldValue(CText(field6, 6), length, control, kForm, status);
  // The length is changed between set and get, so that the 1 read back must come from the check
  // box and not from the earlier argument.
  length = 3;
  fmGetFieldValue(Text(field6, 6), length, control, kForm, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(std::string(field6, 6), "yes   ");
  // A text value overwrites only its own characters.
  char value[] = "abc";
  int32_t three = 3;
  control = 5;
  fmSetFieldValue(CText(value, 3), three, control, kForm, status);
  char into[] = "uvwxyz";
  // The length goes in as the room available, 6, and comes back as the length of the value, 3. The
  // rest of the text is not padded with blanks, so "xyz" stays.
  length = 6;
  fmGetFieldValue(Text(into, 6), length, control, kForm, status);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(into, 6), "abcxyz");
}

TEST_F(Fields, AGroupIsEnabledAndDisabledWhole) {
  listBuffer() = {"a", "b", "c"};
  ASSERT_EQ(field(7, 1, "", 3), 0);
  // A slider of kind 6 also has two further windows in the id map, so the same loop collects three
  // windows for either control.
  ASSERT_EQ(field(6, 2, "", 0, 5, 1, 1, 20, 2), 0);
  for (int32_t control : {1, 2}) {
    std::vector<HWND> members{window(static_cast<int16_t>(control))};
    for (int16_t m = 2; m <= 3; ++m) {
      int16_t id = 0;
      ASSERT_EQ(dlgIdMapFind(kForm, static_cast<int16_t>(control), m, id), 1);
      members.push_back(window(id));
    }
    for (int32_t flag : {0, 1}) {
      // Only the group's own number is passed; the call has to reach the members with automatic
      // ids by itself.
      fmEnableControl(kForm, control, flag);
      // The result is reduced to true or false first, because a BOOL may be any non-zero value.
      for (HWND w : members) EXPECT_EQ(IsWindowEnabled(w) != 0, flag == 1) << control;
    }
  }
}

TEST_F(Fields, AFieldAnchorIsTheLeftAndBottomOfItsWindow) {
  ASSERT_EQ(field(1, 1, "", 0, 0, 0, 10, 10, 3, 5), 0);
  RECT r;
  GetWindowRect(window(1), &r);
  int32_t x = -1, y = -1;
  fmFieldAnchor(1, kForm, x, y);
  EXPECT_EQ(x, r.left);
  EXPECT_EQ(y, r.bottom);
  // Shows that the window has a height, without which bottom and top could not be told apart.
  EXPECT_GT(y, r.top);
  // A field without a window: the error box, and nothing read.
  winSetScriptText("answer yes\n");
  // The text of the error box is read from the error stream, so capturing has to begin before the
  // call that raises it.
  testing::internal::CaptureStderr();
  fmFieldAnchor(66, kForm, x, y);
  std::string box = testing::internal::GetCapturedStderr();
  // Both still held the anchor of field 1, so the zeros show that a failed call overwrites them.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_NE(box.find("GetWindowRect"), std::string::npos) << box;
}

TEST(ShowList, EntriesComeFromTheListBufferTrimmed) {
  // Eight characters and the terminator, the most that a length of 8 can produce.
  char text[9];
  std::strcpy(text, "stale");
  // This test does not use the fixture, so it installs and removes the call-back itself. With none
  // installed the old "stale" must still be replaced by an empty text.
  CALL_SetBase<kBaseListGet>(static_cast<void (*)(char*, int32_t, int32_t)>(nullptr));
  shwrdrC(text, 1, 8);
  EXPECT_STREQ(text, "") << "without the interpreter's list buffer";
  listBuffer() = {"first   ", "a much longer entry"};
  CALL_SetBase<kBaseListGet>(&listGet);
  shwrdrC(text, 1, 8);
  EXPECT_STREQ(text, "first");
  shwrdrC(text, 2, 8);
  EXPECT_STREQ(text, "a much l");
  // Past the last entry the text is empty, not the previous entry left in place.
  shwrdrC(text, 3, 8);
  EXPECT_STREQ(text, "");
  listBuffer().clear();
  CALL_SetBase<kBaseListGet>(static_cast<void (*)(char*, int32_t, int32_t)>(nullptr));
}

TEST_F(Fields, SymbolListsAreFilledByTheMapDisplayAndOtherKindsRefused) {
  struct Case {
    int32_t kind, status;
  };
  const Case cases[] = {{20, 3}, {30, 3}, {10, 10}, {0, 10}, {21, 10}};
  for (const Case& c : cases) {
    // The status starts at 3, so the 3 expected for kinds 20 and 30 means that it was left alone,
    // while a refused kind overwrites it with 10.
    int32_t status = 3, a = 1, b = 2, control = 1, length = 4;
    fmFillBitmapList(kForm, CText("syms", 4), length, a, b, c.kind, control, status);
    EXPECT_EQ(status, c.status) << c.kind;
  }
}

TEST_F(Fields, DialogOperationsOfTheBridge) {
  HWND form;
  ASSERT_EQ(dlgWindow(kForm, form), 1);
  ASSERT_EQ(dlgShow(kForm, 0), 1);
  // Dumps the window afresh on each call and keeps the first line only, so that later lines of the
  // dump cannot affect the search for " hidden".
  auto firstLine = [&] { return winDumpWindow(form).substr(0, winDumpWindow(form).find('\n')); };
  EXPECT_NE(firstLine().find(" hidden"), std::string::npos) << firstLine();
  ASSERT_EQ(dlgShow(kForm, 1), 1);
  EXPECT_EQ(firstLine().find(" hidden"), std::string::npos) << firstLine();
  ASSERT_EQ(dlgSetTitle(kForm, "Renamed"), 1);
  char title[16] = "";
  GetWindowText(form, title, sizeof title);
  EXPECT_STREQ(title, "Renamed");
  ASSERT_EQ(dlgFocus(kForm), 1);
  EXPECT_EQ(GetFocus(), form);
  RECT screen, units;
  ASSERT_EQ(screenRect(screen), 1);
  EXPECT_EQ(screen.right, 1024);
  EXPECT_EQ(screen.bottom, 768);
  ASSERT_EQ(dlgScreenRect(kForm, units), 1);
  RECT expected;
  // The expected size is the pixel rectangle just read, converted with the cell size of the form's
  // own font.
  pixelsToUnits(cw, ch, screen, expected);
  EXPECT_EQ(units.right, expected.right);
  EXPECT_EQ(units.bottom, expected.bottom);
  EXPECT_EQ(dlgShow(99, 1), 0);
  EXPECT_EQ(dlgFocus(99), 0);
  EXPECT_EQ(dlgScreenRect(99, units), 0);
  // Without a bar there is no header to change.
  EXPECT_EQ(dlgEnableMenuHeader(kForm, 0, 0), 0);
  // The same dialog without a bar answers 1 here, since dlgEnableMenuItem ignores a missing bar.
  EXPECT_EQ(dlgEnableMenuItem(kForm, 3, 0), 1);
}

TEST_F(Fields, APasswordFieldShowsStarsAndReadsBackItsText) {
  ASSERT_EQ(field(5, 1, "", 0, 0, 0, 20, 10, 1, 1), 0);
  ASSERT_EQ(field(1, 2, "", 0, 0, 0, 20, 10, 3, 1), 0);
  ASSERT_EQ(set(1, "abc"), 0);
  // An ordinary edit field with three stars typed in serves as the picture to match; "abc" has
  // three characters too.
  ASSERT_EQ(set(2, "***"), 0);
  HWND secret = window(1), stars = window(2);
  // Both windows are painted now, because a pending paint would leave the pixels read below out of
  // date.
  UpdateWindow(secret);
  UpdateWindow(stars);
  RECT a, b;
  GetClientRect(secret, &a);
  GetClientRect(stars, &b);
  // The loop takes its bounds from the first window and reads both, so the two sizes have to
  // agree.
  ASSERT_EQ(a.right, b.right);
  ASSERT_EQ(a.bottom, b.bottom);
  HDC da = GetDC(secret), db = GetDC(stars);
  int differ = 0, ink = 0;
  for (int y = 0; y < a.bottom; ++y)
    for (int x = 0; x < a.right; ++x) {
      differ += GetPixel(da, x, y) != GetPixel(db, x, y);
      // A pixel value of 0 is black. Counting them keeps two blank windows, which would not differ
      // either, from passing.
      ink += GetPixel(da, x, y) == 0;
    }
  ReleaseDC(secret, da);
  ReleaseDC(stars, db);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(ink, 3);
  // The stars are only on the screen: the value read back is the text that was set.
  EXPECT_EQ(get(1).text, "abc");
}

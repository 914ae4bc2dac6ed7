// Controls by kind: each creator makes its control from a class-table row, places it on the
// dialog's character grid and records it in the layout table; the accessors work on the
// control's window or, by its number, through the dialog-item calls of the dialog window.
#include "graphics/win32/widgets/ctlkinds.h"

#include <cstring>
#include <vector>

#include "gavlib/mapsys/mapsys.h"
#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/widgets/statline.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/showlist.h"

namespace {
// The values are what ctlCreate takes as its first argument to choose the class-table row, so they
// have to match that table's order and cannot be renumbered here alone. The rows of the symbol
// lists, 11 and 12, are defined beside their creators further down.
enum ClassRow : int {
  kPushRow = 0, kCheckRow = 2, kRadioRow = 3, kOwnerDrawRow = 5, kTextRow = 6, kEditRow = 7, kListRow = 8,
  kSliderRow = 10
};
// The scrollable width that ctlCreateList gives its box. A Win32 list box made with WS_HSCROLL
// shows the horizontal bar only when this extent is wider than the box itself.
constexpr int16_t kListExtent = 1000;
// Grid columns left free between the end of one choice's text and the next radio button on the
// same row.
constexpr int32_t kRadioGap = 3;

// What the placement of a control needs: the dialog's character size and the control's window.
struct Placing {
  int16_t cw = 0, ch = 0;
  HWND window{};
};

// Works only after ctlCreate, because the window is looked up by the control's number. Callers
// return a status other than 1 at once, since p may then be only partly filled.
Status16 placing(int32_t dialog, int16_t number, Placing& p) {
  HFONT font;
  Status16 s = dlgGetFont(dialog, font, p.cw, p.ch);
  if (s != 1) return s;
  return ctlWindow(dialog, number, p.window);
}

// The control's own window is looked up just to prove that the number exists in the dialog, and is
// then dropped. What callers get is the dialog's window, which the dialog-item calls take together
// with the number.
Status16 dialogItem(int32_t dialog, int16_t number, HWND& dialogWindow) {
  HWND w;
  Status16 s = ctlWindow(dialog, number, w);
  if (s != 1) return s;
  return dlgWindow(dialog, dialogWindow);
}

// Show-list entry n, trailing blanks removed.
struct Choice {
  // One byte longer than the length passed to shwrdrC, which leaves room for the terminating zero
  // that strlen needs.
  char text[kChoiceText + 1];
  int32_t length;
  explicit Choice(int32_t n) {
    shwrdrC(text, n, kChoiceText);
    length = static_cast<int32_t>(std::strlen(text));
  }
};

// The automatic ids of a group's members, in the order they were made.
std::vector<int16_t> groupMembers(int32_t dialog, int16_t group) {
  // A group's first radio button is not among these ids, because it keeps the group's own number
  // as its id. Callers that mean the whole group have to treat that number separately, as
  // ctlSetRadio and ctlEnableGroup do.
  std::vector<int16_t> ids;
  for (IdMapRecord* r : listRecords<IdMapRecord>(kIdMapList, kIdMapMarker))
    if (r->dialog == dialog && r->user == group) ids.push_back(r->autoId);
  return ids;
}

// The control is made without a real place and only fitEditControl gives it one, from the dialog's
// character size. The first status other than 1 ends the sequence and is returned, so the layout
// table receives only controls that were placed.
Status16 createEdit(int32_t dialog, int16_t number, const char* text, int16_t limit, int32_t row, int32_t column,
                    int32_t width, uint32_t style) {
  Status16 s = ctlCreate(kEditRow, dialog, number, text, style, 0, 0, 0, 0);
  if (s != 1) return s;
  if ((s = ctlLimitText(dialog, number, limit)) != 1) return s;
  Placing p;
  if ((s = placing(dialog, number, p)) != 1) return s;
  if ((s = fitEditControl(p.window, p.cw, p.ch, row, column, width)) != 1) return s;
  return ctlTableAdd(p.window, kFitEdit, number, number);
}

// A control whose placement follows its caption: texts and push buttons.
using FitCaptioned = Status16 (*)(HWND, int16_t, int16_t, int32_t, int32_t, int32_t, const char*);
// Class row, fitting routine and layout kind have to belong together, as the two callers pass
// them. A null text goes to ctlCreate unchanged, but the fitting routine gets an empty string
// because it works from the caption.
Status16 createCaptioned(int cls, FitCaptioned fit, int32_t kind, int32_t dialog, int16_t number, const char* text,
                         int32_t row, int32_t column, int32_t length) {
  Status16 s = ctlCreate(cls, dialog, number, text, 0, 0, 0, 0, 0);
  if (s != 1) return s;
  Placing p;
  if ((s = placing(dialog, number, p)) != 1) return s;
  if ((s = fit(p.window, p.cw, p.ch, row, column, length, text ? text : "")) != 1) return s;
  return ctlTableAdd(p.window, kind, number, number);
}

// An owner-drawn control without text in its cell, recorded with the layout kind; the picture
// that it shows comes after.
Status16 ownerDrawPlaced(int32_t dialog, int16_t number, int32_t row, int32_t column, int32_t length, int32_t rows,
                         int32_t kind, Placing& p) {
  // The placed control's window goes back to the caller in p, so that ctlCreateIconList can
  // measure the cell without a second look-up.
  Status16 s = ctlCreate(kOwnerDrawRow, dialog, number, nullptr, 0, 0, 0, 0, 0);
  if (s != 1) return s;
  if ((s = placing(dialog, number, p)) != 1) return s;
  if ((s = fitOwnerDraw(p.window, p.cw, p.ch, row, column, length, rows)) != 1) return s;
  return ctlTableAdd(p.window, kind, number, number);
}

// A radio button of the group under the id, placed at the column with the choice's text.
Status16 radioButton(int32_t dialog, int16_t id, int16_t group, const Choice& c, uint32_t style, int32_t row,
                     int32_t column, bool examineCreation) {
  Status16 s = ctlCreate(kRadioRow, dialog, id, c.text, style, 0, 0, 0, 0);
  if (examineCreation && s != 1) return s;
  Placing p;
  if ((s = placing(dialog, id, p)) != 1) return s;
  if ((s = fitRadioButton(p.window, p.cw, p.ch, row, column, c.length, c.text)) != 1) return s;
  // Recorded under its own id and the group's number. For the first button these are the same, and
  // the controls that stand alone likewise pass their number for both.
  return ctlTableAdd(p.window, kFitRadio, id, group);
}
}  // namespace

Status16 ctlCreateEdit(int32_t dialog, int16_t number, const char* text, int16_t limit, int32_t row, int32_t column,
                       int32_t width) {
  // When both tests hold, the field takes twice the columns, so a width of 10 becomes 20. The text
  // limit stays as it was passed.
  if (ceucchk() > 0 && dlgMultiByteWidth() == 1) width *= 2;
  return createEdit(dialog, number, text, limit, row, column, width, 0);
}

// Differs from ctlCreateEdit in the ES_PASSWORD style, which hides the typed characters, and in
// taking the width as it is, without doubling.
Status16 ctlCreatePassword(int32_t dialog, int16_t number, const char* text, int16_t limit, int32_t row,
                           int32_t column, int32_t width) {
  return createEdit(dialog, number, text, limit, row, column, width, ES_PASSWORD);
}

Status16 ctlCreateText(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column, int32_t length) {
  return createCaptioned(kTextRow, fitTextControl, kFitText, dialog, number, text, row, column, length);
}

Status16 ctlCreateButton(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column,
                         int32_t length) {
  return createCaptioned(kPushRow, fitPushButton, kFitPush, dialog, number, text, row, column, length);
}

// The cell is made and recorded first, then the picture is attached by the same picBtnCreate call
// that ctlSetPictureText uses later to change it.
Status16 ctlCreateOwnerDraw(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column,
                            int32_t length, int32_t rows) {
  Placing p;
  Status16 s = ownerDrawPlaced(dialog, number, row, column, length, rows, kFitOwnerDraw, p);
  if (s != 1) return s;
  return picBtnCreate(dialog, number, text, 1);
}

Status16 ctlCreateIconList(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column,
                           int32_t length, int32_t rows) {
  Placing p;
  Status16 s = ownerDrawPlaced(dialog, number, row, column, length, rows, kFitIconList, p);
  if (s != 1) return s;
  RECT r;
  // The rectangle must be read after the fitting in ownerDrawPlaced, because the control is
  // created with zeros for its place and the picture cell is given these four edges.
  if ((s = xlGetChildRect(p.window, r)) != 1) return s;
  return iconCellCreateBitmapText(dialog, number, text, r.left, r.top, r.right, r.bottom);
}

Status16 ctlCreateCheckBox(int32_t dialog, int16_t number, int32_t row, int32_t column) {
  Status16 s = ctlCreate(kCheckRow, dialog, number, nullptr, 0, 0, 0, 0, 0);
  if (s != 1) return s;
  Placing p;
  if ((s = placing(dialog, number, p)) != 1) return s;
  if ((s = fitCheckBox(p.window, p.cw, p.ch, row, column)) != 1) return s;
  return ctlTableAdd(p.window, kFitCheck, number, number);
}

Status16 ctlCreateList(int32_t dialog, int16_t number, const char* text, int32_t row, int32_t column, int32_t length,
                       int32_t lines) {
  Status16 s = ctlCreate(kListRow, dialog, number, text, WS_HSCROLL, 0, 0, 0, 0);
  if (s != 1) return s;
  if ((s = ctlListSetExtent(dialog, number, kListExtent)) != 1) return s;
  Placing p;
  if ((s = placing(dialog, number, p)) != 1) return s;
  if ((s = fitListBox(p.window, p.cw, p.ch, row, column, length, lines)) != 1) return s;
  return ctlTableAdd(p.window, kFitList, number, number);
}

Status16 ctlCreateSlider(int32_t dialog, int16_t number, float minimum, float maximum, float step, int32_t integer,
                         int32_t length, int32_t row, int32_t column) {
  Status16 s = ctlCreate(kSliderRow, dialog, number, nullptr, 0, 0, 0, 0, 0);
  if (s != 1) return s;
  if ((s = sliderCreate(dialog, number, integer, minimum, maximum, step, minimum)) != 1) return s;
  // The labels for the two ends get automatic ids as members 2 and 3 under the slider's number.
  // This is why ctlEnableGroup with that number reaches the labels together with the slider.
  int16_t low = dlgIdMapAdd(dialog, number, 2);
  int16_t high = dlgIdMapAdd(dialog, number, 3);
  return sliderLayoutWithLabels(dialog, low, high, number, row, column, length);
}

// The show list must already hold the choice texts as entries 1 to count. Choice 1 becomes the
// button with the group's own number and the later ones get automatic ids. A count below 2 still
// makes the first button.
Status16 ctlCreateRadioGroup(int32_t dialog, int16_t number, int32_t count, int32_t row, int32_t column) {
  HFONT font;
  int16_t cw = 0, ch = 0;
  Status16 s = dlgGetFont(dialog, font, cw, ch);
  if (s != 1) return s;
  Choice first(1);
  // The first button's creation is not examined: a failed one fails the look-up that follows.
  s = radioButton(dialog, number, number, first, WS_GROUP, row, column, false);
  int32_t previous = first.length;
  for (int32_t i = 2; s == 1 && i <= count; ++i) {
    // Each button starts after the text before it plus the gap: from column 10, a first text of
    // length 4 puts the second button at 17, and a second text of length 6 puts the third at 26.
    column += previous + kRadioGap;
    Choice c(i);
    previous = c.length;
    int16_t id = dlgIdMapAdd(dialog, number, static_cast<int16_t>(i));
    // Automatic ids lie above kMaxUserControl, so a value up to that limit is not an id but the
    // status of a failed add, and it becomes the result.
    if (id <= kMaxUserControl) {
      s = id;
      break;
    }
    // Only the first button carries WS_GROUP. The later ones must go without it, since in Win32
    // each control with that style begins a new group and would break the arrow-key movement
    // between the choices.
    s = radioButton(dialog, id, number, c, 0, row, column, true);
  }
  // Reached after a failed button as well, since the loop is left by its condition or by break and
  // not by a return.
  fmShowFree();
  return s;
}

Status16 ctlCreateStatusText(int32_t dialog, int16_t number, const char* text) {
  return statusLineCreate(dialog, number, nullptr, -1, text);
}

// The status tells only whether the control was found. What the xl call itself did is not
// reported, and the same holds for ctlSetText and ctlSetCheck.
Status16 ctlLimitText(int32_t dialog, int16_t number, int16_t limit) {
  HWND w;
  Status16 s = ctlWindow(dialog, number, w);
  if (s == 1) xlLimitText(w, limit);
  return s;
}

Status16 ctlSetText(int32_t dialog, int16_t number, const char* text) {
  HWND w;
  Status16 s = ctlWindow(dialog, number, w);
  if (s == 1) xlSetWindowText(w, text ? text : "");
  return s;
}

Status16 ctlGetText(int32_t dialog, int16_t number, char* buffer, int16_t size, int32_t& copied) {
  // Set before the look-up, so that the caller reads 0 and not an old value when the control does
  // not exist.
  copied = 0;
  HWND w;
  Status16 s = ctlWindow(dialog, number, w);
  if (s == 1) copied = xlGetWindowText(w, buffer, size);
  return s;
}

// The dialog is told of its focus control first, and the window focus moves only when that
// succeeded, so the two do not part when the dialog refuses the number.
Status16 ctlFocus(int32_t dialog, int16_t number) {
  Status16 s = dlgSetFocusControl(dialog, number);
  if (s != 1) return s;
  HWND w;
  if ((s = ctlWindow(dialog, number, w)) == 1) xlSetFocus(w);
  return s;
}

Status16 ctlSetCheck(int32_t dialog, int16_t number, int32_t state) {
  HWND w;
  Status16 s = ctlWindow(dialog, number, w);
  if (s == 1) xlSetCheck(w, static_cast<WPARAM>(state));
  return s;
}

Status16 ctlIsChecked(int32_t dialog, int16_t number, int32_t& state) {
  HWND d;
  Status16 s = dialogItem(dialog, number, d);
  // Only a plain check counts as 1. The third state of a check box, which Win32 reports as 2, is
  // returned as 0.
  if (s == 1) state = xlIsDlgButtonChecked(d, number) == 1 ? 1 : 0;
  return s;
}

// Choice 1 is the button with the group's own number and has no id map entry, so only the others
// are looked up. The look-up comes before any clearing: an unknown choice returns its status and
// leaves the present check in place.
Status16 ctlSetRadio(int32_t dialog, int16_t group, int16_t choice) {
  int16_t target = group;
  if (choice != 1) {
    Status16 s = dlgIdMapFind(dialog, group, choice, target);
    if (s != 1) return s;
  }
  // The members by the id map rather than by a range of ids: ids of other groups cannot lie
  // between them and be cleared with them.
  ctlSetCheck(dialog, group, 0);
  for (int16_t id : groupMembers(dialog, group)) ctlSetCheck(dialog, id, 0);
  return ctlSetCheck(dialog, target, 1);
}

// The reverse of ctlSetRadio: the group's own number stands for choice 1, and the id map gives the
// member number of the others. When no button is checked the result is 0 and choice keeps the
// caller's value.
Status16 ctlGetRadio(int32_t dialog, int16_t group, int16_t& choice) {
  int32_t state = 0;
  if (ctlIsChecked(dialog, group, state) == 1 && state == 1) {
    choice = 1;
    return 1;
  }
  for (IdMapRecord* r : listRecords<IdMapRecord>(kIdMapList, kIdMapMarker)) {
    if (r->dialog != dialog || r->user != group) continue;
    if (ctlIsChecked(dialog, r->autoId, state) == 1 && state == 1) {
      choice = r->member;
      return 1;
    }
  }
  return 0;
}

Status16 ctlFillList(int32_t dialog, int16_t number, int16_t count) {
  Status16 s = ctlListReset(dialog, number);
  if (s != 1) return s;
  // A count of zero or less leaves the list emptied and returns before the show list is read or
  // freed and before a selection is set.
  if (count <= 0) return 1;
  // Show-list entries count from 1 and list positions from 0, so entry 1 is the one selected at
  // the end. The counter is wider than count, so that even a count of 32767 ends the loop.
  for (int32_t i = 1; i <= count; ++i) {
    Choice c(i);
    ctlListAdd(dialog, number, c.text);
  }
  fmShowFree();
  return ctlListSetSel(dialog, number, 0);
}

Status16 ctlListAdd(int32_t dialog, int16_t number, const char* text) {
  HWND d;
  Status16 s = dialogItem(dialog, number, d);
  if (s != 1) return s;
  // With the control found, the result is that of xlListAddString itself and not a fixed 1.
  return xlListAddString(d, number, text ? text : "");
}

Status16 ctlListReset(int32_t dialog, int16_t number) {
  HWND d;
  Status16 s = dialogItem(dialog, number, d);
  if (s == 1) xlListReset(d, number);
  return s;
}

Status16 ctlListSetExtent(int32_t dialog, int16_t number, int16_t pixels) {
  HWND d;
  Status16 s = dialogItem(dialog, number, d);
  if (s == 1) xlListSetExtent(d, number, pixels);
  return s;
}

Status16 ctlListSetSel(int32_t dialog, int16_t number, int16_t index) {
  HWND d;
  Status16 s = dialogItem(dialog, number, d);
  if (s == 1) xlListSetSel(d, number, index);
  return s;
}

Status16 ctlListGetSel(int32_t dialog, int16_t number, int16_t& index) {
  index = 0;
  HWND d;
  Status16 s = dialogItem(dialog, number, d);
  if (s != 1) return s;
  LRESULT at = xlListGetSel(d, number);
  // No selection gives 0 with index 0, which is also the position of the first entry, so callers
  // must go by the status and not by the index.
  if (at == LB_ERR) return 0;
  index = static_cast<int16_t>(at);
  return 1;
}

Status16 ctlListSelectText(int32_t dialog, int16_t number, const char* text) {
  HWND d;
  Status16 s = dialogItem(dialog, number, d);
  if (s != 1) return s;
  return xlListSelectExact(d, number, text ? text : "");
}

Status16 ctlListGetText(int32_t dialog, int16_t number, char* buffer, int16_t size) {
  // Without room for even the terminating zero the buffer is not touched.
  if (size < 1) return 0;
  buffer[0] = '\0';
  HWND d;
  Status16 s = dialogItem(dialog, number, d);
  // One byte is held back for the terminating zero. A result other than 0 from the xl call means
  // no text, and the buffer is emptied again in case something was written; the status still says
  // that the control was found.
  if (s == 1 && xlListGetCaretText(d, number, buffer, static_cast<int16_t>(size - 1)) != 0) buffer[0] = '\0';
  return s;
}

Status16 ctlSetSliderValue(int32_t dialog, int16_t number, float value) { return sliderSetValue(dialog, number, value); }

Status16 ctlGetSliderText(int32_t dialog, int16_t number, char* buffer, size_t size) {
  return sliderGetText(dialog, number, buffer, size);
}

Status16 ctlSetIconText(int32_t dialog, int16_t number, const char* text) {
  return iconCellSetSource(dialog, number, text);
}

Status16 ctlSetStatusText(int32_t dialog, const char* text) { return statusLineSetText(dialog, text); }

// Enables or greys all ids mapped to the number, then the control of that number. Single failures
// are not reported and the result is 1 even for an unknown number.
Status16 ctlEnableGroup(int32_t dialog, int16_t number, int32_t flag) {
  for (int16_t id : groupMembers(dialog, number)) ctlEnable(dialog, id, flag);
  ctlEnable(dialog, number, flag);
  return 1;
}

Status16 ctlSetPictureText(int32_t dialog, int16_t number, const char* text, int32_t flag) {
  return picBtnCreate(dialog, number, text, flag == 0 ? int16_t{0} : int16_t{1});
}

// ---- symbol lists ----

namespace {
constexpr int kSymbolListRow = 11, kSymbolRowRow = 12;
constexpr int32_t kSymbolSetList = 1, kSymbolSetRow = 2, kSymbolCount = 2;

// The symbols are loaded under the id that ctlSymbolListId returns, not under the control number,
// so the look-up has to come between creation and loading. The one-row kind ignores lines, because
// its fitting routine takes no line count.
Status16 createSymbols(int kind, int32_t dialog, int16_t number, const char* text, int32_t flag, int32_t row,
                       int32_t column, int32_t length, int32_t lines) {
  bool scrolling = kind == kSymbolListRow;
  // The creation status is not examined: the lookups below fail when there is no window.
  ctlCreate(kind, dialog, number, text, 0, 0, 0, 0, 0);
  int16_t id = 0;
  Status16 s = ctlSymbolListId(dialog, number, id);
  if (s != 1) return s;
  dumsclC(flag, scrolling ? kSymbolSetList : kSymbolSetRow, kSymbolCount, text ? text : "", id, 0);
  Placing p;
  if ((s = placing(dialog, number, p)) != 1) return s;
  s = scrolling ? fitBitmapList(p.window, p.cw, p.ch, row, column, length, lines)
                : fitBitmapListPlain(p.window, p.cw, p.ch, row, column, length);
  if (s != 1) return s;
  // Runs once the window has its final cell, as it works on the placed window.
  bmscrlFitParent(p.window);
  return ctlTableAdd(p.window, scrolling ? kFitBitmapList : kFitBitmapListPlain, number, number);
}

Status16 setSymbols(int32_t dialog, int16_t number, int16_t value, bool list) {
  int16_t id = 0;
  // The look-up decides the result: its status when the control has no symbol list, otherwise 1,
  // whatever the value.
  Status16 s = ctlSymbolListId(dialog, number, id);
  if (s != 1) return s;
  // The map display's routines for a list and for a row: both do nothing here.
  int32_t v = value, gid = id, unused = 0;
  if (list)
    fmMapDummy2(&v, &gid, &unused);
  else
    fmMapDummy1(&v, &gid, &unused);
  return 1;
}
}  // namespace

Status16 ctlSymbolListId(int32_t dialog, int16_t number, int16_t& id) {
  HWND w{};
  Status16 s = dlgWindow(dialog, w);
  if (s != 1) return s;
  return bmscrlGetId(w, number, id);
}

Status16 ctlCreateSymbolList(int32_t dialog, int16_t number, const char* text, int32_t flag, int32_t row,
                             int32_t column, int32_t length, int32_t lines) {
  return createSymbols(kSymbolListRow, dialog, number, text, flag, row, column, length, lines);
}

Status16 ctlCreateSymbolRow(int32_t dialog, int16_t number, const char* text, int32_t flag, int32_t row,
                            int32_t column, int32_t length) {
  return createSymbols(kSymbolRowRow, dialog, number, text, flag, row, column, length, 1);
}

// Asks by dialog window and control number directly, so unlike setSymbols it needs no symbol list
// id first.
Status16 ctlGetSymbolText(int32_t dialog, int16_t number, char* buffer, int16_t length) {
  HWND w{};
  Status16 s = dlgWindow(dialog, w);
  if (s != 1) return s;
  return bmscrlGetIdText(w, number, buffer, length);
}

Status16 ctlSetSymbolList(int32_t dialog, int16_t number, int16_t value) { return setSymbols(dialog, number, value, true); }
Status16 ctlSetSymbolRow(int32_t dialog, int16_t number, int16_t value) { return setSymbols(dialog, number, value, false); }

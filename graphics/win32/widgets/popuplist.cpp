// Pop-up choice list and button lists.
#include "graphics/win32/widgets/popuplist.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/pagedlg.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/resets.h"

namespace {
// Keeps one pop-up choice list and one button list, each fed by texts queued in a registry list.
// Adding a text queues an owned copy; popupDlgOpen creates the dialog, records its window and
// owner in the single shared state, moves the queued texts into the list box and empties the
// queue. OK, a double click, Cancel or closing then ends the window through popupEnd and posts the
// answer to the owner. labelListLayout works the other queue directly into push buttons of an
// existing dialog, sizing them all by the longest text.
struct PopupState {
  HWND window{};
  int32_t owner = 0;
  HFONT font{};
};
PopupState& popup() {
  static PopupState s;
  return s;
}
// Only the remembered values are cleared; no window is closed and no font deleted here.
void popupReset() { popup() = PopupState(); }
GAV_REGISTER_RESET("pop-up list", popupReset);

// The record owns the copy once addRecord answers 1; until then it belongs to this function, which
// frees it on failure. A null text is queued as a null pointer, while an empty one gets its own
// one-byte copy.
Status16 addText(int16_t list, int16_t marker, const char* text) {
  char* copy = nullptr;
  if (text) {
    std::size_t n = std::strlen(text);
    if (xlAllocT(&copy, n + 1) != 1) return kObjNoMemory;
    std::memcpy(copy, text, n + 1);
  }
  Status16 s = addRecord(list, 1, PendingText{copy, marker});
  if (s != 1 && copy) xlFree(copy);
  return s;
}

// Every pending record of the list, in order (any marker).
std::vector<PendingText*> pending(int16_t list) {
  // The pointers are gathered first, so callers can create controls or add strings without
  // depending on the list's current position. They point at the records themselves and go stale
  // once freeTexts runs.
  std::vector<PendingText*> all;
  if (!objListFind(list) || objListFirst(list) != 1) return all;
  while (auto* r = static_cast<PendingText*>(objListCurrent(list))) {
    all.push_back(r);
    if (objListStep(list, 0) != 1) break;
  }
  return all;
}

// Drains the list from its head: each pass unlinks the first record, then frees its text and the
// record. The loop stops if a record cannot be unlinked, since the same head would otherwise come
// back forever.
void freeTexts(int16_t list) {
  if (!objListFind(list)) return;
  while (objListFirst(list) == 1) {
    auto* r = static_cast<PendingText*>(objListCurrent(list));
    if (!r || objListDeleteCurrent(list) != 1) break;
    if (r->text) xlFree(r->text);
    xlFree(r);
  }
  objListDestroyIfEmpty(list);
}

// The translated text of a button (domain 3).
std::string translated(const char* text) {
  I18NDOM(3);
  Chars<64> t;
  t.set(text);
  int32_t n = static_cast<int32_t>(t.len());
  I18NSUB(t, n);
  // The substitution may change n, so it is held to 0..64 before it decides how many characters
  // are read from the buffer.
  return std::string(t.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 64)));
}

// Runs while xlCreateDialog is still working, before popupDlgOpen stores the window, so it must
// use the handle it is given and not the shared state.
void popupInit(HWND hwnd) {
  PopupState& s = popup();
  bool japanese = ceucchk() == 22;
  s.font = pageListFont(hwnd);
  if (s.font) xlSetFont(GetDlgItem(hwnd, kPopupList), s.font);
  std::string ok = translated("&OK"), cancel = translated("&Cancel");
  if (japanese && s.font) {
    xlSetFont(GetDlgItem(hwnd, kPopupOK), s.font);
    xlSetFont(GetDlgItem(hwnd, kPopupCancel), s.font);
  }
  xlSetDlgItemText(hwnd, kPopupOK, ok.c_str());
  xlSetDlgItemText(hwnd, kPopupCancel, cancel.c_str());
  xlFocusDlgItem(hwnd, kPopupList);
}

// Closes the window (when it is still there) and forgets it.
void popupEnd(HWND hwnd, int16_t result) {
  PopupState& s = popup();
  if (hwnd && IsWindow(hwnd)) {
    xlEndDialog(hwnd, result);
    // A modeless dialog is not destroyed by ending it: without this the answered list would
    // stay on the screen.
    xlDestroyWindow(hwnd);
  }
  // Runs for a null or vanished window too, so the state and the modeless registration are cleared
  // either way. The owner and font stay in the state; popupCancel still reads the owner
  // afterwards.
  s.window = HWND{};
  dlgClearModeless();
}

void popupOK(HWND hwnd) {
  // The selection must be read before popupEnd destroys the list box.
  auto at = static_cast<int16_t>(SendDlgItemMessage(hwnd, kPopupList, LB_GETCURSEL, 0, 0));
  int32_t owner = popup().owner;
  popupEnd(hwnd, kPopupOK);
  // List rows count from 0 but the event counts from 1: the first row posts 1, the third 3. With
  // nothing selected LB_GETCURSEL gives -1, which is posted as -99, the same value Cancel sends.
  dlgPostEvent(owner, at < 0 ? int16_t{-99} : static_cast<int16_t>(at + 1), kActCommand);
}

void popupCancel(HWND hwnd) {
  PopupState& s = popup();
  if (s.font) fontDelete(s.font);
  s.font = HFONT{};
  popupEnd(hwnd, kPopupCancel);
  dlgPostEvent(s.owner, -99, kActCommand);
}

intptr_t popupDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      popupInit(hwnd);
      // FALSE tells the dialog manager to leave the focus alone, because popupInit has already put
      // it on the list.
      return 0;
    case WM_COMMAND: {
      auto id = LOWORD(wParam);
      if (id == kPopupOK || (id == kPopupList && HIWORD(wParam) == LBN_DBLCLK)) {
        popupOK(hwnd);
        return 1;
      }
      if (id == kPopupCancel) {
        popupCancel(hwnd);
        return 1;
      }
      return 0;
    }
    case WM_CLOSE:
      // Closing goes through the Cancel command, so the owner gets its -99 answer this way as
      // well.
      SendMessage(hwnd, WM_COMMAND, kPopupCancel, 0);
      return 1;
    case WM_SYSCOMMAND:
      if (wParam == kOnTopItem) {
        HMENU sys = GetSystemMenu(hwnd, FALSE);
        // The menu item's check mark is the only record of the topmost state, so the mark and the
        // window must be changed together.
        bool on = GetMenuState(sys, kOnTopItem, MF_BYCOMMAND) == MF_CHECKED;
        CheckMenuItem(sys, kOnTopItem, MF_BYCOMMAND | (on ? MF_UNCHECKED : MF_CHECKED));
        xlSetTopmost(hwnd, on ? 0 : 1);
        return 1;
      }
      // Other system commands are left to the default handling, which moves, sizes and closes the
      // window.
      return 0;
    default:
      return 0;
  }
}
}  // namespace

Status16 popupListAdd(const char* text) { return addText(kPopupTextList, kPopupTextMarker, text); }
void popupListFree() { freeTexts(kPopupTextList); }
void labelListFree() { freeTexts(kLabelTextList); }
HWND popupDlgWindow() { return popup().window; }

Status16 popupDlgOpen(int32_t owner, const char* title, POINT at) {
  HWND hwnd = xlCreateDialog(HWND{}, kPopupTemplate, popupDlgProc);
  if (!hwnd) {
    popupListFree();
    return 0;
  }
  Status16 s = dlgSetModeless(hwnd);
  if (s != 1) {
    xlDestroyWindow(hwnd);
    // The queue is dropped on both failure paths, otherwise these texts would turn up in the next
    // list opened.
    popupListFree();
    return s;
  }
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  // The item starts checked to match the topmost state set just below.
  AppendMenu(sys, MF_STRING | MF_CHECKED, kOnTopItem, "Always On &Top");
  xlSetTopmost(hwnd, 1);
  popup().window = hwnd;
  popup().owner = owner;
  if (at.x > 0 || at.y > 0) {
    RECT r{};
    xlGetWindowRect(hwnd, r);
    // Only the origin changes; the size is carried over. A 200 by 120 window opened at (100, 50)
    // gets the rectangle 100, 50, 300, 170.
    xlMoveWindow(hwnd, RECT{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)});
  } else {
    centerWindow(hwnd);
  }
  if (title) xlSetWindowText(hwnd, title);
  xlShowWindow(hwnd, 1);
  for (PendingText* r : pending(kPopupTextList))
    if (r->marker == kPopupTextMarker) xlListAddString(hwnd, kPopupList, r->text ? r->text : "");
  popupListFree();
  return 1;
}

Status16 popupDlgRun() {
  popupCancel(popup().window);
  return 1;
}

Status16 labelListAdd(const char* text) { return addText(kLabelTextList, kLabelTextMarker, text); }

// Counts bytes, not pixels: "Yes" and "Cancel" give a longest of 6 and a total of 9. A record with
// another marker ends the count with 0, leaving the figures reached so far.
Status16 labelListExtent(int16_t& longest, int16_t& total) {
  longest = total = 0;
  for (PendingText* r : pending(kLabelTextList)) {
    if (r->marker != kLabelTextMarker) return 0;
    auto n = static_cast<int16_t>(r->text ? std::strlen(r->text) : 0);
    if (n > longest) longest = n;
    total = static_cast<int16_t>(total + n);
  }
  return 1;
}

Status16 labelListLayout(int32_t dialog, int32_t layout, const char* title) {
  HFONT font{};
  int16_t cw = 0, ch = 0;
  dlgGetFont(dialog, font, cw, ch);
  int16_t longest = 0, total = 0;
  labelListExtent(longest, total);
  int32_t column = 1, row = 1;
  if (title && *title) {
    ctlCreate(6, dialog, 1000, title, 0, -1, -1, -1, -1);
    HWND w{};
    Status16 s = ctlWindow(dialog, 1000, w);
    if (s != 1) return s;
    fitTextControl(w, cw, ch, 1, 1, static_cast<int32_t>(std::strlen(title)), title);
    ctlTableAdd(w, kFitText, 1000, 1000);
    row = 2;
  }
  int16_t number = 1;
  int32_t previous = 0;
  for (PendingText* r : pending(kLabelTextList)) {
    // With layout 1 the row advances before each button, so buttons start on row 2, or row 3 under
    // a title. Otherwise the column advances by the common width, and as previous starts at 0 the
    // first button stays in column 1: with a longest text of 5 the columns are 1, 6, 11.
    if (layout == 1) ++row;
    else column += previous;
    previous = longest;
    if (r->marker != kLabelTextMarker) return 0;
    RECT rect{};
    gridRect(dialog, column, row, longest, 1, rect);
    ctlCreate(0, dialog, number, r->text ? r->text : "", 0, rect.left, rect.top, rect.right, rect.bottom);
    HWND w{};
    Status16 s = ctlWindow(dialog, number, w);
    if (s != 1) return s;
    ctlTableAdd(w, kFitPush, number, number);
    ++number;
  }
  freeTexts(kLabelTextList);
  return 1;
}

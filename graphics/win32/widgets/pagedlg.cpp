// The paging window of long output.
#include "graphics/win32/widgets/pagedlg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "graphics/win32/widgets/mdiframe.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/resets.h"

namespace {
// "MS Gothic" in its full-width Japanese name, as the Shift-JIS code page writes it.
constexpr char kGothicFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

struct PageState {
  HWND window{};
  int16_t lines = 0;
  HFONT font{};
  HFONT made{};  // the font of the window being opened, until it is the paging window
  bool framed = false;  // opened inside the application frame (MDI mode)
};
PageState& page() {
  static PageState s;
  return s;
}
void pageReset() { page() = PageState(); }
GAV_REGISTER_RESET("paging window", pageReset);

std::string translated(const char* text) {
  i18ndomC(3);
  char t[64];
  std::snprintf(t, sizeof t, "%s", text);
  i18nsubC(t, static_cast<int32_t>(sizeof t));
  return t;
}

void buttons(HWND hwnd, bool continueOn, bool pauseOn) {
  xlEnableDlgItem(hwnd, kPageContinue, continueOn);
  xlEnableDlgItem(hwnd, kPagePause, pauseOn);
  xlEnableDlgItem(hwnd, kPageQuit, TRUE);
}

void pageDlgInit(HWND hwnd) {
  PageState& s = page();
  s.made = pageListFont(hwnd);
  if (s.made) xlSetFont(GetDlgItem(hwnd, kPageList), s.made);
  std::string cont = translated("&Continue"), pause = translated("&Pause"), quit = translated("&Quit");
  if (ceucchk() == 22 && s.made)
    for (int16_t id : {kPageContinue, kPagePause, kPageQuit}) xlSetFont(GetDlgItem(hwnd, id), s.made);
  xlSetDlgItemText(hwnd, kPageContinue, cont.c_str());
  xlSetDlgItemText(hwnd, kPagePause, pause.c_str());
  xlSetDlgItemText(hwnd, kPageQuit, quit.c_str());
  buttons(hwnd, false, false);
}

// Closes the paging window as Quit does, without the Quit event (no wait is left to end).
void pageDlgClose(HWND hwnd) {
  PageState& s = page();
  if (s.font) fontDelete(s.font);
  s.font = HFONT{};
  if (IsWindow(hwnd)) xlDestroyWindow(hwnd);
  dlgClearModeless();
  s.window = HWND{};
}

// True when the listing was opened in the application frame and the frame has been closed since:
// the listing then ends as if its window had been closed.
bool pageDlgFrameGone() {
  PageState& s = page();
  if (!s.framed || mdiClientWindow()) return false;
  if (s.window) pageDlgClose(s.window);
  return true;
}

// 1004 when the wait ended with Quit (or the frame around the listing was closed), else 1.
int16_t pageDlgPageWait(HWND hwnd) {
  buttons(hwnd, true, false);
  int32_t dialog = 0;
  int16_t value = 0, action = 0;
  dlgWaitEvent(dialog, value, action);
  if (pageDlgFrameGone()) return kActQuit;
  return action == kActQuit ? kActQuit : 1;
}

void pageDlgContinue(HWND hwnd) {
  buttons(hwnd, false, true);
  dlgPostEvent(0, 0, kActCommand);
}

void pageDlgPause(HWND hwnd) {
  buttons(hwnd, true, false);
  int32_t dialog = 0;
  int16_t value = 0, action = 0;
  dlgWaitEvent(dialog, value, action);
}

void pageDlgQuit(HWND hwnd) {
  xlEndDialog(hwnd, kPageQuit);
  // A modeless dialog is not destroyed by ending it: without this the quit window would stay.
  pageDlgClose(hwnd);
  dlgPostEvent(0, 0, kActQuit);
}

void toggleOnTop(HWND hwnd) {
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  bool on = GetMenuState(sys, kOnTopItem, MF_BYCOMMAND) == MF_CHECKED;
  CheckMenuItem(sys, kOnTopItem, MF_BYCOMMAND | (on ? MF_UNCHECKED : MF_CHECKED));
  xlSetTopmost(hwnd, on ? 0 : 1);
}

intptr_t pageDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      pageDlgInit(hwnd);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPageContinue: pageDlgContinue(hwnd); return 1;
        case kPagePause: pageDlgPause(hwnd); return 1;
        case kPageQuit: pageDlgQuit(hwnd); return 1;
        default: return 0;
      }
    case WM_CLOSE:
      SendMessage(hwnd, WM_COMMAND, kPageQuit, 0);
      return 1;
    case WM_SYSCOMMAND:
      if (wParam == kOnTopItem) {
        toggleOnTop(hwnd);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// At most one pending message of the window; never waits and routes no keys.
void pageDlgPump(HWND hwnd) {
  MSG m;
  if (PeekMessage(&m, hwnd, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}
}  // namespace

HFONT pageListFont(HWND window) {
  return ceucchk() == 22 ? fontCreate(window, kGothicFace, 12, DEFAULT_CHARSET) : fontCreate(window, "Courier", 8);
}

HWND pageDlgWindow() { return page().window; }

Status16 pageDlgOpen() {
  PageState& s = page();
  HWND hwnd = xlCreateDialog(HWND{}, kPageTemplate, pageDlgProc);
  if (!hwnd) return 0;
  HFONT made = s.made;
  s.made = HFONT{};
  Status16 st = dlgSetModeless(hwnd);
  if (st != 1) {
    // Not shown and not remembered: a hidden window nobody knows of is not kept either, and
    // the open window keeps its font.
    xlDestroyWindow(hwnd);
    if (made) fontDelete(made);
    return st;
  }
  s.font = made;
  // Counted from here: an open refused while the window is open leaves its count alone.
  s.lines = 0;
  s.framed = mdiClientWindow() != HWND{};
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenu(sys, MF_STRING | MF_CHECKED, kOnTopItem, "Always On &Top");
  st = xlSetTopmost(hwnd, 1);
  s.window = hwnd;
  if (st != 1) return st;
  xlShowWindow(hwnd, 1);
  return 1;
}

int16_t pageDlgAddLine(const char* text) {
  PageState& s = page();
  if (s.window && !IsWindow(s.window)) {
    // Destroyed behind the window's back: as after Quit.
    s.window = HWND{};
    dlgClearModeless();
  }
  if (!s.window || pageDlgFrameGone()) return -2;
  HWND hwnd = s.window;
  xlListAddString(hwnd, kPageList, text ? text : "");
  // Held at its top so that a very long listing never comes round to the waiting line again.
  if (s.lines < INT16_MAX) ++s.lines;
  if (s.lines == kPageWaitLine) return pageDlgPageWait(hwnd) == kActQuit ? -2 : 1;
  pageDlgPump(hwnd);
  return 1;
}

int16_t pageDlgWait() {
  PageState& s = page();
  if (!s.window) return 0;
  if (pageDlgFrameGone()) return -2;
  buttons(s.window, false, false);
  int32_t dialog = 0;
  int16_t value = 0, action = 0;
  dlgWaitEvent(dialog, value, action);
  if (pageDlgFrameGone()) return -2;
  return action == kActQuit ? -2 : 1;
}

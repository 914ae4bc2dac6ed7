// The window procedure of "DialogClass": commands, closes, timers and scrolling become events
// of the slot; moves and sizes keep the dialog's rectangle in dialog units; a disabled dialog
// shows the hourglass; system-menu item 9999 keeps the window on top.
#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/palette.h"
#include "graphics/win32/widgets/createmenu.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/mdiframe.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/widgets/statline.h"
#include "graphics/win32/widgets/toolbar.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
constexpr const char* kSource = "graphics/win32/widgets/dlgproc.cpp";
constexpr int16_t kFirstControlCommand = 3001, kLastControlCommand = 24999, kMenuBase = 25000;
constexpr UINT_PTR kDialogTimer = 1;

// Closing: the record goes first and its event is posted; the other dialogs are left disabled
// for the forms bridge to enable those it waits on.
void closeDialog(HWND hwnd) {
  DialogRecord* r = nullptr;
  Status16 s = dlgFindByWindow(hwnd, r);
  int32_t id = s == 1 ? r->id : 0;
  if (s == 1) s = dlgTableRemove(r);
  if (s != 1) {
    sysErrorAt("_sClose_Dialog", kSource, __LINE__);
    return;
  }
  dlgPostEvent(id, kActClosed, kActClosed);
  dlgEnableAll(1);
  xlDestroyWindow(hwnd);
  dlgEnableAll(0);
}

void toggleOnTop(HWND hwnd) {
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  if (GetMenuState(sys, kOnTopItem, MF_BYCOMMAND) == MF_CHECKED) {
    CheckMenuItem(sys, kOnTopItem, MF_BYCOMMAND | MF_UNCHECKED);
    xlSetTopmost(hwnd, 0);
  } else {
    CheckMenuItem(sys, kOnTopItem, MF_BYCOMMAND | MF_CHECKED);
    xlSetTopmost(hwnd, 1);
  }
  xlInvalidateWindow(hwnd);
}

bool isDisabledDialog(HWND hwnd) {
  DialogRecord* r = nullptr;
  return dlgFindByWindow(hwnd, r) == 1 && r->geometry && r->geometry->enabled == 0;
}

void drawItem(HWND dialogWindow, const DRAWITEMSTRUCT& di) {
  if (di.CtlType != ODT_BUTTON) return;
  // An icon cell's control shows the cell's picture in its place.
  int32_t id = 0;
  if (dlgIdOfWindow(dialogWindow, id) == 1 && iconCellPaintControl(id, static_cast<int16_t>(di.CtlID), di.hDC) == 1)
    return;
  int32_t enabled = (di.itemState & ODS_DISABLED) ? 0 : 1;
  int32_t focused = (di.itemState & ODS_FOCUS) ? 1 : 0;
  if (di.itemAction & ODA_DRAWENTIRE) picBtnDraw(di.hwndItem, di.hDC, enabled, focused, 0);
  else if (di.itemAction & ODA_SELECT) picBtnDraw(di.hwndItem, di.hDC, enabled, focused, 1);
  else if (di.itemAction & ODA_FOCUS) picBtnDrawFocus(di.hwndItem, di.hDC);
}
}  // namespace

LRESULT dlgDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return mdiClientWindow() ? DefMDIChildProc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

Status16 dlgCommand(HWND window, WPARAM wParam) {
  int32_t id = 0;
  Status16 s = dlgIdOfWindow(window, id);
  if (s != 1) return s;
  auto command = static_cast<int16_t>(LOWORD(wParam));
  if (command >= kFirstControlCommand && command <= kLastControlCommand) {
    dlgPostEvent(id, static_cast<int16_t>(command - 3000), kActCommand);
    return 1;
  }
  if (command > kMenuBase) command = static_cast<int16_t>(kMenuBase - command);
  // A command of an icon choice cell is the cell's own business.
  int32_t cell = 0;
  iconCellExists(id, command, cell);
  if (cell != 1) dlgPostEvent(id, command, kActMenu);
  return 1;
}

LRESULT dlgWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
    case WM_MENUSELECT:
      return 0;
    case WM_MOVE:
      dlgStoreWindowRect(hwnd);
      return 0;
    case WM_SIZE: {
      int32_t id = 0;
      if (dlgIdOfWindow(hwnd, id) == 1 && statusLineLayout(id) == 1 && toolbarLayout(id) == 1)
        dlgStoreWindowRect(hwnd);
      return 0;
    }
    case WM_ACTIVATE: {
      DialogRecord* r = nullptr;
      if (dlgFindByWindow(hwnd, r) != 1 || !r->geometry) return 0;
      if (LOWORD(wParam) != 0) {
        if (r->geometry->savedFocus) SetFocus(r->geometry->savedFocus);
        r->geometry->savedFocus = HWND{};
      } else {
        r->geometry->savedFocus = GetFocus();
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      iconCellPaintAll(hwnd);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      closeDialog(hwnd);
      return 0;
    case WM_DESTROY: {
      // A window destroyed without its close (with the MDI frame around it) takes its record
      // along, so that no later call reaches the dead window through the table.
      DialogRecord* r = nullptr;
      if (dlgFindByWindow(hwnd, r) == 1) dlgTableRemove(r);
      return dlgDefault(hwnd, msg, wParam, lParam);
    }
    case WM_SETCURSOR: {
      WORD hit = LOWORD(static_cast<uint64_t>(lParam));
      if (isDisabledDialog(hwnd) && (hit == HTCLIENT || hit == HTMENU || hit == HTOBJECT || hit == HTCLOSE)) {
        xlWaitCursor();
        return 0;
      }
      return dlgDefault(hwnd, msg, wParam, lParam);
    }
    case WM_DRAWITEM:
      if (lParam) drawItem(hwnd, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return 0;
    case WM_COMMAND: {
      WORD code = HIWORD(wParam);
      if (code == 0) {
        if (menuTrackPopup(HWND(static_cast<int32_t>(lParam))) != 1) dlgCommand(hwnd, wParam);
      } else if (code == 1) {
        dlgCommand(hwnd, wParam);
      }
      return 0;
    }
    case WM_SYSCOMMAND:
      if (wParam == kOnTopItem) {
        toggleOnTop(hwnd);
        return 0;
      }
      return dlgDefault(hwnd, msg, wParam, lParam);
    case WM_TIMER:
      if (wParam == kDialogTimer) {
        dlgPostEvent(0, 0, kActCommand);
        KillTimer(hwnd, kDialogTimer);
      }
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      sliderScroll(HWND(static_cast<int32_t>(lParam)), static_cast<int16_t>(LOWORD(wParam)),
                   static_cast<int16_t>(HIWORD(wParam)));
      return 0;
    case WM_QUERYNEWPALETTE:
      return palRealizeWindow(hwnd, 0);
    case WM_PALETTECHANGED:
      if (HWND(static_cast<int32_t>(wParam)) != hwnd) palRealizeWindow(hwnd, 1);
      return 0;
    default:
      return dlgDefault(hwnd, msg, wParam, lParam);
  }
}

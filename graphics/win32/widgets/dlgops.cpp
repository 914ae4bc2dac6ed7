// Dialog operations of the forms bridge: focus, showing, title, the bar's items and headers,
// and the screen in pixels or in a dialog's units.
#include "graphics/win32/driver/placement.h"
#include "graphics/win32/widgets/createmenu.h"
#include "graphics/win32/widgets/ctlkinds.h"
#include "graphics/win32/widgets/mdiframe.h"
#include "graphics/win32/widgets/widgets.h"

// The status of dlgWindow goes back unchanged, as in the operations below, so w is touched only
// after a 1 and an unknown dialog does nothing.
Status16 dlgFocus(int32_t dialog) {
  HWND w;
  Status16 s = dlgWindow(dialog, w);
  if (s == 1) xlSetFocus(w);
  return s;
}

Status16 dlgShow(int32_t dialog, int32_t flag) {
  HWND w;
  Status16 s = dlgWindow(dialog, w);
  if (s == 1) xlShowWindow(w, flag == 1 ? 1 : 0);
  return s;
}

Status16 dlgSetTitle(int32_t dialog, const char* text) {
  HWND w;
  Status16 s = dlgWindow(dialog, w);
  if (s == 1) xlSetWindowText(w, text ? text : "");
  return s;
}

Status16 dlgClose(int32_t dialog) {
  // The dialog that is the MDI command target gets the frame's menu back instead of a WM_CLOSE.
  // The test for 0 keeps dialog 0 from matching a target of 0.
  if (dialog != 0 && mdiCommandTarget() == dialog) return mdiFrameRestoreMenu();
  HWND w;
  Status16 s = dlgWindow(dialog, w);
  if (s == 1) xlSendMessage(w, WM_CLOSE, 0, 0);
  return s;
}

Status16 dlgEnableMenuItem(int32_t dialog, int16_t item, int32_t flag) {
  HWND w;
  Status16 s = dlgWindow(dialog, w);
  if (s != 1) return s;
  // A window without a bar still counts as done, and the result of the change is dropped;
  // dlgEnableMenuHeader answers 0 there.
  if (HMENU bar = GetMenu(w)) pdMenuEnableChoice(bar, item, flag);
  return 1;
}

Status16 dlgEnableMenuHeader(int32_t dialog, int16_t position, int32_t flag) {
  HWND w;
  Status16 s = dlgWindow(dialog, w);
  if (s != 1) return s;
  HMENU bar = GetMenu(w);
  if (!bar) return 0;
  s = pdMenuEnableHeader(bar, position, flag);
  // Windows does not repaint a bar whose items change, so it is redrawn here.
  DrawMenuBar(w);
  return s;
}

Status16 screenRect(RECT& rect) {
  int16_t w = 0, h = 0;
  xlGetScreenSize(w, h);
  rect = RECT{0, 0, w, h};
  return 1;
}

Status16 dlgScreenRect(int32_t dialog, RECT& rect) {
  int16_t w = 0, h = 0;
  Status16 s = dlgScreenSize(dialog, w, h);
  // On failure rect keeps the caller's values.
  if (s == 1) rect = RECT{0, 0, w, h};
  return s;
}

// Menu-item wrappers on a window's menu bar; items by command id unless a name says position.
#include "graphics/win32/xlib/report.h"

namespace {
// Changes and queries menus, mostly by fetching the window's menu bar anew on each call, so no
// handle is kept here that xlSetMenu could make stale. A nonzero flag means checked or enabled,
// zero unchecked or grayed.
constexpr const char* kSource = "graphics/win32/xlib/menu.cpp";
}

DWORD xlCheckMenuItem(HWND hwnd, UINT id, int flag) {
  // A window without a menu bar still makes the call, with a null menu.
  return CheckMenuItem(GetMenu(hwnd), id, MF_BYCOMMAND | (flag ? MF_CHECKED : MF_UNCHECKED));
}

void xlEnableMenuItem(HWND hwnd, UINT id, int flag) {
  HMENU m = GetMenu(hwnd);
  if (m) EnableMenuItem(m, id, MF_BYCOMMAND | (flag ? MF_ENABLED : MF_GRAYED));
}

void xlEnableMenuPos(HWND hwnd, UINT position, int flag) {
  HMENU m = GetMenu(hwnd);
  if (m) EnableMenuItem(m, position, MF_BYPOSITION | (flag ? MF_ENABLED : MF_GRAYED));
}

void xlSetMenuItemText(HWND hwnd, UINT id, const char* text) {
  // The first id finds the item and the second becomes its new id, so passing the same one keeps
  // its command.
  if (!ModifyMenu(GetMenu(hwnd), id, MF_BYCOMMAND | MF_STRING, id, text)) XL_REPORT("ModifyMenu");
}

void xlSetMenuPosText(HWND hwnd, UINT position, const char* text) {
  HMENU m = GetMenu(hwnd);
  if (!m) return;
  if (!ModifyMenu(m, position, MF_BYPOSITION | MF_STRING, 0, text)) XL_REPORT("ModifyMenu");
}

int xlIsMenuItemChecked(HWND hwnd, UINT id) {
  // A missing item gives 0 as well: GetMenuState then answers all bits set, which a bit test would
  // take for checked.
  return GetMenuState(GetMenu(hwnd), id, MF_BYCOMMAND) == MF_CHECKED ? 1 : 0;
}

// SetMenu does not destroy the menu it replaces; that one still has to go to xlDestroyMenu.
BOOL xlSetMenu(HWND hwnd, HMENU menu) {
  BOOL ok = SetMenu(hwnd, menu);
  if (!ok) XL_REPORT("SetMenu");
  return ok;
}

BOOL xlDestroyMenu(HMENU menu) {
  if (!menu) return 0;
  BOOL ok = DestroyMenu(menu);
  if (!ok) XL_REPORT("DestroyMenu");
  return ok;
}

BOOL xlDeleteMenuItem(HWND hwnd, UINT id) {
  HMENU m = GetMenu(hwnd);
  if (!m) return 0;
  BOOL ok = DeleteMenu(m, id, MF_BYCOMMAND);
  if (!ok) XL_REPORT("DeleteMenu");
  return ok;
}

Status16 xlEnableSysClose(HWND hwnd, int flag) {
  // FALSE asks for the window's own copy of the system menu; TRUE would reset it instead.
  EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | (flag ? MF_ENABLED : MF_GRAYED));
  return 1;
}

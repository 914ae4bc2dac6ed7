// Window text, showing, parents, resource dialogs, cursors and the platform version. Dialog
// templates and cursors come from the resource library, found by its module name.
#include "graphics/win32/xlib/report.h"

namespace {
// Forwards each call to Win32 and returns what it gave. Most failures first go to the error box
// with the name of the failed call, while dialog creation, showing and ending pass their result
// back without a box. Cursors follow two paths: the system shapes are loaded and set in one step,
// the library's own are loaded by xlLoadCursor and set later by xlSetCursor.
constexpr const char* kSource = "graphics/win32/xlib/settext.cpp";

HINSTANCE resources() { return GetModuleHandle("gvres"); }

// The line is the calling wrapper's, so the box tells the arrow from the wait cursor. Returns the
// cursor that was set before.
HCURSOR systemCursor(const char* which, int line) {
  HCURSOR c = LoadCursor(nullptr, which);
  if (!c) xlApiError(kSource, static_cast<int16_t>(line), "LoadCursor", GetLastError());
  return SetCursor(c);
}
}  // namespace

void xlSetDlgItemText(HWND dialog, int16_t id, const char* text) {
  if (!SetDlgItemText(dialog, id, text)) XL_REPORT("SetDlgItemText");
}

BOOL xlSetWindowText(HWND hwnd, const char* text) {
  BOOL ok = SetWindowText(hwnd, text);
  if (!ok) XL_REPORT("SetWindowText");
  return ok;
}

LRESULT xlLimitText(HWND edit, int16_t count) {
  return xlSendMessage(edit, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
}

// Any flag but 1 hides the window, 2 included. The result tells whether it was visible before, not
// whether the call worked.
BOOL xlShowWindow(HWND hwnd, int flag) { return ShowWindow(hwnd, flag == 1 ? SW_SHOW : SW_HIDE); }

HWND xlGetParent(HWND hwnd) {
  HWND p = GetParent(hwnd);
  if (!p) XL_REPORT("GetParent");
  return p;
}

intptr_t xlDialogBox(HWND owner, int16_t templateId, DLGPROC proc) {
  intptr_t r = DialogBoxParam(resources(), MAKEINTRESOURCE(templateId), owner, proc, 0);
  // A dialog procedure that ends its dialog with -1 looks like a failure here.
  if (r == -1) XL_REPORT("DialogBox");
  return r;
}

HWND xlCreateDialog(HWND owner, int16_t templateId, DLGPROC proc) {
  return CreateDialogParam(resources(), MAKEINTRESOURCE(templateId), owner, proc, 0);
}

BOOL xlEndDialog(HWND dialog, int16_t result) { return EndDialog(dialog, result); }

BOOL xlDestroyWindow(HWND hwnd) {
  BOOL ok = DestroyWindow(hwnd);
  if (!ok) XL_REPORT("DestroyWindow");
  return ok;
}

HCURSOR xlArrowCursor() { return systemCursor(IDC_ARROW, __LINE__); }
HCURSOR xlWaitCursor() { return systemCursor(IDC_WAIT, __LINE__); }

Status16 xlLoadCursor(int16_t id, HCURSOR& cursor) {
  cursor = LoadCursor(resources(), MAKEINTRESOURCE(id));
  if (!cursor) XL_REPORT("LoadCursor");
  // Answers 1 even after a failed load, so callers must test the cursor itself.
  return 1;
}

Status16 xlSetCursor(HCURSOR cursor) {
  if (!cursor) return 0;
  SetCursor(cursor);
  return 1;
}

BOOL xlGetCursorPos(POINT& point) {
  BOOL ok = GetCursorPos(&point);
  if (!ok) XL_REPORT("GetCursorPos");
  return ok;
}

BOOL xlSetCursorPos(int16_t x, int16_t y) {
  BOOL ok = SetCursorPos(x, y);
  if (!ok) XL_REPORT("SetCursorPos");
  return ok;
}

int osIsWin4() {
  OSVERSIONINFO v;
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionEx(&v)) return 0;
  // The Windows 95 family counts whatever its version number; the major version matters for NT
  // alone.
  if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return 1;
  return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 4 ? 1 : 0;
}

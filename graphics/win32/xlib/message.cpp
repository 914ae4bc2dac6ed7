// Message, focus and window-procedure wrappers; only PostMessage and SetWindowLong report.
#include "graphics/win32/xlib/report.h"

namespace {
// Forwards message, focus and text calls for windows and for dialog items named by id.
// xlPostMessage queues its message and returns at once, while xlSendMessage returns only with the
// window procedure's answer.
constexpr const char* kSource = "graphics/win32/xlib/message.cpp";
}

BOOL xlPostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL ok = PostMessage(hwnd, msg, wParam, lParam);
  if (!ok) XL_REPORT("PostMessage");
  return ok;
}

LRESULT xlSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessage(hwnd, msg, wParam, lParam);
}

// The old procedure is returned so that the new one can pass messages on to it and it can be put
// back later.
WNDPROC xlSetWindowProc(HWND hwnd, WNDPROC proc) {
  LONG_PTR old = SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  if (!old) XL_REPORT("SetWindowLong");
  return reinterpret_cast<WNDPROC>(old);
}

// EnableWindow answers nonzero if the window was disabled before, not whether the call succeeded.
BOOL xlEnableDlgItem(HWND dialog, int16_t id, BOOL enable) { return EnableWindow(GetDlgItem(dialog, id), enable); }
BOOL xlEnableWindow(HWND hwnd, BOOL enable) { return EnableWindow(hwnd, enable); }

// The size includes the ending null: 10 leaves room for 9 characters.
int xlGetDlgItemText(HWND dialog, int16_t id, char* buffer, int16_t size) {
  return static_cast<int>(GetDlgItemText(dialog, id, buffer, size));
}

int xlGetWindowText(HWND hwnd, char* buffer, int16_t size) { return GetWindowText(hwnd, buffer, size); }
void xlFocusDlgItem(HWND dialog, int16_t id) { SetFocus(GetDlgItem(dialog, id)); }
HWND xlSetFocus(HWND hwnd) { return SetFocus(hwnd); }

Status16 xlGetFocus(HWND& hwnd) {
  hwnd = GetFocus();
  return 1;
}

Status16 xlGetActiveWindow(HWND& hwnd) {
  hwnd = GetActiveWindow();
  return 1;
}

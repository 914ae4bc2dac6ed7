// Check states of dialog buttons and the rectangle intersection the dialogs use.
#include "graphics/win32/xlib/report.h"

namespace {
constexpr const char* kSource = "graphics/win32/xlib/setbtn.cpp";
}  // namespace

BOOL xlIntersectRect(const RECT& a, const RECT& b, RECT& out) { return IntersectRect(&out, &a, &b); }

void xlCheckDlgButton(HWND dialog, int16_t item, UINT state) {
  if (!CheckDlgButton(dialog, item, state)) XL_REPORT("CheckDlgButton");
}

LRESULT xlSetCheck(HWND button, WPARAM state) { return SendMessage(button, BM_SETCHECK, state, 0); }

UINT xlIsDlgButtonChecked(HWND dialog, int16_t item) { return IsDlgButtonChecked(dialog, item); }

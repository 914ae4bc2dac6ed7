// List boxes of dialogs, named by the dialog and the item id: selection, exact search ignoring
// case, the caret entry's text cut to the caller's length, and appending with an error box.
#include <cstdio>
#include <cstring>

#include "graphics/win32/xlib/report.h"

namespace {
constexpr const char* kSource = "graphics/win32/xlib/listbox.cpp";

LRESULT send(HWND dialog, int16_t item, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessage(dialog, item, msg, wParam, lParam);
}

// The box the menus module shows for its own failures, with this file and line.
void systemError(const char* text, int line) {
  char message[256];
  std::snprintf(message, sizeof message, "Error: %s\nIn file: %s on line: %d", text, kSource, line);
  MessageBox(HWND{}, message, "System Error", MB_OK | MB_ICONERROR);
}
}  // namespace

LRESULT xlListReset(HWND dialog, int16_t item) { return send(dialog, item, LB_RESETCONTENT, 0, 0); }

Status16 xlListSelectExact(HWND dialog, int16_t item, const char* text) {
  LRESULT at = send(dialog, item, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (at == LB_ERR) return 0;
  send(dialog, item, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  return 1;
}

LRESULT xlListGetSel(HWND dialog, int16_t item) { return send(dialog, item, LB_GETCURSEL, 0, 0); }

int16_t xlListGetCaretText(HWND dialog, int16_t item, char* buffer, int16_t n) {
  LRESULT caret = send(dialog, item, LB_GETCARETINDEX, 0, 0);
  LRESULT length = send(dialog, item, LB_GETTEXTLEN, static_cast<WPARAM>(caret), 0);
  if (length == LB_ERR || !buffer || n < 0) return -1;
  HLOCAL copy = LocalAlloc(LMEM_FIXED, static_cast<size_t>(length) + 1);
  if (!copy) {
    XL_REPORT("LocalAlloc");
    return -1;
  }
  char* text = static_cast<char*>(copy);
  text[0] = '\0';
  send(dialog, item, LB_GETTEXT, static_cast<WPARAM>(caret), reinterpret_cast<LPARAM>(text));
  std::strncpy(buffer, text, static_cast<size_t>(n));
  buffer[n] = '\0';
  if (LocalFree(copy)) XL_REPORT("LocalFree");
  return 0;
}

LRESULT xlListSetSel(HWND dialog, int16_t item, int16_t index) {
  return send(dialog, item, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

Status16 xlListAddString(HWND dialog, int16_t item, const char* text) {
  LRESULT r = send(dialog, item, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (r == LB_ERR || r == LB_ERRSPACE) {
    systemError("Error Putting String In List Box.", __LINE__);
    return 0;
  }
  return 1;
}

LRESULT xlListSetExtent(HWND dialog, int16_t item, int16_t pixels) {
  return send(dialog, item, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(pixels), 0);
}

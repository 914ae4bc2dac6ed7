// Stand-ins for modules of the display that are not built yet (see standins.h): each answers
// as its module does when it holds nothing for the dialog asked about.
#include "graphics/win32/widgets/standins.h"

#include <cstdio>

HWND mdiClientWindow() { return HWND{}; }
HWND grActiveFrame() { return HWND{}; }
Status16 grFrameHandle(int16_t, HWND& window) {
  window = HWND{};
  return 0;
}

Status16 formFit(int16_t, int16_t, int16_t, RECT& extent) {
  extent = RECT{0, 0, 0, 0};
  return 1;
}

Status16 statusLineLayout(int32_t) { return 1; }
Status16 statusLineDestroy(int32_t) { return 1; }
Status16 toolbarLayout(int32_t) { return 1; }
Status16 toolbarDestroy(int32_t) { return 1; }

namespace {
// The grid cell of (row, column, length) one row high, and the cell height C and gap G.
bool gridCell(int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, RECT& r, int32_t& cell) {
  if (cw == 0 || ch == 0) return false;
  cell = static_cast<int32_t>(ch + ch * 0.566);
  auto gap = static_cast<int32_t>(ch * 0.15);
  r.left = cw * (column - 1);
  r.top = cell * (row - 1) + row * gap;
  r.right = r.left + length * cw;
  r.bottom = r.top + cell;
  return true;
}
}  // namespace

Status16 fitTextControl(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, const char*) {
  RECT r;
  int32_t cell = 0;
  if (!gridCell(cw, ch, row, column, length, r, cell)) return 0;
  r.top += (cell - ch) / 2;
  r.bottom -= (cell - ch) / 2;
  return xlMoveWindow(w, r);
}

Status16 fitSliderBar(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length) {
  RECT r;
  int32_t cell = 0;
  if (!gridCell(cw, ch, row, column, length, r, cell)) return 0;
  r.top += (cell - 17) / 2;
  r.bottom = r.top + 17;
  return xlMoveWindow(w, r);
}

Status16 ctlTableAdd(HWND, int32_t, int16_t, int16_t) { return 1; }

Status16 menuBarCreate(int16_t, HMENU& menu) {
  menu = HMENU{};
  return 0;
}
Status16 pdMenuCreate(int16_t, HMENU& menu, int16_t) {
  menu = HMENU{};
  return 0;
}
Status16 menuDescMakeButtons(int32_t) { return 0; }
Status16 menuDescMakeButtonsNew(int32_t) { return 0; }

Status16 pdMenuEnableHeader(HMENU menu, int16_t position, int32_t flag) {
  if (position < 0 || position >= GetMenuItemCount(menu)) return 0;
  EnableMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | (flag == 1 ? MF_ENABLED : MF_GRAYED));
  return 1;
}

Status16 menuTrackPopup(HWND) { return 0; }
Status16 popupMenuFreeDialog(int32_t) { return 1; }

namespace {
LRESULT bitmapScrollProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }
}  // namespace

HWND bmscrlCreate(HWND parent, int16_t number, const RECT& rect, int32_t scrolling) {
  WNDCLASS wc;
  if (!GetClassInfo(GetModuleHandle(nullptr), "BITMAPSCROLLCLASS", &wc)) {
    wc = WNDCLASS{};
    wc.lpfnWndProc = bitmapScrollProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "BITMAPSCROLLCLASS";
    RegisterClass(&wc);
  }
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | (scrolling ? WS_VSCROLL : 0);
  return CreateWindowEx(0, "BITMAPSCROLLCLASS", "", style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, parent, HMENU(number), GetModuleHandle(nullptr), nullptr);
}
Status16 bmscrlDestroyAll(HWND) { return 1; }

Status16 sysErrorAt(const char* text, const char* source, int32_t line) {
  char message[1024];
  std::snprintf(message, sizeof message, "Error: %s\nIn file: %s on line: %d", text ? text : "",
                source ? source : "", static_cast<int>(line));
  MessageBox(HWND{}, message, "System Error", MB_OK | MB_ICONERROR);
  return 0;
}

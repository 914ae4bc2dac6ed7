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

Status16 sliderScroll(HWND, int16_t, int16_t) { return 1; }
Status16 sliderFreeDialog(int32_t) { return 1; }
Status16 picBtnDraw(HWND, HDC, int32_t, int32_t, int32_t) { return 1; }
Status16 picBtnDrawFocus(HWND, HDC) { return 1; }
Status16 picBtnFreeDialog(int32_t) { return 1; }

Status16 iconCellExists(int32_t, int16_t, int32_t& flag) {
  flag = 0;
  return 1;
}
Status16 iconCellPaintAll(HWND) { return 1; }
Status16 iconCellFollowControl(int32_t, int16_t) { return 1; }
Status16 iconCellFreeDialog(int32_t) { return 1; }

Status16 statusLineLayout(int32_t) { return 1; }
Status16 statusLineDestroy(int32_t) { return 1; }
Status16 toolbarLayout(int32_t) { return 1; }
Status16 toolbarDestroy(int32_t) { return 1; }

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

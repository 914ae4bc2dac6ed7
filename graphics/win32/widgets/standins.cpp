// Stand-ins for modules of the display that are not built yet (see standins.h): each answers
// as its module does when it holds nothing for the dialog asked about.
#include "graphics/win32/widgets/standins.h"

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

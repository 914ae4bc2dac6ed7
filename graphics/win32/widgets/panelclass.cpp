// The window classes of the panels that dialogs carry (status lines and toolbars): registered
// once per process, both in the look of the dialog's own face.
#include "graphics/win32/widgets/internal.h"

Status16 panelRegisterClass(const char* name, WNDPROC proc, const char* source, int16_t line) {
  WNDCLASS wc;
  if (GetClassInfo(GetModuleHandle(nullptr), name, &wc)) return 1;
  wc = WNDCLASS{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  if (RegisterClass(&wc)) return 1;
  xlApiError(source, line, "RegisterClass", GetLastError());
  return 0;
}

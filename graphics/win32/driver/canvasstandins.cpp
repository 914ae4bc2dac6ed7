// Stand-ins for the overlays, canvas input, scrolled bitmap windows, frames and
// cursor modes (see canvasstandins.h). Each does the least the canvases need of it.
#include "graphics/win32/driver/canvasstandins.h"

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/sysstate.h"

namespace {
int32_t cursorMode = 0;

int16_t lowX(LPARAM p) { return static_cast<int16_t>(GET_X_LPARAM(p)); }
int16_t lowY(LPARAM p) { return static_cast<int16_t>(GET_Y_LPARAM(p)); }
}  // namespace

LRESULT canvasMouseDown(HWND window, UINT msg, WPARAM, LPARAM position) {
  double wx = 0, wy = 0;
  if (canvasToWorld(window, lowX(position), lowY(position), wx, wy) == 1) canvasOverlaysAnchor(window, wx, wy);
  if (msg != WM_LBUTTONDOWN || !sysGetPanMode()) return 0;
  SetCapture(window);
  sysSetPanStart(lowX(position), lowY(position));
  return 1;
}

LRESULT canvasMouseMove(HWND window, WPARAM keys, LPARAM position) {
  int16_t x = lowX(position), y = lowY(position);
  sysSetMousePos(x, y);
  if ((keys & MK_LBUTTON) && sysGetPanMode()) {
    Status16 s = canvasPanMove(window, x, y);
    if (s != 1) return s;
  }
  double wx = 0, wy = 0;
  if (canvasToWorld(window, x, y, wx, wy) == 1) canvasOverlaysTrack(window, wx, wy);
  return 1;
}

LRESULT canvasLeftButtonUp(HWND window, LPARAM) {
  if (!sysGetPanMode()) return 0;
  return canvasPanEnd(window, 0);
}

LRESULT canvasDigitKey(HWND window, WPARAM character) {
  if (character == '9' && sysGetPanMode()) return canvasPanEnd(window, 1);
  return 0;
}

Status16 bmscrlSetBitmap(int16_t, HBITMAP) { return 0; }
Status16 bmscrlRefresh(int16_t) { return 0; }
HWND canvasFrameWindow(HWND canvas) { return GetParent(canvas); }

Status16 grSetCursorMode(int32_t mode) {
  cursorMode = mode;
  return 1;
}
int32_t grCursorMode() { return cursorMode; }

Status16 canvasTakeButtonCode(int16_t& code) {
  code = 0;
  return 1;
}

Status16 grPumpMessages() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 1;
}

void canvasStandinsReset() { cursorMode = 0; }

// Shared steps of the canvas tests: the substitute and the driver back to their start with one
// window class registered, and everything dropped again afterwards.
#pragma once

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/drawstate.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"
#include "platform/win32/winhost.h"

inline void canvasTestStart(const char* config, const char* className, WNDPROC proc) {
  winReset();
  winSetConfigText(config);
  winSetScriptText("");
  objRegistryReset();
  sysResetState();
  canvasResetState();
  frameCommandsReset();
  frameResetState();
  canvasInputReset();
  lineResetState();
  WNDCLASS wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClass(&wc);
}

inline void canvasTestEnd() {
  drawEnd();
  lineResetState();
  canvasResetState();
  objRegistryReset();
  winReset();
}

// A pixel of the window's client buffer, and one of a bitmap.
inline COLORREF clientPixel(HWND w, int x, int y) {
  HDC dc = GetDC(w);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(w, dc);
  return c;
}

inline COLORREF bitmapPixelOf(HBITMAP b, int x, int y) {
  HDC m = CreateCompatibleDC(HDC{});
  HGDIOBJ old = SelectObject(m, b);
  COLORREF c = GetPixel(m, x, y);
  SelectObject(m, old);
  DeleteDC(m);
  return c;
}

// Fills the rectangle of a bitmap with the colour.
inline void fillBitmapRect(HBITMAP b, RECT r, COLORREF colour) {
  HDC m = CreateCompatibleDC(HDC{});
  HGDIOBJ old = SelectObject(m, b);
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(m, &r, brush);
  DeleteObject(brush);
  SelectObject(m, old);
  DeleteDC(m);
}

// Mouse and key input of the canvases, the interaction modes (drag, pan, brush, tracking) and
// the one graphics event slot with the message loops of the graphics side. Button codes: left
// 1, middle 2, right 3; Ctrl adds 6, else Shift adds 3; a digit key 1 to 9 gives its digit.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

struct GraphicsEvent {
  int16_t pending;  // 1 while no event has arrived, 0 once one is posted
  int16_t windowId;
  int16_t code;
  int16_t x;
  int16_t y;  // upwards from the bottom of the client area
};
// The code that ends pan and brush modes and cancels a frame command.
inline constexpr int16_t kCancelCode = 9;
// The code of a graphics event that ends a wait because its frame was closed, as a closed
// window answers everywhere else.
inline constexpr int16_t kClosedCode = -99;

// What the wait asks of the inter-application link: the interpreter registers its own at
// start-up (ZMLREG); without it the wait has no link.
struct GrLinkCalls {
  void (*runReply)();
  bool (*isActive)();
  int32_t (*pollInput)();
};
// Null leaves the wait without a link.
void grSetLinkCalls(const GrLinkCalls* calls);

void grWaitEvent(int16_t& id, int16_t& code, int16_t& x, int16_t& y);
void grPostEvent(int16_t id, int16_t code, int16_t x, int16_t y);
void grPumpMessages();
void grFlushMouse();
Status16 canvasTakeButtonCode(int16_t& code);
Status16 canvasResendMouse(HWND window);

// Handlers of the canvas procedure.
LRESULT canvasMouseDown(HWND window, UINT msg, WPARAM keys, LPARAM position);
LRESULT canvasMouseMove(HWND window, WPARAM keys, LPARAM position);
LRESULT canvasLeftButtonUp(HWND window, LPARAM position);
LRESULT canvasDigitKey(HWND window, WPARAM character);

Status16 canvasCursorAt(HWND window, int16_t x, int16_t y);
Status16 canvasPostButton(HWND window, int16_t code, int16_t x, int16_t y);
Status16 canvasDragStart(HWND window, int16_t x, int16_t y);
Status16 canvasDragMove(HWND window, int16_t x, int16_t y);
Status16 canvasDragEnd(HWND window, int16_t x, int16_t y);
Status16 canvasBrushPoint(HWND window, int16_t x, int16_t y);
HPEN canvasBrushPen();
Status16 canvasBrushEnd(int16_t code);

// The event slot and the last button code back to their start (tests).
void canvasInputReset();

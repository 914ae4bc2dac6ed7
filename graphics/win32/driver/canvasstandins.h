// Stand-ins for what the canvases call in modules of the driver not built yet: the mouse and
// key input of the canvases (only their pan-drag road and the anchoring of the overlays are
// here), the scrolled bitmap windows, the frames and the cursor modes. Replace an entry by the real routine when its module lands.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

// ---- mouse and keys: the pan mode's road only (pan start, drag steps, release) ----
LRESULT canvasMouseDown(HWND window, UINT msg, WPARAM keys, LPARAM position);
LRESULT canvasMouseMove(HWND window, WPARAM keys, LPARAM position);
LRESULT canvasLeftButtonUp(HWND window, LPARAM position);
LRESULT canvasDigitKey(HWND window, WPARAM character);

// ---- scrolled bitmap windows, frames and cursor modes ----
// No scrolled bitmap window exists: nothing to hand the bitmap to or to refresh (0).
Status16 bmscrlSetBitmap(int16_t id, HBITMAP bitmap);
Status16 bmscrlRefresh(int16_t id);
// The frame window of a canvas: its parent, as a frame's client window is the frame's child.
HWND canvasFrameWindow(HWND canvas);
// The cursor mode of the frames: stored only.
Status16 grSetCursorMode(int32_t mode);
int32_t grCursorMode();

// ---- graphics entries: canvas input's last button code ----
// No button code is kept yet: 0.
Status16 canvasTakeButtonCode(int16_t& code);
// Dispatches every message waiting in the queue, without waiting; 1.
Status16 grPumpMessages();

// The counters back to 0 (tests).
void canvasStandinsReset();

// Draw batching: one prepared drawing state for the whole process, so that a run of primitives
// draws into a window DC (and a memory DC on the backing bitmap) that already hold the palette,
// pen, brush and raster mode, instead of preparing and releasing them for every primitive.
#pragma once
#include <cstdint>

#include "graphics/win32/xlib/xlib.h"

struct DrawState {
  HWND window;
  HDC windowDc;
  HPALETTE previousPalette;
  HPALETTE memoryPreviousPalette;
  HDC memoryDc;  // null without backing store
  HPEN previousPen;
  HPEN memoryPreviousPen;
  int16_t previousRop;  // one value for both DCs
  int32_t backingStore;
  int32_t dragMode;  // the drag mode at drawBegin: both DCs were switched to R2_NOT
  HBITMAP bitmap;    // the canvas's; never deleted here
  HBRUSH previousBrush;
  HBRUSH memoryPreviousBrush;
};

// Opens the state on the window: 1, or 0 (nothing changed) while a state is open.
Status16 drawBegin(HWND window, HPEN pen, int32_t backingStore, HBITMAP bitmap, HBRUSH brush);
// Restores what drawBegin selected, deletes the memory DC, releases the window DC: 1, or 0
// when no state is open.
Status16 drawEnd();
// 1 and a copy of the open state; 0 and nothing copied when none is open.
Status16 drawGetState(DrawState& out);
// Stores a copy; 0 for a null argument.
Status16 drawPutState(const DrawState* state);
int32_t drawIsActive();
Status16 drawSetActive(int32_t flag);
// Clears the stored state: 1, or 0 (nothing done) while a state is open.
Status16 drawResetState();

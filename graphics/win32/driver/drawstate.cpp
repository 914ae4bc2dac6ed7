// The one draw batching state. It never spans two canvases; the bitmap belongs to the canvas
// and outlives the state.
#include "graphics/win32/driver/drawstate.h"

#include "graphics/win32/driver/palette.h"
#include "graphics/win32/driver/sysstate.h"

namespace {
// Holds one prepared drawing state between a begin and an end call. drawBegin fills a local
// DrawState and publishes it in stored only when it is complete, and drawEnd undoes it from a copy
// got through drawGetState. The active flag alone decides whether a state is open, so after
// drawEnd stored still holds the old handles but drawGetState no longer hands them out.
DrawState stored{};
int32_t active = 0;
}  // namespace

Status16 drawGetState(DrawState& out) {
  if (!active) return 0;
  out = stored;
  return 1;
}

// Does not look at active: storing a state does not open it, and drawGetState goes on answering 0
// until the flag is set.
Status16 drawPutState(const DrawState* state) {
  if (!state) return 0;
  stored = *state;
  return 1;
}

int32_t drawIsActive() { return active; }

Status16 drawSetActive(int32_t flag) {
  active = flag;
  return 1;
}

Status16 drawResetState() {
  // Clearing an open state would lose the handles that drawEnd needs to restore and release.
  if (active) return 0;
  stored = DrawState{};
  return 1;
}

Status16 drawBegin(HWND window, HPEN pen, int32_t backingStore, HBITMAP bitmap, HBRUSH brush) {
  if (active) return 0;
  stored = DrawState{};
  DrawState s{};
  s.window = window;
  xlGetDC(window, s.windowDc);
  palSelectDC(s.windowDc, s.previousPalette);
  s.backingStore = backingStore;
  xlSelectPen(s.windowDc, pen, s.previousPen);
  xlSelectBrush(s.windowDc, brush, s.previousBrush);
  // The inverting drawing mode, not the drag interaction of DRAGAE.
  s.dragMode = sysGetXorMode();
  if (s.dragMode == 1) xlSetNotMode(s.windowDc, s.previousRop);
  if (backingStore == 1) {
    s.bitmap = bitmap;
    xlCreateMemoryDC(s.windowDc, s.memoryDc);
    palSelectDC(s.memoryDc, s.memoryPreviousPalette);
    xlSelectPen(s.memoryDc, pen, s.memoryPreviousPen);
    xlSelectBrush(s.memoryDc, brush, s.memoryPreviousBrush);
    if (s.dragMode == 1) xlSetNotMode(s.memoryDc, s.previousRop);
    xlSelectBitmap(s.memoryDc, bitmap);
  }
  active = 1;
  stored = s;
  return 1;
}

Status16 drawEnd() {
  DrawState s{};
  if (drawGetState(s) != 1) return 0;
  xlRestorePen(s.windowDc, s.previousPen);
  xlRestoreBrush(s.windowDc, s.previousBrush);
  // Tests the mode saved by drawBegin, not sysGetXorMode, so a setting changed in between cannot
  // upset the restore.
  if (s.dragMode == 1) xlSetRop2(s.windowDc, s.previousRop);
  if (s.backingStore == 1) {
    xlRestorePen(s.memoryDc, s.memoryPreviousPen);
    xlRestoreBrush(s.memoryDc, s.memoryPreviousBrush);
    if (s.dragMode == 1) xlSetRop2(s.memoryDc, s.previousRop);
    palRestoreDC(s.memoryDc, s.memoryPreviousPalette);
    // Deleting the DC also lets go of the canvas's bitmap, which is still selected.
    xlDeleteDC(s.memoryDc);
  }
  palRestoreDC(s.windowDc, s.previousPalette);
  xlReleaseDC(s.window, s.windowDc);
  active = 0;
  return 1;
}

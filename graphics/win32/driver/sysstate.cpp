// The driver state, one struct of statics with its setters. The feedback raster mode keeps its
// own copies of the two colours, made once, so a later change of the settings does not flip it.
#include "graphics/win32/driver/sysstate.h"

namespace {
// Holds the driver's settings, modes and remembered positions in one static struct, S, which the
// getters and setters below read and write without locking. Some setters also clear related
// values, so the order of calls matters: a mode is set before its start point. Brush points go
// straight into buffers owned by the caller. The two raster mode functions share one rule but keep
// separate copies of the colours, which last until sysResetState.
constexpr const char* kSource = "graphics/win32/driver/sysstate.cpp";

// The initialisers are the start state itself: sysResetState assigns a fresh struct, so a new
// field needs its proper start value here.
struct DriverState {
  int32_t tracking = 0, dragMode = 0, xorMode = 0, panMode = 0, brushMode = 0;
  double dragX = 0, dragY = 0, trackedX = 0, trackedY = 0, anchorX = 0, anchorY = 0;
  int16_t panStartX = 0, panStartY = 0, panLastX = 0, panLastY = 0;
  int16_t brushLastX = -25, brushLastY = -25;
  int16_t captureMax = 0;
  // These three point into the caller's memory, which must stay valid until brush mode is set to
  // 0, another capture is set or the state is reset. Nothing here frees them.
  int32_t* captureCount = nullptr;
  double* captureX = nullptr;
  double* captureY = nullptr;
  uint32_t brushColour = 0, fillPixel = 0, drawPixel = 0;
  int16_t brushWidth = 0;
  int32_t canvasBlack = 0;
  int16_t mouseX = 0, mouseY = 0;
  int16_t depth = 0;
  int32_t backingStore = 0, dynamicPan = 0, mdiApp = 0, useDrawBuffer = 0, maxBufPoints = 0,
          maxBufArcs = 0, pen = 0;
  // The feedback mode's copies: 1 and -1 mean not yet copied.
  int64_t ropDrawPixel = 1;
  // The mark is -1 because 0 and 1 are both real canvas values.
  int32_t ropCanvasBlack = -1;
  // The same copies for the rubber-band mode.
  int64_t bandDrawPixel = 1;
  int32_t bandCanvasBlack = -1;
};
DriverState S;
}  // namespace

// This also forgets the colour copies, so the next raster mode call takes the colours set by then.
void sysResetState() { S = DriverState{}; }

int32_t sysGetTracking() { return S.tracking; }
Status16 sysSetTracking(int32_t on) {
  // Exactly 1 switches tracking on; 2 gives 0, whereas sysSetXorMode turns any nonzero value into
  // 1.
  S.tracking = on == 1 ? 1 : 0;
  return 1;
}
int32_t sysGetDragMode() { return S.dragMode; }
Status16 sysSetDragMode(int32_t on) {
  S.dragMode = on;
  // Any call clears the start, even one that repeats the mode, so sysSetDragStart has to come
  // after it.
  S.dragX = S.dragY = 0;
  return 1;
}
Status16 sysGetDragStart(double& x, double& y) {
  x = S.dragX;
  y = S.dragY;
  return 1;
}
Status16 sysSetDragStart(double x, double y) {
  S.dragX = x;
  S.dragY = y;
  return 1;
}
Status16 sysGetLastTracked(double& x, double& y) {
  x = S.trackedX;
  y = S.trackedY;
  return 1;
}
Status16 sysSetLastTracked(double x, double y) {
  S.trackedX = x;
  S.trackedY = y;
  return 1;
}
int32_t sysGetXorMode() { return S.xorMode; }
Status16 sysSetXorMode(int32_t on) {
  S.xorMode = on ? 1 : 0;
  return 1;
}
int32_t sysGetPanMode() { return S.panMode; }
Status16 sysSetPanMode(int32_t on) {
  S.panMode = on;
  // The start must be set after the mode here too; the last pan position is left alone.
  S.panStartX = S.panStartY = 0;
  return 1;
}
Status16 sysGetPanStart(int16_t& x, int16_t& y) {
  x = S.panStartX;
  y = S.panStartY;
  return 1;
}
Status16 sysSetPanStart(int16_t x, int16_t y) {
  S.panStartX = x;
  S.panStartY = y;
  return 1;
}
Status16 sysGetPanLast(int16_t& x, int16_t& y) {
  x = S.panLastX;
  y = S.panLastY;
  return 1;
}
Status16 sysSetPanLast(int16_t x, int16_t y) {
  S.panLastX = x;
  S.panLastY = y;
  return 1;
}
int32_t sysGetBrushMode() { return S.brushMode; }
Status16 sysSetBrushMode(int32_t on) {
  S.brushMode = on;
  // Switching on leaves the capture as it is, so the buffers may be set before or after it.
  if (on == 0) {
    S.brushLastX = S.brushLastY = -25;
    S.captureMax = 0;
    S.captureCount = nullptr;
    S.captureX = S.captureY = nullptr;
  }
  return 1;
}
Status16 sysGetBrushLast(int16_t& x, int16_t& y) {
  x = S.brushLastX;
  y = S.brushLastY;
  return 1;
}
Status16 sysSetBrushCapture(int16_t max, int32_t* count, double* xs, double* ys) {
  S.captureMax = max;
  S.captureCount = count;
  S.captureX = xs;
  S.captureY = ys;
  if (count) *count = 0;
  return 1;
}
int32_t sysBrushCaptured() { return S.captureCount && *S.captureCount != 0 ? 1 : 0; }
Status16 sysBrushAddPoint(int16_t x, int16_t y, double worldX, double worldY) {
  if (!S.captureCount || !S.captureX || !S.captureY) return 0;
  int32_t n = *S.captureCount;
  // The count lives in the caller's memory, so it is checked on every call before it serves as an
  // index. With a maximum of 3, indexes 0 to 2 are written and a count of 3 is refused, leaving
  // the last brush point as it was.
  if (n >= S.captureMax || n < 0) return 0;
  S.brushLastX = x;
  S.brushLastY = y;
  S.captureX[n] = worldX;
  S.captureY[n] = worldY;
  *S.captureCount = n + 1;
  return 1;
}
Status16 sysGetBrushColour(uint32_t& c) {
  c = S.brushColour;
  return 1;
}
Status16 sysSetBrushColour(uint32_t c) {
  S.brushColour = c;
  return 1;
}
Status16 sysGetBrushWidth(int16_t& w) {
  w = S.brushWidth;
  return 1;
}
Status16 sysSetBrushWidth(int16_t w) {
  S.brushWidth = w;
  return 1;
}
Status16 sysGetFillPixel(uint32_t& p) {
  p = S.fillPixel;
  return 1;
}
Status16 sysSetFillPixel(uint32_t p) {
  S.fillPixel = p;
  return 1;
}
Status16 sysGetDrawPixel(uint32_t& p) {
  p = S.drawPixel;
  return 1;
}
Status16 sysSetDrawPixel(uint32_t p) {
  S.drawPixel = p;
  return 1;
}
int32_t sysGetCanvasBlack() { return S.canvasBlack; }
Status16 sysSetCanvasBlack(int32_t b) {
  S.canvasBlack = b;
  return 1;
}
Status16 sysGetMousePos(int16_t& x, int16_t& y) {
  x = S.mouseX;
  y = S.mouseY;
  return 1;
}
Status16 sysSetMousePos(int16_t x, int16_t y) {
  S.mouseX = x;
  S.mouseY = y;
  return 1;
}
Status16 sysGetLastAnchor(double& x, double& y) {
  x = S.anchorX;
  y = S.anchorY;
  return 1;
}
Status16 sysSetLastAnchor(double x, double y) {
  S.anchorX = x;
  S.anchorY = y;
  return 1;
}
int16_t sysGetDepth() { return S.depth; }
Status16 sysSetDepth(int16_t d) {
  S.depth = d;
  return 1;
}

// Each use makes a getter and a setter: GAV_FLAG(Pen, pen) gives sysGetPen and sysSetPen. Values
// are stored unchanged, not forced to 0 or 1, as some of the fields are counts.
#define GAV_FLAG(Name, field)              \
  int32_t sysGet##Name() { return S.field; } \
  Status16 sysSet##Name(int32_t v) {       \
    S.field = v;                           \
    return 1;                              \
  }
GAV_FLAG(BackingStore, backingStore)
GAV_FLAG(DynamicPan, dynamicPan)
GAV_FLAG(MdiApp, mdiApp)
GAV_FLAG(UseDrawBuffer, useDrawBuffer)
GAV_FLAG(MaxBufPoints, maxBufPoints)
GAV_FLAG(MaxBufArcs, maxBufArcs)
GAV_FLAG(Pen, pen)
#undef GAV_FLAG

namespace {
// XOR on black unless the colour is black, XOR on white only for white, NOT-XOR otherwise: the
// line shows in its colour on the canvas and vanishes when drawn again.
Status16 setInvertingRop(HDC dc, int16_t& previous, int64_t& colour, int32_t& black, int line) {
  // A colour of 1 is indistinguishable from "not copied", so it is copied each time.
  if (colour == 1) colour = S.drawPixel;
  if (black == -1) black = S.canvasBlack;
  // XOR with black canvas bits gives the pen colour, and NOT-XOR gives it on white: red 0x0000FF
  // against 0xFFFFFF XORs to 0xFFFF00, inverted 0x0000FF. A pen equal to the canvas would not show
  // that way, so it takes the other mode: black on black comes out white, white on white black.
  int mode;
  if (black) mode = colour == 0 ? R2_NOTXORPEN : R2_XORPEN;
  else mode = colour == 0xFFFFFF ? R2_XORPEN : R2_NOTXORPEN;
  int old = SetROP2(dc, mode);
  // SetROP2 answers 0 on failure; previous then becomes 0 as well, and the function still returns
  // 1.
  if (!old) xlApiError(kSource, static_cast<int16_t>(line), "SetROP2", GetLastError());
  previous = static_cast<int16_t>(old);
  return 1;
}
}  // namespace

Status16 sysSetFeedbackRop(HDC dc, int16_t& previous) {
  return setInvertingRop(dc, previous, S.ropDrawPixel, S.ropCanvasBlack, __LINE__);
}

// Passing __LINE__ from here lets an error report tell this entry from sysSetFeedbackRop.
Status16 sysSetRubberBandMode(HDC dc, int16_t& previous) {
  return setInvertingRop(dc, previous, S.bandDrawPixel, S.bandCanvasBlack, __LINE__);
}

void sysTrace(const char*, const char*, int32_t) {}

// The Pan/Zoom commands of the frames, the cursor shapes by cursor mode and the coordinate
// readout of the drawing status line (see frames.h). A command gathers its picks with the
// crosshair and box, hands them to the map display and puts back the interaction state it
// found; the cancel code (9) ends it without calling the map display.
#include <cmath>
#include <cstdio>

#include "graphics/win32/driver/forwarders.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/drawstatus.h"
#include "graphics/win32/driver/entries.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/placement.h"
#include "graphics/win32/driver/sysstate.h"

namespace {
struct CursorShape {
  int32_t mode;
  int16_t resource;
};
// Modes may share a shape: 2 and 10 both use resource 106. A mode not listed, such as 0, yields
// resource 0, and frameCursorHook then sets no cursor.
constexpr CursorShape kCursorShapes[] = {{1, 114}, {2, 106}, {3, 107},  {4, 111},  {5, 113}, {6, 108},
                                         {7, 109}, {10, 106}, {13, 110}, {15, 112}, {16, 200}};

int32_t cursorMode = 0;

// There is one slot, not a stack: a second frameInteractionBegin before the matching
// frameInteractionEnd would overwrite the state to be restored.
struct SavedInteraction {
  int32_t cursorMode;
  int32_t overlayMask;
  double overlayParameter;
  int32_t drag, pan, brush;
  double anchorX, anchorY;
} saved{};

// The last point is the base for the distances in the readout; the tables collect the outline for
// the polygon area. While recording, skip counts the points passed over since the last one kept.
struct Readout {
  float lastX = 0, lastY = 0;
  int32_t recording = 0;
  float xs[kReadoutMaxPoints] = {};
  float ys[kReadoutMaxPoints] = {};
  int16_t count = 0;
  int16_t skip = 0;
  char text[kDrawStatusTextMax + 1] = {};
} R;

// Raised just before each command call to the map display; the bounds query of Fullview is not
// counted.
int32_t mapCalls = 0;

// Cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
int32_t whole(double v) { return static_cast<int32_t>(v); }

// One or two picks with the crosshair (and the box from the first pick); false on the cancel code.
bool gather(const FrameRecord& r, int32_t mode, bool two, double& x1, double& y1, double& x2, double& y2) {
  // When this returns true the interaction is still open and the caller must end it; on a cancel
  // it has already been ended here, so the caller just returns.
  frameInteractionBegin(r);
  grSetCursorMode(mode);
  canvasOverlaysOn(kOverlayCrosshair, 0);
  canvasResendMouse(r.canvas);
  int32_t id = 0;
  int16_t code = 0;
  framePick(id, code, x1, y1);
  canvasOverlaysOff(kOverlayCrosshair);
  if (code == kCancelCode) {
    frameInteractionEnd(r);
    return false;
  }
  if (two) {
    canvasOverlaysOn(kOverlayBox, 0);
    canvasResendMouse(r.canvas);
    // Anchors the box at the first pick, so it stretches from there to the cursor while the second
    // pick is awaited.
    canvasMoveCursor(r.id, x1, y1, 1);
    framePick(id, code, x2, y2);
    canvasOverlaysOff(kOverlayBox);
    if (code == kCancelCode) {
      frameInteractionEnd(r);
      return false;
    }
  }
  return true;
}

// A command that gathered picks leaves the switch by break, to reach the frameInteractionEnd
// below. Commands without picks return directly, because ending an interaction that was never
// begun would restore stale state.
Status16 runCommand(const FrameRecord& r, int16_t command) {
  int32_t frameId = r.id, external = grExternalId(r.id), kind = grKindToUser(r.kind);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  auto zoom = [&](int32_t how, double a, double b, double c, double d, int32_t id) {
    int32_t ia = whole(a), ib = whole(b), ic = whole(c), idd = whole(d);
    ++mapCalls;
    fwdDUMMPH(id, how, ia, ib, ic, idd);
  };
  switch (command) {
    case kFrameCmdCreate:
      if (!gather(r, 2, true, x1, y1, x2, y2)) return 0;
      ++mapCalls;
      dumsp2C(0, 1024, kAnchorUnset, 0, whole(x1), whole(y1), whole(x2), whole(y2), kind, 0, 0, 0);
      break;
    case kFrameCmdPan: {
      if (!gather(r, 5, false, x1, y1, x2, y2)) return 0;
      int32_t ix = whole(x1), iy = whole(y1);
      ++mapCalls;
      fwdDUMMPG(frameId, ix, iy);
      break;
    }
    case kFrameCmdZoomIn:
    case kFrameCmdZoomOut:
      if (!gather(r, command == kFrameCmdZoomIn ? 6 : 7, false, x1, y1, x2, y2)) return 0;
      zoom(command == kFrameCmdZoomIn ? 1 : 2, x1, y1, 0, 0, frameId);
      break;
    case kFrameCmdZoomInCenter: zoom(4, 0, 0, 0, 0, external); return 1;
    case kFrameCmdZoomOutCenter: zoom(5, 0, 0, 0, 0, external); return 1;
    case kFrameCmdExtent:
      if (!gather(r, 10, true, x1, y1, x2, y2)) return 0;
      zoom(3, x1, y1, x2, y2, frameId);
      break;
    case kFrameCmdGetExtent: {
      char title[1025] = {};
      xlGetWindowText(r.frame, title, static_cast<int16_t>(1024));
      ++mapCalls;
      duminfC(&external, 1, title);
      return 1;
    }
    case kFrameCmdFullview:
      fwdGTOBND(kind, x1, y1, x2, y2);
      // Written as a negation so that bounds that are not numbers are refused along with reversed
      // ones, such as x1 = 10 with x2 = 5.
      if (!(x2 >= x1 && y2 >= y1)) return 0;
      zoom(3, x1, y1, x2, y2, external);
      return 1;
    case kFrameCmdScale: {
      if (!gather(r, 13, false, x1, y1, x2, y2)) return 0;
      int32_t zero = 0, ix = whole(x1), iy = whole(y1);
      ++mapCalls;
      fwdDUMMPI(frameId, zero, ix, iy);
      break;
    }
    case kFrameCmdRedisplay: return canvasRedraw(r.id);
    case kFrameCmdQuit: return frameDestroy(r.frame);
    default: return 0;
  }
  frameInteractionEnd(r);
  return 1;
}
}  // namespace

// ---- commands ----

Status16 frameCommand(HWND frame, int16_t command) {
  if (command < kFrameCmdCreate || command > kFrameCmdQuit) return 0;
  FrameRecord* found = nullptr;
  Status16 s = frameFindByWindow(frame, found);
  if (s != 1) return s;
  // A copy: Quit frees the record while the command still reads it.
  FrameRecord r = *found;
  runCommand(r, command);
  return 1;
}

Status16 framePick(int32_t& id, int16_t& code, double& x, double& y) {
  int16_t window = 0, c = 0, px = 0, py = 0;
  grWaitEvent(window, c, px, py);
  // The position comes from the last anchor, in doubles; the 16-bit position from the wait is
  // dropped.
  sysGetLastAnchor(x, y);
  id = grExternalId(window);
  code = c;
  return 1;
}

// Everything is read into the slot before it is cleared, so the order matters. The popup menu for
// this kind of frame stays disabled until frameInteractionEnd enables it again.
Status16 frameInteractionBegin(const FrameRecord& record) {
  framePopupEnableByKind(record.kind, 0);
  saved.cursorMode = cursorMode;
  canvasOverlayState(record.id, saved.overlayMask, saved.overlayParameter);
  saved.drag = sysGetDragMode();
  saved.pan = sysGetPanMode();
  saved.brush = sysGetBrushMode();
  sysGetLastAnchor(saved.anchorX, saved.anchorY);
  sysSetDragMode(0);
  sysSetPanMode(0);
  sysSetBrushMode(0);
  canvasOverlaysOff(kOverlayAll);
  return 1;
}

Status16 frameInteractionEnd(const FrameRecord& record) {
  canvasOverlaysOff(kOverlayAll);
  cursorMode = saved.cursorMode;
  if (saved.overlayMask) canvasOverlaysOn(saved.overlayMask, saved.overlayParameter);
  sysSetDragMode(saved.drag);
  sysSetPanMode(saved.pan);
  sysSetBrushMode(saved.brush);
  framePopupEnableByKind(record.kind, 1);
  // The cursor goes back to the saved anchor point with flag 0, so this move does not itself set
  // an anchor.
  canvasMoveCursor(record.id, saved.anchorX, saved.anchorY, 0);
  canvasResendMouse(record.canvas);
  int16_t discarded = 0;
  // Takes any button code still pending and drops it, so that a later reader does not get it as a
  // fresh pick.
  canvasTakeButtonCode(discarded);
  canvasOverlaysReproject();
  return 1;
}

int32_t frameMapDisplayCalls() { return mapCalls; }

// ---- cursor shapes ----

Status16 grSetCursorMode(int32_t mode) {
  cursorMode = mode;
  return 1;
}

int32_t frameCursorMode() { return cursorMode; }

int16_t frameCursorResource(int32_t mode) {
  for (const CursorShape& c : kCursorShapes)
    if (c.mode == mode) return c.resource;
  return 0;
}

// Returns 1 only when it has set a cursor itself. A pointer outside the client area or a mode
// without a resource gives 0.
int32_t frameCursorHook(HWND window) {
  RECT c;
  Status16 s = xlGetClientRect(window, c);
  if (s != 1) return s;
  POINT p{};
  if (!xlGetCursorPos(p)) return 0;
  s = xlScreenToClient(window, p);
  if (s != 1) return s;
  if (p.x < c.left || p.x > c.right || p.y < c.top || p.y > c.bottom) return 0;
  int16_t resource = frameCursorResource(cursorMode);
  if (resource == 0) return 0;
  HCURSOR cursor{};
  if (cursorLoad(resource, cursor) != 1) return 0;
  return cursorSet(cursor) == 1 ? 1 : 0;
}

// ---- readout ----

Status16 readoutRecording(int32_t flag) {
  // Switching off empties the tables, while switching on keeps what is there. Since frameReadout
  // calls this on every readout, any shape other than 3 discards the outline.
  R.recording = flag;
  if (!flag) {
    R.count = 0;
    R.skip = 0;
  }
  return 1;
}

int32_t readoutIsRecording() { return R.recording; }
int16_t readoutPointCount() { return R.count; }

Status16 readoutAddPoint(float x, float y) {
  // The first call stores two points: the polygon's first point from the canvas, then the one
  // given. With skip starting at 1, the next two points are passed over and the third is kept;
  // from then on every fourth one is.
  if (R.count == 0) {
    canvasFirstPolygonPoint(R.xs[0], R.ys[0]);
    R.xs[1] = x;
    R.ys[1] = y;
    R.count = 2;
    R.skip = 1;
    return 1;
  }
  if (R.skip < 3) {
    ++R.skip;
    return 1;
  }
  R.skip = 0;
  // The tables are full: later points are not kept; the area closes through the cursor as before.
  if (R.count >= kReadoutMaxPoints) return 0;
  R.xs[R.count] = x;
  R.ys[R.count] = y;
  ++R.count;
  return 1;
}

// Sums signed half cross products along the kept points, then through the cursor and back to the
// first point; the absolute value makes the direction irrelevant. Points (0,0) and (4,0) with the
// cursor at (4,3) sum to -6, giving area 6. Without points it returns 0 and leaves area alone.
Status16 readoutPolygonArea(float x, float y, float& area) {
  int16_t n = R.count;
  if (n < 1) return 0;
  float s = 0;
  for (int16_t i = 0; i + 1 < n; ++i) s += (R.xs[i + 1] * R.ys[i] - R.ys[i + 1] * R.xs[i]) / 2;
  s += (R.ys[n - 1] * x - R.xs[n - 1] * y) / 2;
  s += (R.xs[0] * y - R.ys[0] * x) / 2;
  area = std::fabs(s);
  return 1;
}

Status16 frameLastPoint(float& x, float& y) {
  x = R.lastX;
  y = R.lastY;
  return 1;
}

void framePositionHook(float x, float y) {
  if (R.recording) readoutAddPoint(x, y);
  R.lastX = x;
  R.lastY = y;
}

void frameReadout(HWND canvas, float x, float y, int32_t shape) {
  HWND frame = GetParent(canvas);
  FrameRecord* r = nullptr;
  if (frameFindByWindow(frame, r) != 1) return;
  float dx = x - R.lastX, dy = y - R.lastY;
  float dist = std::sqrt(dy * dy + dx * dx);
  readoutRecording(shape == 3 ? 1 : 0);
  auto d = [](float v) { return static_cast<double>(v); };
  int n = std::snprintf(R.text, sizeof R.text, "X:%.5f Y:%.5f dx:%.5f dy:%.5f Dist %.5f", d(x), d(y), d(dx), d(dy),
                        d(dist));
  // snprintf returns the length it wanted, which can exceed the buffer, or a negative value on
  // error. Limiting it to the last byte keeps the suffix writes inside R.text.
  auto room = static_cast<size_t>(n < 0 ? 0 : n < static_cast<int>(sizeof R.text) ? n : sizeof R.text - 1);
  float extra = 0;
  if (shape == 1) {
    extra = std::fabs(dy * dx);
    std::snprintf(R.text + room, sizeof R.text - room, " Area %.5f", d(extra));
  } else if (shape == 2) {
    std::snprintf(R.text + room, sizeof R.text - room, " Radius %.5f", d(dist));
  } else if (shape == 3) {
    // With no points recorded the call fails and extra stays 0, so the line shows an area of zero.
    readoutPolygonArea(x, y, extra);
    std::snprintf(R.text + room, sizeof R.text - room, " Area %.5f", d(extra));
  }
  drawStatusSetText(frame, R.text);
}

void frameCommandsReset() {
  cursorMode = 0;
  saved = SavedInteraction{};
  R = Readout{};
  mapCalls = 0;
}

// Canvas input (see canvasinput.h): mouse buttons and digit keys turned into button codes, the
// drag, pan and brush modes, the graphics event slot and the graphics message loops.
#include "graphics/win32/driver/canvasinput.h"

#include <cstdlib>

#include "graphics/win32/driver/forwarders.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/sysstate.h"

namespace {
// While the link is active and nothing is queued, the wait sleeps this long between polls.
constexpr DWORD kLinkPollMs = 250;
// Resource number of the accelerator table that both message loops load from the gvres module.
constexpr int kFrameAccelerators = 103;
// The brush capture's "no last point" value.
constexpr int16_t kNoBrushPoint = -25;

// The one slot holds a single event: a second post before the wait reads it replaces the first.
GraphicsEvent event{1, 0, 0, 0, 0};
// The last button code posted outside the modes, 0 when none; it stays until canvasTakeButtonCode
// reads and clears it.
int16_t lastButton = 0;
HACCEL pumpAccelerators{};

// No inter-application link until the interpreter registers its own.
void noReply() {}
// With this answer grWaitEvent skips its polling branch and blocks in GetMessage.
bool notActive() { return false; }
int32_t noInput() { return 0; }
const GrLinkCalls kNoLink{noReply, notActive, noInput};
const GrLinkCalls* link = &kNoLink;

// The signed cast matters while the mouse is captured: a point left of or above the client area is
// negative.
int16_t lowX(LPARAM p) { return static_cast<int16_t>(GET_X_LPARAM(p)); }
int16_t lowY(LPARAM p) { return static_cast<int16_t>(GET_Y_LPARAM(p)); }

HACCEL frameAccelerators() { return LoadAccelerators(GetModuleHandle("gvres"), MAKEINTRESOURCE(kFrameAccelerators)); }

// The mouse message's code with the Ctrl (+6) or else Shift (+3) offset; 0 for another message.
int16_t buttonCode(UINT msg, WPARAM keys) {
  int16_t code = 0;
  switch (msg) {
    case WM_LBUTTONDOWN: code = 1; break;
    case WM_MBUTTONDOWN: code = 2; break;
    case WM_RBUTTONDOWN: code = 3; break;
    default: return 0;
  }
  // Ctrl is tested first, so it wins when both keys are down. Ctrl with the right button gives 3 +
  // 6 = 9, which is kCancelCode; Shift with the middle button gives 2 + 3 = 5, which also ends
  // brush mode.
  if (keys & MK_CONTROL) return static_cast<int16_t>(code + 6);
  if (keys & MK_SHIFT) return static_cast<int16_t>(code + 3);
  return code;
}

// The window point in map units of the canvas (the brush always works in map units).
Status16 toMap(HWND window, int16_t x, int16_t y, double& wx, double& wy) {
  // Passes 1 for the units where canvasToWorld passes the canvas's own setting; the outputs are
  // meant for use only when the status is 1.
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  const CanvasTransform& t = r->transform;
  return xfFromWindow(window, 1, x, y, t.pageMatrix, t.pageInverse, t.mapInverse, wx, wy);
}

// Drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
int32_t truncated(double v) { return static_cast<int32_t>(v); }
}  // namespace

// Keeps the pointer, not a copy, so the table must outlive its registration.
void grSetLinkCalls(const GrLinkCalls* calls) { link = calls ? calls : &kNoLink; }

// ---- the event slot and the loops ----

void grPostEvent(int16_t id, int16_t code, int16_t x, int16_t y) { event = GraphicsEvent{0, id, code, x, y}; }

// Runs the message loop until a handler posts an event, then hands its fields to the caller.
void grWaitEvent(int16_t& id, int16_t& code, int16_t& x, int16_t& y) {
  // Emptied first, so an event posted before this call is dropped, while one posted during
  // runReply below still ends the wait.
  event = GraphicsEvent{1, 0, 0, 0, 0};
  link->runReply();
  HACCEL table = frameAccelerators();
  MSG m;
  while (event.pending == 1) {
    // PM_NOREMOVE leaves a found message queued for GetMessage below; the link is polled only when
    // the queue is empty, so window messages go first.
    if (link->isActive() && !PeekMessage(&m, HWND{}, 0, 0, PM_NOREMOVE)) {
      // Link input ends the wait without an event: unless the poll posted one, the caller gets
      // zeros for all four values.
      if (link->pollInput()) break;
      Sleep(kLinkPollMs);
      continue;
    }
    GetMessage(&m, HWND{}, 0, 0);
    // A translated key has already been sent on as a command, so it must not be dispatched again;
    // the loop condition then sees whatever that command posted.
    if (TranslateAccelerator(grActiveFrame(), table, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  id = event.windowId;
  code = event.code;
  x = event.x;
  y = event.y;
  event.pending = 1;
}

// Handles what is queued and returns without blocking. An event posted meanwhile stays in the slot
// only until the next grWaitEvent empties it.
void grPumpMessages() {
  MSG m;
  while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
    if (!pumpAccelerators) pumpAccelerators = frameAccelerators();
    if (TranslateAccelerator(grActiveFrame(), pumpAccelerators, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// The range takes in presses, releases and double clicks of the three buttons; WM_MOUSEMOVE lies
// just below it and stays queued.
void grFlushMouse() {
  MSG m;
  while (PeekMessage(&m, HWND{}, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
  }
}

// Reading clears the code, so a second call without a new button gives 0.
Status16 canvasTakeButtonCode(int16_t& code) {
  code = lastButton;
  lastButton = 0;
  return 1;
}

// Repeats the last stored mouse position as a move with no buttons down, so it cannot drag, pan or
// brush, then asks the window to choose its cursor again.
Status16 canvasResendMouse(HWND window) {
  int16_t x = 0, y = 0;
  sysGetMousePos(x, y);
  SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  SendMessage(window, WM_SETCURSOR, static_cast<WPARAM>(window.id), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return 1;
}

// ---- handlers ----

Status16 canvasCursorAt(HWND window, int16_t x, int16_t y) {
  double wx = 0, wy = 0;
  Status16 s = canvasToWorld(window, x, y, wx, wy);
  if (s != 1) return s;
  return canvasOverlaysAnchor(window, wx, wy);
}

// Turns y upwards for the event: in a client area 400 high, y = 10 is posted as 390.
Status16 canvasPostButton(HWND window, int16_t code, int16_t x, int16_t y) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  RECT c;
  s = xlGetClientRect(window, c);
  if (s != 1) return s;
  grPostEvent(r->id, code, x, static_cast<int16_t>(c.bottom - c.top - y));
  return 1;
}

// Modes are tried in the order drag, pan, brush; a press is posted as an event only when none of
// them takes it. Drag mode comes before the button code, so it accepts any button.
LRESULT canvasMouseDown(HWND window, UINT msg, WPARAM keys, LPARAM position) {
  int16_t x = lowX(position), y = lowY(position);
  canvasCursorAt(window, x, y);
  if (sysGetDragMode()) return canvasDragStart(window, x, y);
  int16_t code = buttonCode(msg, keys);
  if (code == 0) return 0;
  if (sysGetPanMode()) {
    if (code == kCancelCode) return canvasPanEnd(window, 1);
    // Capture keeps moves and the button release coming when the pointer leaves the window;
    // canvasPanEnd releases it.
    SetCapture(window);
    sysSetPanStart(x, y);
    return 1;
  }
  if (sysGetBrushMode()) {
    if (code == kCancelCode || code == 5) return canvasBrushEnd(code);
    return canvasBrushPoint(window, x, y);
  }
  lastButton = code;
  return canvasPostButton(window, code, x, y);
}

// Stores the position for canvasResendMouse, then feeds the active modes while the left button is
// held. A failing mode returns its status before the overlays are tracked.
LRESULT canvasMouseMove(HWND window, WPARAM keys, LPARAM position) {
  int16_t x = lowX(position), y = lowY(position);
  sysSetMousePos(x, y);
  if (keys & MK_LBUTTON) {
    if (sysGetDragMode()) {
      Status16 s = canvasDragMove(window, x, y);
      if (s != 1) return s;
    }
    if (sysGetPanMode()) {
      Status16 s = canvasPanMove(window, x, y);
      if (s != 1) return s;
    }
    if (sysGetBrushMode()) {
      Status16 s = canvasBrushPoint(window, x, y);
      if (s != 1) return s;
    }
  }
  double wx = 0, wy = 0;
  if (canvasToWorld(window, x, y, wx, wy) == 1) canvasOverlaysTrack(window, wx, wy);
  return 1;
}

// Pan ends with leave 0, so the mode stays on for another drag, whereas drag and brush modes are
// switched off here.
LRESULT canvasLeftButtonUp(HWND window, LPARAM position) {
  if (sysGetDragMode()) return canvasDragEnd(window, lowX(position), lowY(position));
  if (sysGetPanMode()) return canvasPanEnd(window, 0);
  if (sysGetBrushMode()) return canvasBrushEnd(0);
  return 0;
}

// A digit acts as a button pressed at the last tracked point, because the key brings no position
// of its own. In pan mode 9 cancels, in brush mode 9 or 5 does; 0 is not accepted.
LRESULT canvasDigitKey(HWND window, WPARAM character) {
  if (character < '1' || character > '9') return 0;
  auto code = static_cast<int16_t>(character - '0');
  if (code == kCancelCode && sysGetPanMode()) return canvasPanEnd(window, 1);
  if (sysGetBrushMode() && (code == kCancelCode || code == 5)) return canvasBrushEnd(code);
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  double wx = 0, wy = 0;
  sysGetLastTracked(wx, wy);
  int16_t px = 0, py = 0;
  const CanvasTransform& t = r->transform;
  // The tracked point is in world units, so it goes back to window pixels with the same units
  // setting canvasToWorld uses.
  s = xfToWindow(window, t.units, wx, wy, t.mapMatrix, t.pageMatrix, px, py);
  if (s != 1) return s;
  canvasCursorAt(window, px, py);
  lastButton = code;
  return canvasPostButton(window, code, px, py);
}

// ---- drag mode ----

Status16 canvasDragStart(HWND window, int16_t x, int16_t y) {
  double wx = 0, wy = 0;
  Status16 s = canvasToWorld(window, x, y, wx, wy);
  if (s != 1) return s;
  // Step 0 reports the start point itself; steps 1 and 2, from canvasDragMove and canvasDragEnd,
  // report differences.
  int32_t step = 0, ix = truncated(wx), iy = truncated(wy);
  fwdDUMMPE(step, ix, iy);
  sysSetDragStart(wx, wy);
  return grSetCursorMode(4);
}

Status16 canvasDragMove(HWND window, int16_t x, int16_t y) {
  double wx = 0, wy = 0, lx = 0, ly = 0;
  Status16 s = canvasToWorld(window, x, y, wx, wy);
  if (s != 1) return s;
  sysGetLastTracked(lx, ly);
  // The difference is from the last tracked point with its fraction dropped: 10.2 to 12.9 reports
  // 2.
  int32_t step = 1, dx = truncated(wx - lx), dy = truncated(wy - ly);
  fwdDUMMPE(step, dx, dy);
  return 1;
}

Status16 canvasDragEnd(HWND window, int16_t x, int16_t y) {
  double wx = 0, wy = 0, sx = 0, sy = 0;
  Status16 s = canvasToWorld(window, x, y, wx, wy);
  if (s != 1) return s;
  sysGetDragStart(sx, sy);
  // Measured from the stored start, not summed from the steps, so the fractions dropped on the way
  // do not add up.
  int32_t step = 2, dx = truncated(wx - sx), dy = truncated(wy - sy);
  fwdDUMMPE(step, dx, dy);
  // Drag mode lasts for one drag; a new one has to be switched on again.
  sysSetDragMode(0);
  return grSetCursorMode(0);
}

// ---- brush mode ----

HPEN canvasBrushPen() {
  // The caller owns the pen and must delete it. Without a current canvas the width stays 0 here
  // and becomes 1 below.
  int16_t width = 0, pixels = 0;
  sysGetBrushWidth(width);
  int16_t id = -1;
  CanvasRecord* r = nullptr;
  if (canvasGetCurrentId(id) == 1 && canvasFind(id, r) == 1) {
    const CanvasTransform& t = r->transform;
    int16_t at = 0, zero = 0, ignored = 0;
    // The width is converted as the distance between two points, so the canvas's offset cancels
    // out: 120 and 100 give 20 pixels. The absolute value covers a mirrored axis.
    xfToWindow(r->window, 1, width, 0, t.mapMatrix, t.pageMatrix, at, ignored);
    xfToWindow(r->window, 1, 0, 0, t.mapMatrix, t.pageMatrix, zero, ignored);
    pixels = static_cast<int16_t>(std::abs(at - zero));
  }
  if (pixels < 1) pixels = 1;
  uint32_t colour = 0;
  sysGetBrushColour(colour);
  LOGBRUSH brush;
  brush.lbStyle = BS_SOLID;
  brush.lbColor = colour;
  return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, static_cast<DWORD>(pixels), &brush,
                      0, nullptr);
}

Status16 canvasBrushPoint(HWND window, int16_t x, int16_t y) {
  double wx = 0, wy = 0;
  Status16 s = toMap(window, x, y, wx, wy);
  if (s != 1) return s;
  int16_t lx = kNoBrushPoint, ly = kNoBrushPoint;
  // Read before the new point is added, so the segment below starts at the earlier point.
  sysGetBrushLast(lx, ly);
  // A refused point ends the stroke with code 0 and still counts as handled.
  if (sysBrushAddPoint(x, y, wx, wy) != 1) {
    canvasBrushEnd(0);
    return 1;
  }
  // The first point has nothing to join to, so it is stored but not drawn.
  if (lx == kNoBrushPoint) return 1;
  CanvasRecord* r = nullptr;
  s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  HPEN pen = canvasBrushPen();
  const POINT line[] = {{lx, ly}, {x, y}};
  // Drawn at once on the window and the bitmap, so the whole width of the stroke shows and the
  // pen can go straight after.
  lineDrawDirect(window, line, 2, pen, 0, r->backingStore, r->bitmap, 0, r->id);
  if (pen) DeleteObject(pen);
  return 1;
}

// Posting the event is what lets a waiting grWaitEvent return; it carries window id 0 and the
// ending code, 0 for a button release.
Status16 canvasBrushEnd(int16_t code) {
  sysSetBrushMode(0);
  grPostEvent(0, code, 0, 0);
  return 1;
}

// Also drops the registered link; the accelerator table of grPumpMessages is kept.
void canvasInputReset() {
  event = GraphicsEvent{1, 0, 0, 0, 0};
  lastButton = 0;
  link = &kNoLink;
}

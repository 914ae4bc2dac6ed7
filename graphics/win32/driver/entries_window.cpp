// The window, position and query entries of the graphics interface: ids cross translated (9999
// is the current graphics window), texts are turned into NUL-terminated copies for the driver
// routine and back into blank-padded fields; the feedback entries drive the overlays of the
// current graphics window, where the digitizer shows its crosshair.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/entries.h"
#include "graphics/win32/driver/forwarders.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/placement.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"
#include "platform/gvbase/session.h"

namespace {
constexpr const char* kSource = "graphics\\win32\\driver\\fordrv";
// Takes the caller's __LINE__, so the trace shows the line inside the entry and not the line of
// this helper.
void trace(const char* name, int line) { sysTrace(name, kSource, line); }

// The flag openFrame and grOpenFirstWindow hand to frameShow for frames that are not hidden. A
// change affects only frames opened afterwards, since nothing here shows existing frames again.
int32_t visibleDisplay = 1;

// The result has 16 bits, so an id from outside that could be larger must be range-checked first,
// as DESTROYCANVAS does.
int16_t internal(int32_t id) { return grInternalId(id); }
int16_t currentWindow() { return grCurrentWindow(); }

// Anchors the overlays of the current graphics window at the point.
void anchorAt(double x, double y) { canvasMoveCursor(currentWindow(), x, y, 1); }
// Differs from anchorAt only in the last argument: 0 moves the cursor to the point without
// anchoring the overlays there.
void moveTo(double x, double y) { canvasMoveCursor(currentWindow(), x, y, 0); }
}  // namespace

// Callers count kinds from 1, the driver from 0; values other than 1 and 2 pass through. The pair
// is not a full round trip: 1 becomes 0 and returns as 1, 3 stays 3 both ways, but a caller's 0
// stays 0 and returns as 1.
int32_t grKindFromUser(int32_t kind) { return kind == 1 ? 0 : kind == 2 ? 1 : kind; }
int32_t grKindToUser(int32_t kind) { return kind == 0 ? 1 : kind == 1 ? 2 : kind; }
int32_t grUnitsFromUser(int32_t units) { return units == 1 ? 0 : units == 2 ? 1 : units; }

void set_visible_display(int32_t value) {
  trace("set_visible_display", __LINE__);
  visibleDisplay = value;
}
int32_t grVisibleDisplay() { return visibleDisplay; }

void grSelectWindow(int32_t id) {
  trace("grSelectWindow", __LINE__);
  grSetCurrentWindow(static_cast<int16_t>(id));
}

void GVWINSTATS(int32_t&, int32_t&) { trace("GVWINSTATS", __LINE__); }

void SELECTCANVAS(int32_t& id, int32_t& status) {
  trace("SELECTCANVAS", __LINE__);
  canvasSelect(internal(id));
  status = 0;
}

// The height is first converted to pixels for this canvas. If that fails the window keeps its
// height, but the canvas is selected in either case.
void SETWINDOWHEIGHT(int32_t& id, float& height) {
  trace("SETWINDOWHEIGHT", __LINE__);
  int16_t canvas = internal(id), pixels = 0;
  if (canvasHeightInPixels(canvas, height, pixels) == 1) canvasSetWindowHeight(canvas, pixels);
  canvasSelect(canvas);
}

void SETCANVASHEIGHT(int32_t& id, float& height) {
  trace("SETCANVASHEIGHT", __LINE__);
  SETWINDOWHEIGHT(id, height);
}

void REDRAWCANVAS(int32_t& id) {
  trace("REDRAWCANVAS", __LINE__);
  canvasRedraw(internal(id));
}

void SETCALLBACK(int32_t& id, int32_t&, CanvasHook hook, int32_t& status) {
  trace("SETCALLBACK", __LINE__);
  canvasSetResizeHook(internal(id), hook);
  status = 0;
}

// The driver routine takes the units first and the kind second, the reverse of this entry's own
// order.
void WINDOWUNITS(int32_t& kind, int32_t& units) {
  trace("WINDOWUNITS", __LINE__);
  canvasSetUnits(grUnitsFromUser(units), grKindFromUser(kind));
}

// Returns the status of the search, 1 when a canvas has the title. The id is always written: the
// translated id on success, -1 otherwise, so an old value cannot pass for a match.
int32_t GETFRAME4LABEL(CText title, int32_t&, int32_t& id) {
  trace("GETFRAME4LABEL", __LINE__);
  std::string text = Field::str(title);
  int16_t found = -1;
  Status16 s = canvasFindByTitle(text.c_str(), found);
  id = s == 1 ? grExternalId(found) : -1;
  return s;
}

int32_t GETXWINID(int32_t& id, Text text) {
  trace("GETXWINID", __LINE__);
  HWND window{};
  Status16 s = canvasGetWindow(internal(id), window);
  if (s != 1) return s;
  char handle[32];
  // Written as hexadecimal text, so a handle of 255 gives "0xff". A 32-bit value needs at most 11
  // characters with the prefix and the NUL, well within the buffer.
  std::snprintf(handle, sizeof handle, "0x%x", static_cast<unsigned>(window.id));
  Field::set(text, handle);
  return s;
}

void GETTITLEBAR(int32_t& height) {
  trace("GETTITLEBAR", __LINE__);
  height = GetSystemMetrics(SM_CYCAPTION);
}

void GETBORDERWIDTH(int32_t& width) {
  trace("GETBORDERWIDTH", __LINE__);
  width = GetSystemMetrics(SM_CXDLGFRAME);
}

void GETGFAC(float& factor) {
  trace("GETGFAC", __LINE__);
  canvasGetWindowUnit(factor);
}

int32_t GETZRAST(int32_t& id, float& size) {
  trace("GETZRAST", __LINE__);
  HWND window{};
  Status16 s = canvasGetWindow(internal(id), window);
  if (s != 1) return s;
  RECT c{};
  GetClientRect(window, &c);
  // The shorter side of the client area: 800 by 600 pixels gives 600. On the failure path above,
  // size keeps the caller's value.
  size = static_cast<float>(std::min(c.right - c.left, c.bottom - c.top));
  return s;
}

// The return value has two meanings: the current id on success, the failing status otherwise. The
// id argument is written only on success.
int32_t GEVTHN(int32_t& id) {
  trace("GEVTHN", __LINE__);
  int16_t current = 0;
  Status16 s = canvasGetCurrentId(current);
  if (s != 1) return s;
  id = current;
  return id;
}

void SCROLLFIRSTDRAW(int32_t& id) {
  trace("SCROLLFIRSTDRAW", __LINE__);
  HWND window{};
  double x = 0, y = 0;
  if (canvasGetWindow(internal(id), window) != 1 || canvasToWorld(window, 0, 0, x, y) != 1) return;
  // The world point under the client area's top left pixel is cut toward zero, so -2.7 becomes -2.
  // The id is copied because the forwarder takes non-const references, and the copy keeps the
  // caller's variable out of reach. It goes on as the caller gave it, not translated.
  int32_t wx = static_cast<int32_t>(std::trunc(x)), wy = static_cast<int32_t>(std::trunc(y)), w = id;
  fwdDUMMPM(wx, wy, w);
}

// Switches the overlays on first and then anchors them at the last anchor point, so they start
// from there and not from a point given by the caller. Without a window for the current id the
// overlays are on but not anchored here.
void grStartFeedback(int32_t mask) {
  canvasOverlaysOn(mask, 0);
  double x = 0, y = 0;
  sysGetLastAnchor(x, y);
  HWND window{};
  if (canvasGetWindow(currentWindow(), window) == 1) canvasOverlaysAnchor(window, x, y);
}

void WINDOWBEGIN(double& x, double& y) {
  trace("WINDOWBEGIN", __LINE__);
  anchorAt(x, y);
}

void WINDOWDONE() {
  trace("WINDOWDONE", __LINE__);
  canvasOverlaysReset(kOverlayAll);
}

void WINDOWCIRCLE() {
  trace("WINDOWCIRCLE", __LINE__);
  grStartFeedback(kOverlayRubberCircle);
}

void WINDOWBOXES() {
  trace("WINDOWBOXES", __LINE__);
  grStartFeedback(kOverlayBox);
}

void WINDOWLINES() {
  trace("WINDOWLINES", __LINE__);
  grStartFeedback(kOverlayRubberLine);
}

// Unlike the entries that go through grStartFeedback, this one gets its points from the caller.
// The overlay is switched on before the two points are anchored, and they are passed in the order
// given.
void WINDOWPOLY(double& x1, double& y1, double& x2, double& y2) {
  trace("WINDOWPOLY", __LINE__);
  canvasOverlaysOn(kOverlayPolygon, 0);
  anchorAt(x1, y1);
  anchorAt(x2, y2);
}

void WINDOWPARA(double& x1, double& y1, double& x2, double& y2) {
  trace("WINDOWPARA", __LINE__);
  canvasOverlaysOn(kOverlayParallel, 0);
  anchorAt(x1, y1);
  anchorAt(x2, y2);
}

void WINDOWRATIO(double& x, double& y, double& ratio) {
  trace("WINDOWRATIO", __LINE__);
  // The ratio travels as the overlay's parameter, the argument that the polygon and parallel
  // entries leave at 0.
  canvasOverlaysOn(kOverlayRatioBox, ratio);
  anchorAt(x, y);
}

// Only flag 1 switches the circle on, with the radius as overlay parameter; any other value resets
// that one overlay and leaves the rest alone.
void CURSORCIRCLE(int32_t& flag, double& radius) {
  trace("CURSORCIRCLE", __LINE__);
  if (flag == 1) canvasOverlaysOn(kOverlayFixedCircle, radius);
  else canvasOverlaysReset(kOverlayFixedCircle);
}

void WINDOWLINE(double& x1, double& y1, double& x2, double& y2) {
  trace("WINDOWLINE", __LINE__);
  canvasWindowLine(x1, y1, x2, y2);
}

void SETSYMBOLBOX(int32_t& show, int32_t& id, float& x1, float& y1, float& x2, float& y2) {
  trace("SETSYMBOLBOX", __LINE__);
  canvasSymbolBox(internal(id), show > 0 ? 1 : 0, x1, y1, x2, y2);
}

void WINDOWCURSOR(int32_t& kind) {
  trace("WINDOWCURSOR", __LINE__);
  // Maps the caller's kinds 1 to 8 to cursor modes by position: kind 3 gives mode 2, which
  // frameCursorResource turns into resource 106. A kind outside the range gives mode 0, which has
  // no cursor resource.
  static constexpr int32_t kModes[] = {1, 5, 2, 6, 7, 13, 3, 4};
  grSetCursorMode(kind >= 1 && kind <= 8 ? kModes[kind - 1] : 0);
  canvasEraseAllLines();
}

void TRACKAE(int32_t& flag) {
  trace("TRACKAE", __LINE__);
  sysSetTracking(flag == 1 ? 1 : 0);
}

void DRAGAE() {
  trace("DRAGAE", __LINE__);
  // When the mode is already on, nothing is touched, so a repeated call does not overwrite a
  // cursor mode set in the meantime. PANAE and SETBRUSH follow the same pattern with their own
  // flags.
  if (sysGetDragMode()) return;
  sysSetDragMode(1);
  grSetCursorMode(3);
}

void PANAE() {
  trace("PANAE", __LINE__);
  if (sysGetPanMode()) return;
  sysSetPanMode(1);
  grSetCursorMode(16);
}

void SETBRUSH() {
  trace("SETBRUSH", __LINE__);
  if (sysGetBrushMode()) return;
  sysSetBrushMode(1);
  grSetCursorMode(1);
}

void DISPLAYSYNC() {
  trace("DISPLAYSYNC", __LINE__);
  grPumpMessages();
}

// Opens a positioning sequence that UPDATEPOSITION continues and ENDPOSITION closes. The crosshair
// is first anchored at the last anchor point; the cursor then moves to the given point without
// anchoring there.
void STARTPOSITION(double& x, double& y) {
  trace("STARTPOSITION", __LINE__);
  grPumpMessages();
  grSetCursorMode(1);
  grStartFeedback(kOverlayCrosshair);
  moveTo(x, y);
}

void UPDATEPOSITION(double& x, double& y) {
  trace("UPDATEPOSITION", __LINE__);
  grPumpMessages();
  moveTo(x, y);
}

void ENDPOSITION() {
  trace("ENDPOSITION", __LINE__);
  canvasOverlaysReset(kOverlayAll);
  grSetCursorMode(0);
  // The last tracked point becomes the new anchor, after the overlays are reset.
  double x = 0, y = 0;
  sysGetLastTracked(x, y);
  anchorAt(x, y);
}

void grWindowEntriesReset() { visibleDisplay = 1; }

// ---- over the graphics frames ----

namespace {
// Shared by CREATECANVAS and CREATEPIXMAP. On failure status is -1 and id keeps the caller's
// value; on success status is 0 and id is the new frame's id.
void openFrame(CText title, bool hidden, std::span<int32_t, 7> placement, std::span<int32_t, 3> size, int32_t kind,
               int32_t units, CanvasHook hook, int32_t& id, int32_t& status) {
  WindowAnchor anchor{placement[0], placement[1], placement[2], placement[3], placement[4], placement[5], placement[6]};
  WindowSize s{size[0], size[1], size[2]};
  RECT rect{};
  placeWindow(anchor, s, rect);
  int32_t driverKind = grKindFromUser(kind), menus = 0;
  std::string text;
  // A hidden frame gets an empty title and menu flag 0. For the others the flag is looked up with
  // the caller's kind, not with driverKind.
  if (!hidden) {
    int32_t k = kind;
    fwdDUMMPU(k, menus);
    text = Field::str(title);
  }
  int16_t made = -1;
  if (frameCreate(text.c_str(), rect, driverKind, grUnitsFromUser(units), menus, made) != 1) {
    status = -1;
    return;
  }
  frameShow(made, hidden ? 0 : visibleDisplay);
  if (hook) canvasSetResizeHook(made, hook);
  id = made;
  status = 0;
}
}  // namespace

// Does nothing when a graphics window is already current. Status is written only at the very end,
// as 0, so both early returns leave the caller's value in place.
void grOpenFirstWindow(int32_t flag, int32_t& status) {
  if (currentWindow() != -1) return;
  int32_t kind = 1, menus = 0, unitsCode = 0, sizeStatus = 0;
  fwdDUMMPU(kind, menus);
  fwdDUMMPV(kind, unitsCode);
  std::array<int32_t, 3> size{};
  std::array<int32_t, 7> place{};
  fwdDVISIZ(size, sizeStatus);
  fwdDVIPOS(place);
  WindowSize s{size[0], size[1], size[2]};
  // One missing side is enough to replace the configured size: 0 by 600 also goes to sizeByType,
  // which works from the flag.
  if (s.width <= 0 || s.height <= 0) sizeByType(static_cast<int16_t>(flag), s);
  WindowAnchor anchor{place[0], place[1], place[2], place[3], place[4], place[5], place[6]};
  // An unset placement is replaced by all zeros before placeWindow works out the rectangle.
  if (anchor.kind == kAnchorUnset) anchor = WindowAnchor{0, 0, 0, 0, 0, 0, 0};
  RECT rect{};
  placeWindow(anchor, s, rect);
  char name[64] = {};
  // The length passed is 63, one less than the buffer, so the last zero byte stays as terminator.
  meswhoC(name, static_cast<int32_t>(sizeof name - 1));
  std::string title = Field::str(Field::of(name));
  // Must come before frameCreate, so that the id counter starts over before this frame takes its
  // id.
  frameResetIds();
  int16_t id = -1;
  if (frameCreate(title.c_str(), rect, grKindFromUser(kind), grUnitsFromUser(unitsCode), menus, id) != 1) return;
  frameShow(id, visibleDisplay);
  frameActivate(id);
  frameNoClose(id);
  grSetCurrentWindow(id);
  canvasSelect(id);
  status = 0;
}

void grCloseWindows(int32_t flag) {
  if (flag == 0) return;
  // Clearing the current window first means no destroyed frame stays current. The -1 is also what
  // lets grOpenFirstWindow open a window again.
  grSetCurrentWindow(-1);
  frameDestroyAll();
}

void CREATECANVAS(CText title, int32_t&, std::span<int32_t, 7> placement, std::span<int32_t, 3> size,
                  int32_t& kind, int32_t& units, CanvasHook hook, int32_t& id, int32_t& status) {
  trace("CREATECANVAS", __LINE__);
  openFrame(title, kind == kCanvasHidden, placement, size, kind, units, hook, id, status);
}

void CREATEPIXMAP(CText title, int32_t&, std::span<int32_t, 7> placement, std::span<int32_t, 3> size,
                  int32_t& kind, int32_t& units, CanvasHook hook, int32_t& id, int32_t& status) {
  trace("CREATEPIXMAP", __LINE__);
  openFrame(title, true, placement, size, kind, units, hook, id, status);
}

// Status is 0 when the frame is destroyed, -1 when it is the current graphics window, which this
// entry refuses to destroy, -2 when the id names no frame and -3 when destruction fails. The range
// check comes before the translation: 65541 cut to 16 bits would be 5.
void DESTROYCANVAS(int32_t& id, int32_t& status) {
  trace("DESTROYCANVAS", __LINE__);
  // An id beyond 16 bits names no frame: cut to 16 bits it would name another one.
  if (id != kCurrentGraphicsWindow && (id < INT16_MIN || id > INT16_MAX)) {
    status = -2;
    return;
  }
  int16_t frameId = internal(id);
  FrameRecord* r = nullptr;
  // With no current graphics window, 9999 names no frame.
  if (currentWindow() != -1 && frameId == currentWindow()) status = -1;
  else if (frameFind(frameId, r) != 1) status = -2;
  else status = frameDestroy(r->frame) == 1 ? 0 : -3;
}

int32_t GETWINLABEL(int32_t& id, Text title) {
  trace("GETWINLABEL", __LINE__);
  HWND frame{};
  Status16 s = grFrameHandle(internal(id), frame);
  if (s != 1) return s;
  // Room for 255 characters and the NUL; a longer title is cut.
  char text[256] = {};
  GetWindowText(frame, text, static_cast<int>(sizeof text));
  Field::set(title, text);
  return s;
}

namespace {
// Measures the whole frame window in screen coordinates, border and caption included, where
// GETZRAST measures the canvas's client area. On failure the rectangle is left as it was, and
// GETWINSIZE and GETWINPOS then write none of their results.
Status16 frameRect(int32_t id, RECT& rect) {
  HWND frame{};
  Status16 s = grFrameHandle(internal(id), frame);
  if (s != 1) return s;
  GetWindowRect(frame, &rect);
  return s;
}
}  // namespace

int32_t GETWINSIZE(int32_t& id, int32_t& width, int32_t& height) {
  trace("GETWINSIZE", __LINE__);
  RECT r{};
  Status16 s = frameRect(id, r);
  if (s != 1) return s;
  width = r.right - r.left;
  height = r.bottom - r.top;
  return s;
}

int32_t GETWINPOS(int32_t& id, int32_t& x, int32_t& y) {
  trace("GETWINPOS", __LINE__);
  RECT r{};
  Status16 s = frameRect(id, r);
  if (s != 1) return s;
  x = r.left;
  y = r.top;
  return s;
}

void DISABLEZOOM(int32_t& kind, int32_t& flag) {
  trace("DISABLEZOOM", __LINE__);
  framePopupEnableByKind(grKindFromUser(kind), flag);
}

void ZOOMMENU(int32_t& kind, int32_t& flag) {
  trace("ZOOMMENU", __LINE__);
  frameMenuEnableByKind(grKindFromUser(kind), flag);
}

int32_t GETPICKLOCATION(int32_t& code, float& x, float& y, int32_t& window) {
  trace("GETPICKLOCATION", __LINE__);
  lineFlush();
  grSetCursorMode(1);
  // With tracking on, no crosshair is started; the overlays are still all reset after the wait.
  if (!sysGetTracking()) grStartFeedback(kOverlayCrosshair);
  int16_t id = 0, c = 0, px = 0, py = 0;
  grWaitEvent(id, c, px, py);
  grSetCursorMode(0);
  canvasOverlaysReset(kOverlayAll);
  window = grExternalId(id);
  // The position is the whole-number one reported by the wait, unlike framePick, which drops it
  // and reads the last anchor.
  x = px;
  y = py;
  code = c;
  return code;
}

int32_t DOBRUSH(int32_t& maximum, int32_t& count, double* xs, double* ys, int32_t& code) {
  trace("DOBRUSH", __LINE__);
  // Outside brush mode the call returns at once and leaves count, code and the arrays untouched.
  if (!sysGetBrushMode()) return sysGetBrushMode();
  // Clamped before narrowing: 40000 becomes 32767 and -5 becomes 0, where a bare cast would turn
  // 40000 into a negative number. Both arrays must have room for the maximum passed.
  sysSetBrushCapture(static_cast<int16_t>(std::clamp<int32_t>(maximum, 0, INT16_MAX)), &count, xs, ys);
  int16_t id = 0, c = 0, px = 0, py = 0;
  grWaitEvent(id, c, px, py);
  // Whatever ended the wait, the capture points into the caller's arrays and must not outlive
  // the call: brush mode ends with it.
  if (sysGetBrushMode()) sysSetBrushMode(0);
  code = c;
  grSetCursorMode(0);
  return sysGetBrushMode();
}

void FLUSHPOINTSBUFFER() {
  trace("FLUSHPOINTSBUFFER", __LINE__);
  grFlushMouse();
}

int32_t grTimerPump() {
  grPumpMessages();
  return 1;
}

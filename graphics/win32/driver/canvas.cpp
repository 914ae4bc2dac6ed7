// Canvas records, their subclass procedure, painting from the backing bitmap and resizing.
// The records live in list 11 of the registry, newest at the head; lookups leave the list's
// current node on the record found, which the walks over list 11 rely on.
#include "graphics/win32/driver/canvas.h"

#include <cstring>
#include <new>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvasblit.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/forwarders.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
// Turns a window into a drawing surface by attaching a record, a backing bitmap and a substitute
// window procedure, and undoes this on destruction. Messages arrive at canvasWndProc, which
// resizes, paints or hands over input, and mostly passes them on to the window's former procedure.
// canvasSelect decides which window is current for drawing, and a resize selects its canvas before
// calling the resize hook. Records are reached through list 11, whose single current node is
// shared by lookups and walks, so a record is looked up again just before it is removed.
HWND currentWindow{};
int16_t currentGraphics = -1;
// One guard for all canvases: stops the recursion that the resize handling itself causes.
bool sizing = false;

template <class Match>
Status16 findBy(Match match, CanvasRecord*& out) {
  return objFindRecord<CanvasRecord>(kCanvasList, kCanvasMarker, match, out);
}

// Calls fn on every record of list 11, head first; stops when fn answers false.
template <class Fn>
void eachCanvas(Fn fn) {
  // The walk steps from the list's shared current node, so fn must not leave that node on another
  // record or remove the current one; callers that need this take the copy from canvasAll.
  if (objListFirst(kCanvasList) != 1) return;
  for (;;) {
    auto* r = static_cast<CanvasRecord*>(objListCurrent(kCanvasList));
    if (!r || !fn(*r)) return;
    if (objListStep(kCanvasList, 0) != 1) return;
  }
}

// The record is looked up again here, because a handler or hook that ran before may have destroyed
// the canvas. A window with no record, or with no former procedure, gets the default handling.
LRESULT passOn(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  CanvasRecord* r = nullptr;
  if (canvasFindByWindow(window, r) == 1 && r->previousProc)
    return CallWindowProc(r->previousProc, window, msg, wParam, lParam);
  return DefWindowProc(window, msg, wParam, lParam);
}

void deleteObject(HGDIOBJ object) {
  if (object) DeleteObject(object);
}
}  // namespace

// ---- graphics window ids ----

void grSetCurrentWindow(int16_t id) { currentGraphics = id; }
int16_t grCurrentWindow() { return currentGraphics; }
// With 3 current, 3 goes out as 9999 and 4 stays 4. The test for id >= 0 keeps -1 from becoming
// 9999 when no window is current.
int32_t grExternalId(int16_t id) { return id >= 0 && id == currentGraphics ? kCurrentGraphicsWindow : id; }
int16_t grInternalId(int32_t id) {
  return id == kCurrentGraphicsWindow ? currentGraphics : static_cast<int16_t>(id & 0xFFFF);
}

// ---- records ----

Status16 canvasFindByWindow(HWND window, CanvasRecord*& out) {
  return findBy([window](const CanvasRecord& r) { return r.window == window; }, out);
}

Status16 canvasFind(int16_t id, CanvasRecord*& out) {
  return findBy([id](const CanvasRecord& r) { return r.id == id; }, out);
}

// The out argument is written on success alone, so a caller's old value survives a failure. A
// failed fill deletes the new bitmap.
Status16 canvasMakeBitmap(HWND window, HBITMAP& bitmap) {
  RECT client;
  if (xlGetClientRect(window, client) != 1) return 0;
  int32_t w = client.right - client.left, h = client.bottom - client.top;
  if (sysGetDynamicPan()) {
    // The window shows the middle third, which leaves a full client size on each side: 100 x 80
    // becomes 300 x 240.
    w *= 3;
    h *= 3;
  }
  HDC dc{};
  xlGetDC(window, dc);
  HBITMAP made{};
  Status16 s = xlCreateCompatibleBitmap(w, h, dc, made);
  if (s == 1) s = canvasFillBitmap(dc, made, RECT{0, 0, w, h}, sysGetCanvasBlack());
  xlReleaseDC(window, dc);
  if (s != 1) {
    deleteObject(made);
    return 0;
  }
  bitmap = made;
  return 1;
}

// Fills the record before listing it. Until objListAdd has run, messages to the subclassed window
// find no record and get default handling.
Status16 canvasCreate(HWND window, int16_t id, int32_t canvasKind, int32_t units) {
  if (objListFirst(kCanvasList) != 1) {
    Status16 s = objListCreate(kCanvasList);
    if (s != 1) return s;
  }
  void* block = nullptr;
  if (xlAlloc(&block, sizeof(CanvasRecord)) != 1 || !block) return kObjNoMemory;
  // The braces zero the whole record: null hooks and handles, overlays off, and zero matrices that
  // take points to the bottom-left corner until a transform is set.
  auto* r = new (block) CanvasRecord{};
  if (sysGetPen()) {
    r->attributes.lineCap = 512;
    r->attributes.lineJoin = 8192;
  }
  r->transform.units = units;
  int16_t height = 0;
  xfWindowUnit(window, r->transform.windowUnit, height);
  r->transform.clientHeight = height;
  r->resizeHook = REDRAW;
  r->previousProc = xlSetWindowProc(window, canvasWndProc);
  if (!r->previousProc) {
    xlFree(block);
    return 0;
  }
  r->window = window;
  r->id = id;
  r->canvasKind = canvasKind;
  r->marker = kCanvasMarker;
  r->backingStore = sysGetBackingStore();
  // The status is not looked at: without a bitmap the handle stays null, and canvasPaint then ends
  // the paint cycle without drawing.
  canvasMakeBitmap(window, r->bitmap);
  Status16 s = objListAdd(kCanvasList, 0, r);
  if (s != 1) {
    // The window must lose canvasWndProc before the record holding its former procedure is freed.
    SetWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(r->previousProc));
    deleteObject(r->bitmap);
    xlFree(block);
    return s;
  }
  return 1;
}

Status16 canvasAttach(HWND window, int16_t id, int32_t canvasKind, int32_t units) {
  return canvasCreate(window, id, canvasKind, units) == 1 ? 1 : 0;
}

Status16 canvasDestroy(HWND window) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  int32_t id = r->id;
  fwdDUMMPC(id);
  // If the former procedure cannot be put back, the record stays listed with its pen, brushes and
  // bitmap, since canvasWndProc may still use them.
  if (r->previousProc && !xlSetWindowProc(window, r->previousProc)) return 0;
  // Cleared, as are the handles below, so that a repeated call after a later failure does not
  // release them twice.
  r->previousProc = nullptr;
  deleteObject(r->attributes.pen);
  deleteObject(r->attributes.fillBrush);
  deleteObject(r->attributes.tileBrush);
  deleteObject(r->bitmap);
  r->attributes.pen = HPEN{};
  r->attributes.fillBrush = r->attributes.tileBrush = HBRUSH{};
  r->bitmap = HBITMAP{};
  // Puts the list's current node back on this record, since objListDeleteCurrent removes whatever
  // node is current and the calls above may have moved it.
  s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  s = objListDeleteCurrent(kCanvasList);
  if (s != 1) return s;
  // Later drawing must not reach a window that has lost its canvas.
  if (currentWindow == window) currentWindow = HWND{};
  xlFree(r);
  return 1;
}

Status16 canvasDetach(HWND window) { return canvasDestroy(window) == 1 ? 1 : 0; }

Status16 canvasFindByTitle(const char* text, int16_t& id) {
  if (!text) return 0;
  size_t length = std::strlen(text);
  Status16 found = 0;
  eachCanvas([&](const CanvasRecord& r) {
    HWND frame = canvasFrameWindow(r.window);
    if (!frame) return true;
    char title[1025] = {};
    int n = xlGetWindowText(frame, title, static_cast<int16_t>(sizeof title));
    // Length and bytes must both match, so "Ma" does not find "Map".
    if (n >= 0 && static_cast<size_t>(n) == length && std::memcmp(title, text, length) == 0) {
      id = r.id;
      found = 1;
      return false;
    }
    return true;
  });
  return found;
}

Status16 canvasSelect(int16_t id) {
  CanvasRecord* r = nullptr;
  if (canvasFind(id, r) != 1) return 0;
  // Flushed while the previous window is still current, before later drawing goes to the new one.
  lineFlush();
  currentWindow = r->window;
  RECT client;
  // The canvas is already current, so a missing or empty client area still answers 1; just the
  // size report is left out.
  if (xlGetClientRect(r->window, client) != 1) return 1;
  int32_t w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return 1;
  int32_t external = grExternalId(r->id);
  fwdIGLRESIZE(w, h, external);
  fwdDUMMPA();
  return 1;
}

std::vector<CanvasRecord*> canvasAll() {
  std::vector<CanvasRecord*> all;
  eachCanvas([&](CanvasRecord& r) {
    if (r.marker == kCanvasMarker) all.push_back(&r);
    return true;
  });
  return all;
}

Status16 canvasCurrentWindow(HWND& window) {
  window = currentWindow;
  return 1;
}

// ---- window procedure ----

Status16 canvasResize(HWND window) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  RECT client;
  xlGetClientRect(window, client);
  HDC dc{};
  xlGetDC(window, dc);
  PatBlt(dc, 0, 0, client.right, client.bottom, sysGetCanvasBlack() ? BLACKNESS : WHITENESS);
  xlReleaseDC(window, dc);
  // A scrolled bitmap window shows its canvas's bitmap: that one always follows the size.
  if (r->backingStore == 1 || r->canvasKind == kCanvasScrolled) {
    if (r->bitmap && !DeleteObject(r->bitmap)) return 0;
    // Nulled first, because canvasMakeBitmap leaves its argument alone on failure and the deleted
    // handle would remain.
    r->bitmap = HBITMAP{};
    canvasMakeBitmap(window, r->bitmap);
    if (r->canvasKind == kCanvasScrolled) bmscrlSetBitmap(r->id, r->bitmap);
  }
  int16_t height = 0;
  xfWindowUnit(window, r->transform.windowUnit, height);
  r->transform.clientHeight = height;
  // Id and hook are copied so that the record is not read after canvasSelect, which runs code
  // elsewhere. Selecting first also lets the hook draw on the resized canvas.
  int16_t id = r->id;
  CanvasResizeHook hook = r->resizeHook;
  canvasSelect(id);
  if (hook) {
    int32_t external = grExternalId(id);
    hook(external);
  }
  return 1;
}

Status16 canvasPaint(HWND window) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  PAINTSTRUCT ps;
  if (s != 1 || !r->bitmap) {
    // An empty paint cycle validates the window; otherwise Windows would keep sending WM_PAINT.
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return 0;
  }
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  xlGetClientRect(window, client);
  POINT source{ps.rcPaint.left, ps.rcPaint.top};
  if (sysGetDynamicPan()) {
    // With a 100 x 80 client, window point (5, 5) is read from bitmap point (105, 85).
    source.x += client.right;
    source.y += client.bottom;
  }
  xlBlitBitmapFrom(dc, r->bitmap, ps.rcPaint, source);
  EndPaint(window, &ps);
  return 1;
}

Status16 canvasActivate(HWND window) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  xlSetFocus(window);
  int32_t external = grExternalId(r->id);
  fwdDUMMPB(external);
  return 1;
}

Status16 canvasDeactivate() {
  // Points captured so far are handed over: the brush stroke ends with the frame's focus.
  if (sysGetBrushMode() && sysBrushCaptured()) canvasBrushEnd(0);
  int32_t none = -1;
  fwdDUMMPB(none);
  return 1;
}

LRESULT canvasWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE: {
      // A nested size message caused by the work below skips that work and goes to the former
      // procedure.
      if (sizing) break;
      sizing = true;
      canvasHideOverlays(window);
      // A width or height below 2 leaves bitmap and transform as they were, and the message stops
      // here.
      if (LOWORD(lParam) < 2 || HIWORD(lParam) < 2) {
        sizing = false;
        return 0;
      }
      if (wParam != SIZE_MINIMIZED) canvasResize(window);
      sizing = false;
      break;
    }
    case WM_ACTIVATE: canvasActivate(window); break;
    case WM_PAINT:
      canvasHideOverlays(window);
      canvasPaint(window);
      return 0;
    case WM_SETCURSOR: {
      CanvasRecord* r = nullptr;
      // The former procedure is skipped when the hook answers 1, as default handling would put the
      // class cursor back.
      if (canvasFindByWindow(window, r) == 1 && r->cursorHook && r->cursorHook(window) == 1) return 0;
      break;
    }
    case WM_CHAR: canvasDigitKey(window, wParam); break;
    case WM_MOUSEMOVE: canvasMouseMove(window, wParam, lParam); break;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN: canvasMouseDown(window, msg, wParam, lParam); break;
    case WM_LBUTTONUP: canvasLeftButtonUp(window, lParam); break;
    default: break;
  }
  return passOn(window, msg, wParam, lParam);
}

// ---- hooks and queries ----

namespace {
template <class Hook, class Field>
Status16 setHookByWindow(HWND window, Hook hook, Field field) {
  CanvasRecord* r = nullptr;
  // A null hook is refused, so a hook once set can be replaced but not removed here.
  if (!hook || canvasFindByWindow(window, r) != 1) return 0;
  r->*field = hook;
  return 1;
}

// The id queries: the value, or 0 for an unknown canvas.
template <class T, class Get>
Status16 query(int16_t id, T& out, Get get) {
  CanvasRecord* r = nullptr;
  if (canvasFind(id, r) != 1) {
    out = T{};
    return 0;
  }
  out = get(*r);
  return 1;
}
}  // namespace

Status16 canvasSetMotionHook(HWND window, CanvasMotionHook hook) {
  return setHookByWindow(window, hook, &CanvasRecord::motionHook);
}
Status16 canvasSetPositionHook(HWND window, CanvasPositionHook hook) {
  return setHookByWindow(window, hook, &CanvasRecord::positionHook);
}
Status16 canvasSetCursorHook(HWND window, CanvasCursorHook hook) {
  return setHookByWindow(window, hook, &CanvasRecord::cursorHook);
}

Status16 canvasSetResizeHook(int16_t id, CanvasResizeHook hook) {
  CanvasRecord* r = nullptr;
  if (!hook || canvasFind(id, r) != 1) return 0;
  r->resizeHook = hook;
  return 1;
}

CanvasResizeHook canvasGetResizeHook(int16_t id) {
  CanvasRecord* r = nullptr;
  return canvasFind(id, r) == 1 ? r->resizeHook : nullptr;
}

Status16 canvasGetWindow(int16_t id, HWND& window) {
  CanvasRecord* r = nullptr;
  if (canvasFind(id, r) != 1) return 0;
  window = r->window;
  return 1;
}

Status16 canvasGetLineColour(int16_t id, COLORREF& colour) {
  return query(id, colour, [](const CanvasRecord& r) { return r.attributes.lineColour; });
}
Status16 canvasGetFillColour(int16_t id, COLORREF& colour) {
  return query(id, colour, [](const CanvasRecord& r) { return r.attributes.fillColour; });
}
Status16 canvasGetLineWidth(int16_t id, int16_t& width) {
  return query(id, width, [](const CanvasRecord& r) { return r.attributes.lineWidth; });
}
Status16 canvasGetLineCap(int16_t id, int32_t& cap) {
  return query(id, cap, [](const CanvasRecord& r) { return r.attributes.lineCap; });
}
Status16 canvasGetLineJoin(int16_t id, int32_t& join) {
  return query(id, join, [](const CanvasRecord& r) { return r.attributes.lineJoin; });
}

Status16 canvasGetBitmap(HWND window, HBITMAP& bitmap) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  bitmap = r->bitmap;
  return 1;
}

Status16 canvasGetCurrentBitmap(HBITMAP& bitmap) { return canvasGetBitmap(currentWindow, bitmap); }

Status16 canvasEnableAll(int32_t flag) {
  eachCanvas([flag](const CanvasRecord& r) {
    // Enabling may send WM_ENABLE to the canvas itself; passOn then looks up this same record,
    // which leaves the current node where the walk needs it.
    xlEnableWindow(r.window, flag ? TRUE : FALSE);
    return true;
  });
  return 1;
}

void canvasResetState() {
  currentWindow = HWND{};
  currentGraphics = -1;
  sizing = false;
  canvasViewReset();
}

// Scrolled bitmap canvases (see bmscrl.h): the records of list 15, the two window classes and
// their procedure, scrolling, clicks and the map-display link.
#include "graphics/win32/driver/bmscrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/win32/driver/forwarders.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/maplink.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/win32/controls.h"

void mapLinkIdNumber(int32_t id, int32_t& number) { fwdDUMMPN(id, number); }
void mapLinkIdRelease(int32_t id, int32_t& number) { fwdDUMMPK(id, number); }
// The link takes whole coordinates. Fractions are cut towards zero (12.9 gives 12), values beyond
// 2.0e9 either way are held at that limit so the cast stays defined, and an infinite or NaN
// coordinate becomes 0.
void mapLinkPick(int32_t id, double x, double y, int32_t& answer) {
  auto whole = [](double v) {
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2.0e9, 2.0e9)) : 0;
  };
  int32_t ix = whole(x), iy = whole(y);
  fwdDUMMPP(id, ix, iy, answer);
}

namespace {
constexpr const char* kSource = "graphics\\win32\\driver\\bmscrl";
constexpr const char* kVisibleClass = "BITMAPSCROLLCLASS";
constexpr const char* kCanvasClass = "SCROLLCANVASCLASS";

template <class Match>
Status16 findBy(Match match, ScrollCanvasRecord*& out) {
  return objFindRecord<ScrollCanvasRecord>(kScrollCanvasList, kScrollCanvasMarker, match, out);
}

Status16 registerOnce(const char* name, HBRUSH background) {
  HINSTANCE self = GetModuleHandle(nullptr);
  WNDCLASS wc;
  // A class that is already registered counts as success, so each creation may call this again.
  if (GetClassInfo(self, name, &wc)) return 1;
  wc = WNDCLASS{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = bmscrlWndProc;
  wc.hInstance = self;
  wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  if (RegisterClass(&wc)) return 1;
  xlApiError(kSource, static_cast<int16_t>(__LINE__), "RegisterClass", GetLastError());
  return 0;
}

// The lower bound of 0 covers a bitmap shorter than the client area, which leaves nothing to
// scroll.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, 0, INT16_MAX)); }

// The scroll maximum from the bitmap's size and the visible client height; sets the bar.
void computeRange(ScrollCanvasRecord& r) {
  int16_t w = 0, h = 0;
  // Cleared first, so a missing bitmap or a failed size query leaves a maximum of 0.
  r.maximum = 0;
  if (r.bitmap && xlGetBitmapSize(r.bitmap, h, w) == 1) {
    // With dynamic pan the bitmap is three views wide and three high, and one view is a third of
    // each side. The stored width and height are those of one view, which paint uses to reach the
    // middle one.
    if (sysGetDynamicPan()) {
      w = static_cast<int16_t>(w / 3);
      h = static_cast<int16_t>(h / 3);
    }
    r.width = w;
    r.height = h;
    RECT client{};
    xlGetClientRect(r.visible, client);
    // A bitmap 1000 high in a client area of 300 gives a maximum of 700, the offset at which its
    // last row is at the bottom edge.
    r.maximum = clamp16(h - (client.bottom - client.top));
  }
  if (r.scrolling) xlSetScrollRange(r.visible, SB_VERT, 0, r.maximum);
}

LRESULT paint(HWND window) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even when no record is found, because the update region must be
  // validated or WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &ps);
  ScrollCanvasRecord* r = nullptr;
  if (bmscrlFindByWindow(window, r) == 1 && r->bitmap) {
    // The source follows the dirty rectangle: at offset 50, a strip starting at client row 10 is
    // read from bitmap row 60. Dynamic pan adds one view each way.
    POINT source{ps.rcPaint.left, r->yOffset + ps.rcPaint.top};
    if (sysGetDynamicPan()) {
      source.x += r->width;
      source.y += r->height;
    }
    xlBlitBitmapFrom(dc, r->bitmap, ps.rcPaint, source);
  }
  EndPaint(window, &ps);
  return 0;
}

// 1 when handled.
int scroll(HWND window, int code, int position) {
  ScrollCanvasRecord* r = nullptr;
  if (bmscrlFindByWindow(window, r) != 1) return 0;
  if (!r->scrolling) return 1;
  if (code > SB_ENDSCROLL) return 0;
  // Worked out in 32 bits, so adding a page near the 16-bit limit cannot wrap before the clamp.
  int32_t offset = r->yOffset;
  switch (code) {
    case SB_LINEUP: offset -= kScrollLine; break;
    case SB_LINEDOWN: offset += kScrollLine; break;
    case SB_PAGEUP: offset -= kScrollPage; break;
    case SB_PAGEDOWN: offset += kScrollPage; break;
    case SB_TOP: offset = 0; break;
    case SB_BOTTOM: offset = r->maximum; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: offset = position; break;
    default: break;
  }
  // At offset 680 with a maximum of 700, a page down asks for 730 and gets 700, so the picture
  // moves by 20 and not 50.
  offset = std::clamp<int32_t>(offset, 0, r->maximum);
  if (offset == r->yOffset) return 1;
  int32_t old = r->yOffset;
  // Stored before the window is scrolled and updated, because paint reads the offset from the
  // record.
  r->yOffset = static_cast<int16_t>(offset);
  // The distance is old minus new, so a growing offset moves the pixels up. SW_INVALIDATE marks
  // the uncovered strip, which the update below then paints at once.
  if (!ScrollWindowEx(window, 0, old - offset, nullptr, nullptr, HRGN{}, nullptr, SW_INVALIDATE))
    xlApiError(kSource, static_cast<int16_t>(__LINE__), "ScrollWindowEx", GetLastError());
  xlUpdateWindow(window);
  // The record may have gone while painting.
  if (bmscrlFindByWindow(window, r) == 1) xlSetScrollPos(window, SB_VERT, r->yOffset);
  return 1;
}

int click(HWND window, LPARAM lParam) {
  ScrollCanvasRecord* r = nullptr;
  if (bmscrlFindByWindow(window, r) != 1) return 0;
  // A control without scrolling takes the click and does nothing with it: no pick and no dialog
  // event.
  if (!r->scrolling) return 1;
  int16_t x = static_cast<int16_t>(GET_X_LPARAM(lParam));
  // Adding the offset turns a window row into a row of the whole drawing: a click at row 20 with
  // offset 300 is row 320. The hidden canvas then converts that to map coordinates.
  int16_t y = static_cast<int16_t>(std::clamp<int32_t>(GET_Y_LPARAM(lParam) + r->yOffset, INT16_MIN, INT16_MAX));
  double mx = 0, my = 0;
  canvasFromWindow(r->canvas, x, y, mx, my);
  int32_t answer = 0;
  mapLinkPick(r->id, mx, my, answer);
  // An answer of -1 passes the click on to the default procedure and posts no event.
  if (answer == -1) return 0;
  int32_t dialog = 0;
  int16_t number = r->number;
  if (dlgIdOfWindow(r->parent, dialog) != 1) return 1;
  dlgPostEvent(dialog, number, kScrollClickAction);
  return 1;
}

}  // namespace

// Both classes share this procedure, but the lookups compare the visible window only. A message to
// the hidden canvas finds no record, so its paint draws nothing and its clicks and scrolls go to
// the default procedure.
LRESULT bmscrlWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  int handled = 0;
  switch (msg) {
    case WM_PAINT: return paint(window);
    case WM_KEYDOWN: {
      // The start value is -1 because 0 is a real code, SB_LINEUP.
      int code = -1;
      switch (wParam) {
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_END: code = SB_BOTTOM; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_UP: code = SB_LINEUP; break;
        case VK_DOWN: code = SB_LINEDOWN; break;
        default: break;
      }
      if (code >= 0) {
        // Keys are sent on as scroll messages, so they pass through the same limits and repainting
        // as the bar.
        SendMessage(window, WM_VSCROLL, static_cast<WPARAM>(code), 0);
        handled = 1;
      }
      break;
    }
    case WM_VSCROLL:
      handled = scroll(window, LOWORD(static_cast<uint64_t>(wParam)), static_cast<int16_t>(HIWORD(static_cast<uint64_t>(wParam))));
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: handled = click(window, lParam); break;
    default: break;
  }
  return handled ? 0 : DefWindowProc(window, msg, wParam, lParam);
}

Status16 bmscrlFind(HWND parent, int16_t number, ScrollCanvasRecord*& out) {
  return findBy([&](const ScrollCanvasRecord& r) { return r.parent == parent && r.number == number; }, out);
}
Status16 bmscrlFindByWindow(HWND visible, ScrollCanvasRecord*& out) {
  return findBy([&](const ScrollCanvasRecord& r) { return r.visible == visible; }, out);
}
Status16 bmscrlFindById(int16_t id, ScrollCanvasRecord*& out) {
  // The canvas must exist too: a record still being created has id 0 and would otherwise answer to
  // that id.
  return findBy([&](const ScrollCanvasRecord& r) { return r.id == id && r.canvas; }, out);
}

// Builds the control in steps: classes, list, record, visible window, hidden canvas. The record is
// listed before either window exists, so a failure after that point can be undone by
// bmscrlDestroy, which copes with a record that has no windows yet.
HWND bmscrlCreate(HWND parent, int16_t number, const RECT& rect, int32_t scrolling) {
  if (registerOnce(kVisibleClass, HBRUSH(COLOR_BTNFACE + 1)) != 1) return HWND{};
  // The colour counts when the class is registered; while the class stays registered, a later
  // change of the setting does not reach it.
  HBRUSH canvasBrush = HBRUSH(GetStockObject(sysGetCanvasColor() ? BLACK_BRUSH : WHITE_BRUSH).id);
  if (registerOnce(kCanvasClass, canvasBrush) != 1) return HWND{};
  if (objListFirst(kScrollCanvasList) != 1 && objListCreate(kScrollCanvasList) != 1) return HWND{};
  ScrollCanvasRecord* r = nullptr;
  if (xlAllocT(&r, sizeof *r) != 1 || !r) return HWND{};
  *r = ScrollCanvasRecord{};
  r->number = number;
  r->parent = parent;
  r->scrolling = scrolling ? 1 : 0;
  r->marker = kScrollCanvasMarker;
  if (objListAdd(kScrollCanvasList, 0, r) != 1) {
    // The record is not in the list yet, so it is freed here and not through bmscrlDestroy.
    xlFree(r);
    return HWND{};
  }
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (scrolling ? WS_VSCROLL : 0);
  HWND visible = xlCreateWindow(kVisibleClass, "", style, rect, parent, HMENU(number));
  if (!visible) {
    bmscrlDestroy(parent, number);
    return HWND{};
  }
  // Creating a window sends messages that can run other code, so the record is looked up again and
  // the earlier pointer is not reused.
  if (bmscrlFind(parent, number, r) != 1) return HWND{};
  r->visible = visible;
  RECT hidden = rect;
  // The hidden canvas gets its fixed height whatever the control's own height is; the difference
  // is what can be scrolled.
  if (scrolling) hidden.bottom = hidden.top + kScrollCanvasHeight;
  HWND canvas = xlCreateWindow(kCanvasClass, "", WS_CHILD, hidden, parent,
                               HMENU(static_cast<int32_t>(number) + kScrollCanvasChildBase));
  int16_t id = canvas ? frameNextFreeId() : -1;
  if (!canvas || id < 0 || canvasCreate(canvas, id, kCanvasScrolled, 1) != 1) {
    // The record does not hold the canvas handle yet, so bmscrlDestroy would miss this window.
    if (canvas) xlDestroyWindow(canvas);
    bmscrlDestroy(parent, number);
    return HWND{};
  }
  if (bmscrlFind(parent, number, r) != 1) return HWND{};
  r->canvas = canvas;
  r->id = id;
  r->rect = rect;
  canvasGetBitmap(canvas, r->bitmap);
  computeRange(*r);
  return visible;
}

Status16 bmscrlSetBitmap(int16_t id, HBITMAP bitmap) {
  ScrollCanvasRecord* r = nullptr;
  Status16 s = bmscrlFindById(id, r);
  if (s != 1) return s;
  // Just the handle is replaced; the bitmap shown before is not deleted here.
  r->bitmap = bitmap;
  r->xOffset = 0;
  r->yOffset = 0;
  if (!r->scrolling && bitmap) {
    int16_t w = 0, h = 0;
    if (xlGetBitmapSize(bitmap, h, w) == 1) {
      if (sysGetDynamicPan()) {
        w = static_cast<int16_t>(w / 3);
        h = static_cast<int16_t>(h / 3);
      }
      r->rect.right = r->rect.left + w;
      r->rect.bottom = r->rect.top + h;
      HWND visible = r->visible;
      // A copy is passed and the record is found again afterwards, since moving a window sends
      // messages during which the record may go.
      RECT moved = r->rect;
      xlMoveWindow(visible, moved);
      if (bmscrlFindById(id, r) != 1) return 0;
    }
  }
  computeRange(*r);
  if (r->scrolling) xlSetScrollPos(r->visible, SB_VERT, 0);
  xlInvalidateWindow(r->visible);
  return 1;
}

Status16 bmscrlInvalidate(int16_t id) {
  ScrollCanvasRecord* r = nullptr;
  Status16 s = bmscrlFindById(id, r);
  if (s != 1) return s;
  xlInvalidateWindow(r->visible);
  return 1;
}

Status16 bmscrlDestroy(HWND parent, int16_t number) {
  ScrollCanvasRecord* r = nullptr;
  Status16 s = bmscrlFind(parent, number, r);
  if (s != 1) return s;
  // Handles and id are copied out because the record may be gone once the windows are being
  // destroyed.
  HWND visible = r->visible, canvas = r->canvas;
  int32_t id = r->id;
  // The record stays findable while the window goes, but no longer by its window.
  r->visible = HWND{};
  if (visible) xlDestroyWindow(visible);
  // Without a canvas the id was never assigned, so there is no map number to release.
  if (canvas) {
    int32_t released = 0;
    mapLinkIdRelease(id, released);
    s = canvasDestroy(canvas);
    if (s != 1) {
      // When the canvas cannot be destroyed, the record stays listed with its canvas handle, so a
      // later call can try again.
      if (bmscrlFind(parent, number, r) == 1) r->visible = HWND{};
      return s;
    }
  }
  // The deletion below acts on the list's current entry, so this lookup has to come right before
  // it, and the memory is freed after the entry is gone.
  s = bmscrlFind(parent, number, r);
  if (s != 1) return s;
  s = objListDeleteCurrent(kScrollCanvasList);
  if (s != 1) return s;
  xlFree(r);
  return 1;
}

Status16 bmscrlDestroyIfPresent(HWND parent, int16_t number) { return bmscrlDestroy(parent, number) == 1 ? 1 : 0; }

// Searches from the start after each removal, since the record just found no longer exists. A
// failed removal ends the loop; otherwise the same record would be found again without end.
Status16 bmscrlDestroyAll(HWND parent) {
  for (;;) {
    ScrollCanvasRecord* r = nullptr;
    Status16 s = findBy([&](const ScrollCanvasRecord& c) { return c.parent == parent; }, r);
    if (s == 0) return 1;
    if (s != 1) return s;
    s = bmscrlDestroy(parent, r->number);
    if (s != 1) return s;
  }
}

Status16 bmscrlGetId(HWND parent, int16_t number, int16_t& id) {
  ScrollCanvasRecord* r = nullptr;
  Status16 s = bmscrlFind(parent, number, r);
  if (s == 1) id = r->id;
  return s;
}

Status16 bmscrlExtent(HWND parent, RECT& rect) {
  rect = RECT{0, 0, 0, 0};
  if (objListFirst(kScrollCanvasList) != 1) return 1;
  for (;;) {
    auto* r = static_cast<ScrollCanvasRecord*>(objListCurrent(kScrollCanvasList));
    if (!r) break;
    // Entries with another marker are skipped, not reported as an error as the lookups do.
    if (r->marker == kScrollCanvasMarker && r->parent == parent) {
      rect.right = std::max(rect.right, r->rect.right);
      rect.bottom = std::max(rect.bottom, r->rect.bottom);
    }
    if (objListStep(kScrollCanvasList, 0) != 1) break;
  }
  return 1;
}

Status16 bmscrlExists(HWND parent, int16_t number) {
  ScrollCanvasRecord* r = nullptr;
  return bmscrlFind(parent, number, r);
}

Status16 bmscrlGetIdText(HWND parent, int16_t number, char* buffer, int16_t length) {
  ScrollCanvasRecord* r = nullptr;
  Status16 s = bmscrlFind(parent, number, r);
  if (s != 1) return s;
  // With no buffer or no room the call still returns 1, because the control was found.
  if (!buffer || length <= 0) return 1;
  int32_t mapNumber = 0;
  mapLinkIdNumber(r->id, mapNumber);
  char text[16];
  std::snprintf(text, sizeof text, "%d", mapNumber);
  // The length includes the terminator: 1234 in a buffer of 3 becomes "12".
  size_t n = std::min(std::strlen(text), static_cast<size_t>(length - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return 1;
}

Status16 bmscrlFitParent(HWND visible) {
  ScrollCanvasRecord* r = nullptr;
  Status16 s = bmscrlFindByWindow(visible, r);
  if (s != 1) return s;
  RECT placed{};
  xlGetChildRect(visible, placed);
  // Keeps the stored rectangle in step with the window, because bmscrlExtent measures from it.
  r->rect = placed;
  RECT client{};
  xlGetClientRect(visible, client);
  // The allowance comes off the visible window's own width: its client already lacks the bar.
  LONG width = placed.right - placed.left;
  // A visible width of 200 gives 183; one narrower than the allowance gives 0 and not a negative
  // width.
  RECT hidden{placed.left, placed.top, placed.left + std::max<LONG>(0, width - kScrollBarAllowance),
              placed.top + (r->scrolling ? kScrollCanvasHeight : client.bottom)};
  HWND canvas = r->canvas;
  if (canvas) xlMoveWindow(canvas, hidden);
  // Looked up again after the move; the range depends on the client height, which may have changed
  // with the window.
  if (bmscrlFindByWindow(visible, r) == 1) computeRange(*r);
  return 1;
}

// The subclass procedure shared by every control: its geometry follows moves and sizes, and
// the form keyboard rules hold: Enter or Tab in an edit field is an event and elsewhere presses
// the first default button, arrow keys move the focus (and a radio check) round a group,
// a first click into an edit field is a command, a right click an event.
#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr int kDefPushClass = 1, kRadioClass = 3, kEditClass = 7, kFirstFreeKeyClass = 7, kLastFreeKeyClass = 12;

HWND lastClicked;

ControlRecord* recordOf(ObjNode* n) { return n ? static_cast<ControlRecord*>(n->record) : nullptr; }
bool isGroupStart(ObjNode* n) { return (recordOf(n)->geometry->style & WS_GROUP) != 0; }

// Neighbours in list order, wrapping round.
ObjNode* nextOf(int16_t list, ObjNode* n) { return n->next ? n->next : objListHead(list); }
ObjNode* previousOf(int16_t list, ObjNode* n) { return n->previous ? n->previous : objListTail(list); }

ObjNode* nodeOf(int16_t list, const ControlRecord* r) {
  for (ObjNode* n = objListHead(list); n; n = n->next)
    if (n->record == r) return n;
  return nullptr;
}

// The first control of the group that n belongs to: the nearest WS_GROUP at or before it.
ObjNode* groupFirst(int16_t list, ObjNode* start) {
  ObjNode* n = start;
  do {
    if (isGroupStart(n)) return n;
    n = previousOf(list, n);
  } while (n != start);
  return start;
}

// The last control of the group that starts at n: the one before the next WS_GROUP.
ObjNode* groupLast(int16_t list, ObjNode* start) {
  ObjNode* n = start;
  for (;;) {
    ObjNode* next = nextOf(list, n);
    if (next == start) return start;
    if (isGroupStart(next)) return n;
    n = next;
  }
}

void moveFocus(const ControlRecord& from, ObjNode* to) {
  ControlRecord* target = recordOf(to);
  SetFocus(target->window);
  if (target->geometry->cls == kRadioClass) {
    SendMessage(from.window, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessage(target->window, BM_SETCHECK, BST_CHECKED, 0);
  }
}

bool keepsArrowKeys(const ControlRecord& r) {
  return r.geometry->cls >= kFirstFreeKeyClass && r.geometry->cls <= kLastFreeKeyClass;
}

void focusForward(const ControlRecord& r) {
  ObjNode* here = nodeOf(r.list, &r);
  if (!here || keepsArrowKeys(r)) return;
  ObjNode* to = nextOf(r.list, here);
  // Past the end of the group: round to its first control.
  if (isGroupStart(to)) to = groupFirst(r.list, here);
  moveFocus(r, to);
}

void focusBack(const ControlRecord& r) {
  ObjNode* here = nodeOf(r.list, &r);
  if (!here || keepsArrowKeys(r)) return;
  ObjNode* to = isGroupStart(here) ? groupLast(r.list, here) : previousOf(r.list, here);
  moveFocus(r, to);
}

void tabEnter(const ControlRecord& r) {
  if (r.geometry->cls == kEditClass) {
    dlgPostEvent(r.dialog, r.number, kActEnter);
    return;
  }
  for (ObjNode* n = objListHead(r.list); n; n = n->next) {
    ControlRecord* c = recordOf(n);
    if (c->geometry->cls == kDefPushClass) {
      xlPostMessage(r.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c->number), 1), 0);
      return;
    }
  }
}

void clicked(const ControlRecord& r) {
  if (r.window == lastClicked) return;
  lastClicked = r.window;
  if (r.geometry->cls == kEditClass)
    xlPostMessage(r.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(r.number), 1), 0);
}

// The control's window rectangle in dialog units (its place in the dialog's client area).
bool unitsRect(const ControlRecord& r, RECT& units) {
  RECT px;
  HFONT f;
  int16_t cw = 0, ch = 0;
  if (xlGetChildRect(r.window, px) != 1 || dlgGetFont(r.dialog, f, cw, ch) != 1 || cw <= 0 || ch <= 0) return false;
  pixelsToUnits(cw, ch, px, units);
  return true;
}
}  // namespace

LRESULT ctlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  int16_t list = 0;
  ControlRecord* r = nullptr;
  if (dlgControlListOfWindow(GetParent(hwnd), list) != 1 || ctlFindByWindow(hwnd, list, r) != 1 || !r->previous)
    return DefWindowProc(hwnd, msg, wParam, lParam);
  WNDPROC previous = r->previous;
  switch (msg) {
    case WM_MOVE: {
      RECT u;
      if (unitsRect(*r, u)) {
        ControlGeometry& g = *r->geometry;
        int32_t w = g.right - g.left, h = g.bottom - g.top;
        g.left = u.left;
        g.top = u.top;
        g.right = u.left + w;
        g.bottom = u.top + h;
      }
      iconCellFollowControl(r->dialog, r->number);
      break;
    }
    case WM_SIZE: {
      RECT u;
      if (wParam == SIZE_MINIMIZED) break;
      if (unitsRect(*r, u)) {
        ControlGeometry& g = *r->geometry;
        g.right = g.left + (u.right - u.left);
        g.bottom = g.top + (u.bottom - u.top);
      }
      iconCellFollowControl(r->dialog, r->number);
      break;
    }
    case WM_ERASEBKGND: {
      int32_t cell = 0;
      iconCellExists(r->dialog, r->number, cell);
      if (cell == 1) return 1;
      break;
    }
    case WM_CONTEXTMENU:
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_TAB || wParam == VK_RETURN) tabEnter(*r);
      else if (wParam == VK_LEFT || wParam == VK_UP) focusBack(*r);
      else if (wParam == VK_RIGHT || wParam == VK_DOWN) focusForward(*r);
      break;
    case WM_CHAR:
      if (wParam == VK_TAB || wParam == VK_RETURN) return 0;
      break;
    case WM_LBUTTONDOWN:
      clicked(*r);
      break;
    case WM_RBUTTONDOWN:
      dlgPostEvent(r->dialog, r->number, kActRightClick);
      break;
    default:
      break;
  }
  return CallWindowProc(previous, hwnd, msg, wParam, lParam);
}

void widgetsResetControls() { lastClicked = HWND{}; }

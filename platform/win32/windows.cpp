// Classes and windows: the tables, creation and destruction with their messages, the fixed
// non-client model (caption, frame, menu bar and scroll bars take fixed metrics, so window,
// client and adjusted rectangles always agree), placement, visibility, focus and activation.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/internal.h"

namespace win32 {

namespace {
// Positions and sizes are 16-bit quantities to the system; larger values are clamped.
int pos16(int v) { return std::clamp(v, -32768, 32767); }
// A negative size becomes 0 and 40000 becomes 32767, so a rectangle built as x + size16(width)
// can't have its right edge left of x.
int size16(int v) { return std::clamp(v, 0, 32767); }

// Class names compare without regard to case. A null name matches nothing, so looking up a null
// class fails like an unknown one.
bool sameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

// The index returned is what a window keeps in cls, so removing or reordering table entries would
// tie existing windows to the wrong class.
int findClass(const char* name) {
  auto& c = st().classes;
  for (size_t i = 0; i < c.size(); ++i)
    if (sameName(c[i].name, name)) return static_cast<int>(i);
  return -1;
}

LRESULT mdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The desktop and the system classes exist from the first call on.
void ensureDesktop() {
  State& s = st();
  // A non-empty window table marks the setup as done. The desktop is pushed before the classes are
  // registered, so a window lookup made after that point finds the table filled and does not start
  // the setup again.
  if (!s.windows.empty()) return;
  config();
  auto d = std::make_unique<Window>();
  // A handle's id is kFirstWindow plus the window's slot in the table, so the desktop must be the
  // first entry pushed.
  d->self = HWND(kFirstWindow);
  d->title = "";
  d->style = WS_VISIBLE;
  d->rect = RECT{0, 0, config().screenW, config().screenH};
  s.windows.push_back(std::move(d));
  WinClass mdi;
  mdi.name = "MDICLIENT";
  mdi.system = true;
  mdi.wc.lpfnWndProc = mdiClientProc;
  // A class background may be a system colour index plus one instead of a real brush; the added
  // one keeps colour 0 distinct from a null brush.
  mdi.wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
  s.classes.push_back(mdi);
  registerControlClasses();
}

void unlinkChild(Window& parent, HWND h) {
  auto& c = parent.children;
  c.erase(std::remove(c.begin(), c.end(), h), c.end());
}

// Places h in its parent's list: topmost windows stay in front of the others.
void placeInZOrder(Window& w, HWND after) {
  Window* p = win(w.parent);
  if (!p) return;
  // Unlinking first keeps the handle in the list just once. It also means a window placed after
  // itself is not found below and goes to the front of its band.
  unlinkChild(*p, w.self);
  auto& c = p->children;
  // The list runs from front to back. A topmost window may go to the very front; any other starts
  // at the first window that is not topmost. Raising B in [T1, T2, A, B], with T1 and T2 topmost,
  // gives [T1, T2, B, A].
  auto bandStart = c.begin();
  if (!(w.exStyle & WS_EX_TOPMOST))
    bandStart = std::find_if(c.begin(), c.end(), [](HWND h) {
      Window* x = win(h);
      return x && !(x->exStyle & WS_EX_TOPMOST);
    });
  if (after == HWND_BOTTOM) {
    c.push_back(w.self);
    return;
  }
  // The special values are not siblings to search for. A real handle missing from this parent's
  // list falls through to the front of the band.
  if (after && after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    auto it = std::find(c.begin(), c.end(), after);
    if (it != c.end()) {
      c.insert(it + 1, w.self);
      return;
    }
  }
  c.insert(bandStart, w.self);
}

// Creation sends WM_SIZE before WM_MOVE; a later placement sends WM_MOVE first.
void sendSizeAndMove(Window& w, bool size, bool move, bool sizeFirst = false) {
  HWND h = w.self;
  // Both senders look the window up again by handle, because the handler of the first message may
  // destroy it. They also read the rectangle at sending time, so the second message reports any
  // change the first handler made.
  auto sendMove = [h] {
    Window* x = win(h);
    if (!x) return;
    RECT ci = clientInWindow(*x);
    // WM_MOVE carries the client area's corner, not the window's. With insets of 4 and 23, a
    // window at 100,50 reports 104,73. The WORD casts keep a negative coordinate as its low 16
    // bits.
    SendMessage(h, WM_MOVE, 0,
                MAKELPARAM(static_cast<WORD>(x->rect.left + ci.left), static_cast<WORD>(x->rect.top + ci.top)));
  };
  auto sendSize = [h] {
    Window* x = win(h);
    if (!x) return;
    RECT ci = clientInWindow(*x);
    SendMessage(h, WM_SIZE, static_cast<WPARAM>(x->sizeState),
                MAKELPARAM(static_cast<WORD>(ci.right - ci.left), static_cast<WORD>(ci.bottom - ci.top)));
  };
  if (sizeFirst && size) sendSize();
  if (move) sendMove();
  if (!sizeFirst && size) sendSize();
}

// Moves and sizes a window (parent coordinates), sending WM_MOVE and WM_SIZE for what changed.
void place(Window& w, RECT r, bool repaint) {
  RECT old = w.rect;
  // The new rectangle is stored before any message goes out, so handlers that ask for the geometry
  // already see the result.
  w.rect = r;
  bool moved = old.left != r.left || old.top != r.top;
  // Sizes are compared as widths and heights, not as edges, so a pure move does not also count as
  // a resize.
  bool sized = (old.right - old.left) != (r.right - r.left) || (old.bottom - old.top) != (r.bottom - r.top);
  HWND h = w.self;
  HWND parent = w.parent;
  if (repaint && (moved || sized)) {
    InvalidateRect(h, nullptr, TRUE);
    // The parent has to repaint the area the window uncovered; the desktop is left out.
    if (Window* p = win(parent); p && p != &desktop()) InvalidateRect(parent, nullptr, TRUE);
  }
  if (moved || sized) sendSizeAndMove(w, sized, moved);
}

// Tears down a window and its children depth first. A parent P with child C gets WM_DESTROY for P,
// then WM_DESTROY and WM_NCDESTROY for C, then WM_NCDESTROY for P. The window is looked up again
// after each message because a handler may have removed it.
void destroyTree(HWND h) {
  Window* w = win(h);
  if (!w) return;
  SendMessage(h, WM_DESTROY, 0, 0);
  w = win(h);
  if (!w) return;
  // The loop works on a copy, since each destroyed child unlinks itself from the parent's own
  // list.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    // With this mark set, a DestroyWindow call for the child from one of its handlers returns at
    // once instead of starting a second teardown.
    if (Window* kw = win(k)) kw->destroying = true;
    destroyTree(k);
  }
  SendMessage(h, WM_NCDESTROY, 0, 0);
  w = win(h);
  if (!w) return;
  // Cleanup waits until the last message is sent, as handlers may still post messages, start
  // timers or draw until then.
  removeMessagesOf(h);
  killTimersOf(h);
  dropWindowSurface(h);
  State& s = st();
  if (s.focus == h) s.focus = nullptr;
  if (s.active == h) s.active = nullptr;
  if (s.capture == h) s.capture = nullptr;
  if (Window* p = win(w->parent)) {
    unlinkChild(*p, h);
    if (p->mdiActive == h) p->mdiActive = nullptr;
  }
  // The slot is emptied but stays in the table. Erasing it would shift later windows away from
  // their handles, while an empty slot makes a stale handle resolve to null.
  s.windows[static_cast<size_t>(h.id - kFirstWindow)].reset();
}

// After the active window went away: the owner, else the front visible enabled top-level window.
void activateNext(HWND owner) {
  if (Window* o = win(owner); o && effectivelyVisible(*o) && effectivelyEnabled(*o)) {
    SetActiveWindow(owner);
    return;
  }
  // Activation reorders this very list, so the loop must return right after it. If no window
  // qualifies, the active window stays as the caller left it, which is null in both callers.
  for (HWND t : desktop().children) {
    Window* w = win(t);
    if (w && effectivelyVisible(*w) && effectivelyEnabled(*w)) {
      SetActiveWindow(t);
      return;
    }
  }
}

LRESULT mdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = win(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_MDIGETACTIVE: return static_cast<LRESULT>(w->mdiActive.id);
    case WM_MDIDESTROY: DestroyWindow(HWND(static_cast<int32_t>(wParam))); return 0;
    case WM_MDIACTIVATE: {
      HWND child(static_cast<int32_t>(wParam));
      // Only a direct child of this client can become the active one; other handles are ignored,
      // but the message still counts as handled.
      if (Window* c = win(child); c && c->parent == hwnd) {
        w->mdiActive = child;
        placeInZOrder(*c, HWND_TOP);
        SetFocus(child);
      }
      return 0;
    }
    case WM_SETFOCUS:
      // The client passes focus on to its active child. destroyTree clears mdiActive when that
      // child goes, so the client then keeps the focus itself.
      if (win(w->mdiActive)) SetFocus(w->mdiActive);
      return 0;
    case 0x0227: recordMdi("cascade"); return TRUE;  // WM_MDICASCADE
    case 0x0226: recordMdi("tile"); return TRUE;     // WM_MDITILE
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}
}  // namespace

// Turns a handle into its window, or null if it is out of range or destroyed. The pointer holds
// while the table grows, because the table owns each window separately, but not once the window is
// destroyed. Since a message handler can do that, callers look the handle up again after sending.
Window* win(HWND h) {
  State& s = st();
  if (s.windows.empty()) ensureDesktop();
  // Subtracting in 64 bits keeps an extreme handle value from overflowing before the range check.
  int64_t i = static_cast<int64_t>(h.id) - kFirstWindow;
  if (i < 0 || i >= static_cast<int64_t>(s.windows.size())) return nullptr;
  return s.windows[static_cast<size_t>(i)].get();
}

Window& desktop() {
  ensureDesktop();
  return *st().windows[0];
}

// Owned windows and popups count as top-level too, because CreateWindowEx gives every window
// without WS_CHILD the desktop as parent.
bool isTopLevel(const Window& w) { return w.parent == desktop().self; }

RECT ncInsets(DWORD style, bool menu) {
  RECT r;
  int fx = 0, fy = 0;
  // Only one kind of frame applies, the thick one first. WS_CAPTION contains the WS_DLGFRAME bit,
  // so a captioned window without a thick frame takes the dialog frame's metrics.
  if (style & WS_THICKFRAME) {
    fx = metric(SM_CXFRAME);
    fy = metric(SM_CYFRAME);
  } else if (style & WS_DLGFRAME) {
    fx = metric(SM_CXDLGFRAME);
    fy = metric(SM_CYDLGFRAME);
  } else if (style & WS_BORDER) {
    fx = metric(SM_CXBORDER);
    fy = metric(SM_CYBORDER);
  }
  r.left = r.right = fx;
  r.top = r.bottom = fy;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so testing for any bit would give
  // a caption to a window that has just a border.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += metric(SM_CYCAPTION);
  if (menu) r.top += metric(SM_CYMENU);
  return r;
}

// Gives the client area relative to the window's own top left corner. With a frame of 4 and a
// caption of 19, a 200 by 100 window without menu or scroll bars yields {4, 23, 196, 96}.
RECT clientInWindow(const Window& w) {
  if (&w == &desktop()) return RECT{0, 0, w.rect.right, w.rect.bottom};
  // The menu is left out here and added by its actual number of rows, as ncInsets can account for
  // a single row only.
  RECT in = ncInsets(w.style, false);
  in.top += menuRows(w) * metric(SM_CYMENU);
  int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  RECT c{in.left, in.top, width - in.right, height - in.bottom};
  if (w.style & WS_VSCROLL) c.right -= metric(SM_CXVSCROLL);
  if (w.style & WS_HSCROLL) c.bottom -= metric(SM_CYHSCROLL);
  // A window smaller than its frame gets an empty client area, not a negative one: at width 5 with
  // a frame of 4, left is 4 and right would be 1, so right becomes 4.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

// Finds the screen position by climbing to the desktop, taking turns with clientOrigin, because a
// window's rectangle is relative to its parent's client area. In a top-level window at 100,50 with
// insets 4 and 23, a child at 10,10 has its origin at 114,83.
POINT windowOrigin(const Window& w) {
  if (&w == &desktop()) return POINT{0, 0};
  Window* p = win(w.parent);
  POINT o = p ? clientOrigin(*p) : POINT{};
  return POINT{o.x + w.rect.left, o.y + w.rect.top};
}

POINT clientOrigin(const Window& w) {
  POINT o = windowOrigin(w);
  RECT c = clientInWindow(w);
  return POINT{o.x + c.left, o.y + c.top};
}

// Climbs by parent, not by owner, so an owned popup is its own root. The desktop returns itself
// and an invalid handle gives a null one.
HWND rootOf(HWND h) {
  Window* w = win(h);
  while (w && !isTopLevel(*w) && w != &desktop()) w = win(w->parent);
  return w ? w->self : HWND{};
}

// A window counts as inside itself, which lets callers test "this window or a descendant" in one
// call.
bool isInside(HWND ancestor, HWND h) {
  for (Window* w = win(h); w; w = win(w->parent)) {
    if (w->self == ancestor) return true;
    if (w == &desktop()) break;
  }
  return false;
}

// A disabled ancestor disables the whole branch, whatever the window's own bit says. The desktop's
// style is not consulted.
bool effectivelyEnabled(const Window& w) {
  for (const Window* x = &w; x && x != &desktop(); x = win(x->parent))
    if (x->style & WS_DISABLED) return false;
  return true;
}

bool effectivelyVisible(const Window& w) {
  for (const Window* x = &w; x && x != &desktop(); x = win(x->parent))
    if (!(x->style & WS_VISIBLE)) return false;
  return true;
}

// Finds the deepest visible window at p, given in h's client coordinates. Children are tried front
// to back, so the first hit is the one on top. Disabled children are not skipped.
HWND childAt(HWND h, POINT p) {
  Window* w = win(h);
  if (!w) return h;
  for (HWND k : w->children) {
    Window* c = win(k);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    if (p.x >= c->rect.left && p.x < c->rect.right && p.y >= c->rect.top && p.y < c->rect.bottom) {
      RECT ci = clientInWindow(*c);
      // The point is converted to the child's client coordinates: for a child at 10,10 with insets
      // 4 and 23, the point 20,40 becomes 6,7. A point on the frame or scroll bars belongs to the
      // child itself; only a point in its client area goes deeper.
      POINT q{p.x - c->rect.left - ci.left, p.y - c->rect.top - ci.top};
      if (q.x < 0 || q.y < 0 || q.x >= ci.right - ci.left || q.y >= ci.bottom - ci.top) return k;
      return childAt(k, q);
    }
  }
  return h;
}

}  // namespace win32

using namespace win32;

ATOM RegisterClass(const WNDCLASS* wc) {
  ensureDesktop();
  if (failed("RegisterClass")) return 0;
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) {
    setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (findClass(wc->lpszClassName) >= 0) {
    setError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  WinClass c;
  // The names are copied into the table so that the caller may free its strings, and the caller's
  // pointers are dropped below. A menu given as an integer resource stays in the pointer field, as
  // there is no string to copy.
  c.name = wc->lpszClassName;
  c.wc = *wc;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c.menuName = wc->lpszMenuName;
  c.wc.lpszClassName = nullptr;
  c.wc.lpszMenuName = c.menuName.empty() ? wc->lpszMenuName : nullptr;
  st().classes.push_back(c);
  // The atom follows from the new table size, system classes included: the twelfth entry gets
  // 0xC00C. Zero is left to mean failure.
  return static_cast<ATOM>(0xC000 + st().classes.size());
}

BOOL GetClassInfo(HINSTANCE, const char* name, WNDCLASS* wc) {
  ensureDesktop();
  int i = findClass(name);
  if (i < 0) {
    setError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  WinClass& c = st().classes[static_cast<size_t>(i)];
  if (wc) {
    *wc = c.wc;
    // These pointers were cleared at registration and now refer to the table's own strings, which
    // the caller must not free. A null wc simply asks whether the class exists.
    wc->lpszClassName = c.name.c_str();
    if (!c.menuName.empty()) wc->lpszMenuName = c.menuName.c_str();
  }
  return TRUE;
}

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menuOrId,
                        instance, param);
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                    int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param) {
  ensureDesktop();
  State& s = st();
  if (failed("CreateWindowEx")) return nullptr;
  int cls = findClass(className);
  if (cls < 0) {
    setError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // The window stays outside the table until its arguments are checked, so the early returns below
  // free it and leave nothing to undo.
  auto w = std::make_unique<Window>();
  w->cls = cls;
  w->title = title ? title : "";
  w->exStyle = exStyle;
  // For a child, the menu argument is its control id and a valid parent is required. For other
  // windows the parent argument names an owner, raised to its top-level window, while the actual
  // parent is the desktop.
  if (style & WS_CHILD) {
    if (!win(parent)) {
      setError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    w->parent = parent;
    w->id = menuOrId.id;
  } else {
    if (parent && !win(parent)) {
      setError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    w->owner = parent ? rootOf(parent) : HWND{};
    w->parent = desktop().self;
    w->menu = menuOrId;
    // An overlapped window always has a caption.
    if (!(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  }
  w->style = style;
  bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  const RECT& d = config().defaultWindow;
  // The default marker in x decides for y as well, and the one in width for height; the second
  // value is then ignored. Children and popups get 0 instead of the configured rectangle.
  if (x == CW_USEDEFAULT) {
    x = overlapped ? d.left : 0;
    y = overlapped ? d.top : 0;
  }
  if (width == CW_USEDEFAULT) {
    width = overlapped ? d.right - d.left : 0;
    height = overlapped ? d.bottom - d.top : 0;
  }
  x = pos16(x);
  y = pos16(y);
  w->rect = RECT{x, y, x + size16(width), y + size16(height)};
  w->restore = w->rect;
  // The procedure is copied from the class, so replacing it later through SetWindowLong affects
  // this window alone.
  w->proc = s.classes[static_cast<size_t>(cls)].wc.lpfnWndProc;
  // The table size is the slot the window is about to take, so nothing may be added between this
  // line and the push below.
  HWND h(static_cast<int32_t>(kFirstWindow + s.windows.size()));
  w->self = h;
  // Moving the owning pointer into the table does not move the window, so this reference remains
  // valid.
  Window& ref = *w;
  s.windows.push_back(std::move(w));
  // The window is linked to its parent before WM_CREATE, so the handler can already use its
  // handle, find its parent and create children.
  placeInZOrder(ref, HWND_TOP);

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menuOrId;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // A handler refuses creation by returning -1. It may also destroy the window and return
  // something else, which the lookup after this block catches.
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  Window* made = win(h);
  if (!made) return nullptr;
  sendSizeAndMove(*made, true, true, true);
  made = win(h);
  if (!made) return nullptr;
  // The stored style is tested, not the argument, because the handlers may have shown or hidden
  // the window meanwhile.
  if (made->style & WS_VISIBLE) {
    SendMessage(h, WM_SHOWWINDOW, TRUE, 0);
    InvalidateRect(h, nullptr, TRUE);
    if (win(h) && isTopLevel(*win(h))) SetActiveWindow(h);
  }
  return win(h) ? h : HWND{};
}

HWND CreateMDIWindow(const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND client, HINSTANCE instance, LPARAM param) {
  if (failed("CreateMDIWindow")) return nullptr;
  Window* c = win(client);
  // The class check ensures that the WM_MDIACTIVATE sent below reaches a procedure that
  // understands it; a window without a class is refused first, since its index can't be used.
  if (!c || c->cls < 0 || st().classes[static_cast<size_t>(c->cls)].name != "MDICLIENT") {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Filled before the defaults are replaced, so the child sees the caller's original values,
  // CW_USEDEFAULT included. It lives on this stack frame, so a WM_CREATE handler must copy what it
  // wants to keep.
  MDICREATESTRUCT mcs;
  mcs.szClass = className;
  mcs.szTitle = title;
  mcs.hOwner = instance;
  mcs.x = x;
  mcs.y = y;
  mcs.cx = width;
  mcs.cy = height;
  mcs.style = style;
  mcs.lParam = param;
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    RECT r;
    GetClientRect(client, &r);
    // A default size is three quarters of the client area: 800 by 600 gives 600 by 450.
    width = r.right * 3 / 4;
    height = r.bottom * 3 / 4;
  }
  DWORD full = style | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
               WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
  HWND h = CreateWindowEx(WS_EX_MDICHILD, className, title, full, x, y, width, height, client,
                          nullptr, instance, &mcs);
  // Activation goes through the client's procedure, which records the child, raises it and gives
  // it the focus.
  if (h) SendMessage(client, WM_MDIACTIVATE, static_cast<WPARAM>(h.id), 0);
  return h;
}

BOOL DestroyWindow(HWND hwnd) {
  if (failed("DestroyWindow")) return FALSE;
  Window* w = win(hwnd);
  if (!w || w == &desktop()) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A repeated call during the teardown, for instance from a WM_DESTROY handler, succeeds without
  // doing anything.
  if (w->destroying) return TRUE;
  w->destroying = true;
  State& s = st();
  // Owned windows go first, then the window with its children.
  for (size_t i = 0; i < s.windows.size(); ++i) {
    Window* o = s.windows[i].get();
    if (o && o->owner == hwnd && !o->destroying) DestroyWindow(o->self);
  }
  // These values are read now because destroyTree clears the active window and frees the object w
  // points to.
  bool wasActive = s.active == hwnd;
  HWND owner = w->owner;
  HWND parent = w->parent;
  if (s.focus && isInside(hwnd, s.focus)) {
    HWND f = s.focus;
    // Focus is cleared before WM_KILLFOCUS, so a handler asking for the focus no longer gets the
    // dying window. A focused descendant is covered too.
    s.focus = nullptr;
    SendMessage(f, WM_KILLFOCUS, 0, 0);
  }
  if (s.capture && isInside(hwnd, s.capture)) s.capture = nullptr;
  if (Window* p = win(parent); p && p != &desktop() && (w->style & WS_VISIBLE))
    InvalidateRect(parent, nullptr, TRUE);
  destroyTree(hwnd);
  if (wasActive) {
    s.active = nullptr;
    activateNext(owner);
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return win(hwnd) != nullptr; }

HWND GetParent(HWND hwnd) {
  if (failed("GetParent")) return nullptr;
  Window* w = win(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A top-level window reports its owner and not the desktop. With no owner the result is null
  // without an error being set.
  if (w->style & WS_CHILD) return w->parent;
  return w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = win(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  switch (relation) {
    case GW_OWNER: return w->owner;
    // The first child is the frontmost, and GW_HWNDNEXT steps towards the back; reaching the end
    // gives null without an error.
    case GW_CHILD: return w->children.empty() ? HWND{} : w->children.front();
    case GW_HWNDNEXT: {
      Window* p = win(w->parent);
      if (!p) return nullptr;
      auto it = std::find(p->children.begin(), p->children.end(), hwnd);
      if (it == p->children.end() || ++it == p->children.end()) return nullptr;
      return *it;
    }
    default: setError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetDesktopWindow() { return desktop().self; }

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = win(dialog);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Only direct children are searched. If several share an id, the frontmost wins, so the answer
  // can change with the z-order.
  for (HWND k : w->children)
    if (Window* c = win(k); c && c->id == id) return k;
  setError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
  Window* w = win(hwnd);
  if (!w || w == &desktop() || !buffer || size <= 0) {
    setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const std::string& n = st().classes[static_cast<size_t>(w->cls)].name;
  // One byte is kept for the terminator: "MDICLIENT" with a size of 4 gives "MDI" and returns 3.
  size_t k = std::min(n.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, n.data(), k);
  buffer[k] = '\0';
  return static_cast<int>(k);
}

BOOL SetWindowText(HWND hwnd, const char* text) {
  if (failed("SetWindowText")) return FALSE;
  if (!win(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The text goes through WM_SETTEXT so that the window's own procedure can handle it, and a null
  // text arrives as an empty string.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
  if (!win(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!buffer || size <= 0) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (failed("MoveWindow")) return FALSE;
  Window* w = win(hwnd);
  if (!w || w == &desktop()) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  x = pos16(x);
  y = pos16(y);
  place(*w, RECT{x, y, x + size16(width), y + size16(height)}, repaint != FALSE);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (failed("SetWindowPos")) return FALSE;
  Window* w = win(hwnd);
  if (!w || w == &desktop()) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!(flags & SWP_NOZORDER)) {
    // The topmost bit must change before the placement, because placeInZOrder reads it to choose
    // the band.
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    placeInZOrder(*w, insertAfter);
  }
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    // The far edges shift by the distance moved before left and top are overwritten. Moving
    // 10..110 to x = 30 adds 20 to the right edge and gives 30..130, the same width.
    r.right += pos16(x) - r.left;
    r.bottom += pos16(y) - r.top;
    r.left = pos16(x);
    r.top = pos16(y);
  }
  if (!(flags & SWP_NOSIZE)) {
    // The size is measured from the new corner, so this step has to follow the move.
    r.right = r.left + size16(cx);
    r.bottom = r.top + size16(cy);
  }
  place(*w, r, true);
  // SW_SHOWNA shows without activating, which leaves that decision to the SWP_NOACTIVATE test
  // below. Each step checks the handle again, since the messages before it may have destroyed the
  // window.
  if ((flags & SWP_SHOWWINDOW) && win(hwnd)) ShowWindow(hwnd, SW_SHOWNA);
  if ((flags & SWP_HIDEWINDOW) && win(hwnd)) ShowWindow(hwnd, SW_HIDE);
  if ((flags & SWP_FRAMECHANGED) && win(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
  if (!(flags & SWP_NOACTIVATE) && win(hwnd) && isTopLevel(*win(hwnd)) &&
      (win(hwnd)->style & WS_VISIBLE))
    SetActiveWindow(hwnd);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (failed("GetWindowRect")) return FALSE;
  Window* w = win(hwnd);
  if (!w || !rect) {
    setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  POINT o = windowOrigin(*w);
  *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (failed("GetClientRect")) return FALSE;
  Window* w = win(hwnd);
  if (!w || !rect) {
    setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT c = clientInWindow(*w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  if (failed("AdjustWindowRect")) return FALSE;
  if (!rect) {
    setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reverses clientInWindow for a window with at most one menu row and no scroll bars. With a
  // frame of 4 and a caption of 19, {0, 0, 192, 73} becomes {-4, -23, 196, 77}, a window of 200 by
  // 100.
  RECT in = ncInsets(style, menu != FALSE);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  if (failed("ScreenToClient")) return FALSE;
  Window* w = win(hwnd);
  if (!w || !point) {
    setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  POINT o = clientOrigin(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  if (failed("ClientToScreen")) return FALSE;
  Window* w = win(hwnd);
  if (!w || !point) {
    setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  POINT o = clientOrigin(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = win(hwnd);
  if (!w || w == &desktop()) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The result tells whether the window was visible before, not whether the call succeeded.
  BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  if (command == SW_HIDE) {
    if (!was) return FALSE;
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (Window* x = win(hwnd)) x->style &= ~WS_VISIBLE;
    State& s = st();
    if (s.focus && isInside(hwnd, s.focus)) SetFocus(nullptr);
    if (s.active == hwnd) {
      // The visible bit is already cleared here, so activateNext does not pick the window being
      // hidden.
      s.active = nullptr;
      activateNext(win(hwnd) ? win(hwnd)->owner : HWND{});
    }
    if (Window* x = win(hwnd); x && !isTopLevel(*x)) InvalidateRect(x->parent, nullptr, TRUE);
    return was;
  }
  // Commands not listed below, such as SW_SHOWNA, keep the current size state.
  int state = w->sizeState;
  if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE)
    state = static_cast<int>(SIZE_MINIMIZED);
  else if (command == SW_MAXIMIZE)
    state = static_cast<int>(SIZE_MAXIMIZED);
  else if (command == SW_RESTORE || command == SW_SHOWNORMAL)
    state = static_cast<int>(SIZE_RESTORED);
  if (!was) {
    w->style |= WS_VISIBLE;
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  w = win(hwnd);
  if (w && state != w->sizeState) {
    // The normal rectangle is saved only when leaving the restored state. A window that is
    // maximized, then minimized, therefore still returns to its normal place and not to the
    // maximized one.
    if (w->sizeState == static_cast<int>(SIZE_RESTORED)) w->restore = w->rect;
    w->sizeState = state;
    RECT r = w->restore;
    if (state == static_cast<int>(SIZE_MINIMIZED)) {
      r = RECT{w->rect.left, w->rect.top, w->rect.left + metric(SM_CXMIN), w->rect.top + metric(SM_CYMIN)};
    } else if (state == static_cast<int>(SIZE_MAXIMIZED)) {
      Window* p = win(w->parent);
      RECT pc = p ? clientInWindow(*p) : RECT{};
      RECT in = ncInsets(w->style, false);
      in.top += menuRows(*w) * metric(SM_CYMENU);
      // The frame, caption and menu extend beyond the parent's client area so that the window's
      // own interior fills it. With insets of 4 and 23 in an 800 by 600 parent, the rectangle is
      // {-4, -23, 804, 604}.
      r = RECT{-in.left, -in.top, pc.right - pc.left + in.right, pc.bottom - pc.top + in.bottom};
    }
    w->rect = r;
    InvalidateRect(hwnd, nullptr, TRUE);
    sendSizeAndMove(*w, true, true);
  }
  w = win(hwnd);
  bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                  command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  if (w && activate && isTopLevel(*w)) SetActiveWindow(hwnd);
  return was;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = win(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The return value is the earlier disabled state, so FALSE also comes back for a window that was
  // enabled.
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    w->style |= WS_DISABLED;
    State& s = st();
    // A disabled window may keep neither focus nor capture, even through a descendant, so both are
    // taken away before WM_ENABLE is sent.
    if (s.focus && isInside(hwnd, s.focus)) SetFocus(nullptr);
    if (s.capture && isInside(hwnd, s.capture)) s.capture = nullptr;
    SendMessage(hwnd, WM_ENABLE, FALSE, 0);
  }
  if (win(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = win(hwnd);
  // Looks at the window's own bit only; effectivelyEnabled also takes the ancestors into account.
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
  State& s = st();
  HWND old = s.focus;
  if (!hwnd) {
    s.focus = nullptr;
    if (win(old)) SendMessage(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  if (!win(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND root = rootOf(hwnd);
  // Focus can't rest outside the active window, so its root is activated first. That may itself
  // move the focus or destroy windows, hence the fresh read of old and the new check of hwnd.
  if (s.active != root) {
    SetActiveWindow(root);
    old = s.focus;
    if (!win(hwnd)) return old;
  }
  if (old == hwnd) return old;
  s.focus = hwnd;
  if (win(old)) SendMessage(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd.id), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed the window, and then
  // WM_SETFOCUS would be false news. Each message carries the other window's handle.
  if (win(hwnd) && s.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, static_cast<WPARAM>(old.id), 0);
  return old;
}

HWND GetFocus() { return st().focus; }
HWND GetActiveWindow() { return st().active; }

HWND SetActiveWindow(HWND hwnd) {
  State& s = st();
  HWND old = s.active;
  HWND root = rootOf(hwnd);
  Window* w = win(root);
  if (!w || w == &desktop()) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A window that is already active gets no messages and is not raised again.
  if (old == root) return old;
  // This is set before any message or focus change, so a nested SetFocus inside this window finds
  // its root active and does not activate it again.
  s.active = root;
  placeInZOrder(*w, HWND_TOP);
  if (win(old))
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(root.id));
  // The deactivation handler may have destroyed the new window or activated another; going on
  // would announce an activation that no longer holds.
  if (!win(root) || s.active != root) return old;
  // The high word tells whether the window is minimized, since SIZE_MINIMIZED is 1.
  SendMessage(root, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, w->sizeState == 1), static_cast<LPARAM>(old.id));
  // A window that did not place the focus itself gets it.
  if (win(root) && s.active == root && !(s.focus && isInside(root, s.focus))) SetFocus(root);
  // On a palette device the window coming to the front may realize its palette.
  if (win(root) && s.active == root && config().palette) SendMessage(root, WM_QUERYNEWPALETTE, 0, 0);
  return old;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (failed("SetForegroundWindow")) return FALSE;
  if (!win(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SetActiveWindow(hwnd);
  return TRUE;
}

HWND SetCapture(HWND hwnd) {
  HWND old = st().capture;
  // An invalid handle releases the capture instead of reporting an error.
  st().capture = win(hwnd) ? hwnd : HWND{};
  return old;
}

BOOL ReleaseCapture() {
  st().capture = nullptr;
  return TRUE;
}

namespace {
// A scroll-bar control asked to redraw paints its thumb where its range and position now put it.
void redrawBar(HWND hwnd, int bar, BOOL redraw) {
  // Bars built into a window's frame are not redrawn here; only controls are, and UpdateWindow
  // makes them paint now rather than when the queue next runs dry.
  if (!redraw || bar != SB_CTL) return;
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
}
}  // namespace

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (failed("SetScrollRange")) return FALSE;
  Window* w = win(hwnd);
  if (!w || bar < SB_HORZ || bar > SB_CTL) {
    setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ScrollInfo& si = w->scroll[static_cast<size_t>(bar)];
  si.min = minPos;
  si.max = maxPos;
  // A range may be given backwards, but std::clamp needs its low bound first, so the ends are
  // sorted. With a range of 100 to 10, a position of 120 becomes 100.
  si.pos = std::clamp(si.pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
  si.used = true;
  redrawBar(hwnd, bar, redraw);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (failed("SetScrollPos")) return 0;
  Window* w = win(hwnd);
  if (!w || bar < SB_HORZ || bar > SB_CTL) {
    setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  ScrollInfo& si = w->scroll[static_cast<size_t>(bar)];
  int old = si.pos;
  // The position is held to the current range, so the range should be set first: with 0 to 50,
  // asking for 70 stores 50. The old position is returned, and 0 can also mean failure.
  si.pos = std::clamp(pos, std::min(si.min, si.max), std::max(si.min, si.max));
  si.used = true;
  redrawBar(hwnd, bar, redraw);
  return old;
}

LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
  if (failed("SetWindowLong")) return 0;
  Window* w = win(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Replacing the window procedure is the one change supported, and a null procedure is refused
  // because messages would have nowhere to go.
  if (index != GWL_WNDPROC || !value) {
    setError(ERROR_INVALID_INDEX);
    return 0;
  }
  WNDPROC old = w->proc;
  w->proc = reinterpret_cast<WNDPROC>(value);
  // The caller needs the old procedure to pass on messages it does not handle, which it does
  // through CallWindowProc.
  return reinterpret_cast<LONG_PTR>(old);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

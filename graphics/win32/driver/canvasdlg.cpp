// Graphics frames (see frames.h): the records of list 13, the window classes of frames and
// their canvases, ids, the Pan/Zoom menu, the "Always On &Top" item and the active frame.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/win32/driver/forwarders.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/drawstatus.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/palette.h"
#include "graphics/win32/driver/placement.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/settings.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/widgets/mdiframe.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/session.h"

namespace {
constexpr const char* kSource = "graphics\\win32\\driver\\canvasdlg";
constexpr const char* kFrameClass = "CanvasDialogClass";
constexpr const char* kCanvasClass = "CanvasClass";
constexpr int kFrameMenu = 102;
constexpr int32_t kMenuDomain = 3;
constexpr int16_t kStatusChild = 2;
constexpr int16_t kStatusPoints = 10;
// Ids run from 0 to kFrameMaxId inclusive, hence the one more; frameNextId uses this count to stop
// after one full round.
constexpr int16_t kIds = kFrameMaxId + 1;

struct MenuItem {
  int16_t id;
  const char* text;
};
// The part after the tab is only the shortcut shown at the right of the item; the text itself does
// not make the key work.
constexpr MenuItem kPanZoomItems[] = {
    {kFrameCmdCreate, "&Create\tCtrl+w"},        {kFrameCmdPan, "&Pan\tCtrl+a"},
    {kFrameCmdZoomIn, "Zoom &In\tCtrl+v"},       {kFrameCmdZoomOut, "Zoom &out\tCtrl+x"},
    {kFrameCmdZoomInCenter, "Zoom I&n Center\tCtrl+i"}, {kFrameCmdZoomOutCenter, "Zoom O&ut Center\tCtrl+o"},
    {kFrameCmdExtent, "&Extent\tCtrl+e"},        {kFrameCmdGetExtent, "&Get Extent\tCtrl+g"},
    {kFrameCmdFullview, "&Fullview\tCtrl+f"},    {kFrameCmdScale, "&Scale 1:1\tCtrl+t"},
    {kFrameCmdRedisplay, "&Redisplay\tCtrl+r"},  {kFrameCmdQuit, "&Quit\tCtrl+d"},
};
// The items a frame always offers: a new view, the extent question and closing it.
constexpr int16_t kAlwaysEnabled[] = {kFrameCmdCreate, kFrameCmdGetExtent, kFrameCmdQuit};

// State shared by all frames. lastId starts at -1 so that the first id given is 0, onTop is a
// request used up by the next frameCreate, and sizeMove is nonzero while the user drags a border
// or the title.
struct FrameState {
  int16_t lastId = -1;
  HWND active{};
  int32_t onTop = 0;
  int32_t sizeMove = 0;
  HWND destroying{};  // the frame that frameDestroy is destroying
} F;

template <class Match>
Status16 findBy(Match match, FrameRecord*& out) {
  return objFindRecord<FrameRecord>(kFrameList, kFrameMarker, match, out);
}

// Every frame record of list 13, head first: a copy, so that the caller may change the list.
std::vector<FrameRecord> allFrames() {
  std::vector<FrameRecord> out;
  if (objListFirst(kFrameList) != 1) return out;
  for (;;) {
    auto* r = static_cast<FrameRecord*>(objListCurrent(kFrameList));
    if (!r) break;
    out.push_back(*r);
    if (objListStep(kFrameList, 0) != 1) break;
  }
  return out;
}

// The buffer gets 256 blanks of room because a translation may be longer than its source, and n
// gives the length to keep. "&Quit\tCtrl+d" has 12 characters, so the buffer has 268; a negative n
// yields an empty string and a larger one is cut to the buffer.
std::string translated(const char* text) {
  std::string s(text);
  s.resize(s.size() + 256, ' ');
  int32_t n = static_cast<int32_t>(std::strlen(text));
  I18NSUB(Text(s.data(), s.size()), n);
  if (n < 0) n = 0;
  s.resize(std::min(static_cast<size_t>(n), s.size()));
  return s;
}

bool runningGavedit() {
  char name[64] = {};
  meswhoC(name, sizeof name);
  return std::strcmp(name, "GAVEDIT") == 0;
}

HBRUSH canvasBackground() { return HBRUSH(GetStockObject(sysGetCanvasBlack() ? BLACK_BRUSH : WHITE_BRUSH).id); }

// A class that already exists is left as it is, including its background brush, so the canvas
// colour that counts is the one set at the first registration. The line argument only goes into
// the error report.
Status16 registerOnce(const char* name, UINT style, HICON icon, const char* menu, int16_t line) {
  HINSTANCE self = GetModuleHandle(nullptr);
  WNDCLASS wc;
  if (GetClassInfo(self, name, &wc)) return 1;
  wc = WNDCLASS{};
  wc.style = style;
  wc.lpfnWndProc = frameWndProc;
  wc.hInstance = self;
  wc.hIcon = icon;
  wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
  wc.hbrBackground = canvasBackground();
  wc.lpszMenuName = menu;
  wc.lpszClassName = name;
  if (RegisterClass(&wc)) return 1;
  xlApiError(kSource, line, "RegisterClass", GetLastError());
  return 0;
}

bool onTopChecked(HWND frame) {
  // The whole state must equal MF_CHECKED: an item that is also greyed, or one missing from the
  // system menu (state -1), reads as not checked.
  return GetMenuState(GetSystemMenu(frame, FALSE), kFrameOnTopItem, MF_BYCOMMAND) == MF_CHECKED;
}

// Mark and topmost state change together, because onTopChecked later takes the mark as the record
// of the state.
void setOnTop(HWND frame, bool on) {
  CheckMenuItem(GetSystemMenu(frame, FALSE), kFrameOnTopItem, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  xlSetTopmost(frame, on ? 1 : 0);
}
}  // namespace

// ---- classes and windows ----

Status16 frameRegisterClass() {
  HICON icon = LoadIcon(GetModuleHandle("gvres"), MAKEINTRESOURCE(runningGavedit() ? 103 : 102));
  return registerOnce(kFrameClass, 0, icon, "MainMenu", 596);
}

// Canvases register with frameWndProc as well. Its lookups go by frame window, so a canvas window
// finds no record there.
Status16 canvasRegisterClass() {
  return registerOnce(kCanvasClass, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, HICON{}, nullptr, 1434);
}

// Builds frame, menu, optional status line and canvas in that order. The two output handles are
// written only on success, and no record exists yet: frameCreate adds it afterwards, so messages
// sent during creation find none.
Status16 frameCreateWindow(HWND parent, const RECT& rect, HWND& frame, HWND& canvas) {
  Status16 s = frameRegisterClass();
  if (s != 1) return s;
  HMENU menu = LoadMenu(GetModuleHandle("gvres"), MAKEINTRESOURCE(kFrameMenu));
  DWORD style = WS_OVERLAPPEDWINDOW;
  HWND f{};
  if (HWND client = mdiClientWindow()) {
    // An MDI child has no menu bar of its own and CreateMDIWindow takes no menu, so the loaded one
    // would leak without this.
    if (menu) DestroyMenu(menu);
    f = CreateMDIWindow(kFrameClass, "Gav", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, client, GetModuleHandle(nullptr), 0);
  } else {
    f = xlCreateWindow(kFrameClass, "Gav", style, rect, parent, menu);
    // A created window owns its menu and destroys it with itself; only after a failed creation is
    // it still ours to free.
    if (!f && menu) DestroyMenu(menu);
  }
  if (!f) return 0;
  frameBuildMenu(f);
  // Stays 0 without a status line, and the canvas then fills the client area. With a client height
  // of 600 and a status line of 20, the canvas ends at 580.
  int16_t h = 0;
  if (grEnvWindowStats()) {
    drawStatusCreate(f, kStatusChild, "Courier New", kStatusPoints, "");
    drawStatusHeight(f, h);
  }
  // A frame without its canvas is no frame: it goes again with its status line.
  auto undo = [f](Status16 status) {
    drawStatusDestroy(f);
    DestroyWindow(f);
    return status;
  };
  s = canvasRegisterClass();
  if (s != 1) return undo(s);
  RECT c;
  xlGetClientRect(f, c);
  c.bottom -= h;
  // For a child window the menu argument is its child id: the canvas is 1, beside kStatusChild for
  // the status line.
  HWND cv = xlCreateWindow(kCanvasClass, "", WS_CHILD | WS_VISIBLE, c, f, HMENU(1));
  if (!cv) return undo(0);
  frame = f;
  canvas = cv;
  return 1;
}

// ---- records and ids ----

Status16 frameFind(int16_t id, FrameRecord*& out) {
  return findBy([id](const FrameRecord& r) { return r.id == id; }, out);
}

Status16 frameFindByWindow(HWND frame, FrameRecord*& out) {
  return findBy([frame](const FrameRecord& r) { return r.frame == frame; }, out);
}

Status16 frameFindByCanvas(HWND canvas, FrameRecord*& out) {
  return findBy([canvas](const FrameRecord& r) { return r.canvas == canvas; }, out);
}

// Goes round from the last id given, so a freed id is not reused until the search comes past it
// again. With lastId 4 and id 5 in use, the result is 6; -1 means that every id is taken.
int16_t frameNextId() {
  int16_t at = F.lastId;
  for (int16_t tries = 0; tries < kIds; ++tries) {
    at = static_cast<int16_t>(at + 1 > kFrameMaxId ? 0 : at + 1);
    FrameRecord* r = nullptr;
    if (frameFind(at, r) != 1) {
      F.lastId = at;
      return at;
    }
  }
  return -1;
}

void frameResetIds() { F.lastId = -1; }

// The record belongs to the list once objListAdd succeeds; until then a failure must free it here.
// id is left untouched unless the result is 1.
Status16 frameTableAdd(HWND frame, HWND canvas, int32_t kind, int16_t& id) {
  if (objListFirst(kFrameList) != 1) {
    Status16 s = objListCreate(kFrameList);
    if (s != 1) return s;
  }
  int16_t next = frameNextId();
  if (next < 0) return 0;
  FrameRecord* r = nullptr;
  if (xlAllocT(&r, sizeof *r) != 1 || !r) return kObjNoMemory;
  *r = FrameRecord{frame, canvas, kind, next, kFrameMarker};
  Status16 s = objListAdd(kFrameList, 0, r);
  if (s != 1) {
    xlFree(r);
    return s;
  }
  id = next;
  return 1;
}

// Only unlinks the record; freeing it is left to frameRecordFree. The search must directly precede
// the deletion, which acts on the list's current entry.
Status16 frameTableRemove(HWND frame) {
  FrameRecord* r = nullptr;
  Status16 s = frameFindByWindow(frame, r);
  if (s != 1) return s;
  return objListDeleteCurrent(kFrameList);
}

Status16 frameRecordFree(FrameRecord* record) {
  if (!record) return 0;
  // The marker is checked before any other field is used; a record with a wrong one is neither
  // unlinked nor freed, and the marker value comes back as the status.
  if (record->marker != kFrameMarker) return kFrameMarker;
  Status16 s = frameTableRemove(record->frame);
  // A record that could not be unlinked is not freed, as the list may still point to it.
  if (s != 1) return s;
  xlFree(record);
  return 1;
}

Status16 grFrameHandle(int16_t id, HWND& frame) {
  FrameRecord* r = nullptr;
  Status16 s = frameFind(id, r);
  frame = s == 1 ? r->frame : HWND{};
  return s;
}

HWND grActiveFrame() { return F.active; }

HWND canvasFrameWindow(HWND canvas) {
  FrameRecord* r = nullptr;
  if (frameFindByCanvas(canvas, r) == 1) return r->frame;
  // Serves a canvas without a record, for example while its frame is still being created.
  return GetParent(canvas);
}

// ---- making and destroying frames ----

Status16 frameCreate(const char* title, const RECT& rect, int32_t kind, int32_t units, int32_t menuFlag,
                     int16_t& id) {
  placeSetFrameLookup(grFrameHandle);
  HWND frame{}, canvas{};
  Status16 s = frameCreateWindow(HWND{}, rect, frame, canvas);
  if (s != 1) return 0;
  int16_t made = -1;
  s = frameTableAdd(frame, canvas, kind, made);
  // Without a record frameDestroy would not find the frame, so the windows are taken down
  // directly.
  if (s != 1) {
    drawStatusDestroy(frame);
    DestroyWindow(frame);
    return 0;
  }
  // A null or empty title is replaced by one made from the id, such as "View 3" for id 3.
  if (title && *title) {
    xlSetWindowText(frame, title);
  } else {
    char* text = nullptr;
    if (strAllocBuffer(&text, 30) == 1 && text) {
      std::snprintf(text, 31, "View %d", made);
      xlSetWindowText(frame, text);
      strFreeBuffer(&text);
    }
  }
  frameMenuEnable(frame, menuFlag);
  canvasAttach(canvas, made, kind, units);
  if (grEnvWindowStats()) canvasSetMotionHook(canvas, frameReadout);
  canvasSetPositionHook(canvas, framePositionHook);
  canvasSetCursorHook(canvas, frameCursorHook);
  // Focus messages that arrived during creation found no record and changed nothing, so the new
  // frame is made the active one here.
  frameActivated(frame);
  HMENU system = GetSystemMenu(frame, FALSE);
  AppendMenu(system, MF_SEPARATOR, 0, nullptr);
  AppendMenu(system, MF_STRING, kFrameOnTopItem, "Always On &Top");
  // Must follow AppendMenu, since setOnTop checks the item just added. Clearing the flag limits
  // the request to this one frame.
  if (F.onTop == 1) {
    setOnTop(frame, true);
    F.onTop = 0;
  }
  id = made;
  return 1;
}

Status16 frameDestroy(HWND frame) {
  FrameRecord* r = nullptr;
  Status16 s = frameFindByWindow(frame, r);
  if (s != 1) return s;
  // The frame of the current graphics window is refused; the caller has to make another window
  // current first.
  if (r->id == grCurrentWindow()) return 0;
  // The line buffer is shared by all canvases: what it holds is drawn before it goes.
  lineFlush();
  s = canvasDetach(r->canvas);
  // From here on a failure returns early with the record still in the list, so the frame can be
  // found and tried again.
  if (s != 1) return s;
  if (drawStatusMissing(frame) == 0) {
    s = drawStatusDestroy(frame);
    if (s != 1) return s;
  }
  // Copied because the record is freed before the id is last used.
  int32_t id = r->id;
  if (F.active == frame) F.active = HWND{};
  // Destroying the window sends WM_DESTROY to frameWndProc before the call returns. This mark
  // keeps that message from running frameForget, which would free the record a first time ahead of
  // the code below.
  F.destroying = frame;
  const bool destroyed = xlDestroyWindow(frame);
  F.destroying = HWND{};
  if (!destroyed) return 0;
  // Looked up afresh: messages handled during the destruction run searches of their own and may
  // have changed the list, so the old pointer is not relied on.
  s = frameFindByWindow(frame, r);
  if (s != 1) return s;
  s = frameRecordFree(r);
  if (s != 1) return s;
  lineFreeBuffers();
  fwdDUMMPC(id);
  // A pick or brush stroke waiting on this frame would wait for ever: it ends as closed (when
  // nobody waits, the event is dropped at the start of the next wait).
  grPostEvent(static_cast<int16_t>(id), kClosedCode, 0, 0);
  return 1;
}

Status16 frameDestroyAll() {
  if (objListFirst(kFrameList) != 1) return 1;
  // Each frame is tried once: one that cannot be destroyed stays and the rest still go.
  for (const FrameRecord& r : allFrames()) frameDestroy(r.frame);
  // The result is 0 when a frame is left, for instance the one of the current graphics window,
  // which frameDestroy refuses.
  return allFrames().empty() ? 1 : 0;
}

// ---- showing, activating, sizing ----

Status16 frameShow(int16_t id, int32_t flag) {
  FrameRecord* r = nullptr;
  Status16 s = frameFind(id, r);
  if (s != 1) return s;
  xlShowWindow(r->frame, flag == 1 ? 1 : 0);
  return 1;
}

Status16 frameActivate(int16_t id) {
  FrameRecord* r = nullptr;
  Status16 s = frameFind(id, r);
  if (s != 1) return s;
  // The handle is copied out since the calls below send messages whose handlers work on the same
  // list.
  HWND frame = r->frame;
  palInit(frame);
  bool checked = onTopChecked(frame);
  // Making the frame topmost for a moment lifts it above the other windows even where activation
  // alone would not. A frame with the item checked is topmost already and must not lose that at
  // the end.
  if (!checked) xlSetTopmost(frame, 1);
  SetActiveWindow(frame);
  SetForegroundWindow(frame);
  SetFocus(frame);
  if (!checked) xlSetTopmost(frame, 0);
  return 1;
}

Status16 frameNoClose(int16_t id) {
  if (mdiClientWindow()) return 1;
  FrameRecord* r = nullptr;
  Status16 s = frameFind(id, r);
  if (s != 1) return s;
  menuDeleteItem(r->frame, kFrameCmdQuit);
  xlEnableSysClose(r->frame, 0);
  // Windows does not repaint a changed menu bar by itself.
  DrawMenuBar(r->frame);
  return 1;
}

Status16 frameSetHeight(int16_t id, int16_t height) {
  FrameRecord* r = nullptr;
  Status16 s = frameFind(id, r);
  if (s != 1) return s;
  RECT w;
  s = xlGetWindowRect(r->frame, w);
  if (s != 1) return s;
  // The height is that of the whole window with title and menu, and the top edge stays: top 100
  // and height 400 give bottom 500.
  w.bottom = w.top + height;
  return xlMoveWindow(r->frame, w);
}

// Only the value 1 has an effect, and it lasts until the next frameCreate that gets as far as the
// system menu.
void grSetNextOnTop(const int32_t& flag) { F.onTop = flag; }
void frameSetNextOnTop(int32_t flag) { F.onTop = flag; }

// Places the status line first, then gives the canvas what is left above it. During creation there
// is no record yet, and the call ends after the status line.
Status16 frameLayout(HWND frame) {
  drawStatusPlace(frame);
  FrameRecord* r = nullptr;
  Status16 s = frameFindByWindow(frame, r);
  if (s != 1) return s;
  // Lines buffered in this canvas's old coordinates go; those of other canvases stay.
  if (lineBufferWindow() == r->canvas) lineDiscard();
  RECT c;
  s = xlGetClientRect(frame, c);
  if (s != 1) return s;
  int16_t h = 0;
  drawStatusHeight(frame, h);
  c.bottom -= h;
  return xlMoveWindow(r->canvas, c);
}

Status16 frameActivated(HWND frame) {
  FrameRecord* r = nullptr;
  Status16 s = frameFindByWindow(frame, r);
  if (s != 1) return s;
  canvasActivate(r->canvas);
  F.active = frame;
  return 1;
}

// Clears the active frame whichever frame loses the focus; a frame that gains it afterwards sets
// itself through frameActivated.
Status16 frameDeactivated(HWND frame) {
  FrameRecord* r = nullptr;
  Status16 s = frameFindByWindow(frame, r);
  if (s != 1) return s;
  canvasDeactivate();
  F.active = HWND{};
  return 1;
}

// ---- menus ----

Status16 frameBuildMenu(HWND frame) {
  if (mdiClientWindow()) return 1;
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  // The domain must be chosen before the first call of translated, which looks its texts up in it.
  I18NDOM(kMenuDomain);
  // AppendMenu copies the text, so the temporary string may end with the statement.
  for (const MenuItem& item : kPanZoomItems)
    AppendMenu(popup, MF_STRING, static_cast<UINT_PTR>(item.id), translated(item.text).c_str());
  AppendMenu(bar, MF_POPUP, static_cast<UINT_PTR>(popup.id), translated("&Pan/Zoom").c_str());
  HMENU old = GetMenu(frame);
  // The old bar is detached before it is destroyed; SetMenu does not free the menu it replaces.
  SetMenu(frame, HMENU{});
  SetMenu(frame, bar);
  if (old) DestroyMenu(old);
  DrawMenuBar(frame);
  return 1;
}

Status16 frameMenuEnable(HWND frame, int32_t flag) {
  if (grEnvPanZoom()) {
    for (const MenuItem& item : kPanZoomItems) menuEnableItem(frame, static_cast<UINT>(item.id), flag != 0);
    // Must come after the loop above, which with flag 0 has just disabled these items too.
    for (int16_t id : kAlwaysEnabled) menuEnableItem(frame, static_cast<UINT>(id), 1);
  } else if (HMENU bar = GetMenu(frame)) {
    // Without Pan/Zoom the bar is removed altogether. Once detached it no longer goes with the
    // window, so it is destroyed here.
    SetMenu(frame, HMENU{});
    DestroyMenu(bar);
  }
  DrawMenuBar(frame);
  return 1;
}

Status16 frameMenuEnableByKind(int32_t kind, int32_t flag) {
  for (const FrameRecord& r : allFrames())
    if (r.kind == kind) frameMenuEnable(r.frame, flag);
  return 1;
}

Status16 framePopupEnableByKind(int32_t kind, int32_t flag) {
  for (const FrameRecord& r : allFrames())
    if (r.kind == kind) {
      // Position 0 is the first popup of the bar; its items keep their own enabled states.
      menuEnablePopup(r.frame, 0, flag != 0);
      DrawMenuBar(r.frame);
    }
  return 1;
}

// ---- the window procedure of frames and canvases ----

// A frame destroyed along with its parent (the application frame closing with its children):
// its record, canvas and status line go too, so that no later call uses the dead windows.
void frameForget(HWND frame) {
  FrameRecord* r = nullptr;
  if (frameFindByWindow(frame, r) != 1) return;
  lineFlush();
  // Unlike in frameDestroy, a failure here does not stop the rest, because the window is going in
  // any case.
  canvasDetach(r->canvas);
  if (drawStatusMissing(frame) == 0) drawStatusDestroy(frame);
  int32_t id = r->id;
  if (F.active == frame) F.active = HWND{};
  if (frameFindByWindow(frame, r) == 1) frameRecordFree(r);
  lineFreeBuffers();
  fwdDUMMPC(id);
}

// Messages that break out of the switch still reach the default procedure at the end; those that
// return have been dealt with completely.
LRESULT frameWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  FrameRecord* r = nullptr;
  switch (msg) {
    case WM_SIZE:
      // While the user drags, the layout waits for WM_EXITSIZEMOVE and is done once. A minimized
      // frame has no client area to lay out, so its canvas keeps its size.
      if (!F.sizeMove && wParam != SIZE_MINIMIZED) frameLayout(window);
      break;
    case WM_SETFOCUS: frameActivated(window); break;
    case WM_KILLFOCUS: frameDeactivated(window); break;
    // The default procedure would destroy the window itself; returning 0 leaves it open when
    // frameDestroy refuses.
    case WM_CLOSE: frameDestroy(window); return 0;
    case WM_DESTROY:
      // Reached for windows destroyed by others, such as a closing parent; frameDestroy cleans up
      // after itself.
      if (window != F.destroying) frameForget(window);
      break;
    case WM_COMMAND:
      if (frameCommand(window, static_cast<int16_t>(LOWORD(wParam))) == 1) return 0;
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFFF) == kFrameOnTopItem) setOnTop(window, !onTopChecked(window));
      break;
    case WM_ENTERSIZEMOVE: F.sizeMove = 1; break;
    case WM_EXITSIZEMOVE:
      F.sizeMove = 0;
      frameLayout(window);
      break;
    case WM_QUERYNEWPALETTE:
      if (frameFindByWindow(window, r) == 1) return palRealizeWindow(r->canvas, 0);
      break;
    case WM_PALETTECHANGED:
      // The window that changed the palette must not answer its own message, or realizing would
      // set off the next change without end.
      if (HWND(static_cast<int32_t>(wParam)) == window) break;
      if (frameFindByWindow(window, r) == 1) palRealizeWindow(r->canvas, 1);
      return 0;
    default: break;
  }
  // MDI children need their own default procedure, which handles activation, maximizing and the
  // menu of the MDI frame.
  return mdiClientWindow() ? DefMDIChildProc(window, msg, wParam, lParam) : DefWindowProc(window, msg, wParam, lParam);
}

void frameResetState() { F = FrameState{}; }

// Dialog windows: the table of dialogs (registry list 1, newest first), their creation, fonts,
// rectangles in dialog units, enabling around modal waits, and the queries of the forms
// bridge. A record lives until its window is closed; removal comes before the window goes.
#include <strings.h>

#include <vector>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/placement.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/createmenu.h"
#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/mdiframe.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/widgets/statline.h"
#include "graphics/win32/widgets/toolbar.h"
#include "graphics/win32/xlib/xlib.h"
#include "platform/gvbase/text.h"

namespace {
constexpr const char* kSource = "graphics/win32/widgets/dialogs.cpp";
// A caller's style bits are added to one of these two sets. dlgTableAdd takes the child set as
// soon as an MDI client window exists, since the dialog is then created inside it.
constexpr uint32_t kTopLevelStyle = WS_OVERLAPPEDWINDOW;
constexpr uint32_t kMdiStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW;
// Bar items from position 100 on are neither greyed nor saved by enableMenuItems.
constexpr int kSavedItems = 100;

// Read only while a dialog is being created, so a change leaves the dialogs already open as they
// are.
int32_t onTopDefault = 0;

HWND windowOfDialog(int32_t id) {
  HWND w;
  return dlgWindow(id, w) == 1 ? w : HWND{};
}

// Records a new dialog; 0 when the id is in the table, 999 without memory.
Status16 dlgTableAdd(int32_t id, uint32_t style, DialogRecord*& out) {
  DialogRecord* existing = nullptr;
  if (dlgFind(id, existing) == 1) return 0;
  DialogGeometry g{};
  g.style = style | (mdiClientWindow() ? kMdiStyle : kTopLevelStyle);
  g.enabled = 1;
  // The states start as enabled, so that an enabling with no disabling before it gives the bar
  // items back instead of skipping them.
  for (int32_t& s : g.savedItems) s = 1;
  g.marker = kDialogGeometryMarker;
  // The record enters the table without window or font, which dlgCreate and dlgSetFont fill in.
  // The fresh dynamic id names the list that will hold this dialog's controls.
  return addWithGeometry(kDialogList, 0, DialogRecord{id, HWND{}, HFONT{}, nullptr, objNextDynamicId(), kDialogMarker},
                         g, out);
}

// The dialog's record with its geometry: 1, or the find status (0 also without geometry).
Status16 findWithGeometry(int32_t id, DialogRecord*& r) {
  Status16 s = dlgFind(id, r);
  if (s != 1) return s;
  // A record can lack geometry when dlgTableRemove stopped halfway; callers that need units or the
  // menu must not go on with it.
  return r->geometry ? Status16{1} : Status16{0};
}

// Step 5 of enabling: the first 100 bar items greyed (their states saved) or given back.
void enableMenuItems(DialogRecord& r, int32_t flag) {
  DialogGeometry& g = *r.geometry;
  if (!g.menu) return;
  int count = GetMenuItemCount(g.menu);
  for (int pos = 0; pos < count && pos < kSavedItems; ++pos) {
    if (flag == 0) {
      // A greyed item is a disabled one too.
      UINT state = GetMenuState(g.menu, static_cast<UINT>(pos), MF_BYPOSITION);
      // A state of -1 means that the item could not be read, and it counts as enabled. Only an
      // item that was greyed or disabled beforehand is saved as 0, and that keeps it greyed when
      // the others are given back.
      g.savedItems[pos] = state != static_cast<UINT>(-1) && (state & (MF_DISABLED | MF_GRAYED)) ? 0 : 1;
      EnableMenuItem(g.menu, static_cast<UINT>(pos), MF_BYPOSITION | MF_GRAYED);
    } else if (g.savedItems[pos] == 1) {
      pdMenuEnableHeader(g.menu, static_cast<int16_t>(pos), 1);
    }
  }
  // Windows does not repaint a menu bar when its items change, so it is redrawn once after the
  // loop.
  DrawMenuBar(r.window);
}

// Steps 3 and 4 of enabling: the focus saved, controls, the Close item, the cursor.
void enableWindowParts(DialogRecord& r, int32_t flag) {
  DialogGeometry& g = *r.geometry;
  // This has to come before the controls are disabled, because a disabled window cannot keep the
  // keyboard focus and the place to return to would be lost.
  if (flag == 0) g.savedFocus = GetFocus();
  ctlEnableAll(r.id, flag);
  xlEnableSysClose(r.window, flag);
  g.enabled = flag;
  SendMessage(r.window, WM_SETCURSOR, 0, 0);
}
}  // namespace

// The output points at the live record in the table, not at a copy. The search moves the table's
// cursor, so a walk over the dialogs must not call this between its steps.
Status16 dlgFind(int32_t id, DialogRecord*& record) {
  return objFindRecord<DialogRecord>(kDialogList, kDialogMarker, [&](const DialogRecord& r) { return r.id == id; },
                                     record);
}

Status16 dlgFindByWindow(HWND window, DialogRecord*& record) {
  return objFindRecord<DialogRecord>(kDialogList, kDialogMarker,
                                     [&](const DialogRecord& r) { return r.window == window; }, record);
}

Status16 dlgRegisterClass() {
  // The placement of windows next to a dialog finds the dialog through this module.
  placeSetLookups(grFrameHandle, windowOfDialog);
  WNDCLASS wc;
  HINSTANCE self = GetModuleHandle(nullptr);
  // Each dlgCreate comes through here, but the class is registered just once per process; later
  // calls stop at this test.
  if (GetClassInfo(self, kDialogClass, &wc)) return 1;
  wc = WNDCLASS{};
  wc.style = 0;
  wc.lpfnWndProc = dlgWndProc;
  wc.hInstance = self;
  wc.hIcon = LoadIcon(GetModuleHandle("gvres"), MAKEINTRESOURCE(101));
  wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
  // Win32 takes a system colour in place of a brush when 1 is added to its index.
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszMenuName = "MainMenu";
  wc.lpszClassName = kDialogClass;
  // A failure is reported but the result is still 1; dlgCreate then notices it when no window can
  // be made.
  if (!RegisterClass(&wc)) xlApiError(kSource, static_cast<int16_t>(__LINE__), "RegisterClass", GetLastError());
  return 1;
}

void dlgSetOnTopDefault(int32_t flag) { onTopDefault = flag; }

Status16 dlgCreate(int32_t id, const char* title, const char* face, int16_t points, uint32_t style,
                   const RECT& rect) {
  dlgRegisterClass();
  DialogRecord* r = nullptr;
  Status16 s = dlgTableAdd(id, style, r);
  if (s != 1) return s;
  HWND w;
  // The window starts with an empty rectangle, because the wanted one is in dialog units and those
  // are unknown until the font has been measured. Until the handle is stored below, look-ups by
  // window do not find this dialog.
  if (HWND client = mdiClientWindow()) {
    w = CreateMDIWindow(kDialogClass, title, r->geometry->style, 0, 0, 0, 0, client, GetModuleHandle(nullptr), 0);
  } else {
    w = xlCreateWindow(kDialogClass, title, r->geometry->style, RECT{0, 0, 0, 0}, HWND{}, HMENU{});
  }
  if (!w) {
    // Withdraws the record added above, so that the same id can be used for another attempt.
    if (dlgFind(id, r) == 1) dlgTableRemove(r);
    return 0;
  }
  r->window = w;
  // With FALSE the call returns this window's own copy of the system menu, so the added items do
  // not show up in other windows.
  HMENU sys = GetSystemMenu(w, FALSE);
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenu(sys, MF_STRING | MF_CHECKED, kOnTopItem, "Always On &Top");
  // The item was added with its check mark, so the mark has to be taken off when the default is
  // off.
  if (onTopDefault) xlSetTopmost(w, 1);
  else CheckMenuItem(sys, kOnTopItem, MF_BYCOMMAND | MF_UNCHECKED);
  // The order matters: dlgSetFont measures the character size, and dlgSetRect needs that size to
  // turn the rectangle into pixels.
  dlgSetFont(id, face, points);
  dlgSetRect(id, rect);
  SetForegroundWindow(w);
  return 1;
}

Status16 dlgSetFont(int32_t id, const char* face, int16_t points) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  DialogGeometry& g = *r->geometry;
  // Without a face or a size the font stays as it is and only the character size is measured
  // again.
  if (!face || points == 0) return fontCharSize(r->window, r->font, g.charWidth, g.charHeight);
  if (r->font) {
    if (!fontDelete(r->font)) return 0;
    // Cleared at once, so that a failing fontCreate does not leave the record with the handle of a
    // deleted font.
    r->font = HFONT{};
  }
  HFONT font = fontCreate(r->window, face, points);
  // Without the new font the units are measured with no font handle; the record stays without a
  // font and the controls are not touched.
  if (!font) return fontCharSize(r->window, HFONT{}, g.charWidth, g.charHeight);
  r->font = font;
  xlSetFont(r->window, font);
  fontCharSize(r->window, font, g.charWidth, g.charHeight);
  ctlSetFontAll(r->controlList, font, g.charWidth, g.charHeight);
  // Applied again in the new units, so that the window grows or shrinks with the font.
  return dlgSetRect(id, RECT(g.rect));
}

Status16 dlgSetRect(int32_t id, const RECT& rect) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  DialogGeometry& g = *r->geometry;
  // The rectangle is kept in units as the caller gave it, so dlgSetFont can apply it again later
  // with another character size.
  g.rect = rect;
  RECT px;
  unitsToPixels(g.charWidth, g.charHeight, g.rect, px);
  return xlMoveWindow(r->window, px);
}

Status16 dlgGetRect(int32_t id, RECT& rect) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s == 1) rect = r->geometry->rect;
  return s;
}

Status16 dlgGetFont(int32_t id, HFONT& font, int16_t& charWidth, int16_t& charHeight) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  font = r->font;
  charWidth = r->geometry->charWidth;
  charHeight = r->geometry->charHeight;
  return 1;
}

Status16 dlgWindow(int32_t id, HWND& window) {
  DialogRecord* r = nullptr;
  Status16 s = dlgFind(id, r);
  if (s == 1) window = r->window;
  return s;
}

Status16 dlgIdOfWindow(HWND window, int32_t& id) {
  DialogRecord* r = nullptr;
  Status16 s = dlgFindByWindow(window, r);
  if (s == 1) id = r->id;
  return s;
}

Status16 dlgControlList(int32_t id, HWND& window, int16_t& list) {
  DialogRecord* r = nullptr;
  Status16 s = dlgFind(id, r);
  if (s != 1) return s;
  window = r->window;
  list = r->controlList;
  return 1;
}

// ctlWndProc asks this for each message of a control; any status but 1 sends the message to the
// default procedure.
Status16 dlgControlListOfWindow(HWND window, int16_t& list) {
  DialogRecord* r = nullptr;
  Status16 s = dlgFindByWindow(window, r);
  if (s == 1) list = r->controlList;
  return s;
}

// The reverse of dlgSetRect: the stored rectangle is brought in line with where the window is now,
// and the window is not moved.
void dlgStoreWindowRect(HWND window) {
  DialogRecord* r = nullptr;
  if (dlgFindByWindow(window, r) != 1 || !r->geometry) return;
  DialogGeometry& g = *r->geometry;
  // Before the font is measured there are no units to store in.
  if (g.charWidth <= 0 || g.charHeight <= 0) return;
  RECT px;
  if (xlGetWindowRect(window, px) != 1) return;
  pixelsToUnits(g.charWidth, g.charHeight, px, g.rect);
}

Status16 dlgFitToControls(int32_t id) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  DialogGeometry& g = *r->geometry;
  RECT extent;
  s = formFit(g.charWidth, g.charHeight, 1, extent);
  if (s != 1) return s;
  RECT px;
  s = xlGetWindowRect(r->window, px);
  if (s != 1) return s;
  int16_t fx = 0, fy = 0, caption = 0;
  xlGetFrameSize(fx, fy);
  xlGetCaptionHeight(caption);
  // The extent covers the client area only, so frame and caption are added while the top left
  // corner stays. An extent of 400 by 300 with frames of 4 and a caption of 19 gives a window of
  // 408 by 327 pixels.
  px.right = px.left + extent.right + 2 * fx;
  px.bottom = px.top + extent.bottom + caption + 2 * fy;
  RECT units;
  pixelsToUnits(g.charWidth, g.charHeight, px, units);
  return dlgSetRect(id, units);
}

namespace {
// Mode 1 turns the menu into buttons on the dialog and resizes the window around them. Any other
// mode builds a menu bar, which is put on the window only for mode 0. The source matters only to
// the new format's bar.
Status16 attachMenu(int32_t id, int16_t mode, bool newFormat, int16_t source) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  DialogGeometry& g = *r->geometry;
  if (mode == 1) {
    s = newFormat ? menuDescMakeButtonsNew(id) : menuDescMakeButtons(id);
    if (s != 1) return s;
    RECT extent;
    ctlExtent(r->controlList, extent);
    RECT units{g.rect.left, g.rect.top, g.rect.left + extent.right, g.rect.top + extent.bottom};
    RECT px;
    unitsToPixels(g.charWidth, g.charHeight, units, px);
    int16_t fx = 0, fy = 0, caption = 0;
    xlGetFrameSize(fx, fy);
    xlGetCaptionHeight(caption);
    // Room for the frame and a small margin measured in characters. With characters of 8 by 16,
    // frames of 4 and a caption of 19, the width grows by 8 + 2 * 2 = 12 and the height by 10 + 8
    // + 19 = 37 pixels.
    px.right += 2 * fx + 2 * static_cast<int>(0.3 * g.charWidth);
    px.bottom += static_cast<int>(0.63 * g.charHeight) + 2 * fy + caption;
    pixelsToUnits(g.charWidth, g.charHeight, px, units);
    return dlgSetRect(id, units);
  }
  HMENU bar;
  s = newFormat ? pdMenuCreate(0, bar, source) : menuBarCreate(0, bar);
  if (s != 1) return s;
  // The builders may have walked the dialog table: the record is found again.
  s = findWithGeometry(id, r);
  if (s != 1) return s;
  // The bar is recorded in modes that do not show it as well, because enableMenuItems works on
  // this handle and dlgTableRemove destroys it.
  r->geometry->menu = bar;
  if (mode == 0) xlSetMenu(r->window, bar);
  return 1;
}
}  // namespace

Status16 dlgAttachMenu(int32_t id, int16_t mode) { return attachMenu(id, mode, false, 0); }
Status16 dlgAttachNewMenu(int32_t id, int16_t mode, int16_t source) { return attachMenu(id, mode, true, source); }

Status16 dlgEnable(int32_t id, int32_t flag) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  // Leaving early protects the saved states: a second disabling would save the bar items as greyed
  // and the focus as it is now.
  if (flag == r->geometry->enabled) return 1;
  enableWindowParts(*r, flag);
  enableMenuItems(*r, flag);
  // The focus goes back only when this dialog is the active window, so enabling one in the
  // background does not pull the keyboard away.
  if (flag == 1 && r->window == GetActiveWindow() && r->geometry->savedFocus) SetFocus(r->geometry->savedFocus);
  return 1;
}

Status16 dlgEnableAll(int32_t flag) {
  // The steps look dialogs up again, which moves the table's cursor: the walk runs on a copy.
  std::vector<DialogRecord*> all;
  if (objListFirst(kDialogList) == 1) {
    while (auto* r = static_cast<DialogRecord*>(objListCurrent(kDialogList))) {
      all.push_back(r);
      if (objListStep(kDialogList, 0) != 1) break;
    }
  }
  for (DialogRecord* r : all) {
    // A record without geometry ends the walk with 0; the dialogs handled before it keep their new
    // state.
    if (!r->geometry) return 0;
    const bool changes = flag != r->geometry->enabled;
    if (changes) enableWindowParts(*r, flag);
    // A dialog disabled already keeps the bar states saved when it was disabled: saving the
    // greyed items again would leave its bar greyed for good.
    if (flag != 0 || changes) enableMenuItems(*r, flag);
    if (flag == 1 && r->geometry->savedFocus) SetFocus(r->geometry->savedFocus);
  }
  return 1;
}

Status16 dlgScreenSize(int32_t id, int16_t& width, int16_t& height) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  int16_t sw = 0, sh = 0;
  xlGetScreenSize(sw, sh);
  RECT units;
  // The rectangle starts at 0, 0, so its right and bottom edges in units are the width and height.
  pixelsToUnits(r->geometry->charWidth, r->geometry->charHeight, RECT{0, 0, sw, sh}, units);
  width = static_cast<int16_t>(units.right);
  height = static_cast<int16_t>(units.bottom);
  return 1;
}

Status16 dlgFrameRect(int32_t id, int16_t graphicsId, RECT& rect) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  HWND frame;
  s = grFrameHandle(graphicsId, frame);
  if (s != 1) return s;
  RECT px;
  s = xlGetWindowRect(frame, px);
  if (s != 1) return s;
  pixelsToUnits(r->geometry->charWidth, r->geometry->charHeight, px, rect);
  return 1;
}

Status16 dlgPointToUnits(int32_t id, POINT point, int16_t& x, int16_t& y) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  RECT units;
  // The conversion works on rectangles, so the point is passed as an empty one and only its top
  // left corner is read.
  pixelsToUnits(r->geometry->charWidth, r->geometry->charHeight, RECT{point.x, point.y, point.x, point.y}, units);
  x = static_cast<int16_t>(units.left);
  y = static_cast<int16_t>(units.top);
  return 1;
}

Status16 dlgFocusedControl(int32_t id, int16_t& number) {
  DialogRecord* r = nullptr;
  Status16 s = findWithGeometry(id, r);
  if (s != 1) return s;
  // The saved window comes first, because while the dialog is disabled the focus may be in another
  // window.
  HWND w = r->geometry->savedFocus ? r->geometry->savedFocus : GetFocus();
  return ctlNumberOfWindow(id, w, number);
}

// Only records the control; the keyboard moves there when dlgEnable or dlgEnableAll next gives the
// saved focus back.
Status16 dlgSetFocusControl(int32_t id, int16_t number) {
  HWND w;
  Status16 s = ctlWindow(id, number, w);
  if (s != 1) return s;
  DialogRecord* r = nullptr;
  s = findWithGeometry(id, r);
  if (s == 1) r->geometry->savedFocus = w;
  return s;
}

int32_t dlgMultiByteWidth() {
  std::optional<std::string> v = QUOR_getenv("GV_MULTIBYTEWIDTH");
  // Only the first two characters count, in either case: "on", "ON" and "only" give 1, while
  // "off", "1" or an unset variable give 0.
  return v && strncasecmp(v->c_str(), "on", 2) == 0 ? 1 : 0;
}

Status16 dlgTableRemove(DialogRecord* record) {
  // Both markers must match before anything is freed, so null, a foreign pointer's record or one
  // whose geometry is already gone is refused with 0.
  if (!record || record->marker != kDialogMarker || !record->geometry ||
      record->geometry->marker != kDialogGeometryMarker)
    return 0;
  int32_t id = record->id;
  if (record->geometry->menu) xlDestroyMenu(record->geometry->menu);
  xlFree(record->geometry);
  // A removal that stops later leaves a record without geometry, which every lookup refuses.
  record->geometry = nullptr;
  // The controls go before the font, since they were given the same font handle by dlgSetFont.
  Status16 s = ctlDeleteAll(record->controlList);
  if (s != 1) return s;
  if (record->font) {
    fontDelete(record->font);
    record->font = HFONT{};
  }
  // Each of these four steps ends the removal with its own status when it fails, and the record
  // then stays in the table.
  if ((s = iconCellFreeDialog(id)) != 1) return s;
  if ((s = picBtnFreeDialog(id)) != 1) return s;
  if ((s = dlgIdMapRemove(id)) != 1) return s;
  if ((s = sliderFreeDialog(id)) != 1) return s;
  statusLineDestroy(id);
  bmscrlDestroyAll(record->window);
  toolbarDestroy(id);
  popupMenuFreeDialog(id);
  DialogRecord* again = nullptr;
  // The steps above may have moved the table's cursor. Finding the record by its address puts the
  // cursor back on it, which the deletion of the current entry relies on.
  if (objFindRecord<DialogRecord>(kDialogList, kDialogMarker, [&](const DialogRecord& r) { return &r == record; },
                                  again) != 1)
    return 0;
  s = objListDeleteCurrent(kDialogList);
  if (s != 1) return s;
  // Freed only after its entry has left the list, so the table does not point at released memory.
  xlFree(record);
  return 1;
}

// Dialogs in the table are left alone; only the default for new ones goes back to off.
void widgetsResetDialogs() { onTopDefault = 0; }

void widgetsReset() {
  widgetsResetEvents();
  widgetsResetDialogs();
  widgetsResetControls();
}

// Forms bridge: the windows of pulldown, sidebar and block-format menus, sized to their menu
// bar or button column, and matrix menus shown as a title over a row or column of buttons.
// Menu windows stay at the top-left corner until they are placed, so their bar is measured there.
#include <algorithm>
#include <string>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/placement.h"
#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/createmenu.h"
#include "graphics/win32/widgets/formplace.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/mdiframe.h"
#include "graphics/win32/widgets/popuplist.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
constexpr int32_t kBarKind = 1, kNewBarKind = 8;
constexpr int32_t kMeasureDialog = 56;
// Beyond this width the bar is taken as laid out on one line whatever it still needs.
constexpr int32_t kWidestFit = 3000;
// The right edge the bar is measured at: far enough for any bar to lie on one line.
constexpr int32_t kFarRight = 20000;

HWND windowOf(int32_t dialog) {
  HWND w{};
  return dlgWindow(dialog, w) == 1 ? w : HWND{};
}

// A menu window starts two units wide and only as tall as its caption and frame.
RECT startRect() {
  int16_t fx = 0, fy = 0, caption = 0;
  xlGetFrameSize(fx, fy);
  xlGetCaptionHeight(caption);
  return RECT{0, 0, 2, caption + fy};
}

int32_t clientHeight(HWND w) {
  RECT c{};
  xlGetClientRect(w, c);
  return c.bottom - c.top;
}

// Widens the window until its bar leaves it a client area (or it is too wide to matter), then
// raises the bottom until it is exactly as tall as the bar.
void fitByGrowing(int32_t dialog) {
  HWND w = windowOf(dialog);
  RECT r{};
  if (!w || dlgGetRect(dialog, r) != 1) return;
  while (clientHeight(w) <= 0 && r.right - r.left <= kWidestFit) {
    r.right += 2;
    if (dlgSetRect(dialog, r) != 1) return;
  }
  while (clientHeight(w) > 0 && r.bottom > r.top) {
    r.bottom -= 1;
    if (dlgSetRect(dialog, r) != 1) return;
  }
}

// Lays the bar out on one line far to the right and takes the window's size from its last item.
void fitByItems(int32_t dialog) {
  HWND w = windowOf(dialog);
  RECT r{};
  if (!w || xlGetWindowRect(w, r) != 1) return;
  r.right = kFarRight;
  xlMoveWindow(w, r);
  HMENU menu = GetMenu(w);
  RECT last{};
  for (UINT i = 0;; ++i) {
    RECT item{};
    if (!GetMenuItemRect(w, menu, i, &item) || item.right == 0) break;
    last = item;
  }
  if (last.right == 0) return;
  int16_t fx = 0, fy = 0;
  xlGetFrameSize(fx, fy);
  r.right = last.right + fx + 20;
  r.bottom = last.bottom + fy;
  frmKeepOnScreen(w, r);
}

void showAndFocus(int32_t dialog) {
  if (HWND w = windowOf(dialog)) {
    xlShowWindow(w, 1);
    xlSetFocus(w);
  }
}

// A window placed at a point with a size of its own goes exactly there in pixels: the way
// through dialog units would move its edges by a pixel (a window put back by the next command
// keeps its place).
void placeExactly(int32_t dialog, const WindowAnchor& anchor, const WindowSize& size) {
  HWND w = windowOf(dialog);
  if (!w || anchor.kind != 0 || size.width <= 0 || size.height <= 0) return;
  int32_t x = std::max<int32_t>(anchor.x, 0), y = std::max<int32_t>(anchor.y, 0);
  RECT rect{x, y, x + size.width, y + size.height};
  frmKeepOnScreen(w, rect);
}

Status16 attach(int32_t dialog, int16_t mode, bool newFormat) {
  return newFormat ? dlgAttachNewMenu(dialog, mode, 0) : dlgAttachMenu(dialog, mode);
}

// The rectangle the menu needs, measured on a hidden top-level dialog; false when none could be
// made. The MDI client window is put back on every path.
bool frmMeasureMenuWindow(bool newFormat, const WindowAnchor& anchor, WindowSize size, RECT& rect) {
  HWND client = mdiClientWindow();
  mdiSetClientWindow(HWND{});
  bool made = dlgCreate(kMeasureDialog, "Dummy", nullptr, -1, 0, startRect()) == 1;
  if (made) {
    // Taller by a unit than caption, frame and one row of the bar, so that the growing ends
    // where the bar fits one row instead of running to its widest.
    HFONT font{};
    int16_t cw = 0, ch = 0, fx = 0, fy = 0, caption = 0;
    dlgGetFont(kMeasureDialog, font, cw, ch);
    xlGetFrameSize(fx, fy);
    xlGetCaptionHeight(caption);
    RECT start{};
    pixelsToUnits(cw, ch, RECT{0, 0, 2, caption + 2 * fy + GetSystemMetrics(SM_CYMENU)}, start);
    start.right = 2;
    start.bottom += 1;
    dlgSetRect(kMeasureDialog, start);
    bool given = size.width != 0 || size.height != 0;
    attach(kMeasureDialog, 0, newFormat);
    frmPlacement(kMeasureDialog, anchor, size, rect);
    dlgSetRect(kMeasureDialog, rect);
    if (!given) fitByGrowing(kMeasureDialog);
    dlgGetRect(kMeasureDialog, rect);
    frmDestroy(&kMeasureDialog);
  }
  mdiSetClientWindow(client);
  return made;
}

void createMenuWindow(int32_t kind, int32_t dialog, const char* title, const int32_t* placement, const int32_t* size,
                      int32_t* status, bool newFormat) {
  const bool bar = kind == (newFormat ? kNewBarKind : kBarKind);
  const bool mdi = mdiClientWindow() != HWND{};
  WindowAnchor anchor{placement[0], placement[1], placement[2], placement[3], placement[4], placement[5], placement[6]};
  WindowSize wanted{size[0], size[1], size[2]};
  RECT measured{};
  if (mdi && bar) {
    HMENU menu{};
    // A bar the frame cannot take is a failure the caller must see, not a status left unset.
    Status16 s = newFormat ? pdMenuCreate(0, menu, 0) : menuBarCreate(0, menu);
    if (s != 1) {
      *status = kFrmFailed;
      return;
    }
    if (mdiFrameSetMenu(dialog, menu) != 1) {
      DestroyMenu(menu);
      *status = kFrmFailed;
      return;
    }
    frmMeasureMenuWindow(newFormat, anchor, wanted, measured);
  }
  // A sidebar gets no buttons on the MDI frame: its description is not left for the next window.
  if (mdi && !bar) menuDescFree();
  if (dlgCreate(dialog, title ? title : "", nullptr, -1, 0, startRect()) != 1) {
    // The description is consumed by the window it was made for: left over, its headers
    // would show in the next menu window.
    menuDescFree();
    *status = kFrmFailed;
    return;
  }
  if (!mdi && attach(dialog, bar ? 0 : 1, newFormat) != 1) {
    menuDescFree();
    *status = kFrmFailed;
    return;
  }
  const bool fit = wanted.width == 0 && wanted.height == 0 && !mdi;
  RECT rect = measured;
  if (!mdi) frmPlacement(dialog, anchor, wanted, rect);
  dlgSetRect(dialog, rect);
  if (bar && fit) {
    if (osIsWin4() == 1) {
      fitByItems(dialog);
    } else {
      fitByGrowing(dialog);
      RECT px{};
      if (HWND w = windowOf(dialog); w && xlGetWindowRect(w, px) == 1) frmKeepOnScreen(w, px);
    }
  }
  if (!mdi) placeExactly(dialog, anchor, WindowSize{size[0], size[1], size[2]});
  if (!mdi) {
    showAndFocus(dialog);
  } else if (HWND w = windowOf(dialog)) {
    // The client shows its children as they are made: the window that only takes the frame's
    // commands is hidden again.
    xlShowWindow(w, 0);
    xlSetFocus(w);
  }
  *status = kFrmDone;
}
}  // namespace

void frmAddMenuHeader(const char* text, const int32_t*, const int32_t*, const int32_t* count, const int32_t* first) {
  // A header without choices is a command of its own: no item number falls in its range.
  int32_t from = -1, to = -2;
  if (*count > 0) {
    from = *first - 1;
    to = *first + *count - 2;
  }
  menuDescAddHeader(text ? text : "", 0, static_cast<int16_t>(std::clamp<int32_t>(from, -1, INT16_MAX)),
                    static_cast<int16_t>(std::clamp<int32_t>(to, -2, INT16_MAX)));
}

void frmAddMenuItem(const char* text, const int32_t* index, const int32_t*) {
  if (*index < 0 || *index > INT16_MAX - 1) return;
  menuDescAddItem(static_cast<int16_t>(*index), text ? text : "", 0, "", "", 1, 0, -1);
}

void frmCreatePulldown(const int32_t* kind, const int32_t* dialog, const char* title, const int32_t*,
                       const int32_t* placement, const int32_t* size, int32_t* status) {
  createMenuWindow(*kind, *dialog, title, placement, size, status, false);
}

void frmCreateNewPulldown(const int32_t* kind, const int32_t* dialog, const char* title, const int32_t*,
                          const int32_t* placement, const int32_t* size, int32_t* status) {
  createMenuWindow(*kind, *dialog, title, placement, size, status, true);
}

void frmButtonAdd(const char* text, const int32_t* index, const int32_t*) {
  if (*index < 0) {
    frmKeepTitle(text);
    return;
  }
  labelListAdd(text);
}

void frmButtonMenu(const int32_t* layout, const int32_t* dialog, const char* title, const int32_t* titleLength,
                   const int32_t* position, int32_t* placement, const int32_t* size, int32_t*) {
  std::string line = frmTakeTitle();
  // The top centre and the top-right corner of the screen; other positions keep the placement.
  if (*position == 0 || *position == 1) {
    int32_t code = *position == 0 ? 12 : 13;
    placement[0] = code;
    placement[3] = -1;
    placement[4] = code;
  }
  int32_t zero = 0, created = 0;
  frmCreateDialog(&zero, &zero, dialog, title, titleLength, placement, size, &zero, &created);
  if (created != kFrmDone) {
    labelListFree();
    return;
  }
  labelListLayout(*dialog, *layout, line.c_str());
  frmShow();
  placeExactly(*dialog, WindowAnchor{placement[0], placement[1], placement[2], placement[3], placement[4], placement[5],
                                     placement[6]},
               WindowSize{size[0], size[1], size[2]});
  if (HWND w = windowOf(*dialog)) xlSetFocus(w);
}

// The menu description shown as a menu bar of a dialog or as a column of push buttons whose
// pop-up menus (registry list 17) open beside them, and the "System Error" boxes. Every
// builder frees the description when it is done, so each presentation needs a fresh one.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/win32/widgets/createmenu.h"
#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/xlib/report.h"

namespace {
// Turns the stored menu headers and their item lists into Win32 menus, in one of two forms.
// menuBarCreate hangs the headers on a single bar, while makeButtons stacks push buttons and keeps
// each pop-up in a record tied to its button. menuTrackPopup later finds that record by the
// button's window and opens the menu, and popupMenuFreeDialog destroys the menus of a dialog. Both
// forms fill their pop-ups through menuDescMakePopup.
constexpr const char* kSource = "graphics/win32/widgets/menubar.cpp";
constexpr int kPushButton = 0;
constexpr int32_t kMessageSize = 1024;

std::vector<MenuHeader*> headers() { return listRecords<MenuHeader>(kMenuHeaderList, kMenuHeaderMarker); }

Status16 makeButtons(int32_t dialog) {
  RECT cell;
  Status16 s = menuDescWidest(dialog, cell);
  if (s != 1) return s;
  RECT rect{cell.left, cell.top, cell.right + 2, cell.bottom + 5};
  int32_t height = rect.bottom - rect.top;
  int16_t position = 0, counter = kHeaderButtonBase;
  for (MenuHeader* h : headers()) {
    ++position;
    // A header whose first is -1 is a command and is numbered by its position, the same id
    // menuBarCreate gives it. The others take the counter, which moves on for command headers too:
    // File as a command before Edit and View gives 25001, 20001 and 20002.
    int16_t number = h->first == -1 ? static_cast<int16_t>(kHeaderCommandBase + position) : counter;
    ++counter;
    ctlCreate(kPushButton, dialog, number, h->text, 0, rect.left, rect.top, rect.right, rect.bottom);
    rect.top = rect.bottom + 4;
    rect.bottom = rect.top + height;
    HWND button;
    s = ctlWindow(dialog, number, button);
    if (s != 1) return s;
    if (h->first == -1) continue;
    // The pop-up becomes the first entry of a menu of its own, which is why menuTrackPopup asks
    // for submenu 0.
    HMENU menu = CreateMenu();
    menuDescMakePopup(menu, h->text, h->itemList);
    s = popupMenuAdd(dialog, number, button, menu);
    if (s != 1) {
      // Also drops the pop-ups already recorded for earlier buttons of this dialog.
      popupMenuFreeDialog(dialog);
      return s;
    }
  }
  menuDescFree();
  return 1;
}
}  // namespace

Status16 menuBarCreate(int16_t popup, HMENU& menu) {
  menu = HMENU{};
  if (popup != 0) {
    xlAssertFail(kSource, static_cast<int16_t>(__LINE__));
    return 0;
  }
  HMENU bar = CreateMenu();
  int16_t position = 0;
  for (MenuHeader* h : headers()) {
    ++position;
    if (h->first == -1) {
      AppendMenu(bar, MF_STRING, static_cast<UINT_PTR>(kHeaderCommandBase + position), h->text);
      continue;
    }
    Status16 s = menuDescMakePopup(bar, h->text, h->itemList);
    if (s != 1) {
      menuDescFree();
      return s;
    }
  }
  // Handed over only when the whole bar is built; on failure the caller keeps the null handle set
  // at the start.
  menu = bar;
  menuDescFree();
  return 1;
}

Status16 menuDescMakePopup(HMENU parent, const char* text, int16_t list) {
  Status16 s = objListFirst(list);
  if (s != 1) return s;
  HMENU menu = CreatePopupMenu();
  for (MenuItem* item : listRecords<MenuItem>(list, kMenuItemMarker)) {
    // An item naming its own list is added as a plain item, since following it would recurse
    // without end.
    if (item->subList >= 0 && item->subList != list) {
      menuDescMakePopup(menu, item->text, item->subList);
      continue;
    }
    UINT flags = MF_STRING;
    if (item->enabled == 0) flags |= MF_GRAYED;
    if (item->kind == kMenuItemSeparator) flags |= MF_SEPARATOR;
    if (item->checked == 1) flags |= MF_CHECKED;
    AppendMenu(menu, flags, static_cast<UINT_PTR>(item->commandId), item->text);
  }
  // With MF_POPUP the id argument carries the submenu's handle, and destroying the parent then
  // destroys the submenu too.
  AppendMenu(parent, MF_POPUP | MF_STRING, static_cast<UINT_PTR>(menu.id), text);
  return 1;
}

Status16 menuDescWidest(int32_t dialog, RECT& rect) {
  int32_t longest = 0;
  for (MenuHeader* h : headers()) longest = std::max<int32_t>(longest, h->text ? static_cast<int32_t>(std::strlen(h->text)) : 0);
  return gridRect(dialog, 1, 1, longest, 1, rect);
}

Status16 menuDescMakeButtons(int32_t dialog) { return makeButtons(dialog); }
Status16 menuDescMakeButtonsNew(int32_t dialog) { return makeButtons(dialog); }

// The stored record takes over the menu, which popupMenuFreeDialog destroys along with it.
Status16 popupMenuAdd(int32_t dialog, int16_t number, HWND button, HMENU menu) {
  return addRecord(kPopupMenuList, 1, PopupMenuRecord{dialog, number, button, menu, kPopupMenuMarker});
}

Status16 popupMenuFreeDialog(int32_t dialog) {
  return freeDialogRecords<PopupMenuRecord>(kPopupMenuList, kPopupMenuMarker, dialog, [](PopupMenuRecord* r) {
    DestroyMenu(r->menu);
    xlFree(r);
  });
}

Status16 menuTrackPopup(HWND button) {
  PopupMenuRecord* r = nullptr;
  if (!button || objFindRecord<PopupMenuRecord>(kPopupMenuList, kPopupMenuMarker,
                                                [&](const PopupMenuRecord& p) { return p.button == button; }, r) != 1)
    return 0;
  HWND owner;
  if (dlgWindow(r->dialog, owner) != 1) return 0;
  RECT at;
  if (xlGetWindowRect(button, at) != 1) return 0;
  // The top-right corner of the button puts the menu beside it, and the chosen command goes to the
  // dialog window. A failure here is reported, yet the result stays 1.
  if (!TrackPopupMenu(GetSubMenu(r->menu, 0), TPM_LEFTALIGN, at.right, at.top, 0, owner, nullptr))
    XL_REPORT("TrackPopupMenu");
  return 1;
}

Status16 sysErrorBox(HWND owner, const char* text) {
  MessageBox(owner, text ? text : "", "System Error", MB_OK | MB_ICONERROR);
  return 0;
}

Status16 sysErrorAt(const char* text, const char* source, int32_t line) {
  char message[kMessageSize];
  // Text beyond 1023 characters is cut off, so a very long message loses the file and line that
  // follow it.
  std::snprintf(message, sizeof message, "Error: %s\nIn file: %s on line: %d", text ? text : "", source ? source : "",
                static_cast<int>(line));
  MessageBox(HWND{}, message, "System Error", MB_OK | MB_ICONERROR);
  return 0;
}

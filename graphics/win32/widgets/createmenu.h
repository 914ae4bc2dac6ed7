// Menus of pulldown and sidebar menus: the menu description that the windowed menu layer fills
// header by header and item by item, the menu bars, button columns and pop-up menus made from
// it, block-format menus made straight from the pulldown working copy or a form's own bar, and
// the "System Error" boxes of the widget layer.
#pragma once
#include <cstdint>

#include "graphics/win32/widgets/menurecords.h"
#include "graphics/win32/xlib/xlib.h"

// Registry lists and markers: the description's headers (each header's items in a dynamic list
// of their own) and the pop-up menus of buttons.
inline constexpr int16_t kMenuHeaderList = 7, kPopupMenuList = 17;
inline constexpr int16_t kMenuHeaderMarker = 95, kMenuItemMarker = 96, kPopupMenuMarker = 105;
// A header without items is a command of this id plus its 1-based position; the buttons of
// headers with items are numbered from the second base.
inline constexpr int16_t kHeaderCommandBase = 25000, kHeaderButtonBase = 20000;
// A block-format entry's command id is this plus its choice index.
inline constexpr int16_t kBlockCommandBase = 3000;
// Item kinds of the description.
inline constexpr int32_t kMenuItemSeparator = 1;

struct MenuHeader {
  char* text;
  int32_t command;
  int16_t itemList;
  int16_t first, last;  // 0-based item numbers; -1 and -2 for a header without items
  int16_t marker;       // 95
};

struct MenuItem {
  int16_t commandId;  // item number + 1
  char* text;
  int32_t kind;       // 1 separator
  char* text2;
  char* text3;
  int32_t enabled, checked;
  int16_t subList;    // -1 none
  int16_t marker;     // 96
};

struct PopupMenuRecord {
  int32_t dialog;
  int16_t number;
  HWND button;
  HMENU menu;      // its only entry is the pop-up of the header's items
  int16_t marker;  // 105
};

// ---- the description (createmenu.cpp); Status16, 999 without memory ----
Status16 menuDescAddHeader(const char* text, int32_t command, int16_t first, int16_t last);
// 0 when no header covers the item number.
Status16 menuDescAddItem(int16_t number, const char* text, int32_t kind, const char* text2, const char* text3,
                         int32_t enabled, int32_t checked, int16_t subList);
Status16 menuDescItemList(int16_t number, int16_t& list);
// Frees every header with its items (nested lists depth first); 1.
Status16 menuDescFree();

// ---- block-format menus (createmenu.cpp) ----
// Source 0 the pulldown working copy, 1 the current form's bar; pop-up flag 0 a bar, 1 a
// pop-up menu. 1 and the menu, 0 when no menu could be built.
Status16 pdMenuCreate(int16_t popup, HMENU& menu, int16_t source);
// The menu store's record readers that pdMenuCreate walks (menurecords.h). The interpreter,
// which keeps the store, registers them at start-up (ZMLREG); without them pdMenuCreate makes
// no menu.
void pdSetMenuReaders(const MenuReaders* readers);
// Greys (flag other than 1) or enables the entry of the choice index in any submenu; 0 when
// there is none.
Status16 pdMenuEnableChoice(HMENU menu, int16_t choice, int32_t flag);
// The same for the top-level entry at the 0-based position; 0 beyond the last.
Status16 pdMenuEnableHeader(HMENU menu, int16_t position, int32_t flag);

// ---- bars, buttons and pop-ups from the description (menubar.cpp) ----
// The bar built from the description, which is then freed; a pop-up flag is refused (0 after
// the assertion line).
Status16 menuBarCreate(int16_t popup, HMENU& menu);
// One push button per header in a column, each header's items as the button's pop-up menu;
// the description is freed.
Status16 menuDescMakeButtons(int32_t dialog);
Status16 menuDescMakeButtonsNew(int32_t dialog);
// Shows the button's pop-up menu at its top-right corner: 1, or 0 when it has none.
Status16 menuTrackPopup(HWND button);
Status16 popupMenuAdd(int32_t dialog, int16_t number, HWND button, HMENU menu);
Status16 popupMenuFreeDialog(int32_t dialog);
// Appends the items of a list to the parent as a pop-up entry with the text.
Status16 menuDescMakePopup(HMENU parent, const char* text, int16_t list);
// The grid cell of one row as wide as the longest header text, in the dialog's units.
Status16 menuDescWidest(int32_t dialog, RECT& rect);

// ---- error boxes (menubar.cpp); both return 0 ----
Status16 sysErrorBox(HWND owner, const char* text);
// "Error: TEXT\nIn file: SOURCE on line: LINE".
Status16 sysErrorAt(const char* text, const char* source, int32_t line);

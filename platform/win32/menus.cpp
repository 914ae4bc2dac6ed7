// Menus as data: bars, popups and items with their states, the system menu of a window, menus
// from the resource library, the layout of a menu bar (items by text width, rows wrapping at
// the window's width, each row SM_CYMENU high), accelerators, and scripted picks.
#include <strings.h>

#include <algorithm>
#include <map>

#include "platform/gvres/resources.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdiint.h"

namespace win32 {
namespace {

// An entry of a menu. Either sub or id is meaningful, depending on MF_POPUP; setItem clears the
// other. The text is kept raw, with its "&" marks and the key after a tab.
struct Item {
  UINT flags = 0;
  UINT_PTR id = 0;
  HMENU sub;
  std::string text;
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

struct Menus {
  // A handle is the index here plus one. Slots of destroyed menus stay empty and are not reused,
  // so an old handle finds nothing rather than a stranger's menu. The pointers keep each Menu in
  // place while the table grows.
  std::vector<std::unique_ptr<Menu>> all;
  std::map<int32_t, HMENU> systemMenus;  // by window
  int drawn = 0;
  std::vector<POINT> tracked;  // where each pop-up menu was shown
};

Menus& m() {
  static Menus s;
  return s;
}

Menu* menu(HMENU h) {
  // Null handles (id 0), ids past the table and destroyed menus all come out as null, so callers
  // need only this one check.
  if (h.id < 1 || static_cast<size_t>(h.id) > m().all.size()) return nullptr;
  return m().all[static_cast<size_t>(h.id - 1)].get();
}

HMENU make(bool popup) {
  auto x = std::make_unique<Menu>();
  x->popup = popup;
  m().all.push_back(std::move(x));
  return HMENU(static_cast<int32_t>(m().all.size()));
}

// The item by command (searching submenus) or by position; its menu through owner.
Item* find(HMENU h, UINT item, UINT flags, Menu** owner = nullptr) {
  // The result points into the owner's item vector, so it holds only until an item is added to or
  // erased from that menu.
  Menu* x = menu(h);
  if (!x) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= x->items.size()) return nullptr;
    if (owner) *owner = x;
    return &x->items[item];
  }
  // By command the search runs depth first in item order and the first match wins. A pop-up entry
  // itself is never matched this way; it can be reached only by position.
  for (Item& i : x->items) {
    if (!(i.flags & MF_POPUP) && i.id == item) {
      if (owner) *owner = x;
      return &i;
    }
    if (i.flags & MF_POPUP)
      if (Item* in = find(i.sub, item, flags, owner)) return in;
  }
  return nullptr;
}

void setItem(Item& i, UINT flags, UINT_PTR idOrPopup, const char* text) {
  // MF_BYPOSITION says how the caller addressed the item and is no state of it. All the other
  // flags are replaced, so a ModifyMenu call that leaves out MF_CHECKED or MF_GRAYED clears them.
  i.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP) {
    i.sub = HMENU(static_cast<int32_t>(idOrPopup));
    i.id = 0;
  } else {
    i.sub = nullptr;
    i.id = idOrPopup;
  }
  i.text = (flags & MF_SEPARATOR) || !text ? "" : text;
}

void destroy(HMENU h) {
  Menu* x = menu(h);
  if (!x) return;
  // Submenus go first, while the item list that names them still exists. The slot is emptied but
  // not erased, because erasing it would shift the handles of all later menus.
  for (Item& i : x->items)
    if (i.flags & MF_POPUP) destroy(i.sub);
  m().all[static_cast<size_t>(h.id - 1)].reset();
}

// Builds from the leaves up: the inner call finishes before its AppendMenu runs, which accepts a
// pop-up only if its handle is already live. An entry without children and without text becomes a
// separator.
HMENU build(const std::vector<GvMenuItem>& items, bool popup) {
  HMENU h = make(popup);
  for (const GvMenuItem& i : items) {
    if (!i.items.empty())
      AppendMenu(h, MF_POPUP, static_cast<UINT_PTR>(build(i.items, true).id), i.text.c_str());
    else if (i.text.empty())
      AppendMenu(h, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenu(h, MF_STRING, static_cast<UINT_PTR>(i.id), i.text.c_str());
  }
  return h;
}

// An item's text as the user reads it: without "&" and without the key after a tab.
std::string shown(const std::string& t) {
  // "&Close\tAlt+F4" gives "Close". Without a tab, find gives npos and substr keeps the whole
  // text.
  std::string out;
  for (char c : t.substr(0, t.find('\t')))
    if (c != '&') out += c;
  return out;
}

int textWidth(const std::string& t) {
  GdiObj font;
  font.kind = Kind::Font;
  // A negative height asks for the character height, not the cell height, as in GDI's LOGFONT.
  font.lf.lfHeight = -11;
  std::snprintf(font.lf.lfFaceName, sizeof font.lf.lfFaceName, "%s", "MS Sans Serif");
  FontModel f = fontModel(&font);
  int w = 0;
  for (unsigned char c : shown(t)) w += charWidth(f, c);
  return w;
}

// Rectangles of the bar's items relative to the bar's top left, and the number of rows.
std::vector<RECT> layout(const Menu& x, int width, int* rows) {
  std::vector<RECT> out;
  int px = 0, row = 0, h = metric(SM_CYMENU);
  // Every item gets a rectangle, separators too, so that index k here is index k in the menu. With
  // a width of 200 and items 90 wide, two fit at 0 and 90; the third would end at 270, so it
  // starts row 1 at 0.
  for (const Item& i : x.items) {
    int w = textWidth(i.text) + 16;
    // The test for px > 0 lets an item wider than the whole bar stay on the row it starts, instead
    // of leaving an empty row before it.
    if (px > 0 && px + w > width) {
      px = 0;
      ++row;
    }
    out.push_back(RECT{px, row * h, px + w, (row + 1) * h});
    px += w;
  }
  // A bar without items still takes up one row.
  if (rows) *rows = x.items.empty() ? 1 : row + 1;
  return out;
}

bool blocked(UINT flags) { return flags & (MF_GRAYED | MF_DISABLED); }

}  // namespace

int menuRows(const Window& w) {
  // A child window has no menu bar, whatever its menu field holds.
  if (!w.menu || (w.style & WS_CHILD)) return 0;
  Menu* x = menu(w.menu);
  // A handle whose menu is gone still counts as one row.
  if (!x) return 1;
  // The insets are taken without the menu, since its height is what is being worked out; only the
  // left and right borders matter for the width.
  RECT in = ncInsets(w.style, false);
  int rows = 1;
  layout(*x, (w.rect.right - w.rect.left) - in.left - in.right, &rows);
  return rows;
}

std::vector<MenuBarItem> menuBarItems(const Window& w) {
  std::vector<MenuBarItem> out;
  Menu* x = w.menu && !(w.style & WS_CHILD) ? menu(w.menu) : nullptr;
  if (!x) return out;
  RECT in = ncInsets(w.style, false);
  std::vector<RECT> at = layout(*x, (w.rect.right - w.rect.left) - in.left - in.right, nullptr);
  for (size_t k = 0; k < x->items.size(); ++k) {
    const Item& i = x->items[k];
    // Separators are left out of the result but still take their width in the layout, so a
    // result's index may differ from the item's position.
    if (!(i.flags & MF_SEPARATOR)) out.push_back(MenuBarItem{at[k], shown(i.text), blocked(i.flags)});
  }
  return out;
}

void resetMenus() { m() = Menus{}; }
const std::vector<POINT>& trackedPopups() { return m().tracked; }
int menuBarsDrawn() { return m().drawn; }

// A scripted pick: the bar (or system menu) item path by the texts the user reads.
std::string pickMenu(HWND h, const std::vector<std::string>& path, bool system) {
  // The window must be live when its own menu bar is asked for, as its menu is read directly. The
  // system menu is created on demand by GetSystemMenu.
  Window* w = win(h);
  HMENU cur = system ? GetSystemMenu(h, FALSE) : w->menu;
  if (!menu(cur)) return "has no menu";
  // Each step but the last must hit a pop-up and the last a command. The path "File", "Exit" moves
  // into the File submenu at k = 0 and posts the command at k = 1; "File" alone is refused. Both
  // sides are compared as shown, without case, and of several equal texts the last one counts.
  for (size_t k = 0; k < path.size(); ++k) {
    Menu* x = menu(cur);
    Item* hit = nullptr;
    for (Item& i : x->items)
      if (!(i.flags & MF_SEPARATOR) && strcasecmp(shown(i.text).c_str(), shown(path[k]).c_str()) == 0) hit = &i;
    if (!hit) return "has no menu item " + path[k];
    if (blocked(hit->flags)) return "picks the greyed menu item " + path[k];
    if (hit->flags & MF_POPUP) {
      if (k + 1 == path.size()) return "picks the menu " + path[k] + " without an item";
      cur = hit->sub;
      continue;
    }
    if (k + 1 != path.size()) return "has no menu under " + path[k];
    // The command is posted, not sent, so the window gets it through its message loop like other
    // queued input.
    UINT id = static_cast<UINT>(hit->id);
    if (system)
      PostMessage(h, WM_SYSCOMMAND, id, 0);
    else
      PostMessage(h, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    return "";
  }
  return "has no menu item";
}

// The id of a popup item named by its text; 0 when there is none or it is greyed.
UINT popupPick(HMENU h, const std::string& text) {
  // Goes depth first and takes the first match. A submenu's own title is no pick; only the
  // commands below it are.
  Menu* x = menu(h);
  if (!x) return 0;
  for (Item& i : x->items) {
    if (i.flags & MF_POPUP) {
      if (UINT in = popupPick(i.sub, text)) return in;
      continue;
    }
    if (!(i.flags & MF_SEPARATOR) && !blocked(i.flags) && strcasecmp(shown(i.text).c_str(), shown(text).c_str()) == 0)
      return static_cast<UINT>(i.id);
  }
  return 0;
}

void menuDump(std::ostream& out, HMENU h, int depth) {
  Menu* x = menu(h);
  if (!x) return;
  for (const Item& i : x->items) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << "item ";
    if (i.flags & MF_SEPARATOR) {
      out << "separator\n";
      continue;
    }
    // The raw text is written, so "&" marks and the key after a tab show up in the dump.
    out << '"' << i.text << '"';
    if (!(i.flags & MF_POPUP)) out << " id " << i.id;
    if (i.flags & MF_GRAYED) out << " greyed";
    if (i.flags & MF_CHECKED) out << " checked";
    out << "\n";
    if (i.flags & MF_POPUP) menuDump(out, i.sub, depth + 1);
  }
}

}  // namespace win32

using namespace win32;

const std::vector<POINT>& winPopupPoints() { return trackedPopups(); }

HMENU CreateMenu() { return failed("CreateMenu") ? HMENU{} : make(false); }
HMENU CreatePopupMenu() { return failed("CreatePopupMenu") ? HMENU{} : make(true); }

BOOL AppendMenu(HMENU h, UINT flags, UINT_PTR idOrPopup, const char* text) {
  if (failed("AppendMenu")) return FALSE;
  Menu* x = menu(h);
  // A pop-up entry must name a live menu when it is added. That menu may still be destroyed later
  // on its own, which is why readers of sub go through menu() again.
  if (!x || ((flags & MF_POPUP) && !menu(HMENU(static_cast<int32_t>(idOrPopup))))) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  Item i;
  setItem(i, flags, idOrPopup, text);
  x->items.push_back(i);
  return TRUE;
}

BOOL ModifyMenu(HMENU h, UINT item, UINT flags, UINT_PTR idOrPopup, const char* text) {
  if (failed("ModifyMenu")) return FALSE;
  Item* i = find(h, item, flags);
  if (!i) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  setItem(*i, flags, idOrPopup, text);
  return TRUE;
}

namespace {
BOOL removeItem(HMENU h, UINT item, UINT flags, bool destroySub) {
  // A search by command may find the item in a nested submenu, so the erase has to work on the
  // menu that holds it, not on h.
  Menu* owner = nullptr;
  Item* i = find(h, item, flags, &owner);
  if (!i) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The submenu is destroyed before the erase, which would leave i pointing at another item or
  // past the end. RemoveMenu skips this step, so the submenu's handle stays usable.
  if (destroySub && (i->flags & MF_POPUP)) destroy(i->sub);
  owner->items.erase(owner->items.begin() + (i - owner->items.data()));
  return TRUE;
}
}  // namespace

BOOL DeleteMenu(HMENU h, UINT item, UINT flags) { return failed("DeleteMenu") ? FALSE : removeItem(h, item, flags, true); }
BOOL RemoveMenu(HMENU h, UINT item, UINT flags) { return failed("RemoveMenu") ? FALSE : removeItem(h, item, flags, false); }

BOOL DestroyMenu(HMENU h) {
  if (failed("DestroyMenu")) return FALSE;
  if (!menu(h)) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // Windows that use the menu as their bar let go of it first, so none keeps a dead handle.
  // Entries of the window table can be null.
  for (auto& w : st().windows)
    if (w && w->menu == h) w->menu = nullptr;
  destroy(h);
  return TRUE;
}

UINT EnableMenuItem(HMENU h, UINT item, UINT flags) {
  Item* i = find(h, item, flags);
  if (!i) return static_cast<UINT>(-1);
  // Flags carries both the way of addressing and the new state. Both bits are replaced together,
  // so passing neither enables the item; the result is the earlier state, or -1 when there is no
  // such item.
  UINT old = i->flags & (MF_GRAYED | MF_DISABLED);
  i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT flags) {
  Item* i = find(h, item, flags);
  if (!i) return static_cast<DWORD>(-1);
  DWORD old = i->flags & MF_CHECKED;
  i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  Item* i = find(h, item, flags);
  if (!i) return static_cast<UINT>(-1);
  UINT state = i->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
  // For a pop-up the item count goes above the low byte: three items add 0x300. A submenu that is
  // gone adds nothing.
  if (i->flags & MF_POPUP)
    if (Menu* sub = menu(i->sub)) state |= static_cast<UINT>(sub->items.size()) << 8;
  return state;
}

int GetMenuString(HMENU h, UINT item, char* buffer, int size, UINT flags) {
  Item* i = find(h, item, flags);
  if (!i) return 0;
  int n = static_cast<int>(i->text.size());
  // Without a buffer the full length is returned. Otherwise size includes the terminator: "Open"
  // with a size of 3 gives "Op" and returns 2.
  if (!buffer || size <= 0) return n;
  n = std::min(n, size - 1);
  std::copy_n(i->text.data(), n, buffer);
  buffer[n] = '\0';
  return n;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = win(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menu : HMENU{};
}

BOOL SetMenu(HWND hwnd, HMENU h) {
  if (failed("SetMenu")) return FALSE;
  Window* w = win(hwnd);
  if (!w || (w->style & WS_CHILD)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (h && !menu(h)) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The bar takes its rows from the client area, so the client height is compared before and
  // after. WM_SIZE goes out only if it changed; swapping bars with equally many rows sends none.
  // The former menu is not destroyed and stays with the caller.
  RECT before = clientInWindow(*w);
  w->menu = h;
  RECT after = clientInWindow(*w);
  if (before.bottom - before.top != after.bottom - after.top)
    SendMessage(hwnd, WM_SIZE, static_cast<WPARAM>(w->sizeState),
                MAKELPARAM(static_cast<WORD>(after.right - after.left), static_cast<WORD>(after.bottom - after.top)));
  // The window procedure may have destroyed the window during WM_SIZE, so it is looked up again
  // and w is not used after that call.
  if (win(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

HMENU GetSubMenu(HMENU h, int position) {
  Menu* x = menu(h);
  if (!x || position < 0 || static_cast<size_t>(position) >= x->items.size()) return nullptr;
  const Item& i = x->items[static_cast<size_t>(position)];
  return (i.flags & MF_POPUP) ? i.sub : HMENU{};
}

int GetMenuItemCount(HMENU h) {
  Menu* x = menu(h);
  if (!x) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(x->items.size());
}

UINT GetMenuItemID(HMENU h, int position) {
  Menu* x = menu(h);
  // The value -1 stands for a bad position and also for a pop-up, which has no command of its own.
  if (!x || position < 0 || static_cast<size_t>(position) >= x->items.size()) return static_cast<UINT>(-1);
  const Item& i = x->items[static_cast<size_t>(position)];
  return (i.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(i.id);
}

BOOL GetMenuItemRect(HWND hwnd, HMENU h, UINT position, RECT* rect) {
  Window* w = win(hwnd);
  Menu* x = menu(h);
  if (!w || !x || !rect || w->menu != h || position >= x->items.size()) return FALSE;
  RECT in = ncInsets(w->style, false);
  int ww = (w->rect.right - w->rect.left) - in.left - in.right;
  std::vector<RECT> r = layout(*x, ww, nullptr);
  POINT o = windowOrigin(*w);
  // The layout is relative to the bar, so the window's screen origin and the insets are added.
  // With the origin at (100, 50), insets of 4 left and 23 top, an item at {40, 0, 90, 18} gives
  // {144, 73, 194, 91}.
  int top = o.y + in.top;
  int left = o.x + in.left;
  *rect = RECT{left + r[position].left, top + r[position].top, left + r[position].right, top + r[position].bottom};
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = win(hwnd);
  if (!w) return nullptr;
  auto& sys = m().systemMenus;
  auto it = sys.find(hwnd.id);
  // Reverting only drops the window's copy and returns null; the next call without revert builds a
  // fresh one with the standard items.
  if (revert) {
    if (it != sys.end()) {
      destroy(it->second);
      sys.erase(it);
    }
    return nullptr;
  }
  // The remembered menu may have been destroyed through DestroyMenu, so its handle is checked
  // before it is given out again.
  if (it != sys.end() && menu(it->second)) return it->second;
  HMENU h = make(true);
  AppendMenu(h, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(h, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(h, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(h, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(h, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(h, MF_SEPARATOR, 0, nullptr);
  AppendMenu(h, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  sys[hwnd.id] = h;
  return h;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (failed("DrawMenuBar")) return FALSE;
  if (!win(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Nothing is painted here; the call is only counted for menuBarsDrawn.
  ++m().drawn;
  return TRUE;
}

BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (failed("TrackPopupMenu")) return FALSE;
  if (!menu(h)) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // No menu is shown and nothing waits: the place is recorded and the pick comes from the script's
  // next line if that is a "popup" line. The word "none" there means the menu was left without a
  // pick.
  m().tracked.push_back(POINT{x, y});
  std::string word;
  int line = 0;
  UINT id = 0;
  if (takeScripted("popup", word, line) && word != "none") {
    id = popupPick(h, word);
    // A pick that names no enabled item ends the run, as endInput does not return.
    if (!id) endInput("Window input line " + std::to_string(line) + " picks no item of the pop-up menu: " + word);
  }
  // Without TPM_RETURNCMD a menu left without a pick is still a success.
  if (!id) return (flags & TPM_RETURNCMD) ? 0 : TRUE;
  // With TPM_RETURNCMD the command is the return value and no message is posted, so the caller
  // does not get it twice.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  if (win(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  return TRUE;
}

HMENU LoadMenu(HINSTANCE instance, const char* name) {
  if (failed("LoadMenu")) return nullptr;
  // A numeric resource name is the number itself held in the pointer, so it is converted and never
  // read as text. Each successful call builds a new menu with its own handle.
  const std::vector<GvMenuItem>* items =
      instance == kResourceModule && IS_INTRESOURCE(name) ? gvresMenu(static_cast<int>(reinterpret_cast<uintptr_t>(name))) : nullptr;
  if (!items) {
    setError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return build(*items, false);
}

HACCEL LoadAccelerators(HINSTANCE instance, const char* name) {
  if (failed("LoadAccelerators")) return nullptr;
  int id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : -1;
  if (instance != kResourceModule || !gvresAccelerators(id)) {
    setError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return HACCEL(id);  // loading again gives the same table
}

int TranslateAccelerator(HWND target, HACCEL table, const MSG* msg) {
  if (!target || !win(target) || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
  const std::vector<GvAccel>* a = gvresAccelerators(table.id);
  if (!a) return 0;
  // The control state must equal the entry's exactly: a plain key does not trigger a Ctrl entry,
  // nor the other way round. Shift is not looked at.
  bool ctrl = msg->lPrivate & MK_CONTROL;
  for (const GvAccel& k : *a)
    if (k.ctrl == ctrl && static_cast<WPARAM>(k.key) == msg->wParam) {
      // The high word 1 marks a command from an accelerator; menu picks carry 0. The command is
      // sent, so it has been handled by the time 1 tells the caller that the key is used up.
      SendMessage(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(k.command), 1), 0);
      return 1;
    }
  return 0;
}

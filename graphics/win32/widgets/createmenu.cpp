// The menu description (headers in registry list 7, each header's items in a dynamic list of
// their own) and the block-format menus, whose entries take the command id 3000 plus their
// choice index so that a pick arrives at the dialog as a control command with that index.
#include "graphics/win32/widgets/createmenu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/win32/widgets/internal.h"

namespace {
// What the iterators may hand over at most: every header of a bar and every choice entry.
constexpr int kMaxHeaders = 20, kMaxChoices = 400;
constexpr int32_t kTextSize = 256;

// A copy of the text in memory of the xl layer (null stays null); 999 without memory.
Status16 copyText(const char* text, char*& out) {
  out = nullptr;
  if (!text) return 1;
  size_t n = std::strlen(text) + 1;
  if (xlAllocT(&out, n) != 1) return kObjNoMemory;
  std::memcpy(out, text, n);
  return 1;
}

void freeText(char*& text) {
  if (text) xlFree(text);
  text = nullptr;
}

void freeItemList(int16_t list) {
  for (MenuItem* item : listRecords<MenuItem>(list, kMenuItemMarker))
    if (item->subList >= 0 && item->subList != list) freeItemList(item->subList);
  while (objListFirst(list) == 1) {
    auto* item = static_cast<MenuItem*>(objListCurrent(list));
    if (objListDeleteCurrent(list) != 1) break;
    if (!item || item->marker != kMenuItemMarker) continue;
    freeText(item->text);
    freeText(item->text2);
    freeText(item->text3);
    xlFree(item);
  }
}

// ---- the block-format tree ----
using Iterator = MenuReaders::Reader;
// The menu store's readers, registered by the interpreter at start-up.
const MenuReaders* menuReaders = nullptr;

struct ItemNode {
  std::string text;
  int32_t kind;  // 1 command, 3 separator
  int32_t enabled;
  bool nested = false;  // a block: a pop-up entry, even without entries of its own
  std::vector<ItemNode> children;
};

struct HeaderNode {
  std::string text;
  int32_t enabled;
  std::vector<ItemNode> items;
};

// One item list up to its end of block, nested blocks as children. False when the choices run
// out without an end of block (or nest deeper than there are choices).
bool readItems(Iterator next, int32_t& index, std::vector<ItemNode>& list, int depth) {
  if (depth > kMaxChoices) return false;
  while (index <= kMaxChoices) {
    char buffer[kTextSize];
    int32_t kind = 0, length = 0, enabled = 1;
    next(index, kind, buffer, length, enabled, kTextSize);
    if (kind == kPdEndBlock) return true;
    ItemNode node;
    if (kind == kPdSeparator) {
      node.kind = 3;
    } else {
      node.kind = 1;
      node.text.assign(buffer, static_cast<size_t>(std::clamp(length, 0, kTextSize)));
    }
    node.enabled = enabled;
    node.nested = kind == kPdNested;
    if (node.nested && !readItems(next, index, node.children, depth + 1)) return false;
    list.push_back(std::move(node));
  }
  return false;
}

HMENU makeItems(std::vector<ItemNode>& nodes, int32_t& counter) {
  HMENU menu = CreatePopupMenu();
  for (ItemNode& node : nodes) {
    ++counter;
    // An empty block is a pop-up entry too: its end of block takes its choice index.
    if (node.nested) {
      HMENU sub = makeItems(node.children, counter);
      AppendMenu(menu, MF_POPUP | MF_STRING, static_cast<UINT_PTR>(sub.id), node.text.c_str());
      continue;
    }
    UINT flags = node.kind == 3 ? MF_SEPARATOR : MF_STRING;
    if (node.enabled == 0) flags |= MF_GRAYED;
    AppendMenu(menu, flags, static_cast<UINT_PTR>(counter), node.text.c_str());
  }
  // The end of the block has its choice index too.
  ++counter;
  return menu;
}

// Searches the menu's entries in choice-index order; true when the index was met.
bool enableChoice(HMENU menu, int32_t& counter, int16_t choice, int32_t flag) {
  UINT state = flag == 1 ? MF_ENABLED : MF_GRAYED;
  int count = GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    ++counter;
    HMENU sub = GetSubMenu(menu, pos);
    if (counter == choice) {
      if (sub) EnableMenuItem(menu, static_cast<UINT>(pos), MF_BYPOSITION | state);
      else EnableMenuItem(menu, GetMenuItemID(menu, pos), MF_BYCOMMAND | state);
      return true;
    }
    if (sub && enableChoice(sub, counter, choice, flag)) return true;
  }
  ++counter;
  return false;
}
}  // namespace

Status16 menuDescAddHeader(const char* text, int32_t command, int16_t first, int16_t last) {
  if (!objListFind(kMenuHeaderList)) {
    Status16 s = objListCreate(kMenuHeaderList);
    if (s != 1) return s;
  }
  MenuHeader* h = nullptr;
  if (xlAllocT(&h, sizeof *h) != 1) return kObjNoMemory;
  char* copy = nullptr;
  if (copyText(text ? text : "", copy) != 1) {
    xlFree(h);
    return kObjNoMemory;
  }
  *h = MenuHeader{copy, command, objNextDynamicId(), first, last, kMenuHeaderMarker};
  Status16 s = objListAdd(kMenuHeaderList, 1, h);
  if (s != 1) {
    freeText(h->text);
    xlFree(h);
  }
  return s;
}

Status16 menuDescItemList(int16_t number, int16_t& list) {
  MenuHeader* h = nullptr;
  Status16 s = objFindRecord<MenuHeader>(kMenuHeaderList, kMenuHeaderMarker,
                                         [&](const MenuHeader& r) { return r.first <= number && r.last >= number; }, h);
  if (s == 1) list = h->itemList;
  return s;
}

Status16 menuDescAddItem(int16_t number, const char* text, int32_t kind, const char* text2, const char* text3,
                         int32_t enabled, int32_t checked, int16_t subList) {
  int16_t list = 0;
  Status16 s = menuDescItemList(number, list);
  if (s != 1) return s;
  if (!objListFind(list)) {
    s = objListCreate(list);
    if (s != 1) return s;
  }
  MenuItem* item = nullptr;
  if (xlAllocT(&item, sizeof *item) != 1) return kObjNoMemory;
  *item = MenuItem{static_cast<int16_t>(number + 1), nullptr, kind, nullptr, nullptr, enabled, checked, subList,
                   kMenuItemMarker};
  if (copyText(text, item->text) != 1 || copyText(text2, item->text2) != 1 || copyText(text3, item->text3) != 1) {
    s = kObjNoMemory;
  } else {
    s = objListAdd(list, 1, item);
  }
  if (s != 1) {
    freeText(item->text);
    freeText(item->text2);
    freeText(item->text3);
    xlFree(item);
  }
  return s;
}

Status16 menuDescFree() {
  for (MenuHeader* h : listRecords<MenuHeader>(kMenuHeaderList, kMenuHeaderMarker)) freeItemList(h->itemList);
  while (objListFirst(kMenuHeaderList) == 1) {
    auto* h = static_cast<MenuHeader*>(objListCurrent(kMenuHeaderList));
    if (objListDeleteCurrent(kMenuHeaderList) != 1) break;
    if (!h || h->marker != kMenuHeaderMarker) continue;
    freeText(h->text);
    xlFree(h);
  }
  return 1;
}

void pdSetMenuReaders(const MenuReaders* readers) { menuReaders = readers; }

Status16 pdMenuCreate(int16_t popup, HMENU& menu, int16_t source) {
  menu = HMENU{};
  if (!menuReaders) return 0;
  const MenuReaders::Pair& from = source == 1 ? menuReaders->formBar : menuReaders->pulldown;
  Iterator nextHeader = from.nextHeader;
  Iterator nextChoice = from.nextChoice;
  std::vector<HeaderNode> headers;
  int32_t headerIndex = 1, choiceIndex = 1;
  for (;;) {
    // A bar without its end mark ends after its last possible header.
    if (headerIndex > kMaxHeaders) break;
    char buffer[kTextSize];
    int32_t kind = 0, length = 0, enabled = 1;
    nextHeader(headerIndex, kind, buffer, length, enabled, kTextSize);
    if (kind == kPdEndMenu) break;
    HeaderNode h{std::string(buffer, static_cast<size_t>(std::clamp(length, 0, kTextSize))), enabled, {}};
    if (!readItems(nextChoice, choiceIndex, h.items, 0)) return 0;
    headers.push_back(std::move(h));
  }
  HMENU bar = CreateMenu();
  int32_t counter = kBlockCommandBase;
  for (size_t pos = 0; pos < headers.size(); ++pos) {
    HMENU sub = makeItems(headers[pos].items, counter);
    AppendMenu(bar, MF_POPUP | MF_STRING, static_cast<UINT_PTR>(sub.id), headers[pos].text.c_str());
    if (headers[pos].enabled == 0) EnableMenuItem(bar, static_cast<UINT>(pos), MF_BYPOSITION | MF_GRAYED);
  }
  if (popup == 1) {
    HMENU outer = CreateMenu();
    AppendMenu(outer, MF_POPUP | MF_STRING, static_cast<UINT_PTR>(bar.id), "");
  }
  menu = bar;
  return 1;
}

Status16 pdMenuEnableChoice(HMENU menu, int16_t choice, int32_t flag) {
  int32_t counter = 0;
  int count = GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    HMENU sub = GetSubMenu(menu, pos);
    if (sub && enableChoice(sub, counter, choice, flag)) return 1;
  }
  return 0;
}

Status16 pdMenuEnableHeader(HMENU menu, int16_t position, int32_t flag) {
  if (position < 0 || position >= GetMenuItemCount(menu)) return 0;
  EnableMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | (flag == 1 ? MF_ENABLED : MF_GRAYED));
  return 1;
}

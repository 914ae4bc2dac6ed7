// The resource library's dialogs, menus, accelerators, icons and cursors.
#include "platform/gvres/resources.h"

#include <algorithm>

namespace {
// Styles as the templates give them.
constexpr uint32_t kChild = 0x40000000 | 0x10000000;  // WS_CHILD | WS_VISIBLE
constexpr uint32_t kTab = 0x00010000, kGroup = 0x00020000;
constexpr uint32_t kDefPush = 1;
// The value already contains the bits of kChild, kGroup and kTab, so the list boxes use it alone.
constexpr uint32_t kListStyle = 0x50B30181;  // visible child, border, scroll bar, group, tab stop, notify, tab stops, no integral height
constexpr uint32_t kIcon = 3;                // SS_ICON

// The table is built on the first call and lives until the program ends, so pointers into it stay
// valid. Entries are filled by position, so the field order of GvDialog and GvControl must not
// change without changing them too.
const std::vector<GvDialog>& dialogs() {
  static const std::vector<GvDialog> d = {
      {118, 0x80C800C0, "About Register", 8, "MS Sans Serif", 0, 0, 183, 92,
       {{"button", "OK", 1, 126, 7, 50, 14, kChild | kGroup | kTab | kDefPush},
        {"static", "#108", -1, 31, 14, 21, 20, kChild | kIcon},
        {"static", "Image registration", -1, 54, 41, 120, 8, kChild},
        {"static", "GAV 7.1.2", -1, 61, 62, 100, 8, kChild}}},
      {1000, 0x80CB00C0, "GAV", 8, "MS Sans Serif", 0, 0, 459, 327,
       {{"button", "&Continue", 1003, 5, 305, 50, 14, kChild | kGroup | kTab},
        {"button", "&Pause", 1002, 81, 305, 50, 14, kChild | kTab},
        {"button", "&Quit", 1004, 157, 305, 50, 14, kChild | kTab},
        {"listbox", "", 1001, 4, 3, 451, 295, kListStyle}}},
      {1100, 0x80C800C0, "Popup", 8, "MS Sans Serif", 0, 0, 183, 118,
       {{"button", "&OK", 1102, 11, 97, 50, 14, kChild | kGroup | kTab | kDefPush},
        {"button", "&Cancel", 1103, 77, 97, 50, 14, kChild | kTab},
        {"listbox", "", 1101, 5, 10, 172, 80, kListStyle}}},
  };
  return d;
}

GvMenuItem leaf(const char* text, int id) { return GvMenuItem{text, id, {}}; }
// A separator is an entry with no text, no id and no items; code that walks a menu must test for
// it before treating an entry as a command.
GvMenuItem separator() { return GvMenuItem{"", 0, {}}; }
// A popup carries id 0 because it opens its items and issues no command itself.
GvMenuItem popup(const char* text, std::vector<GvMenuItem> items) { return GvMenuItem{text, 0, std::move(items)}; }

// The tab character divides the label from the key text shown beside it. That text is only a
// label: the key works through accel103, so a changed key must be changed in both places.
const std::vector<GvMenuItem>& panZoom() {
  static const std::vector<GvMenuItem> m = {
      popup("&Pan/Zoom",
       {leaf("&Create\tCtrl+w", 1001), leaf("&Pan\tCtrl+a", 1002), leaf("Zoom &In\tCtrl+v", 1003),
        leaf("Zoom &out\tCtrl+x", 1004), leaf("Zoom I&n Center\tCtrl+i", 1005), leaf("Zoom O&ut Center\tCtrl+o", 1006),
        leaf("&Extent\tCtrl+e", 1007), leaf("&Get Extent\tCtrl+g", 1008), leaf("&Fullview\tCtrl+f", 1009),
        leaf("&Scale 1:1\tCtrl+t", 1010), leaf("&Redisplay\tCtrl+r", 1011), leaf("&Quit\tCtrl+d", 1012)})};
  return m;
}

// Ids 1001 and 1002 are Cascade and Tile here but Create and Pan in the pan/zoom menu, so a
// command id has meaning only together with its menu.
const std::vector<GvMenuItem>& frameMenu() {
  static const std::vector<GvMenuItem> m = {
      popup("&File", {leaf("&Save Transformation", 40015), separator(), leaf("&Quit", 40013)}),
      popup("&Edit", {leaf("&Register", 40016), leaf("&Reset Transformation", 40019)}),
      popup("&View", {leaf("Re&draw Overlay Canvas", 40020), leaf("&Lock Image", 40017), separator(), leaf("Link &Actions...", 40021)}),
      popup("&Window", {leaf("&Cascade", 1001), leaf("&Tile", 1002)}),
      popup("&Help", {leaf("Help &Contents", 4001), separator(), leaf("&About...", 4002)})};
  return m;
}

// Commands 1001 to 1012 are those of the pan/zoom menu, in the same order: Ctrl+W gives 1001, its
// Create entry.
const std::vector<GvAccel>& accel103() {
  static const std::vector<GvAccel> a = {
      {true, 'W', 1001}, {true, 'A', 1002}, {true, 'V', 1003}, {true, 'X', 1004},
      {true, 'I', 1005}, {true, 'O', 1006}, {true, 'E', 1007}, {true, 'G', 1008},
      {true, 'F', 1009}, {true, 'T', 1010}, {true, 'R', 1011}, {true, 'D', 1012}};
  return a;
}
}  // namespace

// Returns the first entry with that id, so ids in the table must stay unique. The caller does not
// own the result and must not delete it.
const GvDialog* gvresDialog(int id) {
  for (const GvDialog& d : dialogs())
    if (d.id == id) return &d;
  return nullptr;
}

// Menus and accelerators have no id field of their own; the numbers are bound to the tables here,
// and a new table needs its case added.
const std::vector<GvMenuItem>* gvresMenu(int id) {
  if (id == 102) return &panZoom();
  if (id == 115) return &frameMenu();
  return nullptr;
}

const std::vector<GvAccel>* gvresAccelerators(int id) { return id == 103 ? &accel103() : nullptr; }

bool gvresHasIcon(int id) { return id == 101 || id == 102 || id == 103 || id == 108; }

// Icons and cursors are numbered separately: 108 is in both lists, while 101 is an icon only.
bool gvresHasCursor(int id) {
  static const int ids[] = {106, 107, 108, 109, 110, 111, 112, 113, 114, 200};
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

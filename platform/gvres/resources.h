// The resources of the resource library as data: dialog templates (positions and sizes in dialog
// units of the template font), menus, the accelerator table and the ids of its icons and
// cursors (docs/gvres.md). The window system builds windows, menus and tables from these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GvControl {
  std::string cls;  // "button", "static", "edit", "listbox", "scrollbar"
  std::string text;
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0;
};

struct GvDialog {
  int id = 0;
  uint32_t style = 0;
  std::string caption;
  int points = 8;
  std::string face;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<GvControl> controls;
};

struct GvMenuItem {
  std::string text;  // empty for a separator
  int id = 0;
  std::vector<GvMenuItem> items;  // a popup when not empty
};

struct GvAccel {
  bool ctrl = false;
  int key = 0;  // virtual key: the upper-case letter
  int command = 0;
};

// The template, menu or table of that id; null when the library has none.
const GvDialog* gvresDialog(int id);
const std::vector<GvMenuItem>* gvresMenu(int id);
const std::vector<GvAccel>* gvresAccelerators(int id);
// True when the library holds an icon or a cursor of that id.
bool gvresHasIcon(int id);
bool gvresHasCursor(int id);

// Menus as input sources of the interpreter (&MENU) and the tablet and digitizer menus whose
// cells turn digitised points into input lines.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

struct MenuRequest;

// Makes the requested menu the current input source (the table entry behind SRCMEN): pushes
// the current source, reads or finds the menu and sets the source record. Status 0 or -1
// after the interpreter's error message (the pushed source popped again).
void menuSourcePush(const MenuRequest& request, int32_t& status);
// Save and reload of the working copy of the display menu that is the current source.
void SRCMSV();
void SRCMRS();

// mencmn: the tablet or digitizer menu in memory.
struct MenuCells {
  static constexpr int32_t kCells = 1600;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t kind = 0;  // 1 digitizer, 2 tablet
  int32_t misses = 0;
  std::array<float, 4> corners{};  // x-low, y-low, x-high, y-high
  std::array<int32_t, kCells> code{};
  std::array<Chars<80>, kCells> text{};
  std::array<int32_t, kCells> length{};  // the text's length as written (a quoted blank kept)
  void reset() { *this = MenuCells(); }
};
MenuCells& mencmn();

// Reads a tablet (kind 2) or digitizer (kind 1) menu file; unit 0 opens it, another unit stands
// after its header. Status 0 or negative after a NONFTL message; the file is closed.
void MENURD(CText file, const int32_t& kind, const int32_t& unit, const int32_t& unused, int32_t& status);
// The two corners digitised on the tablet, in either order.
void MENUPO(int32_t& status);
void MENUIN(const float& x1, const float& y1, const float& x2, const float& y2);
void MENUOT(float& xlow, float& ylow, float& xhigh, float& yhigh);
// One point from the device of the menu's kind.
void MENUXY(float& x, float& y, int32_t& status);
// Builds one input line from picks into the blank-padded field.
void MENUGT(Text line);
// Tests put a source of points in place of the devices (nullptr: the devices).
void menuSetPointSource(void (*source)(float& x, float& y, int32_t& status));

// What the menu builder reads from the menu store: the structure codes of a stored menu's
// headers and choices, and the iterators that hand them over. The interpreter keeps the store
// and registers its iterators (pdSetMenuReaders, createmenu.h) at start-up.
#pragma once
#include <cstdint>

// Choice and header structure codes.
enum : int32_t { kPdItem = 1, kPdNested = -2, kPdSeparator = -3, kPdEndBlock = -4, kPdEndMenu = -5 };

// The new-format pulldown menu and a form's own bar, each as a header and an item iterator.
struct MenuReaders {
  using Reader = void (*)(int32_t& index, int32_t& kind, char* text, int32_t& length, int32_t& enabled,
                          int32_t size);
  struct Pair {
    Reader nextHeader, nextChoice;
  };
  Pair pulldown, formBar;
};

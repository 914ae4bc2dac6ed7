// The windowed menu layer: the state its initialiser clears and the page-window routines that
// the interpreter's display-class hooks pass on to in display class 2. The windows themselves
// are not built: the routines answer as a page window that is not shown.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

struct Sm2Common {
  std::array<int32_t, 6> state{};
  int32_t counter = 0;
  void reset() { *this = Sm2Common(); }
};
Sm2Common& sm2cmn();

// Start-up initialiser: the six state words and the counter become 0.
void SM2BD();
// Page-window routines (arguments as the hooks of the same name with SMG get them).
void SM2CHK(int32_t& rows, int32_t& columns, int32_t& firstRow, int32_t& firstColumn,
            int32_t& status);
// A display setting by code: 1 lines per page (0, no paging), 3 screen rows (24), 4 screen
// columns (80); 0 for other codes.
int32_t VALSM2(int32_t code);
void SM2TXI();
int32_t SM2BIG();
void SM2WEE(int32_t& lines);
void SM2LOW();
void SM2HIH();
void SM2TXE(int32_t& status);
void SM2TXT(CText line, int32_t& status);
void SM2FIL(CText file, int32_t& status);

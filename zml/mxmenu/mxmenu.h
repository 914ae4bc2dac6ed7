// Matrix menus: a titled list of at most 100 labelled items, in one column or several.
#pragma once
#include <cstdint>

// Reads the rest of an open matrix menu file (after its header line) into the matrix working
// copy and closes the file: line 2 "layout side", line 3 the title, then one item per line
// ("label line"). Status 0, -2 (read or format error) or -3, each after its message.
void MXREAD(const int32_t& unit, int32_t& status);

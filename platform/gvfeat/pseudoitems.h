// Pseudo items: names that the feature library answers for every table without a column of
// their own. "$hidden" is the user number given to arcs that no user drew (boundaries the
// system adds, such as the tile outlines of a tiling scheme's coverage).
#pragma once
#include <cstdint>

// The code of the pseudo item `name` (case ignored): 5000 plus its number; 0 when the name is
// no pseudo item (or null).
int32_t tblpieC(const char* name);
// The value of pseudo item number `number` (its code less 5000); 0 for a number that names none.
double tblpivC(int32_t number);

// Grid and stack tests and the grid listing of a workspace, on the descriptor files of
// gridio.h.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

void GRDEXI(CText name, int32_t& exists);  // exists 1 for a grid, else 0
void STKEXI(CText name, int32_t& exists);  // exists 1 for a stack, else 0
int32_t StackExists(const char* name);
// The grids of a directory by the workspace listings' resumable protocol (k in/out, names in
// slots of width characters, at most maxn): status 0; -1 when the name is no directory.
void WRKGRD(CText dir, const int32_t& maxn, int32_t& k, Text names, const int32_t& width, int32_t& found,
            int32_t& status);
// The grid library's own catalogue of a converted workspace: it keeps none here, so there is
// nothing to convert.
void stawsconvC(const char* workspace, int32_t direction);

// Adaptive tiling schemes: tiles that follow the density of a coverage's label points, each
// weighted by an item of its polygon attribute table. A node is halved along alternating axes
// until it holds at most one distinct point or weighs no more than the limit; the leaves are
// the tiles, written as a scheme file of tiling.h.
#pragma once
#include <cstdint>

// 0, or 1 scheme file not created (also for an extent that is not ordered), 2 label file not
// opened, 5 a split failed for lack of memory, 9 item channel not opened, 10 points not read.
// A blank location is FATAL.
int32_t Tiling_Adaptive(const char* path, const char* location, const char* coverage, const char* item,
                        double limit, const double extent[4]);

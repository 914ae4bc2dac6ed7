// Description of one grid from its descriptor file (docs/gvgridio.md) and the grid report.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// The facts of a grid: cell sizes x and y, size {rows, columns}, box {xmin, ymin, xmax, ymax},
// statistics {zmin, zmax, mean, standard deviation} (zeros when the grid records none), cell
// type (1 integer, 2 floating point), number of classes and the value table's record length
// (both 0: the substitute keeps no value table). Status 0, or -1 when the name is no readable
// grid.
struct GridFacts {
  std::array<double, 2> cellSize{};
  std::array<int32_t, 2> size{};
  std::array<double, 4> box{};
  std::array<double, 4> stats{};
  int32_t cellType = 0, classes = 0, vatBytes = 0;
};
void GRDDSD(CText name, GridFacts& facts, int32_t& status);
// Writes the grid report through the paged line writer: status 0, or 1 when a line could not
// be written.
void PRTGRD(CText name, const GridFacts& facts, int32_t& status);

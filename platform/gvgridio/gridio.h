// The grid library: existence of grids and stacks, and the headers of SVF files and lattices.
// Grids, stacks and lattices are small descriptor files (docs/gvgridio.md).
#pragma once
#include <cstdint>

// 1 when the name is a grid (a directory holding "grid.hdr"), else 0.
int32_t CellLyrExists(const char* name);
// 1 when the name is a stack (a directory holding "stack.hdr"), else 0.
int32_t GenStackExists(const char* name);

// Opens an SVF file for reading its 16-bit values in order; the handle, or -1.
int32_t gopenC(const char* path);
// Reads the next count values into values; status 0, or -1 when the file ends first (the
// values not read are 0).
void greadC(int32_t handle, int32_t count, int16_t* values, int32_t& status);
// Closes an SVF handle; 0, or -1 for a handle that is not open.
int32_t gcloseC(int32_t handle);

// The header of a lattice: columns, rows, the lower-left lattice point and the spacing.
struct LatticeValues {
  int32_t ncols = 0;
  int32_t nrows = 0;
  float xorigin = 0, yorigin = 0;
  float xspacing = 0, yspacing = 0;
  int32_t reserved1 = 0, reserved2 = 0;
};
// Opens a lattice (mode 0 reads); status 0, or -1 when it does not open or is damaged.
void latopnC(const char* name, int32_t& handle, int32_t mode, int32_t& status);
// The header of an open lattice; status 0 or -1.
void lathdrC(int32_t handle, LatticeValues& header, int32_t& status);
// Closes a lattice handle; status 0 or -1.
void latclsC(int32_t handle, int32_t& status);

// Grid value layers and stacks read from their descriptor files ("grid.hdr", "stack.hdr";
// docs/gvgridio.md): cell size, box, value storage and statistics, for the image library.
// Routines answer 1 (or a count, or a handle) for success and -1 for failure, silently.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Prepares the grid library; 1.
int32_t GridIOInit();

// The layer grids of a stack, as paths (relative names are taken beside the stack): the count,
// or -1 when the stack cannot be read.
int32_t GenStackNamesRead(const char* stack, std::vector<std::string>& names);
void StackNamesFree(std::vector<std::string>& names);
// The number of layers of a stack, or -1.
int32_t GenStackNLayers(const char* stack);
// Cell size {dx, dy} and box {xmin, ymin, xmax, ymax} of a stack: 1 or -1.
int32_t GenStackCellSize(const char* stack, std::array<double, 2>& cellSize);
int32_t GenStackBnd(const char* stack, std::array<double, 4>& box);
// The data type of a stack's layers (1 integer, 2 float) and their storage depth (8 or 32):
// 1, or -1 when the stack cannot be read.
int32_t StackDtypeDepth(const char* stack, int32_t& type, int32_t& depth);
// Opens a table of a stack (its "INDEX" table, whose record size the descriptor gives): a
// handle, or -1 when the stack has no such table. TabloNbytes gives the record size of an open
// table (-1 for a bad handle); StakClose closes it (0, or -1 for a bad handle).
int32_t StakOpen(const char* stack, const char* table, int32_t mode);
int32_t TabloNbytes(int32_t handle);
int32_t StakClose(int32_t handle);

// Opens the value item ("VALUE") of a grid. type receives the cell type (1 integer, 2 float)
// in word 0; info holds the storage: word 0 the storage depth, word 5 the compression (0 run
// length, 1 none); geometry holds the box and the cell size. The handle, or -1.
int32_t CellLyrOpen(const char* name, const char* item, int32_t mode, int32_t access, std::array<int32_t, 8>& type,
                    std::array<int32_t, 8>& info, std::array<double, 6>& geometry);
// 0, or -1 for a handle that is not open.
int32_t CellLyrClose(int32_t handle);
// 1 when the layer's values fit 8 bits (stored at depth 8), else 0; -1 for a bad handle.
int32_t CellLyr8BitAccessOK(int32_t handle);
// Sets the depth at which the layer is accessed (8 only where allowed, else 32): 1 or -1.
int32_t CellLyrSetAccessDepth(int32_t handle, int32_t depth);
// The access depth (32 until set), or -1 for a bad handle.
int32_t CellLyrAccessDepth(int32_t handle);

// Statistics of a grid's values: 1, or -1 when the grid records none.
int32_t StaGet(const char* name, double& minimum, double& maximum, double& mean, double& stdDev);
// The grid's path for a grid name (trailing '/' dropped): 1, or -1 when the name is no grid.
int32_t ParseEvalueExp(const char* name, std::string& path);
// Cell size {dx, dy} of a grid: 1, or -1 when the header lacks a positive one.
int32_t HdrRead(const char* path, std::array<double, 2>& cellSize);
// Box {xmin, ymin, xmax, ymax} of a grid: 1, or -1.
int32_t BndCellRead(const char* path, std::array<double, 4>& box);

// Tiling schemes of Vaultix libraries: the file "tiles.ts" (a record file of type 696969: the
// extent, level and largest node in the header, the tile bit set as record 1, the tile
// locations from record 3), the regular scheme, loading, the geometric queries, the scheme
// written as a coverage, 100 numbered handles and one current scheme.
// Tiles are the leaves of a binary tree over the extent: node 1 is the whole extent, node n has
// the children 2n (the upper half of the split axis) and 2n + 1 (the lower half); splits
// alternate between the axes, the first along x when the extent is at least as wide as high.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

constexpr int32_t kTilingType = 696969;

struct TilingScheme {
  std::string dir;               // the directory of the scheme file
  double extent[4] = {};         // xmin, ymin, xmax, ymax
  int32_t level = 0, maxNode = 0, tiles = 0;
  std::vector<int32_t> nodeRecord;  // per node 0..maxNode: its tile's record number, 0 no tile
  std::vector<int32_t> tileNode;    // per tile 1..tiles (index 0 unused)
  int primary = 0;               // 0 x, 1 y
  int32_t cells[2] = {1, 1};     // along x and y
  double size[2] = {0, 0};
  int32_t unit = 0;              // the scheme file, open for the locations
};

// The regular scheme of 2^level tiles "tile_1" .. into the file: 0, or 1 when it cannot be
// made. A blank location, an empty extent or a level outside 0-21 is FATAL.
int32_t Tiling_Default(const char* path, const char* location, const double extent[4], int32_t level);
// Loads a scheme: the scheme, or nullptr with error 2 cannot open, 3 not a scheme file,
// 4 tile bit set unreadable, 5 out of memory.
TilingScheme* tiling_read_scheme(const char* path, int32_t& error);
void tiling_release(TilingScheme* scheme);
// -t when the box lies within tile t; a bit set of the tiles the box overlaps (the caller frees
// it with bitclsC); 0 when it overlaps none.
int32_t tiling_overlap(const TilingScheme& scheme, const double box[4]);
// The location of tile t: 0; 6 no such tile or no readable record; 7 it does not fit.
int32_t tiling_location(const TilingScheme& scheme, int32_t tile, char* text, int32_t size);
// The box of tile t: 0, or 6 no such tile.
int32_t tiling_box(const TilingScheme& scheme, int32_t tile, double box[4]);
// Code 1 the number of tiles, 2 the level (other codes FATAL).
int32_t Tiling_Information(const TilingScheme& scheme, int32_t code);
// Writes the scheme as a polygon coverage of its tiles and registers it with the archive:
// 0, or 8 when the coverage cannot be made or registered (it is then deleted).
int32_t tiling_write_cover(const TilingScheme& scheme, const char* coverage);
// The coverage of the tiles without its registration: 0, or 8 (nothing is left); smallest is
// the smallest tile side.
int32_t tilingMakeCover(const TilingScheme& scheme, const char* coverage, double& smallest);

// Handle entries (handles 0-99; a bad or free handle is FATAL "Bad tiling handle %1%.").
void TILING_OPEN_F(int32_t& handle, CText path, int32_t& status);
int32_t TILING_OVERLAPBOX_F(const int32_t& handle, std::span<const double> box, int32_t& result);
void TILING_TILELOCATION_F(const int32_t& handle, const int32_t& tile, Text location, int32_t& status);
void TILING_TILEBOX_F(const int32_t& handle, const int32_t& tile, std::span<double> box, int32_t& status);
void TILING_EXTENT_F(const int32_t& handle, std::span<double> extent);
int32_t TILING_INFO_F(const int32_t& handle, const int32_t& code);
void TILING_CLOSE_F(const int32_t& handle);
TilingScheme* FHANDLE2TILING(int32_t handle);

// The current scheme (without one, FATAL "No tiling scheme currently loaded.").
int32_t tiling_load(const char* path);  // 0, -1, -2, -3, or -9999
int32_t tiling_overlap_box(const double box[4]);
int32_t tiling_tile_location(int32_t tile, char* text, int32_t size);  // 0, -1, -2
int32_t tiling_tile_box(int32_t tile, double box[4]);                    // 0, -1
int32_t tiling_2_cover(const char* coverage);                            // 0, -1
void tiling_extent(double extent[4]);
int32_t tiling_info(int32_t code);  // code 0: 1 when a scheme is current
void tiling_unload();
// Frees every handle and the current scheme (start-up and tests).
void tilingReset();

// Writes a scheme file: the header (extent, level, largest node), the tile bit set of the
// nodes given, and the locations "tile_1" .. for as many tiles: 0, or 1 when it cannot be made.
int32_t tilingWriteFile(const char* path, const double extent[4], int32_t level, int32_t maxNode,
                        const std::vector<int32_t>& tileNodes);

// TIN data set builder for tests: writes every file of a data set byte by byte (big-endian)
// from a node and triangle list, in any of the three versions, without the TIN library.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TinBuildNode {
  double x, y;
  float z;
};

struct TinFixture {
  std::vector<TinBuildNode> nodes;
  std::vector<std::array<int32_t, 3>> triangles;  // node numbers from 1, clockwise
  std::vector<int32_t> masked;                    // masked triangle numbers
  std::vector<std::pair<int32_t, int32_t>> hardEdges, softEdges;  // node pairs, any order
  std::vector<std::pair<int32_t, int32_t>> negated;  // (triangle, corner 1-3) stored negated
  int32_t version = 70001;
  // Version 60000: edges between two masked triangles stored in the hard form, as old data
  // sets hold them.
  bool hardInsideMask = false;
  double tolerance = 0;
  double auxValue = 0;
  int32_t auxWord = 0;
  bool bothHeaders = false;  // also write a header of the other naming generation
  // The hull node count in the header but no hull words, as the hull trace alone leaves a
  // data set.
  bool hullTraceOnly = false;
  // Overrides of header counts (for damaged data sets); -1 keeps the computed value.
  int32_t headerNodes = -1, headerTriangles = -1;
};

// The edge reference that the builder stores for edge k of triangle t (after build).
struct TinBuilt {
  std::vector<std::array<int32_t, 3>> edges;
  std::vector<int32_t> hull;
  double extent[4];
  float zMin, zMax;
};

// Writes the data set into the directory (created when missing); the generation of names
// follows the version (60000 old, else later).
TinBuilt buildTin(const std::string& dir, const TinFixture& fixture);
// The edge references of the described triangles, as buildTin stores them.
TinBuilt tinEdges(const TinFixture& fixture);
// A regular TIN of nx by ny nodes at spacing d, z = x + 2y, each cell cut into two triangles.
TinFixture tinGrid(int32_t nx, int32_t ny, double d = 1.0);
// The big-endian bytes of the header's version word.
std::array<uint8_t, 4> tinVersionBytes(int32_t version);
// The file path of a name code in the data set's directory.
std::string tinFile(const std::string& dir, int32_t code);

// The builder keeps to the file layout of docs/tin.md and encodes every number itself.
#include "tests/tin/tinbuild.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/gvbase/names.h"

namespace {
// Turns a fixture of nodes and triangles into the files of a TIN directory. The edge values, hull
// and extents are first derived from the triangles alone; each table is then collected in a
// big-endian buffer and written under a numbered file name. The version decides which set of
// numbers is used, how the version word is encoded and how edges at a mask are marked. Triangles,
// nodes and edges are numbered from 1, since sign and zero carry meaning of their own.
class BigEndian {
 public:
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void u32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b_.push_back(static_cast<char>((v >> s) & 0xFF));
  }
  void f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void f64(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    u32(static_cast<uint32_t>(v >> 32));
    u32(static_cast<uint32_t>(v));
  }
  void writeTo(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(b_.data(), static_cast<std::streamsize>(b_.size()));
    // The stream is also bad when the file could not be opened, so one check covers both failures.
    if (!f) throw std::runtime_error("cannot write " + path);
  }

 private:
  std::string b_;
};

// From 60200 on the word is the integer itself; earlier versions store the bits of a float, so
// 60000 becomes 6.0 (0x40C00000) and 60100 becomes 6.1.
uint32_t versionWord(int32_t v) {
  if (v >= 60200) return static_cast<uint32_t>(v);
  float f = static_cast<float>(v / 10000 + ((v / 100) % 100) * 0.1 + (v % 100) * 0.01);
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Orders the two nodes so that an edge is found whichever way round it was given.
std::pair<int32_t, int32_t> key(int32_t a, int32_t b) { return {std::min(a, b), std::max(a, b)}; }
}  // namespace

std::array<uint8_t, 4> tinVersionBytes(int32_t version) {
  uint32_t w = versionWord(version);
  return {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
          static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

std::string tinFile(const std::string& dir, int32_t code) {
  return gvExpandName(dir, code);
}

TinBuilt tinEdges(const TinFixture& fixture) {
  TinBuilt out{};
  const auto& tri = fixture.triangles;
  std::set<int32_t> masked(fixture.masked.begin(), fixture.masked.end());
  std::set<std::pair<int32_t, int32_t>> hard, soft;
  for (auto [a, b] : fixture.hardEdges) hard.insert(key(a, b));
  for (auto [a, b] : fixture.softEdges) soft.insert(key(a, b));
  // Edge k of a triangle runs from node k-1 to node k (node 0 meaning node 3).
  std::map<std::pair<int32_t, int32_t>, int32_t> directed;  // (from, to) -> plain edge value
  auto ends = [&](std::size_t t, int k) {
    int32_t from = tri[t][(k + 1) % 3], to = tri[t][k - 1];
    return std::pair<int32_t, int32_t>{from, to};
  };
  // Neighbouring triangles wound the same way run along their common edge in opposite directions,
  // so each direction belongs to one triangle. Winding must be consistent, or a later triangle
  // overwrites an earlier entry. Edges of the second triangle get 4, 5 and 6.
  for (std::size_t t = 0; t < tri.size(); ++t)
    for (int k = 1; k <= 3; ++k) directed[ends(t, k)] = static_cast<int32_t>(3 * t + k);
  out.edges.resize(tri.size());
  std::map<int32_t, int32_t> hullNext;
  for (std::size_t t = 0; t < tri.size(); ++t)
    for (int k = 1; k <= 3; ++k) {
      auto [from, to] = ends(t, k);
      // The neighbour's edge is the same one reversed. For triangles 1-3-2 and 3-4-2, edge 3 of
      // the first (3 to 2) stores 4, and edge 1 of the second (2 to 3) stores 3.
      auto it = directed.find({to, from});
      bool isHard = hard.count(key(from, to)) > 0, isSoft = soft.count(key(from, to)) > 0;
      int32_t r;
      if (it == directed.end()) {
        // A hull edge has no neighbour to negate, so hard and soft need bit patterns of their own;
        // the soft one equals the soft formula below with v = 0.
        r = isHard ? static_cast<int32_t>(0x80000000u) : isSoft ? static_cast<int32_t>(0xC0000000u) : 0;
        hullNext[from] = to;
      } else {
        int32_t v = it->second;
        // Gets the triangle number back from the edge value: 4, 5 and 6 all give 2.
        int32_t other = (v + 2) / 3;
        bool m1 = masked.count(static_cast<int32_t>(t + 1)) > 0, m2 = masked.count(other) > 0;
        bool boundary = m1 != m2 && fixture.version > 60000;
        // Hard wins over soft. An edge between a masked and an unmasked triangle counts as soft,
        // but only in versions after 60000. A soft edge with v = 5 is stored as -1073741829.
        if (isHard || (fixture.hardInsideMask && fixture.version == 60000 && m1 && m2)) r = -v;
        else if (isSoft || boundary) r = -0x40000000 - v;
        else r = v;
      }
      out.edges[t][k - 1] = r;
    }
  if (!hullNext.empty()) {
    // Follows the hull from its lowest node: triangles 1-3-2 and 3-4-2 give 1, 3, 4, 2. Only the
    // loop through that node is traced, and the size limit ends a walk that never returns to it.
    int32_t start = hullNext.begin()->first, n = start;
    do {
      out.hull.push_back(n);
      n = hullNext[n];
    } while (n != start && out.hull.size() <= hullNext.size());
  }
  out.extent[0] = out.extent[1] = 1e300;
  out.extent[2] = out.extent[3] = -1e300;
  out.zMin = 3.4e38f;
  out.zMax = -3.4e38f;
  for (const auto& nd : fixture.nodes) {
    out.extent[0] = std::min(out.extent[0], nd.x);
    out.extent[1] = std::min(out.extent[1], nd.y);
    out.extent[2] = std::max(out.extent[2], nd.x);
    out.extent[3] = std::max(out.extent[3], nd.y);
    // A node with this z widens the x and y extent but not the z range. If every node has it, zMin
    // and zMax keep their starting values.
    if (nd.z == -3.4028235e38f) continue;
    out.zMin = std::min(out.zMin, nd.z);
    out.zMax = std::max(out.zMax, nd.z);
  }
  if (fixture.nodes.empty()) out.extent[0] = out.extent[1] = out.extent[2] = out.extent[3] = 0;
  return out;
}

TinBuilt buildTin(const std::string& dir, const TinFixture& fixture) {
  std::filesystem::create_directories(dir);
  TinBuilt b = tinEdges(fixture);
  // Only version 60000 exactly takes the older file numbers, for instance 81 instead of 51 for the
  // coordinates.
  const bool old = fixture.version == 60000;
  auto code = [&](int32_t later, int32_t older) { return tinFile(dir, old ? older : later); };

  BigEndian xy, z, nodes, edges, hull, head;
  for (const auto& n : fixture.nodes) xy.f64(n.x), xy.f64(n.y), z.f32(n.z);
  std::set<std::pair<int32_t, int32_t>> neg(fixture.negated.begin(), fixture.negated.end());
  for (std::size_t t = 0; t < fixture.triangles.size(); ++t)
    for (int k = 0; k < 3; ++k) {
      int32_t v = fixture.triangles[t][k];
      // The pairs name a triangle and a position, both from 1. Only the written node number
      // changes sign; the edges were worked out from the positive ones.
      nodes.i32(neg.count({static_cast<int32_t>(t + 1), k + 1}) ? -v : v);
      edges.i32(b.edges[t][k]);
    }
  // With hullTraceOnly the hull file is written empty, while the header still gives the traced
  // count.
  if (!fixture.hullTraceOnly)
    for (int32_t n : b.hull) hull.i32(n);
  // A negative override means the real count, so a header can be made to disagree with the tables.
  head.i32(fixture.headerNodes >= 0 ? fixture.headerNodes : static_cast<int32_t>(fixture.nodes.size()));
  head.i32(fixture.headerTriangles >= 0 ? fixture.headerTriangles
                                     : static_cast<int32_t>(fixture.triangles.size()));
  head.i32(0);  // boundary records: only the outer hull
  head.i32(fixture.auxWord);
  head.i32(0);
  head.i32(0);
  head.i32(static_cast<int32_t>(b.hull.size()));
  head.f32(b.zMin);
  head.f32(b.zMax);
  head.i32(0);
  for (double e : b.extent) head.f64(e);
  head.f64(fixture.tolerance);
  head.f64(fixture.auxValue);
  head.u32(versionWord(fixture.version));
  head.i32(0);

  xy.writeTo(code(51, 81));
  z.writeTo(code(52, 82));
  nodes.writeTo(code(53, 83));
  edges.writeTo(code(54, 84));
  hull.writeTo(code(55, 85));
  head.writeTo(code(75, 88));
  // The same header goes out again under the number the other version set uses.
  if (fixture.bothHeaders) head.writeTo(code(88, 75));
  if (!fixture.masked.empty()) {
    int32_t high = *std::max_element(fixture.masked.begin(), fixture.masked.end());
    // Rounds up to whole words: a highest masked triangle of 33 needs 2 words, and its bit is bit
    // 0 of the second.
    int32_t bitmapWords = (high + 31) / 32;
    std::vector<uint32_t> bits(static_cast<std::size_t>(bitmapWords), 0);
    for (int32_t t : fixture.masked) bits[static_cast<std::size_t>((t - 1) / 32)] |= 1u << ((t - 1) % 32);
    BigEndian m;
    // Three words stand between this count and the bitmap, so a bitmap of 2 words gives 5.
    m.i32(bitmapWords + 3);  // L, the words that follow
    m.i32(bitmapWords);
    m.i32(0);
    m.i32(high);
    for (uint32_t w : bits) m.u32(w);
    m.writeTo(code(74, 87));
  }
  return b;
}

TinFixture tinGrid(int32_t nx, int32_t ny, double d) {
  TinFixture s;
  // Nodes run row by row from 1: with nx = 3, i = 1, j = 1 is node 5. Heights lie on the plane z =
  // x + 2y.
  auto id = [&](int32_t i, int32_t j) { return j * nx + i + 1; };
  for (int32_t j = 0; j < ny; ++j)
    for (int32_t i = 0; i < nx; ++i)
      s.nodes.push_back({i * d, j * d, static_cast<float>(i * d + 2 * j * d)});
  // Cell corners a (i,j), b (i,j+1), c (i+1,j+1), e (i+1,j): triangles a-b-e and b-c-e, both
  // clockwise.
  for (int32_t j = 0; j + 1 < ny; ++j)
    for (int32_t i = 0; i + 1 < nx; ++i) {
      // The common edge runs b to e in the first triangle and e to b in the second, as the edge
      // matching needs. A grid with fewer than two nodes either way has no triangles.
      int32_t a = id(i, j), b = id(i, j + 1), c = id(i + 1, j + 1), e = id(i + 1, j);
      s.triangles.push_back({a, b, e});
      s.triangles.push_back({b, c, e});
    }
  return s;
}

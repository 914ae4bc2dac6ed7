// Inline record access of an open TIN for the library's own hot loops (walks, edge loads,
// flips): the same decoding as the record routines of tin.h, without a call per record.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "gavlib/tinio/tin.h"
#include "platform/gvbase/filechan.h"

namespace tinrec {
inline uint32_t word32(const unsigned char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap32(w);
  return w;
}
inline double word64(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  double d;
  std::memcpy(&d, &w, 8);
  return d;
}
inline void put32(unsigned char* p, uint32_t w) {
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap32(w);
  std::memcpy(p, &w, 4);
}
inline void put64(unsigned char* p, double d) {
  uint64_t w;
  std::memcpy(&w, &d, 8);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  std::memcpy(p, &w, 8);
}

inline int32_t getTriple(TinState* s, MemChannel* c, int32_t t, int32_t v[3], bool edges) {
  if (auto* r = static_cast<const unsigned char*>(MEM_RecordAt(c, t))) {
    v[0] = static_cast<int32_t>(word32(r));
    v[1] = static_cast<int32_t>(word32(r + 4));
    v[2] = static_cast<int32_t>(word32(r + 8));
    return 0;
  }
  return edges ? TIN_ReadTriangleEdges(s, t, v) : TIN_ReadTriangleNodes(s, t, v);
}
inline int32_t putTriple(TinState* s, MemChannel* c, int32_t t, int32_t v[3], bool edges) {
  if (t >= 1 && c && memHolds(c, t)) {
    auto* r = static_cast<unsigned char*>(MEM_RecordForWrite(c, t));
    put32(r, static_cast<uint32_t>(v[0]));
    put32(r + 4, static_cast<uint32_t>(v[1]));
    put32(r + 8, static_cast<uint32_t>(v[2]));
    return 0;
  }
  return edges ? TIN_WriteTriangleEdges(s, t, v) : TIN_WriteTriangleNodes(s, t, v);
}
}  // namespace tinrec

// ---- Triangle geometry rows ----
// Beside the records of a TIN opened by TIN_OpenTin: each triangle's nodes with their points in
// one cache line. In a TIN whose node numbers do not follow the ground, a triangle's three points
// lie far apart in the node file, and a walk step or an edge load would wait for four records
// where it waits for one row. A row is written with its triangle's nodes; the rows hold while
// the node and triangle node files change only through the record routines that keep them (their
// change counts are compared on every read), else they are all dropped at once.
struct alignas(64) TinGeometryRow {
  TinPoint v[3];
  int32_t n[3];
  uint32_t epoch;  // the row holds while this is the geometry's epoch
};
static_assert(sizeof(TinGeometryRow) == 64, "one cache line");
struct TinGeometry {
  TinGeometryRow* rows;
  int32_t capacity;
  int32_t maxNode;  // no row names a higher node: a new node's point changes no row
  uint32_t epoch;   // never 0, which every new row holds
  const MemChannel* nodeChannel;
  const MemChannel* triangleChannel;
  // The channels' change counts added, after the last write kept. The counts only ever rise, so
  // the sum is the one kept exactly while each count is: one comparison on a row read.
  uint64_t changeSum;
  TinReadNodeFn plainReader;              // tinReadNodePlain, the reader the rows were read by
  // Triangles written in the current window, and those of them whose node numbers lie far
  // apart. Where under half do (points inserted in an order that follows the ground) a
  // triangle's points are near each other in the node file already, and the rows rest (none
  // are kept) until a window finds the nodes scattered again.
  int32_t written, scattered;
  uint8_t resting;
  static constexpr int32_t kWindow = 4096;  // triangles written per window
};
// A new, empty geometry for the state (none when memory is exhausted), and its release.
TinGeometry* tinNewGeometry();
void tinFreeGeometry(TinGeometry* g);
// After a write of triangle t's nodes n (points the caller read with them, or none): the row
// takes them, or every row is dropped when the files changed otherwise since the last write
// kept (before is the triangle node file's change count ahead of this write).
void tinGeometryTriangleWritten(TinState* s, int32_t t, const int32_t n[3], const TinPoint* points,
                                uint64_t before, int32_t status);
// After a write of a node's point (before as above, of the node file): a node that a row may
// name drops every row.
void tinGeometryNodeWritten(TinState* s, int32_t node, uint64_t before, int32_t status);
// TIN_WriteTriangleNodes with the points of the nodes as read from the TIN, or none.
int32_t tinWriteTriangleNodesAt(TinState* s, int32_t t, int32_t nodes[3], const TinPoint* points);
// Triangle t's nodes and points as just read from the records: its row takes them where the
// rows hold and have room.
void tinGeometryRead(TinState* s, int32_t t, const int32_t n[3], const TinPoint v[3]);
// Room for n bytes on a 64-byte boundary, in huge pages when large (rows and cell records are
// read all over, and with small pages much of the time goes to address translation); free().
void* tinHugeBlock(std::size_t bytes);

// Whether the state names the channels of the last drop and reads nodes plain. Checked on
// every row read, so in one branch: the geometry never keeps a null channel (it takes a
// placeholder no state names), and equal channels are ones to read the counts of.
inline bool tinGeometrySameFiles(const TinState* s, const TinGeometry* g) {
  const uintptr_t differ =
      (reinterpret_cast<uintptr_t>(s->nodeChannel) ^ reinterpret_cast<uintptr_t>(g->nodeChannel)) |
      (reinterpret_cast<uintptr_t>(s->triangleNodeChannel) ^
       reinterpret_cast<uintptr_t>(g->triangleChannel)) |
      (reinterpret_cast<uintptr_t>(s->readNode) ^ reinterpret_cast<uintptr_t>(g->plainReader));
  return differ == 0;
}
// Whether the rows held before a write to the triangle channel whose count was then `before`:
// the same files, and the counts then adding up to the sum kept. (The files are compared first:
// the geometry may still name a channel since closed.)
inline bool tinGeometryHeldBefore(const TinState* s, const TinGeometry* g, uint64_t before) {
  return tinGeometrySameFiles(s, g) && g->nodeChannel->changes + before == g->changeSum;
}
// Whether a triangle's node numbers span more than an eighth of the nodes.
inline bool tinGeometryScattered(const int32_t n[3], int32_t nodes) {
  return std::max(std::max(n[0], n[1]), n[2]) - std::min(std::min(n[0], n[1]), n[2]) > nodes / 8;
}
// Whether the rows hold: the same files, neither changed since the last write kept.
inline bool tinGeometryHolds(const TinState* s, const TinGeometry* g) {
  return tinGeometrySameFiles(s, g) &&
         g->nodeChannel->changes + g->triangleChannel->changes == g->changeSum;
}
// Triangle t's row of geometry g where the rows hold (`held`, as tinGeometryHolds says), else
// none: a caller reading several rows with nothing written between asks tinGeometryHolds once.
inline const TinGeometryRow* tinGeometryHeldRow(const TinGeometry* g, bool held, int32_t t) {
  if (!held || t < 1 || t > g->capacity) return nullptr;
  const TinGeometryRow* r = g->rows + (t - 1);
  return r->epoch == g->epoch ? r : nullptr;
}
// Triangle t's row where it holds, else none.
inline const TinGeometryRow* tinGeometryRow(TinState* s, int32_t t) {
  const TinGeometry* g = s->geometry;
  return g ? tinGeometryHeldRow(g, tinGeometryHolds(s, g), t) : nullptr;
}
// Row t (within the capacity) takes nodes n and their points v.
inline void tinGeometrySetRow(TinGeometry* g, int32_t t, const int32_t n[3], const TinPoint v[3]) {
  TinGeometryRow* r = g->rows + (t - 1);
  const int32_t n0 = n[0], n1 = n[1], n2 = n[2];
  g->maxNode = std::max(std::max(g->maxNode, n0), std::max(n1, n2));
  r->v[0] = v[0], r->v[1] = v[1], r->v[2] = v[2];
  r->n[0] = n0, r->n[1] = n1, r->n[2] = n2;
  r->epoch = g->epoch;
}
// Whether the TIN keeps rows now: the hot loops ask for rows and records ahead only then.
inline bool tinGeometryActive(const TinState* s) { return s->geometry && !s->geometry->resting; }
inline void tinPrefetchGeometry(const TinState* s, int32_t t) {
  if (const TinGeometry* g = s->geometry; g && t >= 1 && t <= g->capacity)
    __builtin_prefetch(g->rows + (t - 1));
}

inline int32_t tinGetTriangleNodes(TinState* s, int32_t t, int32_t n[3]) {
  if (const TinGeometryRow* r = tinGeometryRow(s, t)) {
    n[0] = r->n[0], n[1] = r->n[1], n[2] = r->n[2];
    return 0;
  }
  return tinrec::getTriple(s, s->triangleNodeChannel, t, n, false);
}
inline int32_t tinGetTriangleEdges(TinState* s, int32_t t, int32_t e[3]) {
  return tinrec::getTriple(s, s->triangleEdgeChannel, t, e, true);
}
// The points of nodes n taken from count nodes ids whose points pts were read from the TIN:
// true when all three are among them.
inline bool tinPointsOf(const int32_t n[3], const int32_t* ids, const TinPoint* pts, int32_t count,
                        TinPoint out[3]) {
  for (int32_t k = 0; k < 3; ++k) {
    int32_t i = 0;
    while (i < count && ids[i] != n[k]) ++i;
    if (i == count) return false;
    out[k] = pts[i];
  }
  return true;
}
// Writes triangle t's nodes n; points, when given, are theirs as read from the TIN.
inline int32_t tinPutTriangleNodes(TinState* s, int32_t t, int32_t n[3],
                                   const TinPoint* points = nullptr) {
  MemChannel* c = s->triangleNodeChannel;
  if (!(t >= 1 && c)) return tinWriteTriangleNodesAt(s, t, n, points);
  const uint64_t before = c->changes;
  // A record beyond the end extends the channel as tinWriteTriangleNodesAt's write does; where
  // that fails (nothing changed), that routine reports it.
  auto* r = static_cast<unsigned char*>(MEM_RecordForWrite(c, t));
  if (!r) return tinWriteTriangleNodesAt(s, t, n, points);
  tinrec::put32(r, static_cast<uint32_t>(n[0]));
  tinrec::put32(r + 4, static_cast<uint32_t>(n[1]));
  tinrec::put32(r + 8, static_cast<uint32_t>(n[2]));
  if (TinGeometry* g = s->geometry) {
    // A write inside a window while the rows hold only counts the triangle and, while the rows
    // are kept and the points are given, fills its row: done here as tinGeometryTriangleWritten
    // would, without the call.
    if (g->written + 1 < TinGeometry::kWindow && (g->resting || (points && t <= g->capacity)) &&
        tinGeometryHeldBefore(s, g, before)) {
      g->changeSum += c->changes - before;
      g->scattered += tinGeometryScattered(n, s->nodeCount);
      ++g->written;
      if (!g->resting) tinGeometrySetRow(g, t, n, points);
      return 0;
    }
    tinGeometryTriangleWritten(s, t, n, points, before, 0);
  }
  return 0;
}
inline int32_t tinPutTriangleEdges(TinState* s, int32_t t, int32_t e[3]) {
  return tinrec::putTriple(s, s->triangleEdgeChannel, t, e, true);
}
// Sets reference k (1-3) of triangle t to value as a read, change and write of the record would:
// in place where the record exists.
inline int32_t tinSetTriangleEdge(TinState* s, int32_t t, int32_t k, int32_t value) {
  MemChannel* c = s->triangleEdgeChannel;
  if (t >= 1 && c && memHolds(c, t)) {
    auto* r = static_cast<unsigned char*>(MEM_RecordForWrite(c, t));
    tinrec::put32(r + 4 * (k - 1), static_cast<uint32_t>(value));
    return 0;
  }
  int32_t e[3];
  int32_t status = tinGetTriangleEdges(s, t, e);
  e[k - 1] = value;
  return status | tinPutTriangleEdges(s, t, e);
}
// A node's point through the state's reader; read in place when that is the plain one.
inline int32_t tinGetNode(TinState* s, int32_t node, TinPoint* p) {
  if (s->readNode == tinReadNodePlain)
    if (auto* r = static_cast<const unsigned char*>(MEM_RecordAt(s->nodeChannel, node))) {
      p->x = tinrec::word64(r);
      p->y = tinrec::word64(r + 8);
      return 0;
    }
  return s->readNode(s, node, p);
}
// Triangle t's nodes and their points: from its row where it holds, else from the records (the
// row then takes them). The status is that of the records' reads.
inline int32_t tinGetTriangleGeometry(TinState* s, int32_t t, int32_t n[3], TinPoint v[3]) {
  if (const TinGeometryRow* r = tinGeometryRow(s, t)) {
    n[0] = r->n[0], n[1] = r->n[1], n[2] = r->n[2];
    v[0] = r->v[0], v[1] = r->v[1], v[2] = r->v[2];
    return 0;
  }
  int32_t status = tinrec::getTriple(s, s->triangleNodeChannel, t, n, false);
  status |= tinGetNode(s, n[0], &v[0]);
  status |= tinGetNode(s, n[1], &v[1]);
  status |= tinGetNode(s, n[2], &v[2]);
  if (status == 0 && s->geometry && t <= s->geometry->capacity) tinGeometryRead(s, t, n, v);
  return status;
}
inline int32_t tinGetZ(TinState* s, int32_t node, float* z) {
  if (s->readZ == tinReadZRaw)
    if (auto* r = static_cast<const unsigned char*>(MEM_RecordAt(s->zChannel, node))) {
      uint32_t w = tinrec::word32(r);
      std::memcpy(z, &w, 4);
      return 0;
    }
  return s->readZ(s, node, z);
}
// Asks for record n of a channel to be brought into the cache (nothing when it does not exist):
// a walk reads a triangle's references and its nodes' z values some time after its nodes, and
// asking early lets those reads overlap.
inline void tinPrefetch(const MemChannel* c, int32_t n) {
  if (const void* r = MEM_RecordAt(c, n)) __builtin_prefetch(r);
}
// TIN_TriangleActive in place.
inline bool tinActive(TinState* s, int32_t t) {
  if (!s->maskChannel) return true;
  auto* r = static_cast<const unsigned char*>(MEM_RecordAt(s->maskChannel, (t + 31) / 32 + 3));
  return !r || (tinrec::word32(r) & (uint32_t{1} << ((t - 1) % 32))) == 0;
}

// A number that stays the same exactly while nothing a walk decodes a triangle from changes:
// every store into the channels of triangle nodes, nodes, z, mask and edges raises their change
// counts; another channel, reader, transform, no-data z or z factor raises the base by more
// than any count can reach.
static_assert(sizeof(TinReadKey) == 8 * sizeof(void*) + 8, "compared as bytes: no padding");
inline uint64_t tinChangeStamp(TinState* s) {
  TinReadKey k{{s->triangleNodeChannel, s->nodeChannel, s->zChannel, s->maskChannel,
                s->triangleEdgeChannel},
               s->readNode, s->readZ, s->readTransform, std::bit_cast<uint32_t>(s->noDataZ),
               std::bit_cast<uint32_t>(s->zFactor)};
  // Compared word by word in line (a call to memcmp costs more than the compare): whole words
  // without padding bytes, whose values would be indeterminate.
  static_assert(sizeof k % 8 == 0 && std::has_unique_object_representations_v<TinReadKey>);
  uint64_t now[sizeof k / 8], was[sizeof k / 8], differ = 0;
  std::memcpy(now, &k, sizeof k);
  std::memcpy(was, &s->readKey, sizeof k);
  for (std::size_t i = 0; i < sizeof k / 8; ++i) differ |= now[i] ^ was[i];
  if (differ != 0) {
    s->readKey = k;
    s->stampBase += uint64_t{1} << 44;
  }
  uint64_t sum = s->stampBase;
  for (const MemChannel* c : k.channels)
    if (c) sum += c->changes;
  return sum;
}

// TIN_DecodeEdgeRef in line.
inline TinEdge tinDecodeRef(int32_t r) {
  constexpr int32_t kHardMax = 0x3FFFFFFE, kSoftMax = 0x7FFFFFFE;
  int32_t v = -3;  // the hard hull codes and 0xC0000001: no neighbour
  if (r >= 0) v = r;
  else if (r >= -kHardMax) v = -r;
  else if (r == kTinSoftHull1) v = -3;
  else if (r >= -kSoftMax && r <= -kTinSoftBase) v = -kTinSoftBase - r;
  // v is -3 (triangle 0, edge 0) or at least 0, where the division is the unsigned one.
  if (v < 0) return {0, 0};
  const int32_t t = static_cast<int32_t>((static_cast<uint32_t>(v) + 2) / 3);
  return {t, v - 3 * (t - 1)};
}
// TIN_EdgeRefKind in line, for a reference already decoded into n.
inline int32_t tinRefKind(int32_t r, const TinEdge& n) {
  constexpr int32_t kHardMax = 0x3FFFFFFE;
  if (r >= 0 || n.triangle == 0) return 1;
  return r >= -kHardMax ? 3 : 4;
}

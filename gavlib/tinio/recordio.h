// Inline record access of an open TIN for the library's own hot loops (walks, edge loads,
// flips): the same decoding as the record routines of tin.h, without a call per record.
#pragma once
#include <bit>
#include <cstring>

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

inline int32_t tinGetTriangleNodes(TinState* s, int32_t t, int32_t n[3]) {
  return tinrec::getTriple(s, s->triangleNodeChannel, t, n, false);
}
inline int32_t tinGetTriangleEdges(TinState* s, int32_t t, int32_t e[3]) {
  return tinrec::getTriple(s, s->triangleEdgeChannel, t, e, true);
}
inline int32_t tinPutTriangleNodes(TinState* s, int32_t t, int32_t n[3]) {
  return tinrec::putTriple(s, s->triangleNodeChannel, t, n, false);
}
inline int32_t tinPutTriangleEdges(TinState* s, int32_t t, int32_t e[3]) {
  return tinrec::putTriple(s, s->triangleEdgeChannel, t, e, true);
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
  if (std::memcmp(&k, &s->readKey, sizeof k) != 0) {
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
  int32_t t = (v + 2) / 3;
  return {t, v - 3 * (t - 1)};
}
// TIN_EdgeRefKind in line, for a reference already decoded into n.
inline int32_t tinRefKind(int32_t r, const TinEdge& n) {
  constexpr int32_t kHardMax = 0x3FFFFFFE;
  if (r >= 0 || n.triangle == 0) return 1;
  return r >= -kHardMax ? 3 : 4;
}

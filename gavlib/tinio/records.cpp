// Record access of an open TIN: every record is converted between the big-endian file form
// and native numbers here. Record numbers are not checked (the channels refuse what does not
// exist and give a negative status).
#include <bit>
#include <cstring>

#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/tin.h"
#include "platform/gvbase/bigendian.h"
#include "platform/gvbase/filechan.h"

// The node channel's change count is taken ahead of the write, so that the geometry can tell this
// write's own change from one made behind its back. With the count taken afterwards the two could
// not be told apart. The status goes along too, and a state without geometry has no rows to keep
// and skips all of it.
int32_t TIN_WriteNode(TinState* s, int32_t node, TinPoint* p) {
  if (!s->geometry) return s->writeNode(s, node, p);
  const uint64_t before = s->nodeChannel ? s->nodeChannel->changes : 0;
  const int32_t status = s->writeNode(s, node, p);
  tinGeometryNodeWritten(s, node, before, status);
  return status;
}
int32_t TIN_WriteZ(TinState* s, int32_t node, float* z) { return s->writeZ(s, node, z); }
// The callback runs after the store, so it can read the new z back, and it runs whatever the
// status was. TIN_WriteZ stores the same value without telling anyone.
int32_t TIN_WriteZNotify(TinState* s, int32_t node, float* z) {
  int32_t status = s->writeZ(s, node, z);
  if (s->zChanged) s->zChanged(s, node);
  return status;
}

using tinrec::put32;
using tinrec::put64;
using tinrec::word32;
using tinrec::word64;

int32_t tinReadNodePlain(TinState* s, int32_t node, TinPoint* p) {
  if (auto* r = static_cast<const unsigned char*>(MEM_RecordAt(s->nodeChannel, node))) {
    p->x = word64(r);
    p->y = word64(r + 8);
    return 0;
  }
  // Reached when the record cannot be addressed in place: the channel's own read then supplies the
  // status, and the two doubles are swapped to native order afterwards.
  double d[2];
  int32_t status = MEM_Get(s->nodeChannel, node, d, 0);
  SWD8BN(d, 2);
  p->x = d[0];
  p->y = d[1];
  return status;
}

int32_t tinWriteNodePlain(TinState* s, int32_t node, TinPoint* p) {
  if (auto* r = static_cast<unsigned char*>(MEM_RecordForWrite(s->nodeChannel, node))) {
    put64(r, p->x);
    put64(r + 8, p->y);
    return 0;
  }
  // The swap works on a copy, so the caller's point stays in native order.
  double d[2] = {p->x, p->y};
  SWD8NB(d, 2);
  return MEM_Put(s->nodeChannel, node, d, 0);
}

// The transform is applied to whatever the plain read left in p, even when the status reports a
// failure, so callers must look at the status before using the point.
int32_t tinReadNodeTransformed(TinState* s, int32_t node, TinPoint* p) {
  int32_t status = tinReadNodePlain(s, node, p);
  if (s->readTransform) *p = s->readTransform(p);
  return status;
}

// Since p itself is replaced, passing the same point to a second write would transform it twice.
int32_t tinWriteNodeTransformed(TinState* s, int32_t node, TinPoint* p) {
  if (s->writeTransform) *p = s->writeTransform(p);  // the caller sees the transformed point
  return tinWriteNodePlain(s, node, p);
}

int32_t tinReadZRaw(TinState* s, int32_t node, float* z) {
  if (auto* r = static_cast<const unsigned char*>(MEM_RecordAt(s->zChannel, node))) {
    // The bits travel as an integer until they are in native order, so no float is ever loaded
    // from swapped bytes on this path.
    uint32_t w = word32(r);
    std::memcpy(z, &w, 4);
    return 0;
  }
  int32_t status = MEM_Get(s->zChannel, node, z, 0);
  SWR4GN(*z);
  return status;
}

int32_t tinWriteZRaw(TinState* s, int32_t node, float* z) {
  if (auto* r = static_cast<unsigned char*>(MEM_RecordForWrite(s->zChannel, node))) {
    uint32_t w;
    std::memcpy(&w, z, 4);
    put32(r, w);
    return 0;
  }
  float v = *z;
  SWR4NG(v);
  return MEM_Put(s->zChannel, node, &v, 0);
}

int32_t tinReadZScaled(TinState* s, int32_t node, float* z) {
  int32_t status = tinReadZRaw(s, node, z);
  // The no-data value is compared before scaling, in the units of the file, and passes through
  // unscaled. With a factor of 2, a stored 10 reads as 20.
  if (*z != s->noDataZ) *z *= s->zFactor;
  return status;
}

int32_t tinWriteZScaled(TinState* s, int32_t node, float* z) {
  // The division is done on a copy, so the caller's z keeps its scaled value: with a factor of 2,
  // a z of 20 is stored as 10.
  float v = *z;
  if (v != s->noDataZ) v /= s->zFactor;
  return tinWriteZRaw(s, node, &v);
}

namespace {
// Reads count consecutive 4-byte words of record n, in place where possible. The caller's v must
// have room for the channel's whole record, as the fallback reads straight into it.
int32_t readInts(MemChannel* c, int32_t n, int32_t* v, int32_t count) {
  if (auto* r = static_cast<const unsigned char*>(MEM_RecordAt(c, n))) {
    for (int32_t i = 0; i < count; ++i) v[i] = static_cast<int32_t>(word32(r + 4 * i));
    return 0;
  }
  int32_t status = MEM_Get(c, n, v, 0);
  SWI4BN(std::span<int32_t>(v, count), count);
  return status;
}
int32_t writeInts(MemChannel* c, int32_t n, const int32_t* v, int32_t count) {
  if (auto* r = static_cast<unsigned char*>(MEM_RecordForWrite(c, n))) {
    for (int32_t i = 0; i < count; ++i) put32(r + 4 * i, static_cast<uint32_t>(v[i]));
    return 0;
  }
  // Room for three words is the limit on count; the callers here pass 1, 2 or 3. The copy also
  // keeps the caller's values from being swapped.
  int32_t b[3];
  std::memcpy(b, v, sizeof(int32_t) * count);
  SWI4NB(std::span<int32_t>(b, count), count);
  return MEM_Put(c, n, b, 0);
}
}  // namespace

int32_t TIN_ReadTriangleNodes(TinState* s, int32_t t, int32_t nodes[3]) {
  return readInts(s->triangleNodeChannel, t, nodes, 3);
}
int32_t TIN_WriteTriangleNodes(TinState* s, int32_t t, int32_t nodes[3]) {
  return tinWriteTriangleNodesAt(s, t, nodes, nullptr);
}
int32_t tinWriteTriangleNodesAt(TinState* s, int32_t t, int32_t nodes[3], const TinPoint* points) {
  if (!s->geometry) return writeInts(s->triangleNodeChannel, t, nodes, 3);
  // As for nodes, the count must be read before the write, because tinGeometryTriangleWritten
  // compares it with the sum kept at the last write. A missing channel counts as 0.
  const uint64_t before = s->triangleNodeChannel ? s->triangleNodeChannel->changes : 0;
  const int32_t status = writeInts(s->triangleNodeChannel, t, nodes, 3);
  tinGeometryTriangleWritten(s, t, nodes, points, before, status);
  return status;
}
int32_t TIN_ReadTriangleEdges(TinState* s, int32_t t, int32_t edges[3]) {
  return readInts(s->triangleEdgeChannel, t, edges, 3);
}
int32_t TIN_WriteTriangleEdges(TinState* s, int32_t t, int32_t edges[3]) {
  return writeInts(s->triangleEdgeChannel, t, edges, 3);
}
int32_t TIN_ReadHull(TinState* s, int32_t n, int32_t* word) {
  return readInts(s->hullChannel, n, word, 1);
}
int32_t TIN_WriteHull(TinState* s, int32_t n, int32_t* word) {
  return writeInts(s->hullChannel, n, word, 1);
}

int32_t TIN_ReadPair(TinState* s, int32_t n, int32_t pair[2]) {
  // A TIN without a pair channel reads as pairs of zeros with a good status, so readers need not
  // ask whether a pair was ever written.
  if (!s->pairChannel) {
    pair[0] = pair[1] = 0;
    return 0;
  }
  return readInts(s->pairChannel, n, pair, 2);
}
int32_t TIN_WritePair(TinState* s, int32_t n, int32_t pair[2]) {
  // The channel is made on the first write, with records of 8 bytes for the two words.
  if (!s->pairChannel) s->pairChannel = MEM_OpenChannel("", 0, 8);
  if (!s->pairChannel) return -2;
  return writeInts(s->pairChannel, n, pair, 2);
}

namespace {
// Triangle t's mask bit: channel word (t + 31) / 32 + 3, bit (t - 1) mod 32.
int32_t maskWord(int32_t t) { return (t + 31) / 32 + 3; }
// Triangles 1 to 32 share word 4 (bits 0 to 31) and triangle 33 starts word 5 at bit 0. Numbers
// must start at 1, since 0 would give a negative shift. tinActive in recordio.h repeats this
// layout and has to change with it.
uint32_t maskBit(int32_t t) { return uint32_t{1} << ((t - 1) % 32); }
}  // namespace

bool TIN_TriangleActive(TinState* s, int32_t t) {
  if (!s->maskChannel) return true;
  auto* r = static_cast<const unsigned char*>(MEM_RecordAt(s->maskChannel, maskWord(t)));
  return !r || (word32(r) & maskBit(t)) == 0;  // a word never stored reads as clear
}

int32_t TIN_SetMask(TinState* s, int32_t t, int32_t flag) {
  if (!s->maskChannel) s->maskChannel = MEM_OpenChannel("msk", 0, 4);
  if (!s->maskChannel) return -2;
  // Starting from 0 leaves all 32 triangles of the word unmasked where the read stores nothing.
  int32_t w = 0;
  MEM_Get(s->maskChannel, maskWord(t), &w, 0);
  SWI4BN(w);
  uint32_t was = static_cast<uint32_t>(w);
  uint32_t now = flag ? (was | maskBit(t)) : (was & ~maskBit(t));
  int32_t stored = static_cast<int32_t>(now);
  SWI4NB(stored);
  int32_t status = MEM_Put(s->maskChannel, maskWord(t), &stored, 0);
  // Only a real flip of the bit is announced: masking a masked triangle again rewrites the word
  // but calls nobody.
  if (now != was && s->triangleChanged) s->triangleChanged(s, t);
  return status;
}

int32_t TIN_SelectTriangle(TinState* s, int32_t t) {
  if (!s->selectionChannel) s->selectionChannel = MEM_OpenChannel("sel", 0, 4);
  if (!s->selectionChannel) return -2;
  return MEM_SetBit(s->selectionChannel, t);
}
int32_t TIN_UnselectTriangle(TinState* s, int32_t t) {
  // Without a channel nothing is selected, so there is nothing to clear and none is created.
  return s->selectionChannel ? MEM_ReSetBit(s->selectionChannel, t) : 0;
}
int32_t TIN_TriangleSelected(TinState* s, int32_t t) {
  return s->selectionChannel ? MEM_GetBit(s->selectionChannel, t) : 0;
}

namespace {
// The caller's buffer has no known type or alignment, hence the copy by bytes; i counts in
// elements of T, not in bytes.
template <class T>
T take(const void* v, int i = 0) {
  T x;
  std::memcpy(&x, static_cast<const char*>(v) + i * sizeof(T), sizeof(T));
  return x;
}
template <class T>
void give(void* v, T x, int i = 0) {
  std::memcpy(static_cast<char*>(v) + i * sizeof(T), &x, sizeof(T));
}
}  // namespace

// The caller must supply a buffer of the size its item needs, four doubles for the extent. The
// result is 1 even for an unknown type, which leaves the buffer untouched.
int32_t TIN_GetItem(TinState* s, int32_t type, void* v) {
  float f = s->zFactor;
  switch (type) {
    case 0: give(v, s->nodeCount); break;
    case 1: give(v, s->triangleCount); break;
    case 2: give(v, s->boundaryRecordCount); break;
    case 3:
      for (int i = 0; i < 4; ++i) give(v, s->extent[i], i);
      break;
    case 4: give(v, static_cast<double>(s->tolerance)); break;
    case 5: give(v, static_cast<double>(s->zFactor)); break;
    case 6: give(v, static_cast<double>(s->auxValue)); break;
    // The limits are kept unscaled and scaled on the way out. A negative factor reverses their
    // order, so they are exchanged: limits 10 and 50 with factor -1 come out as -50 and -10,
    // smallest first.
    case 7:
      if (f == 1.0f) give(v, s->zMin), give(v, s->zMax, 1);
      else if (f < 0) give(v, s->zMax * f), give(v, s->zMin * f, 1);
      else give(v, s->zMin * f), give(v, s->zMax * f, 1);
      break;
    case 8: give(v, s->version); break;
    case 9: give(v, s->hullNodeCount); break;
    case 10: give(v, s->dataTriangleCount); break;
    case 11: give(v, s->dataNodeCount); break;
    default: break;
  }
  return 1;
}

int32_t TIN_SetItem(TinState* s, int32_t type, const void* v) {
  float f = s->zFactor;
  switch (type) {
    case 0: s->nodeCount = take<int32_t>(v); break;
    case 1: s->triangleCount = take<int32_t>(v); break;
    case 2: s->boundaryRecordCount = take<int32_t>(v); break;
    case 3:
      for (int i = 0; i < 4; ++i) s->extent[i] = take<double>(v, i);
      break;
    // The tolerance is kept as a float, so a double such as 0.1 does not read back exactly.
    case 4: s->tolerance = static_cast<float>(take<double>(v)); break;
    case 5:
      // The factor and the z routines must change together: tinGetZ reads z in place, unscaled,
      // whenever the reader is tinReadZRaw. The stored z limits need no update, being unscaled.
      s->zFactor = take<float>(v);
      if (s->zFactor == 1.0f) s->readZ = tinReadZRaw, s->writeZ = tinWriteZRaw;
      else s->readZ = tinReadZScaled, s->writeZ = tinWriteZScaled;
      break;
    case 6: s->auxValue = static_cast<float>(take<double>(v)); break;
    // The reverse of the scaling in TIN_GetItem, by the factor in force now: -50 and -10 with
    // factor -1 are stored as 10 and 50. A caller changing both must therefore set the factor
    // first.
    case 7: {
      float a = take<float>(v), b = take<float>(v, 1);
      if (f == 1.0f) s->zMin = a, s->zMax = b;
      else if (f < 0) s->zMin = b / f, s->zMax = a / f;
      else s->zMin = a / f, s->zMax = b / f;
      break;
    }
    case 8: s->version = take<int32_t>(v); break;
    case 9: s->hullNodeCount = take<int32_t>(v); break;
    case 10: s->dataTriangleCount = take<int32_t>(v); break;
    case 11: s->dataNodeCount = take<int32_t>(v); break;
    default: break;
  }
  return 1;
}

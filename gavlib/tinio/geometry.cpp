// Triangle geometry rows: each triangle's nodes and points in one cache line beside the records
// (recordio.h). The records stay the data; a row is only ever a copy of them, dropped whenever
// the files may have changed in a way the rows did not follow.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/tin.h"

namespace {
// Taken for a missing channel: no state names it, so the rows never hold without both channels.
const MemChannel kNoChannel{};

// Every row dropped, and the counts taken as they stand: the empty rows agree with the files.
void dropRows(TinState* s, TinGeometry* g) {
  if (++g->epoch == 0) {  // after 2^32 drops an old row could match again
    if (g->rows) std::memset(static_cast<void*>(g->rows), 0, sizeof(TinGeometryRow) * static_cast<std::size_t>(g->capacity));
    g->epoch = 1;
  }
  g->maxNode = 0;
  g->nodeChannel = s->nodeChannel ? s->nodeChannel : &kNoChannel;
  g->triangleChannel = s->triangleNodeChannel ? s->triangleNodeChannel : &kNoChannel;
  g->changeSum = (s->nodeChannel ? s->nodeChannel->changes : 0) +
                 (s->triangleNodeChannel ? s->triangleNodeChannel->changes : 0);
}

// Room for row t. The rows are mapped memory that grows by remapping, so that a growing TIN
// neither copies them nor clears them (new pages come zeroed, and a zero row never holds).
bool reserve(TinGeometry* g, int32_t t) {
  if (t <= g->capacity) return true;
  const int64_t want = std::max<int64_t>({t, 2 * static_cast<int64_t>(g->capacity), 4096});
  if (want > 0x7FFFFFFF) return false;
  const std::size_t bytes = sizeof(TinGeometryRow) * static_cast<std::size_t>(want);
  const std::size_t had = sizeof(TinGeometryRow) * static_cast<std::size_t>(g->capacity);
  void* p = g->rows ? mremap(g->rows, had, bytes, MREMAP_MAYMOVE)
                    : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  madvise(p, bytes, MADV_HUGEPAGE);
  g->rows = static_cast<TinGeometryRow*>(p);
  g->capacity = static_cast<int32_t>(want);
  return true;
}

// Counts the written triangle in the window; true while the rows rest. A triangle is scattered
// when its node numbers span more than an eighth of the nodes: in an order that does not follow
// the ground nearly every triangle is, in spatial order only those where the order doubles back
// (never half of a window).
bool watch(TinGeometry* g, const int32_t n[3], int32_t nodes) {
  constexpr int32_t kWindow = TinGeometry::kWindow;
  g->scattered += tinGeometryScattered(n, nodes);
  if (++g->written == kWindow) {
    const bool wanted = 2 * g->scattered >= kWindow;
    if (!wanted && !g->resting && g->rows) {
      munmap(g->rows, sizeof(TinGeometryRow) * static_cast<std::size_t>(g->capacity));
      g->rows = nullptr;
      g->capacity = 0;
      g->maxNode = 0;
    }
    g->resting = !wanted;
    g->written = g->scattered = 0;
  }
  return g->resting;
}
}  // namespace

void* tinHugeBlock(std::size_t bytes) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (bytes < 4 * kHuge) return std::aligned_alloc(64, (bytes + 63) / 64 * 64);
  bytes = (bytes + kHuge - 1) / kHuge * kHuge;
  void* p = std::aligned_alloc(kHuge, bytes);
  if (p) madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

TinGeometry* tinNewGeometry() {
  auto* g = static_cast<TinGeometry*>(std::calloc(1, sizeof(TinGeometry)));
  if (g) {
    g->epoch = 1;
    g->nodeChannel = g->triangleChannel = &kNoChannel;
    g->plainReader = tinReadNodePlain;
  }
  return g;
}

void tinFreeGeometry(TinGeometry* g) {
  if (!g) return;
  if (g->rows) munmap(g->rows, sizeof(TinGeometryRow) * static_cast<std::size_t>(g->capacity));
  std::free(g);
}

void tinGeometryTriangleWritten(TinState* s, int32_t t, const int32_t n[3], const TinPoint* points,
                                uint64_t before, int32_t status) {
  TinGeometry* g = s->geometry;
  const MemChannel* c = s->triangleNodeChannel;
  // The rows held before this write when the counts then add up to the sum kept; the write's
  // own stores are then added.
  const bool held = c && tinGeometryHeldBefore(s, g, before);
  if (held) g->changeSum += c->changes - before;
  if (!held || status != 0) dropRows(s, g);
  if (status != 0 || s->readNode != tinReadNodePlain || watch(g, n, s->nodeCount) || !reserve(g, t)) return;
  TinPoint v[3];
  if (points) {
    v[0] = points[0], v[1] = points[1], v[2] = points[2];
  } else if ((tinGetNode(s, n[0], &v[0]) | tinGetNode(s, n[1], &v[1]) | tinGetNode(s, n[2], &v[2])) != 0) {
    g->rows[t - 1].epoch = 0;
    return;
  }
  tinGeometrySetRow(g, t, n, v);
}

void tinGeometryNodeWritten(TinState* s, int32_t node, uint64_t before, int32_t status) {
  TinGeometry* g = s->geometry;
  const MemChannel* c = s->nodeChannel;
  const bool held =
      c && tinGeometrySameFiles(s, g) && before + g->triangleChannel->changes == g->changeSum;
  if (held) g->changeSum += c->changes - before;
  if (!held || status != 0 || node <= g->maxNode) dropRows(s, g);
}

void tinGeometryRead(TinState* s, int32_t t, const int32_t n[3], const TinPoint v[3]) {
  TinGeometry* g = s->geometry;
  if (t >= 1 && t <= g->capacity && tinGeometryHolds(s, g)) tinGeometrySetRow(g, t, n, v);
}

// The edge cursor: the quadrilateral around one edge, loaded from the TIN's records, and the
// queue and counted lists of such cursors that the engine works through.
#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/tin.h"
#include "platform/gvbase/heap.h"
#include "platform/gvbase/messages.h"

namespace {
// A node's point as its triangle's geometry gave it, with its z when asked for.
void takePoint(TinState* s, int32_t node, const TinPoint& q, TinEdgePoint* p, bool withZ) {
  p->x = q.x, p->y = q.y;
  if (withZ) tinGetZ(s, node, &p->z);
}
bool noData(TinState* s, int32_t node) {
  float z = 0;
  tinGetZ(s, node, &z);
  return z == s->noDataZ;
}

// The slot after slot k (0-2) of a triangle's three.
inline int32_t nextSlot(int32_t k) { return k == 2 ? 0 : k + 1; }

// tinGetTriangleGeometry out of line, for a triangle without a row that holds.
[[gnu::noinline]] int32_t geometryFromRecords(TinState* s, int32_t t, int32_t n[3], TinPoint v[3]) {
  return tinGetTriangleGeometry(s, t, n, v);
}
// Triangle t's nodes into n and its points, as tinGetTriangleGeometry gives them: the row's own
// where it holds (`held` is the same for every read of one load: nothing in it writes), else v
// filled.
inline const TinPoint* geometryOf(TinState* s, bool held, int32_t t, int32_t n[3], TinPoint v[3]) {
  if (const TinGeometryRow* r = tinGeometryHeldRow(s->geometry, held, t)) {
    n[0] = r->n[0], n[1] = r->n[1], n[2] = r->n[2];
    return r->v;
  }
  geometryFromRecords(s, t, n, v);
  return v;
}

// Steps 2 to 6 of both loads; full adds the z values, the neighbour's references and the wings.
template <bool full>
int32_t load(TinEdgeCursor* e) {
  if (!e) {
    mesrtnC("TIN_LoadEdgeCursor");
    nonftlC("Invalid Edge cursor");
    return -1;
  }
  TinState* s = e->tin;
  const int32_t t = e->triangle;
  e->loadedTriangle = t;
  const bool rows = tinGeometryActive(s);
  const bool held = rows && tinGeometryHolds(s, s->geometry);
  TinPoint tv[3], nv[3];
  // The corners from the row in place; resting rows hold none, and the records are read in line.
  const TinPoint* tp = tv;
  if (rows) tp = geometryOf(s, held, t, e->triangleNodes, tv);
  else tinGetTriangleGeometry(s, t, e->triangleNodes, tv);
  tinGetTriangleEdges(s, t, e->triangleRefs);
  const int32_t slot = e->edge - 1, slotNext = nextSlot(slot), slotLast = nextSlot(slotNext);
  e->slot = slot;
  e->slotNext = slotNext;
  e->slotLast = slotLast;
  const int32_t ref = e->triangleRefs[slot];
  e->ref = ref;
  e->nodeA = e->triangleNodes[slot];
  e->nodeC = e->triangleNodes[slotNext];
  e->nodeB = e->triangleNodes[slotLast];
  takePoint(s, e->nodeA, tp[slot], &e->a, full);
  takePoint(s, e->nodeB, tp[slotLast], &e->b, full);
  takePoint(s, e->nodeC, tp[slotNext], &e->c, full);
  if (full) e->refNext = e->triangleRefs[slotNext];
  e->triangleInData = tinActive(s, t);
  e->constrained = ref <= 0;
  if (e->constrained) {
    if (tinRefIsHard(ref)) e->flags |= 1;
    else e->flags &= ~1;
  }
  const TinEdge n = tinDecodeRef(ref);
  e->neighbour = n.triangle;
  if (n.triangle == 0) {
    e->wingTriangle2 = 0;
  } else {
    // A flip of the edge next reads the references of the neighbour and of the wing beyond C.
    const unsigned char* nbrEdges = nullptr;
    if (rows) {
      nbrEdges = static_cast<const unsigned char*>(MEM_RecordAt(s->triangleEdgeChannel, n.triangle));
      if (nbrEdges) __builtin_prefetch(nbrEdges);
      tinPrefetch(s->triangleEdgeChannel, tinDecodeRef(e->triangleRefs[slotNext]).triangle);
    }
    e->neighbourInData = tinActive(s, n.triangle);
    const int32_t nbrSlot = n.edge - 1, nbrSlotNext = nextSlot(nbrSlot);
    e->nbrSlot = nbrSlot;
    e->nbrSlotNext = nbrSlotNext;
    e->nbrSlotLast = nextSlot(nbrSlotNext);
    // Without rows only the far node's point is read.
    const TinPoint* np = nv;
    if (rows) {
      np = geometryOf(s, held, n.triangle, e->neighbourNodes, nv);
    } else {
      tinGetTriangleNodes(s, n.triangle, e->neighbourNodes);
      nv[nbrSlotNext] = {0, 0};
      tinGetNode(s, e->neighbourNodes[nbrSlotNext], &nv[nbrSlotNext]);
    }
    e->nodeD = e->neighbourNodes[nbrSlotNext];
    // A flip then reads the references of the wing beyond D: asked for while the edge is tested.
    if (nbrEdges)
      tinPrefetch(s->triangleEdgeChannel,
                  tinDecodeRef(static_cast<int32_t>(tinrec::word32(nbrEdges + 4 * nbrSlotNext))).triangle);
    if (!e->constrained) {
      e->constrained = e->triangleInData != e->neighbourInData;
      e->flags &= ~1;
      // A data-area boundary counts only while the unmasked side has data at every node.
      if (e->constrained) {
        if (full) {
          if (!e->triangleInData) takePoint(s, e->nodeD, np[nbrSlotNext], &e->d, true);
          const float nd = s->noDataZ;
          const float third = e->triangleInData ? e->c.z : e->d.z;
          if (e->a.z == nd || e->b.z == nd || third == nd) e->constrained = 0;
        } else if (noData(s, e->nodeA) || noData(s, e->nodeB) ||
                   noData(s, e->triangleInData ? e->nodeC : e->nodeD)) {
          e->constrained = 0;
        }
      }
    }
    takePoint(s, e->nodeD, np[nbrSlotNext], &e->d, full);
    if (full) {
      tinGetTriangleEdges(s, n.triangle, e->neighbourRefs);
      e->nbrRef = e->neighbourRefs[nbrSlot];
      e->nbrRefNext = e->neighbourRefs[nbrSlotNext];
    }
  }
  if (full) {
    auto wing = [&](int32_t wref, int32_t* tri, int32_t* wslot, int32_t* nodes, int32_t* refs,
                    int32_t* back, TinEdgePoint* far) {
      TinEdge w = tinDecodeRef(wref);
      *tri = w.triangle;
      if (w.triangle == 0) return;
      int32_t ownNodes[3], ownRefs[3];
      if (!nodes) nodes = ownNodes;
      if (!refs) refs = ownRefs;
      TinPoint wv[3];
      tinGetTriangleGeometry(s, w.triangle, nodes, wv);
      int32_t k = w.edge - 1;
      if (wslot) {
        *wslot = k;
        tinGetTriangleEdges(s, w.triangle, refs);
        *back = refs[k];
      }
      takePoint(s, nodes[(k + 1) % 3], wv[(k + 1) % 3], far, true);
    };
    if (e->neighbour) {
      wing(e->nbrRefNext, &e->wingTriangle2, &e->wing2Slot, e->wing2Nodes, e->wing2Refs,
           &e->wing2BackRef, &e->wing2);
      wing(e->neighbourRefs[e->nbrSlotLast], &e->wingTriangle4, nullptr, nullptr, nullptr,
           nullptr, &e->wing4);
    }
    wing(e->refNext, &e->wingTriangle1, &e->wing1Slot, e->wing1Nodes, e->wing1Refs,
         &e->wing1BackRef, &e->wing1);
    wing(e->triangleRefs[e->slotLast], &e->wingTriangle3, nullptr, nullptr, nullptr, nullptr,
         &e->wing3);
  }
  e->needsLoad = 0;
  return 0;
}

// Freed edge cursors kept for reuse: the legalisation takes and frees one for every edge it
// tests. Address-sanitizer builds skip it, so that a cursor used after its release is caught.
#if defined(__SANITIZE_ADDRESS__)
#define TIN_KEEP_CURSORS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIN_KEEP_CURSORS 0
#endif
#endif
#ifndef TIN_KEEP_CURSORS
#define TIN_KEEP_CURSORS 64
#endif
constexpr int32_t kKeptCursors = TIN_KEEP_CURSORS;
struct KeptCursors {
  TinEdgeCursor* items[kKeptCursors + 1];
  int32_t count = 0;
  ~KeptCursors() {
    while (count > 0) GV_Free(items[--count]);
  }
};
thread_local KeptCursors kept;

TinEdgeCursor* newCursor(TinState* s, int32_t t, int32_t k) {
  auto* e = kept.count > 0 ? kept.items[--kept.count]
                           : static_cast<TinEdgeCursor*>(GV_Alloc(sizeof(TinEdgeCursor)));
  if (!e) return nullptr;
  // The bytes that a test or flip may read before a load sets them.
  e->flags = 0;
  e->flippable = e->legal = e->constrained = 0;
  e->neighbour = 0;
  e->tin = s;
  e->triangle = t;
  e->edge = k;
  e->needsLoad = 1;
  return e;
}

// Two-way list primitives over (first, last).
void linkBack(TinEdgeCursor*& first, TinEdgeCursor*& last, TinEdgeCursor* e) {
  e->prev = last;
  e->next = nullptr;
  if (last) last->next = e;
  else first = e;
  last = e;
}
void linkFront(TinEdgeCursor*& first, TinEdgeCursor*& last, TinEdgeCursor* e) {
  e->next = first;
  e->prev = nullptr;
  if (first) first->prev = e;
  else last = e;
  first = e;
}
TinEdgeCursor* unlinkBack(TinEdgeCursor*& first, TinEdgeCursor*& last) {
  TinEdgeCursor* e = last;
  if (!e) return nullptr;
  last = e->prev;
  if (last) last->next = nullptr;
  else first = nullptr;
  e->prev = e->next = nullptr;
  return e;
}
TinEdgeCursor* unlinkFront(TinEdgeCursor*& first, TinEdgeCursor*& last) {
  TinEdgeCursor* e = first;
  if (!e) return nullptr;
  first = e->next;
  if (first) first->prev = nullptr;
  else last = nullptr;
  e->prev = e->next = nullptr;
  return e;
}
// A new cursor for edge k of triangle t at the back of the queue (none when memory is exhausted).
TinEdgeCursor* queueBack(TinState* s, int32_t t, int32_t k) {
  TinEdgeCursor* e = newCursor(s, t, k);
  if (e) linkBack(s->edgeQueueHead, s->edgeQueueTail, e);
  return e;
}
}  // namespace

int32_t TIN_LoadEdgeCursor(TinEdgeCursor* e) { return load<false>(e); }
int32_t TIN_LoadEdgeCursorFull(TinEdgeCursor* e) { return load<true>(e); }

TinEdgeCursor* TIN_QueueEdge(TinState* s, int32_t t, int32_t k) {
  TinEdgeCursor* e = queueBack(s, t, k);
  // The load of a queued edge waits mostly for the neighbour's row: asked for now, the waits
  // of the edges queued together overlap.
  if (tinGeometryActive(s) && k >= 1 && k <= 3)
    if (const unsigned char* r = static_cast<const unsigned char*>(MEM_RecordAt(s->triangleEdgeChannel, t)))
      tinPrefetchGeometry(s, tinDecodeRef(static_cast<int32_t>(tinrec::word32(r + 4 * (k - 1)))).triangle);
  return e;
}
TinEdgeCursor* tinQueueEdgeAcross(TinState* s, int32_t t, int32_t k, int32_t ref) {
  TinEdgeCursor* e = queueBack(s, t, k);
  if (tinGeometryActive(s)) tinPrefetchGeometry(s, tinDecodeRef(ref).triangle);
  return e;
}
TinEdgeCursor* TIN_QueueEdgeFront(TinState* s, int32_t t, int32_t k) {
  TinEdgeCursor* e = newCursor(s, t, k);
  if (e) linkFront(s->edgeQueueHead, s->edgeQueueTail, e);
  return e;
}
TinEdgeCursor* TIN_DequeueEdge(TinState* s) { return unlinkBack(s->edgeQueueHead, s->edgeQueueTail); }
TinEdgeCursor* TIN_DequeueFirstEdge(TinState* s) {
  return unlinkFront(s->edgeQueueHead, s->edgeQueueTail);
}
int32_t TIN_FreeEdgeCursor(TinEdgeCursor* e) {
  if (e && kept.count < kKeptCursors) kept.items[kept.count++] = e;
  else GV_Free(e);
  return 0;
}

TinEdgeList* TIN_NewEdgeList() {
  auto* l = static_cast<TinEdgeList*>(GV_Alloc(sizeof(TinEdgeList)));
  if (l) *l = {nullptr, nullptr, 0};
  return l;
}
void TIN_FreeEdgeList(TinEdgeList* l) { GV_Free(l); }
TinEdgeCursor* TIN_EdgeListAppend(TinEdgeList* l, TinState* s, int32_t t, int32_t k) {
  TinEdgeCursor* e = newCursor(s, t, k);
  if (!e) return nullptr;
  linkBack(l->first, l->last, e);
  ++l->count;
  return e;
}
TinEdgeCursor* TIN_EdgeListPushFront(TinEdgeList* l, TinState* s, int32_t t, int32_t k) {
  TinEdgeCursor* e = newCursor(s, t, k);
  if (!e) return nullptr;
  linkFront(l->first, l->last, e);
  ++l->count;
  return e;
}
TinEdgeCursor* TIN_EdgeListPopFront(TinEdgeList* l) {
  TinEdgeCursor* e = unlinkFront(l->first, l->last);
  if (e) --l->count;
  return e;
}
TinEdgeCursor* TIN_EdgeListPopBack(TinEdgeList* l) {
  TinEdgeCursor* e = unlinkBack(l->first, l->last);
  if (e) --l->count;
  return e;
}

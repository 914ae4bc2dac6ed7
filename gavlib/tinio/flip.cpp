// The edge flip (the other diagonal of two triangles' quadrilateral), with the moves of
// breakline forms onto a degenerate side, and the split of a constrained edge in conforming
// mode through the pending-point queue.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/tin.h"
#include "platform/gvbase/heap.h"
#include "platform/gvbase/messages.h"

namespace {
double cross(TinVec2 u, TinVec2 v) { return u.x * v.y - u.y * v.x; }
TinVec2 minus(const TinEdgePoint& p, const TinEdgePoint& q) { return {p.x - q.x, p.y - q.y}; }

// Rewrites the back reference across r (a reference of a moved edge) with the new form.
int32_t rewriteBack(TinState* s, int32_t r, int32_t (*change)(int32_t)) {
  TinEdge n = TIN_DecodeEdgeRef(r);
  if (n.triangle == 0) return 0;
  int32_t refs[3];
  int32_t status = tinGetTriangleEdges(s, n.triangle, refs);
  refs[n.edge - 1] = change(refs[n.edge - 1]);
  return status | tinPutTriangleEdges(s, n.triangle, refs);
}
int32_t toHard(int32_t r) { return r > 0 ? -r : r; }
int32_t toSoft(int32_t r) { return r > 0 ? -kTinSoftBase - r : r; }
int32_t softToHard(int32_t r) {
  if (r >= -0x7FFFFFFE && r <= -0x40000001) return r + kTinSoftBase;
  if (r == kTinSoftHull) return kTinHardHull;
  if (r == kTinSoftHull1) return kTinHardHull1;
  return r;
}

// The references the flip needs besides the basic load.
void fillFlipRefs(TinEdgeCursor* e) {
  TinState* s = e->tin;
  // The flip writes the neighbour's node record, which the rows leave unread.
  if (tinGeometryActive(s))
    if (const void* r = MEM_RecordAt(s->triangleNodeChannel, e->neighbour)) __builtin_prefetch(r, 1);
  e->refNext = e->triangleRefs[e->slotNext];
  e->refLast = e->triangleRefs[e->slotLast];
  tinGetTriangleEdges(s, e->neighbour, e->neighbourRefs);
  e->nbrRef = e->neighbourRefs[e->nbrSlot];
  e->nbrRefNext = e->neighbourRefs[e->nbrSlotNext];
  e->nbrRefLast = e->neighbourRefs[e->nbrSlotLast];
  // The flip queues the edges towards the wings beyond D: the one beyond B is loaded right
  // after it, the one beyond A later. Their rows, and the first's references, are asked for
  // now, while the flip waits for the references it rewrites.
  if (tinGeometryActive(s)) {
    const int32_t far = tinDecodeRef(e->nbrRefLast).triangle;
    tinPrefetchGeometry(s, far);
    tinPrefetch(s->triangleEdgeChannel, far);
    tinPrefetchGeometry(s, tinDecodeRef(e->nbrRefNext).triangle);
  }
  auto wing = [&](int32_t ref, int32_t* tri, int32_t* slot, int32_t* refs, int32_t* back) {
    TinEdge w = tinDecodeRef(ref);
    *tri = w.triangle;
    if (w.triangle == 0) return;
    *slot = w.edge - 1;
    tinGetTriangleEdges(s, w.triangle, refs);
    *back = refs[*slot];
  };
  wing(e->refNext, &e->wingTriangle1, &e->wing1Slot, e->wing1Refs, &e->wing1BackRef);
  wing(e->nbrRefNext, &e->wingTriangle2, &e->wing2Slot, e->wing2Refs, &e->wing2BackRef);
}

// Puts the split point of a constrained edge on the pending queue.
void queueSplit(TinEdgeCursor* e) {
  TinState* s = e->tin;
  TinVec2 a{e->a.x, e->a.y}, b{e->b.x, e->b.y}, c{e->c.x, e->c.y}, d{e->d.x, e->d.y};
  auto sub = [](TinVec2 p, TinVec2 q) { return TinVec2{p.x - q.x, p.y - q.y}; };
  double p = CircleExitAlong(sub(c, b), sub(d, b), sub(a, b));
  double q = 1 - CircleExitAlong(sub(d, a), sub(c, a), sub(b, a));
  double w = q > 0.5 ? q * 1.000001 : p < 0.5 ? p * 0.999999 : 0.5;
  float za = 0, zb = 0;
  tinGetZ(s, e->nodeA, &za);
  tinGetZ(s, e->nodeB, &zb);
  TinLinePoint pt{w * a.x + (1 - w) * b.x, w * a.y + (1 - w) * b.y,
                  za == s->noDataZ || zb == s->noDataZ
                      ? s->noDataZ
                      : static_cast<float>(w * za + (1 - w) * zb)};
  if (!QueuePendingPoint(s, pt)) {  // the edge stays as it is, unsplit
    mesrtnC("TIN_FlipEdge");
    nonftlC("Out of memory: a split point of a constrained edge is lost.");
  }
}

// Moves the hard or soft form of the flipped edge onto the two edges of the degenerate side.
int32_t moveConstraint(TinEdgeCursor* e, bool sideT) {
  TinState* s = e->tin;
  int32_t status = 0;
  e->constrained = 0;
  const bool k = e->triangleInData != e->neighbourInData;
  int32_t side = sideT ? e->loadedTriangle : e->neighbour;
  status |= TIN_SetMask(s, side, !tinActive(s, side));
  if (e->ref >= 0) return status;
  const bool soft = e->ref < -kTinSoftBase;
  const bool hard = !soft;
  e->ref = tinPlainRef(e->neighbour, e->nbrSlot + 1);
  e->nbrRef = tinPlainRef(e->loadedTriangle, e->slot + 1);
  e->triangleRefs[e->slot] = e->ref;
  e->neighbourRefs[e->nbrSlot] = e->nbrRef;
  int32_t* refs = sideT ? e->triangleRefs : e->neighbourRefs;
  int32_t slots[2] = {sideT ? e->slotNext : e->nbrSlotNext, sideT ? e->slotLast : e->nbrSlotLast};
  for (int32_t sl : slots) {
    int32_t& r = refs[sl];
    if (r > 0) {
      status |= rewriteBack(s, r, hard ? toHard : toSoft);
      r = hard ? -r : -r - kTinSoftBase;
    } else if (r == 0) {
      r = soft ? (k ? kTinSoftHull : kTinSoftHull1) : (k ? kTinHardHull : kTinHardHull1);
    } else if (hard) {
      if (r >= -0x7FFFFFFE && r <= -0x40000001) status |= rewriteBack(s, r, softToHard);
      r = softToHard(r);
    }
  }
  // The records of both triangles now hold the moved forms; the flip rereads the wings.
  status |= tinPutTriangleEdges(s, e->loadedTriangle, e->triangleRefs);
  status |= tinPutTriangleEdges(s, e->neighbour, e->neighbourRefs);
  return status;
}

void renameIn(TinEdgeCursor* first, int32_t t, int32_t k, int32_t t2, int32_t k2) {
  for (TinEdgeCursor* e = first; e; e = e->next)
    if (e->triangle == t && e->edge == k) {
      e->triangle = t2;
      e->edge = k2;
      e->needsLoad = 1;
    }
}
}  // namespace

int32_t TIN_FlipEdge(TinEdgeCursor* e, uint8_t wings) {
  if (!e->flippable) return 1;
  TinState* s = e->tin;
  const int32_t T = e->loadedTriangle, N = e->neighbour;
  fillFlipRefs(e);
  int32_t status = 0;
  if (e->constrained) {
    double f = cross(minus(e->b, e->a), minus(e->c, e->a));
    double g = cross(minus(e->d, e->a), minus(e->b, e->a));
    int32_t side = 0;  // 1: T degenerate, 2: N
    if (f <= 0.0001) side = 1;
    else if (g <= 0.0001) side = 2;
    else if (g * 0.0001 >= f || f * 0.0001 >= g) side = f < g ? 1 : 2;
    if (side == 0) {
      if (s->constrained == 0) queueSplit(e);
      return 0;
    }
    status |= moveConstraint(e, side == 1);
    fillFlipRefs(e);
  }
  ++s->flipCount;
  e->triangleNodes[e->slot] = e->nodeD;
  e->neighbourNodes[e->nbrSlot] = e->nodeC;
  e->triangleRefs[e->slot] = e->nbrRefNext;
  e->triangleRefs[e->slotNext] = tinPlainRef(N, e->nbrSlotNext + 1);
  e->neighbourRefs[e->nbrSlot] = e->refNext;
  e->neighbourRefs[e->nbrSlotNext] = tinPlainRef(T, e->slotNext + 1);
  // The four corners as the load read them, so that the geometry rows need no node record: T is
  // now (D, C, B) and N (C, D, A) from their edge's slot on. N's third node is A unless the
  // records disagree, when the points are looked up by node.
  TinPoint tv[3], nv[3];
  const bool rows = tinGeometryActive(s);
  bool tKnown = rows, nKnown = rows;
  if (rows) {
    const TinPoint a{e->a.x, e->a.y}, b{e->b.x, e->b.y}, c{e->c.x, e->c.y}, d{e->d.x, e->d.y};
    tv[e->slot] = d, tv[e->slotNext] = c, tv[e->slotLast] = b;
    if (e->neighbourNodes[e->nbrSlotLast] == e->nodeA) {
      nv[e->nbrSlot] = c, nv[e->nbrSlotNext] = d, nv[e->nbrSlotLast] = a;
    } else {
      const int32_t ids[4] = {e->nodeA, e->nodeB, e->nodeC, e->nodeD};
      const TinPoint pts[4] = {a, b, c, d};
      nKnown = tinPointsOf(e->neighbourNodes, ids, pts, 4, nv);
    }
  }
  status |= tinPutTriangleNodes(s, T, e->triangleNodes, tKnown ? tv : nullptr);
  status |= tinPutTriangleEdges(s, T, e->triangleRefs);
  status |= tinPutTriangleNodes(s, N, e->neighbourNodes, nKnown ? nv : nullptr);
  status |= tinPutTriangleEdges(s, N, e->neighbourRefs);
  if (e->wingTriangle1) {
    e->wing1Refs[e->wing1Slot] = tinRefInForm(e->wing1BackRef, tinPlainRef(N, e->nbrSlot + 1));
    status |= tinPutTriangleEdges(s, e->wingTriangle1, e->wing1Refs);
  }
  if (e->wingTriangle2) {
    e->wing2Refs[e->wing2Slot] = tinRefInForm(e->wing2BackRef, tinPlainRef(T, e->slot + 1));
    status |= tinPutTriangleEdges(s, e->wingTriangle2, e->wing2Refs);
  }
  int32_t result = -std::abs(status);
  RenameQueuedEdge(s, T, e->slotNext + 1, N, e->nbrSlot + 1);
  RenameQueuedEdge(s, N, e->nbrSlotNext + 1, T, e->slot + 1);
  if (wings) {
    tinQueueEdgeAcross(s, T, e->slot + 1, e->triangleRefs[e->slot]);
    tinQueueEdgeAcross(s, N, e->nbrSlotLast + 1, e->neighbourRefs[e->nbrSlotLast]);
    if (s->processingLine) {
      TIN_QueueEdge(s, T, e->slotLast + 1);
      TIN_QueueEdge(s, N, e->nbrSlot + 1);
    }
  }
  if (s->triangleChanged) {
    s->triangleChanged(s, T);
    s->triangleChanged(s, N);
  }
  if (s->battery) {
    // T was (A, C, B) and N (B, D, A) before the flip.
    // The span of A and B once, then widened by each third corner (the values of the
    // three-way minimum and maximum).
    const double ab[4] = {std::min(e->a.x, e->b.x), std::min(e->a.y, e->b.y), std::max(e->a.x, e->b.x),
                          std::max(e->a.y, e->b.y)};
    auto boxOf = [&](const TinEdgePoint& third, double box[4]) {
      box[0] = std::min(ab[0], third.x), box[1] = std::min(ab[1], third.y);
      box[2] = std::max(ab[2], third.x), box[3] = std::max(ab[3], third.y);
    };
    double boxT[4], boxN[4];
    boxOf(e->c, boxT);
    boxOf(e->d, boxN);
    tinInvalidateTriangles(s, boxT, T, boxN, N);
  } else {
    for (TinCursor* c : {s->locateCursor, s->traceCursor})
      if (c && (c->triangle == T || c->triangle == N)) tinMarkCursor(c);
  }
  e->triangle = T;
  e->edge = e->slotNext + 1;
  e->needsLoad = 1;
  return result;
}

int32_t RenameQueuedEdge(TinState* s, int32_t t, int32_t k, int32_t t2, int32_t k2) {
  renameIn(s->edgeQueueHead, t, k, t2, k2);
  if (s->lineWork) renameIn(s->lineWork->first, t, k, t2, k2);  // a breakline is being inserted
  return 0;
}

double CircleExitAlong(TinVec2 p, TinVec2 q, TinVec2 r) {
  auto sq = [](TinVec2 v) { return v.x * v.x + v.y * v.y; };
  return (sq(p) * cross(r, q) + sq(q) * cross(p, r)) / (cross(p, q) * sq(r));
}

TinPendingPoint* QueuePendingPoint(TinState* s, const TinLinePoint& p) {
  auto* e = static_cast<TinPendingPoint*>(GV_Alloc(sizeof(TinPendingPoint)));
  if (!e) return nullptr;
  *e = {s->pendingHead, nullptr, p, s};
  if (s->pendingHead) s->pendingHead->towardsHead = e;
  else s->pendingTail = e;
  s->pendingHead = e;
  return e;
}

TinPendingPoint* QueuePendingPointAtTail(TinState* s, const TinLinePoint& p) {
  auto* e = static_cast<TinPendingPoint*>(GV_Alloc(sizeof(TinPendingPoint)));
  if (!e) return nullptr;
  *e = {nullptr, s->pendingTail, p, s};
  if (s->pendingTail) s->pendingTail->towardsTail = e;
  else s->pendingHead = e;
  s->pendingTail = e;
  return e;
}

TinPendingPoint* TakePendingPoint(TinState* s) {
  TinPendingPoint* e = s->pendingHead;
  if (!e) return nullptr;
  s->pendingHead = e->towardsTail;
  if (s->pendingHead) s->pendingHead->towardsHead = nullptr;
  else s->pendingTail = nullptr;
  e->towardsTail = e->towardsHead = nullptr;
  return e;
}

int32_t FreePendingPoint(TinPendingPoint* p) {
  GV_Free(p);
  return 0;
}

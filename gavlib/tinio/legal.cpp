// Delaunay legalisation: the empty-circle test of an edge's quadrilateral and the convexity
// test of its flip, both with exact signs (a cocircular quadrilateral is legal, so it never
// flips back and forth), and the queue drain.
#include "gavlib/tinio/predicates.h"
#include "gavlib/tinio/tin.h"

namespace {
TinPoint xy(const TinEdgePoint& p) { return {p.x, p.y}; }

// TIN_EdgeIsFlippable of a loaded edge with a neighbour.
inline uint8_t flippable(TinEdgeCursor* e) {
  // C and D on either side of the diagonal: A must lie clockwise of C -> D and B
  // counter-clockwise, or a flipped triangle would have no area or turn the wrong way.
  const TinPoint a = xy(e->a), b = xy(e->b), c = xy(e->c), d = xy(e->d);
  e->flippable = tinOrient(c, a, d) > 0 && tinOrient(c, d, b) > 0;
  return e->flippable;
}

inline uint8_t edgeIsLegal(TinEdgeCursor* e) {
  if (e->needsLoad) TIN_LoadEdgeCursor(e);
  TinState* s = e->tin;
  if (!e->neighbour || (e->constrained && s->constrained != 0)) return e->legal = 1;
  // T is (A, C, B) clockwise, so A, B, C run counter-clockwise: the edge is illegal when D lies
  // strictly inside their circle.
  uint8_t legal = tinInCircle(xy(e->a), xy(e->b), xy(e->c), xy(e->d)) <= 0;
  if (!legal) legal = !flippable(e);
  return e->legal = legal;
}
}  // namespace

uint8_t TIN_EdgeIsFlippable(TinEdgeCursor* e) {
  if (e->needsLoad) TIN_LoadEdgeCursor(e);
  if (!e->neighbour) return 0;
  return flippable(e);
}

uint8_t TIN_EdgeIsLegal(TinEdgeCursor* e) { return edgeIsLegal(e); }

int32_t TIN_ProcessEdgeQueue(TinState* s, uint8_t mode) {
  int32_t changed = 0;
  while (TinEdgeCursor* e = TIN_DequeueEdge(s)) {
    // The plain empty-circle test, the usual one, is called in line.
    if ((s->edgeIsLegal == TIN_EdgeIsLegal ? edgeIsLegal(e) : s->edgeIsLegal(e)) == 0) {
      TIN_FlipEdge(e, mode);
      changed = 1;
    }
    TIN_FreeEdgeCursor(e);
  }
  return changed;
}

int32_t TIN_RestoreDelaunay(TinState* s) {
  s->flipCount = 0;
  TIN_ProcessEdgeQueue(s, 1);
  InsertPendingPoints(s);
  return s->flipCount;
}

int32_t InsertPendingPoints(TinState* s) {
  int32_t count = 0;
  while (TinPendingPoint* p = TakePendingPoint(s)) {
    if (TIN_AddPoint(p->tin, p->point) != 0) ++count;
    FreePendingPoint(p);
  }
  return count;
}

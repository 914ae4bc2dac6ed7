// Delaunay legalisation: the empty-circle test written about the edge's midpoint, guarded so
// that nearly cocircular quadrilaterals do not flip back and forth, and the queue drain.
#include "gavlib/tinio/tin.h"

namespace {
// The midpoint terms of a directed edge p -> q for the point x.
struct Terms {
  double ux, uy, mx, my, half;
  Terms(const TinEdgePoint& p, const TinEdgePoint& q)
      : ux(p.x - q.x), uy(p.y - q.y), mx((p.x + q.x) / 2), my((p.y + q.y) / 2),
        half((ux * ux + uy * uy) / 2) {}
  double dot(const TinEdgePoint& x) const { return ux * (x.x - mx) + uy * (x.y - my); }
  double cross(const TinEdgePoint& x) const { return ux * (x.y - my) - uy * (x.x - mx); }
  double pow(const TinEdgePoint& x) const {
    double d = dot(x), c = cross(x);
    return d * d + c * c - half * half;
  }
};
}  // namespace

uint8_t TIN_EdgeIsFlippable(TinEdgeCursor* e) {
  if (e->needsLoad) TIN_LoadEdgeCursor(e);
  if (!e->neighbour) return 0;
  double vx = e->d.x - e->c.x, vy = e->d.y - e->c.y;
  double ac = (e->a.x - e->c.x) * vy - (e->a.y - e->c.y) * vx;
  double cb = vx * (e->b.y - e->c.y) - vy * (e->b.x - e->c.x);
  e->flippable = ac > 0 && cb > 0;
  return e->flippable;
}

uint8_t TIN_EdgeIsLegal(TinEdgeCursor* e) {
  if (e->needsLoad) TIN_LoadEdgeCursor(e);
  TinState* s = e->tin;
  if (!e->neighbour || (e->constrained && s->constrained != 0)) return e->legal = 1;
  Terms ab(e->a, e->b);
  uint8_t legal = ab.pow(e->c) * ab.cross(e->d) >= ab.pow(e->d) * ab.cross(e->c);
  if (!legal) {
    Terms dc(e->d, e->c);
    double ca = dc.cross(e->a), cb = dc.cross(e->b);
    legal = ca >= 0 || cb <= 0 || dc.pow(e->b) * ca >= dc.pow(e->a) * cb;
  }
  if (!legal) legal = !TIN_EdgeIsFlippable(e);
  return e->legal = legal;
}

int32_t TIN_ProcessEdgeQueue(TinState* s, uint8_t mode) {
  int32_t changed = 0;
  while (TinEdgeCursor* e = TIN_DequeueEdge(s)) {
    if (s->edgeIsLegal(e) == 0) {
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

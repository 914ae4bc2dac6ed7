// The crossing trace: a polyline followed over the TIN, recording its points, every edge and
// node it crosses and where it leaves and enters the hull, through the trace cursor's hook.
#include <cstdio>

#include "gavlib/tinio/tin.h"
#include "platform/gvbase/heap.h"

namespace {
TinCrossingList* listOf(TinState* s) { return static_cast<TinCrossingList*>(s->crossingList); }
// Positive when v turns counterclockwise from u, negative when it turns clockwise, zero when the
// two are parallel.
double cross(TinVec2 u, TinVec2 v) { return u.x * v.y - u.y * v.x; }
TinVec2 sub(TinPoint p, TinPoint q) { return {p.x - q.x, p.y - q.y}; }

const TinPoint& vertexOf(const TinCursor* c, int32_t k) {
  return k == 1 ? c->vertex1 : k == 2 ? c->vertex2 : c->vertex3;
}
int32_t nodeOf(const TinCursor* c, int32_t k) { return k == 1 ? c->node1 : k == 2 ? c->node2 : c->node3; }
float zOf(TinCursor* c, int32_t k) {
  float z = 0;
  TIN_ReadZ(c->tin, nodeOf(c, k), &z);
  return z;
}
// The nodes (A, B) of edge k as a record holds them.
void edgeEnds(int32_t k, int32_t& a, int32_t& b) {
  // Edge k joins node k (A) to the node before it in the cycle 1, 2, 3 (B), so edge 1 has A = 1
  // and B = 3. edgeJoining and TraceEnterHull rely on the same numbering.
  a = k == 1 ? 1 : k == 2 ? 2 : 3;
  b = k == 1 ? 3 : k == 2 ? 1 : 2;
}
// The plane z at the cursor's target from the nodes' z as stored now.
float planeZ(TinCursor* c) {
  TinState* s = c->tin;
  float z1 = zOf(c, 1), z2 = zOf(c, 2), z3 = zOf(c, 3);
  // One node without z makes the whole plane no-data, even when that node's weight is 0.
  if (z1 == s->noDataZ || z2 == s->noDataZ || z3 == s->noDataZ) return s->noDataZ;
  return static_cast<float>(c->weight1 * z1 + c->weight2 * z2 + c->weight3 * z3);
}
// A record on edge k of the cursor's triangle with the weights of its nodes (by node index).
void fillEdge(TinCrossing* r, TinCursor* c, int32_t k, const double w[4]) {
  int32_t a, b;
  edgeEnds(k, a, b);
  r->a = vertexOf(c, a), r->zA = zOf(c, a), r->weightA = w[a];
  r->b = vertexOf(c, b), r->zB = zOf(c, b), r->weightB = w[b];
  r->edge = k;
}
// weightB 0 marks a record that is a single point; out() then ignores the B side altogether.
void fillPoint(TinCrossing* r, TinPoint p, float z) {
  r->a = p, r->zA = z, r->weightA = 1, r->weightB = 0;
}
// The edge of the cursor's triangle joining node indices i and j.
int32_t edgeJoining(int32_t i, int32_t j) {
  for (int32_t e = 1; e <= 3; ++e) {
    int32_t p = e == 1 ? 3 : e - 1;
    if ((p == i && e == j) || (p == j && e == i)) return e;
  }
  return 0;
}

// Records the path passing through or ending at node index i. inData describes the stretch leading
// up to the record, so a path that ran along an edge from fromVertex counts as in data when the
// triangle on either side of that edge is active.
void nodeRecord(TinCursor* c, int32_t i, int32_t fromVertex) {
  TinState* s = c->tin;
  TinCrossingList* l = listOf(s);
  const int32_t node = nodeOf(c, i);
  // Never the same node twice in a row.
  if (l->last && l->last->kind == 2 && l->last->edge == node) return;
  int32_t inData = TIN_TriangleActive(s, c->triangle) ? 1 : 0;
  if (!inData && fromVertex != 0 && fromVertex != i) {
    int32_t refs[3];
    TIN_ReadTriangleEdges(s, c->triangle, refs);
    TinEdge n = TIN_DecodeEdgeRef(refs[edgeJoining(fromVertex, i) - 1]);
    inData = n.triangle != 0 && TIN_TriangleActive(s, n.triangle);
  }
  TinCrossing* r = NewCrossingRecord(s);
  if (!r) return;
  r->inData = inData;
  r->kind = 2;
  fillPoint(r, vertexOf(c, i), zOf(c, i));
  r->inside = !c->outside;
  r->triangle = c->triangle;
  // For kind 2 the edge field holds the node number, not an edge 1-3.
  r->edge = node;
}

void setHooks(TinState* s) { TIN_SetTraceHooks(s, nullptr, TraceCrossingStep, nullptr); }
void clearHooks(TinState* s) { TIN_SetTraceHooks(s, nullptr, nullptr, nullptr); }
}  // namespace

// Appends a zeroed record to the list, which owns it; callers fill it in afterwards. Gives none
// without a list or memory, leaving the count alone.
TinCrossing* NewCrossingRecord(TinState* s) {
  TinCrossingList* l = listOf(s);
  auto* r = static_cast<TinCrossing*>(GV_Calloc(1, sizeof(TinCrossing)));
  if (!l || !r) {
    GV_Free(r);
    return nullptr;
  }
  r->previous = l->last;
  if (l->last) l->last->next = r;
  else l->first = r;
  l->last = r;
  // The sign of the count says where the last point lies: negative means outside the hull. A new
  // record therefore grows the magnitude and keeps the sign, -1 becoming -2.
  l->count += l->count < 0 ? -1 : 1;
  return r;
}

int32_t TIN_TraceStart(TinState* s) {
  auto* l = static_cast<TinCrossingList*>(GV_Alloc(sizeof(TinCrossingList)));
  if (!l) return -1;
  *l = {nullptr, nullptr, nullptr, 0};
  s->crossingList = l;
  return 0;
}

int32_t TIN_TraceEnd(TinState* s) {
  TinCrossingList* l = listOf(s);
  if (!l) return -1;
  for (TinCrossing* r = l->first; r;) {
    TinCrossing* n = r->next;
    GV_Free(r);
    r = n;
  }
  GV_Free(l);
  s->crossingList = nullptr;
  // The hook must not stay installed once its list is gone.
  clearHooks(s);
  return 0;
}

namespace {
void out(const TinCrossing* r, TinState* s, TinTracePoint* o) {
  o->inData = r->inData, o->inside = r->inside, o->kind = r->kind;
  o->x = r->weightA * r->a.x + r->weightB * r->b.x;
  o->y = r->weightA * r->a.y + r->weightB * r->b.y;
  bool single = r->weightB == 0;
  o->z = (r->zA == s->noDataZ || (!single && r->zB == s->noDataZ))
             ? s->noDataZ
             : static_cast<float>(r->weightA * r->zA + (single ? 0.0 : r->weightB * r->zB));
}
}  // namespace

// Takes the first record off the list, copies it out and frees it. The result is the number still
// left, without the sign: a count of -4 reads back as 3, 2, 1, 0, then -1 once the list is empty.
int32_t TIN_TraceNextCrossing(TinState* s, TinTracePoint* o) {
  TinCrossingList* l = listOf(s);
  if (!l || !l->first) return -1;
  l->count = (l->count < 0 ? -l->count : l->count) - 1;
  TinCrossing* r = l->first;
  l->first = r->next;
  if (l->first) l->first->previous = nullptr;
  else l->last = nullptr;
  // The peek position must leave the record before it is freed.
  if (l->read == r) l->read = l->first;
  out(r, s, o);
  GV_Free(r);
  return l->count;
}

// Reads the records without removing them. A result of 0 only sets the position to the first
// record and leaves o unfilled; 1 delivers a record. After the last one the position is empty
// again, so the next call gives 0 and starts over.
int32_t TIN_TracePeekCrossing(TinState* s, TinTracePoint* o) {
  TinCrossingList* l = listOf(s);
  if (!l || !l->first) return -1;
  if (!l->read) {
    l->read = l->first;
    return 0;
  }
  out(l->read, s, o);
  l->read = l->read->next;
  return 1;
}

// Hook called by the cursor's walk. A negative status is the crossing of edge -status, 0 is the
// end of the walk, and positive values record nothing. The weights arrive in the order w1, w3, w2.
int32_t TraceCrossingStep(TinCursor* c, int32_t* status, double w1, double w3, double w2,
                          int32_t fromVertex, int32_t toVertex) {
  TinState* s = c->tin;
  if (!listOf(s)) return 1;
  const double w[4] = {0, w1, w2, w3};
  if (*status < 0) {
    const int32_t k = -*status;
    if (toVertex != 0) {
      nodeRecord(c, toVertex, fromVertex);
      return 1;
    }
    c->masked = !TIN_TriangleActive(s, c->triangle);
    // An edge is recorded when the triangle on either side is active, so the border of a masked
    // area appears but crossings within it do not.
    bool record = !c->masked || (c->nextTriangle != 0 && TIN_TriangleActive(s, c->nextTriangle));
    if (!record) return 1;
    TinCrossing* r = NewCrossingRecord(s);
    if (!r) return 1;
    r->kind = c->neighbourKind;
    r->inData = c->masked ? 0 : 1;
    r->inside = 1;
    fillEdge(r, c, k, w);
    r->triangle = c->triangle;
    return 1;
  }
  if (*status != 0) return 1;
  if (c->outside && !c->masked) {  // left the TIN at the hull
    TinCrossing* r = NewCrossingRecord(s);
    if (r) {
      r->inData = 1;
      r->kind = c->neighbourKind;
      r->inside = 1;
      r->triangle = c->triangle;
      // A weight below its tolerance means the exit lies on the edge opposite that node: edge 3
      // faces node 1, edge 2 faces node 3, and edge 1 is left for node 2.
      int32_t k = c->tolerance1 > w1 ? 3 : c->tolerance3 > w3 ? 2 : 1;
      fillEdge(r, c, k, w);
    }
    // A second record holds the target itself, beyond the hull, so that the polyline's end is
    // kept.
    TinCrossing* e = NewCrossingRecord(s);
    if (e) {
      e->inData = 0, e->kind = 0, e->inside = 0, e->triangle = 0;
      fillPoint(e, c->target, planeZ(c));
    }
    return 1;
  }
  if (toVertex != 0) {
    nodeRecord(c, toVertex, fromVertex);
    return 1;
  }
  TinCrossing* r = NewCrossingRecord(s);
  if (!r) return 1;
  r->inData = !c->outside;
  r->inside = !c->outside;
  r->triangle = c->triangle;
  if (c->onEdge != 0) {
    r->kind = c->neighbourKind;
    fillEdge(r, c, c->onEdge, w);
  } else {
    r->kind = 0;
    fillPoint(r, c->target, planeZ(c));
    r->edge = c->hullEdge;
  }
  return 1;
}

// Finds where the path from O to P, both outside, enters the hull, and sets the cursor there for
// the walk to P. Starting from the hull edge located for O, it moves along the hull until the line
// passes between the edge's ends. Gives 0 when the path misses the TIN.
int32_t TraceEnterHull(TinState* s, TinPoint o, TinPoint p) {
  TinCursor* c = s->traceCursor;
  c->start = o;
  c->target = p;
  TIN_RelocateCursor(c);
  int32_t t = c->triangle, e = c->hullEdge;
  if (t <= 0 || e == 0) return 0;
  TinPoint e1{0, 0}, e2{0, 0};
  auto ends = [&]() {
    int32_t n[3];
    TIN_ReadTriangleNodes(s, t, n);
    TIN_ReadNode(s, n[(e + 1) % 3], &e1);
    TIN_ReadNode(s, n[e - 1], &e2);
    // Triangle nodes run clockwise, so the inner side gives a negative cross product.
    return cross(sub(e2, e1), sub(p, e1)) < 0;  // P on the inner side of the edge's line
  };
  if (!ends()) return 0;
  const TinVec2 d = sub(p, o);
  // sv and v measure how far E1 and E2 lie from the line O-P, on opposite sides; a negative one
  // says which way to move along the hull.
  double sv = cross(sub(e1, o), d), v = 0;
  bool moved = false;
  // Bounds both searches, so a hull that never brings the line between the ends cannot loop
  // forever.
  const int64_t limit = static_cast<int64_t>(s->triangleCount) + 3;
  if (sv >= 0) {
    v = cross(d, sub(e2, o));
    for (int64_t i = 0; v < 0; ++i) {
      TinEdge h = TIN_RotateToHull(s, t, e);
      if (h.triangle == 0 || i > limit) return 0;
      t = h.triangle, e = h.edge, moved = true;
      if (!ends()) return 0;
      v = cross(d, sub(e2, o));
    }
    sv = cross(sub(e1, o), d);
  }
  if (sv < 0) {
    for (int64_t i = 0; sv < 0; ++i) {
      TinEdge h = TIN_RotateToHullBack(s, t, e);
      if (h.triangle == 0 || i > limit) return 0;
      t = h.triangle, e = h.edge, moved = true;
      if (!ends()) return 0;
      sv = cross(sub(e1, o), d);
    }
    v = cross(d, sub(e2, o));
  }
  const double sum = sv + v;
  if (!(sum > 0)) return 0;
  // Each end is weighted by the other's distance. For O (-5,3), P (20,3) and the edge
  // (0,0)-(0,10), sv is 75 and v is 175, so the entry is (0,3) with weights 0.7 and 0.3.
  TinPoint x{(v * e1.x + sv * e2.x) / sum, (v * e1.y + sv * e2.y) / sum};
  if (moved) {
    c->start = x;
    c->target = o;
    TIN_RelocateCursor(c);
    c->start = o;
    c->target = p;
  }
  // The walk to P starts at the entry point on hull edge e of triangle t.
  if (c->triangle != t) {
    c->triangle = t;
    tinMarkCursor(c);
    c->nextTriangle = 0;
    int32_t n[3];
    TIN_ReadTriangleNodes(s, t, n);
    c->node1 = n[0], c->node2 = n[1], c->node3 = n[2];
    TIN_ReadNode(s, n[0], &c->vertex1);
    TIN_ReadNode(s, n[1], &c->vertex2);
    TIN_ReadNode(s, n[2], &c->vertex3);
  }
  c->hullEdge = e;
  c->outside = 1;
  c->positionEdge = e;
  const int32_t i1 = e == 1 ? 3 : e - 1, i2 = e;  // node indices of E1 and E2
  double pw[4] = {0, 0, 0, 0};
  const bool masked = !TIN_TriangleActive(s, t);
  if (sv != 0 && v != 0) {
    pw[i1] = v / sum, pw[i2] = sv / sum;
    if (!masked) {
      TinCrossing* r = NewCrossingRecord(s);
      if (r) {
        r->inData = 0;
        r->kind = c->neighbourKind;
        r->inside = 1;
        r->triangle = t;
        r->edge = e;
        r->a = e1, r->b = e2;
        r->weightA = v / sum, r->weightB = sv / sum;
        int32_t n[3];
        TIN_ReadTriangleNodes(s, t, n);
        TIN_ReadZ(s, n[i1 - 1], &r->zA);
        TIN_ReadZ(s, n[i2 - 1], &r->zB);
      }
    }
  } else {
    // A zero distance means the line passes exactly through that end, so the entry is recorded as
    // a node instead of an edge point.
    const int32_t at = v == 0 ? i2 : i1;
    pw[at] = 1;
    c->vertexHit = at;
    if (TIN_ActiveAroundVertex(c, at) || !masked) {
      TinCrossing* r = NewCrossingRecord(s);
      if (r) {
        r->inData = 0, r->kind = 2, r->inside = 1, r->triangle = t;
        r->edge = nodeOf(c, at);
        fillPoint(r, vertexOf(c, at), zOf(c, at));
      }
    }
  }
  // The entry position is handed to the cursor as weights by node index.
  c->posWeight1 = pw[1], c->posWeight2 = pw[2], c->posWeight3 = pw[3];
  return 1;
}

// Adds the next polyline point and returns the signed count. The sign left by the previous point
// selects the case: inside walks straight on, outside first needs an entry into the hull.
int32_t TIN_TraceAddPoint(TinState* s, TinPoint p) {
  TinCrossingList* l = listOf(s);
  if (!l) return 0;  // no trace started: nothing is recorded
  TinCursor* c = s->traceCursor;
  if (!l->first && l->count == 0) {
    c->start = p;
    TIN_RelocateCursor(c);
    TinCrossing* r = NewCrossingRecord(s);
    if (!r) return l->count;
    c->target = p;
    fillPoint(r, p, planeZ(c));
    c->zAtTarget = r->zA;
    // No stretch leads to the first point, so inData is neither 0 nor 1.
    r->inData = -1;
    r->inside = !c->outside;
    r->triangle = c->triangle;
    if (c->onEdge != 0) {
      r->kind = c->neighbourKind;
      r->edge = c->onEdge;
    } else if (c->vertexHit != 0) {
      r->kind = 2;
      r->edge = nodeOf(c, c->vertexHit);
    }
    if (c->hullEdge != 0) {
      l->count = -1;
      r->edge = c->hullEdge;
    } else {
      setHooks(s);
    }
    return l->count;
  }
  if (l->count > 0) {
    setHooks(s);
    TIN_MoveCursor(c, p);
    c->start = p;
    // The walk ended outside. From (2,3) to (20,3) in the 10 by 10 square, the start, diagonal,
    // exit and end make 4 records, returned as -4.
    if (c->hullEdge != 0) l->count = -l->count;
    return l->count;
  }
  const TinPoint o = c->start;
  c->start = p;
  TIN_RelocateCursor(c);
  if (c->hullEdge != 0) {
    if (TraceEnterHull(s, o, p)) {
      setHooks(s);
      TIN_MoveCursor(c, p);
    } else {
      TinCrossing* r = NewCrossingRecord(s);
      if (r) {
        c->target = p;
        fillPoint(r, p, planeZ(c));
        r->inData = 0, r->kind = 0, r->inside = 0;
        r->triangle = c->triangle;
        r->edge = c->hullEdge;
      }
    }
  } else {
    // P is inside and O outside: walking outward from P to O with the hooks off finds the hull
    // crossing without recording anything. The entry is then recorded from the position weights,
    // and the walk back to P records the rest in path order.
    clearHooks(s);
    TIN_MoveCursor(c, o);
    c->start = o;
    l->count = -l->count;
    if (TIN_TriangleActive(s, c->triangle)) {
      TinCrossing* r = NewCrossingRecord(s);
      if (r) {
        r->inData = 0;
        r->kind = c->neighbourKind;
        r->inside = 1;
        r->triangle = c->triangle;
        if (c->hullEdge == 0) {
          std::printf("\nWhat is this?\n");
        } else {
          const double w[4] = {0, c->posWeight1, c->posWeight2, c->posWeight3};
          fillEdge(r, c, c->hullEdge, w);
        }
      }
    }
    setHooks(s);
    TIN_MoveCursor(c, p);
  }
  c->start = p;
  return l->count;
}

// Point insertion: the located triangle is split into three, an edge's two triangles into
// four (a hull triangle into two), or, outside the hull, a fan is made from the new node to
// every hull edge it sees; then the Delaunay property is restored around the change.
#include <algorithm>
#include <initializer_list>

#include "gavlib/tinio/predicates.h"
#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/tin.h"
#include "platform/gvbase/messages.h"

namespace {
struct Insertion {
  TinCursor* c;
  TinState* s;
  bool isNew;        // a new point (AddPoint) or a node already stored (AddNode)
  int32_t p;         // the node inserted
  TinLinePoint pt;   // its point
  int32_t status = 0;  // or of the record statuses; non-zero ends the insertion
  // Nodes whose points were read from the TIN on the way here: the triangles written from them
  // give their geometry rows without reading node records again.
  int32_t knownIds[5] = {};
  TinPoint knownPoints[5] = {};
  int32_t known = 0;

  void know(int32_t node, const TinPoint& q) {
    if (known < 5) knownIds[known] = node, knownPoints[known++] = q;
  }
  // The new node's point as the TIN holds it (a write transform may have moved it).
  void knowNewPoint() {
    TinPoint q{0, 0};
    if (tinGetNode(s, p, &q) == 0) know(p, q);
  }
  void put(int32_t t, int32_t n[3]) {
    TinPoint v[3];
    const bool all = tinGeometryActive(s) && tinPointsOf(n, knownIds, knownPoints, known, v);
    status |= tinPutTriangleNodes(s, t, n, all ? v : nullptr);
  }
  void nodes(int32_t t, int32_t a, int32_t b, int32_t d) {
    int32_t n[3] = {a, b, d};
    put(t, n);
  }
  void edges(int32_t t, int32_t a, int32_t b, int32_t d) {
    int32_t r[3] = {a, b, d};
    status |= tinPutTriangleEdges(s, t, r);
  }
  void setRef(int32_t t, int32_t k, int32_t value) { status |= tinSetTriangleEdge(s, t, k, value); }
  // Writes the new point's records (a given node is stored already).
  void writePoint(bool widenExtent) {
    if (!isNew) return;
    p = s->nodeCount + 1;
    TinPoint xy{pt.x, pt.y};
    float z = pt.z;
    status |= TIN_WriteNode(s, p, &xy);
    status |= TIN_WriteZ(s, p, &z);
    // A no-data z is no value and leaves the range alone.
    if (z != s->noDataZ) {
      if (s->nodeCount == 0 || z < s->zMin) s->zMin = z;
      if (s->nodeCount == 0 || z > s->zMax) s->zMax = z;
    }
    if (widenExtent) {
      s->extent[0] = std::min(s->extent[0], pt.x);
      s->extent[1] = std::min(s->extent[1], pt.y);
      s->extent[2] = std::max(s->extent[2], pt.x);
      s->extent[3] = std::max(s->extent[3], pt.y);
    }
  }
  void changed(int32_t t) {
    if (s->triangleChanged) s->triangleChanged(s, t);
  }
  bool failed() const { return status != 0; }
};

void widen(double box[4], const TinEdgePoint& p) {
  box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
  box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
}

// Decides on an edge hit from the neighbour's side and moves a point just outside a hull
// edge onto it.
void settleOnEdge(TinCursor* c, TinPoint P) {
  TinState* s = c->tin;
  TinEdgeCursor* e = TIN_QueueEdge(s, c->triangle, c->onEdge);
  if (!e) return;
  TIN_DequeueEdge(s);
  TIN_LoadEdgeCursor(e);
  if (c->hullEdge == 0 && e->neighbour) {
    TinStepHook hook = c->stepHook;
    c->stepHook = StopWalk;
    c->nextTriangle = e->neighbour;
    TIN_MoveCursor(c, P);
    c->stepHook = hook;
    if (c->nextTriangle) {
      int32_t nonPositive = (c->weight1 <= 0) + (c->weight2 <= 0) + (c->weight3 <= 0);
      TIN_MoveCursor(c, P);
      if (nonPositive >= 2) c->onEdge = 0;
    }
  } else if (c->hullEdge != 0) {
    // The weight of the node opposite hull edge k, by its exact sign: the point counts as on
    // the edge only when it is not strictly outside it.
    const int32_t k = c->hullEdge;
    const TinPoint& v = k == 1 ? c->vertex1 : k == 2 ? c->vertex2 : c->vertex3;
    const TinPoint& w = k == 1 ? c->vertex3 : k == 2 ? c->vertex1 : c->vertex2;
    if (tinOrient(v, w, P) >= 0) c->hullEdge = 0;
  }
  TIN_FreeEdgeCursor(e);
}

// The exact signs of P's weights in the cursor's triangle (index k for node k).
void exactWeights(const TinCursor* c, TinPoint P, double o[4]) {
  o[1] = tinOrient(c->vertex3, c->vertex2, P);
  o[2] = tinOrient(c->vertex1, c->vertex3, P);
  o[3] = tinOrient(c->vertex2, c->vertex1, P);
}
// The node opposite edge k (1-3).
int32_t oppositeNode(int32_t k) { return k == 3 ? 1 : k + 1; }

// Whether the four triangles of splitting edge k of the cursor's triangle at P, against the
// neighbour n, all turn clockwise: A = node k, B = node k-1, C the third node, D the far node.
bool splitIsSound(const TinCursor* c, TinPoint P, int32_t k, TinEdge n) {
  auto at = [&](int32_t i) { return i == 1 ? c->vertex1 : i == 2 ? c->vertex2 : c->vertex3; };
  const TinPoint A = at(k), B = at(k == 1 ? 3 : k - 1), C = at(oppositeNode(k));
  int32_t nn[3];
  TinPoint D{0, 0};
  if (tinGetTriangleNodes(c->tin, n.triangle, nn) != 0 ||
      tinGetNode(c->tin, nn[oppositeNode(n.edge) - 1], &D) != 0)
    return false;
  auto clockwise = [](TinPoint a, TinPoint b, TinPoint d) { return tinOrient(a, d, b) > 0; };
  return clockwise(B, P, C) && clockwise(A, C, P) && clockwise(A, P, D) && clockwise(B, D, P);
}

// A point that the walk's tolerance put on an edge but that lies off the edge's line. Split
// there, a hull edge would leave a notch in the hull, and against a thin neighbour a new
// triangle could turn over: then the point goes inside the triangle that holds it (the
// neighbour's, walked into) or outside the hull. Elsewhere the edge is split, as a breakline
// crossing an edge needs.
void placeOffEdge(TinCursor* c, TinPoint P) {
  double o[4];
  exactWeights(c, P, o);
  const int32_t k = c->onEdge, m = oppositeNode(k);
  if (o[m] == 0) return;
  TinEdge n = TIN_Neighbor(c->tin, c->triangle, k);
  if (n.triangle != 0 && splitIsSound(c, P, k, n)) return;
  if (o[m] > 0) {
    if (o[1] > 0 && o[2] > 0 && o[3] > 0) c->onEdge = 0;
    return;
  }
  if (n.triangle == 0) {
    c->hullEdge = k;
    return;
  }
  TinStepHook hook = c->stepHook;
  c->stepHook = StopWalk;
  c->nextTriangle = n.triangle;
  TIN_MoveCursor(c, P);
  c->stepHook = hook;
  c->nextTriangle = 0;
  if (c->vertexHit != 0 || c->hullEdge != 0) return;
  exactWeights(c, P, o);
  if (o[1] > 0 && o[2] > 0 && o[3] > 0) c->onEdge = 0;
  else if (c->onEdge == 0) c->onEdge = o[2] == 0 ? 1 : o[3] == 0 ? 2 : 3;
}

// Every cursor that may stand on a changed triangle is marked, the battery's cell cursors
// too: a cell cursor left on the old, larger triangle would locate points wrongly.
void invalidateOrRefresh(Insertion& in, const double boxA[4], int32_t a, const double boxB[4],
                         int32_t b) {
  TinState* s = in.s;
  if (s->battery) tinInvalidateTriangles(s, boxA, a, boxB, b);
  tinMarkCursor(in.c);
  for (TinCursor* k : {s->locateCursor, s->traceCursor})
    if (k && (k->triangle == a || (b && k->triangle == b))) tinMarkCursor(k);
}

void insideTriangle(Insertion& in) {
  TinCursor* c = in.c;
  TinState* s = in.s;
  const int32_t T = c->triangle, n1 = c->node1, n2 = c->node2, n3 = c->node3;
  double box[4] = {c->vertex1.x, c->vertex1.y, c->vertex1.x, c->vertex1.y};
  widen(box, {c->vertex2.x, c->vertex2.y, 0});
  widen(box, {c->vertex3.x, c->vertex3.y, 0});
  int32_t r[3];
  const int32_t readStatus = tinGetTriangleEdges(s, T, r);
  in.status |= readStatus;
  // The three edges queued below are loaded, and two neighbours' references rewritten, right
  // after the split, and a flip of an edge writes its neighbour's nodes: the neighbours' rows
  // and records are asked for now, so that those waits overlap the split's writes.
  if (tinGeometryActive(s))
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t n = tinDecodeRef(r[k]).triangle;
      tinPrefetchGeometry(s, n);
      if (const void* rec = MEM_RecordAt(s->triangleEdgeChannel, n)) __builtin_prefetch(rec, 1);
      if (const void* rec = MEM_RecordAt(s->triangleNodeChannel, n)) __builtin_prefetch(rec, 1);
    }
  // The neighbours across edges 1 and 3 from the references just read (a failed read is
  // reported as TIN_Neighbor reports it).
  TinEdge e1 = readStatus == 0 ? tinDecodeRef(r[0]) : TIN_Neighbor(s, T, 1);
  TinEdge e3 = readStatus == 0 ? tinDecodeRef(r[2]) : TIN_Neighbor(s, T, 3);
  // The corners from the triangle's row, which always agrees with the records (a cursor that
  // kept its triangle may hold points from before a node moved).
  if (const TinGeometryRow* row = tinGeometryRow(s, T))
    for (int32_t k = 0; k < 3; ++k) in.know(row->n[k], row->v[k]);
  in.writePoint(false);
  in.knowNewPoint();
  const int32_t p = in.p, T2 = s->triangleCount + 1, T3 = T2 + 1;
  // Where the known nodes are the triangle's three, in order and apart, and then the new one,
  // each new triangle's points are those the lookup by node would find.
  const int32_t* ids = in.knownIds;
  const bool corners = in.known == 4 && ids[0] == n1 && ids[1] == n2 && ids[2] == n3 && ids[3] == p &&
                       n1 != n2 && n1 != n3 && n2 != n3 && p != n1 && p != n2 && p != n3;
  const TinPoint* q = in.knownPoints;
  // Triangle t of nodes a, b, d: the known nodes ka, kb and kd.
  auto nodes = [&](int32_t t, int32_t a, int32_t b, int32_t d, int32_t ka, int32_t kb, int32_t kd) {
    if (!corners) return in.nodes(t, a, b, d);
    int32_t n[3] = {a, b, d};
    const TinPoint v[3] = {q[ka], q[kb], q[kd]};
    in.status |= tinPutTriangleNodes(s, t, n, tinGeometryActive(s) ? v : nullptr);
  };
  tinQueueEdgeAcross(s, T, 2, r[1]);
  nodes(T, n1, n2, p, 0, 1, 3);
  in.edges(T, 3 * T2 - 1, r[1], 3 * T3 - 1);
  nodes(T2, n1, p, n3, 0, 3, 2);
  TIN_QueueEdge(s, T2, 1);
  in.edges(T2, r[0], 3 * T - 2, 3 * T3 - 2);
  nodes(T3, p, n2, n3, 3, 1, 2);
  in.edges(T3, 3 * T2, 3 * T, r[2]);
  if (e1.triangle) in.setRef(e1.triangle, e1.edge, tinRefInForm(r[0], 3 * T2 - 2));
  if (e3.triangle) in.setRef(e3.triangle, e3.edge, tinRefInForm(r[2], 3 * T3));
  tinQueueEdgeAcross(s, T3, 3, r[2]);
  if (in.failed()) return;
  if (in.isNew) s->nodeCount = p;
  s->triangleCount = T3;
  if (!c->outside) {
    s->dataNodeCount += 1;
    s->dataTriangleCount += 2;
  } else {
    in.status |= TIN_SetMask(s, T2, 1);
    in.status |= TIN_SetMask(s, T3, 1);
  }
  if (in.isNew) in.changed(T), in.changed(T3), in.changed(T2);
  else in.changed(T3), in.changed(T2), in.changed(T);
  invalidateOrRefresh(in, box, T, box, 0);
}

void onEdge(Insertion& in, int32_t k) {
  TinCursor* c = in.c;
  TinState* s = in.s;
  TinEdgeCursor* e = TIN_QueueEdge(s, c->triangle, k);
  if (!e) {
    in.status = -2;
    return;
  }
  TIN_DequeueEdge(s);
  TIN_LoadEdgeCursor(e);
  const int32_t T = e->loadedTriangle, N = e->neighbour;
  e->refNext = e->triangleRefs[e->slotNext];
  e->refLast = e->triangleRefs[e->slotLast];
  TinEdge w1 = TIN_DecodeEdgeRef(e->refNext), w2{0, 0};
  if (w1.triangle) {
    int32_t r[3];
    in.status |= tinGetTriangleEdges(s, w1.triangle, r);
    e->wing1Slot = w1.edge - 1;
    e->wing1BackRef = r[e->wing1Slot];
  }
  const int32_t T2 = s->triangleCount + 1;
  in.writePoint(false);
  in.know(e->nodeA, {e->a.x, e->a.y}), in.know(e->nodeB, {e->b.x, e->b.y});
  in.know(e->nodeC, {e->c.x, e->c.y});
  if (N) in.know(e->nodeD, {e->d.x, e->d.y});
  in.knowNewPoint();
  const int32_t p = in.p, N2 = N ? T2 + 1 : 0;
  if (N) {
    in.status |= tinGetTriangleEdges(s, N, e->neighbourRefs);
    e->nbrRef = e->neighbourRefs[e->nbrSlot];
    e->nbrRefNext = e->neighbourRefs[e->nbrSlotNext];
    e->nbrRefLast = e->neighbourRefs[e->nbrSlotLast];
    w2 = TIN_DecodeEdgeRef(e->nbrRefNext);
    if (w2.triangle) {
      int32_t r[3];
      in.status |= tinGetTriangleEdges(s, w2.triangle, r);
      e->wing2Slot = w2.edge - 1;
      e->wing2BackRef = r[e->wing2Slot];
    }
  }
  // T keeps B and C, its A becomes p; T2 is (A, C, p).
  int32_t tn[3], tr[3];
  for (int32_t i = 0; i < 3; ++i) tn[i] = e->triangleNodes[i], tr[i] = e->triangleRefs[i];
  tn[e->slot] = p;
  const bool hullForm = N == 0;
  if (!hullForm) tr[e->slot] = tinRefInForm(e->ref, 3 * N2 - 2);
  tr[e->slotNext] = 3 * T2;
  in.put(T, tn);
  in.status |= tinPutTriangleEdges(s, T, tr);
  in.nodes(T2, e->nodeA, e->nodeC, p);
  in.edges(T2, e->ref, e->refNext, tinPlainRef(T, e->slotNext + 1));
  if (N) {
    int32_t nn[3], nr[3];
    for (int32_t i = 0; i < 3; ++i) nn[i] = e->neighbourNodes[i], nr[i] = e->neighbourRefs[i];
    nn[e->nbrSlot] = p;
    nr[e->nbrSlot] = tinRefInForm(e->ref, 3 * T2 - 2);
    nr[e->nbrSlotNext] = 3 * N2;
    in.put(N, nn);
    in.status |= tinPutTriangleEdges(s, N, nr);
    in.nodes(N2, e->nodeB, e->nodeD, p);
    in.edges(N2, e->nbrRef, e->nbrRefNext, tinPlainRef(N, e->nbrSlotNext + 1));
  }
  if (w1.triangle) in.setRef(w1.triangle, w1.edge, tinRefInForm(e->wing1BackRef, 3 * T2 - 1));
  if (w2.triangle) in.setRef(w2.triangle, w2.edge, tinRefInForm(e->wing2BackRef, 3 * N2 - 1));
  // T was (A, C, B) and N (B, D, A).
  double boxT[4] = {e->a.x, e->a.y, e->a.x, e->a.y};
  widen(boxT, e->b);
  double boxN[4] = {boxT[0], boxT[1], boxT[2], boxT[3]};
  widen(boxT, e->c);
  if (N) widen(boxN, e->d);
  const uint8_t tIn = e->triangleInData, nIn = e->neighbourInData;
  const int32_t eNext = e->slotLast + 1, nNext = e->nbrSlotLast + 1;
  TIN_FreeEdgeCursor(e);
  if (in.failed()) return;
  if (in.isNew) s->nodeCount = p;
  s->triangleCount = N2 ? N2 : T2;
  if (tIn) {
    s->dataTriangleCount += 1;
    s->dataNodeCount += 1;
  } else {
    in.status |= TIN_SetMask(s, T2, 1);
  }
  if (N2) {
    if (nIn) {
      s->dataTriangleCount += 1;
      if (!tIn) s->dataNodeCount += 1;
    } else {
      in.status |= TIN_SetMask(s, N2, 1);
    }
  }
  if (N2) TIN_QueueEdge(s, N2, 1);
  TIN_QueueEdge(s, T2, 1);
  TIN_QueueEdge(s, T, eNext);
  if (N) TIN_QueueEdge(s, N, nNext);
  TIN_QueueEdge(s, T2, 2);
  TIN_QueueEdge(s, T2, 3);
  if (N2) {
    TIN_QueueEdge(s, N2, 2);
    TIN_QueueEdge(s, N2, 3);
  }
  in.changed(T), in.changed(T2);
  if (N2) in.changed(N), in.changed(N2);
  invalidateOrRefresh(in, boxT, T, boxN, N);
}

// The hull marker rule: whether the marker decides the data area, and the side it takes.
void decideByMarker(TinState* s, int32_t r, bool active, bool& decided) {
  if (decided) return;
  decided = r != kTinHardHull && r != kTinSoftHull;
  s->insertInData = active;
  if (!decided) decided = !active;
}
// A hull reference replaced by the plain value v: markers keep their kind.
int32_t hullInForm(int32_t r, int32_t v) {
  if (r == kTinSoftHull || r == kTinSoftHull1) return -kTinSoftBase - v;
  if (r == kTinHardHull || r == kTinHardHull1) return -v;
  return v;
}

void outsideHull(Insertion& in) {
  TinCursor* c = in.c;
  TinState* s = in.s;
  const int32_t T = c->triangle, k = c->hullEdge;
  int32_t tn[3], tr[3];
  in.status |= tinGetTriangleNodes(s, T, tn);
  in.status |= tinGetTriangleEdges(s, T, tr);
  const int32_t a = tn[(k + 1) % 3], b = tn[k - 1];
  bool decided = s->insertInData != 0;
  in.writePoint(true);
  const int32_t p = in.p;
  const int32_t first = s->triangleCount + 1;
  int32_t count = first;  // the last triangle made
  const int32_t F = first;
  const int32_t r = tr[k - 1];
  const bool cursorActive = tinActive(s, T);
  if (r >= 0) {
    s->insertInData = cursorActive;
    decided = true;
  } else {
    decideByMarker(s, r, cursorActive, decided);
  }
  tr[k - 1] = hullInForm(r, 3 * F - 2);
  in.status |= tinPutTriangleEdges(s, T, tr);
  in.nodes(F, a, p, b);
  in.edges(F, tinRefInForm(r, tinPlainRef(T, k)), 0, 0);
  const TinPoint P{in.pt.x, in.pt.y};
  auto point = [&](int32_t node) {
    TinPoint q{0, 0};
    in.status |= tinGetNode(s, node, &q);
    return q;
  };
  // Replaces t's hull edge f by the back reference to G's edge 1.
  auto takeHull = [&](int32_t t, int32_t f, int32_t G) {
    int32_t refs[3];
    in.status |= tinGetTriangleEdges(s, t, refs);
    int32_t old = refs[f - 1];
    bool active = tinActive(s, t);
    if (old >= 0) {
      if (!decided) s->insertInData = active, decided = true;
    } else {
      decideByMarker(s, old, active, decided);
    }
    refs[f - 1] = hullInForm(old, 3 * G - 2);
    in.status |= tinPutTriangleEdges(s, t, refs);
    return old;
  };
  int32_t limit = s->triangleCount + 3;  // a fan never has more triangles than the TIN
  // First direction: clockwise around a.
  int32_t cur = F, last = a;
  TinPoint d = point(a);
  for (int32_t steps = 0; steps < limit; ++steps) {
    TIN_QueueEdge(s, cur, 1);
    TinEdge h = TIN_RotateToHullBack(s, cur, 2);
    if (h.triangle == 0) break;
    int32_t n[3];
    in.status |= tinGetTriangleNodes(s, h.triangle, n);
    int32_t q = n[(h.edge + 1) % 3];
    // Visible when q - P lies strictly clockwise of d - P: a collinear hull edge is not seen,
    // or its triangle would have no area.
    TinPoint v = point(q);
    if (!(tinOrient(P, d, v) < 0)) break;
    int32_t G = ++count;
    in.nodes(G, q, p, last);
    int32_t old = takeHull(h.triangle, h.edge, G);
    in.edges(G, tinRefInForm(old, tinPlainRef(h.triangle, h.edge)), 0, 3 * cur - 1);
    in.setRef(cur, 2, 3 * G);
    cur = G, last = q, d = v;
  }
  // Second direction: counter-clockwise around b.
  cur = F, last = b;
  d = point(b);
  for (int32_t steps = 0; steps < limit; ++steps) {
    TinEdge h = TIN_RotateToHull(s, cur, 3);
    if (h.triangle == 0) break;
    int32_t n[3];
    in.status |= tinGetTriangleNodes(s, h.triangle, n);
    int32_t q = n[h.edge - 1];
    TinPoint v = point(q);
    if (!(tinOrient(P, d, v) > 0)) break;
    int32_t G = ++count;
    in.nodes(G, last, p, q);
    int32_t old = takeHull(h.triangle, h.edge, G);
    in.edges(G, tinRefInForm(old, tinPlainRef(h.triangle, h.edge)), 3 * cur, 0);
    in.setRef(cur, 3, 3 * G - 1);
    TIN_QueueEdge(s, G, 1);
    cur = G, last = q, d = v;
  }
  if (in.failed()) return;
  if (!decided) s->insertInData = 0;
  if (in.isNew) s->nodeCount = p;
  s->triangleCount = count;
  if (s->insertInData) {
    s->dataNodeCount += 1;
    s->dataTriangleCount += count - first + 1;
  } else {
    for (int32_t t = first; t <= count; ++t) in.status |= TIN_SetMask(s, t, 1);
  }
  for (int32_t t = first; t <= count; ++t) in.changed(t);
  tinMarkCursor(c);
}

// Holds the cursor to its battery cell while pending points are inserted from other cells.
struct Pinned {
  TinCursor* c;
  explicit Pinned(TinCursor* k) : c(k) { tinPinCursor(c); }
  ~Pinned() { tinUnpinCursor(c); }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
};

int32_t insertAt(TinCursor* c, bool isNew, int32_t node, const TinLinePoint& pt) {
  Pinned pin(c);
  TinState* s = c->tin;
  const TinPoint P{pt.x, pt.y};
  // The walk read the triangle's row, not its node record, which the split writes.
  if (tinGeometryActive(s))
    if (const void* r = MEM_RecordAt(s->triangleNodeChannel, c->triangle)) __builtin_prefetch(r, 1);
  if (c->onEdge != 0) settleOnEdge(c, P);
  if (c->onEdge != 0 && c->hullEdge == 0 && c->vertexHit == 0) placeOffEdge(c, P);
  if (c->vertexHit != 0) return c->vertexHit == 1 ? c->node1 : c->vertexHit == 2 ? c->node2 : c->node3;
  Insertion in{c, s, isNew, node, pt};
  if (c->hullEdge != 0) outsideHull(in);
  else if (c->onEdge == 0) insideTriangle(in);
  else onEdge(in, c->onEdge);
  if (in.failed()) {
    while (TinEdgeCursor* e = TIN_DequeueEdge(s)) TIN_FreeEdgeCursor(e);
    mesrtnC(isNew ? "TIN_AddPointAtCursor" : "TIN_AddNodeAtCursor");
    mesdblC(pt.x, 12);
    mesdblC(pt.y, 12);
    nonftlC("Cannot write the triangles for point (%1%, %2%); the point is not inserted.");
    TIN_InvalidateAllCursors(s);
    return 0;
  }
  TIN_RestoreDelaunay(s);
  tinMarkCursor(c);
  TIN_MoveCursor(c, P);
  return in.p;
}
}  // namespace

int32_t StopWalk(TinCursor*, int32_t* status, double, double, double, int32_t, int32_t) {
  *status = 0;
  return 0;
}

int32_t TIN_AddPointAtCursor(TinCursor* c, const TinLinePoint& p) { return insertAt(c, true, 0, p); }

int32_t TIN_AddNodeAtCursor(TinCursor* c, int32_t node, TinPoint p) {
  return insertAt(c, false, node, TinLinePoint{p.x, p.y, 0});
}

int32_t TIN_AddPoint(TinState* s, const TinLinePoint& p) {
  TinCursor* c = TIN_Locate(s, TinPoint{p.x, p.y});
  return TIN_AddPointAtCursor(c, p);
}

int32_t TIN_AddNode(TinState* s, int32_t node) {
  TinPoint p{0, 0};
  tinGetNode(s, node, &p);
  TinCursor* c = TIN_Locate(s, p);
  return TIN_AddNodeAtCursor(c, node, p);
}

// Breakline insertion: the line is walked with the trace cursor, split where it meets a node
// or crosses a constrained edge (and, in conforming mode, where Delaunay edges need points),
// and each piece is forced into the triangulation and marked hard or soft.
#include <cmath>
#include <cstdlib>

#include "gavlib/tinio/predicates.h"
#include "gavlib/tinio/tin.h"
#include "platform/gvbase/messages.h"

namespace {
struct LineState {
  TinState* s = nullptr;
  TinLineDescriptor d{};
  TinLinePoint start{}, end{}, tgt{}, segEnd{}, stop{};
  double dx = 0, dy = 0, dz = 0;
  bool hasZ = false;
  int32_t curNode = 0, tgtNode = 0, reached = 0;
  double tau = 0;
  bool failed = false;  // a swap loop that did not end
};
LineState L;

double cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
int32_t nodeOf(const TinCursor* c, int32_t k) { return k == 1 ? c->node1 : k == 2 ? c->node2 : c->node3; }
const TinPoint& vertexOf(const TinCursor* c, int32_t k) {
  return k == 1 ? c->vertex1 : k == 2 ? c->vertex2 : c->vertex3;
}
double tolOf(const TinCursor* c, int32_t k) {
  return k == 1 ? c->tolerance1 : k == 2 ? c->tolerance2 : c->tolerance3;
}
float zOf(TinState* s, int32_t node) {
  float z = 0;
  TIN_ReadZ(s, node, &z);
  return z;
}
void setDir(const TinLinePoint& to) {
  L.dx = to.x - L.start.x, L.dy = to.y - L.start.y;
  L.hasZ = to.z != L.s->noDataZ && L.start.z != L.s->noDataZ;
  L.dz = L.hasZ ? to.z - L.start.z : 0;
}
double lineParam(double x, double y) {
  return std::fabs(L.dx) >= std::fabs(L.dy) ? (x - L.start.x) / L.dx : (y - L.start.y) / L.dy;
}
void lineZAtStop() {
  if (L.stop.z == L.s->noDataZ && L.hasZ)
    L.stop.z = static_cast<float>(L.start.z + lineParam(L.stop.x, L.stop.y) * L.dz);
}
// The z rule of flag 8 for a node met by the line.
float vertexZ(TinCursor* c, int32_t i) {
  float z = zOf(L.s, nodeOf(c, i));
  if ((L.d.flags & 8) && z != L.start.z) {
    z = L.start.z;
    TIN_WriteZNotify(L.s, nodeOf(c, i), &z);
    if (i == 1) c->z1 = z;
    else if (i == 2) c->z2 = z;
    else c->z3 = z;
  }
  return z;
}
void stopAt(TinCursor* c, TinPoint p) {
  c->target = p;
  c->previousTriangle = -999;
}
void setWeights(TinCursor* c, double w1, double w2, double w3) {
  c->weight1 = c->posWeight1 = w1;
  c->weight2 = c->posWeight2 = w2;
  c->weight3 = c->posWeight3 = w3;
}
// Ends of crossed edge k: edge 1 from node 1 to node 3, 2 from 2 to 1, 3 from 3 to 2.
void edgeEnds(int32_t k, int32_t& a, int32_t& b) {
  a = k;
  b = k == 1 ? 3 : k == 2 ? 1 : 2;
}

void relocateAtStart(TinCursor* c) { TIN_RelocateCursor(c); }

// The common part of both walk hooks; true when the hook is done.
bool reachVertex(TinCursor* c, int32_t* status, int32_t i) {
  L.reached = nodeOf(c, i);
  const TinPoint& v = vertexOf(c, i);
  L.stop = {v.x, v.y, vertexZ(c, i)};
  lineZAtStop();
  stopAt(c, {L.stop.x, L.stop.y});
  *status = 0;
  return true;
}

int32_t collectLineStops(TinCursor* c, int32_t* status, double w1, double w3, double w2,
                         int32_t fromVertex, int32_t toVertex) {
  TinState* s = L.s;
  if (fromVertex != 0 && fromVertex == toVertex) return 1;
  if (c->loaded) {
    c->loaded = 0;
    c->z1 = zOf(s, c->node1), c->z2 = zOf(s, c->node2), c->z3 = zOf(s, c->node3);
  }
  if (*status == 0) {
    if (toVertex != 0) reachVertex(c, status, toVertex);
    else {
      L.reached = 0;
      L.stop = {c->target.x, c->target.y, s->noDataZ};
      lineZAtStop();
    }
    return 0;
  }
  const int32_t k = -*status;
  if (toVertex != 0) {  // the crossing is a node
    if (nodeOf(c, toVertex) == L.curNode) return 1;
    c->vertexHit = toVertex;
    reachVertex(c, status, toVertex);
    double w[4] = {0, 0, 0, 0};
    w[toVertex] = 1;
    setWeights(c, w[1], w[2], w[3]);
    return 0;
  }
  const double w[4] = {0, w1, w2, w3};
  int32_t a, b;
  edgeEnds(k, a, b);
  int32_t at = w[a] < tolOf(c, a) ? b : w[b] < tolOf(c, b) ? a : 0;
  if (at) {
    if (nodeOf(c, at) == L.curNode) return 1;
    c->vertexHit = at;
    reachVertex(c, status, at);
    double v[4] = {0, 0, 0, 0};
    v[at] = 1;
    setWeights(c, v[1], v[2], v[3]);
    return 0;
  }
  TinEdgeCursor* e = TIN_QueueEdge(s, c->triangle, k);
  if (!e) {
    mesrtnC("GatherPointsToAdd");
    fatalC("Out of memory");
    return 0;
  }
  TIN_DequeueEdge(s);
  TIN_LoadEdgeCursor(e);
  if (e->constrained) {
    c->onEdge = k;
    setWeights(c, w1, w2, w3);
    *status = 0;
    const TinPoint pa = vertexOf(c, a), pb = vertexOf(c, b);
    L.stop.x = w[a] * pa.x + w[b] * pb.x;
    L.stop.y = w[a] * pa.y + w[b] * pb.y;
    float za = zOf(s, nodeOf(c, a)), zb = zOf(s, nodeOf(c, b));
    if (za == s->noDataZ || zb == s->noDataZ) {
      L.stop.z = s->noDataZ;
      lineZAtStop();
    } else if (L.d.flags & 8) {
      L.stop.z = L.start.z;
    } else if ((L.d.flags & 1) && L.hasZ) {
      L.stop.z = static_cast<float>(L.start.z + lineParam(L.stop.x, L.stop.y) * L.dz);
    } else {
      L.stop.z = static_cast<float>(w[a] * za + w[b] * zb);
    }
    stopAt(c, {L.stop.x, L.stop.y});
    L.reached = -1;
  }
  TIN_FreeEdgeCursor(e);
  return 0;
}

int32_t collectLineStopsSnap(TinCursor* c, int32_t* status, double w1, double w3, double w2,
                             int32_t fromVertex, int32_t toVertex) {
  if (w1 > 0.99999) *status = 0, w3 = w2 = 0, w1 = 1, toVertex = 1;
  else if (w3 > 0.99999) *status = 0, w1 = w2 = 0, w3 = 1, toVertex = 3;
  else if (w2 > 0.99999) *status = 0, w1 = w3 = 0, w2 = 1, toVertex = 2;
  return collectLineStops(c, status, w1, w3, w2, fromVertex, toVertex);
}

// A crossed edge that cannot be queued would leave the segment unforced: the entry fails.
void lostEdge() {
  mesrtnC("TIN_AddLine");
  nonftlC("Out of memory: a crossed edge of the line is lost.");
  L.failed = true;
}

}  // namespace

int32_t QueueCrossedEdge(TinCursor* c, int32_t* status, double, double, double, int32_t,
                         int32_t toVertex) {
  if (*status != 0 && toVertex == 0 && !TIN_QueueEdge(L.s, c->triangle, -*status)) lostEdge();
  return 0;
}

// Writes the line's form into the reference of the edge the step ran along and into its back
// reference.
int32_t MarkLineEdge(TinCursor* c, int32_t*, double w1, double w3, double, int32_t fromVertex,
                     int32_t toVertex) {
  TinState* s = L.s;
  if (toVertex < 1) {
    toVertex = w1 > 0.0001 ? 1 : w3 > 0.0001 ? 3 : 2;
    c->vertexHit = toVertex;
  }
  if (fromVertex == toVertex || fromVertex == 0) return 0;
  const int32_t k = tinNextEdge(fromVertex) == toVertex ? tinNextEdge(fromVertex) : fromVertex;
  int32_t refs[3];
  TIN_ReadTriangleEdges(s, c->triangle, refs);
  int32_t& r = refs[k - 1];
  const bool hard = L.d.flags & 1;
  auto back = [&](int32_t (*change)(int32_t)) {
    TinEdge n = TIN_DecodeEdgeRef(r);
    if (n.triangle == 0) return;
    int32_t br[3];
    TIN_ReadTriangleEdges(s, n.triangle, br);
    br[n.edge - 1] = change(br[n.edge - 1]);
    TIN_WriteTriangleEdges(s, n.triangle, br);
  };
  if (r == kTinHardHull) return 1;
  if (r > 0) {
    back(hard ? +[](int32_t v) { return v > 0 ? -v : v; }
              : +[](int32_t v) { return v > 0 ? -kTinSoftBase - v : v; });
    r = hard ? -r : -r - kTinSoftBase;
  } else if (r >= -0x7FFFFFFE && r <= -0x40000001) {
    if (hard) {
      back(+[](int32_t v) { return v >= -0x7FFFFFFE && v <= -0x40000001 ? v + kTinSoftBase : v; });
      r += kTinSoftBase;
    }
  } else if (r == kTinSoftHull1) {
    if (hard) r = (L.d.flags & 16) ? kTinHardHull : kTinHardHull1;
    else if (L.d.flags & 16) r = kTinSoftHull;
  } else if (r == kTinSoftHull) {
    if (hard) r = (L.d.flags & 32) ? kTinHardHull1 : kTinHardHull;
  } else if (r == 0) {
    switch (L.d.code) {
      case 1: case 3: case 4: r = kTinSoftHull1; break;
      case 2: r = kTinSoftHull; break;
      case 127: case 129: case 130: case 131: r = kTinHardHull1; break;
      case 128: r = kTinHardHull; break;
      default: break;
    }
  }
  TIN_WriteTriangleEdges(s, c->triangle, refs);
  if (s->triangleChanged) s->triangleChanged(s, c->triangle);
  return 1;
}

namespace {


// ---- Conforming mode: points are added where the line leaves the circle of an edge ----
double circleExitParameter(double px, double py, double qx, double qy) {
  const double dx = L.dx, dy = L.dy;
  return ((px * px + py * py) * cross2(dx, dy, qx, qy) + (qx * qx + qy * qy) * cross2(px, py, dx, dy)) /
         (cross2(px, py, qx, qy) * (dx * dx + dy * dy));
}
// Which end of a crossed edge (P = A - START, Q = B - START) lies on the line: 1 A, 2 B, 0 none.
int32_t edgeEndOnLine(double px, double py, double qx, double qy) {
  auto cosine = [](double ux, double uy, double vx, double vy) {
    TinVec2 u = vecScale2({ux, uy}, 1.0), v = vecScale2({vx, vy}, 1.0);
    return vecDot2(u, v);
  };
  double ca = cosine(px, py, L.dx - px, L.dy - py), cb = cosine(qx, qy, L.dx - qx, L.dy - qy);
  bool fa = ca > 0.9999995, fb = cb > 0.9999995;
  if (fa && fb) {
    if (ca > cb) fb = false;
    else fa = false;
  }
  return fb ? 2 : fa ? 1 : 0;
}
// The z of an added point at STOP; surface from the cursor (its target at STOP).
float addedPointZ(TinCursor* surface) {
  if (L.hasZ && (L.d.flags & 8)) return L.start.z;
  if (L.hasZ && !(L.d.flags & 2)) return static_cast<float>(L.start.z + L.tau * L.dz);
  TinState* s = L.s;
  float z1 = zOf(s, surface->node1), z2 = zOf(s, surface->node2), z3 = zOf(s, surface->node3);
  float z = (z1 == s->noDataZ || z2 == s->noDataZ || z3 == s->noDataZ)
                ? s->noDataZ
                : static_cast<float>(surface->weight1 * z1 + surface->weight3 * z3 +
                                     surface->weight2 * z2);
  surface->zAtTarget = z;
  return z;
}

int32_t gatherPointsToAdd(TinCursor* c, int32_t* status, double w1, double w3, double w2,
                          int32_t fromVertex, int32_t toVertex) {
  TinState* s = L.s;
  if (fromVertex != 0 && fromVertex == toVertex) return 1;
  if (c->loaded) {
    c->loaded = 0;
    c->z1 = zOf(s, c->node1), c->z2 = zOf(s, c->node2), c->z3 = zOf(s, c->node3);
    c->noDataVertex = c->z1 == s->noDataZ || c->z2 == s->noDataZ || c->z3 == s->noDataZ;
  }
  if (*status == 0) {
    if (toVertex != 0) {
      reachVertex(c, status, toVertex);
    } else {
      L.reached = 0;
      L.stop.x = c->target.x, L.stop.y = c->target.y;
      L.tau = lineParam(L.stop.x, L.stop.y);
      L.stop.z = addedPointZ(c);
    }
    return 0;
  }
  const int32_t k = -*status;
  if (toVertex != 0) {
    if (nodeOf(c, toVertex) == L.curNode) return 1;
    c->vertexHit = toVertex;
    reachVertex(c, status, toVertex);
    double v[4] = {0, 0, 0, 0};
    v[toVertex] = 1;
    setWeights(c, v[1], v[2], v[3]);
    return 0;
  }
  const double w[4] = {0, w1, w2, w3};
  int32_t a, b;
  edgeEnds(k, a, b);
  const TinPoint pa = vertexOf(c, a), pb = vertexOf(c, b);
  int32_t end = edgeEndOnLine(pa.x - L.start.x, pa.y - L.start.y, pb.x - L.start.x, pb.y - L.start.y);
  int32_t at = end == 2 ? b : end == 1 ? a : 0;
  auto vertexStop = [&](int32_t i) {
    c->vertexHit = i;
    reachVertex(c, status, i);
    double v[4] = {0, 0, 0, 0};
    v[i] = 1;
    setWeights(c, v[1], v[2], v[3]);
    c->hullEdge = 0;
  };
  if (at) {
    if (nodeOf(c, at) == L.curNode) return 1;
    vertexStop(at);
    return 0;
  }
  const double cx = w[a] * pa.x + w[b] * pb.x, cy = w[a] * pa.y + w[b] * pb.y;
  TinEdgeCursor* e = TIN_QueueEdge(s, c->triangle, k);
  if (!e) {
    mesrtnC("GatherPointsToAdd");
    fatalC("Out of memory");
    return 0;
  }
  TIN_DequeueEdge(s);
  TIN_LoadEdgeCursor(e);
  const bool constrained = e->constrained;
  TIN_FreeEdgeCursor(e);
  if (constrained) {
    c->onEdge = k;
    setWeights(c, w1, w2, w3);
    *status = 0;
    L.stop.x = cx, L.stop.y = cy;
    float za = zOf(s, nodeOf(c, a)), zb = zOf(s, nodeOf(c, b));
    double t = lineParam(cx, cy);
    if (L.d.flags & 8) L.stop.z = L.start.z;
    else if (za != s->noDataZ && zb != s->noDataZ)
      L.stop.z = ((L.d.flags & 1) && L.hasZ) ? static_cast<float>(L.start.z + t * L.dz)
                                             : static_cast<float>(w[a] * za + w[b] * zb);
    else L.stop.z = L.hasZ ? static_cast<float>(L.start.z + t * L.dz) : s->noDataZ;
    stopAt(c, {cx, cy});
    L.reached = -1;
    return 0;
  }
  if (L.tau != 0) return 0;  // a later ordinary crossing of this walk
  double tau = circleExitParameter(pa.x - L.start.x, pa.y - L.start.y, pb.x - L.start.x,
                                   pb.y - L.start.y);
  L.tau = 0.9 * tau;
  if (L.tau >= 0.81) L.tau = 0.75;
  const double crossingParam = lineParam(cx, cy);
  L.stop.x = L.start.x + L.tau * L.dx;
  L.stop.y = L.start.y + L.tau * L.dy;
  c->target = {L.stop.x, L.stop.y};
  L.stop.z = addedPointZ(TIN_Locate(s, {L.stop.x, L.stop.y}));
  L.reached = 0;
  if (L.tau > crossingParam) return 0;  // on towards STOP
  const TinPoint& t = c->target;
  double s1 = tinWalkWeight(c->edge23, c->vertex3, t, c->vertex3, c->vertex2, c->determinant);
  double s2 = tinWalkWeight(c->edge31, c->vertex3, t, c->vertex1, c->vertex3, c->determinant);
  double s3 = tinWalkWeight(c->edge12, c->vertex2, t, c->vertex2, c->vertex1, c->determinant);
  const double t1 = c->tolerance1, t2 = c->tolerance2, t3 = c->tolerance3;
  int32_t vertex = 0, edgeAt = 0;
  if (s1 <= t1) vertex = k == 3 ? 0 : k == 2 ? 2 : 3, edgeAt = k == 3 ? 3 : 0;
  else if (s3 <= t3) vertex = k == 3 ? 2 : k == 2 ? 0 : 1, edgeAt = k == 2 ? 2 : 0;
  else if (s2 <= t2) vertex = k == 3 ? 3 : k == 2 ? 1 : 0, edgeAt = k == 1 ? 1 : 0;
  else if (s1 >= 1 - t1) vertex = 1;
  else if (s3 >= 1 - t3) vertex = 3;
  else if (s2 >= 1 - t2) vertex = 2;
  if (vertex) {
    vertexStop(vertex);
  } else if (edgeAt) {
    L.stop.x = cx, L.stop.y = cy;
    c->onEdge = edgeAt;
    setWeights(c, w1, w2, w3);
  } else {
    setWeights(c, s1, s2, s3);
  }
  c->hullEdge = 0;
  *status = 0;
  stopAt(c, {L.stop.x, L.stop.y});
  return 0;
}

int32_t gatherPointsToAddSnap(TinCursor* c, int32_t* status, double w1, double w3, double w2,
                              int32_t fromVertex, int32_t toVertex) {
  if (w1 > 0.99999) *status = 0, w3 = w2 = 0, w1 = 1, toVertex = 1;
  else if (w3 > 0.99999) *status = 0, w1 = w2 = 0, w3 = 1, toVertex = 3;
  else if (w2 > 0.99999) *status = 0, w1 = w3 = 0, w2 = 1, toVertex = 2;
  return gatherPointsToAdd(c, status, w1, w3, w2, fromVertex, toVertex);
}
void startGatherWalk(TinCursor* c) {
  L.tau = 0;
  TIN_RelocateCursor(c);
}

void walk(const TinLinePoint& a, const TinLinePoint& b) {
  L.reached = 0;
  L.stop = b;
  TIN_TraceSegment(L.s, {a.x, a.y}, {b.x, b.y});
}
void clearHooks() { TIN_SetTraceHooks(L.s, nullptr, nullptr, nullptr); }

void emptyQueue(TinState* s) {
  while (TinEdgeCursor* e = TIN_DequeueEdge(s)) TIN_FreeEdgeCursor(e);
}
}  // namespace

bool DiagonalOffLine(TinEdgeCursor* e) {
  auto side = [](double v) { return v > -1e-6 && v < 1e-6 ? 0.0 : v; };
  double sc = side(cross2(L.dx, L.dy, e->c.x - L.start.x, e->c.y - L.start.y));
  double sd = side(cross2(L.dx, L.dy, e->d.x - L.start.x, e->d.y - L.start.y));
  return (sc >= 0 && sd >= 0) || (sc <= 0 && sd <= 0);
}


int32_t SwapCrossedEdges(TinState* s) {
  int64_t guard = 16 * static_cast<int64_t>(s->triangleCount) + 64;
  while (TinEdgeCursor* e = TIN_DequeueFirstEdge(s)) {
    if (--guard < 0) {
      TIN_FreeEdgeCursor(e);
      emptyQueue(s);
      L.failed = true;
      return 0;
    }
    if (TIN_EdgeIsFlippable(e)) {
      bool off = DiagonalOffLine(e);
      TIN_FlipEdge(e, 0);
      bool kept = off ? TIN_EdgeListAppend(s->lineWork, s, e->triangle, e->edge) != nullptr
                      : TIN_QueueEdge(s, e->triangle, e->edge) != nullptr;
      if (!kept) lostEdge();
    } else if (s->edgeQueueHead) {
      TinEdgeCursor* f = s->edgeQueueHead;
      if (f->triangle == e->triangle && f->edge == e->edge) {
        TIN_FreeEdgeCursor(e);
        // Collected again from scratch: stale cursors would name other edges after flips.
        emptyQueue(s);
        return 1;
      }
      if (!TIN_QueueEdge(s, e->triangle, e->edge)) lostEdge();
    }
    TIN_FreeEdgeCursor(e);
  }
  return 0;
}

int32_t ForceSegment(TinState* s, const TinLinePoint& start, const TinLinePoint& segEnd) {
  L.start = start, L.segEnd = segEnd;
  TIN_SetTraceHooks(s, relocateAtStart, MarkLineEdge, nullptr);
  walk(L.start, L.segEnd);
  TinEdgeList* w = s->lineWork;
  s->edgeQueueHead = w->first;
  s->edgeQueueTail = w->last;
  w->first = w->last = nullptr;
  w->count = 0;
  s->processingLine = 1;
  TIN_RestoreDelaunay(s);
  s->processingLine = 0;
  return 1;
}

int32_t ForceSegmentBySwaps(TinState* s, const TinLinePoint& start, const TinLinePoint& segEnd) {
  L.start = start, L.segEnd = segEnd;
  TIN_SetTraceHooks(s, relocateAtStart, QueueCrossedEdge, nullptr);
  walk(L.segEnd, L.start);
  bool forward = true;
  for (int32_t round = 0; SwapCrossedEdges(s) == 1; ++round) {
    if (round > 64) {
      emptyQueue(s);
      L.failed = true;
      break;
    }
    TIN_SetTraceHooks(s, relocateAtStart, QueueCrossedEdge, nullptr);
    if (forward) walk(L.start, L.segEnd);
    else walk(L.segEnd, L.start);
    forward = !forward;
  }
  return ForceSegment(s, L.start, L.segEnd);
}

namespace {
int32_t join(TinState* s, int32_t endNode, TinPoint lineA, TinPoint lineB) {
  s->lineWork = TIN_NewEdgeList();
  if (!s->lineWork) return 0;
  L.failed = false;
  bool ok = true;
  const bool conforming = s->constrained == 0;
  const TinStepHook walkHook = conforming ? gatherPointsToAdd : collectLineStops;
  const TinStepHook retryHook = conforming ? gatherPointsToAddSnap : collectLineStopsSnap;
  const TinCursorHook before = conforming ? startGatherWalk : relocateAtStart;
  int64_t pieces = 0;
  while (L.curNode != endNode) {
    if (++pieces > 4 * static_cast<int64_t>(s->nodeCount) + 16) {
      ok = false;
      break;
    }
    TIN_SetTraceHooks(s, before, walkHook, nullptr);
    setDir(L.end);
    L.tgt = L.end, L.segEnd = L.end, L.tgtNode = endNode;
    walk(L.start, L.tgt);
    bool retry = true;
    while (L.reached != L.tgtNode) {
      clearHooks();
      if (L.reached <= 0) L.reached = TIN_AddPointAtCursor(s->traceCursor, L.stop);
      if (L.reached != L.tgtNode && L.reached > 0) {
        retry = true;
        L.segEnd = L.tgt, L.tgt = L.stop, L.tgtNode = L.reached;
        TIN_SetTraceHooks(s, before, walkHook, nullptr);
        walk(L.start, L.tgt);
      } else if (retry && L.reached > 0) {
        retry = false;
        TIN_SetTraceHooks(s, before, retryHook, nullptr);
        walk(L.start, L.tgt);
      } else {
        warnC("Numerical problems with adding line:");
        mesdblC(lineA.x, 9), mesdblC(lineA.y, 9), mesdblC(lineB.x, 9), mesdblC(lineB.y, 9);
        warnC("         (%1%,%2%)-->(%3%,%4%)");
        mesdblC(L.segEnd.x, 9), mesdblC(L.segEnd.y, 9), mesdblC(L.tgt.x, 9), mesdblC(L.tgt.y, 9);
        warnC("Segment: (%1%,%2%)-->(%3%,%4%) ignored.");
        ok = false;
        break;
      }
    }
    if (!ok) break;
    if (retry) L.segEnd = L.tgt;
    setDir(L.segEnd);
    ForceSegmentBySwaps(s, L.start, L.segEnd);
    if (L.failed) ok = false;
    L.start = L.tgt;
    L.curNode = L.tgtNode;
  }
  TIN_FreeEdgeList(s->lineWork);
  s->lineWork = nullptr;
  return ok ? 1 : 0;
}
}  // namespace

int32_t TIN_AddLine(TinState* s, const TinLinePoint& p1, const TinLinePoint& p2,
                    const TinLineDescriptor& d, int32_t* startNode, int32_t* endNode) {
  L = LineState{};
  L.s = s, L.d = d;
  clearHooks();
  int32_t n2 = TIN_AddPointAtCursor(TIN_Locate(s, {p2.x, p2.y}), p2);
  int32_t n1 = TIN_AddPointAtCursor(TIN_Locate(s, {p1.x, p1.y}), p1);
  if (endNode) *endNode = n2;
  if (startNode) *startNode = n1;
  if (n1 == 0 || n2 == 0) return 0;
  L.start = p1;
  TinPoint q{0, 0};
  TIN_ReadNode(s, n1, &q);
  L.start = {q.x, q.y, zOf(s, n1)};
  TIN_ReadNode(s, n2, &q);
  L.end = {q.x, q.y, zOf(s, n2)};
  L.curNode = n1;
  return join(s, n2, {p1.x, p1.y}, {p2.x, p2.y});
}

int32_t TIN_AddLineNodes(TinState* s, const TinLineDescriptor& d, int32_t nodeA, int32_t nodeB) {
  L = LineState{};
  L.s = s, L.d = d;
  TinPoint a{0, 0}, b{0, 0};
  TIN_ReadNode(s, nodeA, &a);
  TIN_ReadNode(s, nodeB, &b);
  L.start = {a.x, a.y, zOf(s, nodeA)};
  L.end = {b.x, b.y, zOf(s, nodeB)};
  L.curNode = nodeA;
  return join(s, nodeB, a, b);
}

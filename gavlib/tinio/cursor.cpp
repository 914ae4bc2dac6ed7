// The walking cursor: a walk crosses the TIN triangle by triangle along the segment from the
// cursor's position to its target, in barycentric weights. Nodes are clockwise; edge e joins
// node e-1 and node e, and weight k vanishes on the edge opposite node k.
#include <cmath>
#include <cstdio>

#include "gavlib/tinio/predicates.h"
#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/tin.h"
#include "platform/gvbase/heap.h"
#include "platform/gvbase/messages.h"

namespace {
constexpr double kHullTolerance = 1e-8;

// Node index k (1-3) of the weight that vanishes on edge e: edge 1 -> node 2, 2 -> 3, 3 -> 1.
int32_t oppositeNode(int32_t e) {
  static constexpr int8_t kOpposite[4] = {1, 2, 3, 1};
  return static_cast<uint32_t>(e) < 4 ? kOpposite[e] : e % 3 + 1;
}
// Node index with 0 meaning 3 and 4 meaning 1.
int32_t wrapNode(int32_t k) {
  static constexpr int8_t kWrap[5] = {3, 1, 2, 3, 1};
  return static_cast<uint32_t>(k) < 5 ? kWrap[k] : (k + 2) % 3 + 1;  // a damaged edge number
}

struct Weights {
  double w[4];  // w[1], w[2], w[3] by node index
};
Weights targetWeights(const TinCursor* c) { return {{0, c->weight1, c->weight2, c->weight3}}; }
Weights positionWeights(const TinCursor* c) {
  return {{0, c->posWeight1, c->posWeight2, c->posWeight3}};
}
void setTarget(TinCursor* c, const Weights& w) {
  c->weight1 = w.w[1], c->weight2 = w.w[2], c->weight3 = w.w[3];
}
void setPosition(TinCursor* c, const Weights& w) {
  c->posWeight1 = w.w[1], c->posWeight2 = w.w[2], c->posWeight3 = w.w[3];
}
Weights atNode(int32_t k) {
  Weights w{{0, 0, 0, 0}};
  w.w[k] = 1.0;
  return w;
}
const TinPoint& vertex(const TinCursor* c, int32_t k) {
  return k == 1 ? c->vertex1 : k == 2 ? c->vertex2 : c->vertex3;
}
double tolerance(const TinCursor* c, int32_t k) {
  return k == 1 ? c->tolerance1 : k == 2 ? c->tolerance2 : c->tolerance3;
}

void refreshMasked(TinCursor* c) { c->masked = !tinActive(c->tin, c->triangle); }

// True when the cursor's references and its neighbours' nodes are those of triangle t as
// they stand now (stamp) and no step hook may change anything during the walk.
bool nearbyKnown(const TinCursor* c, int32_t t, uint64_t stamp) {
  return t > 0 && c->refsTriangle == t && c->refsStamp == stamp && c->nbrTriangle == t &&
         c->nbrStamp == stamp && !c->stepHook;
}

void loadTriangle(TinCursor* c, uint64_t stamp, bool steady) {
  TinState* s = c->tin;
  const int32_t from = c->triangle;
  c->triangle = c->nextTriangle;
  c->nextTriangle = 0;
  tinPrefetch(s->triangleEdgeChannel, c->triangle);
  int32_t n[3];
  if (const TinGeometryRow* row = tinGeometryRow(s, c->triangle)) {
    n[0] = row->n[0], n[1] = row->n[1], n[2] = row->n[2];
    c->vertex1 = row->v[0], c->vertex2 = row->v[1], c->vertex3 = row->v[2];
    c->node1 = n[0], c->node2 = n[1], c->node3 = n[2];
    for (int32_t k : n) tinPrefetch(s->zChannel, k);
  } else {
    const int32_t* known = nullptr;
    if (nearbyKnown(c, from, stamp))
      for (int32_t k = 0; k < 3; ++k)
        if (tinDecodeRef(c->refs[k]).triangle == c->triangle) known = c->nbrNodes[k];
    if (known) n[0] = known[0], n[1] = known[1], n[2] = known[2];
    else tinGetTriangleNodes(s, c->triangle, n);
    c->node1 = n[0], c->node2 = n[1], c->node3 = n[2];
    for (int32_t k : n) tinPrefetch(s->zChannel, k);
    int32_t status = tinGetNode(s, c->node1, &c->vertex1);
    status |= tinGetNode(s, c->node2, &c->vertex2);
    status |= tinGetNode(s, c->node3, &c->vertex3);
    if (status == 0 && s->geometry && c->triangle <= s->geometry->capacity) {
      const TinPoint v[3] = {c->vertex1, c->vertex2, c->vertex3};
      tinGeometryRead(s, c->triangle, n, v);
    }
  }
  // The references come in beside the points; in a run of searches the neighbours' records
  // are asked for while this triangle's points are read, so that a step on finds them in the
  // cache.
  c->refsTriangle = 0;
  if (tinGetTriangleEdges(s, c->triangle, c->refs) == 0) {
    c->refsTriangle = c->triangle;
    c->refsStamp = stamp;
    // With geometry rows a step reads one row and one reference record, both asked for here
    // while this triangle's weights are worked out; the insertion that follows a search reads
    // the same records of the triangle's neighbours.
    const bool rows = tinGeometryActive(s);
    if (steady || rows)
      for (int32_t r : c->refs)
        if (int32_t t = tinDecodeRef(r).triangle; t > 0) {
          if (rows) tinPrefetchGeometry(s, t);
          else tinPrefetch(s->triangleNodeChannel, t);
          tinPrefetch(s->triangleEdgeChannel, t);
        }
  }
  const TinPoint &a = c->vertex1, &b = c->vertex2, &d = c->vertex3;
  c->edge12 = {a.x - b.x, a.y - b.y};
  c->edge23 = {b.x - d.x, b.y - d.y};
  c->edge31 = {d.x - a.x, d.y - a.y};
  // A thin triangle's rounded determinant may have lost its sign or its size: the exact one
  // stands in for it there.
  double det = tinTriangleDeterminant(a, b, d);
  if (!(det > 0)) {
    mesrtnC("TIN_MoveCursor");
    mesintC(c->triangle);
    mesdblC(det, 9);
    fatalC("Numerical problems with triangle %1% area:%2%.");
    det = 1.0;  // when the report comes back the walk goes on
  }
  c->determinant = det;
  c->edge12.x /= det, c->edge12.y /= det;
  c->edge23.x /= det, c->edge23.y /= det;
  c->edge31.x /= det, c->edge31.y /= det;
}

// One walk step's outcome besides the cursor fields.
struct Step {
  int32_t status;
  int32_t positionEdge;
  int32_t toVertex;
  Weights crossing;
};

// Weight j where the segment from the position p to the target w meets the line wk = 0;
// without interpolation when the position lies on that line already.
double meet(const TinCursor* c, const Weights& p, const Weights& w, int32_t j, int32_t k,
            int32_t fromVertex, bool& interpolated) {
  int32_t edge = wrapNode(k - 1);  // the edge on which weight k vanishes
  bool onLine = c->positionEdge == edge || fromVertex == wrapNode(edge - 1) || fromVertex == edge;
  interpolated = !onLine;
  if (onLine) return p.w[j];
  return p.w[j] - (w.w[j] - p.w[j]) * p.w[k] / (w.w[k] - p.w[k]);
}
double notNegative(double v) { return v >= 0 ? v : 0; }  // NaN too

// The neighbour across edge e of the cursor's triangle, from the references read with it
// while nothing changed and no step hook may change anything.
TinEdge neighbourAcross(TinCursor* c, int32_t e, int32_t* kind, uint64_t stamp) {
  if (c->refsTriangle == c->triangle && c->refsStamp == stamp && !c->stepHook) {
    int32_t r = c->refs[e - 1];
    TinEdge n = tinDecodeRef(r);
    *kind = tinRefKind(r, n);
    return n;
  }
  return TIN_NeighborKind(c->tin, c->triangle, e, kind);
}

void cross(TinCursor* c, const Weights& w, int32_t fromVertex, Step& st, uint64_t stamp) {
  Weights p = positionWeights(c);
  Weights x{{0, 0, 0, 0}};
  int32_t e;
  bool interp;
  auto edge1 = [&](double s) { x.w[1] = s, x.w[3] = 1 - s, x.w[2] = 0, e = 1; };
  auto edge2 = [&](double s) { x.w[1] = s, x.w[3] = 0, x.w[2] = 1 - s, e = 2; };
  if (w.w[1] < 0) {
    double t = meet(c, p, w, 3, 1, fromVertex, interp);
    if (interp && w.w[2] >= 0 && t > 1) t = 1;
    if (t >= 0 && t <= 1) x.w[1] = 0, x.w[3] = t, x.w[2] = 1 - t, e = 3;
    else if (t > 1) edge1(notNegative(meet(c, p, w, 1, 2, fromVertex, interp)));
    else edge2(notNegative(meet(c, p, w, 1, 3, fromVertex, interp)));
  } else if (w.w[2] < 0) {
    double s = meet(c, p, w, 1, 2, fromVertex, interp);
    if (interp && w.w[3] >= 0 && s > 1) s = 1;
    s = notNegative(s);
    if (s <= 1) edge1(s);
    else edge2(notNegative(meet(c, p, w, 1, 3, fromVertex, interp)));
  } else {
    edge2(meet(c, p, w, 1, 3, fromVertex, interp));
  }
  int32_t kind = c->neighbourKind;
  TinEdge n = neighbourAcross(c, e, &kind, stamp);
  c->neighbourKind = kind;
  st.crossing = x;
  if (n.triangle == 0) {
    c->nextTriangle = 0;
    if (c->loaded) refreshMasked(c);
    c->hullEdge = e;
    c->onEdge = w.w[oppositeNode(e)] >= -kHullTolerance ? e : 0;
    c->outside = 1;
    setPosition(c, x);
    c->vertexHit = 0;
    st.positionEdge = 0;
    st.status = 0;
    return;
  }
  c->nextTriangle = n.triangle;
  st.status = -e;
  st.positionEdge = n.edge;
  // The shared edge runs the other way in the neighbour: old node e-1 is its node e', old
  // node e its node e'-1.
  int32_t oldA = wrapNode(e - 1), oldB = e;
  int32_t newA = n.edge, newB = wrapNode(n.edge - 1);
  Weights q{{0, 0, 0, 0}};
  q.w[newA] = x.w[oldA];
  q.w[newB] = x.w[oldB];
  c->vertexHit = 0;
  st.toVertex = 0;
  if (x.w[oldA] <= tolerance(c, oldA)) {
    q.w[newA] = 0, q.w[newB] = 1, x.w[oldA] = 0, x.w[oldB] = 1;
    c->vertexHit = newB, st.toVertex = oldB;
  } else if (x.w[oldB] <= tolerance(c, oldB)) {
    q.w[newA] = 1, q.w[newB] = 0, x.w[oldA] = 1, x.w[oldB] = 0;
    c->vertexHit = newA, st.toVertex = oldA;
  }
  st.crossing = x;
  setPosition(c, q);
}

void snapToNode(TinCursor* c, Weights& w, int32_t k) {
  w = atNode(k);
  c->vertexHit = k;
  c->onEdge = 0;
  c->target = vertex(c, k);
}

void arrive(TinCursor* c, Weights w, Step& st) {
  c->nextTriangle = 0;
  if (c->loaded) refreshMasked(c);
  c->outside = c->masked;
  c->hullEdge = 0;
  c->vertexHit = 0;
  const double tol = c->tolerance1, near = 100 * tol;
  double &w1 = w.w[1], &w2 = w.w[2], &w3 = w.w[3];
  if (w1 > tol && w3 > tol && w2 > tol) {
    c->onEdge = 0;
  } else if (w1 > tol && w3 > tol) {  // on edge 1, nodes 3 and 1
    w2 = 0;
    if (w3 < near) snapToNode(c, w, 1);
    else if ((w1 = 1 - w3) < near) snapToNode(c, w, 3);
    else c->onEdge = 1;
  } else if (w1 > tol) {  // on edge 2, nodes 1 and 2
    w3 = 0;
    if (w2 < near) snapToNode(c, w, 1);
    else if ((w1 = 1 - w2) < near) snapToNode(c, w, 2);
    else c->onEdge = 2;
  } else if (w3 <= tol || w2 <= tol) {
    c->onEdge = 0;
    snapToNode(c, w, w3 > tol ? 3 : 2);
  } else {  // on edge 3, nodes 2 and 3
    w1 = 0;
    if (w2 < near) snapToNode(c, w, 3);
    else if ((w3 = 1 - w2) < near) snapToNode(c, w, 2);
    else c->onEdge = 3;
  }
  setTarget(c, w);
  setPosition(c, w);
  st.positionEdge = c->onEdge;
  st.status = 0;
}

// Keeps the node records of the neighbours of the triangle a walk ended in (asked for when it
// was loaded): the next walk from it steps to a neighbour without waiting for them.
void keepNeighbours(TinCursor* c, uint64_t stamp) {
  c->nbrTriangle = 0;
  if (c->refsTriangle != c->triangle || c->refsStamp != stamp) return;
  for (int32_t k = 0; k < 3; ++k) {
    int32_t t = tinDecodeRef(c->refs[k]).triangle;
    int32_t* n = c->nbrNodes[k];
    if (t <= 0) n[0] = n[1] = n[2] = 0;
    else if (tinGetTriangleNodes(c->tin, t, n) != 0) return;
  }
  c->nbrTriangle = c->triangle;
  c->nbrStamp = stamp;
}

bool outsideBox(const TinCursor* c, const TinPoint& v) {
  return v.x < c->box[0] || v.x > c->box[2] || v.y < c->box[1] || v.y > c->box[3];
}
}  // namespace

TinCursor* TIN_NewCursor(TinState* s) {
  auto* c = static_cast<TinCursor*>(GV_Calloc(1, sizeof(TinCursor)));
  if (!c) return nullptr;
  tinInitCursor(c, s);
  return c;
}

void tinInitCursor(TinCursor* c, TinState* s) {
  *c = TinCursor{};
  c->tin = s;
  c->box[0] = c->box[1] = -1e38;
  c->box[2] = c->box[3] = 1e38;
  c->triangle = -9;
  c->nextTriangle = 1;
  c->posWeight1 = c->posWeight2 = c->posWeight3 = 1.0 / 3.0;
  c->tolerance1 = c->tolerance2 = c->tolerance3 = 1e-8;
  c->cell = -1;
}

int32_t TIN_FreeCursor(TinCursor* c) {
  GV_Free(c);
  return 0;
}

int32_t TIN_MoveCursor(TinCursor* c, TinPoint p) {
  if (c->triangle > 0) tinPrefetch(c->tin->triangleEdgeChannel, c->triangle);
  c->target = p;
  // A hook may search again: the walker keeps its cell meanwhile.
  const bool hooked = c->beforeHook || c->stepHook || c->afterHook;
  if (hooked) tinPinCursor(c);
  if (c->beforeHook) c->beforeHook(c);
  uint8_t backSteps = 0;
  c->onEdge = 0;
  c->hullEdge = 0;
  int32_t status = -9;
  const uint64_t stamp = tinChangeStamp(c->tin);
  // While the TIN changes between walks (insertion) nothing is kept for later walks.
  const bool steady = stamp == c->tin->walkStamp;
  c->tin->walkStamp = stamp;
  // A triangle that only leaves the cursor's box is kept when nothing changed since its load.
  if (c->refresh && c->nextTriangle <= 0 && c->stamp != stamp)
    c->nextTriangle = c->triangle;
  if (c->nextTriangle > 0) c->triangle = -99;
  // A sound TIN never needs more steps than it has triangles and edges; a damaged one whose
  // references run in a circle would walk for ever.
  int64_t stepsLeft = 4 * static_cast<int64_t>(c->tin->triangleCount) + 64;
  while (status < 0) {
    if (--stepsLeft < 0) {
      mesrtnC("TIN_MoveCursor");
      mesintC(c->triangle);
      nonftlC("Walk does not end in triangle %1%; the TIN is damaged.");
      c->nextTriangle = 0;
      c->outside = 1;
      status = 0;
      break;
    }
    int32_t fromVertex = c->vertexHit;
    c->previousTriangle = c->triangle;
    c->loaded = c->nextTriangle >= 1;
    if (c->loaded) loadTriangle(c, stamp, steady);
    Step st{-9, c->positionEdge, 0, {{0, 0, 0, 0}}};
    const TinPoint& t = c->target;
    int32_t hit = t.x == c->vertex1.x && t.y == c->vertex1.y   ? 1
                  : t.x == c->vertex3.x && t.y == c->vertex3.y ? 3
                  : t.x == c->vertex2.x && t.y == c->vertex2.y ? 2
                                                               : 0;
    if (hit) {
      c->vertexHit = hit;
      setTarget(c, atNode(hit));
      setPosition(c, atNode(hit));
      c->nextTriangle = 0;
      c->onEdge = 0;
      st.positionEdge = 0;
      if (c->loaded) refreshMasked(c);
      c->outside = c->masked ? !TIN_ActiveAroundVertex(c, hit) : 0;
      st.status = 0;
    } else {
      Weights w{{0,
                 tinWalkWeight(c->edge23, c->vertex3, t, c->vertex3, c->vertex2, c->determinant),
                 tinWalkWeight(c->edge31, c->vertex3, t, c->vertex1, c->vertex3, c->determinant),
                 tinWalkWeight(c->edge12, c->vertex2, t, c->vertex2, c->vertex1, c->determinant)}};
      double &w1 = w.w[1], &w2 = w.w[2], &w3 = w.w[3];
      const double t1 = c->tolerance1, t2 = c->tolerance2, t3 = c->tolerance3;
      if (w1 >= -t1 && w1 < 0 && (w2 < -t2 || w2 > 1 + t2)) w1 = 0, w3 = 1 - w2;
      if (w2 >= -t2 && w2 < 0 && (w1 < -t1 || w1 > 1 + t1)) w2 = 0, w3 = 1 - w1;
      if (w3 >= -t3 && w3 < 0 && (w1 < -t1 || w2 < -t2)) w3 = 0, w2 = 1 - w1;
      setTarget(c, w);
      if (w1 < 0 || w2 < 0 || w3 < 0) cross(c, w, fromVertex, st, stamp);
      else arrive(c, w, st);
    }
    status = st.status;
    if (c->nextTriangle == c->previousTriangle && ++backSteps > 2) {
      if (c->loaded) refreshMasked(c);
      if (backSteps > 3 || !c->masked) {
        status = TIN_ResolveEdgeHit(c, -status);
        st.positionEdge = c->positionEdge;
      }
    }
    if (c->stepHook) {
      if (status == 0) {
        c->stepHook(c, &status, c->posWeight1, c->posWeight3, c->posWeight2, fromVertex,
                    c->vertexHit);
      } else {
        c->stepHook(c, &status, st.crossing.w[1], st.crossing.w[3], st.crossing.w[2], fromVertex,
                    st.toVertex);
        if (status >= 0) st.positionEdge = c->positionEdge;
      }
    }
    c->positionEdge = st.positionEdge;
  }
  if (c->onEdge != 0 && c->outside) {
    int32_t kind = c->neighbourKind;
    TinEdge n = TIN_NeighborKind(c->tin, c->triangle, c->onEdge, &kind);
    c->neighbourKind = kind;
    if (n.triangle != 0) c->outside = !tinActive(c->tin, n.triangle);
  }
  if (c->loaded) {
    c->loaded = 0;
    TinState* s = c->tin;
    tinGetZ(s, c->node1, &c->z1);
    tinGetZ(s, c->node2, &c->z2);
    tinGetZ(s, c->node3, &c->z3);
    c->noDataVertex = c->z1 == s->noDataZ || c->z2 == s->noDataZ || c->z3 == s->noDataZ;
    c->refresh = outsideBox(c, c->vertex1) || outsideBox(c, c->vertex2) || outsideBox(c, c->vertex3);
    c->stamp = stamp;
    if (steady) keepNeighbours(c, stamp);
    else c->nbrTriangle = 0;
  }
  if (c->afterHook) c->afterHook(c);
  if (hooked) tinUnpinCursor(c);
  return status;
}

TinCursor* TIN_Locate(TinState* s, TinPoint p) { return s->locate(s, &p); }

TinCursor* TIN_LocateWalk(TinState* s, const TinPoint* p) {
  TIN_MoveCursor(s->locateCursor, *p);
  return s->locateCursor;
}

TinCursor* TIN_TraceSegment(TinState* s, TinPoint start, TinPoint end) {
  s->traceCursor->start = start;
  TIN_MoveCursor(s->traceCursor, end);
  return s->traceCursor;
}

void TIN_SetTraceHooks(TinState* s, TinCursorHook before, TinStepHook step, TinCursorHook after) {
  s->traceCursor->beforeHook = before;
  s->traceCursor->stepHook = step;
  s->traceCursor->afterHook = after;
}

void TIN_TakeTraceHooks(TinState* s, TinCursorHook* before, TinStepHook* step, TinCursorHook* after) {
  TinCursor* c = s->traceCursor;
  *before = c->beforeHook, *step = c->stepHook, *after = c->afterHook;
  c->beforeHook = nullptr, c->stepHook = nullptr, c->afterHook = nullptr;
}

int32_t TIN_RelocateCursor(TinCursor* c) {
  if (!c) return -1;
  TinCursor* l = TIN_Locate(c->tin, c->start);
  if (l != c) {
    c->triangle = l->triangle;
    c->nextTriangle = l->nextTriangle;
    c->determinant = l->determinant;
    c->vertex1 = l->vertex1, c->vertex2 = l->vertex2, c->vertex3 = l->vertex3;
    c->edge12 = l->edge12, c->edge23 = l->edge23, c->edge31 = l->edge31;
    c->weight1 = l->weight1, c->weight2 = l->weight2, c->weight3 = l->weight3;
    c->posWeight1 = l->posWeight1, c->posWeight2 = l->posWeight2, c->posWeight3 = l->posWeight3;
    c->z1 = l->z1, c->z2 = l->z2, c->z3 = l->z3;
    c->node1 = l->node1, c->node2 = l->node2, c->node3 = l->node3;
    c->hullEdge = l->hullEdge;
    c->vertexHit = l->vertexHit;
    c->onEdge = l->onEdge;
    c->positionEdge = l->positionEdge;
    c->masked = l->masked;
    c->outside = l->outside;
  }
  c->loaded = 0;
  c->refresh = 0;
  return 0;
}

int32_t TIN_ResolveEdgeHit(TinCursor* c, int32_t e) {
  TinPoint a = e == 3 ? c->vertex2 : c->vertex1;
  TinPoint b = e == 1 ? c->vertex3 : e == 2 ? c->vertex2 : c->vertex3;
  TinVec2 ab{b.x - a.x, b.y - a.y}, ta{c->target.x - a.x, c->target.y - a.y},
      tb{c->target.x - b.x, c->target.y - b.y};
  double len = std::sqrt(vecDot2(ab, ab));
  TinVec2 u = vecScale2(ta, 1.0), v = vecScale2(vecSub2({b.x, b.y}, {c->target.x, c->target.y}), 1.0);
  if (vecDot2(u, v) < 0.999999) {
    mesdblC(vecDot2(ab, ta) / len, 24);
    mesdblC(-vecDot2(ab, tb) / len, 24);
    mesdblC(vecCross2(ab, ta) / len, 24);
    mesdblC(len, 24);
    warnC("False Edge1-Hit: (u,v,w)=(%1%,%2%,%3%), d = %4%");
  }
  const double tol = c->tolerance1;
  int32_t k = c->weight1 >= 1 - tol ? 1 : c->weight3 >= 1 - tol ? 3 : c->weight2 >= 1 - tol ? 2 : 0;
  if (k) {
    setTarget(c, atNode(k));
    setPosition(c, atNode(k));
    c->vertexHit = k;
    c->target = vertex(c, k);
    c->onEdge = 0;
  } else {
    setPosition(c, targetWeights(c));
    c->onEdge = e;
    c->vertexHit = 0;
  }
  c->nextTriangle = 0;
  return 0;
}

void TIN_CheckTrack(TinCursor* c, double a1, double a3, double a2, int32_t track) {
  static int32_t diagnostics = 1;
  if (a1 == c->posWeight1 && a3 == c->posWeight3 && a2 == c->posWeight2) return;
  auto point = [&](double w1, double w3, double w2) {
    return TinPoint{w1 * c->vertex1.x + w2 * c->vertex2.x + w3 * c->vertex3.x,
                    w1 * c->vertex1.y + w2 * c->vertex2.y + w3 * c->vertex3.y};
  };
  TinPoint p = point(c->posWeight1, c->posWeight3, c->posWeight2), q = point(a1, a3, a2);
  TinVec2 d{q.x - p.x, q.y - p.y}, tp{c->target.x - p.x, c->target.y - p.y};
  double along = std::fabs(vecDot2(tp, d)), across = std::fabs(vecCross2(tp, d));
  if (0.0001 * along < across && diagnostics)
    std::printf("Off the track: %d::: %20.14f,%20.14f, 0x%lx, %d\n", track, along, across,
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(c)), diagnostics);
}

bool TIN_ActiveAroundVertex(TinCursor* c, int32_t v) {
  if (!c->masked) return true;
  TinState* s = c->tin;
  const int32_t first = c->triangle;
  int64_t limit = static_cast<int64_t>(s->triangleCount) + 1;
  TinEdge at{first, v};
  bool hull = false;
  for (int64_t step = 0; step <= limit; ++step) {
    at = TIN_RotateStep(s, at.triangle, at.edge);
    if (at.triangle == 0) {
      hull = true;
      break;
    }
    if (tinActive(s, at.triangle)) return true;
    if (at.triangle == first) return false;  // the fan is closed
  }
  if (!hull) return false;
  at = {first, v % 3 + 1};
  for (int64_t step = 0; step <= limit; ++step) {
    at = TIN_RotateStepBack(s, at.triangle, at.edge);
    if (at.triangle == 0) return false;
    if (tinActive(s, at.triangle)) return true;
  }
  return false;
}

float TIN_CursorPlaneZ(TinCursor* c) {
  TinState* s = c->tin;
  if (c->outside) return s->noDataZ;
  if (c->noDataVertex) {
    c->zAtTarget = s->noDataZ;
  } else {
    long double z = static_cast<long double>(c->weight1) * c->z1 +
                    static_cast<long double>(c->weight2) * c->z2 +
                    static_cast<long double>(c->weight3) * c->z3;
    c->zAtTarget = static_cast<float>(z);
  }
  return c->zAtTarget;
}

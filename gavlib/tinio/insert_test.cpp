// Point insertion, edge flips and splits, and the Delaunay legalisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <unistd.h>

#include "bench/tinio_lists.h"
#include "gavlib/tinio/predicates.h"
#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/end.h"
#include "tests/support/gavtest.h"

namespace {
using Tri = std::array<int32_t, 3>;


struct Mesh : ScratchTin {
  Mesh(const std::vector<TinPoint>& n, const std::vector<Tri>& t) : ScratchTin(n, t, edgesOf(t)) {
    s.dataNodeCount = s.nodeCount;
    s.dataTriangleCount = s.triangleCount;
    s.extent[0] = s.extent[1] = 1e300;
    s.extent[2] = s.extent[3] = -1e300;
    for (const TinPoint& p : n) {
      s.extent[0] = std::min(s.extent[0], p.x), s.extent[1] = std::min(s.extent[1], p.y);
      s.extent[2] = std::max(s.extent[2], p.x), s.extent[3] = std::max(s.extent[3], p.y);
    }
    s.zMin = 1;
    s.zMax = float(n.size());
  }
};
// The square (0,0) (0,10) (10,10) (10,0) cut along 2-4.
Mesh square() { return Mesh({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{1, 2, 4}, {2, 3, 4}}); }

uint8_t alwaysLegal(TinEdgeCursor*) { return 1; }

Tri nodesOf(TinState* s, int32_t t) {
  Tri n;
  TIN_ReadTriangleNodes(s, t, n.data());
  return n;
}
Tri refsOf(TinState* s, int32_t t) {
  Tri r;
  TIN_ReadTriangleEdges(s, t, r.data());
  return r;
}

// Every triangle clockwise, every plain (hard, soft) reference answered by a back reference
// of the same kind naming it, every shared edge with the same two nodes; the failures.
std::string checkTopology(TinState* s) {
  std::ostringstream out;
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    Tri n = nodesOf(s, t), r = refsOf(s, t);
    TinPoint p[3];
    for (int32_t i = 0; i < 3; ++i) TIN_ReadNode(s, n[i], &p[i]);
    double det = tinOrient(p[0], p[2], p[1]);
    if (!(det > 0)) out << "triangle " << t << " not clockwise\n";
    for (int32_t k = 1; k <= 3; ++k) {
      TinEdge nb = TIN_DecodeEdgeRef(r[k - 1]);
      if (nb.triangle == 0) continue;
      if (nb.triangle > s->triangleCount) {
        out << "triangle " << t << " edge " << k << " names " << nb.triangle << "\n";
        continue;
      }
      int32_t back = refsOf(s, nb.triangle)[nb.edge - 1];
      TinEdge bb = TIN_DecodeEdgeRef(back);
      if (bb.triangle != t || bb.edge != k || TIN_EdgeRefKind(back) != TIN_EdgeRefKind(r[k - 1]))
        out << "triangle " << t << " edge " << k << " has no back reference\n";
      Tri m = nodesOf(s, nb.triangle);
      if (n[(k + 1) % 3] != m[nb.edge - 1] || n[k - 1] != m[(nb.edge + 1) % 3])
        out << "triangle " << t << " edge " << k << " nodes differ across\n";
    }
  }
  return out.str();
}
// Interior edges that fail the legality test (unmarked ones only when `unmarkedOnly`).
int32_t illegalEdges(TinState* s) {
  int32_t bad = 0;
  for (int32_t t = 1; t <= s->triangleCount; ++t)
    for (int32_t k = 1; k <= 3; ++k) {
      TinEdgeCursor e{};
      e.tin = s, e.triangle = t, e.edge = k, e.needsLoad = 1;
      if (!TIN_EdgeIsLegal(&e)) ++bad;
    }
  return bad;
}

TinEdgeCursor quad(TinState* s, TinEdgePoint a, TinEdgePoint b, TinEdgePoint c, TinEdgePoint d) {
  TinEdgeCursor e{};
  e.tin = s, e.a = a, e.b = b, e.c = c, e.d = d, e.neighbour = 2;
  return e;
}
}  // namespace

TEST(TinLegal, TheEmptyCircleTestWithItsGuards) {
  Mesh m = square();
  struct Case {
    double dx, dy;
    int legal;
  } cases[] = {{-1, 0.5, 1}, {-0.1, 0.5, 0}, {-0.3, 2.0, 1}, {-0.24, 0.5, 0}, {-0.05, 0.97, 1}};
  for (const Case& k : cases) {
    TinEdgeCursor e = quad(m.get(), {0, 1, 0}, {0, 0, 0}, {1, 0.5, 0}, {k.dx, k.dy, 0});
    EXPECT_EQ(TIN_EdgeIsLegal(&e), k.legal) << k.dx << " " << k.dy;
    EXPECT_EQ(e.legal, k.legal);
  }
  TinEdgeCursor e = quad(m.get(), {0, 1, 0}, {0, 0, 0}, {1, 0.5, 0}, {-0.1, 0.5, 0});
  EXPECT_EQ(TIN_EdgeIsFlippable(&e), 1);
  // A breakline edge: legal in constrained mode, tested like any other in conforming mode.
  e.constrained = 1;
  m.s.constrained = 1;
  EXPECT_EQ(TIN_EdgeIsLegal(&e), 1);
  m.s.constrained = 0;
  EXPECT_EQ(TIN_EdgeIsLegal(&e), 0);
  e.neighbour = 0;  // a hull edge
  EXPECT_EQ(TIN_EdgeIsLegal(&e), 1);
  // A concave quadrilateral is not flippable and so stays.
  TinEdgeCursor c = quad(m.get(), {0, 1, 0}, {0, 0, 0}, {1, 0.5, 0}, {0.2, 0.1, 0});
  EXPECT_EQ(TIN_EdgeIsFlippable(&c), 0);
  EXPECT_EQ(TIN_EdgeIsLegal(&c), 1);
  EXPECT_EQ(TIN_ProcessEdgeQueue(m.get(), 1), 0);
  EXPECT_EQ(TIN_RestoreDelaunay(m.get()), 0);
}

TEST(TinEdgeCursor, LoadsTheQuadrilateralAndItsForms) {
  Mesh m = square();
  TinState* s = m.get();
  // Edge 3 of triangle 1 (nodes 2 and 4) is the diagonal: A = node 3 (4), B = node 2 (2).
  TinEdgeCursor* e = TIN_QueueEdge(s, 1, 3);
  ASSERT_EQ(TIN_DequeueEdge(s), e);
  EXPECT_EQ(TIN_DequeueEdge(s), nullptr);
  ASSERT_EQ(TIN_LoadEdgeCursorFull(e), 0);
  EXPECT_EQ(e->nodeA, 4);
  EXPECT_EQ(e->nodeB, 2);
  EXPECT_EQ(e->nodeC, 1);
  EXPECT_EQ(e->nodeD, 3);
  EXPECT_EQ(e->neighbour, 2);
  EXPECT_EQ(e->constrained, 0);
  EXPECT_EQ(e->d.z, 3.0f);
  struct Form {
    int32_t ref;
    int constrained, hard;
  } forms[] = {{0, 1, 0}, {-4, 1, 1}, {-kTinSoftBase - 4, 1, 0}, {kTinHardHull, 1, 1},
               {kTinHardHull1, 1, 1}, {kTinSoftHull, 1, 0}, {kTinSoftHull1, 1, 0}};
  for (const Form& f : forms) {
    int32_t r[3] = {0, 0, f.ref};
    TIN_WriteTriangleEdges(s, 1, r);
    e->needsLoad = 1;
    TIN_LoadEdgeCursor(e);
    EXPECT_EQ(e->constrained, f.constrained) << f.ref;
    EXPECT_EQ(e->flags & 1, f.hard) << f.ref;
  }
  // A plain edge between a masked and an unmasked triangle, unless the unmasked one has a
  // node without data.
  int32_t r[3] = {0, 0, 4};
  TIN_WriteTriangleEdges(s, 1, r);
  TIN_SetMask(s, 2, 1);
  TIN_LoadEdgeCursor(e);
  EXPECT_EQ(e->constrained, 1);
  float nd = kTinNoDataZ;
  TIN_WriteZ(s, 1, &nd);
  TIN_LoadEdgeCursor(e);
  EXPECT_EQ(e->constrained, 0);
  TIN_FreeEdgeCursor(e);
  // Queue as stack and as FIFO.
  TinEdgeCursor* q1 = TIN_QueueEdge(s, 1, 1);
  TinEdgeCursor* q2 = TIN_QueueEdge(s, 1, 2);
  TinEdgeCursor* q0 = TIN_QueueEdgeFront(s, 2, 1);
  EXPECT_EQ(TIN_DequeueEdge(s), q2);
  EXPECT_EQ(TIN_DequeueFirstEdge(s), q0);
  EXPECT_EQ(TIN_DequeueEdge(s), q1);
  EXPECT_EQ(s->edgeQueueHead, nullptr);
  for (auto* c : {q0, q1, q2}) TIN_FreeEdgeCursor(c);
  TinEdgeList* l = TIN_NewEdgeList();
  TIN_EdgeListAppend(l, s, 1, 1);
  TIN_EdgeListPushFront(l, s, 1, 2);
  EXPECT_EQ(l->count, 2);
  TinEdgeCursor* f = TIN_EdgeListPopFront(l);
  EXPECT_EQ(f->edge, 2);
  TinEdgeCursor* b = TIN_EdgeListPopBack(l);
  EXPECT_EQ(b->edge, 1);
  EXPECT_EQ(l->count, 0);
  EXPECT_EQ(TIN_EdgeListPopBack(l), nullptr);
  TIN_FreeEdgeCursor(f), TIN_FreeEdgeCursor(b), TIN_FreeEdgeList(l);
}

TEST(TinInsert, InsideOnEdgesAndOnANode) {
  {  // inside triangle 1 of 2: triangles 3 and 4, triangle 1 keeps (node1, node2, p)
    Mesh m = square();
    TinState* s = m.get();
    s->edgeIsLegal = alwaysLegal;
    EXPECT_EQ(TIN_AddPoint(s, {2, 3, 7.5f}), 5);
    EXPECT_EQ(s->triangleCount, 4);
    EXPECT_EQ(nodesOf(s, 1), (Tri{1, 2, 5}));
    EXPECT_EQ(nodesOf(s, 3), (Tri{1, 5, 4}));
    EXPECT_EQ(nodesOf(s, 4), (Tri{5, 2, 4}));
    EXPECT_EQ(s->dataNodeCount, 5);
    EXPECT_EQ(s->dataTriangleCount, 4);
    EXPECT_EQ(s->zMax, 7.5f);
    EXPECT_NE(s->locateCursor->vertexHit, 0);
    EXPECT_EQ(checkTopology(s), "");
    // The same point again: the node, nothing changed.
    EXPECT_EQ(TIN_AddPoint(s, {2, 3, 1.0f}), 5);
    EXPECT_EQ(s->nodeCount, 5);
    EXPECT_EQ(s->triangleCount, 4);
  }
  {  // on the interior edge 2-4: T2 = 3 and N2 = 4
    Mesh m = square();
    TinState* s = m.get();
    s->edgeIsLegal = alwaysLegal;
    EXPECT_EQ(TIN_AddPoint(s, {5, 5, 2}), 5);
    EXPECT_EQ(s->triangleCount, 4);
    EXPECT_EQ(checkTopology(s), "");
    std::set<int32_t> around;
    for (int32_t t = 1; t <= 4; ++t) {
      Tri n = nodesOf(s, t);
      EXPECT_TRUE(n[0] == 5 || n[1] == 5 || n[2] == 5) << t;
    }
    EXPECT_EQ(s->dataTriangleCount, 4);
  }
  {  // on the hull edge 1-2: one new triangle, the hull reference on both halves
    Mesh m = square();
    TinState* s = m.get();
    s->edgeIsLegal = alwaysLegal;
    int32_t r[3] = {0, kTinSoftHull1, 4};  // edge 2 joins nodes 1 and 2
    TIN_WriteTriangleEdges(s, 1, r);
    EXPECT_EQ(TIN_AddPoint(s, {0, 4, 2}), 5);
    EXPECT_EQ(s->triangleCount, 3);
    EXPECT_EQ(checkTopology(s), "");
    int32_t hullRefs = 0;
    for (int32_t t = 1; t <= 3; ++t)
      for (int32_t k : refsOf(s, t)) hullRefs += k == kTinSoftHull1;
    EXPECT_EQ(hullRefs, 2);
  }
}

TEST(TinInsert, OutsideTheHullFansOverTheVisibleEdges) {
  // A fan under E = (2, 3) over the bottom chain A B C D; P far below sees AB, BC and CD.
  Mesh m({{0, 0}, {1, -1}, {3, -1}, {4, 0}, {2, 3}}, {{5, 2, 1}, {5, 3, 2}, {5, 4, 3}});
  TinState* s = m.get();
  s->edgeIsLegal = alwaysLegal;
  EXPECT_EQ(TIN_AddPoint(s, {2, -20, 0}), 6);
  EXPECT_EQ(s->triangleCount, 6);
  EXPECT_EQ(checkTopology(s), "");
  EXPECT_EQ(s->extent[1], -20);
  // F is over the edge the walk left by (BC, from the centroid of triangle 1 towards P is
  // not certain, so check the order by shape): F first, then the fan from a, then from b.
  Tri f = nodesOf(s, 4);
  EXPECT_EQ(f[1], 6);
  for (int32_t t = 4; t <= 6; ++t) {
    Tri r = refsOf(s, t);
    EXPECT_GT(r[0], 0) << t;  // the old hull edge
    EXPECT_EQ(nodesOf(s, t)[1], 6);
  }
  EXPECT_EQ(refsOf(s, 5)[1], 0);  // first direction: outer edge 2
  EXPECT_EQ(refsOf(s, 6)[2], 0);  // second direction: outer edge 3
  EXPECT_EQ(s->dataTriangleCount, 6);
  EXPECT_NE(s->locateCursor->vertexHit, 0);
}

TEST(TinInsert, HullMarkersBecomeBreaklineEdges) {
  struct Case {
    int32_t marker, kind;
  } cases[] = {{kTinSoftHull1, 4}, {kTinHardHull1, 3}};
  for (const Case& k : cases) {
    Mesh m = square();
    TinState* s = m.get();
    s->edgeIsLegal = alwaysLegal;
    int32_t r[3] = {0, k.marker, 4};  // edge 2 of triangle 1 joins nodes 1 and 2
    TIN_WriteTriangleEdges(s, 1, r);
    EXPECT_EQ(TIN_AddPoint(s, {-1, 5, 0}), 5);
    EXPECT_EQ(s->triangleCount, 3);
    int32_t now = refsOf(s, 1)[1];
    EXPECT_EQ(TIN_EdgeRefKind(now), k.kind);
    EXPECT_EQ(TIN_DecodeEdgeRef(now).triangle, 3);
    EXPECT_EQ(TIN_EdgeRefKind(refsOf(s, 3)[0]), k.kind);
    EXPECT_EQ(checkTopology(s), "");
    EXPECT_EQ(s->dataTriangleCount, 3);  // the unmarked side was in the data area
  }
}

TEST(TinInsert, TheMaskedAreaKeepsTheDataCounts) {
  Mesh m = square();
  TinState* s = m.get();
  s->constrained = 1;
  TIN_SetMask(s, 1, 1);
  s->dataTriangleCount = 1;
  EXPECT_EQ(TIN_AddPoint(s, {2, 3, 1}), 5);
  EXPECT_EQ(s->triangleCount, 4);
  EXPECT_EQ(s->dataTriangleCount, 1);
  EXPECT_EQ(s->dataNodeCount, 4);
  EXPECT_FALSE(TIN_TriangleActive(s, 3));
  EXPECT_FALSE(TIN_TriangleActive(s, 4));
  EXPECT_TRUE(TIN_TriangleActive(s, 2));
  // Outside the hull next to the masked triangle only.
  EXPECT_EQ(TIN_AddPoint(s, {-1, 5, 1}), 6);
  EXPECT_EQ(s->dataTriangleCount, 1);
  EXPECT_FALSE(TIN_TriangleActive(s, 5));
  EXPECT_EQ(checkTopology(s), "");
}

TEST(TinFlip, ConstrainedEdgesAreKeptSplitOrMoved) {
  {  // a hard diagonal between two good triangles
    Mesh m({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{1, 2, 4}, {2, 3, 4}});
    TinState* s = m.get();
    int32_t r1[3] = {0, 0, -4}, r2[3] = {-3, 0, 0};
    TIN_WriteTriangleEdges(s, 1, r1);
    TIN_WriteTriangleEdges(s, 2, r2);
    TinEdgeCursor e{};
    e.tin = s, e.triangle = 1, e.edge = 3, e.needsLoad = 1;
    TIN_LoadEdgeCursor(&e);
    e.flippable = 0;
    EXPECT_EQ(TIN_FlipEdge(&e, 1), 1);
    e.flippable = 1;
    s->constrained = 1;
    EXPECT_EQ(TIN_FlipEdge(&e, 1), 0);
    EXPECT_EQ(s->pendingHead, nullptr);
    s->constrained = 0;
    EXPECT_EQ(TIN_FlipEdge(&e, 1), 0);
    TinPendingPoint* p = TakePendingPoint(s);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->point.x, 5, 1e-9);  // the square's circle: the midpoint
    EXPECT_NEAR(p->point.y, 5, 1e-9);
    EXPECT_FLOAT_EQ(p->point.z, 3);  // between z 2 and 4
    EXPECT_EQ(TakePendingPoint(s), nullptr);
    FreePendingPoint(p);
    EXPECT_EQ(nodesOf(s, 1), (Tri{1, 2, 4}));
    EXPECT_EQ(refsOf(s, 1), (Tri{0, 0, -4}));
  }
  for (int32_t k : {0, 1}) {  // a hard edge whose triangle T is degenerate: flipped
    // T = (1, 4, 2) with node 4 a hair left of edge 1-2; N = (1, 2, 3).
    Mesh m({{0, 0}, {0, 10}, {10, 5}, {-1e-6, 5}}, {{1, 4, 2}, {1, 2, 3}});
    TinState* s = m.get();
    int32_t r1[3] = {-5, 0, 0}, r2[3] = {0, -1, 0};
    TIN_WriteTriangleEdges(s, 1, r1);
    TIN_WriteTriangleEdges(s, 2, r2);
    if (k) TIN_SetMask(s, 2, 1);
    TinEdgeCursor e{};
    e.tin = s, e.triangle = 1, e.edge = 1, e.needsLoad = 1;
    TIN_LoadEdgeCursor(&e);
    ASSERT_EQ(e.nodeC, 4);
    ASSERT_EQ(TIN_EdgeIsFlippable(&e), 1);
    EXPECT_EQ(TIN_FlipEdge(&e, 0), 0);
    EXPECT_EQ(s->flipCount, 1);
    EXPECT_EQ(checkTopology(s), "");
    EXPECT_EQ(nodesOf(s, 1), (Tri{3, 4, 2}));
    EXPECT_EQ(nodesOf(s, 2), (Tri{1, 4, 3}));
    // T's two hull edges took the hard form: 0x80000001, or 0x80000000 when the two triangles
    // differ in their mask bit; the old diagonal and the new one are plain.
    int32_t markers = 0, hard = 0;
    for (int32_t t = 1; t <= 2; ++t)
      for (int32_t r : refsOf(s, t)) {
        markers += r == (k ? kTinHardHull : kTinHardHull1);
        hard += r < 0 && r >= -0x3FFFFFFE;
      }
    EXPECT_EQ(markers, 2) << k;
    EXPECT_EQ(hard, 0) << k;
    EXPECT_EQ(e.triangle, 1);
    EXPECT_EQ(e.needsLoad, 1);
  }
}

namespace {
// The square (0,0) (0,10) (10.5,10) (10.5,0) as a TIN in memory, with a battery.
TinState* squareTin(const std::string& name, int32_t battery) {
  TinOption scratch[] = {{0, 0}, {1, 0}};
  TinState* s = TIN_OpenTin(name.c_str(), scratch, 2);
  if (!s) return nullptr;
  tinWriteStartSquare(s, 0, 0, 10.5, 10, {1, 2, 3, 4});
  if (battery > 1) {
    s->batterySize = battery;
    TIN_CreateBattery(s);
    TIN_SeedBattery(s);
  }
  return s;
}
}  // namespace

TEST(TinInsert, TwentyThousandRandomPointsMakeTheDelaunayTriangulation) {
  TempDir tmp;
  TinState* s = squareTin(tmp.file("mem"), 400);
  ASSERT_TRUE(s);
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> ux(0.0, 10.5), uy(0.0, 10.0), uz(-50.0, 50.0);
  const int32_t n = 20000;
  float zMin = 1, zMax = 4;
  for (int32_t i = 0; i < n; ++i) {
    TinLinePoint p{ux(rng), uy(rng), float(uz(rng))};
    zMin = std::min(zMin, p.z), zMax = std::max(zMax, p.z);
    ASSERT_EQ(TIN_AddPoint(s, p), i + 5);
  }
  EXPECT_EQ(s->nodeCount, n + 4);
  EXPECT_EQ(s->triangleCount, 2 * (n + 4) - 4 - 2);  // four hull nodes
  EXPECT_EQ(s->dataNodeCount, n + 4);
  EXPECT_EQ(s->dataTriangleCount, s->triangleCount);
  EXPECT_EQ(s->extent[0], 0);
  EXPECT_EQ(s->extent[2], 10.5);
  EXPECT_EQ(s->zMin, zMin);
  EXPECT_EQ(s->zMax, zMax);
  EXPECT_EQ(checkTopology(s), "");
  EXPECT_EQ(illegalEdges(s), 0);
  EXPECT_EQ(s->edgeQueueHead, nullptr);
  // Located through the battery after all the changes: every node is found on itself.
  for (int32_t v = 1; v <= s->nodeCount; v += 97) {
    TinPoint p;
    TIN_ReadNode(s, v, &p);
    TinCursor* c = TIN_Locate(s, p);
    ASSERT_NE(c->vertexHit, 0) << v;
    int32_t hit = c->vertexHit == 1 ? c->node1 : c->vertexHit == 2 ? c->node2 : c->node3;
    EXPECT_EQ(hit, v);
  }
  // Saved and reopened unchanged.
  std::string dir = tmp.file("saved");
  ASSERT_EQ(TIN_WriteTin(s, dir.c_str(), nullptr, 0), 0);
  TinState* o = TIN_OpenTin(dir.c_str(), nullptr, 0);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->nodeCount, s->nodeCount);
  EXPECT_EQ(o->triangleCount, s->triangleCount);
  EXPECT_EQ(o->zMin, s->zMin);
  EXPECT_EQ(o->zMax, s->zMax);
  bool same = true;
  for (int32_t t = 1; t <= s->triangleCount && same; ++t)
    same = nodesOf(s, t) == nodesOf(o, t) && refsOf(s, t) == refsOf(o, t);
  for (int32_t v = 1; v <= s->nodeCount && same; ++v) {
    TinPoint a, b;
    float za, zb;
    TIN_ReadNode(s, v, &a), TIN_ReadNode(o, v, &b);
    TIN_ReadZ(s, v, &za), TIN_ReadZ(o, v, &zb);
    same = a.x == b.x && a.y == b.y && za == zb;
  }
  EXPECT_TRUE(same);
  TIN_CloseTin(o);
  // The same triangles as scipy's Delaunay triangulation.
  std::string list = tmp.file("tri.txt");
  {
    std::ofstream f(list);
    f.precision(17);
    for (int32_t v = 1; v <= s->nodeCount; ++v) {
      TinPoint p;
      TIN_ReadNode(s, v, &p);
      f << "n " << p.x << " " << p.y << "\n";
    }
    for (int32_t t = 1; t <= s->triangleCount; ++t) {
      Tri m = nodesOf(s, t);
      f << "t " << m[0] << " " << m[1] << " " << m[2] << "\n";
    }
  }
  TIN_CloseTin(s);
  // Debian's scipy belongs to the system's python, which a python on the PATH may hide.
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3 " : "python3 ";
  std::string cmd = std::string(python) + GAV_SOURCE_DIR + "/tests/tin/delaunay_check.py '" +
                    list + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  char buf[256] = {0};
  std::string out = std::fgets(buf, sizeof buf, p) ? buf : "";
  int rc = pclose(p);
  if (rc != 0 && WEXITSTATUS(rc) == 3) GTEST_SKIP() << out;
  if (rc != 0 && out.empty()) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(out, "same " + std::to_string(2 * (n + 4) - 6) + "\n");
}

namespace {
Mesh gridMesh(int32_t side) {
  std::vector<TinPoint> n;
  for (int32_t j = 0; j < side; ++j)
    for (int32_t i = 0; i < side; ++i) n.push_back({double(i), double(j) * 1.1});
  auto id = [&](int32_t i, int32_t j) { return j * side + i + 1; };
  std::vector<Tri> t;
  for (int32_t j = 0; j + 1 < side; ++j)
    for (int32_t i = 0; i + 1 < side; ++i) {
      t.push_back({id(i, j), id(i, j + 1), id(i + 1, j)});
      t.push_back({id(i, j + 1), id(i + 1, j + 1), id(i + 1, j)});
    }
  return Mesh(n, t);
}
// Whether nodes a and b are joined by an edge of the given kind (3 hard, 4 soft) on both sides.
bool markedEdge(TinState* s, int32_t a, int32_t b, int32_t kind) {
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    Tri n = nodesOf(s, t), r = refsOf(s, t);
    for (int32_t k = 1; k <= 3; ++k) {
      int32_t p = n[(k + 1) % 3], q = n[k - 1];
      if ((p == a && q == b) || (p == b && q == a)) {
        if (TIN_EdgeRefKind(r[k - 1]) != kind) return false;
        TinEdge o = TIN_DecodeEdgeRef(r[k - 1]);
        return o.triangle == 0 || TIN_EdgeRefKind(refsOf(s, o.triangle)[o.edge - 1]) == kind;
      }
    }
  }
  return false;
}
// Edges that fail the legality test and carry no breakline form.
int32_t illegalUnmarked(TinState* s) {
  int32_t bad = 0;
  for (int32_t t = 1; t <= s->triangleCount; ++t)
    for (int32_t k = 1; k <= 3; ++k) {
      if (refsOf(s, t)[k - 1] < 0) continue;
      TinEdgeCursor e{};
      e.tin = s, e.triangle = t, e.edge = k, e.needsLoad = 1;
      if (!TIN_EdgeIsLegal(&e)) ++bad;
    }
  return bad;
}
}  // namespace

TEST(TinLine, AConstrainedSegmentAcrossSeveralEdgesIsOneMarkedEdge) {
  Mesh m = gridMesh(6);
  TinState* s = m.get();
  s->constrained = 1;
  int32_t a = 0, b = 0;
  TinLineDescriptor hard{1, 0, 1};
  EXPECT_EQ(TIN_AddLine(s, {0.5, 0.3, 9}, {4.4, 4.7, 9}, hard, &a, &b), 1);
  EXPECT_GT(a, 36);
  EXPECT_GT(b, 36);
  EXPECT_EQ(checkTopology(s), "");
  EXPECT_TRUE(markedEdge(s, a, b, 3));
  EXPECT_EQ(illegalUnmarked(s), 0);
  EXPECT_EQ(s->lineWork, nullptr);
  EXPECT_EQ(s->edgeQueueHead, nullptr);
  // A soft line crossing the hard one: a node at the crossing, both halves soft.
  TinLineDescriptor soft{1, 0, 0};
  int32_t c = 0, d = 0;
  EXPECT_EQ(TIN_AddLine(s, {0.2, 4.5, 1}, {4.6, 0.4, 1}, soft, &c, &d), 1);
  EXPECT_EQ(checkTopology(s), "");
  EXPECT_EQ(s->nodeCount, 36 + 5);  // four ends and the crossing
  EXPECT_EQ(illegalUnmarked(s), 0);
  int32_t x = 41;  // the crossing node joins both lines
  EXPECT_TRUE(markedEdge(s, a, x, 3));
  EXPECT_TRUE(markedEdge(s, x, b, 3));
  EXPECT_TRUE(markedEdge(s, c, x, 4));
  EXPECT_TRUE(markedEdge(s, x, d, 4));
  // Through an existing node: the node becomes a segment end.
  int32_t e = 0, f = 0;
  EXPECT_EQ(TIN_AddLine(s, {0.5, 3.3, 0}, {3.5, 3.3, 0}, soft, &e, &f), 1);
  EXPECT_EQ(checkTopology(s), "");
  // Ends on one node.
  EXPECT_EQ(TIN_AddLineNodes(s, soft, 8, 8), 1);
  // Hull codes by line code for a line along the hull.
  struct Code {
    int32_t code, marker;
  } codes[] = {{2, kTinSoftHull}, {128, kTinHardHull}, {5, 0}};
  for (const Code& k : codes) {
    Mesh h = gridMesh(3);
    h.s.constrained = 1;
    TinLineDescriptor dsc{k.code, 0, k.code >= 127 ? 1 : 0};
    EXPECT_EQ(TIN_AddLineNodes(h.get(), dsc, 1, 2), 1);
    int32_t found = 0;
    for (int32_t t = 1; t <= h.s.triangleCount; ++t) {
      Tri n = nodesOf(h.get(), t), r = refsOf(h.get(), t);
      for (int32_t q = 1; q <= 3; ++q)
        if ((n[(q + 1) % 3] == 1 && n[q - 1] == 2) || (n[(q + 1) % 3] == 2 && n[q - 1] == 1))
          found = r[q - 1], q = 4;
    }
    EXPECT_EQ(found, k.marker) << k.code;
  }
}

TEST(TinLine, ConformingLinesEndDelaunayAndAwkwardLinesEndCleanly) {
  for (int32_t mode : {0, 1}) {
    TempDir tmp;
    TinState* s = squareTin(tmp.file("m"), 1);
    ASSERT_TRUE(s);
    s->constrained = mode;
    std::mt19937_64 rng(3 + mode);
    std::uniform_real_distribution<double> ux(0.0, 10.5), uy(0.0, 10.0);
    for (int32_t i = 0; i < 200; ++i) TIN_AddPoint(s, {ux(rng), uy(rng), 1});
    // Random lines, then a line along the hull, one collinear with an earlier line, one
    // touching it at its end and one nearly parallel to it.
    std::vector<std::array<double, 4>> lines;
    for (int32_t i = 0; i < 25; ++i) lines.push_back({ux(rng), uy(rng), ux(rng), uy(rng)});
    lines.push_back({0, 0, 0, 10});
    lines.push_back({1, 1, 9, 9});
    lines.push_back({3, 3, 7, 7});
    lines.push_back({9, 9, 10, 2});
    lines.push_back({1, 1.0001, 9, 9.0002});
    int32_t done = 0;
    for (const auto& l : lines) {
      int32_t a = 0, b = 0;
      TinLineDescriptor d{1, 0, (done % 2) ? 1 : 0};
      done += TIN_AddLine(s, {l[0], l[1], 2}, {l[2], l[3], 3}, d, &a, &b);
      ASSERT_EQ(checkTopology(s), "") << mode << " line " << done;
    }
    EXPECT_GE(done, 25) << mode;  // a clean failure is allowed for the awkward ones
    if (mode == 0) EXPECT_EQ(illegalEdges(s), 0);
    else EXPECT_EQ(illegalUnmarked(s), 0);
    int32_t marked = 0;
    for (int32_t t = 1; t <= s->triangleCount; ++t)
      for (int32_t r : refsOf(s, t)) marked += r < 0;
    EXPECT_GT(marked, 50);
    TIN_CloseTin(s);
  }
}

TEST(TinLine, ConstantZAndTheZOfACrossing) {
  Mesh m = gridMesh(6);
  TinState* s = m.get();
  s->constrained = 1;
  // Flag 8: the line through the nodes of row 2 gives them the z of its start.
  TinLineDescriptor flat{1, 0, 1 | 8};
  int32_t a = 0, b = 0;
  EXPECT_EQ(TIN_AddLine(s, {0.5, 2.2, 7}, {4.5, 2.2, 7}, flat, &a, &b), 1);
  for (int32_t node : {14, 15, 16, 17}) {
    float z = 0;
    TIN_ReadZ(s, node, &z);
    EXPECT_EQ(z, 7.0f) << node;
  }
  EXPECT_TRUE(markedEdge(s, 15, 16, 3));
  // A hard line with z across the (hard) row line: the crossing takes the line's z.
  TinLineDescriptor hard{1, 0, 1};
  int32_t c = 0, d = 0;
  EXPECT_EQ(TIN_AddLine(s, {2.5, 0.5, 1}, {2.5, 4.5, 5}, hard, &c, &d), 1);
  EXPECT_EQ(checkTopology(s), "");
  int32_t x = s->nodeCount;  // the crossing, inserted last
  TinPoint p;
  TIN_ReadNode(s, x, &p);
  EXPECT_NEAR(p.x, 2.5, 1e-9);
  EXPECT_NEAR(p.y, 2.2, 1e-9);
  float z = 0;
  TIN_ReadZ(s, x, &z);
  EXPECT_NEAR(z, 1 + (2.2 - 0.5) / 4.0 * 4, 1e-4);
  // A soft line without z (flag 1 clear) across it: interpolated on the crossed hard edge.
  TinLineDescriptor soft{1, 0, 0};
  int32_t e = 0, f = 0;
  EXPECT_EQ(TIN_AddLine(s, {1.5, 1.5, kTinNoDataZ}, {3.5, 3.0, kTinNoDataZ}, soft, &e, &f), 1);
  EXPECT_EQ(checkTopology(s), "");
  EXPECT_EQ(illegalUnmarked(s), 0);
}

TEST(TinLine, AConformingLineAddsItsFirstPointAtThreeQuartersForALateCircleExit) {
  Mesh m = square();  // node 1 (0,0) to node 3 (10,10) crosses the diagonal 2-4
  TinState* s = m.get();
  s->constrained = 0;
  TinLineDescriptor hard{1, 0, 1};
  EXPECT_EQ(TIN_AddLineNodes(s, hard, 1, 3), 1);
  ASSERT_GE(s->nodeCount, 5);
  TinPoint p;
  TIN_ReadNode(s, 5, &p);
  EXPECT_NEAR(p.x, 7.5, 1e-9);  // the circle of 1, 2, 4 is left at node 3: 0.9 -> 0.75
  EXPECT_NEAR(p.y, 7.5, 1e-9);
  float z = 0;
  TIN_ReadZ(s, 5, &z);
  EXPECT_NEAR(z, 1 + 0.75 * (3 - 1), 1e-5);  // the line's z
  EXPECT_EQ(checkTopology(s), "");
  EXPECT_EQ(illegalEdges(s), 0);
  EXPECT_TRUE(markedEdge(s, 1, 5, 3) || s->nodeCount > 5);
}

namespace {
// The square of side 10 at (x0, y0) as a TIN in memory, with a battery of 100.
TinState* squareAt(const std::string& name, double x0, double y0) {
  TinOption scratch[] = {{0, 0}, {1, 0}};
  TinState* s = TIN_OpenTin(name.c_str(), scratch, 2);
  if (!s) return nullptr;
  tinWriteStartSquare(s, x0, y0, x0 + 10, y0 + 10, {1, 2, 3, 4});
  s->batterySize = 100;
  TIN_CreateBattery(s);
  TIN_SeedBattery(s);
  return s;
}
// "same N" when scipy's Delaunay triangulation of the TIN's nodes has the TIN's triangles;
// empty when python3 or scipy is missing. The nodes are given relative to node 1 (exactly, for
// nodes this close): qhull loses its precision on map coordinates far from the origin.
std::string scipyVerdict(TinState* s, const std::string& list) {
  writeTinList(s, list);
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3 " : "python3 ";
  std::string cmd = std::string(python) + GAV_SOURCE_DIR + "/tests/tin/delaunay_check.py '" + list + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char buf[256] = {0};
  std::string out = std::fgets(buf, sizeof buf, p) ? buf : "";
  int rc = pclose(p);
  return rc != 0 ? "" : out;
}
}  // namespace

// Map coordinates far from the origin, points inside and around the first hull, points given
// twice, points on a grid (four on a circle) and points packed tightly: the TIN stays sound
// and, for points in general position, equals scipy's triangulation.
TEST(TinInsert, UnusualPointSetsStaySound) {
  TempDir tmp;
  struct Case {
    const char* what;
    double x0, y0;
    std::function<std::vector<TinLinePoint>(std::mt19937_64&, double, double)> points;
    bool general;  // general position: the Delaunay triangulation is unique
  };
  auto randomAround = [](std::mt19937_64& rng, double x0, double y0) {
    std::uniform_real_distribution<double> u(-10.0, 20.0);
    std::vector<TinLinePoint> v;
    for (int i = 0; i < 2000; ++i) v.push_back({x0 + u(rng), y0 + u(rng), float(i % 17)});
    return v;
  };
  auto twice = [](std::mt19937_64& rng, double x0, double y0) {
    std::uniform_real_distribution<double> u(0.5, 9.5);
    std::vector<TinLinePoint> v;
    for (int i = 0; i < 400; ++i) v.push_back({x0 + u(rng), y0 + u(rng), 5});
    std::vector<TinLinePoint> w = v;
    w.insert(w.end(), v.begin(), v.end());
    return w;
  };
  auto grid = [](std::mt19937_64&, double x0, double y0) {
    std::vector<TinLinePoint> v;
    for (int j = 0; j <= 20; ++j)
      for (int i = 0; i <= 20; ++i) v.push_back({x0 + i * 0.5, y0 + j * 0.5, float(i + j)});
    return v;
  };
  auto packed = [](std::mt19937_64& rng, double x0, double y0) {
    std::uniform_real_distribution<double> u(-1e-5, 1e-5);
    std::vector<TinLinePoint> v;
    for (int i = 0; i < 300; ++i) v.push_back({x0 + 5 + u(rng), y0 + 5 + u(rng), 1});
    return v;
  };
  std::vector<Case> cases = {
      {"random around, near origin", 0, 0, randomAround, true},
      {"random around, map coordinates", 512345.0, 4321987.0, randomAround, true},
      {"each point twice", 0, 0, twice, true},
      {"grid", 0, 0, grid, false},
      {"packed", 0, 0, packed, false},
      {"packed, map coordinates", 512345.0, 4321987.0, packed, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    TinState* s = squareAt(tmp.file("mem" + std::to_string(n++)), c.x0, c.y0);
    ASSERT_TRUE(s) << c.what;
    std::mt19937_64 rng(5);
    std::vector<TinLinePoint> pts = c.points(rng, c.x0, c.y0);
    std::set<std::pair<double, double>> distinct;
    distinct.insert({c.x0, c.y0}), distinct.insert({c.x0, c.y0 + 10});
    distinct.insert({c.x0 + 10, c.y0 + 10}), distinct.insert({c.x0 + 10, c.y0});
    for (const TinLinePoint& p : pts) {
      int32_t node = TIN_AddPoint(s, p);
      ASSERT_GT(node, 0) << c.what;
      TinPoint q;
      TIN_ReadNode(s, node, &q);
      EXPECT_LE(std::hypot(q.x - p.x, q.y - p.y), 1e-5) << c.what;
      distinct.insert({p.x, p.y});
    }
    if (c.general) {
      EXPECT_EQ(s->nodeCount, int32_t(distinct.size())) << c.what;
    }
    EXPECT_EQ(checkTopology(s), "") << c.what;
    EXPECT_EQ(illegalEdges(s), 0) << c.what;
    if (c.general) {
      std::string verdict = scipyVerdict(s, tmp.file("tri.txt"));
      if (!verdict.empty()) {
        EXPECT_EQ(verdict, "same " + std::to_string(s->triangleCount) + "\n") << c.what;
      }
    }
    TIN_CloseTin(s);
  }
}

// A saved data set whose files are cut short or spoilt either fails to open or opens to a TIN
// whose points are located without a crash.
TEST(TinInsert, DamagedSavedFilesFailOrStaySafe) {
  TempDir tmp;
  TinState* s = squareAt(tmp.file("mem"), 0, 0);
  ASSERT_TRUE(s);
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(-2.0, 12.0);
  for (int i = 0; i < 60; ++i) ASSERT_GT(TIN_AddPoint(s, {u(rng), u(rng), float(i)}), 0);
  std::string dir = tmp.file("saved");
  ASSERT_EQ(TIN_WriteTin(s, dir.c_str(), nullptr, 0), 0);
  TIN_CloseTin(s);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().string());
  ASSERT_GE(files.size(), 4u);
  auto probe = [&](const std::string& what) {
    TinState* o = TIN_OpenTin(dir.c_str(), nullptr, 0);
    if (!o) return;
    // A spoilt coordinate may turn a triangle inside out: that ends the command at fatal
    // severity, with its message, which is the designed way out.
    int ended = 0;
    try {
      for (int k = 0; k < 40; ++k) {
        TinCursor* c = TIN_Locate(o, TinPoint{u(rng), u(rng)});
        if (c && c->triangle > 0) (void)TIN_CursorPlaneZ(c);
      }
    } catch (const ProcessEnd& e) {
      ended = e.code;
    }
    EXPECT_TRUE(ended == 0 || ended == 1) << what << " ended " << ended;
    TIN_CloseTin(o);
  };
  for (const std::string& f : files) {
    std::string whole = fileBytes(f);
    std::vector<std::size_t> cuts = {0, 1, 4, whole.size() / 2, whole.size() - 1};
    for (std::size_t len : cuts) {
      if (len >= whole.size()) continue;
      std::ofstream(f, std::ios::binary | std::ios::trunc) << whole.substr(0, len);
      probe(f + " cut");
    }
    for (std::size_t at = 0; at < std::min<std::size_t>(whole.size(), 96); at += 3) {
      std::string spoilt = whole;
      spoilt[at] = char(0x7f);
      std::ofstream(f, std::ios::binary | std::ios::trunc) << spoilt;
      probe(f + " spoilt");
    }
    std::ofstream(f, std::ios::binary | std::ios::trunc) << whole;
  }
}

namespace {
// The triangle counts of the TIN's nodes: scipy's triangulation (-1 when it leaves a point out)
// and that of any triangulation of exactly these points (rational arithmetic); both -1 when
// python3 or scipy is missing.
struct Counts {
  int32_t scipy = -1, exact = -1;
};
Counts scipyTriangles(TinState* s, const std::string& list) {
  {
    std::ofstream f(list);
    f.precision(17);
    for (int32_t v = 1; v <= s->nodeCount; ++v) {
      TinPoint p;
      TIN_ReadNode(s, v, &p);
      f << p.x << " " << p.y << "\n";
    }
  }
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3 " : "python3 ";
  std::string cmd = std::string(python) + GAV_SOURCE_DIR + "/tests/tin/scipy_count.py '" + list + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  char buf[256] = {0};
  std::string out = std::fgets(buf, sizeof buf, p) ? buf : "";
  Counts c;
  int32_t unused = -1;
  if (pclose(p) != 0 ||
      std::sscanf(out.c_str(), "triangles %d unused %d exact %d", &c.scipy, &unused, &c.exact) != 3)
    return {};
  if (unused != 0) c.scipy = -1;
  return c;
}
// Triangles whose exact orientation is not clockwise (zero area included).
int32_t flatTriangles(TinState* s) {
  int32_t bad = 0;
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    Tri n = nodesOf(s, t);
    TinPoint p[3];
    for (int32_t i = 0; i < 3; ++i) TIN_ReadNode(s, n[i], &p[i]);
    if (!(tinOrient(p[0], p[2], p[1]) > 0)) ++bad;
  }
  return bad;
}
}  // namespace

// Points on two lines of non-integer slope (most outside the first hull, so that fans are built
// against nearly collinear hull edges), on one line, given many times and on a grid: every
// distinct point becomes a node of its own, no triangle is flat, the TIN is Delaunay and it has
// as many triangles as any triangulation of exactly these points, and as scipy's where Qhull
// keeps them all. Points 1e-9 apart in a TIN of unit-sized
// triangles lie within the walk's snap to a node (a weight below 1e-6): they become that node,
// never one farther away, and the nodes kept make a sound TIN with scipy's count.
TEST(TinInsert, DegeneratePointSetsKeepEveryPointAndMatchScipysCount) {
  TempDir tmp;
  using Points = std::vector<TinLinePoint>;
  // Two lines that cross, points drawn in x over both sides of the crossing: the hull is four
  // points, and scipy's triangulation is the exact one.
  auto crossingLines = [](int n) {
    std::mt19937_64 rng(10);
    std::uniform_real_distribution<double> u(-500.0, 500.0);
    Points v;
    for (int i = 0; i < n; ++i) {
      double x = u(rng);
      v.push_back(i % 2 ? TinLinePoint{x, 1.3 * x + 11.3, 1} : TinLinePoint{x, 0.7 * x + 3.7, 2});
    }
    return v;
  };
  // The points of one line, then those of the other (or alternating), at whole x drawn over a
  // range that grows with the count: the lines are the hull's long sides, so that points fall on
  // collinear hull chains and walks cross thin triangles of three nodes of one line, whose
  // rounded determinants are noise. Rounded to doubles, the points of a line are not collinear,
  // so the exact triangulation has thin triangles along the hull that Qhull merges away:
  // scipy's count is lower than the exact one here.
  auto hullLines = [](int n, bool alternate) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> u(0, n / 2);
    Points v;
    for (int i = 0; i < n; ++i) {
      double x = u(rng);
      bool second = alternate ? i % 2 : i >= n / 2;
      v.push_back(second ? TinLinePoint{x, 1.3 * x + 11.3, 1} : TinLinePoint{x, 0.7 * x + 3.7, 2});
    }
    return v;
  };
  auto oneLine = [] {
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> u(-300.0, 300.0);
    Points v;
    for (int i = 0; i < 1000; ++i) {
      double x = u(rng);
      v.push_back({x, 0.7 * x + 3.1, 0});
    }
    return v;
  };
  auto duplicates = [] {
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> u(-20.0, 30.0);
    Points d, v;
    for (int i = 0; i < 200; ++i) d.push_back({u(rng), u(rng), float(i)});
    for (int k = 0; k < 6; ++k) v.insert(v.end(), d.begin(), d.end());
    std::shuffle(v.begin(), v.end(), rng);
    return v;
  };
  auto grid = [] {
    Points v;
    for (int j = 0; j < 31; ++j)
      for (int i = 0; i < 31; ++i) v.push_back({-5 + 0.7 * i, -5 + 0.7 * j, 0});
    std::mt19937_64 rng(14);
    std::shuffle(v.begin(), v.end(), rng);
    return v;
  };
  auto close = [] {
    std::mt19937_64 rng(15);
    std::uniform_int_distribution<int> k(0, 40);
    Points v;
    for (int i = 0; i < 400; ++i) v.push_back({5 + k(rng) * 1e-9, 5 + k(rng) * 1e-9, 0});
    for (int i = 0; i < 100; ++i) v.push_back({3 + i * 1e-9, 3 + i * 0.7e-9, 0});
    return v;
  };
  struct Case {
    std::string what;
    Points points;
    double snap = 0;  // the farthest a point may lie from the node it becomes (1e-6 of the
                      // start square's triangles)
    bool scipyAgrees = true;  // else the count is the exact one alone
  };
  std::vector<Case> cases;
  for (int n : {100, 300, 1000, 3000}) {
    cases.push_back({"two crossing lines, " + std::to_string(n), crossingLines(n)});
    for (bool alternate : {false, true})
      cases.push_back({"two lines along the hull, " + std::to_string(n) + (alternate ? " alternating" : ""),
                       hullLines(n, alternate), 0, false});
  }
  cases.push_back({"one line", oneLine()});
  cases.push_back({"each point six times", duplicates()});
  cases.push_back({"grid", grid()});
  cases.push_back({"1e-9 apart", close(), 1e-5});
  int n = 0;
  for (const Case& c : cases) {
    TinState* s = squareAt(tmp.file("deg" + std::to_string(n++)), 0, 0);
    ASSERT_TRUE(s) << c.what;
    std::set<std::pair<double, double>> distinct = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (const TinLinePoint& p : c.points) {
      int32_t node = TIN_AddPoint(s, p);
      ASSERT_GT(node, 0) << c.what;
      TinPoint q;
      TIN_ReadNode(s, node, &q);
      EXPECT_LE(std::hypot(q.x - p.x, q.y - p.y), c.snap)
          << c.what << ": (" << p.x << ", " << p.y << ") merged into node " << node;
      distinct.insert({p.x, p.y});
    }
    if (c.snap == 0) {
      EXPECT_EQ(s->nodeCount, int32_t(distinct.size())) << c.what;
    }
    EXPECT_EQ(flatTriangles(s), 0) << c.what;
    EXPECT_EQ(checkTopology(s), "") << c.what;
    EXPECT_EQ(illegalEdges(s), 0) << c.what;
    Counts theirs = scipyTriangles(s, tmp.file("pts.txt"));
    if (theirs.exact != -1) {
      EXPECT_EQ(s->triangleCount, theirs.exact) << c.what;
      if (c.scipyAgrees) {
        EXPECT_EQ(s->triangleCount, theirs.scipy) << c.what;
      }
    }
    TIN_CloseTin(s);
  }
}

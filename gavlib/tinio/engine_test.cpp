// The engine entries on the current TIN and the hull tracing.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gavlib/tinio/tinengine.h"
#include "gavlib/tinio/tinentries.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {
using Tri = std::array<int32_t, 3>;

class TinEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    int32_t st = 0;
    ScratchTin(0, handle, st);
    ASSERT_EQ(st, 0);
    SetTin(handle);
  }
  void TearDown() override {
    EndTin(0);
    gvResetProcessState();
  }
  // Writes nodes (z 1, 2, ...) and clockwise triangles through the entries, references from
  // the shared node pairs.
  void mesh(const std::vector<TinPoint>& nodes, const std::vector<Tri>& tri) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      int32_t n = int32_t(i + 1);
      WriteTinPoint(nodes[i].x, nodes[i].y, n);
      WriteTinZ(float(n), n);
    }
    std::map<std::pair<int32_t, int32_t>, int32_t> edge;
    for (std::size_t t = 0; t < tri.size(); ++t)
      for (int32_t k = 1; k <= 3; ++k)
        edge[{tri[t][(k + 1) % 3], tri[t][k - 1]}] = int32_t(3 * t + k);
    for (std::size_t t = 0; t < tri.size(); ++t) {
      int32_t r[3];
      for (int32_t k = 1; k <= 3; ++k) {
        auto it = edge.find({tri[t][k - 1], tri[t][(k + 1) % 3]});
        r[k - 1] = it == edge.end() ? 0 : it->second;
      }
      WriteTinNodes(tri[t].data(), int32_t(t + 1));
      WriteTinEdges(r, int32_t(t + 1));
    }
    TinState* s = CurrentTin();
    s->nodeCount = s->dataNodeCount = int32_t(nodes.size());
    s->triangleCount = s->dataTriangleCount = int32_t(tri.size());
    s->extent[0] = s->extent[1] = 1e300;
    s->extent[2] = s->extent[3] = -1e300;
    for (const TinPoint& p : nodes) {
      s->extent[0] = std::min(s->extent[0], p.x), s->extent[1] = std::min(s->extent[1], p.y);
      s->extent[2] = std::max(s->extent[2], p.x), s->extent[3] = std::max(s->extent[3], p.y);
    }
    RefreshTin();
  }
  // A grid of 4 x 4 nodes (node j*4+i+1 at (i, j)); cell (i, j) holds triangles
  // 2(3j+i)+1 and 2(3j+i)+2.
  void grid() {
    std::vector<TinPoint> n;
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t i = 0; i < 4; ++i) n.push_back({double(i), double(j)});
    auto id = [](int32_t i, int32_t j) { return j * 4 + i + 1; };
    std::vector<Tri> t;
    for (int32_t j = 0; j < 3; ++j)
      for (int32_t i = 0; i < 3; ++i) {
        t.push_back({id(i, j), id(i, j + 1), id(i + 1, j)});
        t.push_back({id(i, j + 1), id(i + 1, j + 1), id(i + 1, j)});
      }
    mesh(n, t);
  }
  std::vector<int32_t> hullWords() {
    std::vector<int32_t> w;
    for (int32_t i = 1; i <= CurrentTin()->boundaryRecordCount; ++i) w.push_back(ReadTinHull(i));
    return w;
  }
  int32_t handle = 0;
};
}  // namespace

TEST_F(TinEngine, LineFlagsAndReferenceDecoding) {
  struct Case {
    int32_t code, zFlag, flags;
  } cases[] = {{0, 0, 4},   {1, 1, 2},       {2, 0, 4 | 16},     {3, 1, 2 | 4 | 32}, {4, 0, 8},
               {127, 0, 1}, {128, 0, 1 | 4 | 16}, {129, 0, 1 | 4 | 32}, {130, 0, 1 | 8},
               {131, 1, 1 | 2 | 8}, {5, 0, 0},  {200, 1, 2}};
  for (const Case& c : cases) EXPECT_EQ(TinLineFlags(c.code, c.zFlag), c.flags) << c.code;
  EXPECT_EQ(TinEdgeNumber(1, 3), 3);
  struct Ref {
    int32_t ref, t, e;
  } refs[] = {{4, 2, 1},          {0, 0, 3},          {kTinSoftHull, 0, 3}, {kTinSoftHull1, 0, 0},
              {kTinHardHull, 0, 0}, {kTinHardHull1, 0, 0}, {-3, 1, 3},       {-kTinSoftBase - 7, 3, 1}};
  for (const Ref& r : refs) {
    int32_t t = -1, e = -1;
    TinEdgeDecode(r.ref, t, e);
    EXPECT_EQ(t, r.t) << r.ref;
    EXPECT_EQ(e, r.e) << r.ref;
  }
  EXPECT_EQ(TinPlainRef(kTinSoftHull1), 0);
  EXPECT_EQ(TinPlainRef(kTinHardHull1), kTinHardHull);
  EXPECT_EQ(TinPlainRef(-kTinSoftBase - 7), 7);
  EXPECT_EQ(TinPlainRef(-7), -7);
  EXPECT_EQ(TinNeighborBelow(5, 7), 1);  // reference 7 names triangle 3
  EXPECT_EQ(TinNeighborBelow(3, 7), 0);
  EXPECT_EQ(TinNeighborBelow(5, kTinHardHull), 0);
}

TEST_F(TinEngine, ZWalksPointsAndNeighboursThroughTheEntries) {
  mesh({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{1, 2, 4}, {2, 3, 4}});
  float z = 0;
  TinZ(2, 3, z);
  EXPECT_FLOAT_EQ(z, 1.9f);
  int32_t t = 0, n = 0, e = 0;
  EXPECT_EQ(LocateTin(2, 3, t, n, e), 0);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(LocateTin(-5, 3, t, n, e), 2);  // outside, through edge 2 of triangle 1
  EXPECT_EQ(t, -1);
  EXPECT_EQ(OutsideTin(), 1);
  // Beside a node without z: TinZ runs the edge traces, WalkTinZ gives the plane value.
  WriteTinZ(kTinNoDataZ, 1);
  RefreshTin();
  TinZ(3, 7, z);
  EXPECT_NEAR(z, 0.7 * 2 + 0.3 * 4, 1e-5);
  WalkTinZ(0, 3, 7, z);
  EXPECT_EQ(z, kTinNoDataZ);
  WriteTinZ(1.0f, 1);
  RefreshTin();
  WalkTinZ(2, 2, 3, z);  // a start triangle other than the located one
  EXPECT_FLOAT_EQ(z, 1.9f);
  int32_t node = 0;
  EXPECT_EQ(AddTinPoint(6, 2, 5.0f, node), 5);
  EXPECT_EQ(node, 5);
  EXPECT_EQ(CurrentTin()->triangleCount, 4);
  int32_t n1 = 0, n2 = 0;
  ConstrainTin();
  EXPECT_EQ(AddTinLine(1, 1, 1.0f, 9, 8, 2.0f, 128, 0, n1, n2), 1);
  EXPECT_EQ(n1, 7);
  EXPECT_EQ(n2, 6);
  EXPECT_EQ(AddTinLineNodes(n1, 3, 1, 0), 1);
  int32_t tn = 0, en = 0;
  TinNeighbor(1, 3, tn, en);
  EXPECT_GT(tn, 0);
  MaskTin(tn);
  EXPECT_EQ(MaskedTin(tn), 1);
  EXPECT_EQ(HasTinMask(), 1);
  TinDataNeighbor(1, 3, tn, en);
  EXPECT_EQ(tn, 0);
  UnmaskTin();
  EXPECT_EQ(HasTinMask(), 0);
  int32_t count = 0;
  TraceTinSegment(2, 3, 20, 3, count);
  EXPECT_LT(count, 0);
  double x, y;
  while (NextTinCrossing(x, y, z) > 0) {
  }
  EXPECT_EQ(TinTraceCount(), 0);
  EndTinTrace();
  TinSpare01();
  int32_t a = 0, b = 0, c = 0, d = 0, f = 0;
  TinSpare19(a, b, c);
  TinSpare40(a, b, c, d, f);
}

TEST_F(TinEngine, HullOfOneTriangleAndTheCapacity) {
  mesh({{0, 0}, {0, 10}, {10, 0}}, {{1, 2, 3}});
  std::vector<double> pts(6);
  int32_t count = 0;
  TINHUL(pts, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(CurrentTin()->hullNodeCount, 3);
  std::vector<double> small(4);
  TINHUL(small, count);
  EXPECT_EQ(count, 2);  // stopped with the message when the third point does not fit
  TINBND();
  EXPECT_EQ(CurrentTin()->boundaryRecordCount, 3);
  EXPECT_EQ(CurrentTin()->hullNodeCount, 3);
}

TEST_F(TinEngine, BoundaryRingsAroundMaskedAreas) {
  grid();
  TINBND();
  TinState* s = CurrentTin();
  EXPECT_EQ(s->hullNodeCount, 12);
  EXPECT_EQ(s->boundaryRecordCount, 12);  // no mask: the outer hull only
  std::vector<int32_t> w = hullWords();
  std::vector<double> pts(2 * 12);
  int32_t count = 0;
  TINHUL(pts, count);
  ASSERT_EQ(count, 12);
  for (int32_t i = 0; i < 12; ++i) {  // the same nodes in the same order
    double x, y;
    ReadTinPoint(x, y, w[i]);
    EXPECT_EQ(x, pts[2 * i]);
    EXPECT_EQ(y, pts[2 * i + 1]);
  }
  // One masked triangle in the middle cell: a ring of its three nodes after -1.
  MaskTin(9);
  TINBND();
  EXPECT_EQ(s->boundaryRecordCount, 16);
  w = hullWords();
  EXPECT_EQ(w[12], -1);
  std::set<int32_t> ring(w.begin() + 13, w.end());
  EXPECT_EQ(ring, (std::set<int32_t>{6, 7, 10}));
}

TEST_F(TinEngine, AMaskedBandAlongTheHullWritesItsHullNodesTwice) {
  grid();
  for (int32_t t = 1; t <= 6; ++t) MaskTin(t);  // the bottom row of cells
  TINBND();
  TinState* s = CurrentTin();
  EXPECT_EQ(s->hullNodeCount, 12);
  EXPECT_EQ(s->boundaryRecordCount, 12 + 1 + 10);
  std::vector<int32_t> w = hullWords();
  EXPECT_EQ(w[12], -1);
  std::set<int32_t> inner(w.begin() + 13, w.end());
  EXPECT_EQ(inner.size(), 10u);
  EXPECT_TRUE(inner.count(16));  // the corner (3, 3) is on both rings
  EXPECT_FALSE(inner.count(1));  // the masked corner (0, 0) is on the outer ring only
}

// The cursor of the last location answers OutsideTin, HullEdgeTin and CursorTin after
// searches in many other cells.
TEST_F(TinEngine, TheLastLocationStaysForTheQueriesAfterIt) {
  grid();
  BatteryTin(400);
  int32_t t = 0, n = 0, e = 0;
  const int32_t hull = LocateTin(-0.5, 1.5, t, n, e);  // outside, beyond the battery's grid
  ASSERT_NE(hull, 0);
  ASSERT_EQ(OutsideTin(), 1);
  int32_t tri = 0, node = -1;
  double z[3] = {0, 0, 0};
  CursorTin(tri, node, z[0], z[1], z[2]);
  TinState* s = CurrentTin();
  for (int32_t i = 0; i < 60; ++i) TIN_Locate(s, {0.05 * i, 2.9 - 0.04 * i});
  EXPECT_EQ(OutsideTin(), 1);
  EXPECT_EQ(HullEdgeTin(), hull);
  int32_t tri2 = 0, node2 = -1;
  double z2[3] = {0, 0, 0};
  CursorTin(tri2, node2, z2[0], z2[1], z2[2]);
  EXPECT_EQ(tri2, tri);
  EXPECT_EQ(node2, node);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(z2[k], z[k]);
}

// SaveCurrentTin writes the current TIN; after the hull trace alone (a hull node count but no
// boundary list) the saved data set opens again with the same records and counts.
TEST_F(TinEngine, ACurrentTinSavedAfterTheHullTraceAloneReopensEqual) {
  grid();
  std::vector<double> pts(2 * 12);
  int32_t count = 0;
  TINHUL(pts, count);
  ASSERT_EQ(count, 12);
  TinState* s = CurrentTin();
  ASSERT_EQ(s->boundaryRecordCount, 0);
  TempDir tmp;
  std::string dir = tmp.file("traced");
  int32_t st = -1;
  SaveCurrentTin(Field::of(dir), st);
  ASSERT_EQ(st, 0);
  int32_t h = 0;
  OpenTin(Field::of(dir), 0, h, st);
  ASSERT_EQ(st, 0);
  TinState* o = tinOfHandle(h);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->nodeCount, s->nodeCount);
  EXPECT_EQ(o->triangleCount, s->triangleCount);
  EXPECT_EQ(o->hullNodeCount, 12);
  EXPECT_EQ(o->boundaryRecordCount, 0);
  for (int32_t n = 1; n <= s->nodeCount; ++n) {
    TinPoint a, b;
    float za = 0, zb = 0;
    TIN_ReadNode(s, n, &a), TIN_ReadNode(o, n, &b);
    TIN_ReadZ(s, n, &za), TIN_ReadZ(o, n, &zb);
    EXPECT_TRUE(a.x == b.x && a.y == b.y && za == zb) << n;
  }
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    Tri na, nb, ra, rb;
    TIN_ReadTriangleNodes(s, t, na.data()), TIN_ReadTriangleNodes(o, t, nb.data());
    TIN_ReadTriangleEdges(s, t, ra.data()), TIN_ReadTriangleEdges(o, t, rb.data());
    EXPECT_EQ(na, nb) << t;
    EXPECT_EQ(ra, rb) << t;
  }
}

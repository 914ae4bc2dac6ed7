// The walking cursor on the builder's grid TINs and on contradictory scratch TINs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "tests/support/gavtest.h"
#include "tests/tin/tinbuild.h"

namespace {
int32_t nodeAt(const TinCursor* c, int32_t k) { return k == 1 ? c->node1 : k == 2 ? c->node2 : c->node3; }
double weightAt(const TinCursor* c, int32_t k) {
  return k == 1 ? c->weight1 : k == 2 ? c->weight2 : c->weight3;
}

class GridTin : public ::testing::Test {
 protected:
  void SetUp() override {
    buildTin(tmp.file("g"), tinGrid(3, 3));
    tin = std::make_unique<ChannelTin>(tmp.file("g"));
  }
  TinState* s() { return tin->get(); }
  TempDir tmp;
  std::unique_ptr<ChannelTin> tin;
};

// Grid nodes: 1 (0,0) 2 (1,0) 3 (2,0) / 4 (0,1) 5 (1,1) 6 (2,1) / 7 (0,2) 8 (1,2) 9 (2,2);
// triangles 1 (1,4,2), 2 (4,5,2), 3 (2,5,3), 4 (5,6,3), 5 (4,7,5), 6 (7,8,5), 7 (5,8,6), 8 (8,9,6).
}  // namespace

TEST_F(GridTin, TargetsAndWhatTheWalkGives) {
  struct Case {
    const char* what;
    TinPoint target;
    int32_t triangle;  // 0: any
    int32_t onEdge, hullEdge, node;  // node: the grid node the walk snapped to, 0 none
    uint8_t outside;
    TinPoint movedTo;
  } cases[] = {
      {"on a node", {1, 1}, 0, 0, 0, 5, 0, {1, 1}},
      {"inside", {0.7, 0.6}, 2, 0, 0, 0, 0, {0.7, 0.6}},
      {"weight 1e-9 of node 4", {1 - 1e-9, 0.5 + 0.5e-9}, 2, 3, 0, 0, 0, {1 - 1e-9, 0.5 + 0.5e-9}},
      {"5e-7 from node 5 on an edge", {1, 1 - 5e-7}, 2, 0, 0, 5, 0, {1, 1}},
      {"5e-7 from node 2 on an edge", {1, 5e-7}, 2, 0, 0, 2, 0, {1, 0}},
      {"outside the hull", {-1, 0.5}, 1, 0, 2, 0, 1, {-1, 0.5}},
      {"just outside the hull", {-1e-9, 0.5}, 1, 2, 2, 0, 1, {-1e-9, 0.5}},
  };
  for (const auto& c : cases) {
    TinCursor* cur = TIN_NewCursor(s());
    int32_t status = TIN_MoveCursor(cur, c.target);
    EXPECT_EQ(status, 0) << c.what;
    if (c.triangle) {
      EXPECT_EQ(cur->triangle, c.triangle) << c.what;
    }
    EXPECT_EQ(cur->onEdge, c.onEdge) << c.what;
    EXPECT_EQ(cur->hullEdge, c.hullEdge) << c.what;
    EXPECT_EQ(cur->outside, c.outside) << c.what;
    if (c.node) {
      ASSERT_GT(cur->vertexHit, 0) << c.what;
      EXPECT_EQ(nodeAt(cur, cur->vertexHit), c.node) << c.what;
      EXPECT_EQ(weightAt(cur, cur->vertexHit), 1.0) << c.what;
      for (int k = 1; k <= 3; ++k)
        if (k != cur->vertexHit) {
          EXPECT_EQ(weightAt(cur, k), 0.0) << c.what;
        }
    } else {
      EXPECT_EQ(cur->vertexHit, 0) << c.what;
    }
    EXPECT_EQ(cur->target.x, c.movedTo.x) << c.what;
    EXPECT_EQ(cur->target.y, c.movedTo.y) << c.what;
    TIN_FreeCursor(cur);
  }
}

TEST_F(GridTin, OnANodeNoWeightIsComputed) {
  TinCursor* cur = TIN_NewCursor(s());
  TIN_MoveCursor(cur, {0.5, 0.5});  // into triangle 1
  ASSERT_EQ(cur->triangle, 1);
  cur->edge12 = cur->edge23 = cur->edge31 = {NAN, NAN};  // a weight computed now would be NaN
  TIN_MoveCursor(cur, {0, 1});
  EXPECT_EQ(cur->vertexHit, 2);
  EXPECT_EQ(cur->weight2, 1.0);
  EXPECT_EQ(cur->weight1, 0.0);
  TIN_FreeCursor(cur);
}

TEST_F(GridTin, AMaskedTriangleIsOutsideExceptWhereItTouchesData) {
  TIN_SetMask(s(), 2, 1);
  TinCursor* cur = TIN_NewCursor(s());
  TIN_MoveCursor(cur, {0.7, 0.7});
  EXPECT_EQ(cur->triangle, 2);
  EXPECT_EQ(cur->outside, 1);
  EXPECT_EQ(cur->masked, 1);
  TIN_MoveCursor(cur, {0.5, 0.5});  // on the edge shared with triangle 1
  EXPECT_EQ(cur->triangle, 2);
  EXPECT_EQ(cur->onEdge, 1);
  EXPECT_EQ(cur->outside, 0);
  TIN_MoveCursor(cur, {0.7, 0.7});
  TIN_MoveCursor(cur, {1, 1});  // node 5, which unmasked triangles touch
  EXPECT_EQ(cur->triangle, 2);
  EXPECT_EQ(cur->outside, 0);
  for (int32_t t : {3, 4, 5, 6, 7}) TIN_SetMask(s(), t, 1);  // every triangle around node 5
  TIN_MoveCursor(cur, {0.7, 0.7});
  TIN_MoveCursor(cur, {1, 1});
  EXPECT_EQ(cur->outside, 1);
  TIN_MoveCursor(cur, {0.9, 0.95});
  TIN_MoveCursor(cur, {0, 1});  // node 4, on the hull, touched by unmasked triangle 1
  EXPECT_EQ(cur->outside, 0);
  TIN_FreeCursor(cur);
}

namespace {
struct HookLog {
  int calls = 0;
  double first[3] = {-1, -1, -1};
};
HookLog hookLog;
int32_t logStep(TinCursor*, int32_t*, double w1, double w3, double w2, int32_t, int32_t) {
  if (hookLog.calls++ == 0) hookLog.first[0] = w1, hookLog.first[1] = w3, hookLog.first[2] = w2;
  return 0;
}
int32_t stopAtFirstCrossing(TinCursor*, int32_t* status, double, double, double, int32_t, int32_t) {
  ++hookLog.calls;
  *status = 0;
  return 0;
}
}  // namespace

TEST_F(GridTin, ANewCursorStartsAtTheCentroidOfTriangleOne) {
  TinCursor* cur = TIN_NewCursor(s());
  cur->stepHook = logStep;
  hookLog = {};
  // Straight up from (1/3, 1/3): triangle 1's diagonal (nodes 4 and 2) is met at (1/3, 2/3).
  TIN_MoveCursor(cur, {1.0 / 3, 1.9});
  EXPECT_GE(hookLog.calls, 2);
  EXPECT_NEAR(hookLog.first[0], 0.0, 1e-12);      // node 1
  EXPECT_NEAR(hookLog.first[1], 1.0 / 3, 1e-12);  // node 3 (grid node 2)
  EXPECT_NEAR(hookLog.first[2], 2.0 / 3, 1e-12);  // node 2 (grid node 4)
  EXPECT_EQ(cur->triangle, 6);
  // A hook that ends the walk at a crossing leaves the cursor before the next triangle.
  cur->stepHook = stopAtFirstCrossing;
  hookLog = {};
  TIN_MoveCursor(cur, {1.0 / 3, 0.1});
  EXPECT_EQ(hookLog.calls, 1);
  EXPECT_EQ(cur->triangle, 6);
  EXPECT_EQ(cur->nextTriangle, 5);
  cur->stepHook = nullptr;
  EXPECT_EQ(TIN_MoveCursor(cur, {1.0 / 3, 0.1}), 0);
  EXPECT_EQ(cur->triangle, 1);
  TIN_FreeCursor(cur);
}

TEST(TinCursor, PlaneZAtWeightOneIsTheNodesZ) {
  ScratchTin tin({{0, 0}, {0, 1}, {1, 0}}, {{1, 2, 3}}, {{0, 0, 0}});
  TinCursor* c = TIN_NewCursor(tin.get());
  c->weight1 = 1, c->weight2 = 0, c->weight3 = 0;
  c->z1 = 0.1f, c->z2 = 1e30f, c->z3 = -7.3f;
  EXPECT_EQ(TIN_CursorPlaneZ(c), 0.1f);
  EXPECT_EQ(c->zAtTarget, 0.1f);
  c->noDataVertex = 1;
  EXPECT_EQ(TIN_CursorPlaneZ(c), kTinNoDataZ);
  c->outside = 1;
  c->zAtTarget = 5;
  EXPECT_EQ(TIN_CursorPlaneZ(c), kTinNoDataZ);
  EXPECT_EQ(c->zAtTarget, 5.0f);  // left alone outside
  TIN_FreeCursor(c);
  // Through a walk: z = node number.
  TinCursor* l = TIN_Locate(tin.get(), {0.25, 0.25});
  EXPECT_FLOAT_EQ(TIN_CursorPlaneZ(l), 0.5f * 1 + 0.25f * 2 + 0.25f * 3);
}

TEST(TinCursor, BackStepsSettleOnTheEdgeOnTheThirdAndInAMaskedTriangleTheFourth) {
  // Two triangles on the same nodes whose third edges name each other: a target beyond that
  // edge sends the walk back and forth until the back-step check settles it.
  for (bool masked : {false, true}) {
    ScratchTin tin({{0, 0}, {0, 1}, {1, 0}}, {{1, 2, 3}, {1, 2, 3}}, {{0, 0, 6}, {0, 0, 3}});
    if (masked) TIN_SetMask(tin.get(), 2, 1);
    MessageCapture cap;
    TinCursor* c = TIN_NewCursor(tin.get());
    c->stepHook = logStep;
    hookLog = {};
    EXPECT_EQ(TIN_MoveCursor(c, {0.6, 0.6}), 0);
    EXPECT_EQ(hookLog.calls, masked ? 5 : 4);
    EXPECT_EQ(c->triangle, masked ? 1 : 2);
    EXPECT_EQ(c->onEdge, 3);
    EXPECT_EQ(c->nextTriangle, 0);
    EXPECT_TRUE(cap.has("False Edge1-Hit"));  // (0.6, 0.6) is not on the edge
    TIN_FreeCursor(c);
  }
}

TEST(TinCursor, ATriangleWithoutAreaIsFatalAndTheWalkGoesOn) {
  // Counter-clockwise: D = -1.
  ScratchTin tin({{0, 0}, {1, 0}, {0, 1}}, {{1, 2, 3}}, {{0, 0, 0}});
  MessageCapture cap;
  gvSetFatalReturns(true);
  TinCursor* c = TIN_Locate(tin.get(), {0.2, 0.2});
  gvSetFatalReturns(false);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].first, Severity::Fatal);
  EXPECT_EQ(cap.lines()[0].second, "Numerical problems with triangle 1 area:-1.000000000.");
  EXPECT_EQ(c->determinant, 1.0);
  EXPECT_EQ(c->triangle, 1);
  EXPECT_EQ(endCode([&] { TIN_RelocateCursor(tin.get()->traceCursor); }), -1);  // loaded: no report
  TinCursor* fresh = TIN_NewCursor(tin.get());
  EXPECT_GE(endCode([&] { TIN_MoveCursor(fresh, {0.2, 0.2}); }), 0);  // a fatal report ends
  TIN_FreeCursor(fresh);
}

TEST(TinCursor, RelocateTakesThePlaceOfTheLocatedCursor) {
  ScratchTin tin({{0, 0}, {0, 1}, {1, 0}}, {{1, 2, 3}}, {{0, 0, 0}});
  TinCursor* t = tin.get()->traceCursor;
  EXPECT_EQ(TIN_RelocateCursor(nullptr), -1);
  t->start = {0.1, 0.1};
  t->target = {5, 5};
  t->refresh = 1;
  EXPECT_EQ(TIN_RelocateCursor(t), 0);
  EXPECT_EQ(t->triangle, 1);
  EXPECT_EQ(t->refresh, 0);
  EXPECT_EQ(t->target.x, 5.0);  // its own target stays
  EXPECT_NEAR(t->posWeight1, 0.8, 1e-12);
}

TEST(TinCursor, TenThousandPointsLandInTheTriangleThatHoldsThem) {
  TempDir tmp;
  std::string dir = tmp.file("big");
  TinFixture fixture = tinGrid(100, 100);
  buildTin(dir, fixture);
  ChannelTin tin(dir);
  std::mt19937_64 rng(20261226);
  std::uniform_real_distribution<double> u(0.0, 99.0);
  std::vector<TinPoint> pts(10000);
  for (auto& p : pts) p = {u(rng), u(rng)};
  // Brute force: every triangle that holds the point (edges within 1e-9 count).
  auto holds = [&](int32_t t, TinPoint p) {
    const auto& n = fixture.triangles[t - 1];
    const auto &a = fixture.nodes[n[0] - 1], &b = fixture.nodes[n[1] - 1], &c = fixture.nodes[n[2] - 1];
    auto side = [](double ax, double ay, double bx, double by, double px, double py) {
      return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    // Clockwise: the point is right of (or on) every edge.
    return side(a.x, a.y, b.x, b.y, p.x, p.y) <= 1e-9 && side(b.x, b.y, c.x, c.y, p.x, p.y) <= 1e-9 &&
           side(c.x, c.y, a.x, a.y, p.x, p.y) <= 1e-9;
  };
  auto brute = [&](TinPoint p) {
    // Cells are unit squares: only the two triangles of the point's cell can hold it.
    int32_t i = std::min(static_cast<int32_t>(p.x), 98), j = std::min(static_cast<int32_t>(p.y), 98);
    int32_t first = 2 * (j * 99 + i) + 1;
    std::vector<int32_t> found;
    for (int32_t t = first; t <= first + 1; ++t)
      if (holds(t, p)) found.push_back(t);
    return found;
  };
  // The cell shortcut above is itself checked against a full search on a few points.
  for (int k = 0; k < 20; ++k) {
    std::vector<int32_t> all;
    for (int32_t t = 1; t <= static_cast<int32_t>(fixture.triangles.size()); ++t)
      if (holds(t, pts[k])) all.push_back(t);
    ASSERT_EQ(all, brute(pts[k]));
  }
  for (int32_t battery : {1, 100}) {
    if (battery > 1) {
      tin->batterySize = battery;
      ASSERT_EQ(TIN_CreateBattery(tin.get()), 0);
      ASSERT_EQ(TIN_SeedBattery(tin.get()), 0);
      ASSERT_EQ(tin->locate, &TIN_LocateBattery);
    }
    int mismatches = 0;
    for (const auto& p : pts) {
      TinCursor* c = TIN_Locate(tin.get(), p);
      std::vector<int32_t> want = brute(p);
      bool ok = c->outside == 0 && std::find(want.begin(), want.end(), c->triangle) != want.end();
      if (!ok && ++mismatches < 5)
        ADD_FAILURE() << "battery " << battery << ": (" << p.x << ", " << p.y << ") in "
                      << c->triangle;
    }
    EXPECT_EQ(mismatches, 0) << "battery " << battery;
  }
}

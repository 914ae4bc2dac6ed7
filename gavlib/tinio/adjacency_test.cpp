// Edge references, neighbour queries and turns around a node; vectors and point lists; a data
// set written through the library read back by a small script.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"
#include "tests/support/gavtest.h"
#include "tests/tin/tinbuild.h"

namespace {
constexpr int32_t u32(uint32_t v) { return static_cast<int32_t>(v); }
}  // namespace

TEST(TinAdjacency, NeighbourOfEveryReferenceForm) {
  TinState s;
  TIN_InitState(&s);
  s.triangleEdgeChannel = MEM_OpenChannel("", 0, 12);
  int32_t e1[3] = {7, 9, -7}, e2[3] = {-0x40000007, 0, u32(0xC0000000)},
          e3[3] = {u32(0xC0000001), u32(0x80000000), u32(0x80000001)};
  TIN_WriteTriangleEdges(&s, 1, e1);
  TIN_WriteTriangleEdges(&s, 2, e2);
  TIN_WriteTriangleEdges(&s, 4, e3);
  struct Case {
    int32_t t, e;
    TinEdge want;
    int32_t kind;
  } cases[] = {
      {1, 1, {3, 1}, 1}, {1, 2, {3, 3}, 1}, {1, 3, {3, 1}, 3}, {2, 1, {3, 1}, 4},
      {2, 2, {0, 3}, 1}, {2, 3, {0, 3}, 1}, {4, 1, {0, 0}, 1}, {4, 2, {0, 0}, 1},
      {4, 3, {0, 0}, 1},
  };
  for (const auto& c : cases) {
    int32_t kind = -1;
    TinEdge n = TIN_NeighborKind(&s, c.t, c.e, &kind);
    EXPECT_EQ(n.triangle, c.want.triangle) << c.t << "/" << c.e;
    EXPECT_EQ(n.edge, c.want.edge) << c.t << "/" << c.e;
    EXPECT_EQ(kind, c.kind) << c.t << "/" << c.e;
    TinEdge m = TIN_Neighbor(&s, c.t, c.e);
    EXPECT_EQ(m.triangle, n.triangle);
  }
  // A triangle whose record cannot be read: (0, -1), reported, the kind left alone.
  MessageCapture cap;
  int32_t kind = 42;
  TinEdge bad = TIN_NeighborKind(&s, 9, 1, &kind);
  EXPECT_EQ(bad.triangle, 0);
  EXPECT_EQ(bad.edge, -1);
  EXPECT_EQ(kind, 42);
  EXPECT_TRUE(cap.has("Error geting triangle neighbors"));
  // Data neighbours: hard to an unmasked triangle is negated, a masked one gives (0, 0).
  EXPECT_EQ(TIN_DataNeighbor(&s, 1, 3).triangle, -3);
  EXPECT_EQ(TIN_DataNeighbor(&s, 1, 1).triangle, 3);
  TIN_SetMask(&s, 3, 1);
  TinEdge d = TIN_DataNeighbor(&s, 1, 3);
  EXPECT_EQ(d.triangle, 0);
  EXPECT_EQ(d.edge, 0);
  EXPECT_EQ(TIN_DataNeighbor(&s, 2, 2).edge, 3);  // no neighbour: as decoded
  MEM_CloseChannel(s.triangleEdgeChannel, 2);
  MEM_CloseChannel(s.maskChannel, 2);
}

TEST(TinAdjacency, EdgeNumbersAndTheirTriangles) {
  EXPECT_EQ(TIN_DecodeEdgeRef(3).triangle, 1);
  EXPECT_EQ(TIN_DecodeEdgeRef(3).edge, 3);
  EXPECT_EQ(TIN_DecodeEdgeRef(4).triangle, 2);
  EXPECT_EQ(TIN_DecodeEdgeRef(4).edge, 1);
  EXPECT_EQ(TIN_DecodeEdgeRef(-0x3FFFFFFE).triangle, 0x3FFFFFFE / 3 + 1);
  EXPECT_EQ(TIN_DecodeEdgeRef(-0x7FFFFFFE).triangle, (0x3FFFFFFE + 2) / 3);
}

// Every stored form of a reference against the triangle and edge it names, the form a new
// value takes from it, and its kind: the in-line decoding and the routine agree on each.
TEST(TinAdjacency, EveryReferenceFormDecodesAndLendsItsForm) {
  struct Case {
    const char* name;
    int32_t ref;
    TinEdge named;
    int32_t withSeven;  // tinRefInForm(ref, 7)
    int32_t kind;       // TIN_EdgeRefKind
  };
  const Case cases[] = {
      {"no neighbour", 0, {0, 3}, 7, 1},
      {"plain 1", 1, {1, 1}, 7, 1},
      {"plain 3", 3, {1, 3}, 7, 1},
      {"plain 4", 4, {2, 1}, 7, 1},
      {"plain, largest triangle", 0x7FFFFFFD, {715827882, 2}, 7, 1},
      {"hard 1", -1, {1, 1}, -7, 3},
      {"hard 6", -6, {2, 3}, -7, 3},
      {"hard, largest", -0x3FFFFFFE, {357913941, 2}, -7, 3},
      {"soft 5", -0x40000005, {2, 2}, -0x40000007, 4},
      {"soft, largest", -0x7FFFFFFE, {357913941, 2}, -0x40000007, 4},
      {"hard hull", kTinHardHull, {0, 0}, -7, 1},
      {"hard hull 1", kTinHardHull1, {0, 0}, -7, 1},
      {"soft hull", kTinSoftHull, {0, 3}, -0x40000007, 1},
      {"soft hull 1", kTinSoftHull1, {0, 0}, -0x40000007, 1},
  };
  for (const Case& c : cases) {
    const TinEdge inLine = tinDecodeRef(c.ref), routine = TIN_DecodeEdgeRef(c.ref);
    EXPECT_EQ(inLine.triangle, c.named.triangle) << c.name;
    EXPECT_EQ(inLine.edge, c.named.edge) << c.name;
    EXPECT_EQ(routine.triangle, inLine.triangle) << c.name;
    EXPECT_EQ(routine.edge, inLine.edge) << c.name;
    EXPECT_EQ(tinRefInForm(c.ref, 7), c.withSeven) << c.name;
    EXPECT_EQ(TIN_EdgeRefKind(c.ref), c.kind) << c.name;
  }
  // Every plain value of the first triangles names its triangle and edge in turn.
  for (int32_t v = 1; v <= 300; ++v) {
    const TinEdge n = tinDecodeRef(v), hard = tinDecodeRef(-v), soft = tinDecodeRef(-kTinSoftBase - v);
    EXPECT_EQ(n.triangle, (v - 1) / 3 + 1) << v;
    EXPECT_EQ(n.edge, (v - 1) % 3 + 1) << v;
    EXPECT_TRUE(hard.triangle == n.triangle && hard.edge == n.edge) << v;
    EXPECT_TRUE(soft.triangle == n.triangle && soft.edge == n.edge) << v;
  }
}

TEST(TinAdjacency, TurnsAroundANodeOfTheGrid) {
  TempDir tmp;
  std::string dir = tmp.file("g");
  buildTin(dir, tinGrid(3, 3));
  ChannelTin tin(dir);
  // Node 5 is the centre, node 2 of triangle 2 (4, 5, 2): six triangles clockwise.
  std::vector<int32_t> fan;
  TinEdge at{2, 2};
  do {
    fan.push_back(at.triangle);
    at = TIN_RotateStep(tin.get(), at.triangle, at.edge);
  } while (at.triangle != 2 && at.triangle != 0 && fan.size() < 10);
  EXPECT_EQ(fan, (std::vector<int32_t>{2, 5, 6, 7, 4, 3}));
  std::vector<int32_t> back;
  at = {2, 3};  // counter-clockwise around node e - 1 = 2, the same node
  do {
    back.push_back(at.triangle);
    at = TIN_RotateStepBack(tin.get(), at.triangle, at.edge);
  } while (at.triangle != 2 && at.triangle != 0 && back.size() < 10);
  EXPECT_EQ(back, (std::vector<int32_t>{2, 3, 4, 7, 6, 5}));
  // Node 2 of the grid (bottom middle) is node 3 of triangle 2: the hull edge on its
  // counter-clockwise side is edge 1 of triangle 1 (2 -> 1), on its clockwise side edge 1 of
  // triangle 3 (3 -> 2).
  TinEdge h = TIN_RotateToHull(tin.get(), 2, 3);
  EXPECT_EQ(h.triangle, 1);
  EXPECT_EQ(h.edge, 1);
  h = TIN_RotateToHullBack(tin.get(), 2, 1);
  EXPECT_EQ(h.triangle, 3);
  EXPECT_EQ(h.edge, 1);
  // A hull step from the hull: the turn at the far side stops at once.
  h = TIN_RotateStep(tin.get(), 1, 2);
  EXPECT_EQ(h.triangle, 0);
  // Around the interior centre the turn never meets the hull and stops after a full turn.
  h = TIN_RotateToHull(tin.get(), 2, 2);
  EXPECT_EQ(h.triangle, 0);
  h = TIN_RotateToHullBack(tin.get(), 2, 3);
  EXPECT_EQ(h.triangle, 0);
  EXPECT_EQ(TIN_RotateToHull(tin.get(), 0, 1).triangle, 0);
  EXPECT_EQ(TIN_Exists(dir.c_str()), 1);
  EXPECT_EQ(TIN_Exists(tmp.file("none").c_str()), 0);
  EXPECT_TRUE(TIN_IsNoDataZ(tin.get(), TIN_NoDataZ(tin.get())));
}

TEST(TinVectors, VectorsAndPointLists) {
  TinVec2 z = vecScale2({0, 0}, 1.0);
  EXPECT_EQ(z.x, 0.0);
  EXPECT_EQ(z.y, 0.0);
  TinVec2 u = vecScale2({3, 4}, 10.0);
  EXPECT_DOUBLE_EQ(u.x, 6.0);
  EXPECT_DOUBLE_EQ(u.y, 8.0);
  EXPECT_EQ(vecCross2({1, 0}, {0, 1}), 1.0);
  EXPECT_EQ(vecDot2({1, 2}, {3, 4}), 11.0);
  TinVec2 d = vecSub2({5, 5}, {1, 2});
  EXPECT_EQ(d.y, 3.0);
  TinVec3 s = vecSub3({1, 2, 3.5f}, {0, 0, 0.5f});
  EXPECT_EQ(s.z, 3.0);
  EXPECT_EQ(vecDot3({1, 2, 3}, {1, 1, 1}), 6.0);
  TinVec3 c = vecCross3({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(c.z, 1.0);
  EXPECT_EQ(vecScale3({0, 0, 0}, 2).x, 0.0);
  TinPointList l{};
  EXPECT_EQ(pointListPopFront(&l), nullptr);
  EXPECT_EQ(pointListPopBack(&l), nullptr);
  EXPECT_EQ(l.count, 0);
  pointListPushBack(&l, 2, {2, 0, 0});
  pointListPushFront(&l, 1, {1, 0, 0});
  pointListPushBack(&l, 3, {3, 0, 0});
  EXPECT_EQ(l.count, 3);
  TinPointEntry* a = pointListPopFront(&l);
  TinPointEntry* b = pointListPopBack(&l);
  EXPECT_EQ(a->tag, 1);
  EXPECT_EQ(b->tag, 3);
  EXPECT_EQ(a->next, nullptr);
  TinPointEntry* m = pointListPopBack(&l);
  EXPECT_EQ(m->point.x, 2.0);
  EXPECT_EQ(l.first, nullptr);
  EXPECT_EQ(l.count, 0);
  GV_Free(a);
  GV_Free(b);
  GV_Free(m);
}

TEST(TinFiles, ADataSetWrittenByTheLibraryReadsWithAScript) {
  if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not installed";
  TempDir tmp;
  std::string dir = tmp.file("lib");
  TinOption scratch[] = {{0, 0}, {1, 0}};  // a TIN in memory, written out by the save
  TinState* s = TIN_OpenTin(tmp.file("mem").c_str(), scratch, 2);
  ASSERT_TRUE(s);
  TinPoint pts[4] = {{0, 0}, {0, 10}, {10.5, 10}, {10.5, 0}};
  float zs[4] = {1, 2.5f, 3, -4};
  for (int32_t n = 1; n <= 4; ++n) {
    TIN_WriteNode(s, n, &pts[n - 1]);
    TIN_WriteZ(s, n, &zs[n - 1]);
  }
  int32_t t1[3] = {1, 2, 4}, t2[3] = {2, 3, 4}, e1[3] = {0, 0, 4}, e2[3] = {3, 0, 0};
  TIN_WriteTriangleNodes(s, 1, t1);
  TIN_WriteTriangleNodes(s, 2, t2);
  TIN_WriteTriangleEdges(s, 1, e1);
  TIN_WriteTriangleEdges(s, 2, e2);
  s->nodeCount = 4;
  s->triangleCount = 2;
  ASSERT_EQ(TIN_WriteTin(s, dir.c_str(), nullptr, 0), 0);
  TIN_CloseTin(s);
  std::ostringstream cmd;
  cmd << "python3 " << GAV_SOURCE_DIR << "/tests/tin/readtin.py";
  for (int32_t code : {kTinCodeHeader, kTinCodeNodes, kTinCodeZ, kTinCodeTriNodes})
    cmd << " '" << tinFile(dir, code) << "'";
  FILE* p = popen(cmd.str().c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(out,
            "nodes 4 triangles 2 version 70001\n"
            "0 0 1\n0 10 2.5\n10.5 10 3\n10.5 0 -4\n"
            "1 2 4\n2 3 4\n");
}

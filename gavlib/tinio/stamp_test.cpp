// The change stamp and what walking cursors keep while nothing changes: a kept triangle, the
// references read with it and its neighbours' nodes give the same location as fresh loads.
// Battery cells keep that state in records between walks, and held cursors stay their own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/filechan.h"
#include "tests/support/gavtest.h"

namespace {
// The square (0,0) (0,10) (10,10) (10,0) as a scratch TIN with a lattice of 0.5 inserted, so
// that many queries fall exactly on nodes and edges.
// With cells > 0 the TIN gets a seeded battery of that many cells; none when that fails.
TinState* latticeTin(const std::string& name, int32_t cells = 0) {
  TinOption scratch[] = {{0, 0}, {1, 0}};
  TinState* s = TIN_OpenTin(name.c_str(), scratch, 2);
  if (!s) return nullptr;
  tinWriteStartSquare(s, 0, 0, 10, 10, {1, 2, 3, 4});
  for (int32_t i = 0; i <= 20; ++i)
    for (int32_t j = 0; j <= 20; ++j)
      if ((i % 20 != 0) || (j % 20 != 0))
        TIN_AddPoint(s, {0.5 * i, 0.5 * j, static_cast<float>(i * j % 7)});
  if (cells > 0) {
    s->batterySize = cells;
    if (TIN_CreateBattery(s) != 0 || !s->battery || TIN_SeedBattery(s) != 0) {
      TIN_CloseTin(s);
      return nullptr;
    }
  }
  return s;
}

int32_t passStep(TinCursor*, int32_t*, double, double, double, int32_t, int32_t) { return 0; }

// Every field a caller reads after a location.
std::string located(TinCursor* c) {
  char b[512];
  float z = TIN_CursorPlaneZ(c);
  std::snprintf(b, sizeof b, "t%d n%d,%d,%d v%d e%d h%d o%d m%d w%a,%a,%a z%a,%a,%a,%d p%a",
                c->triangle, c->node1, c->node2, c->node3, c->vertexHit, c->onEdge, c->hullEdge,
                c->outside, c->masked, c->weight1, c->weight2, c->weight3, static_cast<double>(c->z1),
                static_cast<double>(c->z2), static_cast<double>(c->z3), c->noDataVertex,
                static_cast<double>(z));
  return b;
}

std::vector<TinPoint> queries(uint64_t seed) {
  std::vector<TinPoint> q;
  for (int32_t i = -1; i <= 21; ++i)
    for (int32_t j = -1; j <= 21; ++j) {
      q.push_back({0.5 * i, 0.5 * j});  // nodes, and points outside the hull
      q.push_back({0.5 * i + 0.25, 0.5 * j});  // edge midpoints
      q.push_back({0.5 * i + 0.25, 0.5 * j + 0.25});
    }
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-0.5, 10.5);
  for (int32_t i = 0; i < 1500; ++i) q.push_back({u(rng), u(rng)});
  std::shuffle(q.begin(), q.end(), rng);
  return q;
}
}  // namespace

// One TIN located as it is, its twin with every cell reloaded before each query and without
// anything kept between walks (a step hook turns that off): the same answers for every query,
// before and after insertions and masks, and the same records at the end.
TEST(TinCursor, KeptTrianglesLocateAsFreshLoads) {
  TempDir tmp;
  for (int32_t cells : {30, 900}) {
    TinState* a = latticeTin(tmp.file("a"), cells);
    TinState* b = latticeTin(tmp.file("b"), cells);
    ASSERT_TRUE(a && b);
    const int32_t n = b->battery->rows * b->battery->columns + 8;
    for (int32_t i = 0; i < n; ++i) TIN_BatteryCellAt(b->battery, i)->stepHook = passStep;
    auto compare = [&](uint64_t seed, const char* stage) {
      int32_t differ = 0;
      for (int32_t round = 0; round < 2; ++round)
        for (const TinPoint& p : queries(seed)) {
          std::string got = located(TIN_Locate(a, p));
          tinMarkCursor(TIN_BatteryCell(b->battery, p));
          std::string want = located(TIN_Locate(b, p));
          if (got != want && ++differ <= 5)
            ADD_FAILURE() << cells << " cells, " << stage << ": (" << p.x << ", " << p.y << ") "
                          << got << " against " << want;
        }
      EXPECT_EQ(differ, 0) << stage;
    };
    compare(1, "as built");
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0.0, 10.0);
    for (int32_t i = 0; i < 300; ++i) {
      TinLinePoint p{u(rng), u(rng), 5};
      if (i % 3 == 0) p.x = 0.5 * static_cast<int32_t>(p.x * 2);  // on lattice lines
      ASSERT_EQ(TIN_AddPoint(a, p), TIN_AddPoint(b, p)) << i;
    }
    compare(2, "after insertions");
    for (int32_t t = 1; t <= a->triangleCount; t += 7) {
      TIN_SetMask(a, t, 1);
      TIN_SetMask(b, t, 1);
    }
    compare(3, "masked");
    for (MemChannel* TinState::*ch : {&TinState::triangleNodeChannel, &TinState::triangleEdgeChannel,
                                      &TinState::nodeChannel, &TinState::zChannel})
      EXPECT_EQ((a->*ch)->bytes, (b->*ch)->bytes);
    TIN_CloseTin(a);
    TIN_CloseTin(b);
  }
}

// The stamp stays while only reads and walks happen, and moves with every change a walk
// reads from: records, mask, readers, the values they apply, another channel.
TEST(TinState, ChangeStampMovesWithEveryChangeAWalkReads) {
  ScratchTin tin({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{1, 2, 3}, {2, 4, 3}}, {{0, 6, 0}, {0, 0, 2}});
  TinState* s = tin.get();
  s->maskChannel = MEM_OpenChannel("", 0, 4);
  uint64_t before = tinChangeStamp(s);
  TinPoint p{0.2, 0.2};
  float z = 0;
  int32_t v[3];
  TIN_ReadNode(s, 2, &p);
  TIN_ReadZ(s, 2, &z);
  TIN_ReadTriangleNodes(s, 1, v);
  TIN_ReadTriangleEdges(s, 1, v);
  TIN_Locate(s, {0.7, 0.6});
  TIN_TriangleActive(s, 2);
  EXPECT_EQ(tinChangeStamp(s), before);
  MemChannel* spare = MEM_OpenChannel("", 0, 16);
  MEM_Put(spare, 1, MEM_RecordAt(s->nodeChannel, 1), 0);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"node", [&] { TinPoint q{0, 0}; TIN_WriteNode(s, 1, &q); }},
      {"z", [&] { float w = 3; TIN_WriteZ(s, 1, &w); }},
      {"triangle nodes", [&] { int32_t n[3] = {1, 2, 3}; TIN_WriteTriangleNodes(s, 1, n); }},
      {"edge references", [&] { int32_t e[3] = {0, 6, 0}; TIN_WriteTriangleEdges(s, 1, e); }},
      {"mask", [&] { TIN_SetMask(s, 2, 1); }},
      {"mask cleared", [&] { TIN_SetMask(s, 2, 0); }},
      {"z reader", [&] { s->readZ = tinReadZScaled; }},
      {"z factor", [&] { s->zFactor = 2; }},
      {"no-data z", [&] { s->noDataZ = -9999; }},
      {"node reader", [&] { s->readNode = tinReadNodeTransformed; }},
      {"transform", [&] { s->readTransform = [](const TinPoint* q) { return *q; }; }},
      {"node channel", [&] { std::swap(s->nodeChannel, spare); }},
      {"node channel back", [&] { std::swap(s->nodeChannel, spare); }},
  };
  for (const auto& [what, change] : changes) {
    uint64_t was = tinChangeStamp(s);
    change();
    uint64_t now = tinChangeStamp(s);
    EXPECT_NE(now, was) << what;
    EXPECT_EQ(tinChangeStamp(s), now) << what;
  }
  MEM_CloseChannel(spare, 2);
}

namespace {
int32_t nodeReads = 0;
int32_t countingReader(TinState* s, int32_t node, TinPoint* p) {
  ++nodeReads;
  return tinReadNodePlain(s, node, p);
}
}  // namespace

// A cell cursor whose triangle reaches beyond its cell keeps it from one search to the next
// while nothing changed; any write makes the next search read the triangle again.
TEST(TinBattery, ACellKeepsATriangleLeavingItsCellUntilSomethingChanges) {
  TempDir tmp;
  TinState* s = latticeTin(tmp.file("k"), 2000);  // cells far smaller than the triangles
  ASSERT_TRUE(s);
  s->readNode = countingReader;
  const TinPoint p{3.3, 4.1}, q{3.31, 4.12};
  TinCursor* c = TIN_Locate(s, p);
  ASSERT_EQ(c, TIN_BatteryCell(s->battery, q));
  ASSERT_EQ(c->refresh, 1);  // the triangle leaves the cell
  const int32_t t = c->triangle;
  nodeReads = 0;
  EXPECT_EQ(TIN_Locate(s, q)->triangle, t);
  EXPECT_EQ(nodeReads, 0);
  float z = 7;
  TIN_WriteZ(s, s->nodeCount, &z);  // anywhere
  EXPECT_EQ(TIN_Locate(s, p)->triangle, t);
  EXPECT_EQ(nodeReads, 3);
  nodeReads = 0;
  tinMarkCursor(c);  // a mark reloads too
  EXPECT_EQ(TIN_Locate(s, q)->triangle, t);
  EXPECT_EQ(nodeReads, 3);
  TIN_CloseTin(s);
}

namespace {
// Every field of a located cursor that a walk leaves, beside what located() shows.
std::string walked(TinCursor* c) {
  char b[256];
  std::snprintf(b, sizeof b, " q%a,%a,%a t%a,%a v%a,%a,%a,%a,%a,%a r%d p%d k%d x%d",
                c->posWeight1, c->posWeight2, c->posWeight3, c->target.x, c->target.y,
                c->vertex1.x, c->vertex1.y, c->vertex2.x, c->vertex2.y, c->vertex3.x,
                c->vertex3.y, c->refresh, c->positionEdge, c->neighbourKind, c->previousTriangle);
  return located(c) + b;
}

int32_t innerSearches = 0, hookedSteps = 0;
// A step hook that searches all over the TIN, outside the walking cursor's cell (not from
// within its own searches).
int32_t searchingStep(TinCursor* c, int32_t*, double, double, double, int32_t, int32_t) {
  if (innerSearches) return 0;
  ++hookedSteps;
  ++innerSearches;
  const int32_t cell = c->cell;
  for (int32_t i = 0; i < 40; ++i) {
    TinPoint q{0.23 * i, 9.7 - 0.21 * i};
    if (TIN_BatteryCellNumber(c->tin->battery, q) != cell) TIN_Locate(c->tin, q);
  }
  --innerSearches;
  EXPECT_EQ(c->cell, cell);
  return 0;
}
}  // namespace

// A cell's cursor goes back to its record whenever its walker is wanted elsewhere: a TIN whose
// every cell cursor is pinned (so that none ever leaves its walker) and its twin whose cells
// all make that trip before every query locate alike, before and after insertions and masks,
// and end with the same records. A third, whose walks search all over from a step hook, finds
// the same triangles and weights for points off nodes and edges (the searches leave other
// cells elsewhere, which may change the side a walk settles on a node or an edge from).
TEST(TinBattery, ACellCursorWalksAlikeAfterTheTripThroughItsRecord) {
  TempDir tmp;
  TinState* a = latticeTin(tmp.file("a"), 90);
  TinState* b = latticeTin(tmp.file("b"), 90);
  TinState* h = latticeTin(tmp.file("h"), 90);
  ASSERT_TRUE(a && b && h);
  const int32_t cells = a->battery->rows * a->battery->columns + 8;
  ASSERT_GT(cells, 40);
  std::vector<TinCursor*> held(static_cast<std::size_t>(cells), nullptr);
  for (int32_t i = 0; i < cells; ++i) TIN_BatteryCellAt(h->battery, i)->stepHook = searchingStep;
  auto compare = [&](uint64_t seed, const char* stage) {
    int32_t differ = 0;
    for (int32_t round = 0; round < 2; ++round)
      for (const TinPoint& p : queries(seed)) {
        TinCursor* c = TIN_Locate(a, p);
        const int32_t cell = TIN_BatteryCellNumber(a->battery, p);
        if (!held[static_cast<std::size_t>(cell)]) tinPinCursor(held[static_cast<std::size_t>(cell)] = c);
        EXPECT_EQ(c, held[static_cast<std::size_t>(cell)]);
        std::string want = walked(c);
        for (int32_t i = 0; i < 20; ++i) TIN_BatteryCellAt(b->battery, (cell + 1 + 2 * i) % cells);
        std::string got = walked(TIN_Locate(b, p));
        if (got != want && ++differ <= 5)
          ADD_FAILURE() << stage << ": (" << p.x << ", " << p.y << ") " << want << " against " << got;
      }
    EXPECT_EQ(differ, 0) << stage;
  };
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> u(0.0, 10.0);
  int32_t differ = 0;
  hookedSteps = 0;
  for (int32_t i = 0; i < 500; ++i) {
    TinPoint p{u(rng), u(rng)};
    std::string want = located(TIN_Locate(a, p)), hooked = located(TIN_Locate(h, p));
    located(TIN_Locate(b, p));
    if (hooked != want && ++differ <= 5)
      ADD_FAILURE() << "hooked: (" << p.x << ", " << p.y << ") " << want << " against " << hooked;
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GE(hookedSteps, 500);  // every cell kept its hook
  for (int32_t i = 0; i < cells; ++i) EXPECT_EQ(TIN_BatteryCellAt(h->battery, i)->stepHook, &searchingStep);
  TIN_CloseTin(h);
  compare(1, "as built");
  for (int32_t i = 0; i < 300; ++i) {
    TinLinePoint p{u(rng), u(rng), 5};
    if (i % 3 == 0) p.y = 0.5 * static_cast<int32_t>(p.y * 2);  // on lattice lines
    ASSERT_EQ(TIN_AddPoint(a, p), TIN_AddPoint(b, p)) << i;
  }
  compare(2, "after insertions");
  for (int32_t t = 1; t <= a->triangleCount; t += 5)
    for (TinState* s : {a, b}) TIN_SetMask(s, t, 1);
  compare(3, "masked");
  for (MemChannel* TinState::*ch : {&TinState::triangleNodeChannel, &TinState::triangleEdgeChannel,
                                    &TinState::nodeChannel, &TinState::zChannel})
    EXPECT_EQ((a->*ch)->bytes, (b->*ch)->bytes);
  for (TinState* s : {a, b}) TIN_CloseTin(s);
}

// A cursor a search returned stays its cell's while it is pinned, whatever else is searched;
// once released its walker goes to other cells, and the cell's next search finds the same.
TEST(TinBattery, APinnedCursorStaysItsCellsAcrossOtherSearches) {
  TempDir tmp;
  TinState* s = latticeTin(tmp.file("p"), 900);
  ASSERT_TRUE(s);
  const TinPoint p{3.3, 4.1}, outside{-0.4, 4.1};
  for (TinPoint at : {p, outside}) {
    TinCursor* c = TIN_Locate(s, at);
    const std::string first = walked(c);
    const int32_t cell = TIN_BatteryCellNumber(s->battery, at);
    tinPinCursor(c);
    for (const TinPoint& q : queries(5))
      if (TIN_BatteryCellNumber(s->battery, q) != cell) TIN_Locate(s, q);
    EXPECT_EQ(walked(c), first);
    EXPECT_EQ(c->cell, cell);
    EXPECT_EQ(TIN_BatteryCell(s->battery, at), c);
    tinUnpinCursor(c);
    for (const TinPoint& q : queries(6))
      if (TIN_BatteryCellNumber(s->battery, q) != cell) TIN_Locate(s, q);
    EXPECT_NE(c->cell, cell);  // the walker went on to other cells
    EXPECT_EQ(located(TIN_Locate(s, at)), located(c = TIN_Locate(s, at)));
    EXPECT_EQ(walked(c).substr(0, first.find(" q")), first.substr(0, first.find(" q")));
  }
  TIN_CloseTin(s);
}

// Pending points inserted while a point goes in at a cursor (searches in many other cells)
// leave that cursor its cell's, at the new node.
TEST(TinBattery, InsertionKeepsItsCursorWhilePendingPointsGoIn) {
  TempDir tmp;
  TinState* s = latticeTin(tmp.file("i"), 900);
  ASSERT_TRUE(s);
  const TinPoint p{6.3, 2.2};
  TinCursor* c = TIN_Locate(s, p);
  const int32_t cell = TIN_BatteryCellNumber(s->battery, p);
  for (int32_t i = 0; i < 40; ++i)
    QueuePendingPoint(s, {0.13 + 0.24 * i, 9.1 - 0.22 * i, 1.0f});
  const int32_t nodes = s->nodeCount;
  const int32_t n = TIN_AddPointAtCursor(c, {p.x, p.y, 2.0f});
  EXPECT_EQ(n, nodes + 1);
  EXPECT_EQ(s->nodeCount, nodes + 41);
  EXPECT_EQ(s->pendingHead, nullptr);
  EXPECT_EQ(c->cell, cell);
  EXPECT_EQ(TIN_BatteryCell(s->battery, p), c);
  ASSERT_NE(c->vertexHit, 0);
  EXPECT_EQ(c->vertexHit == 1 ? c->node1 : c->vertexHit == 2 ? c->node2 : c->node3, n);
  TIN_CloseTin(s);
}

// Triangle geometry rows: a TIN with rows and its twin without them build the same records from
// the same points and locate alike, also after the records change behind the rows' back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <algorithm>
#include <string>
#include <vector>

#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/filechan.h"
#include "tests/support/gavtest.h"

namespace {
// A scratch TIN over the square (-1, -1) - (101, 101); without rows when rows is false, and
// without a battery (one walking cursor) when battery is false.
TinState* squareTin(const std::string& name, bool rows, bool battery = true) {
  TinOption scratch[] = {{0, 0}, {1, 0}};
  TinState* s = TIN_OpenTin(name.c_str(), scratch, 2);
  if (!s) return nullptr;
  if (!rows) {
    tinFreeGeometry(s->geometry);
    s->geometry = nullptr;
  }
  tinWriteStartSquare(s, -1, -1, 101, 101, {1, 2, 3, 4});
  if (!battery) return s;
  s->batterySize = 9;
  TIN_CreateBattery(s);
  TIN_SeedBattery(s);
  return s;
}

// The points in the given order, the battery made again whenever the node count doubles (as a
// long insertion does); the node numbers given.
// Without carry the old battery goes first, so that the new one has no near starts.
std::vector<int32_t> insertAll(TinState* s, const std::vector<TinLinePoint>& pts, bool carry = true) {
  std::vector<int32_t> nodes;
  int32_t next = 64;
  for (const TinLinePoint& p : pts) {
    nodes.push_back(TIN_AddPoint(s, p));
    if (s->battery && s->nodeCount >= next) {
      if (!carry) {
        TIN_FreeBattery(s->battery);
        s->battery = nullptr;
      }
      s->batterySize = s->nodeCount / 16;
      TIN_CreateBattery(s);
      TIN_SeedBattery(s);
      next *= 2;
    }
  }
  return nodes;
}

// Sorted along 30 bands, alternating in x: each point next to the last, as a sorted input comes.
std::vector<TinLinePoint> bandPoints(int32_t n, uint64_t seed);

std::vector<TinLinePoint> randomPoints(int32_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 100.0);
  std::vector<TinLinePoint> pts;
  for (int32_t i = 0; i < n; ++i) pts.push_back({u(rng), u(rng), static_cast<float>(i % 17)});
  return pts;
}

std::vector<TinLinePoint> bandPoints(int32_t n, uint64_t seed) {
  std::vector<TinLinePoint> p = randomPoints(n, seed);
  auto band = [](const TinLinePoint& q) { return static_cast<int32_t>(q.y / (100.0 / 30)); };
  std::sort(p.begin(), p.end(), [&](const TinLinePoint& a, const TinLinePoint& b) {
    if (band(a) != band(b)) return band(a) < band(b);
    return band(a) % 2 == 0 ? a.x < b.x : a.x > b.x;
  });
  return p;
}

// Every field a caller reads after a location.
std::string located(TinCursor* c) {
  char b[512];
  std::snprintf(b, sizeof b, "t%d n%d,%d,%d v%d e%d h%d o%d w%a,%a,%a z%a,%a,%a",
                c->triangle, c->node1, c->node2, c->node3, c->vertexHit, c->onEdge, c->hullEdge,
                c->outside, c->weight1, c->weight2, c->weight3, static_cast<double>(c->z1),
                static_cast<double>(c->z2), static_cast<double>(c->z3));
  return b;
}

// The first differing location of the two TINs over random points, nodes and edge midpoints.
std::string firstDifference(TinState* a, TinState* b) {
  std::vector<TinPoint> q;
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(-2.0, 102.0);
  for (int32_t i = 0; i < 3000; ++i) q.push_back({u(rng), u(rng)});
  for (int32_t v = 1; v <= a->nodeCount; v += 7) {
    TinPoint p{0, 0};
    TIN_ReadNode(a, v, &p);
    q.push_back(p);
    q.push_back({p.x + 1e-12, p.y});
  }
  for (const TinPoint& p : q) {
    std::string got = located(TIN_Locate(a, p)), want = located(TIN_Locate(b, p));
    if (got != want) return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") " + got + " against " + want;
  }
  return "";
}

bool sameRecords(TinState* a, TinState* b) {
  for (MemChannel* TinState::*ch : {&TinState::triangleNodeChannel, &TinState::triangleEdgeChannel,
                                    &TinState::nodeChannel, &TinState::zChannel})
    if ((a->*ch)->bytes != (b->*ch)->bytes) return false;
  return a->nodeCount == b->nodeCount && a->triangleCount == b->triangleCount &&
         a->dataTriangleCount == b->dataTriangleCount;
}

// Point sets whose insertion takes every path: inside triangles, on edges (lattice lines,
// collinear runs), on nodes (duplicates), cocircular quadrilaterals (the lattice).
struct Case {
  const char* name;
  std::function<std::vector<TinLinePoint>()> points;
  int32_t restingAtEnd = -1;
};
std::vector<Case> insertionCases() {
  // Rows are kept while the points come in an order that scatters a triangle's node numbers;
  // for points in spatial order they rest (-1: either).
  return {
      {"random", [] { return randomPoints(4000, 5); }, 0},
      {"sorted along bands", [] { return bandPoints(4000, 5); }, 1},
      {"sorted, then random",
       [] {
         std::vector<TinLinePoint> p = bandPoints(3000, 8), q = randomPoints(3000, 9);
         p.insert(p.end(), q.begin(), q.end());
         return p;
       },
       0},
      {"lattice drawn at random",
       [] {
         std::vector<TinLinePoint> p = randomPoints(3000, 6);
         for (TinLinePoint& q : p) q.x = std::floor(q.x / 4) * 4, q.y = std::floor(q.y / 4) * 4;
         return p;
       }},
      {"two lines of slope 0.7 and 1.3",
       [] {
         std::vector<TinLinePoint> p;
         for (int32_t i = 0; i < 1000; ++i) {
           double x = 0.1 * i;
           p.push_back({x, i % 2 ? 0.7 * x : 1.3 * x * 0.75, 1});
         }
         std::shuffle(p.begin(), p.end(), std::mt19937_64(3));
         return p;
       }},
      {"points 1e-9 apart",
       [] {
         std::vector<TinLinePoint> p = randomPoints(500, 7);
         for (std::size_t i = 0, n = p.size(); i < n; ++i) p.push_back({p[i].x + 1e-9, p[i].y, 2});
         return p;
       }},
  };
}
}  // namespace

TEST(TinGeometry, InsertionWithRowsMakesTheRecordsOfInsertionWithout) {
  const std::vector<Case> cases = insertionCases();
  TempDir tmp;
  for (const Case& c : cases) {
    TinState* a = squareTin(tmp.file("a"), true);
    TinState* b = squareTin(tmp.file("b"), false);
    ASSERT_TRUE(a && b && a->geometry && !b->geometry);
    const std::vector<TinLinePoint> pts = c.points();
    EXPECT_EQ(insertAll(a, pts), insertAll(b, pts)) << c.name;
    EXPECT_TRUE(sameRecords(a, b)) << c.name;
    EXPECT_EQ(firstDifference(a, b), "") << c.name;
    if (c.restingAtEnd >= 0) {
      EXPECT_EQ(a->geometry->resting, c.restingAtEnd) << c.name;
    }
    if (!a->geometry->resting) {
      EXPECT_GE(a->geometry->capacity, a->triangleCount) << c.name;
    }
    TIN_CloseTin(a);
    TIN_CloseTin(b);
  }
}

// A battery made again hands its near starts on: a search into a bucket with no jump yet
// probes from there. The points are placed as by the walk from the cell's cursor, which a
// battery made without its predecessor takes.
TEST(TinGeometry, NearStartsPlacePointsAsTheCellWalkDoes) {
  TempDir tmp;
  for (const Case& c : insertionCases()) {
    TinState* a = squareTin(tmp.file("a"), true);
    TinState* b = squareTin(tmp.file("b"), true);
    ASSERT_TRUE(a && b);
    const std::vector<TinLinePoint> pts = c.points();
    EXPECT_EQ(insertAll(a, pts, true), insertAll(b, pts, false)) << c.name;
    EXPECT_TRUE(a->battery->starts && a->battery->probe) << c.name;
    EXPECT_FALSE(b->battery->starts) << c.name;
    EXPECT_TRUE(sameRecords(a, b)) << c.name;
    EXPECT_EQ(firstDifference(a, b), "") << c.name;
    TIN_CloseTin(a);
    TIN_CloseTin(b);
  }
}

// Each change reaches the records another way than the insertion's; the TIN with rows must
// then locate as the one without, and go on inserting alike.
TEST(TinGeometry, RowsNeverOutliveAChangeOfTheRecords) {
  // A node of the triangle the walking cursor stands on, else the last node inserted.
  auto moveNode = [](TinState* s) {
    const int32_t v = s->locateCursor->triangle > 0 ? s->locateCursor->node1 : s->nodeCount;
    TinPoint p{0, 0};
    TIN_ReadNode(s, v, &p);
    p.x += 1e-3, p.y -= 2e-3;  // a small move keeps the triangles clockwise
    TIN_WriteNode(s, v, &p);
  };
  struct Case {
    const char* name;
    std::function<void(TinState*)> change;
  };
  const Case cases[] = {
      {"a node moved by the record routine", moveNode},
      {"a node moved in its channel",
       [](TinState* s) {
         unsigned char r[16];
         MEM_Get(s->nodeChannel, 50, r, 0);
         TinPoint p{tinrec::word64(r) + 2e-3, tinrec::word64(r + 8) + 1e-3};
         tinrec::put64(r, p.x);
         tinrec::put64(r + 8, p.y);
         MEM_Put(s->nodeChannel, 50, r, 0);
       }},
      {"a triangle's nodes rotated in its channel",
       [](TinState* s) {
         for (int32_t t = 3; t <= s->triangleCount; t += 5) {
           unsigned char r[12], q[12];
           MEM_Get(s->triangleNodeChannel, t, r, 0);
           std::memcpy(q, r + 4, 8);
           std::memcpy(q + 8, r, 4);
           MEM_Put(s->triangleNodeChannel, t, q, 0);
           // Node k + 1 becomes node k, so edge k + 1 becomes edge k, and the neighbours'
           // references follow.
           int32_t e[3];
           TIN_ReadTriangleEdges(s, t, e);
           int32_t turned[3] = {e[1], e[2], e[0]};
           TIN_WriteTriangleEdges(s, t, turned);
           for (int32_t k = 1; k <= 3; ++k) {
             TinEdge n = TIN_DecodeEdgeRef(turned[k - 1]);
             if (n.triangle == 0) continue;
             int32_t back[3];
             TIN_ReadTriangleEdges(s, n.triangle, back);
             back[n.edge - 1] = tinPlainRef(t, k);
             TIN_WriteTriangleEdges(s, n.triangle, back);
           }
         }
       }},
      {"a node channel of its own",
       [](TinState* s) {
         MemChannel* copy = MEM_OpenChannel("", 0, 16);
         copy->bytes = s->nodeChannel->bytes;
         auto* r = reinterpret_cast<unsigned char*>(copy->bytes.data()) + 16 * 59;
         tinrec::put64(r, tinrec::word64(r) - 2e-3);
         copy->changes = s->nodeChannel->changes;  // only the channel itself tells them apart
         MEM_CloseChannel(s->nodeChannel, 2);
         s->nodeChannel = copy;
       }},
      {"a transforming reader",
       [](TinState* s) {
         s->readTransform = [](const TinPoint* p) { return TinPoint{p->x * 0.5 + 1, p->y * 0.5}; };
         s->readNode = tinReadNodeTransformed;
       }},
  };
  TempDir tmp;
  for (bool battery : {true, false})
  for (const Case& c : cases) {
    TinState* a = squareTin(tmp.file("a"), true, battery);
    TinState* b = squareTin(tmp.file("b"), false, battery);
    ASSERT_TRUE(a && b);
    SCOPED_TRACE(battery ? "with a battery" : "with one walking cursor");
    insertAll(a, randomPoints(600, 9));
    insertAll(b, randomPoints(600, 9));
    EXPECT_EQ(firstDifference(a, b), "") << c.name << ", as built";
    // No cursor is told: one that keeps its triangle holds the points from before.
    c.change(a);
    c.change(b);
    // A point in the triangle the walking cursor still stands on.
    if (!battery && a->readNode == tinReadNodePlain) {
      int32_t n[3];
      TIN_ReadTriangleNodes(a, a->locateCursor->triangle, n);
      TinPoint q[3];
      for (int32_t k = 0; k < 3; ++k) TIN_ReadNode(a, n[k], &q[k]);
      const TinLinePoint mid{(q[0].x + q[1].x + q[2].x) / 3, (q[0].y + q[1].y + q[2].y) / 3, 7};
      EXPECT_EQ(insertAll(a, {mid}), insertAll(b, {mid})) << c.name;
    }
    EXPECT_EQ(firstDifference(a, b), "") << c.name;
    if (a->readNode == tinReadNodePlain) {
      EXPECT_EQ(insertAll(a, randomPoints(200, 10)), insertAll(b, randomPoints(200, 10))) << c.name;
      EXPECT_TRUE(sameRecords(a, b)) << c.name;
      EXPECT_EQ(firstDifference(a, b), "") << c.name << ", after more points";
    }
    TIN_CloseTin(a);
    TIN_CloseTin(b);
  }
}

// The battery's grid sizes, cells and refresh marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "tests/support/gavtest.h"
#include "tests/tin/tinbuild.h"

TEST(TinBattery, GridSizesFollowTheExtent) {
  struct Case {
    double dx, dy;
    int32_t size, columns, rows, sizeAfter;
  } cases[] = {{100, 50, 9, 4, 2, 9}, {1, 1, 10, 3, 3, 10}, {100, 10, 2, 2, 1, 2},
               {30, 10, 0, 5, 2, 9},  {1, 4, 16, 2, 8, 16}};
  for (const auto& c : cases) {
    TinState s;
    TIN_InitState(&s);
    s.triangleCount = 1;
    s.extent[0] = 10, s.extent[1] = 20, s.extent[2] = 10 + c.dx, s.extent[3] = 20 + c.dy;
    s.batterySize = c.size;
    ASSERT_EQ(TIN_CreateBattery(&s), 0);
    ASSERT_TRUE(s.battery);
    EXPECT_EQ(s.battery->columns, c.columns) << c.dx << "x" << c.dy << " " << c.size;
    EXPECT_EQ(s.battery->rows, c.rows) << c.dx << "x" << c.dy << " " << c.size;
    EXPECT_EQ(s.batterySize, c.sizeAfter);
    EXPECT_EQ(s.locate, &TIN_LocateBattery);
    EXPECT_DOUBLE_EQ(s.battery->width, 1.1 * c.dx);
    EXPECT_DOUBLE_EQ(s.battery->x0, 10 - 0.05 * 1.1 * c.dx);
    TIN_FreeBattery(s.battery);
  }
}

TEST(TinBattery, CellsOfBorderAndOuterPoints) {
  TinState s;
  TIN_InitState(&s);
  s.triangleCount = 1;
  s.extent[2] = 100, s.extent[3] = 50;
  s.batterySize = 9;
  ASSERT_EQ(TIN_CreateBattery(&s), 0);
  TinBattery* b = s.battery;
  const int32_t n = b->rows * b->columns;  // 8
  double left = b->x0 - 1, right = b->x0 + b->width + 1, below = b->y0 - 1,
         above = b->y0 + b->height + 1, mid = 25, midx = 50;
  struct Case {
    TinPoint p;
    int32_t cell;
  } cases[] = {
      {{b->x0 + b->width, b->y0 + b->height}, (b->columns - 1) * b->rows + b->rows - 1},
      {{b->x0, b->y0}, 0},
      {{left, below}, n},          {{left, mid}, n + 1},      {{left, above}, n + 2},
      {{midx, below}, n + 3},      {{midx, above}, n + 4},    {{right, below}, n + 5},
      {{right, mid}, n + 6},       {{right, above}, n + 7},
  };
  for (const auto& c : cases) EXPECT_EQ(TIN_BatteryCellNumber(b, c.p), c.cell) << c.p.x << "," << c.p.y;
  EXPECT_EQ(TIN_BatteryCell(b, {left, above}), TIN_BatteryCellAt(b, n + 2));
  TIN_FreeBattery(b);
}

TEST(TinBattery, AnEmptyExtent) {
  MessageCapture cap;
  TinState s;
  TIN_InitState(&s);
  s.batterySize = 9;
  EXPECT_EQ(TIN_CreateBattery(&s), 0);  // no triangles: quietly none
  EXPECT_EQ(s.battery, nullptr);
  EXPECT_EQ(s.locate, &TIN_LocateWalk);
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(TIN_SeedBattery(&s), -1);
  s.triangleCount = 3;
  EXPECT_EQ(TIN_CreateBattery(&s), -2);
  EXPECT_TRUE(cap.has("Invalid Tin-Box"));
  s.extent[2] = s.extent[3] = 1;
  s.batterySize = 0x7FFFFFFF;  // far more cells than memory should hold
  EXPECT_EQ(TIN_CreateBattery(&s), -3);
  EXPECT_EQ(s.battery, nullptr);
}

namespace {
// A battery of about size cells over the TIN, seeded; none when either step fails.
TinBattery* seededBattery(TinState* tin, int32_t size) {
  tin->batterySize = size;
  if (TIN_CreateBattery(tin) != 0 || TIN_SeedBattery(tin) != 0) return nullptr;
  return tin->battery;
}

// A TIN over an 11 x 11 grid with a seeded battery of four cells (none when that fails).
struct GridBattery {
  TempDir tmp;
  std::string dir = built(tmp.file("g"));
  ChannelTin tin{dir};
  TinBattery* b = seededBattery(tin.get(), 4);
  static std::string built(const std::string& dir) {
    buildTin(dir, tinGrid(11, 11));
    return dir;
  }
};
}  // namespace

TEST(TinBattery, SeedingBoxesTheCellsAndInvalidationMarksTheirCursors) {
  GridBattery grid;
  ChannelTin& tin = grid.tin;
  TinBattery* b = grid.b;
  ASSERT_TRUE(b);
  ASSERT_EQ(b->rows * b->columns, 4);
  for (int32_t i = 0; i < 4; ++i) {
    TinCursor* c = TIN_BatteryCellAt(b, i);
    EXPECT_GT(c->triangle, 0);
    EXPECT_EQ(c->refresh, 0);
    double cx = (c->vertex1.x + c->vertex2.x + c->vertex3.x) / 3,
           cy = (c->vertex1.y + c->vertex2.y + c->vertex3.y) / 3;
    EXPECT_TRUE(cx >= c->box[0] && cx <= c->box[2] && cy >= c->box[1] && cy <= c->box[3]) << i;
  }
  int32_t t0 = TIN_BatteryCellAt(b, 0)->triangle;
  double box[4] = {0, 0, 1, 1};
  TIN_InvalidateCursors(tin.get(), box, t0, -5);
  EXPECT_EQ(TIN_BatteryCellAt(b, 0)->refresh, 1);
  EXPECT_EQ(TIN_BatteryCellAt(b, 3)->refresh, 0);
  TIN_InvalidateAllCursors(tin.get());
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(TIN_BatteryCellAt(b, i)->refresh, 1);
  // A refreshed cursor reloads its triangle and still finds the point.
  TinCursor* c = TIN_Locate(tin.get(), {2.5, 2.2});
  EXPECT_EQ(c->outside, 0);
  EXPECT_EQ(c->refresh, 0);
}

namespace {
int traceSteps = 0;
int32_t countTraceStep(TinCursor*, int32_t*, double, double, double, int32_t, int32_t) {
  return ++traceSteps;
}
}  // namespace

TEST(TinBattery, TheTraceCursorReWalksWithoutItsHooksAndGetsThemBack) {
  TempDir tmp;
  buildTin(tmp.file("g"), tinGrid(5, 5));
  ChannelTin tin(tmp.file("g"));
  TIN_SetTraceHooks(tin.get(), nullptr, countTraceStep, nullptr);
  traceSteps = 0;
  TinCursor* t = TIN_TraceSegment(tin.get(), {0.2, 0.1}, {3.5, 3.2});
  EXPECT_EQ(t->start.x, 0.2);
  EXPECT_GT(traceSteps, 1);
  int32_t at = t->triangle;
  int before = traceSteps;
  double box[4] = {0, 0, 4, 4};
  TIN_InvalidateCursors(tin.get(), box, at, -1);
  EXPECT_EQ(traceSteps, before);  // the re-walk ran without the hook
  EXPECT_EQ(t->stepHook, &countTraceStep);  // and the hook is back
  EXPECT_EQ(t->triangle, at);
  EXPECT_EQ(t->target.x, 3.5);
  TinCursorHook b, a;
  TinStepHook s;
  TIN_TakeTraceHooks(tin.get(), &b, &s, &a);
  EXPECT_EQ(s, &countTraceStep);
  EXPECT_EQ(t->stepHook, nullptr);
}

// The narrow invalidation after a change of one triangle marks the same cell cursors as the
// scan over the triangle's box, for every triangle and for cells smaller and larger than it.
TEST(TinBattery, InvalidatingOneTriangleMarksWhatTheBoxScanMarks) {
  TempDir tmp;
  buildTin(tmp.file("g"), tinGrid(11, 11));
  ChannelTin tin(tmp.file("g"));
  // With 400 cells every triangle is larger than a cell: each cursor is marked already.
  for (auto [size, marks] : {std::pair{9, true}, std::pair{100, true}, std::pair{400, false}}) {
    tin->batterySize = size;
    ASSERT_EQ(TIN_CreateBattery(tin.get()), 0);
    ASSERT_EQ(TIN_SeedBattery(tin.get()), 0);
    TinBattery* b = tin->battery;
    const int32_t cells = b->rows * b->columns + 8;
    // Cursors spread over the TIN, some of them left on a triangle that leaves their cell.
    for (int32_t i = 0; i < cells; ++i) TIN_Locate(tin.get(), {0.37 * (i % 27), 0.41 * (i % 25)});
    std::vector<uint8_t> start(cells), scan(cells);
    for (int32_t i = 0; i < cells; ++i) start[i] = TIN_BatteryCellAt(b, i)->refresh;
    int32_t marked = 0;
    for (int32_t t = 1; t <= tin->triangleCount; ++t) {
      int32_t n[3];
      TIN_ReadTriangleNodes(tin.get(), t, n);
      double box[4] = {1e30, 1e30, -1e30, -1e30};
      for (int32_t k : n) {
        TinPoint p{0, 0};
        TIN_ReadNode(tin.get(), k, &p);
        box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
      }
      TIN_InvalidateCursors(tin.get(), box, t, t);
      for (int32_t i = 0; i < cells; ++i) scan[i] = TIN_BatteryCellAt(b, i)->refresh, TIN_BatteryCellAt(b, i)->refresh = start[i];
      tinInvalidateTriangles(tin.get(), box, t, box, 0);
      for (int32_t i = 0; i < cells; ++i) {
        EXPECT_EQ(TIN_BatteryCellAt(b, i)->refresh, scan[i]) << "cells " << size << " triangle " << t << " cell " << i;
        marked += scan[i] != start[i];
        TIN_BatteryCellAt(b, i)->refresh = start[i];
      }
    }
    EXPECT_EQ(marked > 0, marks) << size;
  }
}

TEST(TinBattery, AnOuterCellsCursorIsMarkedWhenItsTriangleChanges) {
  GridBattery grid;
  ChannelTin& tin = grid.tin;
  TinBattery* b = grid.b;
  ASSERT_TRUE(b);
  const int32_t n = b->rows * b->columns;
  // A search left of the TIN walks the left outer cell's cursor onto a hull triangle.
  TinCursor* c = TIN_Locate(tin.get(), {-50, 5});
  ASSERT_EQ(c, TIN_BatteryCellAt(b, n + 1));
  const int32_t t = c->triangle;
  ASSERT_GT(t, 0);
  EXPECT_EQ(c->refresh, 0);
  double box[4] = {0, 0, 1, 1};
  tinInvalidateTriangles(tin.get(), box, t + 1 <= tin->triangleCount ? t + 1 : t - 1, box, 0);
  EXPECT_EQ(c->refresh, 0);  // another triangle
  tinInvalidateTriangles(tin.get(), box, t, box, 0);
  EXPECT_EQ(c->refresh, 1);
}

// The crossing trace and z at a point.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"

namespace {
using Tri = std::array<int32_t, 3>;
// The square (0,0) (0,10) (10,10) (10,0) with z 1-4, cut along 2-4.
struct Square : ScratchTin {
  Square()
      : ScratchTin({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{1, 2, 4}, {2, 3, 4}},
                   edgesOf({{1, 2, 4}, {2, 3, 4}})) {
    s.extent[0] = s.extent[1] = 0;
    s.extent[2] = s.extent[3] = 10;
  }
};

std::vector<TinTracePoint> readAll(TinState* s, std::vector<int32_t>* counts = nullptr) {
  std::vector<TinTracePoint> out;
  TinTracePoint p;
  int32_t n;
  while ((n = TIN_TraceNextCrossing(s, &p)) >= 0) {
    out.push_back(p);
    if (counts) counts->push_back(n);
  }
  if (counts) counts->push_back(n);
  return out;
}
}  // namespace

TEST(TinTrace, PointsSegmentsAndTheHull) {
  Square q;
  TinState* s = q.get();
  // One point inside.
  ASSERT_EQ(TIN_TraceStart(s), 0);
  EXPECT_EQ(TIN_TraceAddPoint(s, {2, 3}), 1);
  std::vector<TinTracePoint> r = readAll(s);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].inData, -1);
  EXPECT_FLOAT_EQ(r[0].z, 1.9f);
  TIN_TraceEnd(s);
  // Two points in one triangle.
  TIN_TraceStart(s);
  TIN_TraceAddPoint(s, {2, 3});
  EXPECT_EQ(TIN_TraceAddPoint(s, {3, 2}), 2);
  TIN_TraceEnd(s);
  // Leaving the TIN: start, the diagonal, the hull exit, the end outside.
  TIN_TraceStart(s);
  TIN_TraceAddPoint(s, {2, 3});
  EXPECT_EQ(TIN_TraceAddPoint(s, {20, 3}), -4);
  std::vector<int32_t> counts;
  r = readAll(s, &counts);
  EXPECT_EQ(counts, (std::vector<int32_t>{3, 2, 1, 0, -1}));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NEAR(r[1].x, 7, 1e-9);
  EXPECT_NEAR(r[1].z, 0.3 * 2 + 0.7 * 4, 1e-5);  // on the diagonal between nodes 2 and 4
  EXPECT_NEAR(r[2].x, 10, 1e-9);
  EXPECT_EQ(r[2].inside, 1);
  EXPECT_EQ(r[3].inside, 0);
  EXPECT_EQ(r[3].x, 20);
  TIN_TraceEnd(s);
  // Outside to outside, missing the TIN: one record for the new point.
  TIN_TraceStart(s);
  EXPECT_EQ(TIN_TraceAddPoint(s, {-5, -5}), -1);
  EXPECT_EQ(TIN_TraceAddPoint(s, {-5, 20}), -2);
  TIN_TraceEnd(s);
  // Outside to outside across the TIN: entry, diagonal, exit, end.
  TIN_TraceStart(s);
  TIN_TraceAddPoint(s, {-5, 3});
  EXPECT_EQ(TIN_TraceAddPoint(s, {20, 3}), -5);
  r = readAll(s);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_NEAR(r[1].x, 0, 1e-9);
  EXPECT_NEAR(r[1].y, 3, 1e-9);
  EXPECT_EQ(r[1].inside, 1);
  EXPECT_NEAR(r[2].x, 7, 1e-9);
  EXPECT_NEAR(r[3].x, 10, 1e-9);
  EXPECT_EQ(r[4].inside, 0);
  TIN_TraceEnd(s);
  // Outside, then inside: the hull entry, then the point.
  TIN_TraceStart(s);
  TIN_TraceAddPoint(s, {-5, 3});
  EXPECT_EQ(TIN_TraceAddPoint(s, {2, 3}), 3);
  r = readAll(s);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[1].x, 0, 1e-9);
  EXPECT_NEAR(r[2].x, 2, 1e-9);
  EXPECT_EQ(TIN_TraceEnd(s), 0);
  EXPECT_EQ(TIN_TraceEnd(s), -1);
  TinTracePoint p;
  EXPECT_EQ(TIN_TraceNextCrossing(s, &p), -1);
}

TEST(TinZ, PlaneNoDataAndTheEdgeTrace) {
  {
    Square q;
    TinState* s = q.get();
    EXPECT_FLOAT_EQ(TIN_ZAtPoint(s, {2, 3}), 1.9f);
    EXPECT_EQ(TIN_ZAtPoint(s, {-1, 5}), kTinNoDataZ);
    EXPECT_FLOAT_EQ(TIN_ZAtPoint(s, {0, 10}), 2.0f);  // on a node
    TIN_SetMask(s, 1, 1);
    TIN_InvalidateAllCursors(s);
    EXPECT_EQ(TIN_ZAtPoint(s, {2, 3}), kTinNoDataZ);
  }
  {
    Square q;
    TinState* s = q.get();
    float nd = kTinNoDataZ;
    TIN_WriteZ(s, 1, &nd);  // node (0, 0) has no z
    EXPECT_EQ(TIN_ZAtPoint(s, {2, 3}), kTinNoDataZ);  // away from the opposite edge
    // On the diagonal 2-4, located in triangle 1: the trace's crossing of the diagonal.
    EXPECT_NEAR(TIN_ZAtPoint(s, {3, 7}), 0.7 * 2 + 0.3 * 4, 1e-5);
  }
}

// The points and insertion loop shared by the TIN benchmarks and the saved-file check
// (tinio_files): random points, their Hilbert order, a square TIN with a battery and the
// insertion that grows the battery with the TIN.
#pragma once
#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"

namespace tinbench {
// Uniform random points in the unit square (0, 0) - (1000, 1000), the same for every run.
std::vector<TinLinePoint> randomPoints(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1000.0);
  std::vector<TinLinePoint> pts(static_cast<std::size_t>(n));
  for (auto& p : pts) p = {u(rng), u(rng), static_cast<float>(u(rng) / 10)};
  return pts;
}
// The square (-1, -1) - (1001, 1001) as two triangles, with a battery of nine cells.
TinState* squareTin(bool battery, const char* name = "benchsquare") {
  TinOption opt[] = {{0, 0}, {1, 0}};
  TinState* s = TIN_OpenTin(name, opt, 2);
  tinWriteStartSquare(s, -1, -1, 1001, 1001, {0, 0, 0, 0});
  if (battery) {
    s->batterySize = 9;
    TIN_CreateBattery(s);
    TIN_SeedBattery(s);
  }
  return s;
}

// Index of (x, y) along a Hilbert curve over a 65536 x 65536 grid of the square 0 - 1000.
uint64_t hilbertIndex(double x, double y) {
  const uint32_t n = 65536;
  auto cell = [&](double v) {
    double c = v / 1000.0 * n;
    return static_cast<uint32_t>(std::clamp(c, 0.0, n - 1.0));
  };
  uint32_t hx = cell(x), hy = cell(y);
  uint64_t d = 0;
  for (uint32_t sq = n / 2; sq > 0; sq /= 2) {
    uint32_t rx = (hx & sq) > 0, ry = (hy & sq) > 0;
    d += static_cast<uint64_t>(sq) * sq * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) hx = n - 1 - hx, hy = n - 1 - hy;
      std::swap(hx, hy);
    }
  }
  return d;
}
// The points in the order of the Hilbert curve: each insertion lands near the last one.
// Keys and positions are sorted (by key alone, so that the order is the one of sorting the
// points themselves), then the points are gathered.
void hilbertSort(std::vector<TinLinePoint>& pts) {
  std::vector<std::pair<uint64_t, uint32_t>> keyed;
  keyed.reserve(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i)
    keyed.push_back({hilbertIndex(pts[i].x, pts[i].y), static_cast<uint32_t>(i)});
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TinLinePoint> sorted(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) sorted[i] = pts[keyed[i].second];
  pts.swap(sorted);
}

// Inserts the points; the battery grows with the TIN, re-made at a cell for 64 nodes whenever
// the node count has doubled, so that every cell's cursor stays near its cell (a cell cursor
// seeded while the TIN had a few triangles would walk across the whole TIN). In Hilbert order
// the last point is mostly in the same cell, so that a walk is short; smaller cells cost more
// in cursor memory than they save in walking (a cell for 16 nodes was about 15% slower).
void insertAll(TinState* s, const std::vector<TinLinePoint>& pts) {
  int32_t next = 64;
  for (const TinLinePoint& p : pts) {
    TIN_AddPoint(s, p);
    if (s->battery && s->nodeCount >= next) {
      s->batterySize = s->nodeCount / 64;
      TIN_CreateBattery(s);
      TIN_SeedBattery(s);
      next *= 2;
    }
  }
}

}  // namespace tinbench

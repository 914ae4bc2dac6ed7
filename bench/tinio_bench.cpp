// Point location in a TIN: the walk from the last position against the battery, for random
// and for ordered queries. With a battery a query costs about the same in either order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"

namespace {
constexpr int32_t kSide = 300;  // nodes per side

// A scratch TIN of kSide x kSide nodes, each unit cell cut into two clockwise triangles.
TinState* gridTin(int32_t battery) {
  TinOption opt[] = {{0, 0}, {1, 0}};
  TinState* s = TIN_OpenTin("benchtin", opt, 2);
  auto id = [](int32_t i, int32_t j) { return j * kSide + i + 1; };
  for (int32_t j = 0; j < kSide; ++j)
    for (int32_t i = 0; i < kSide; ++i) {
      TinPoint p{double(i), double(j)};
      float z = float(i + j);
      TIN_WriteNode(s, id(i, j), &p);
      TIN_WriteZ(s, id(i, j), &z);
    }
  std::vector<std::array<int32_t, 3>> tri;
  for (int32_t j = 0; j + 1 < kSide; ++j)
    for (int32_t i = 0; i + 1 < kSide; ++i) {
      int32_t a = id(i, j), b = id(i, j + 1), c = id(i + 1, j + 1), e = id(i + 1, j);
      tri.push_back({a, b, e});
      tri.push_back({b, c, e});
    }
  std::map<std::pair<int32_t, int32_t>, int32_t> edge;
  for (std::size_t t = 0; t < tri.size(); ++t)
    for (int32_t k = 1; k <= 3; ++k)
      edge[{tri[t][(k + 1) % 3], tri[t][k - 1]}] = int32_t(3 * t + k);
  for (std::size_t t = 0; t < tri.size(); ++t) {
    int32_t e[3];
    for (int32_t k = 1; k <= 3; ++k) {
      auto it = edge.find({tri[t][k - 1], tri[t][(k + 1) % 3]});
      e[k - 1] = it == edge.end() ? 0 : it->second;
    }
    TIN_WriteTriangleNodes(s, int32_t(t + 1), tri[t].data());
    TIN_WriteTriangleEdges(s, int32_t(t + 1), e);
  }
  s->nodeCount = kSide * kSide;
  s->triangleCount = int32_t(tri.size());
  s->extent[2] = s->extent[3] = kSide - 1;
  if (battery > 1) {
    s->batterySize = battery;
    TIN_CreateBattery(s);
    TIN_SeedBattery(s);
  }
  return s;
}

std::vector<TinPoint> queries(bool ordered) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.0, kSide - 1.0);
  std::vector<TinPoint> pts(4096);
  for (auto& p : pts) p = {u(rng), u(rng)};
  if (ordered) std::sort(pts.begin(), pts.end(), [](TinPoint a, TinPoint b) { return a.y < b.y; });
  return pts;
}

void locate(benchmark::State& st) {
  TinState* s = gridTin(int32_t(st.range(0)));
  std::vector<TinPoint> pts = queries(st.range(1) != 0);
  std::size_t i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(TIN_Locate(s, pts[i])->triangle);
    i = (i + 1) % pts.size();
  }
  TIN_CloseTin(s);
}
}  // namespace

// Arguments: battery size (1 none), ordered queries (0 random, 1 sorted by y).
BENCHMARK(locate)->Args({1, 0})->Args({1, 1})->Args({2500, 0})->Args({2500, 1});

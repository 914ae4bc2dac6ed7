// Point location in a TIN: the walk from the last position against the battery, for random
// and for ordered queries. With a battery a query costs about the same in either order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "gavlib/tinio/testtin.h"
#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"
#include "bench/tinio_points.h"

using namespace tinbench;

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

// ---- Insertion of random points, and location in the TIN they make ----
namespace {
// With TIN_BENCH_POINTS set, the points are also written there (x, y float64 pairs) for the
// comparison script.
void dumpPoints(const std::vector<TinLinePoint>& pts, const char* suffix) {
  const char* dir = std::getenv("TIN_BENCH_POINTS");
  if (!dir) return;
  std::string path = std::string(dir) + "/" + suffix;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    for (const TinLinePoint& p : pts) {
      double xy[2] = {p.x, p.y};
      std::fwrite(xy, sizeof xy, 1, f);
    }
    std::fclose(f);
  }
}
// The thread's CPU time in seconds: on a machine shared with other work the wall clock mostly
// measures the waits for a processor.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
// Peak resident memory of the process in MB (VmHWM).
double peakMegabytes() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
  std::fclose(f);
  return kb / 1024;
}
// Arguments: points, order (0 as drawn, 1 sorted along a Hilbert curve first; the sort is
// part of the measured time).
void insert(benchmark::State& st) {
  const int64_t n = st.range(0);
  const bool sorted = st.range(1) != 0;
  std::vector<TinLinePoint> drawn = randomPoints(n, 5);
  dumpPoints(drawn, ("insert-" + std::to_string(n)).c_str());
  double seconds = 0, cpu = 0;
  for (auto _ : st) {
    st.PauseTiming();
    TinState* s = squareTin(true);
    // Only the sorted order needs a copy to sort: as drawn, the points are inserted from the one
    // vector, so that the peak memory is the TIN's and its input's alone (as a peer's is).
    std::vector<TinLinePoint> pts = sorted ? drawn : std::vector<TinLinePoint>{};
    st.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    double c0 = cpuSeconds();
    if (sorted) hilbertSort(pts);
    insertAll(s, sorted ? pts : drawn);
    cpu += cpuSeconds() - c0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    st.PauseTiming();
    if (s->nodeCount != n + 4) st.SkipWithError("a point was not inserted");
    TIN_CloseTin(s);
    st.ResumeTiming();
  }
  st.counters["us_per_point"] = seconds * 1e6 / (static_cast<double>(n) * static_cast<double>(st.iterations()));
  st.counters["cpu_s"] = cpu / static_cast<double>(st.iterations());
  st.counters["peak_MB"] = peakMegabytes();
}

// Sorted along rows of 1000 bands, alternating in x, so that each query is near the last.
void sortSpatially(std::vector<TinPoint>& q) {
  auto band = [](const TinPoint& p) { return static_cast<int32_t>(p.y); };
  std::sort(q.begin(), q.end(), [&](const TinPoint& a, const TinPoint& b) {
    int32_t ba = band(a), bb = band(b);
    if (ba != bb) return ba < bb;
    return (ba % 2 == 0) ? a.x < b.x : a.x > b.x;
  });
}

void locateInserted(benchmark::State& st) {
  const int64_t n = st.range(0), queries = st.range(3);
  const bool battery = st.range(1) != 0, sorted = st.range(2) != 0;
  std::vector<TinLinePoint> pts = randomPoints(n, 5);
  hilbertSort(pts);
  TinState* s = squareTin(true);
  insertAll(s, pts);
  if (battery) {
    // For location a cell holds about two nodes: a walk from its cursor is a step or two.
    s->batterySize = s->nodeCount / 2;
    TIN_CreateBattery(s);
    TIN_SeedBattery(s);
  } else {
    TIN_FreeBattery(s->battery);
    s->battery = nullptr;
    s->locate = TIN_LocateWalk;
  }
  std::vector<TinLinePoint> qp = randomPoints(queries, 9);
  std::vector<TinPoint> q;
  for (const TinLinePoint& p : qp) q.push_back({p.x, p.y});
  dumpPoints(qp, ("queries-" + std::to_string(queries)).c_str());
  if (sorted) sortSpatially(q);
  int64_t found = 0;
  double seconds = 0;
  for (auto _ : st) {
    auto t0 = std::chrono::steady_clock::now();
    for (const TinPoint& p : q) found += TIN_Locate(s, p)->triangle > 0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(found);
  st.counters["us_per_query"] = seconds * 1e6 / (static_cast<double>(queries) * static_cast<double>(st.iterations()));
  st.counters["peak_MB"] = peakMegabytes();
  TIN_CloseTin(s);
}

// Random and sorted queries timed in one run on one TIN, so that a loaded machine slows both
// alike: rounds alternate the two orders; the medians and the median of the per-round ratio
// (random over sorted), in thread CPU time, are reported. Arguments: points, rounds, nodes per
// battery cell, battery cells per node (the battery has nodes * cells per node / nodes per cell cells).
void locateOrders(benchmark::State& st) {
  const int64_t n = st.range(0), rounds = st.range(1), perCell = st.range(2), perNode = st.range(3);
  std::vector<TinLinePoint> pts = randomPoints(n, 5);
  hilbertSort(pts);
  TinState* s = squareTin(true);
  insertAll(s, pts);
  s->batterySize = static_cast<int32_t>(s->nodeCount * perNode / perCell);
  TIN_CreateBattery(s);
  TIN_SeedBattery(s);
  std::vector<TinLinePoint> qp = randomPoints(n, 9);
  std::vector<TinPoint> random, sorted;
  for (const TinLinePoint& p : qp) random.push_back({p.x, p.y});
  sorted = random;
  sortSpatially(sorted);
  auto timed = [&](const std::vector<TinPoint>& q, int64_t& found) {
    double t0 = cpuSeconds();
    for (const TinPoint& p : q) found += TIN_Locate(s, p)->triangle > 0;
    return cpuSeconds() - t0;
  };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  std::vector<double> tr, ts, ratio;
  int64_t found = 0;
  for (auto _ : st) {
    for (int64_t r = 0; r < rounds; ++r) {
      double a = timed(random, found), b = timed(sorted, found);
      tr.push_back(a);
      ts.push_back(b);
      ratio.push_back(a / b);
    }
  }
  benchmark::DoNotOptimize(found);
  if (found != 2 * n * static_cast<int64_t>(tr.size())) st.SkipWithError("a query was not located");
  st.counters["random_us"] = median(tr) * 1e6 / static_cast<double>(n);
  st.counters["sorted_us"] = median(ts) * 1e6 / static_cast<double>(n);
  st.counters["ratio"] = median(ratio);
  st.counters["peak_MB"] = peakMegabytes();
  TIN_CloseTin(s);
}
}  // namespace

// Insertion of 100,000 and 1,000,000 points into a two-triangle square with a battery, in
// Hilbert order and as drawn.
BENCHMARK(insert)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Location in the TIN of 1,000,000 points; arguments: points, battery, sorted queries, queries.
// Without a battery a random query walks across the TIN (about a thousand triangles), so that
// case takes fewer queries; its time per query stands beside the others.
BENCHMARK(locateInserted)
    ->Args({1000000, 1, 0, 1000000})
    ->Args({1000000, 1, 1, 1000000})
    ->Args({1000000, 0, 0, 20000})
    ->Args({1000000, 0, 1, 1000000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Random against sorted queries in one run, five alternating rounds, with a battery cell for
// about two nodes, for about eight, and three cells for a node. A random query costs about
// one wait for memory per record it reads; with cells smaller than the triangles most of
// them end in the triangle the cell's last search ended in, and read nothing but the cell.
BENCHMARK(locateOrders)
    ->Args({1000000, 5, 2, 1})
    ->Args({1000000, 5, 8, 1})
    ->Args({1000000, 5, 1, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

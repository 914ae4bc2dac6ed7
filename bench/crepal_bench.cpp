// The polygon build on grid coverages of about 6,000 to 100,000 arcs (k x k cells, one label
// each, 2k(k+1) arcs): time and memory (the peak_rss_MB counter) should grow no faster than
// n log n in the number of arcs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "general/crepal/crepal.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"

namespace {
namespace fs = std::filesystem;

// Cell (i, j) spans x i..i+1, y j..j+1 and is polygon 2 + j k + i; polygon 1 surrounds the grid.
void writeGrid(const std::string& cov, int32_t k) {
  int32_t st = 0, h = 0, rec = 0;
  CCREAT(Field::of(cov), st);
  auto node = [&](int32_t i, int32_t j) { return 1 + j * (k + 1) + i; };
  auto cell = [&](int32_t i, int32_t j) { return (i < 0 || j < 0 || i >= k || j >= k) ? 1 : 2 + j * k + i; };
  ARCCRE(h, Field::of(cov), 2, 1, st);
  ArcRecord a;
  for (int32_t j = 0; j <= k; ++j)
    for (int32_t i = 0; i < k; ++i) {  // eastwards along y = j: north on the left
      a.from = node(i, j), a.to = node(i + 1, j), a.left = cell(i, j), a.right = cell(i, j - 1);
      a.xy = {double(i), double(j), i + 0.5, j + 0.01, double(i + 1), double(j)};
      ++a.id;
      ARCWT(h, rec, a);
    }
  for (int32_t i = 0; i <= k; ++i)
    for (int32_t j = 0; j < k; ++j) {  // northwards along x = i: west on the left
      a.from = node(i, j), a.to = node(i, j + 1), a.left = cell(i - 1, j), a.right = cell(i, j);
      a.xy = {double(i), double(j), double(i), double(j + 1)};
      ++a.id;
      ARCWT(h, rec, a);
    }
  ARCCLS(h);
  LABCRE(h, Field::of(cov), 2, 1, st);
  for (int32_t j = 0; j < k; ++j)
    for (int32_t i = 0; i < k; ++i) {
      LabelRecord l;
      l.id = cell(i, j);
      l.poly = cell(i, j);
      l.x = i + 0.5, l.y = j + 0.5;
      LABWT(h, rec, l);
    }
  LABCLS(h);
}

void BM_PolygonBuild(benchmark::State& state) {
  const int32_t k = static_cast<int32_t>(state.range(0));
  fs::path old = fs::current_path();
  char tmpl[] = "/tmp/crepal_benchXXXXXX";
  fs::path dir = ::mkdtemp(tmpl);
  fs::current_path(dir);
  gvSetLineSink([](Severity, const std::string&) {});
  writeGrid("grid", k);
  std::vector<int32_t> work(200000);
  for (auto _ : state) COVPAL(Field::of("grid"), work, static_cast<int32_t>(work.size()));
  const int64_t arcs = 2LL * k * (k + 1);
  state.SetItemsProcessed(state.iterations() * arcs);
  state.SetComplexityN(arcs);
  // The sizes run in ascending order, so the process's peak so far is this size's peak.
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  gvSetLineSink(nullptr);
  gvfeatReset();
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_PolygonBuild)
    ->Arg(56)
    ->Arg(80)
    ->Arg(112)
    ->Arg(160)
    ->Arg(224)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

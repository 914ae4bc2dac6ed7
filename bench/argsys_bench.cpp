// Reading an argument stream: texts of the common field widths and numbers, as a command's
// start reads them, from a stream already in memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/gvbase/stream.h"
#include "process/argsys/argsys.h"

namespace {
std::string makeStream(int texts) {
  std::string path = "/tmp/argsys_bench_" + std::to_string(::getpid()) + ".sfile";
  int32_t st;
  SSETFIL(Field::of(path));
  SCREAT(st);
  Chars<128> t("a fairly long path name /data/work/coverages/roads");
  for (int i = 0; i < texts; ++i) {
    ARGSCH(t);
    ARGSIN(i);
  }
  SCLOSE();
  return path;
}
}  // namespace

static void BM_ReadTextsAndIntegers(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::string path = makeStream(n);
  for (auto _ : state) {
    int32_t st;
    SSETFIL(Field::of(path));
    SOPEN(st);
    Chars<128> t;
    int32_t v;
    for (int i = 0; i < n; ++i) {
      ARGRCH(t);
      ARGRIN(v);
    }
    benchmark::DoNotOptimize(v);
    SCLOSE();
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadTextsAndIntegers)->Arg(16)->Arg(4096);

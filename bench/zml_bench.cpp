// The ZML statement loop on a counted &DO loop run from a ZML file: 1,000,000 passes of one
// &SETVAR. bench/zml_jimsh.py runs the same loop in jimsh beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/stacks.h"
#include "zml/zml/startup.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"

namespace {
std::string loopFile(int64_t passes, const char* body = "  &setvar x %i%\n") {
  auto path = std::filesystem::temp_directory_path() / ("zmlbench-" + std::to_string(getpid()) + ".zml");
  std::ofstream out(path);
  out << "&do i = 1 &to " << passes << "\n" << body << "&end\ndone\n";
  return path.string();
}
void startInterpreter() {
  gvResetProcessState();
  interpreterSteps().tableInitialisers();
  MESINI();
  strini();
  STKINI();
  symini();
  symscp(0);
  MESIAM(Field::of("DXFIMPORT"));
  ZMLINI();
  gvLineQueue({"end"});
}

void runLoop(benchmark::State& state, const char* body);
void countedLoop(benchmark::State& state) { runLoop(state, "  &setvar x %i%\n"); }
// The same loop with a second statement that the statement loop runs itself (a quoted value):
// the cost of a pass through the general statement machinery.
void generalLoop(benchmark::State& state) { runLoop(state, "  &setvar x %i%\n  &setvar y 'q'\n"); }
void runLoop(benchmark::State& state, const char* body) {
  const int64_t passes = state.range(0);
  std::string file = loopFile(passes, body);
  for (auto _ : state) {
    state.PauseTiming();
    startInterpreter();
    int32_t st = 0;
    srcRunFile(Field::of(file), st);
    state.ResumeTiming();
    Chars<1024> line;
    int32_t request = 0;
    ZMLRDX(line, request);
    if (st != 0 || line.view() != "done") state.SkipWithError("the loop did not run to its end");
  }
  std::filesystem::remove(file);
  state.counters["ns_per_pass"] =
      benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(countedLoop)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
// A short run for instruction counts under callgrind (--benchmark_filter=countedLoop/10000/ and /110000/):
// the difference of two lengths gives the instructions of one pass.
BENCHMARK(countedLoop)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(countedLoop)->Arg(110000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(generalLoop)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(generalLoop)->Arg(110000)->Unit(benchmark::kMillisecond)->Iterations(1);

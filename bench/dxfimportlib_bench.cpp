// dxfimport on drawings of 25,000 to 200,000 entities (lines, points, texts and short
// polylines on four layers): the time per entity should not grow with the drawing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/dxfimport/dxfimport.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"

namespace {

namespace fs = std::filesystem;

// Entity k stands at x = k % 1000, y = k / 1000, so k = 2501 becomes a POINT on WELLS at (501, 2).
// A polyline counts as one entity, although it also writes four VERTEX records and a SEQEND.
void writeDrawing(const std::string& path, int entities) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("  0\nSECTION\n  2\nENTITIES\n", f);
  for (int k = 0; k < entities; ++k) {
    double x = k % 1000, y = k / 1000;
    const char* layer = k % 4 == 0 ? "ROADS" : k % 4 == 1 ? "WELLS" : k % 4 == 2 ? "NAMES" : "PIPES";
    switch (k % 4) {
      case 0:
        std::fprintf(f, "  0\nLINE\n  8\n%s\n 10\n%g\n 20\n%g\n 11\n%g\n 21\n%g\n", layer, x, y,
                     x + 0.5, y + 0.5);
        break;
      case 1:
        std::fprintf(f, "  0\nPOINT\n  8\n%s\n 10\n%g\n 20\n%g\n", layer, x, y);
        break;
      case 2:
        std::fprintf(f, "  0\nTEXT\n  8\n%s\n 10\n%g\n 20\n%g\n 40\n0.2\n  1\nT%d\n", layer, x, y, k);
        break;
      default:
        std::fprintf(f, "  0\nPOLYLINE\n  8\n%s\n", layer);
        // The vertices lie 0.1 apart along the row; the second has bulge 0.5 (group 42), so the
        // segment from it to the third is an arc.
        for (int v = 0; v < 4; ++v)
          std::fprintf(f, "  0\nVERTEX\n  8\n%s\n 10\n%g\n 20\n%g\n 42\n%s\n", layer, x + v * 0.1,
                       y, v == 1 ? "0.5" : "0");
        std::fputs("  0\nSEQEND\n", f);
        break;
    }
  }
  std::fputs("  0\nENDSEC\n  0\nEOF\n", f);
  std::fclose(f);
}

void BM_DxfImport(benchmark::State& state) {
  fs::path old = fs::current_path();
  char tmpl[] = "/tmp/dxfimport_benchXXXXXX";
  fs::path dir = ::mkdtemp(tmpl);
  fs::current_path(dir);
  // Written once before the loop, so generating the drawing is not timed.
  writeDrawing("drawing.dxf", static_cast<int>(state.range(0)));
  gvSetLineSink([](Severity, const std::string&) {});
  int run = 0;
  for (auto _ : state) {
    // Each pass imports into a new name (cover0, cover1, ...), because earlier coverages stay in
    // the scratch directory until the end.
    std::string cover = "cover" + std::to_string(run++);
    // The resets and the closing of the coverages run inside the loop and count towards the
    // measured time.
    gvfeatReset();
    lntReset();
    prsReset();
    DXINIT();
    dxfLayersClose();
    DXFLYT.reset();
    dxfVocabulary();
    gvLineQueue({"$REST", "Y"});
    DXFCOV(Field::of("drawing.dxf"), Field::of(cover), 40, 20);
    gvfeatCloseAll();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
  gvSetLineSink(nullptr);
  // Leaves the scratch directory before deleting it.
  fs::current_path(old);
  fs::remove_all(dir);
}
// Range adds the powers of two between its two ends: 25000, 32768, 65536, 131072 and 200000.
BENCHMARK(BM_DxfImport)
    ->RangeMultiplier(2)
    ->Range(25000, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

// Image library: rows of uncompressed NITF images (8 and 12 bits, blocks of 512 pixels) and the
// identification of a name through its companion files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gavlib/imginf/imginf.h"

namespace {
// The static initializer runs once, so all callers share one directory. mkdtemp replaces the X's
// inside t itself, which is why t is returned; if it fails, /tmp serves instead.
std::string scratch() {
  static std::string dir = [] {
    std::string t = "/tmp/imginfbench-XXXXXX";
    return ::mkdtemp(t.data()) ? t : std::string("/tmp");
  }();
  return dir;
}

// A one-band image of n x n samples of the given bits, in blocks of 512 x 512.
std::string nitfFile(int n, int bits) {
  std::string path = scratch() + "/b" + std::to_string(n) + "_" + std::to_string(bits) + ".ntf";
  NitfImageSubheader s;
  nitfClearImageHeader(&s);
  nitfSetText(s.im, "IM");
  s.nrows = s.ncols = n;
  nitfSetText(s.pvtype, "INT");
  nitfSetText(s.irep, "MONO");
  s.abpp = int16_t(bits);
  s.icords = 'N';
  nitfSetText(s.ic, "NC");
  s.nbands = 1;
  s.imode = 'B';
  s.nppbh = s.nppbv = 512;
  // Rounds up to whole blocks: 2048 gives 2559 / 512 = 4 each way.
  s.nbpr = s.nbpc = (n + 511) / 512;
  s.nbpp = int16_t(bits);
  // Samples are packed, so 2048 x 2048 at 12 bits takes 16 * 262144 * 12 / 8 = 6291456 bytes.
  std::size_t bytes = std::size_t(s.nbpr) * std::size_t(s.nbpc) * 512 * 512 * std::size_t(bits) / 8;
  NitfFileHeader h;
  // On failure the path is still returned; the caller's own open then fails and skips the
  // benchmark.
  if (nitfReadFile(path.c_str(), "wb+", &h) != 0) return path;
  nitfSetText(h.fhdr, "NITF02.00");
  h.tables[0].count = 1;
  // The subheader length is known only after writing, so both headers are written with 0 first,
  // measured with ftell, then written again. The second image header leaves the file position
  // where the pixels must follow.
  h.tables[0].subheaderLength = {0};
  h.tables[0].dataLength = {int32_t(bytes)};
  nitfWriteFileHeader(&h);
  h.hl = int32_t(std::ftell(h.file));
  nitfWriteImageHeader(0, &h, &s);
  h.tables[0].subheaderLength = {int32_t(std::ftell(h.file) - h.hl)};
  nitfWriteFileHeader(&h);
  nitfWriteImageHeader(0, &h, &s);
  std::vector<unsigned char> data(bytes);
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<unsigned char>(i * 31);
  std::fwrite(data.data(), 1, data.size(), h.file);
  nitfCloseFile(&h);
  return path;
}

void readAllRows(benchmark::State& state) {
  const int n = int(state.range(0)), bits = int(state.range(1));
  std::string path = nitfFile(n, bits);
  NitfFileHeader h;
  NitfImageSubheader s;
  if (nitfReadFile(path.c_str(), "rb", &h) != 0 || nitfReadImageHeader(0, &h, &s) != 0) {
    state.SkipWithError("cannot open the image");
    return;
  }
  // Room for three two-byte values per pixel, 12288 bytes for 2048 pixels, more than this single
  // band needs.
  std::vector<unsigned char> row(3 * std::size_t(n) * 2);
  BandSelection sel;
  for (auto _ : state) {
    for (int r = 0; r < n; ++r) benchmark::DoNotOptimize(nitfReadRow(&h, &s, sel, r, row));
  }
  // Items are pixels, not rows.
  state.SetItemsProcessed(int64_t(state.iterations()) * n * n);
  nitfFreeImageHeader(&s);
  nitfCloseFile(&h);
}
BENCHMARK(readAllRows)->Args({2048, 8})->Args({2048, 12})->Unit(benchmark::kMillisecond);

void identifyByCompanion(benchmark::State& state) {
  std::string base = scratch() + "/scene";
  // Only an empty scene.bsq is created; the lookup below gets the name without its extension.
  if (std::FILE* f = std::fopen((base + ".bsq").c_str(), "wb")) std::fclose(f);
  for (auto _ : state) {
    std::string found;
    int32_t type = 0;
    benchmark::DoNotOptimize(imgIdentifyName(base.c_str(), found, type));
  }
}
BENCHMARK(identifyByCompanion);
}  // namespace

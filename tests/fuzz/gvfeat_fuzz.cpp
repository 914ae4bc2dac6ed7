// Fuzzes the feature-library readers through gvdump's forms: one file of a small sample
// coverage (or of its TABLO directory) is replaced by the input, then the coverage is dumped
// as text and as GeoJSON. The first byte picks the file. With GAV_FUZZ_SEEDS set it first
// writes every file of the sample as a seed.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/dump.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {
struct Kept {
  std::string path;
  std::string bytes;
};
std::vector<Kept> gFiles;

// Two arcs, a point, a label, one annotation and an AAT with a row per arc.
void buildSample() {
  int32_t st = 0, h = 0;
  COVCRE(Field::of("SAMPLE"), st);
  std::vector<double> a{0, 0, 10, 0, 10, 5}, b{10, 5, 0, 5};
  PUTLIN(1, 3, a);
  PUTLIN(2, 2, b);
  std::array<double, 2> p{5, 2.5};
  PUTPNT(3, p);
  std::vector<double> x{1}, y{4};
  PUTTXT(4, 4, Field::of("PARK"), 1, x, y, 2, 0.0, 1.5, 1.5, 1);
  COVCLS(Field::of("SAMPLE"));
  EXTCOV(Field::of("SAMPLE"), 4, st);
  CREIFT(Field::of("SAMPLE"), st);
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of("SAMPLE"), dir, user, prefix);
  TBLDEF(Field::of("SAMPLE.AAT"), dir, user, 0, h, st);
  TBLADI(h, 0, Field::of("SAMPLE-ID"), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1,
         -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("KIND"), Field::of(""), Field::of(""), kTblChar, 8, 8, -1, 4, 0, -1, -1,
         -1, -1, 0, st);
  std::vector<char> row(64);
  TblItem id, kind;
  int32_t ex = 0;
  TBLEXI(h, Field::of("SAMPLE-ID"), id, ex);
  TBLEXI(h, Field::of("KIND"), kind, ex);
  const char* kinds[] = {"ROAD", "RAIL \"X\""};
  for (int i = 1; i <= 2; ++i) {
    TBLIBF(h, row, 64, st);
    TBLENC(id, i, Field::of(""), 0, 64, row, st);
    TBLENC(kind, 0, Field::of(kinds[i - 1]), 8, 64, row, st);
    TBLPUT(h, i, row, st);
  }
  TBLCLS(h);
  gvfeatReset();
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  buildSample();
  for (const char* d : {"sample", "tablo"})
    for (auto& e : std::filesystem::directory_iterator(d)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      gFiles.push_back({e.path().string(), b});
    }
  std::sort(gFiles.begin(), gFiles.end(), [](const Kept& a, const Kept& b) { return a.path < b.path; });
  for (std::size_t i = 0; i < gFiles.size(); ++i) {
    std::string name = gFiles[i].path;
    std::replace(name.begin(), name.end(), '/', '_');
    fuzz::seed(name, std::string(1, char(i)) + gFiles[i].bytes);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || gFiles.empty()) return 0;
  const Kept& k = gFiles[data[0] % gFiles.size()];
  put(k.path, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  fuzz::run([] {
    std::string out;
    gvDumpCoverage("SAMPLE", out);
    out.clear();
    gvDumpGeoJson("SAMPLE", out);
  });
  gvfeatReset();
  put(k.path, k.bytes);
  return 0;
}

// Fuzzes the opening of a TIN data set and a few walks in it: the first byte picks one file of
// a small builder data set (bit 7: the version-60000 generation) and the rest replaces it.
// With GAV_FUZZ_SEEDS set it first writes every file of both sets as a seed.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/tin/tinbuild.h"

namespace {
constexpr int32_t kLater[] = {75, 74, 51, 52, 53, 54, 55};
constexpr int32_t kOlder[] = {88, 87, 81, 82, 83, 84, 85};

TinFixture fixture(int32_t version) {
  TinFixture s = tinGrid(4, 4);
  s.version = version;
  s.masked = {4, 5, 12};
  s.negated = {{2, 1}};
  return s;
}

void seeds() {
  for (int old = 0; old < 2; ++old) {
    std::string dir = old ? "seed60" : "seed70";
    buildTin(dir, fixture(old ? 60000 : 70001));
    for (int i = 0; i < 7; ++i) {
      std::string bytes;
      std::ifstream f(tinFile(dir, old ? kOlder[i] : kLater[i]), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(f), {});
      fuzz::seed(dir + "-" + std::to_string(i), std::string(1, static_cast<char>(i | (old << 7))) + bytes);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static bool started = [] {
    fuzz::start();
    gvSetFatalReturns(true);  // a triangle without area is reported and the walk goes on
    seeds();
    return true;
  }();
  (void)started;
  if (size < 1) return 0;
  const bool old = data[0] & 0x80;
  const int which = (data[0] & 0x7F) % 7;
  std::filesystem::remove_all("t");
  std::filesystem::remove_all("copy");
  buildTin("t", fixture(old ? 60000 : 70001));
  fuzz::writeFile(tinFile("t", old ? kOlder[which] : kLater[which]), data + 1, size - 1);
  try {
    TinOption opt[] = {{6, (data[0] & 0x40) ? 4 : 1}};
    TinState* s = TIN_OpenTin("t", opt, 1);
    if (!s) return 0;
    for (TinPoint p : {TinPoint{0.5, 0.5}, TinPoint{2.9, 0.1}, TinPoint{-1, 7}, TinPoint{1, 1}}) {
      TinCursor* c = TIN_Locate(s, p);
      TIN_CursorPlaneZ(c);
    }
    TIN_WriteTin(s, "copy", nullptr, 0);
    TIN_CloseTin(s);
  } catch (const ProcessEnd&) {
  }
  return 0;
}

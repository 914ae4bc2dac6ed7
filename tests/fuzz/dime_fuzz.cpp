// Fuzzes dimeconvert's reading of a DIME file into a new coverage (plane and geographic keys).
// The first byte picks the mode; the rest is the file. With GAV_FUZZ_SEEDS set it first writes
// seed files made by the test builders.
#include <filesystem>

#include "app/dimeconvert/dimeconvert.h"
#include "platform/gvfeat/coverage.h"
#include "tests/dime/dimefixture.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {
void writeSeeds() {
  std::string k1 = dimeGeoKey(340123, 1171234, 340200, 1171300);
  std::string k2 = dimeGeoKey(340300, 1171400, 340400, 1171500);
  std::string geo = dimeLine({{3, "MAIN"}, {205, k1}}) + "\n" + dimeLine({{3, "OTHER"}, {205, k2}}) +
                    "\n" + dimeLine({{3, "MAIN"}, {205, k1}}) + "\nSHORT LINE\n";
  fuzz::seed("geo.dime", std::string(1, '\1') + geo);
  std::string plane = dimeLine({{231, dimePlaneKey(1, 2, 3, 4)}}) + "\n" +
                      dimeLine({{231, dimePlaneKey(5, 6, 7, 8)}}) + "\n";
  fuzz::seed("plane.dime", std::string(1, '\0') + plane);
  fuzz::seed("both.dime", std::string(1, '\2') + plane + geo);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  writeSeeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::error_code ec;
  std::filesystem::remove_all("streets", ec);
  std::filesystem::remove_all("tablo", ec);
  gvfeatReset();
  fuzz::writeFile("in.dime", data + 1, size - 1);
  int32_t mode = data[0] % 3;
  fuzz::run([&] { DIMCOV(Field::of("in.dime"), Field::of("streets"), mode); });
  gvfeatReset();
  return 0;
}

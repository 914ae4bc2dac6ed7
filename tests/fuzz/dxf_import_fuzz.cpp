// Fuzzes dxfimport's conversion of any drawing into a fresh coverage, the usual layers answered
// ALL (then END and Y): it must end with a coverage or a message, never read past the data.
#include <filesystem>

#include "app/dxfimport/dxfimport.h"
#include "gavlib/append/parsers.h"
#include "gavlib/lintrp/lintrp.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/lines.h"
#include "platform/gvfeat/coverage.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  std::filesystem::remove_all("cover", ec);
  std::filesystem::remove_all("tablo", ec);
  gvfeatReset();
  lntReset();
  prsReset();
  gvLinesReset();
  DXINIT();
  dxfLayersClose();
  DXFLYT.reset();
  dxfVocabulary();
  fuzz::writeFile("drawing.dxf", data, size);
  gvLineQueue({"0 ALL", "ROADS ALL", "WELLS ALL", "A ALL BLOCKS", "B ALL", "END", "Y"});
  fuzz::run([] { DXFCOV(Field::of("drawing.dxf"), Field::of("cover"), 40, 20); });
  gvfeatReset();
  return 0;
}

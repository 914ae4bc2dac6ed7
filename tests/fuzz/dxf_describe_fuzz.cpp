// Fuzzes dxfdescribe's report over any drawing: it must end with a report or a message.
#include "app/dxfdescribe/describe.h"
#include "general/dxfile/dxfile.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::writeFile("in.dxf", data, size);
  fuzz::run([] {
    DXINIT();
    DXFDSC(Field::of("in.dxf"));
  });
  return 0;
}

// Fuzzes the DXF group reader: any bytes as an ASCII or binary drawing, read group by group to
// the end, then the extent. Every read must stop with a status, never run past the data.
#include <array>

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
    int32_t ch = 0, st = 0;
    DXOPEN(ch, Field::of("in.dxf"), st);
    if (st != 0) return;
    Chars<255> value;
    double real = 0;
    int32_t code = 0, iv = 0;
    // A file of n bytes has fewer than n groups; the bound only stops a reader that loops.
    for (int i = 0; i < 200000; ++i) {
      DXREAD(ch, code, value, real, iv, 255, st);
      if (st != 0) break;
    }
    (void)dxfault(ch);
    DXCLOS(ch);
    DXOPEN(ch, Field::of("in.dxf"), st);
    if (st != 0) return;
    std::array<double, 4> box{};
    DXBOX(ch, box, st);
    DXCLOS(ch);
    DXOPEN(ch, Field::of("in.dxf"), st);
    if (st != 0) return;
    for (int i = 0; i < 100000; ++i) {
      DXFRD(ch, st);
      if (st != 0) break;
    }
    DXCLOS(ch);
  });
  return 0;
}

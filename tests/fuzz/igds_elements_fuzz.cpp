// Fuzzes the IGDS element reader: any bytes as a design file, read element by element to the
// end word or a failure, with the component skip, the report line and the word accessors.
// With GAV_FUZZ_SEEDS set it first writes seed design files made by the test builder.
#include "app/igdscore/igdscore.h"
#include "platform/gvbase/wordfile.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/igds/dgnbuild.h"

namespace {
void writeSeeds() {
  using namespace dgnfix;
  Units u;
  u.subPerMaster = 10;
  u.uorPerSub = 100;
  u.masterName = "FT";
  for (bool d3 : {false, true}) {
    DesignFile f(d3);
    f.add(f.header(u));
    f.add(f.line({0, 0}, {100, 200}));
    f.add(f.lineString({{0, 0}, {10, 10}, {20, 0}}));
    f.add(f.arc({5, 5}, 10, 5, 0, 90, 30));
    f.add(f.ellipse({5, 5}, 10, 5));
    f.add(f.text({1, 2}, "HELLO", 1000, 45));
    f.add(f.cell("ABC", {0, 0}, {f.line({0, 0}, {1, 1}), f.shape({{0, 0}, {1, 0}, {1, 1}, {0, 0}})}, 3));
    f.add(f.complexChain({f.line({0, 0}, {1, 1}), f.line({1, 1}, {2, 0})}));
    f.add(f.textNode({3, 3}, 7, {f.text({3, 3}, "A"), f.text({3, 4}, "B")}));
    Words w = f.words(false);
    std::string bytes;
    for (uint16_t x : w) bytes += char(x & 0xFF), bytes += char(x >> 8);
    fuzz::seed(d3 ? "design3d.dgn" : "design2d.dgn", bytes);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  writeSeeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::writeFile("in.dgn", data, size);
  igdsrd.reset();
  igdsrd.dim2 = (size > 0 && (data[0] & 1)) ? 1 : 0;
  igdsrd.symbol = (size > 0 && (data[0] & 2)) ? 1 : 0;
  int32_t unit = 0, st = 0;
  MOPEN(unit, Field::of("in.dgn"), 1, st);
  if (st != 0) return 0;
  fuzz::run([&] {
    for (int pass = 0; pass < 2; ++pass) {
      igdsStartPass();
      for (int i = 0; i < 100000; ++i) {
        IGDSELM(unit, st);
        if (st != 0) break;
        Chars<80> line;
        IGDSLR(std::span<const uint16_t>(igdsrd.buf), line);
        uint16_t w = 0;
        int32_t v = 0;
        double d = 0;
        for (int32_t n = 0; n <= igdsLength() + 2; ++n) igdsWord(n, w), igdsInt32(n, v), igdsVax(n, d);
        if (igdsrd.type == 2) (void)CELLEV();
        if (pass == 1 && igdsrd.cpxType != 0) {
          int32_t pos = 0;
          IGDSKP(unit, pos, st);
          if (st != 0) break;
        }
      }
    }
  });
  MCLOSE(unit);
  return 0;
}

// Fuzzes the argument stream as a command receives it: the ZML and report sections, two texts
// and two integers, then the session sections of ARGEND. A damaged stream must end the command
// with its message. With GAV_FUZZ_SEEDS set it first writes a stream as the launcher would.
#include "gavlib/aexit/aexit.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "platform/gvfeat/session.h"
#include "process/argsys/argsys.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {
void writeSeed() {
  if (!std::getenv("GAV_FUZZ_SEEDS")) return;
  int32_t st = 0;
  SSETFIL(Field::of("seed.sfile"));
  SCREAT(st);
  ZMLSND(1);
  P23SND();
  ARGSCH(Field::of("drawing.dxf"));
  ARGSCH(Field::of("cover"));
  ARGSIN(40);
  ARGSIN(20);
  MESSND();
  WRKSND();
  CSND();
  PRJSND();
  ISPSND();
  LOGSND(1);
  CPGSND();
  SCLOSE();
  std::ifstream in("seed.sfile", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fuzz::seed("launcher.sfile", bytes);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  writeSeed();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::writeFile("in.sfile", data, size);
  fuzz::run([] {
    int32_t st = 0;
    SSETFIL(Field::of("in.sfile"));
    SOPEN(st);
    if (st != 0) return;
    Chars<128> a, b;
    int32_t i = 0, j = 0;
    ARGRML();
    ARGRCH(a);
    ARGRCH(b);
    ARGRIN(i);
    ARGRIN(j);
    ARGEND();
  });
  SCLOSE();
  return 0;
}

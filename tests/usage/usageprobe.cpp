// usageprobe: a command that reads its command lines with the usage decoder. Its one
// argument is the usage file; each line read is decoded and its typed values printed, until
// the end of the input; then it prints the line that CLIMSG hands back.
#include <cstdio>
#include <string>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "gavlib/clisys/clisys.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/callslots.h"
#include "platform/gvbase/session.h"
#include "process/argsys/argsys.h"

namespace {
void printValue(int32_t n) {
  int32_t type = 0;
  CLIKND(n, type);
  std::printf("  %d:", n);
  switch (type) {
    case kCliInteger:
    case kCliKeyword: {
      int32_t v = 0;
      CLIINT(n, v);
      std::printf(" %s %d\n", type == kCliInteger ? "integer" : "keyword", v);
      return;
    }
    case kCliXy: {
      double x = 0, y = 0;
      CLIPNT(n, x, y);
      std::printf(" xy %g %g\n", x, y);
      return;
    }
    case kCliPolygon: {
      double xy[1002];
      int32_t count = 0;
      CLIPLY(n, xy, count);
      std::printf(" polygon %d points", count);
      for (int32_t k = 0; k < count && k < 501; ++k) std::printf(" (%g,%g)", xy[2 * k], xy[2 * k + 1]);
      std::printf("\n");
      return;
    }
    default: {
      Chars<320> t;
      CLISTR(n, t);
      std::printf(" text \"%s\"\n", t.str().c_str());
    }
  }
}
}  // namespace

int main() {
  AENTER(databaseLinkSteps());
  MESIAM("USAGEPROBE");
  ARGRCV();
  Chars<128> file;
  ARGRCH(file);
  ARGEND();
  int32_t st = 0;
  CLIOPN(file, st);
  if (st != 0) {
    std::printf("cannot read usage file %s\n", file.str().c_str());
    AEXNRM();
  }
  for (;;) {
    Chars<16> name;
    int32_t usage = 0, count = 0, code = 0;
    CLINEXT(0, name, usage, count, code, st);
    if (st > 0) break;  // the end of the input
    std::printf("%s status %d", name.str().c_str(), st);
    if (st == 0) std::printf(" usage %d arguments %d", usage, count);
    std::printf("\n");
    for (int32_t n = 1; st == 0 && n <= count; ++n) printValue(n);
  }
  Chars<1024> last;
  if (auto climsg = CALL_GetBase<kBaseCommandLine>()) climsg(last);
  std::printf("last line: %s\n", last.str().c_str());
  CLIEND();
  AEXNRM();
}

// &DESCRIBE: decides what kind of data set a name is (coverage, grid, grid stack, TIN, image,
// in that order) and fills that kind's description results without printing (a grid is also
// described as an image of type GRID).
// Every data set recognised sets the interpreter's current projection from its projection file.
#include <string>

#include "general/rptcov/rptcov.h"
#include "general/rptcov/rptgrd.h"
#include "general/rptcov/rptimg.h"
#include "general/rptcov/rptstk.h"
#include "general/rptcov/rpttin.h"
#include "gavlib/imginf/imginf.h"
#include "gavlib/tinsys/tinsys.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/rptprj.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvgridio/grids.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/records.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
enum Kind { kNone, kCoverage, kGrid, kStack, kTin, kImage };

Kind kindOf(CText name) {
  int32_t yes = 0;
  CEXIST(name, yes);
  if (yes) return kCoverage;
  GRDEXI(name, yes);
  if (yes) return kGrid;
  STKEXI(name, yes);
  if (yes) return kStack;
  TINEXI(name, yes);
  if (yes) return kTin;
  Chars<128> format;
  IMGEXI(name, format, yes);
  return yes == 1 ? kImage : kNone;
}
}  // namespace

void ADDESC(int32_t& status) {
  auto& c = zmlcmn();
  int32_t st = 0;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  int32_t pos = c.ints.tokenPos, len = 0, kind = 0;
  Chars<128> name;
  TOKNXT(c.text.line, c.ints.lineLength, pos, name, len, kind);
  Chars<128> extra;
  int32_t elen = 0, ekind = 1;
  if (kind == 2) TOKNXT(c.text.line, c.ints.lineLength, pos, extra, elen, ekind);
  if (kind != 2 || ekind != 1) {
    ZMLUSG(dir::kDescribe);
    status = -1;
    return;
  }
  Chars<128> prompt;
  int32_t variable = 5003, plen = 0;
  ZMLCHS(variable, prompt, plen);
  auto restorePrompt = [&] {
    int32_t n = 0;
    ZMLPRM(prompt, n);
  };

  Kind k = kindOf(name);
  // A name that is no data set: results of an earlier description must not read as its.
  if (k == kNone) {
    RPTCLR();
    RPICLR();
    RPGCLR();
    RPKCLR();
  }
  int32_t describe = 0;
  const char* kindText = "";
  switch (k) {
    case kCoverage:
      kindText = "coverage";
      RPTCOV(name, 0, describe);
      break;
    case kGrid:
      kindText = "grid";
      RPTGRD(name, 0, describe);
      RPTIMG(name, 0, describe);
      break;
    case kStack:
      kindText = "grid stack";
      RPTSTK(name, 0, describe);
      break;
    case kTin:
      kindText = "TIN";
      RPTTIN(name, 0, describe);
      break;
    case kImage:
      kindText = "image";
      RPTIMG(name, 0, describe);
      break;
    default:
      break;  // nothing of this kind is described in this build
  }
  // The kind codes of the projection report: 1 coverage, 3 grid, 7 stack, 2 TIN, 6 image.
  if (k != kNone) {
    static const int32_t kCodes[] = {0, 1, 3, 7, 2, 6};
    int32_t code = kCodes[k], ignored = 0;
    RPTPRJ(name, code, ignored);
  }
  restorePrompt();
  if (describe == 0) {
    c.ints.changed = 1;
    status = 0;
    return;
  }
  MESCHR(Field::of(kindText));
  MESCHR(name);
  zmlmsgC(kZmlError, "Unable to describe %1% %2%");
  status = -1;
}

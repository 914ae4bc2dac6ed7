// &DESCRIBE: finds what kind of data set a name is, fills that kind's results and sets the
// interpreter's current projection from the data set. Of the five kinds only coverages are
// recognised in this build (the grid, stack, TIN and image descriptions come later); the
// coverage's own results are not kept yet, so a coverage is described by its projection.
#include <algorithm>
#include <string>

#include "platform/gvbase/rptprj.h"
#include "platform/gvfeat/coverage.h"
#include "zml/zml/blocks.h"
#include "zml/zml/callset.h"
#include "zml/zml/handlers.h"
#include "zml/zml/records.h"
#include "zml/zml/tokens.h"

void ADDESC(int32_t& status) {
  auto& c = zmlcmn();
  int32_t st = 0;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  status = 0;
  int32_t pos = c.ints.tokenPos;
  Chars<1024> tok;
  int32_t len = 0;
  TOKNXT(c.text.line, c.ints.lineLength, pos, tok, len, st);
  Chars<1024> more;
  int32_t mlen = 0, mst = 0;
  if (st != 1) TOKNXT(c.text.line, c.ints.lineLength, pos, more, mlen, mst);
  if (st == 1 || mst != 1) {
    ZMLUSG(40);
    status = -1;
    return;
  }
  Chars<128> name(std::string_view(tok.data(), static_cast<std::size_t>(std::clamp(len, 0, 128))));
  // The prompt is kept across the description, which may prompt on its own.
  Chars<128> prompt;
  int32_t number = 5003, plen = 0;
  zml::ZMLCHS(number, prompt, plen);
  int32_t exists = 0;
  CEXIST(name, exists);
  if (exists) {
    int32_t kind = 1;
    RPTPRJ(name, kind, st);
  }
  zml::ZMLPRM(prompt, plen);
  c.ints.changed = 1;
}

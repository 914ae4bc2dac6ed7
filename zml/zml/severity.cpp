// &SEVERITY: the action on a warning or error of the current source, kept in its record.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/strpool.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

// Parses a condition (&WARNING or &ERROR), an action, and for &ROUTINE a name, then stores the
// result in the current source's record. The action is packed into one integer: 0 for &IGNORE, -1
// for &FAIL, otherwise a handle to the upper-cased routine name. The syntax checks come before the
// record is touched, so a statement refused by them leaves the earlier action in force.
void ADSEVE(int32_t& status) {
  auto& c = zmlcmn();
  auto& r = srcrec().i;
  // Each entry is padded to 8 characters, so lookup returns its place: 1 &WARNING, 2 &ERROR, 3
  // &IGNORE, 4 &FAIL, 5 &ROUTINE.
  static const char* kWords = "&WARNING&ERROR  &IGNORE &FAIL   &ROUTINE";
  int32_t pos = c.ints.tokenPos;
  auto next = [&](Chars<kZmlLine>& tok, int32_t& len) {
    int32_t st = 0;
    TOKNXT(c.text.line, c.ints.lineLength, pos, tok, len, st);
    return st != 1;
  };
  auto lookup = [&](Chars<kZmlLine>& tok, int32_t len) {
    std::string u(tok.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kZmlLine)));
    for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    int32_t e = 0;
    FNDLST(Field::of(u), static_cast<int32_t>(u.size()), Field::of(kWords), 8, 5, 8, e);
    return e;
  };
  auto usage = [&] {
    ZMLUSG(dir::kSeverity);
    status = -1;
  };
  Chars<kZmlLine> tok;
  int32_t len = 0;
  int32_t condition = next(tok, len) ? lookup(tok, len) : 0;
  if (condition != 1 && condition != 2) return usage();
  int32_t what = next(tok, len) ? lookup(tok, len) : 0;
  int32_t action = 0;
  Chars<kZmlLine> extra;
  int32_t elen = 0;
  if (what == 3 || what == 4) {
    if (next(extra, elen)) return usage();
    action = what == 3 ? 0 : -1;
  } else if (what == 5) {
    if (r.filtyp != 2) {
      zmlmsgC(kZmlError, "&ROUTINE option invalid except when executing ZML files");
      status = -1;
      return;
    }
    if (!next(tok, len)) return usage();
    int32_t n = len, st = 0;
    ZMLRRV(tok, n, 0, st);
    std::string name(tok.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 128)));
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    strnew(action);
    strput(action, Field::of(name));
  } else {
    return usage();
  }
  if (zmltrc()(kTrGen)) {
    MESINT(action);
    zmlmsgC(kZmlTrace, condition == 1 ? "Setting WRNACT to %1%" : "Setting ERRACT to %1%");
  }
  int32_t& slot = condition == 1 ? r.wrnact : r.erract;
  // Only a positive slot owns a string; 0 and -1 are plain codes. The old handle must be released
  // before it is overwritten, or its string would leak.
  if (slot > 0) strrel(slot);
  slot = action;
  c.ints.changed = 1;
  status = 0;
}

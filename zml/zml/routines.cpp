// Control within a ZML file: repositioning (SRCMOV), the search for a &ROUTINE or &LABEL line
// (ZMLLOC, through the cache's routine index when it can), &CALL with its return, &GOTO, and
// the &ROUTINE and &LABEL lines themselves.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/units.h"
#include "zml/encsys/encsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/filecache.h"
#include "zml/zml/flow.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
ZmlCommon& C() { return zmlcmn(); }
using gvtext::upper;
// Reads the token at pos and moves pos on, so repeated calls walk the line. Only status 1 counts
// as no token, and tok then keeps its old value; any other status reaches the caller through kind.
bool nextToken(CText line, int32_t n, int32_t& pos, std::string& tok, int32_t* kind = nullptr) {
  Chars<kZmlLine> t;
  int32_t len = 0, st = 0;
  TOKNXT(line, n, pos, t, len, st);
  if (kind) *kind = st;
  if (st == 1) return false;
  tok.assign(t.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kZmlLine)));
  return true;
}
// The one name after the directive word, restored and upper-cased; false after the usage.
bool oneName(int32_t usage, std::string& name, int32_t& status) {
  auto& c = C();
  // A local copy of the scan position is moved, so the shared tokenPos stays where the directive
  // word ended.
  int32_t pos = c.ints.tokenPos;
  std::string more;
  if (!nextToken(c.text.line, c.ints.lineLength, pos, name)) {
    ZMLUSG(usage);
    status = -1;
    return false;
  }
  // ZMLLOC cuts the wanted name to 128 characters too, so both sides of its comparison have the
  // same limit.
  if (name.size() > 128) name.resize(128);
  Chars<kZmlLine> f(name);
  int32_t n = static_cast<int32_t>(name.size()), st = 0;
  ZMLRRV(f, n, 0, st);
  name = upper(std::string(f.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 128))));
  if (nextToken(c.text.line, c.ints.lineLength, pos, more)) {
    ZMLUSG(usage);
    status = -1;
    return false;
  }
  return true;
}
// Reads and discards records of the file on the unit: false at its end or on a read error.
bool skipRecords(int32_t unit, int32_t count) {
  std::string rec;
  for (int32_t k = 0; k < count; ++k)
    if (gvUnitRead(unit, rec) != 0) return false;
  return true;
}
// SRCMOV in a file read directly: forward by skipping, backward from its start.
[[gnu::noinline]] bool moveUncached(int32_t at, int32_t line) {
  const auto& r = srcrec().i;
  if (at < line) return skipRecords(r.fillun, line - 1 - at);
  // An encoded file is rewound past its header record.
  if (r.filenc > 0) ENCRWD(r.fillun);
  else gvUnitRewind(r.fillun);
  return skipRecords(r.fillun, line - 1);
}
}  // namespace

// Makes the given line the next one to be read. The line counters change only when the move
// succeeds.
void SRCMOV(const int32_t& line, int32_t& status) {
  auto& r = srcrec().i;
  status = 0;
  int32_t at = r.fillin + r.filcnu;  // the last line read
  if (at + 1 == line) return;
  if (r.filtyp != 2 || r.fillun == -1 || line < 1) {
    status = -1;
    return;
  }
  if (r.qkache) {
    KSEEK(r.fillun, line, status);
    if (status != 0) {
      status = -1;
      return;
    }
  } else if (!moveUncached(at, line)) {
    status = -1;
    return;
  }
  r.fillin = line - 1;
  r.filcnu = 0;
  if (zmltrc()(kTrGen)) {
    MESINT(r.fillin + 1);
    zmlmsgC(kZmlTrace, "Repositioned file to line %1%");
  }
}

void ZMLLOC(int32_t kind, CText name, int32_t& status) {
  auto& s = srcrec();
  auto& r = s.i;
  status = -1;
  std::string want = upper(std::string(Field::view(name)).substr(0, 128));
  if (r.filtyp != 2 || r.fillun == -1) return;
  // Continuation lines are folded into fillin first, because the loop below adds one for each
  // record it reads.
  r.fillin += r.filcnu;
  r.filcnu = 0;
  int32_t start = r.fillin;
  if (zmltrc()(kTrGen)) {
    meschrC(kind == 20 ? "&ROUTINE" : "&LABEL");
    meschrC(want.c_str());
    MESINT(start);
    zmlmsgC(kZmlTrace, "Looking for %1% %2% from line %3%");
  }
  auto found = [&] {
    if (zmltrc()(kTrGen)) {
      MESINT(r.fillin);
      zmlmsgC(kZmlTrace, "Found on line %1%");
    }
    status = 0;
  };
  // The index serves routines only. When it has no answer, or the move fails, the scan below still
  // runs.
  if (kind == 20 && r.qkache) {
    int32_t record = -1;
    KLOC(r.fillun, Field::of(want), record);
    if (record > 0) {
      int32_t st = 0;
      // Moving to record + 1 sets fillin to record, the same state a hit in the scan leaves.
      SRCMOV(record + 1, st);
      if (st == 0) return found();
    }
  }
  bool wrapped = false;
  Chars<kZmlLine> line;
  for (;;) {
    if (wrapped && r.fillin >= start) return;  // once through the whole file
    int32_t len = 0, st = 0;
    SRCRDL(line, len, st);
    if (st != 0) {
      if (wrapped || srcrec().i.filtyp != 2) return;
      wrapped = true;
      int32_t mv = 0;
      SRCMOV(1, mv);
      if (mv != 0) return;
      continue;
    }
    ++r.fillin;
    SRCUNC(line, len);
    int32_t pos = 1, kindOut = 0;
    std::string first, second;
    bool hit = false;
    if (nextToken(line, len, pos, first, &kindOut) && first.size() > 1 && first[0] == '&') {
      int32_t code = zmlDirectiveCode(first);
      // A bad directive on a line merely passed over is reported, but the search goes on. A
      // routine found through the index gives no such messages.
      if (code <= 0) {
        meschrC(first.c_str());
        zmlmsgC(kZmlError, code == 0 ? "Unrecognized directive :  %1%" : "Ambiguous directive: %1%");
      } else if (code == kind && nextToken(line, len, pos, second)) {
        Chars<kZmlLine> f(second);
        int32_t n = static_cast<int32_t>(second.size()), rst = 0;
        ZMLRRV(f, n, 0, rst);
        hit = upper(std::string(f.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 128)))) == want;
      }
    }
    int32_t rst = 0;
    ZMLRRV(line, len, 1, rst);
    if (hit) return found();
  }
}

void ADCALL(int32_t& status) {
  auto& c = C();
  auto& r = srcrec().i;
  zmlTrace(kTrGen, kZmlTrace, "Executing &CALL directive");
  if (!ZMLOKD(0, status)) return;
  status = 0;
  std::string name;
  if (!oneName(3, name, status)) return;
  int32_t back = r.fillin + r.filcnu + 1;
  if (zmltrc()(kTrGen)) {
    MESINT(r.fillin);
    meschrC(name.c_str());
    zmlmsgC(kZmlTrace, "curlno: %1% calling routine: %2%");
  }
  int32_t st = 0;
  ZMLLOC(20, Field::of(name), st);
  if (st != 0) {
    meschrC(name.c_str());
    zmlmsgC(kZmlError, "Cannot find routine %1%");
    status = -1;
    return;
  }
  // The call block is pushed only once the routine is found, so a failed &CALL leaves the block
  // stack as it was.
  zmlPushCall(back, 0);
  (void)c;
}

void zmlPushCall(int32_t back, int32_t handler) {
  auto& i = C().ints;
  if (zmlCallDepth() >= kZmlNestDepth) zmlNestedTooDeep("&CALL");
  // The enclosing block is saved before the assignments below overwrite its fields;
  // zmlReturnFromRoutine takes it back with ZMLDPP.
  ZMLDPS();
  i.blockKind = dir::kCall;
  i.returnPos = back;
  i.routineCall = 1;
  srcrec().i.qhndlr = handler;
}

// Gives false when no call is active or when the saved blocks run out before a call block is met.
bool zmlReturnFromRoutine() {
  auto& i = C().ints;
  auto& r = srcrec().i;
  if (!i.routineCall) return false;
  // A return from inside a &DO or &IF of the routine finds those blocks above the call block, so
  // they are popped first.
  while (i.blockKind != dir::kCall) {
    if (r.dirstk == 0) return false;
    zmlTrace(kTrGen, kZmlTrace, "Popping an intervening directive");
    if (i.blockKind == dir::kSelect && i.selectValue) {
      // The select text lives in the string pool until its block closes.
      strrel(i.selectValue);
      i.selectValue = 0;
    }
    ZMLDPP();
  }
  if (zmltrc()(kTrGen)) {
    MESINT(i.returnPos);
    zmlmsgC(kZmlTrace, "Returning from a &CALL to line %1%");
  }
  int32_t st = 0;
  // The move must come before the last ZMLDPP, which replaces returnPos with the enclosing block's
  // value.
  SRCMOV(i.returnPos, st);
  if (st != 0) zmlmsgC(kZmlFatal, "Unable to return from a &ROUTINE");
  ZMLDPP();
  r.qhndlr = 0;
  r.filcnu = 0;
  return true;
}

// A &CALL continues after the &ROUTINE line, so this runs only when execution reaches that line by
// itself, which is an error.
void ADROUT(int32_t& status) {
  zmlTrace(kTrGen, kZmlTrace, "Executing &ROUTINE directive");
  if (!ZMLOKD(0, status)) return;
  zmlmsgC(kZmlError, "&ROUTINE directive encountered.  &ROUTINEs may only be executed by being &CALLed");
  status = -1;
}

void ADGOTO(int32_t& status) {
  zmlTrace(kTrGen, kZmlTrace, "Executing &GOTO directive");
  if (!ZMLOKD(0, status)) return;
  status = 0;
  std::string name;
  if (!oneName(10, name, status)) return;
  int32_t st = 0;
  // Kind 13 is not in the routine index, so a label is found by the scan even in a cached file. No
  // block is pushed or popped here.
  ZMLLOC(13, Field::of(name), st);
  if (st != 0) {
    meschrC(name.c_str());
    zmlmsgC(kZmlError, "Cannot find label %1%");
    status = -1;
  }
}

// A label reached in normal flow does nothing beyond checking that exactly one name follows the
// word: none, or two, gives the usage message and status -1.
void ADLABE(int32_t& status) {
  auto& c = C();
  zmlTrace(kTrGen, kZmlTrace, "Executing &LABEL directive");
  if (!ZMLOKD(0, status)) return;
  int32_t pos = c.ints.tokenPos;
  std::string a, b;
  if (!nextToken(c.text.line, c.ints.lineLength, pos, a) || nextToken(c.text.line, c.ints.lineLength, pos, b)) {
    ZMLUSG(dir::kLabel);
    status = -1;
    return;
  }
  status = 0;
}

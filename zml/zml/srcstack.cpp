// The source stack: the current source lives in SRCREC, the saved ones on the companion stacks
// of the value-stack pool. Save and restore are exact mirrors; a file saved below another is
// closed and reopened at its read position when it becomes current again.
#include <bit>
#include <cstdlib>
#include <string>

#include "base/afile/afile.h"
#include "graphics/win32/widgets/grstart.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/units.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/runfile.h"
#include "zml/zml/sources.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/threads.h"
#include "zml/zml/tracing.h"
#include "zml/zml/zmlmsg.h"

namespace {
SourceInts& R() { return srcrec().i; }
// Kinds 2 (a ZML file) and 3 (a watch file) are the kinds that hold an input unit, so closing,
// reopening and releasing a unit all depend on this test.
bool isFile(int32_t k) { return k == 2 || k == 3; }
bool isDisplayMenu(int32_t k) { return (k >= 21 && k <= 24) || (k >= 27 && k <= 29); }
int32_t popFrom(int32_t& stack) {
  int32_t v = 0;
  STKPOP(stack, v);
  return v;
}
void traceSrc(const char* text, std::string_view arg = {}) {
  if (!zmltrc()(kTrSrc)) return;
  meschrC(std::string(arg).c_str());
  zmlmsgC(kZmlTrace, text);
}
// For sources without a file. The pooled copy behind filstr is what SRCRST rebuilds the name from
// after a pop, and SRCRLS releases it when the source ends.
void setName(const char* name) {
  auto& s = srcrec();
  s.t.filnam.set(name);
  s.t.filshr.set(name);
  s.i.fillen = s.i.filshl = static_cast<int32_t>(std::string_view(name).size());
  s.i.filenc = 0;
  s.i.filstr = strcre(Field::of(name));
}
// A stack cell holds one integer, so a text is parked in the string pool and its handle is pushed.
// textFrom is the counterpart: it pops the handle, copies the text back and releases the pool
// entry.
int32_t handleOf(CText text) { return strcre(CText(text.data(), Field::len(text))); }
void textFrom(int32_t& stack, Text field) {
  int32_t h = popFrom(stack), len = 0;
  strget(h, field, len);
  strrel(h);
}
std::string padded14(std::string_view s) {
  std::string r(s);
  r.resize(14, ' ');
  return r;
}
// Resets input to the terminal after a file could not be brought back.
void lost(const char* message, const char* kind) {
  // The order of the two inserts matters: the name becomes %1% and the kind %2%, although the
  // messages mention the kind first.
  MESCHR(srcrec().t.filnam);
  meschrC(kind);
  zmlmsgC(kZmlError, message);
  zmlmsgC(kZmlWarning, "Resetting ZML input source to &TTY");
  SRCSTP();
}
}  // namespace

void SRCCLR() {
  auto& r = R();
  r.qmenu = r.qalpha = r.fillin = r.filcnu = r.qkache = r.qhndlr = r.wrnact = 0;
  r.qbrkup = r.numlin = 0;
  r.fillun = -1;
  r.erract = -1;
  STKREL(r.blstk);
  STKREL(r.elstk);
}

void SRCCA() {
  auto& r = R();
  if (!isFile(r.filtyp) || r.fillun == -1) return;
  // The unit must be closed by the family that opened it: KOPEN with KCLOSE, AOPEN with ACLOSE.
  // The name, fillin and filcnu are left alone, because SRCROP needs them to find the same place
  // again.
  if (r.qkache) KCLOSE(r.fillun);
  else ACLOSE(r.fillun);
  r.fillun = -1;
  if (zmltrc()(kTrGen)) {
    MESCHR(srcrec().t.filnam);
    zmlmsgC(kZmlTrace, "Closing file %1%");
  }
}

void SRCSPS() {
  auto& s = srcrec();
  auto& r = s.i;
  // This must come before the pushes, so that -1 is saved as the unit and SRCROP later opens the
  // file anew. A file read through the cache stays open: its live unit is saved, and SRCROP then
  // returns at once.
  if (isFile(r.filtyp) && r.fillun != -1 && !r.qkache) {
    traceSrc("closing %1%", s.t.filnam.view());
    SRCCA();
  }
  // SRCSPP pops these nine values in reverse, and SRCTRC pushes the same nine and reads them by
  // position. A change of order or number has to be made in all three places.
  for (int32_t v : {r.filtyp, r.fillun, r.fillin, r.filcnu, r.filstr, r.filenc, r.qkache, r.menuid,
                    r.menlvl})
    STKPSH(r.srcstk, v);
  for (int32_t v : {r.erract, r.wrnact, r.qhndlr}) STKPSH(r.sevstk, v);
  if (r.qalpha) {
    STKPSH(r.menstk, s.m.mentyp);
    for (int32_t v : s.m.posary) STKPSH(r.menstk, v);
    for (int32_t v : s.m.sizary) STKPSH(r.menstk, v);
    STKPSH(r.menstk, handleOf(s.m.mnothr));
    STKPSH(r.menstk, handleOf(s.m.stripe));
    STKPSH(r.menstk, handleOf(s.m.pinact));
  } else if (r.qmenu) {
    // The floats travel as their bit patterns, so they come back exactly, without rounding.
    for (float v : s.m.dmenxy) STKPSH(r.menstk, std::bit_cast<int32_t>(v));
  }
  // No statement of the broken-up line is left, so the line counts as finished. With fillin 4 and
  // filcnu 2 the record becomes 6 and 0; the sum, which SRCROP skips by, stays the same.
  if (r.qbrkup && r.blstk == 0) {
    r.qbrkup = 0;
    r.fillin += r.filcnu;
    r.filcnu = 0;
  }
  if (r.qbrkup) {
    STKPSH(r.brkstk, handleOf(s.t.brknam));
    int32_t pos = 0;
    STKTOP(r.blstk, pos);
    // Statements already taken are blanked rather than cut off, so the saved positions still fit
    // the line. With the next statement at position 7, indexes 0 to 5 become blanks.
    for (int32_t k = 0; k < pos - 1 && k < kZmlLine; ++k) s.t.inplin.c[static_cast<std::size_t>(k)] = ' ';
    int32_t n = r.leninp, st = 0;
    ZMLRRV(s.t.inplin, n, 1, st);
    r.leninp = n;
    STKPSH(r.brkstk, strcre(CText(s.t.inplin.data(), static_cast<std::size_t>(std::clamp(n, 0, kZmlLine)))));
  }
  // qbrkup goes above the two text handles, so SRCSPP learns from it whether they lie underneath.
  // The other values are pushed even when there is no broken-up line.
  for (int32_t v : {r.qbrkup, r.blstk, r.elstk, r.numlin}) STKPSH(r.brkstk, v);
  // The saved record now owns these cells. Without the zeroes, the STKREL calls in SRCCLR would
  // free cells that brkstk still refers to.
  r.blstk = r.elstk = 0;
  int32_t id = 0;
  symsid(id);
  STKPSH(r.lclstk, id);
  ZMLDPS();
  STKPSH(r.dirsav, r.dirstk);
  if (r.filtyp == 2) STKPSH(r.dirsav, zmlcmn().ints.qgtool);
  // The name handle now belongs to srcstk. Left here, it could be released with the new source
  // while the saved one still needs it.
  r.filstr = 0;
  r.fillun = -1;
  r.filenc = 0;
}

void zmlNestedTooDeep(const char* what) {
  MESINT(kZmlNestDepth);
  meschrC(what);
  MESCHR(srcrec().t.filnam);
  zmlmsgC(kZmlFatal, "Nesting too deep: %1% levels of %2% in %3%");
  std::abort();  // the fatal message has ended the command
}

void SRCPSH() {
  auto& r = R();
  // The test comes before the increment, so srcdep can reach kZmlNestDepth but not pass it.
  if (r.srcdep >= kZmlNestDepth) zmlNestedTooDeep("input sources");
  int32_t was = r.srcdep++;
  // The first source of a thread has nothing beneath it to save. SRCPOP relies on this: at depth 1
  // it ends the thread instead of popping.
  if (was == 0) {
    traceSrc("srcpsh - nothing to push");
    return;
  }
  SRCSPS();
  STKNEW(r.dirstk);
  zmlcmn().ints.blockKind = 0;
  zmlcmn().ints.routineCall = 0;
  // This has to follow SRCSPS, since it wipes the line counts, the unit and the action fields that
  // have just been saved.
  SRCCLR();
  r.srcchg = 1;
}

void SRCSPP() {
  auto& s = srcrec();
  auto& r = s.i;
  r.menlvl = popFrom(r.srcstk);
  r.menuid = popFrom(r.srcstk);
  r.qkache = popFrom(r.srcstk);
  r.filenc = popFrom(r.srcstk);
  r.filstr = popFrom(r.srcstk);
  r.filcnu = popFrom(r.srcstk);
  r.fillin = popFrom(r.srcstk);
  r.fillun = popFrom(r.srcstk);
  r.filtyp = popFrom(r.srcstk);
  // The two menu flags are not saved but derived from the kind, which is why filtyp must be back
  // before menstk is touched: the flags decide how many values are taken from it.
  r.qmenu = (r.filtyp == 11 || r.filtyp == 12) ? 1 : 0;
  r.qalpha = isDisplayMenu(r.filtyp) ? 1 : 0;
  r.qhndlr = popFrom(r.sevstk);
  r.wrnact = popFrom(r.sevstk);
  r.erract = popFrom(r.sevstk);
  if (r.qalpha) {
    textFrom(r.menstk, s.m.pinact);
    textFrom(r.menstk, s.m.stripe);
    textFrom(r.menstk, s.m.mnothr);
    for (int k = 2; k >= 0; --k) s.m.sizary[static_cast<std::size_t>(k)] = popFrom(r.menstk);
    for (int k = 6; k >= 0; --k) s.m.posary[static_cast<std::size_t>(k)] = popFrom(r.menstk);
    s.m.mentyp = popFrom(r.menstk);
  } else if (r.qmenu) {
    for (int k = 3; k >= 0; --k) s.m.dmenxy[static_cast<std::size_t>(k)] = std::bit_cast<float>(popFrom(r.menstk));
  }
  // Normally the ended source has used up its line, and the interrupted line of the source below
  // is brought back. Otherwise the statements still waiting stay current and the saved line is
  // dropped. Both branches must take the same number of values off brkstk.
  if (r.blstk == 0) {
    STKREL(r.blstk);
    STKREL(r.elstk);
    r.numlin = popFrom(r.brkstk);
    r.elstk = popFrom(r.brkstk);
    r.blstk = popFrom(r.brkstk);
    r.qbrkup = popFrom(r.brkstk);
    if (r.qbrkup) {
      int32_t h = popFrom(r.brkstk), len = 0, st = 0;
      strget(h, s.t.inplin, len);
      strrel(h);
      ZMLCRV(s.t.inplin, len, 1, st);
      r.leninp = len;
      textFrom(r.brkstk, s.t.brknam);
      r.brknml = static_cast<int32_t>(s.t.brknam.len());
    }
  } else {
    popFrom(r.brkstk);  // the saved statement count
    int32_t savedEnd = popFrom(r.brkstk);
    if (savedEnd != 0) zmlmsgC(kZmlWarning, "skipping extra commands between separators");
    STKREL(savedEnd);
    int32_t savedBegin = popFrom(r.brkstk);
    STKREL(savedBegin);
    if (popFrom(r.brkstk)) {
      // These are the handles of the saved line and of brknam. They are released unread, because
      // their texts are not wanted in this branch.
      strrel(popFrom(r.brkstk));
      strrel(popFrom(r.brkstk));
    }
  }
  int32_t id = popFrom(r.lclstk);
  symscp(id);
  // SRCSPS pushed qgtool above the directory handle for kind 2 only, so it has to come off first
  // and under the same condition.
  if (r.filtyp == 2) zmlcmn().ints.qgtool = popFrom(r.dirsav);
  r.dirstk = popFrom(r.dirsav);
  ZMLDPP();
}

void SRCRLS(const int32_t& option) {
  auto& s = srcrec();
  auto& r = s.i;
  if (zmltrc()(kTrGen)) {
    meschrC(std::string(sourceKindName(r.filtyp)).c_str());
    MESCHR(s.t.filnam);
    zmlmsgC(kZmlTrace, "Exiting from %1% %2%");
  }
  if (r.filstr) strrel(r.filstr);
  r.filstr = 0;
  if (isFile(r.filtyp) && r.fillun != -1) {
    if (r.qkache) KCLOSE(r.fillun);
    else ACLOSE(r.fillun);
    r.fillun = -1;
  } else if (r.qalpha && r.menuid != 0 && r.mendsp <= r.menlvl && r.menlvl <= r.srcdep) {
    SMGMNE(r.menuid, option);
    r.menuid = 0;
  }
  if (r.filtyp == 30) SRCCLC();
  else STKREL(r.dirstk);
  symscp(-2);
  // Only a positive value is a string handle. The starting values from SRCCLR, 0 and -1, own
  // nothing. The fields are not cleared here, because SRCSPP overwrites them next.
  if (r.wrnact > 0) strrel(r.wrnact);
  if (r.erract > 0) strrel(r.erract);
}

void SRCRST(const int32_t& reopen) {
  auto& s = srcrec();
  auto& r = s.i;
  // The stacks carry only the name's handle, so the name, its short form and both lengths are
  // rebuilt from it.
  std::string name = strtext(r.filstr);
  s.t.filnam.set(name);
  r.fillen = static_cast<int32_t>(s.t.filnam.len());
  EFILE(s.t.filshr, s.t.filnam);
  r.filshl = static_cast<int32_t>(s.t.filshr.len());
  if (r.qalpha) {
    // A menu was set up at a deeper level than the one now current. For example, with mendsp 3 and
    // a return to depth 2 the menu is set up again and mendsp becomes 2.
    if (r.srcdep < r.mendsp) {
      if (zmlcmn().ints.menuPending) {
        SMGMNE(r.menuid, 0);
        zmlcmn().ints.menuPending = 0;
      }
      if (reopen == 1) {
        SMGMNA(s.m.posary.data(), s.m.sizary.data(), s.m.stripe);
        int32_t st = 0, kind = r.filtyp - 20, zero = 0;
        SMGMNI(r.menuid, s.t.filnam, Field::of(currentThreadName()), kind, zero, zero, st);
        if (st != 0) {
          MESCHR(s.t.filnam);
          zmlmsgC(kZmlError, "Unable to re-initialize menu %1%");
        }
        r.mendsp = r.srcdep;
      }
    }
  } else if (reopen == 1 && isFile(r.filtyp)) {
    traceSrc("reopening %1%", s.t.filnam.view());
    SRCROP();
  }
  r.srcchg = 1;
}

void SRCROP() {
  auto& s = srcrec();
  auto& r = s.i;
  if (r.fillun != -1) return;
  const char* kind = r.filtyp == 2 ? "ZML" : "watch";
  int32_t unit = 0, st = -1;
  // A ZML file is tried through the cache first; if KOPEN fails, control falls through to the
  // plain open below. A watch file goes there directly.
  if (r.filtyp == 2) {
    int32_t parent = 0;
    KOPEN(unit, parent, s.t.filnam, r.filenc, st);
    if (st == 0) {
      r.qkache = 1;
      r.fillun = unit;
      // Everything read so far is skipped. With fillin 2 and filcnu 0 the next read delivers the
      // third line.
      KSKIP(unit, r.fillin + r.filcnu, st);
      if (st != 0) lost("End of file while repositioning %2% file %1%", kind);
      return;
    }
  }
  r.qkache = 0;
  AOPEN(unit, s.t.filnam, st);
  if (st != 0) {
    lost("Unable to reopen %2% file %1%", kind);
    return;
  }
  r.fillun = unit;
  // When filenc is above 0, one more record is passed over. With fillin 4 and filcnu 1 that makes
  // 6 reads instead of 5. The cached route hands filenc to KOPEN and adds nothing.
  int32_t skip = r.fillin + r.filcnu + (r.filtyp == 2 && r.filenc > 0 ? 1 : 0);
  for (int32_t k = 0; k < skip; ++k) {
    int32_t ok = 0;
    if (r.filtyp == 2) {
      std::string rec;
      ok = gvUnitRead(unit, rec) == 0 ? 0 : -1;
    } else {
      Chars<kZmlLine> t;
      int32_t len = 0, flag = 0;
      // A watch file is advanced with its own reader, so the count is in the units that reader
      // delivers and not in raw lines.
      SRCRDW(unit, flag, t, len, ok);
    }
    if (ok != 0) {
      lost("End of file while repositioning %2% file %1%", kind);
      return;
    }
  }
  traceSrc("File %1% reopened", s.t.filnam.view());
}

void SRCPOP(const int32_t& option) {
  auto& r = R();
  if (r.srcdep <= 1) {
    int32_t current = 0;
    thrkil(current);
    thrfnd();
    return;
  }
  // The release needs srcdep to still count the ending source, because its menu test compares
  // against it. The depth then drops before SRCRST, which compares the new depth with mendsp.
  SRCRLS(option);
  --r.srcdep;
  SRCSPP();
  SRCRST(1);
  thrtyp(r.filtyp, r.menuid);
}

void SRCRTN() {
  MESFSH();
  if (R().filtyp == 30) {
    SRCPOP(1);
    return;
  }
  SRCPOP(1);
  auto& i = zmlcmn().ints;
  // With dataDepth 3, a return to depth 2 ends it, while a return to depth 3 leaves it running.
  if (i.dataDepth != 0 && R().srcdep < i.dataDepth) ZMLDTX(0);  // abandoned with its source
}

void SRCTTY() {
  SRCPSH();
  symscp(-1);
  R().filtyp = 1;
  setName("tty");
  thrtyp(1, 0);
}

void SRCCSH() {
  // The cache is not stacked on itself; a second request keeps the current source and uses no
  // nesting level.
  if (R().filtyp == 30) {
    traceSrc("srccsh - already using cache");
    return;
  }
  SRCPSH();
  symscp(-1);
  R().filtyp = 30;
  setName("cache");
  thrtyp(30, 0);
}

void srcRunFile(CText name, int32_t& status) { srcOpenZmlFile(name, status); }

void SRCSTP() {
  auto& r = R();
  // The rest of the interrupted line is dropped first, so that none of its statements run once
  // input comes from the terminal.
  r.qbrkup = 0;
  r.numlin = 0;
  STKREL(r.blstk);
  STKREL(r.elstk);
  thrrem(2);
  auto& i = zmlcmn().ints;
  i.pendingLine = 0;
  i.repetitionInsert = 0;
  i.deferredLength = 0;
  thrtty();
}

void SRCQIT() { STKREL(R().srcstk); }

void SRCINI() {
  auto& r = R();
  r.cachlo = r.cachhi = 0;
  r.cachln.fill(0);
  r.pthcnt.fill(0);
  int32_t st = 0;
  SRCPTH(3, Field::of(""), st);
  SRCPTH(4, Field::of(""), st);
  SRCCLR();
  thrini();
  thrtty();
  STKREL(r.blstk);
  STKREL(r.elstk);
  r.qbrkup = 0;
}

void src_flush_cache_if_empty() {
  // Only cachhi is looked at, so the cache must be the current source when this is called: SRCPOP
  // ends whichever source is on top.
  if (R().cachhi != 0) return;
  traceSrc("popping cache");
  SRCPOP(1);
}

void SRCIAR() {
  if (R().filtyp == 40) R().filtyp = 1;
}

void SRCTRC() {
  auto& tr = zmltrc();
  int32_t saved[3] = {tr.on[kTrThr], tr.on[kTrSrc], tr.on[kTrStk]};
  // The listing itself switches threads and pushes and pops cells, so these traces would mix their
  // own lines into it. The old settings come back at the end.
  tr.on[kTrThr] = tr.on[kTrSrc] = tr.on[kTrStk] = 0;
  auto& t = thrtab();
  int32_t remembered = t.curthr;
  for (int32_t slot = 1; slot <= ThreadTable::kSlots; ++slot) {
    if (!t.inuse[static_cast<std::size_t>(slot - 1)]) continue;
    if (slot != t.curthr) THRCTX(slot);
    auto k = static_cast<std::size_t>(slot - 1);
    MESCHR(thrnames().name[k]);
    meschrC(t.thrmod[k] != -1 ? "(modal)" : " ");
    bool focused = t.focus[k] != 0;
    if (slot == remembered)
      INFORM(Field::of(focused ? "/&* Thread %1% %2%" : "/&* Thread %1% (unfocused) %2%"));
    else
      INFORM(Field::of(focused ? "/&Thread %1% %2%" : "/&Thread %1% (unfocused) %2%"));
    auto& r = srcrec().i;
    // The current source is not on srcstk, so it is pushed for the time of the scan, in the order
    // SRCSPS uses. The nine pops below take it off again.
    for (int32_t v : {r.filtyp, r.fillun, r.fillin, r.filcnu, r.filstr, r.filenc, r.qkache, r.menuid,
                      r.menlvl})
      STKPSH(r.srcstk, v);
    int32_t id = 0;
    symsid(id);
    STKPSH(r.lclstk, id);
    int32_t cur = 0;
    // Mode 1 scans from the bottom, which lists the oldest source first and yields each record in
    // push order: v[0] is filtyp, v[4] filstr, v[6] qkache. Two sources make 18 cells, so the
    // cursor starts at -18 and reaches 0 after the second record.
    STKSCN(r.srcstk, 1, cur);
    while (cur != 0) {
      int32_t v[9];
      for (int32_t& x : v) STKNXT(r.srcstk, cur, x);
      int32_t kind = v[0];
      // The skip comes after all nine values are read; skipping earlier would leave the cursor in
      // the middle of a record.
      if (kind == 30 && !tr.on[kTrGen]) continue;
      MESINT(v[1]);
      MESINT(v[2]);
      meschrC(padded14(sourceKindName(kind)).c_str());
      meschrC(strtext(v[4]).c_str());
      meschrC(v[6] ? "*" : " ");
      INFORM(Field::of("Unit %1,5%   Line %2,5%   %3%  %5,1%%4%"));
    }
    int32_t x = 0;
    STKPOP(r.lclstk, id);
    for (int k2 = 0; k2 < 9; ++k2) STKPOP(r.srcstk, x);
    symscp(id);
    // The saved setting is tested, because the live one is switched off during the listing.
    if (saved[1]) {
      std::string title = "thread " + std::string(thrnames().name[k].view());
      SRCDMP(Field::of(title));
    }
  }
  if (remembered != 0 && remembered != t.curthr && t.inuse[static_cast<std::size_t>(remembered - 1)])
    THRCTX(remembered);
  tr.on[kTrThr] = saved[0];
  tr.on[kTrSrc] = saved[1];
  tr.on[kTrStk] = saved[2];
}

void SRCWAT(CText name, int32_t& status) {
  bool tr = zmltrc()(kTrSrc);
  if (tr) zmlmsgC(kZmlEnter, "srcwat");
  int32_t unit = 0;
  // The file is opened before anything is pushed, so a failure returns -1 and leaves the current
  // source as it was.
  AOPEN(unit, name, status);
  if (status != 0) {
    if (tr) zmlmsgC(kZmlLeave, "srcwat - can't open file");
    status = -1;
    return;
  }
  SRCPSH();
  symscp(-1);
  auto& s = srcrec();
  s.i.fillun = unit;
  s.i.filtyp = 3;
  // The name is taken from the opened unit and not from the argument. The copy behind filstr is
  // the one a later reopening uses.
  s.t.filnam.set(gvLowerName(gvUnitName(unit)));
  s.i.fillen = static_cast<int32_t>(s.t.filnam.len());
  EFILE(s.t.filshr, s.t.filnam);
  s.i.filshl = static_cast<int32_t>(s.t.filshr.len());
  s.i.filenc = 0;
  s.i.filstr = strcre(s.t.filnam.span().first(static_cast<std::size_t>(s.i.fillen)));
  thrtyp(3, 0);
  if (tr) zmlmsgC(kZmlLeave, "srcwat");
  status = 0;
}

// The end of the screen-menu system closes the graphics windows (flag 0: none is open here).
void ZMLGCL(int32_t&) {
  const int32_t none = 0;
  GVWINCLOSE(none);
}

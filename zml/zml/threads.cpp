// The thread table and the thread operations. A thread's context is its source record's
// stacks, saved on its own state stack while another thread runs; switching restores them and
// reopens its file.
#include "zml/zml/linelimit.h"
#include "zml/zml/threads.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/streamc.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/zmlmsg.h"

// Keeps up to 20 input contexts that take turns using the one source record. Creating a thread
// checks the name, saves the running context, pushes its UID on the resume stack and fills a free
// slot. Switching saves the record's handles on the old slot's state stack and loads those of the
// new one. Killing a thread unwinds its sources, frees the slot and may leave no thread current,
// after which thrfnd has to choose the next from the resume stack, by kind, or by starting a
// terminal thread. The current slot and the source record must change together, since most
// routines work on both.
ThreadTable& thrtab() {
  static ThreadTable t;
  return t;
}
ThreadNames& thrnames() {
  static ThreadNames n;
  return n;
}
namespace {
void thrtabReset() {
  thrtab() = ThreadTable();
  thrnames() = ThreadNames();
}
}  // namespace
GAV_REGISTER_RESET("thrtab", thrtabReset);

// Gives an empty view when no thread is current.
std::string_view currentThreadName() {
  int32_t c = thrtab().curthr;
  if (c < 1 || c > ThreadTable::kSlots) return "";
  return thrnames().name[static_cast<std::size_t>(c - 1)].view();
}



namespace {
constexpr int32_t kMax = ThreadTable::kSlots;
std::size_t at(int32_t slot) { return static_cast<std::size_t>(slot - 1); }
// Checks the range as well, so a current slot of 0 can be passed without indexing in front of the
// table.
bool inUse(int32_t slot) { return slot >= 1 && slot <= kMax && thrtab().inuse[at(slot)]; }
// The kinds for which thrtyp records a menu id; 25, 26 and 30 are left out.
bool displayMenu(int32_t k) { return (k >= 21 && k <= 24) || (k >= 27 && k <= 29); }
// A thread name as the table keeps it: without leading blanks, at most 32 characters, in
// lower case.
std::string threadKey(CText name) {
  std::string s = gvtext::ltrim(Field::view(name));
  if (s.size() > 32) s.resize(32);
  return gvtext::lower(s);
}
bool uidInUse(int32_t uid) {
  for (int32_t s = 1; s <= kMax; ++s)
    if (inUse(s) && thrtab().uid[at(s)] == uid) return true;
  return false;
}
// The next UID, skipping ids still in use once the counter has wrapped from 9999 to 1: two
// threads sharing an id would let the resume stack pick the wrong one.
int32_t& freeUid() {
  auto& t = thrtab();
  // The step keeps ids within 1 to 9999: 9998 gives 9999, and 9999 gives 1. With at most 20 ids in
  // use a free one turns up long before the bound. The counter stops on the free id without
  // consuming it, so asking again gives the same one until thrnew moves on.
  for (int k = 0; k < 10000 && uidInUse(t.nxtuid); ++k) t.nxtuid = t.nxtuid % 9999 + 1;
  return t.nxtuid;
}
void traceThr(const char* templ) {
  // With tracing off, the arguments already queued by MESINT must be dropped, or the next message
  // would pick them up.
  if (zmltrc()(kTrThr)) zmlmsgC(kZmlTrace, templ);
  else MESCLR();
}
// The ten context values of a slot's state stack, top-down, into the source record.
void loadContext(int32_t slot) {
  auto& r = srcrec().i;
  int32_t stack = thrtab().thrstk[at(slot)], cur = 0;
  STKSCN(stack, 0, cur);
  // Exactly the reverse of the order in which thrsav pushes them. A field added to one list must
  // be added at the mirrored place in the other.
  for (int32_t* f : {&r.lclstk, &r.brkstk, &r.mendsp, &r.menlvl, &r.srcdep, &r.menstk, &r.sevstk,
                     &r.srcstk, &r.dirstk, &r.dirsav})
    STKNXT(stack, cur, *f);
}
void releaseContext(int32_t slot) {
  auto& r = srcrec().i;
  // These handles come from the source record, so the slot's own context must be loaded when this
  // is called.
  for (int32_t* h : {&r.brkstk, &r.menstk, &r.sevstk, &r.srcstk, &r.dirstk, &r.dirsav}) STKREL(*h);
  STKREL(thrtab().thrstk[at(slot)]);
  auto& t = thrtab();
  t.smgid[at(slot)] = 0;
  // Name, UID and kind stay behind in the freed slot, so searches must test inUse before trusting
  // them.
  t.inuse[at(slot)] = 0;
  t.focus[at(slot)] = 0;
  --t.numthr;
}
// Makes a slot current as THRCTX does once the current thread is saved or gone.
void enter(int32_t slot) {
  // Set first because thrtyp at the end writes to the current slot. The handles must be loaded
  // before the source calls, which work on the record.
  thrtab().curthr = slot;
  loadContext(slot);
  SRCSPP();
  SRCRST(1);
  thrtyp(srcrec().i.filtyp, srcrec().i.menuid);
}
}  // namespace

int32_t thrmax() { return kMax; }
int32_t thrcur() { return thrtab().curthr; }

void thrini() {
  auto& t = thrtab();
  t = ThreadTable();
  // -1 means that the slot has frozen no other threads. thrkil takes any other value as a stack to
  // pop, so the table's default of 0 would not do.
  t.thrmod.fill(-1);
  thrnames() = ThreadNames();
  STKNEW(t.resume);
}

void thrchk(CText name, Text out, int32_t& slot, int32_t& status) {
  std::string n = threadKey(name);
  if (n.empty()) {
    char buf[16];
    // thrcre and thrnew both run this check, and both get the same name because freeUid does not
    // consume the id. A generated name can still clash with one given by a user, which yields -1
    // below.
    std::snprintf(buf, sizeof buf, "thread%04d", freeUid());
    n = buf;
  }
  Field::set(out, n);
  slot = 0;
  if (thrnam(Field::of(n)) != 0) {
    status = -1;
    return;
  }
  for (int32_t s = 1; s <= kMax && slot == 0; ++s)
    if (!inUse(s)) slot = s;
  status = slot == 0 ? -2 : 0;
}

// Does not save the running thread. The caller must have done so, because the source record's
// handles are overwritten here.
void thrnew(Text name, int32_t& status) {
  Chars<32> final;
  int32_t slot = 0;
  // Noted now, because the name is replaced by the final one further down.
  bool anonymous = Field::len(name) == 0;
  thrchk(name, final, slot, status);
  if (status != 0) return;
  auto& t = thrtab();
  t.curthr = slot;
  t.inuse[at(slot)] = 1;
  t.focus[at(slot)] = 1;
  thrnames().name[at(slot)] = final;
  Field::set(name, final.view());
  t.thrano[at(slot)] = anonymous ? 1 : 0;
  // Takes the id that a generated name was built from, then moves the counter on; thread0002 thus
  // has UID 2.
  t.uid[at(slot)] = freeUid();
  t.nxtuid = t.nxtuid % 9999 + 1;
  ++t.numthr;
  auto& s = srcrec();
  for (int32_t* h : {&s.i.dirsav, &s.i.dirstk, &s.i.srcstk, &s.i.sevstk, &s.i.menstk, &s.i.brkstk,
                     &s.i.lclstk})
    STKNEW(*h);
  s.i.srcdep = 0;
  s.m.mnothr.set("");
  auto& i = zmlcmn().ints;
  // These flags are shared by all threads. Left as they were, the previous thread's conditions and
  // selections would act on the first line of the new one.
  i.blockKind = i.ifJustRan = i.elseJustRan = i.conditionFalse = i.partDone = 0;
  i.selectJustRan = i.clauseJustRan = i.clausePending = i.clauseMatched = 0;
  i.routineCall = i.pendingLine = i.qgtool = 0;
  s.i.menlvl = 999999;
  s.i.mendsp = 0;
  s.i.menuid = 0;
  SRCCLR();
}

// The check comes first so that a duplicate name or a full table leaves the running thread
// untouched. thrnew gets the original name, not the checked copy, so that it can still see a blank
// one and mark the thread anonymous.
void thrcre(Text name, int32_t& status) {
  Chars<32> n;
  int32_t slot = 0;
  thrchk(name, n, slot, status);
  if (status != 0) return;
  thrsav();
  thrpsh();
  thrnew(name, status);
}

void thrsav() {
  auto& t = thrtab();
  int32_t c = t.curthr;
  // After a kill the record's handles belong to stacks already released, so there is nothing to
  // save.
  if (c == 0 || !inUse(c)) {
    if (zmltrc()(kTrThr)) {
      MESINT(c);
      meschrC("thrsav");
      zmlmsgC(kZmlTrace, c == 0 ? "%2% - not saving thread %1% - curthr is 0"
                                : "%2% - not saving thread %1% - released");
    }
    return;
  }
  // Must run before the handles are read below, so that the saved values include what it does to
  // the source stack.
  SRCSPS();
  auto& r = srcrec().i;
  int32_t& stack = t.thrstk[at(c)];
  STKREL(stack);
  for (int32_t v : {r.dirsav, r.dirstk, r.srcstk, r.sevstk, r.menstk, r.srcdep, r.menlvl, r.mendsp,
                    r.brkstk, r.lclstk})
    STKPSH(stack, v);
}

void THRCTX(const int32_t& slot) {
  if (!inUse(slot)) zmlmsgC(kZmlFatal, "Thread not in use (THRCTX)");
  // Saving and reopening the source is skipped when the thread is already current.
  if (slot == thrtab().curthr) {
    traceThr("thrctx - not changing thread");
    return;
  }
  thrsav();
  enter(slot);
}

// Makes the victim current, closes its nested sources, frees the slot and gives focus back to the
// threads it had frozen. Next comes a cache thread for pending statements, the thread that was
// current before, or none at all; in the last case the caller must follow with thrfnd.
void thrkil(const int32_t& arg) {
  auto& t = thrtab();
  bool forced = arg < 0;
  // For example, -3 kills slot 3 and discards its pending statements, while 3 kills it and keeps
  // them.
  int32_t slot = arg == 0 ? t.curthr : (forced ? -arg : arg);
  if (!inUse(slot)) return;
  int32_t remembered = 0;
  if (slot != t.curthr) {
    remembered = t.curthr;
    THRCTX(slot);
  }
  auto& s = srcrec();
  auto& r = s.i;
  // Releases the inner source before popping the outer one into the same record. A depth of 3
  // takes two rounds and leaves the outermost source, which is released below.
  while (r.srcdep > 1) {
    if (zmltrc()(kTrThr)) {
      MESCHR(s.t.filnam);
      zmlmsgC(kZmlTrace, "popping file %1% ");
    }
    SRCRLS(1);
    --r.srcdep;
    SRCSPP();
    SRCRST(0);
  }
  std::string kept;
  // Statements are still waiting on a line that was broken up, and the caller did not force the
  // removal.
  bool keep = r.qbrkup && r.blstk != 0 && !forced;
  if (keep) {
    symscp(-1);
    SRCRLS(1);
    int32_t pos = 0;
    STKTOP(r.blstk, pos);
    // Blanks what has already run but keeps the columns. With "aaa; bbb" and a next start of 6,
    // columns 1 to 5 become blanks and bbb stays in place.
    for (int32_t k = 0; k < pos - 1 && k < kZmlLine; ++k) s.t.inplin.c[static_cast<std::size_t>(k)] = ' ';
    int32_t n = r.leninp, st = 0;
    ZMLRRV(s.t.inplin, n, 1, st);
    kept = std::string(s.t.inplin.data(), static_cast<std::size_t>(std::clamp(n, 0, kZmlLine)));
    STKREL(r.blstk);
    STKREL(r.elstk);
  } else {
    STKREL(r.blstk);
    SRCRLS(1);
  }
  // Copied because the cache thread takes over this name and may be given this very slot. The slot
  // must be released first, or the name would count as a duplicate.
  Chars<32> name = thrnames().name[at(slot)];
  releaseContext(slot);
  if (t.thrmod[at(slot)] != -1) {
    int32_t& modal = t.thrmod[at(slot)];
    int32_t count = 0;
    // thrmdl pushed the count last, so it comes off first, followed by that many UIDs. A thread
    // that has ended in the meantime matches no slot and is passed over.
    STKPOP(modal, count);
    if (zmltrc()(kTrThr)) {
      MESINT(count);
      zmlmsgC(kZmlTrace, "thrkil - releasing %1% frozen threads");
    }
    for (int32_t k = 0; k < count; ++k) {
      int32_t uid = 0;
      STKPOP(modal, uid);
      for (int32_t o = 1; o <= kMax; ++o)
        if (inUse(o) && t.uid[at(o)] == uid) t.focus[at(o)] = 1;
    }
    STKREL(modal);
    modal = -1;
  }
  if (keep) {
    thrcsh(name);
    int32_t st = 0;
    SRCWRC(Field::of(kept), static_cast<int32_t>(kept.size()), st);
    if (st != 0) zmlmsgC(kZmlError, "Command cache full");
    // Puts the cache thread on the resume stack, so that the thrfnd following in thrdel comes back
    // to it and the rest of the line is read.
    thrpsh();
  } else if (remembered != 0 && inUse(remembered)) {
    enter(remembered);
  } else {
    t.curthr = 0;
  }
}

void thrdel(CText name, int32_t& status) {
  int32_t slot = thrnam(name);
  if (slot == 0) {
    status = -1;
    return;
  }
  status = 0;
  // Killing the current thread can leave none, hence the search. For another slot, thrkil itself
  // returns to the thread that was current.
  if (slot == thrtab().curthr) {
    int32_t current = 0;
    thrkil(current);
    thrfnd();
  } else {
    thrkil(slot);
  }
}

// Undoes a creation whose source did not open: the context is dropped without releasing a source,
// and the thread pushed by thrcre is loaded again.
void thrabo() {
  auto& t = thrtab();
  int32_t c = t.curthr;
  if (!inUse(c)) return;
  releaseContext(c);
  thrpop();
  // thrpop keeps the old slot when the remembered thread is gone, and that slot has just been
  // released.
  if (!inUse(t.curthr)) {
    t.curthr = 0;
    thrfnd();
    return;
  }
  loadContext(t.curthr);
  SRCSPP();
  SRCRST(1);
  t.ty[at(t.curthr)] = srcrec().i.filtyp;
}

void thrrem(const int32_t& code) {
  auto& t = thrtab();
  if (code == 1) {
    int32_t current = 0;
    thrkil(current);
    return;
  }
  for (int32_t s = 1; s <= kMax; ++s) {
    if (!inUse(s)) continue;
    if (code == 2) {
      // Forced, because otherwise pending statements would start new cache threads in the slots
      // being cleared.
      int32_t forced = -s;
      thrkil(forced);
    } else if (code == 3 && s != t.curthr) {
      thrkil(s);
    }
  }
}

void thrfnd() {
  auto& t = thrtab();
  if (t.numthr == 0) {
    traceThr("no threads, set to tty");
    thrtty();
    return;
  }
  bool chosen = false;
  // Entries are used up as they are read, so those of ended or unfocused threads disappear here.
  while (t.resume != 0) {
    int32_t uid = 0;
    STKPOP(t.resume, uid);
    for (int32_t s = 1; s <= kMax; ++s) {
      if (inUse(s) && t.focus[at(s)] && t.uid[at(s)] == uid) {
        if (s != t.curthr) {
          // THRCTX saves the running thread first; without a live one there is nothing to save and
          // the slot is entered directly.
          if (inUse(t.curthr)) THRCTX(s);
          else enter(s);
        }
        chosen = true;
        break;
      }
    }
    // A thread with qalpha set and no broken-up line does not end the search. It stays current as
    // a fallback while older entries are tried.
    if (chosen && !(srcrec().i.qalpha && !srcrec().i.qbrkup)) return;
  }
  if (chosen) return;
  auto pick = [&](auto matches) {
    for (int32_t s = 1; s <= kMax; ++s) {
      if (inUse(s) && t.focus[at(s)] && matches(t.ty[at(s)])) {
        if (s == t.curthr) return true;
        if (inUse(t.curthr)) THRCTX(s);
        else enter(s);
        return true;
      }
    }
    return false;
  };
  // Command caches (30) come first, so that statements left by a killed thread run before anything
  // else; the terminal (1) is third.
  for (int32_t kind : {30, 2, 1, 24, 11})
    if (pick([kind](int32_t k) { return k == kind; })) return;
  if (pick(displayMenu)) return;
  if (pick([](int32_t) { return true; })) return;
  // Threads exist, but none has focus. The running one is saved before thrnew overwrites the
  // source record.
  thrsav();
  thrtty();
  zmlmsgC(kZmlWarning, "Can't select a thread, creating new one");
}

void thrmen(const int32_t& menuid) {
  auto& t = thrtab();
  if (zmlcmn().prompt.threadMenu) return;
  for (int32_t s = 1; s <= kMax; ++s) {
    if (inUse(s) && t.ty[at(s)] == 30) {
      THRCTX(s);
      src_flush_cache_if_empty();
    }
  }
  for (int32_t s = 1; s <= kMax; ++s) {
    int32_t k = t.ty[at(s)];
    // Accepts kind 30 too, unlike displayMenu.
    if (inUse(s) && ((k >= 21 && k <= 24) || (k >= 27 && k <= 30)) && t.smgid[at(s)] == menuid) {
      THRCTX(s);
      return;
    }
  }
  MESINT(menuid);
  traceThr("thrmen - can't find thread for id %1%");
}

void thrpsh() {
  auto& t = thrtab();
  if (!inUse(t.curthr)) return;
  // The UID is stored, not the slot, because the slot may have been given to another thread by the
  // time the entry is popped.
  STKPSH(t.resume, t.uid[at(t.curthr)]);
  if (zmltrc()(kTrThr)) {
    MESINT(t.curthr);
    MESINT(t.uid[at(t.curthr)]);
    zmlmsgC(kZmlTrace, "pushed thread %1%, uid %2%");
    STKDMP(Field::of("resume"), t.resume);
  }
}

// Changes only the current slot number; the caller must load the context, as thrabo does. If the
// UID is gone, the entry is used up and the current slot stays.
void thrpop() {
  auto& t = thrtab();
  if (t.resume == 0) return;
  int32_t uid = 0;
  STKPOP(t.resume, uid);
  for (int32_t s = 1; s <= kMax; ++s) {
    if (inUse(s) && t.uid[at(s)] == uid) {
      t.curthr = s;
      return;
    }
  }
  if (zmltrc()(kTrThr)) {
    MESINT(t.curthr);
    MESINT(uid);
    zmlmsgC(kZmlTrace, "couldn't find uid, kept thread %1%, uid %2%");
  }
}

void thrtty() {
  Chars<32> name;
  int32_t st = 0;
  thrnew(name, st);
  if (st != 0) return;
  symscp(0);
  auto& s = srcrec();
  // The source fields are filled in after thrnew, which ends by clearing the source.
  s.i.filtyp = 1;
  s.t.filnam.set("tty");
  s.t.filshr.set("tty");
  s.i.fillen = s.i.filshl = 3;
  s.i.filstr = strcre(Field::of("tty"));
  thrtyp(1, 0);
  s.i.srcdep = 1;
}

// The new thread gets the name of the one just killed, so later directives can still address it.
void thrcsh(CText name) {
  Chars<32> n(Field::view(name));
  int32_t st = 0;
  thrnew(n, st);
  if (st != 0) return;
  auto& s = srcrec();
  s.i.filtyp = 30;
  s.t.filnam.set("cache");
  s.t.filshr.set("cache");
  s.i.fillen = s.i.filshl = 5;
  s.i.filstr = strcre(Field::of("cache"));
  thrtyp(30, 0);
  s.i.srcdep = 1;
}

void thrtyp(const int32_t& kind, const int32_t& menuid) {
  auto& t = thrtab();
  if (!inUse(t.curthr)) return;
  t.ty[at(t.curthr)] = kind;
  // Other kinds leave the id alone, so a menu thread that runs a file keeps its menu.
  if (displayMenu(kind)) t.smgid[at(t.curthr)] = menuid;
}

// Returns the slot, or 0 if there is none. The name is folded and cut as in the table, so "MENU"
// finds "menu".
int32_t thrnam(CText name) {
  std::string n = threadKey(name);
  for (int32_t s = 1; s <= kMax; ++s)
    if (inUse(s) && thrnames().name[at(s)].view() == n) return s;
  return 0;
}

void THRID(CText name, int32_t& menuid) {
  int32_t s = thrnam(name);
  menuid = s ? thrtab().smgid[at(s)] : 0;
}

void thrmid(const int32_t& menuid, int32_t& uid) {
  // 0 can stand for not found because UIDs start at 1.
  uid = 0;
  for (int32_t s = 1; s <= kMax; ++s)
    if (inUse(s) && thrtab().smgid[at(s)] == menuid) {
      uid = thrtab().uid[at(s)];
      return;
    }
}

void THRFOK(const int32_t& code, CText name, const int32_t& flag) {
  auto& t = thrtab();
  bool changed = false;
  auto set = [&](int32_t s) {
    if (t.focus[at(s)] != flag) changed = true;
    t.focus[at(s)] = flag;
  };
  int32_t named = 0;
  switch (code) {
    case 0:
      named = thrnam(name);
      if (named == 0) zmlmsgC(kZmlFatal, "Cannot find thread (THRFOK)");
      set(named);
      break;
    case 1:
      if (inUse(t.curthr)) set(t.curthr);
      break;
    case 2:
    case 3:
      for (int32_t s = 1; s <= kMax; ++s)
        if (inUse(s) && (code == 2 || s != t.curthr)) set(s);
      break;
    default:
      zmlmsgC(kZmlFatal, "Invalid code (THRFOC)");
  }
  if (!changed) return;
  // Stay in the current thread if it still has focus and others merely lost it, if it was itself
  // the target, or if the named thread is a display menu of the listed kinds. Otherwise thrfnd
  // chooses anew.
  bool keep = inUse(t.curthr) && t.focus[at(t.curthr)] &&
              (flag == 0 || code == 1 ||
               (code == 0 && [&] {
                 int32_t k = t.ty[at(named)];
                 return (k >= 21 && k <= 23) || (k >= 27 && k <= 29);
               }()));
  if (keep) return;
  // Must precede clearing the slot number, since thrfnd enters a thread without saving when none
  // is current.
  thrsav();
  t.curthr = 0;
  thrfnd();
}

void thrfca() {
  auto& t = thrtab();
  t.nfocus = 0;
  for (int32_t s = 1; s <= kMax; ++s)
    if (inUse(s) && t.focus[at(s)] && t.smgid[at(s)] != 0)
      t.foclst[static_cast<std::size_t>(t.nfocus++)] = t.smgid[at(s)];
  MESINT(t.nfocus);
  traceThr("thrfca - nfocus %1%");
}

void thrmdl(const int32_t& code, const int32_t& slot) {
  if (code != 1) return;
  auto& t = thrtab();
  if (zmltrc()(kTrThr)) {
    zmlmsgC(kZmlTrace, "dump before going modal");
    thrdmp();
  }
  // Must be current, because code 3 of THRFOK below means all threads but the current one.
  THRCTX(slot);
  int32_t& modal = t.thrmod[at(slot)];
  if (modal == -1) modal = 0;
  STKREL(modal);
  int32_t count = 0;
  for (int32_t s = 1; s <= kMax; ++s) {
    // Threads already out of focus are not recorded, so they stay out when the modal thread ends.
    // The list must be built before THRFOK clears the flags it reads.
    if (s != slot && inUse(s) && t.focus[at(s)]) {
      STKPSH(modal, t.uid[at(s)]);
      ++count;
    }
  }
  STKPSH(modal, count);
  int32_t three = 3, off = 0;
  THRFOK(three, Field::of(""), off);
  if (zmltrc()(kTrThr)) {
    zmlmsgC(kZmlTrace, "dump after going modal");
    thrdmp();
  }
}

void THRSYN(CText name, const int32_t& code) {
  auto& t = thrtab();
  if (code < 0 || code > 3) zmlmsgC(kZmlFatal, "Invalid code (THRSYN)");
  // Kept because the calls below can change the current thread, and "others" is meant from the
  // caller's view.
  int32_t start = t.curthr;
  auto sync = [&](int32_t s) {
    if (inUse(s) && t.smgid[at(s)] != 0) SMGSYN(t.smgid[at(s)]);
  };
  if (code == 0) {
    if (int32_t s = thrnam(name)) sync(s);
  } else if (code == 1) {
    sync(start);
  } else {
    for (int32_t s = 1; s <= kMax; ++s)
      if (code == 2 || s != start) sync(s);
  }
  // A refresh makes the thread of the form current; the caller's thread goes on reading.
  if (inUse(start)) THRCTX(start);
}

void thrmnr() {
  auto& t = thrtab();
  int32_t start = t.curthr;
  for (int32_t s = 1; s <= kMax; ++s) {
    if (!inUse(s) || t.smgid[at(s)] == 0) continue;
    // The menu data passed below is read from the source record, so the menu's thread has to be
    // the current one.
    THRCTX(s);
    auto& src = srcrec();
    if (src.i.qalpha && !SMGQON(t.smgid[at(s)])) {
      SMGMNA(src.m.posary.data(), src.m.sizary.data(), src.m.stripe);
      // The menu kind is counted from 20, so source type 21 becomes 1.
      int32_t st = 0, kind = src.i.filtyp - 20, zero = 0;
      SMGMNI(t.smgid[at(s)], src.t.filnam, thrnames().name[at(s)], kind, zero, zero, st);
    }
  }
  if (inUse(start)) THRCTX(start);
}

void thrdmp() {
  auto& t = thrtab();
  zmlmsgC(kZmlEnter, "thrdmp");
  zmlmsgC(kZmlTrace, "      n  name------------  ty smgid UID  focus- thrmod foccnt");
  for (int32_t s = 1; s <= kMax; ++s) {
    if (!inUse(s)) continue;
    int32_t count = 0;
    // Both -1 and 0 mean that there is no list of frozen threads. The count lies on top of the
    // list and is read without popping it.
    bool modal = t.thrmod[at(s)] != -1 && t.thrmod[at(s)] != 0;
    if (modal) STKTOP(t.thrmod[at(s)], count);
    meschrC(s == t.curthr ? "**" : " ");
    MESINT(s);
    MESCHR(thrnames().name[at(s)]);
    MESINT(t.ty[at(s)]);
    MESINT(t.smgid[at(s)]);
    MESINT(t.uid[at(s)]);
    MESINT(t.focus[at(s)]);
    MESINT(t.thrmod[at(s)]);
    if (modal) MESINT(count);
    else meschrC(" ");
    zmlmsgC(kZmlTrace, "  %1,2% %2,-2%. %3,16% %4,-2% %5,-7% %6,3% %7,7% %8,6% %9%");
    if (modal) STKDMP(Field::of("thrmod"), t.thrmod[at(s)]);
  }
  STKDMP(Field::of("resume"), t.resume);
  zmlmsgC(kZmlLeave, "thrdmp");
}

void THRSND() {
  auto& t = thrtab();
  // Sent as plain words, so adding a field to the table changes the format that THRRCV reads.
  swriteC(reinterpret_cast<const int32_t*>(&t), static_cast<int32_t>(sizeof(ThreadTable) / 4));
  for (const auto& n : thrnames().name) {
    int32_t w[8];
    std::memcpy(w, n.c.data(), 32);
    swriteC(w, 8);
  }
}

void THRRCV() {
  // Read into local copies; the live table is replaced only after the checks and the names have
  // come through.
  ThreadTable t;
  if (sreadC(reinterpret_cast<int32_t*>(&t), static_cast<int32_t>(sizeof(ThreadTable) / 4)) != 0)
    zmlmsgC(kZmlFatal, "Cannot read thread table (THRRCV)");
  // A table whose current slot or counts lie outside the table would index past it.
  int32_t used = 0;
  for (int32_t v : t.inuse) used += v != 0;
  if (t.curthr < 0 || t.curthr > kMax || t.numthr != used || t.nfocus < 0 || t.nfocus > kMax ||
      t.nxtuid < 1 || t.nxtuid > 9999)
    zmlmsgC(kZmlFatal, "Cannot read thread table (THRRCV)");
  ThreadNames names;
  for (auto& n : names.name) {
    int32_t w[8];
    if (sreadC(w, 8) != 0) zmlmsgC(kZmlFatal, "Cannot read thread table (THRRCV)");
    std::memcpy(n.c.data(), w, 32);
  }
  thrtab() = t;
  thrnames() = names;
}

// &THREAD (&CREATE, &DELETE, &FOCUS, &SYNCHRONIZE) and &ENABLE. The thread table and its
// routines are the core's; these handlers read the words and call them.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/screenmodes.h"
#include "platform/gvbase/tokens.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/dirwords.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/srcdirs.h"
#include "zml/zml/termdirs.h"
#include "zml/zml/threads.h"
#include "zml/zml/tokens.h"
#include "zml/zml/tracing.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
ZmlCommon& C() { return zmlcmn(); }
using dirword::lineView;
bool next(int32_t& pos, std::string& tok) { return dirword::nextWord(pos, tok); }
// A positive result is a position in the list counted from 1. Callers here take 0 as no match and
// a negative result as an ambiguous abbreviation.
int32_t lookup(const std::string& word, const char* list, int32_t width, int32_t count) {
  return dirword::findWord(word, list, width, count);
}
// Internal marker for wrong syntax. ADTHRD turns it into the usage message and status -1, so it
// does not reach the caller of the directive.
constexpr int32_t kUsage = 10000;
// Fixed-width columns, here 12 characters, whose order gives the case numbers in ADTHRD. A new
// word must be padded to the width passed to lookup.
constexpr const char* kSub = "&CREATE     &DELETE     &FOCUS      &SYNCHRONIZE";
constexpr const char* kKinds = "&RUN  &MENU &TTY  &MODAL";
// The positions double as the codes 1, 2 and 3 that thrrem, THRFOK and THRSYN expect, so the order
// must not change.
constexpr const char* kTargets = "&SELF       &ALL        &OTHERS     ";
constexpr const char* kSwitch = "&ON &OFF";

// ADTHNM: the next word as a thread name, unquoted and lower-cased; false (status 10000 after
// "Invalid thread name") when missing, unquotable or longer than 32 characters.
bool threadName(int32_t& pos, std::string& name, int32_t& status) {
  std::string word;
  auto fail = [&] {
    zmlmsgC(kZmlError, "Invalid thread name");
    status = kUsage;
    return false;
  };
  if (!next(pos, word)) return fail();
  Chars<kZmlLine> f(word);
  int32_t n = static_cast<int32_t>(word.size()), st = 0;
  ZMLRRV(f, n, 0, st);
  if (st != 0) return fail();
  Chars<128> out;
  int32_t len = 0;
  CHRUNQ(CText(f.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine))), out, len);
  // The buffer is larger than the limit so that an overlong name shows its length here. The thread
  // table would cut it to 32 characters, and it could then match some other thread.
  if (len >= 33) return fail();
  name.assign(out.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, 128)));
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return true;
}

// Reads an optional name, an optional &MODAL and the kind, creates the thread and then lets the
// kind's handler open its source. If the first word is already a kind, the thread is anonymous.
int32_t create() {
  auto& c = C();
  int32_t status = 0;
  int32_t pos = c.ints.tokenPos, before = pos;
  std::string name;
  if (!threadName(pos, name, status)) return status;
  int32_t kind = lookup(name, kKinds, 6, 4);
  if (kind != 0) {
    // A blank name makes thrchk generate one from the next UID, such as thread0002.
    name.clear();
  } else {
    // The name is blanked out of the line; the kind follows it.
    for (int32_t k = before; k < pos && k <= c.ints.lineLength; ++k) c.text.line.c[static_cast<std::size_t>(k - 1)] = ' ';
    std::string word;
    if (!next(pos, word)) return kUsage;
    kind = lookup(word, kKinds, 6, 4);
    if (kind == 0) return kUsage;
  }
  // "&M" fits both &MENU and &MODAL.
  if (kind < 0) kind = 2;  // "&M": &MENU
  bool modal = false;
  if (kind == 4) {
    modal = true;
    SETMODALTHREAD();
    std::string word;
    if (!next(pos, word)) return kUsage;
    kind = lookup(word, kKinds, 6, 4);
    if (kind == 0) return kUsage;
    if (kind < 0) kind = 2;
  }
  gvTakeModalThread();
  int32_t old = thrcur();
  // This entry comes on top of the one thrcre pushes itself.
  if (modal) thrpsh();
  Chars<32> field(name);
  int32_t st = 0;
  thrcre(field, st);
  if (zmltrc()(kTrThr)) {
    MESINT(old);
    MESINT(thrcur());
    MESINT(thrcur());
    zmlmsgC(kZmlTrace, "adthrd - old %1%, new %2%, current %3%");
  }
  // -1 and -2 come from thrchk, which runs before thrcre saves or pushes anything. The current
  // thread is therefore still intact, and only the extra modal entry has to come off the resume
  // stack.
  if (st != 0) {
    if (st == -1) {
      meschrC(name.empty() ? " " : name.c_str());
      zmlmsgC(kZmlError, "Thread %1% already exists");
    } else if (st == -2) {
      MESINT(thrmax());
      zmlmsgC(kZmlError, "Limit of %1% threads reached");
    } else {
      zmlmsgC(kZmlError, "Error creating thread");
    }
    if (modal) thrpop();
    return st;
  }
  // Taken before the handler runs, because thrmdl needs the new slot whichever thread is current
  // by then.
  int32_t created = thrcur();
  // Moved past the kind only once the thread exists, so that the handler reads its own arguments
  // from here.
  c.ints.tokenPos = pos;
  int32_t hst = 0;
  switch (kind) {
    case 1: ADRUN(hst); break;
    case 2: ADMENU(hst); break;
    case 3: ADTTY(hst); break;
    default: break;
  }
  if (hst != 0) {
    if (modal) thrpop();
    zmlmsgC(kZmlError, "Unable to create new thread");
    if (kind == 2) {
      int32_t dst = 0;
      // The field holds the final name, because thrnew writes a generated one back into it. An
      // anonymous menu thread can therefore be found by name as well.
      thrdel(field, dst);
    } else {
      thrabo();
    }
    return -1;
  }
  // The other threads lose focus only after the source was opened, so a failed start does not
  // freeze them.
  if (modal) thrmdl(1, created);
  return 0;
}

// A target word goes to thrrem by its code; anything else is taken as a thread name. A name that
// is not in the table gives a warning, and the status stays 0.
int32_t remove() {
  auto& c = C();
  int32_t status = 0, pos = c.ints.tokenPos;
  std::string name, extra;
  if (!threadName(pos, name, status)) return status;
  // Checked before anything is removed, so a surplus word leaves the threads as they were.
  if (next(pos, extra)) return kUsage;
  int32_t code = lookup(name, kTargets, 12, 3);
  if (code >= 1) {
    thrrem(code);
  } else {
    int32_t st = 0;
    thrdel(Field::of(name), st);
    if (st != 0) {
      meschrC(name.c_str());
      zmlmsgC(kZmlWarning, "Unable to delete thread %1%");
    }
  }
  // thrkil may leave no current thread; thrfnd then picks one or starts a terminal thread.
  if (thrcur() == 0) thrfnd();
  return 0;
}

int32_t focus() {
  auto& c = C();
  int32_t status = 0, pos = c.ints.tokenPos;
  std::string word, name;
  int32_t sw = next(pos, word) ? lookup(word, kSwitch, 4, 2) : 0;
  if (sw <= 0) return kUsage;
  int32_t value = sw == 1 ? 1 : 0;
  if (!threadName(pos, name, status)) return status;
  int32_t code = lookup(name, kTargets, 12, 3);
  if (code < 0) return kUsage;
  // An unknown name has to be caught here, because THRFOK treats it as fatal.
  if (code == 0 && thrnam(Field::of(name)) == 0) {
    meschrC(name.c_str());
    zmlmsgC(kZmlError, "Thread %1% does not exist");
    return -1;
  }
  // &ON &SELF means exclusive focus, so it becomes &OFF &OTHERS (code 3, value 0). With threads a,
  // b and c and a current, b and c lose focus and a keeps its own flag.
  if (value == 1 && code == 1) {
    value = 0;
    code = 3;
  }
  THRFOK(code, Field::of(name), value);
  return 0;
}

int32_t synchronize() {
  auto& c = C();
  int32_t status = 0, pos = c.ints.tokenPos;
  std::string name, extra;
  if (!threadName(pos, name, status)) return status;
  if (next(pos, extra)) return kUsage;
  // THRSYN is fatal for a code outside 0 to 3, so an ambiguous word is passed on as a name (code
  // 0).
  int32_t code = std::max(lookup(name, kTargets, 12, 3), 0);
  THRSYN(Field::of(name), code);
  if (thrcur() == 0) thrfnd();
  return 0;
}
}  // namespace

void ADTHRD(int32_t& status) {
  auto& c = C();
  int32_t pos = c.ints.tokenPos;
  std::string word;
  int32_t sub = next(pos, word) ? lookup(word, kSub, 12, 4) : 0;
  if (sub <= 0) {
    ZMLUSG(dir::kThread);
    status = -1;
    return;
  }
  // The subcommand handlers start reading at the token position, so it must already stand behind
  // the subcommand.
  c.ints.tokenPos = pos;
  switch (sub) {
    case 1: status = create(); break;
    case 2: status = remove(); break;
    case 3: status = focus(); break;
    default: status = synchronize(); break;
  }
  if (status == kUsage) {
    ZMLUSG(dir::kThread);
    status = -1;
  }
}

// Reads a switch, a thread and a control. Missing words give status -1, while an unknown thread, a
// thread without such controls or an unknown control gives a message and leaves the status at 0.
void ADENABLE(int32_t& status) {
  auto& c = C();
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string word, thread, control;
  if (!next(pos, word)) {
    ZMLUSG(dir::kEnable);
    status = -1;
    return;
  }
  int32_t sw = lookup(word, kSwitch, 4, 2);
  if (sw < 0) {
    ZMLUSG(dir::kEnable);
    status = -1;
    return;
  }
  if (!next(pos, thread)) {
    ZMLUSG(dir::kEnable);
    status = -1;
    return;
  }
  int32_t slot = 0;
  auto& t = thrtab();
  for (int32_t s = 1; s <= ThreadTable::kSlots && slot == 0; ++s)
    if (t.inuse[static_cast<std::size_t>(s - 1)] && thrnames().name[static_cast<std::size_t>(s - 1)].view() == thread)
      slot = s;
  if (slot == 0) {
    meschrC(thread.c_str());
    zmlmsgC(kZmlError, "Thread %1% does not exist");
    return;
  }
  int32_t menuid = t.smgid[static_cast<std::size_t>(slot - 1)];
  // The range of the menu id tells its kind: 1000000 to 1999999 is a pulldown, 7000000 to 7999999
  // a form. An id of 0, as in a thread without a menu, fits neither.
  bool pulldown = menuid >= 1000000 && menuid <= 1999999;
  bool form = menuid >= 7000000 && menuid <= 7999999;
  if (!pulldown && !form) {
    meschrC(thread.c_str());
    zmlmsgC(kZmlError, "Thread %1% does not contain enablable controls");
    return;
  }
  if (!next(pos, control)) {
    ZMLUSG(dir::kEnable);
    status = -1;
    return;
  }
  // The menu's record goes into its kind's working copy, is switched and saved; the menu that
  // was current before comes back.
  Chars<128> name;
  name.set(control);
  int32_t st = -1;
  if (form) {
    const int32_t before = fmstore().store.current;
    // The store counts its current menu without the offset, so the id is converted before
    // comparing. If the menu is already loaded, neither the load nor the later restore is needed.
    const bool load = before != menuid - kFmOffset;
    if (load) FMLOAD(menuid);
    FMENABLE(menuid, name.span(), sw, st);
    // Must come before the previous menu is loaded again, since that load replaces the working
    // copy with the change in it.
    FMSAVE(menuid);
    if (load && before > 0) FMLOAD(before + kFmOffset);
  } else {
    const int32_t before = pdmenu().store.current;
    const bool load = before != menuid - kPdOffset;
    if (load) PDLOAD(menuid);
    PDENABLE(menuid, name.span(), sw, st);
    PDSAVE(menuid);
    if (load && before > 0) PDLOAD(before + kPdOffset);
  }
  if (st == -1) {
    meschrC(control.c_str());
    zmlmsgC(kZmlError, "%1% is not a valid control");
  }
}

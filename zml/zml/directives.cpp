// Dispatch by directive code. A handler reports its own failures; the dispatcher answers 0
// whatever the handler did, so the statement loop reports only unknown directives.
#include "zml/zml/directives.h"

#include <array>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "zml/zml/dirlookup.h"
#include "zml/zml/handlers.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/stacks.h"
#include "zml/zml/threads.h"
#include "zml/zml/tokens.h"
#include "zml/zml/tracing.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/vocabulary.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Runs one directive: ZMLDIR looks up the token left in zmlcmn() and runEntry calls the handler of
// its row, while zmlDirectiveKnown serves a caller that has the table entry already. Handlers
// installed by code take the place of the row's own. When a handler raises a fault, endDirective
// saves the directive's state on the control stack, and the next ZMLDIR pops it and calls the
// handler of the same directive again. The hidden words are tried only after the lookup has given
// no entry.
struct Dispatch {
  std::array<DirectiveHandler, dir::kLast + 1> installed{};
  std::vector<std::string> calls;
};
Dispatch& dsp() {
  static Dispatch d;
  return d;
}
void dispatchReset() { dsp() = Dispatch(); }

// A handler installed by a test, else the row's own.
void runHandler(const DirectiveRow& row, int32_t& status) {
  if (auto h = dsp().installed[static_cast<std::size_t>(row.code)]) {
    h(status);
    return;
  }
  row.handler(status);
}
// The directive that suspended at a resume state.
const DirectiveRow* rowOfState(int32_t state) {
  // Without this test a row whose resume is kNone would match and be taken for the suspended
  // directive.
  if (state == resume::kNone) return nullptr;
  for (const auto& r : zmlDirectiveRows())
    if (r.resume == state) return &r;
  return nullptr;
}
int32_t popControl() {
  int32_t v = 0;
  STKPOP(fltstk().control, v);
  return v;
}
}  // namespace
GAV_REGISTER_RESET("directive dispatch", dispatchReset);

std::vector<std::string>& zmlHandlerCalls() { return dsp().calls; }
void zmlSetHandler(int32_t code, DirectiveHandler handler) {
  // A code without a row is ignored, so it does not reach the array index. A null handler puts the
  // row's own back in force.
  if (zmlDirectiveRow(code)) dsp().installed[static_cast<std::size_t>(code)] = handler;
}

bool zmlHandlerReplaced(int32_t code) {
  return zmlDirectiveRow(code) && dsp().installed[static_cast<std::size_t>(code)] != nullptr;
}

void KSET(const int32_t& on) {
  // The stored switch is the inverse of the argument: 0 sets cachingOff to 1.
  kfltab().cachingOff = on == 0 ? 1 : 0;
  informC(on == 0 ? "ZML file caching (KFILE) is now OFF" : "ZML file caching (KFILE) is now ON");
}

namespace {
// After a directive's handler: a fault it raised keeps the directive's state to resume at when
// the fault returns; else the pending arguments are dropped unless the directive keeps them.
inline void endDirective(const DirectiveRow& row, int32_t& status, FaultBlock& f) {
  status = 0;
  if (f.fault) {
    // The resume state goes on last so that ZMLDIR gets it back first. f.resume then becomes
    // kDirective, which ZMLDIR insists on when it is entered with the fault set. The pending
    // arguments are left alone here, as the directive has not finished.
    STKPSH(f.control, f.subState);
    STKPSH(f.control, f.resume);
    f.resume = resume::kDirective;
    return;
  }
  if (!(row.flags & DirectiveRow::kKeepsArgs)) zmlcmn().ints.argsPending = 0;
}

// The directive of the token field, whose table entry is known (0 none, -1 ambiguous).
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void runEntry(int32_t entry, int32_t& status, FaultBlock& f) {
  auto& c = zmlcmn();
  // A negative length would turn into a huge one in the cast to size_t, hence the lower bound of
  // 0.
  int32_t tlen = std::clamp<int32_t>(c.ints.tokenLength, 0, kZmlLine);
  if (entry > 0) {
    // Entries count from 1, so entry 1 reads code[0]; 0 and -1 have been kept out by the test
    // above.
    const DirectiveRow* row = zmlDirectiveRow(dirtab().code[static_cast<std::size_t>(entry - 1)]);
    if (!row) {
      zmlmsgC(kZmlFatal, "Error decoding directive (ZMLDIR)");
      status = -1;
      return;
    }
    // Nothing is echoed with &ECHO &OFF or from an encoded file.
    if (!(row->flags & DirectiveRow::kEchoesItself) && c.ints.echoMode != 1 && !srcrec().i.filenc) ZMLECX();
    // Noted before the handler runs, because a changed thread number afterwards is how a started
    // thread is recognised.
    int32_t thread = thrcur();
    int32_t st = 0;
    runHandler(*row, st);
    // A thread started by &THREAD begins with its arguments pending.
    if (row->code == dir::kThread && thrcur() != thread) c.ints.argsPending = 1;
    endDirective(*row, status, f);
  } else {
    std::string tok(c.text.token.data(), static_cast<std::size_t>(tlen));
    // Only the two spellings match: &Trace& in mixed case goes on to the error message.
    if (tok == "&TRACE&" || tok == "&trace&") {
      ZMLTRC();
      status = 0;
      return;
    }
    if (tok == "&KFILE&" || tok == "&kfile&") {
      c.ints.fileCache = c.ints.fileCache ? 0 : 1;
      c.ints.changed = 1;
      KSET(c.ints.fileCache);
      status = 0;
      return;
    }
    meschrC(tok.c_str());
    zmlmsgC(kZmlError, entry == 0 ? "Unrecognized directive :  %1%" : "Ambiguous directive: %1%");
    status = -1;
  }
}
}  // namespace

void ZMLDIR(int32_t& status) {
  auto& c = zmlcmn();
  auto& f = fltstk();
  if (f.fault) {
    if (f.resume != resume::kDirective) zmlmsgC(kZmlFatal, "bad fault return");
    zmlTrace(kTrGen, kZmlTrace, "back from a fault (ZMLDIR)");
    // Popped in the reverse order of the pushes in endDirective; swapping the two lines would look
    // for the directive under its sub-state.
    f.resume = popControl();
    f.subState = popControl();
    const DirectiveRow* row = rowOfState(f.resume);
    if (!row) {
      zmlmsgC(kZmlFatal, "Can't return into fault");
      return;
    }
    int32_t st = 0;
    runHandler(*row, st);
    // The handler may suspend again. The fault is then still set and endDirective pushes the new
    // state, so one directive can take several rounds.
    endDirective(*row, status, f);
    return;
  }
  if (zmltrc()(kTrGen)) {
    MESCHR(c.text.line, c.ints.lineLength);
    zmlmsgC(kZmlTrace, "ZML directive %1%");
  }
  int32_t tlen = std::clamp<int32_t>(c.ints.tokenLength, 0, kZmlLine);
  runEntry(zmlDirectiveEntry(std::string_view(c.text.token.data(), static_cast<std::size_t>(tlen))), status, f);
}

// ZMLDIR's fault branch is skipped here. With a fault already pending, endDirective would take it
// as raised by this directive and push a state that is not its own.
void zmlDirectiveKnown(int32_t entry, int32_t& status, FaultBlock& fault) {
  if (zmltrc()(kTrGen)) {
    const auto& c = zmlcmn();
    MESCHR(c.text.line, c.ints.lineLength);
    zmlmsgC(kZmlTrace, "ZML directive %1%");
  }
  runEntry(entry, status, fault);
}

// Reads module words, each with an optional ON, OFF or DUMP. A module without one counts as ON, so
// "gen src" switches both on. Without any words ZMLDBG gets 0, and code 101 closes the run unless
// the last state word was DUMP. Switches already made stay in force when a later word ends in the
// usage message.
void ZMLTRC() {
  auto& c = zmlcmn();
  // Ten slots of four characters, whose position is the module number: GEN is 1, ALL is 10. MENU
  // fills its slot, so IAC follows without a blank.
  static const char* kModules = "GEN STR SRC SYM STK FUN THR MENUIAC ALL ";
  auto usage = [] {
    meschrC("&TRACE&");
    meschrC("gen str src sym stk fun thr menu iac all on|off|dump");
    informC("Usage: %1% %2%");
  };
  auto lookup = [&](const std::string& word) {
    int32_t e = 0;
    FNDLST(Field::of(word), static_cast<int32_t>(word.size()), Field::of(kModules), 4, 10, 4, e);
    return e;
  };
  auto sw = [](int32_t module, int32_t code) {
    // Module and state are packed into one number: SRC is 3, so on is 3, off -3 and dump 1003. ALL
    // becomes 100 first and gives 100, -100 and 1100.
    int32_t m = module == 10 ? 100 : module;
    int32_t v = code == 1 ? m : code == 2 ? -m : m + 1000;
    ZMLDBG(v);
  };
  int32_t pos = c.ints.tokenPos, n = c.ints.lineLength, counted = 0, module = 0;
  bool lastDump = false;
  Chars<kZmlLine> tok;
  int32_t len = 0, st = 0;
  TOKNXT(c.text.line, n, pos, tok, len, st);
  while (st != 1) {
    std::string w = tok.str();
    for (char& ch : w) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (st == 5 || (module = lookup(w)) <= 0) {
      usage();
      return;
    }
    TOKNXT(c.text.line, n, pos, tok, len, st);
    if (st == 1) {
      ++counted;
      sw(module, 1);
      break;
    }
    if (st == 5) {
      usage();
      return;
    }
    for (;;) {
      std::string k = tok.str();
      for (char& ch : k) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (k == "ON" || k == "OFF" || k == "DUMP") {
        ++counted;
        sw(module, k == "ON" ? 1 : k == "OFF" ? 2 : 3);
        lastDump = k == "DUMP";
        TOKNXT(c.text.line, n, pos, tok, len, st);
        break;
      }
      int32_t other = lookup(k);
      if (other > 0) {
        ++counted;
        sw(module, 1);
        module = other;
        TOKNXT(c.text.line, n, pos, tok, len, st);
        if (st == 1) {
          ++counted;
          sw(module, 1);
          break;
        }
        continue;
      }
      st = 1;  // any other word ends the list
      break;
    }
  }
  if (counted == 0) {
    int32_t zero = 0;
    ZMLDBG(zero);
  }
  if (!lastDump) {
    int32_t list = 101;
    ZMLDBG(list);
  }
}

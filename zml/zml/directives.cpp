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
#include "zml/zml/zmlmsg.h"

namespace {
struct HandlerName {
  const char* name;
  int32_t kind;  // the argument of ADLSTV and ADPATH, else 0
};
// Code 1 to 67; codes 11 (&HELP) and 65 (&OS) have no handler.
constexpr HandlerName kHandlers[68] = {
    {nullptr, 0},   {"ADABBR", 0}, {"ADARGS", 0},   {"ADCALL", 0},   {"ADTEST", 0},
    {"ADDO", 0},    {"ADECHO", 0}, {"ADELSE", 0},   {"ADEND", 0},    {"ADPAUS", 0},
    {"ADGOTO", 0},  {nullptr, 0},  {"ADIF", 0},     {"ADLABE", 0},   {"ADLSTV", 3},
    {"ADLSTV", 1},  {"ADLSTV", 2}, {"ADMESS", 0},   {"ADRETU", 0},   {"ADPT", 0},
    {"ADROUT", 0},  {"ADRUN", 0},  {"ADRUNW", 0},   {"ADSELE", 0},   {"ADGETL", 0},
    {"ADSET", 0},   {"ADWORK", 0}, {"ADSTOP", 0},   {"ADSYST", 0},   {"ADTB", 0},
    {"ADTTY", 0},   {"ADWATC", 0}, {"ADCWTZ", 0},   {"ADTYPE", 0},   {"ADPATH", 1},
    {"ADWHEN", 0},  {"ADOTHE", 0}, {"ADDATA", 0},   {"ADMENU", 0},   {"ADTERM", 0},
    {"ADDESC", 0},  {"ADGETP", 0}, {"ADPUSH", 0},   {"ADSEVE", 0},   {"ADLSTF", 0},
    {"ADSETC", 0},  {"ADPATH", 2}, {"ADDALI", 0},   {"ADFULL", 0},   {"ADLSTC", 0},
    {"ADSHOW", 0},  {"ADFMT", 0},  {"ADSTAT", 0},   {"ADFLUS", 0},   {"ADPATH", 3},
    {"ADUSAG", 0},  {"ADCOMM", 0}, {"ADDFMT", 0},   {"ADDELV", 0},   {"ADPOPU", 0},
    {"ADLSTV", 4},  {"ADTHRD", 0}, {"ADENCO", 0},   {"ADTRAN", 0},   {"ADIACRET", 0},
    {nullptr, 0},   {"ADSETCPG", 0}, {"ADENABLE", 0},
};
struct Dispatch {
  std::array<DirectiveHandler, 68> installed{};
  std::vector<std::string> calls;
};
Dispatch& dsp() {
  static Dispatch d;
  return d;
}
void dispatchReset() { dsp() = Dispatch(); }

void runHandler(int32_t code, int32_t& status) {
  if (auto h = dsp().installed[static_cast<std::size_t>(code)]) {
    h(status);
    return;
  }
  if (auto h = zmlBuiltinHandler(code)) {
    h(status);
    return;
  }
  const auto& n = kHandlers[static_cast<std::size_t>(code)];
  std::string call = n.name;
  if (n.kind) call += " " + std::to_string(n.kind);
  dsp().calls.push_back(call);
  status = 0;
}
// Resume states of the suspending handlers.
int32_t codeOfState(int32_t state) {
  switch (state) {
    case 112: return 5;   // &DO
    case 107: return 8;   // &END
    case 108: return 41;  // &GETPOINT
    case 109: return 42;  // &PUSHPOINT
    case 110: return 53;  // &FLUSHPOINTS
    case 111: return 24;  // &GETLASTPOINT
    default: return 0;
  }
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
  if (code >= 1 && code <= 67) dsp().installed[static_cast<std::size_t>(code)] = handler;
}

bool zmlHandlerReplaced(int32_t code) {
  return code >= 1 && code <= 67 && dsp().installed[static_cast<std::size_t>(code)] != nullptr;
}

void KSET(const int32_t& on) {
  kfltab().cachingOff = on == 0 ? 1 : 0;
  informC(on == 0 ? "ZML file caching (KFILE) is now OFF" : "ZML file caching (KFILE) is now ON");
}

namespace {
// After a directive's handler: a fault it raised keeps the directive's state to resume at when
// the fault returns; else the pending arguments are dropped unless the directive keeps them.
inline void endDirective(int32_t code, int32_t& status, FaultBlock& f) {
  status = 0;
  if (f.fault) {
    STKPSH(f.control, f.subState);
    STKPSH(f.control, f.resume);
    f.resume = 105;
    return;
  }
  constexpr uint64_t kKeepArgs = 1ull << 43 | 1ull << 52 | 1ull << 21 | 1ull << 6 | 1ull << 61;
  if (code < 1 || code >= 64 || (kKeepArgs >> code & 1) == 0) zmlcmn().ints.argsPending = 0;
}

// The directive of the token field, whose table entry is known (0 none, -1 ambiguous).
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void runEntry(int32_t entry, int32_t& status, FaultBlock& f) {
  auto& c = zmlcmn();
  int32_t code = 0;
  int32_t tlen = std::clamp<int32_t>(c.ints.tokenLength, 0, 1024);
  if (entry > 0) {
    code = dirtab().code[static_cast<std::size_t>(entry - 1)];
    if (code < 1 || code > 67) {
      zmlmsgC(kZmlFatal, "Error decoding directive (ZMLDIR)");
      status = -1;
      return;
    }
    // These handlers echo the statement themselves after their own preparation (and nothing is
    // echoed with &ECHO &OFF or from an encoded file).
    constexpr uint64_t kEchoSelf = 1ull << 12 | 1ull << 21 | 1ull << 25 | 1ull << 33 | 1ull << 6 | 1ull << 50;
    bool echoesItself = code < 64 && (kEchoSelf >> code & 1) != 0;
    if (!echoesItself && c.ints.echoMode != 1 && !srcrec().i.filenc) ZMLECX();
    int32_t thread = thrcur();
    int32_t st = 0;
    if (code == 11) {
      informC("&HELP is no longer available; the HELP command starts the documentation viewer");
    } else if (code != 65) {
      runHandler(code, st);
    }
    if (code == 61 && thrcur() != thread) c.ints.argsPending = 1;
  } else {
    std::string tok(c.text.token.data(), static_cast<std::size_t>(tlen));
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
    return;
  }
  endDirective(code, status, f);
}
}  // namespace

void ZMLDIR(int32_t& status) {
  auto& c = zmlcmn();
  auto& f = fltstk();
  if (f.fault) {
    if (f.resume != 105) zmlmsgC(kZmlFatal, "bad fault return");
    zmlTrace(kTrGen, kZmlTrace, "back from a fault (ZMLDIR)");
    f.resume = popControl();
    f.subState = popControl();
    int32_t code = codeOfState(f.resume);
    if (code == 0) zmlmsgC(kZmlFatal, "Can't return into fault");
    int32_t st = 0;
    runHandler(code, st);
    endDirective(code, status, f);
    return;
  }
  if (zmltrc()(kTrGen)) {
    MESCHR(c.text.line, c.ints.lineLength);
    zmlmsgC(kZmlTrace, "ZML directive %1%");
  }
  int32_t tlen = std::clamp<int32_t>(c.ints.tokenLength, 0, 1024);
  runEntry(zmlDirectiveEntry(std::string_view(c.text.token.data(), static_cast<std::size_t>(tlen))), status, f);
}

void zmlDirectiveKnown(int32_t entry, int32_t& status, FaultBlock& fault) {
  if (zmltrc()(kTrGen)) {
    const auto& c = zmlcmn();
    MESCHR(c.text.line, c.ints.lineLength);
    zmlmsgC(kZmlTrace, "ZML directive %1%");
  }
  runEntry(entry, status, fault);
}

void ZMLTRC() {
  auto& c = zmlcmn();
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
    int32_t m = module == 10 ? 100 : module;
    int32_t v = code == 1 ? m : code == 2 ? -m : m + 1000;
    ZMLDBG(v);
  };
  int32_t pos = c.ints.tokenPos, n = c.ints.lineLength, counted = 0, module = 0;
  bool lastDump = false;
  Chars<1024> tok;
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

// The statement pipeline. Quoted strings are parked under reserved symbols before anything
// else touches a statement and restored only when it is executed or delivered, so no
// substitution or expansion can change a quoted text.
#include "zml/zml/pipeline.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textedit.h"
#include "platform/gvbase/watch.h"
#include "zml/zml/blocks.h"
#include "zml/zml/directives.h"
#include "zml/zml/flow.h"
#include "zml/zml/handlers.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"

namespace {
ZmlCommon& C() { return zmlcmn(); }
std::string_view special(int k) {
  const auto& c = C();
  return std::string_view(c.text.special[static_cast<std::size_t>(k)].c.data(),
                          static_cast<std::size_t>(std::clamp(c.ints.specialLength[static_cast<std::size_t>(k)], 0, 16)));
}
enum Special { kFnOpen = 0, kFnClose, kInOpen, kInClose, kRepOpen, kRepClose, kSuppress, kContinue,
               kSeparate, kSubst };
std::string bufferText() {
  const auto& c = C();
  return std::string(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, 1024)));
}
void setBuffer(const std::string& s) {
  auto& c = C();
  c.text.line.set(s);
  c.ints.lineLength = static_cast<int32_t>(std::min<std::size_t>(s.size(), 1024));
}
// First token of the line buffer into the token field, as TOKNXT gives it. The field is blank
// past the token's length (every token is written so), so only the rest of the last token
// needs blanking, not the whole field.
void firstToken() {
  auto& c = C();
  int32_t pos = 1;
  std::string_view t = toknxtView(
      std::string_view(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, 1024))), pos);
  auto& f = c.text.token.c;
  std::size_t n = std::min(t.size(), f.size());
  auto old = static_cast<std::size_t>(std::clamp<int32_t>(c.ints.tokenLength, 0, static_cast<int32_t>(f.size())));
  std::memcpy(f.data(), t.data(), n);
  if (old > n) std::memset(f.data() + n, ' ', old - n);
  c.ints.tokenLength = static_cast<int32_t>(n);
  c.ints.tokenStatus = t.empty() ? 1 : t.size() > f.size() ? 5 : 2;
  c.ints.tokenPos = pos;
}
void restore(Text line, int32_t& n, int32_t release) {
  int32_t st = 0;
  ZMLRRV(line, n, release, st);
}
void park(Text line, int32_t& n) {
  int32_t st = 0;
  ZMLCRV(line, n, 1, st);
}
bool& typePending() {
  static bool p = false;
  return p;
}
int32_t pop(int32_t& stack) {
  int32_t v = 0;
  STKPOP(stack, v);
  return v;
}

}  // namespace

// The severity step after a statement: the &SEVERITY action of the condition, if any.
void ZMLSEV() {
  int32_t sev = 0;
  MESSEV(sev);
  if (sev == 0) return;
  auto& r = srcrec().i;
  int32_t action = sev == 1 ? r.wrnact : r.erract;
  const char* word = sev == 1 ? "WARNING" : "ERROR";
  auto& l = zmllast();
  l.line = r.fillin;
  l.file = srcrec().t.filnam;
  l.severity = sev;
  l.thread.set(currentThreadName());
  MESSET(0);
  if (action == 0) return;
  auto& i = C().ints;
  i.pendingLine = 0;
  i.repetitionInsert = 0;
  if (action == -1) {
    if (r.filtyp == 2 || r.filtyp == 3) {
      meschrC(word);
      zmlmsgC(kZmlMessage, r.filtyp == 2 ? "Stopping execution of ZML file due to %1% condition"
                                         : "Stopping execution of ZML watch file due to %1% condition");
      SRCRTN();
    }
    return;
  }
  if (action < 0) zmlmsgC(kZmlFatal, "Invalid ACTION code (ZMLSEV)");
  // The &ROUTINE of the action runs as a &CALL that returns to the next line.
  std::string routine = strtext(action);
  int32_t back = r.fillin + r.filcnu + 1, found = -1;
  if (r.filtyp == 2) ZMLLOC(20, Field::of(routine), found);
  if (found == 0) {
    zmlPushCall(back, 1);
    MESSET(0);
    return;
  }
  meschrC(routine.c_str());
  meschrC(word);
  zmlmsgC(kZmlError, "Cannot find routine %1% when executing &SEVERITY handler for condition %2%");
  MESSET(0);
  SRCRTN();
}

void ZMLTCN(int32_t& status) {
  status = 0;
  auto& c = C();
  int32_t pos = 1;
  std::string_view line(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, 1024)));
  // Only a directive can be split: the first token begins after the blanks, tabs and commas.
  std::size_t lead = line.find_first_not_of(" \t,");
  if (lead == std::string_view::npos || line[lead] != '&') return;
  std::string_view first = toknxtView(line, pos);
  if (first.empty() || first[0] != '&') return;
  int32_t code = zmlDirectiveCode(first);
  if (code != 12 && code != 7 && code != 5) return;
  int32_t n = c.ints.lineLength, split = 0, remembered = 0;
  if (code == 7) split = pos;
  while (code != 7) {
    Chars<1024> tok;
    int32_t len = 0, st = 0;
    TOKNXT(c.text.line, n, pos, tok, len, st);
    if (st != 2) break;
    if (tok.c[0] != '&' || len == 1) continue;
    int32_t e = 0;
    if (code == 12) {
      FNDLST(tok, len, Field::of("&THEN     &TABLET   &TO       &TTY      &TB       &TERMINAL &TEST     &TYPE     &THREAD   "),
             10, 9, 10, e);
      if (e == 1) {
        split = pos;
        break;
      }
      if (e == -1 && remembered == 0) remembered = pos;
    } else {
      FNDLST(tok, len, Field::of("&WHILE &UNTIL &LIST  &TO    &BY    &REPEAT"), 7, 6, 7, e);
      if (e == 1 || e == 2 || e == 6) {
        split = pos;
        break;
      }
    }
  }
  if (code == 12 && split == 0) split = remembered;
  if (code == 12 && split == 0) {
    zmlmsgC(kZmlError, "&IF directive lacking &THEN keyword");
    status = -1;
    return;
  }
  c.text.deferred.set("");
  c.ints.deferredLength = 0;
  if (split == 0) return;
  std::string rest = bufferText().substr(std::min<std::size_t>(static_cast<std::size_t>(split - 1), bufferText().size()));
  if (rest.find_first_not_of(' ') == std::string::npos) return;
  c.text.deferred.set(rest);
  c.ints.deferredLength = static_cast<int32_t>(std::min<std::size_t>(rest.size(), 1024));
  c.ints.lineLength = split - 1;
}

void SRCUNC(Text line, int32_t& length) {
  std::string_view l(line.data(), static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(line.size()))));
  std::size_t at = l.find("/*");
  if (at == std::string_view::npos) return;
  length = static_cast<int32_t>(Field::len(line.first(at)));
}

void ZMLECX() {
  auto& c = C();
  if (c.ints.echoMode == 1 || srcrec().i.filenc) return;
  Chars<1024> copy = c.text.line;
  int32_t n = c.ints.lineLength;
  restore(copy, n, 0);
  ZMLECO(copy.span().first(static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 1024))));
}

void ZMLABB(Text line, int32_t& n, int32_t& status) {
  status = 0;
  int32_t pos = 1, len = 0, st = 0;
  Chars<1024> tok;
  TOKNXT(line, n, pos, tok, len, st);
  if (st != 2 || len > 32) return;
  std::string word = tok.str();
  for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  int32_t h = 0;
  symhdl(Field::of(word), h);
  if (h == 0 && !word.empty() && word[0] != '.') symhdl(Field::of("." + word), h);
  if (h == 0 || strqbl(h) == 1) return;
  std::string l(line.data(), static_cast<std::size_t>(n));
  std::string result = strtext(h) + l.substr(static_cast<std::size_t>(pos - 1));
  if (result.size() > line.size()) {
    status = -1;
    return;
  }
  Field::set(line, result);
  n = static_cast<int32_t>(result.size());
  park(line, n);
}

void ZMLVAR(int32_t& status) {
  status = 0;
  std::string_view d = special(kSubst);
  if (d.empty()) return;
  auto& c = C();
  std::string_view line(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, 1024)));
  if (line.find(d) == std::string_view::npos) return;
  // The work string is kept between lines (no allocation per line); a nested call, should a
  // value lookup ever come back here, takes a string of its own.
  static std::string kept;
  static bool busy = false;
  std::string own;
  std::string& l = busy ? own : kept;
  struct Busy {
    bool was;
    ~Busy() { busy = was; }
  } guard{busy};
  busy = true;
  l.assign(line);
  std::size_t p = 0;
  bool any = false;
  int substitutions = 0;
  for (;;) {
    std::size_t s = l.find(d, p);
    if (s == std::string::npos) break;
    if (s + d.size() >= l.size()) {
      zmlmsgC(kZmlError, "Unmatched variable delimiter at end of line");
      status = -1;
      return;
    }
    std::size_t close = l.find(d, s + d.size());
    if (close == std::string::npos) {
      zmlmsgC(kZmlError, "Unmatched variable delimiter");
      status = -1;
      return;
    }
    if (close == s + d.size()) {
      zmlmsgC(kZmlError, "Two consecutive variable delimiters invalid");
      status = -1;
      return;
    }
    std::string_view name(l.data() + s + d.size(), close - s - d.size());
    if (name.find(' ') != std::string_view::npos) {
      zmlmsgC(kZmlError, "Blanks invalid between variable delimiters");
      status = -1;
      return;
    }
    std::string restoredName;
    if (name.find("$$$") != std::string_view::npos) {
      Chars<1024> nf(name);
      int32_t nn = static_cast<int32_t>(name.size());
      restore(nf, nn, 0);
      restoredName.assign(nf.data(), static_cast<std::size_t>(nn));
      name = restoredName;
    }
    // A stored variable's value is used in place unless it holds a quote to park.
    std::string_view v;
    std::string held;
    bool direct = symlook(name, v) && std::memchr(v.data(), '\'', v.size()) == nullptr;
    if (!direct) {
      Chars<1024> value;
      int32_t vlen = 0, found = 0;
      symget(CText(name.data(), name.size()), value, vlen, found);
      if (found) {
        park(value, vlen);
        held.assign(value.data(), static_cast<std::size_t>(vlen));
      } else {
        Chars<1024> env;
        GETENVIRON(CText(name.data(), name.size()), env);
        if (env.len() == 0) {
          meschrC(std::string(name).c_str());
          zmlmsgC(kZmlError, "Undefined variable: %1%");
          status = -1;
          return;
        }
        held = env.str();
      }
      v = held;
    }
    l.replace(s, close + d.size() - s, v);
    // Values that refer to each other without growing ("%y%" and "%x%") would be substituted
    // for ever; a line needing this many substitutions is taken as recursive.
    if (l.size() > 1024 || ++substitutions > 4096) {
      zmlmsgC(kZmlError, "Line resulting from variable substitution too long.");
      zmlmsgC(kZmlError, "Check for recursion");
      status = -1;
      return;
    }
    any = true;
    p = s;
  }
  if (!any) return;
  setBuffer(l);
  // The line is at most 1024 characters, so no token of it can outgrow a token field.
  park(c.text.line, c.ints.lineLength);
}

void SRCGET(int32_t& status) {
  auto& c = C();
  auto& s = srcrec();
  auto& r = s.i;
  if (c.ints.pendingLine) {
    c.ints.pendingLine = 0;
    status = 0;
    return;
  }
  std::string_view sup = special(kSuppress), cont = special(kContinue), sep = special(kSeparate);
  int32_t start = 1, end = 0;
  if (r.blstk == 0) {
    r.qbrkup = 0;
    r.fillin += r.filcnu;
    r.filcnu = 0;
    for (;;) {
      int32_t st = 0;
      SRCRDL(s.t.inplin, r.leninp, st);
      if (st != 0) {
        status = -2;
        c.ints.lineLength = 0;
        return;
      }
      ++r.fillin;
      SRCUNC(s.t.inplin, r.leninp);
      if (r.leninp == 0 && r.filtyp == 2 && c.ints.dataDepth == 0) continue;
      break;
    }
    if (r.leninp == 0) {
      r.numlin = 1;
      c.ints.lineLength = 0;
      status = 0;
      return;
    }
    std::string_view read(s.t.inplin.data(), static_cast<std::size_t>(r.leninp));
    bool suppressed = false;
    if (!sup.empty() && read.find(sup) != std::string_view::npos) {
      int32_t pos = 1;
      suppressed = toknxtView(read, pos).substr(0, sup.size()) == sup;
    }
    bool continued = !cont.empty() && read.size() >= cont.size() &&
                     read.compare(read.size() - cont.size(), cont.size(), cont) == 0;
    if (!suppressed && continued) {
      std::string joined(read);
      while (!cont.empty() && joined.size() >= cont.size() &&
             joined.compare(joined.size() - cont.size(), cont.size(), cont) == 0) {
        joined.resize(joined.size() - cont.size());
        Chars<1024> more;
        int32_t mlen = 0, mst = 0;
        SRCRDL(more, mlen, mst);
        if (mst != 0) {
          status = -2;
          c.ints.lineLength = 0;
          return;
        }
        ++r.filcnu;
        if (mlen == 0) break;
        joined += std::string(more.data(), static_cast<std::size_t>(mlen));
        if (joined.size() > 1024) {
          zmlmsgC(kZmlWarning, "Line truncated, too many characters");
          joined.resize(1024);
        }
        Chars<1024> f(joined);
        int32_t fl = static_cast<int32_t>(joined.size());
        park(f, fl);
        SRCUNC(f, fl);
        joined = std::string(f.data(), static_cast<std::size_t>(fl));
      }
      s.t.inplin.set(joined);
      r.leninp = static_cast<int32_t>(joined.size());
    }
    if (!suppressed) {
      if (c.ints.abbreviations) {
        int32_t ast = 0;
        ZMLABB(s.t.inplin, r.leninp, ast);
        if (ast != 0) {
          zmlmsgC(kZmlError, "Error performing abbreviation substitution");
          status = -1;
          c.ints.lineLength = 0;
          return;
        }
      }
    }
    std::string_view in(s.t.inplin.data(), static_cast<std::size_t>(r.leninp));
    if (!suppressed && !sep.empty() && !c.ints.rawLine && in.find(sep) != std::string_view::npos) {
      std::vector<std::pair<int32_t, int32_t>> parts;
      std::size_t from = 0;
      for (;;) {
        std::size_t k = in.find(sep, from);
        if (k == std::string_view::npos) {
          if (from < in.size()) parts.emplace_back(static_cast<int32_t>(from + 1), static_cast<int32_t>(in.size()));
          break;
        }
        parts.emplace_back(static_cast<int32_t>(from + 1), static_cast<int32_t>(k));
        from = k + sep.size();
      }
      r.numlin = static_cast<int32_t>(parts.size());
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        STKPSH(r.blstk, it->first);
        STKPSH(r.elstk, it->second);
      }
    } else {
      r.numlin = 1;
      end = r.leninp;
    }
  }
  if (r.numlin != 1 && r.blstk != 0) {
    start = pop(r.blstk);
    end = pop(r.elstk);
    if (!r.qbrkup) {
      s.t.brknam = s.t.filshr;
      r.brknml = r.filshl;
    }
    r.qbrkup = 1;
    r.srcchg = 1;
  } else if (r.numlin == 1) {
    r.qbrkup = 0;
    start = 1;
    end = r.leninp;
  }
  if (end < start) {
    c.ints.lineLength = 0;
  } else {
    auto n = static_cast<std::size_t>(end - start + 1);
    c.text.line.set(std::string_view(s.t.inplin.data() + start - 1, n));
    c.ints.lineLength = static_cast<int32_t>(std::min<std::size_t>(n, 1024));
  }
  if (zmltrc()(kTrGen)) {
    if (r.filtyp == 2) {
      MESCHR(s.t.filnam);
      MESINT(r.fillin);
      zmlmsgC(kZmlTrace, "File %1%  Line %2%");
    } else {
      meschrC(std::string(sourceKindName(r.filtyp)).c_str());
      zmlmsgC(kZmlTrace, "%1%  :");
    }
  }
  status = 0;
}

void ZMLRDL() {
  auto& c = C();
  auto& f = fltstk();
  int32_t status = 0;
  bool directive = false, sourceEnded = false;
  Chars<1024> asRead;
  int32_t readLen = 0;
  enum { kRead, kFunctions, kDispatch } entry = kRead;
  if (f.fault) {
    if (f.resume != 102) zmlmsgC(kZmlFatal, "bad fault return");
    zmlTrace(kTrGen, kZmlTrace, "back from a fault (ZMLRDL)");
    f.resume = pop(f.control);
    f.subState = pop(f.control);
    if (f.resume == 103) entry = kFunctions;
    else if (f.resume == 105) entry = kDispatch;
    else zmlmsgC(kZmlFatal, "Can't return into fault");
  } else {
    typePending() = false;
  }
  for (;;) {
    if (entry == kRead) {
      status = 0;
      directive = false;
      sourceEnded = false;
      if (!typePending()) MESFSH();
      SRCGET(status);
      if (status == -2) {
        sourceEnded = true;
        SRCRTN();
        c.ints.lineLength = 0;
        directive = true;
      }
      if (status == 0) {
        int32_t& n = c.ints.lineLength;
        if (n == 0) {
          MESFSH();
          return;
        }
        readLen = std::clamp(n, 0, 1024);
        std::memcpy(asRead.c.data(), c.text.line.c.data(), static_cast<std::size_t>(readLen));
        if (zmltrc()(kTrGen)) {
          MESCHR(c.text.line, n);
          zmlmsgC(kZmlTrace, "Input line    : %1%");
        }
        c.ints.suppressPos = 0;
        if (c.ints.rawLine) {
          MESFSH();
          return;
        }
        std::string_view sup = special(kSuppress);
        std::string_view read(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(n, 0, 1024)));
        int32_t tpos = 1;
        if (!sup.empty() && read.find(sup) != std::string_view::npos &&
            toknxtView(read, tpos).substr(0, sup.size()) == sup) {
          std::string b = bufferText();
          std::size_t at = b.find(sup);
          c.ints.suppressPos = static_cast<int32_t>(at + 1);
          if (at + sup.size() >= b.size()) n = 0;
          else restore(c.text.line, n, 1);
          c.ints.rawLine = 1;
          MESFSH();
          return;
        }
        park(c.text.line, n);
        ZMLTCN(status);
        if (status == 0 && c.ints.abbreviations && srcrec().i.qbrkup) ZMLABB(c.text.line, n, status);
        if (status == 0) ZMLVAR(status);
        if (status == 0) entry = kFunctions;
      }
    }
    if (entry == kFunctions) {
      entry = kRead;
      ZMLFUN(status, c.text.line, c.ints.lineLength, 1024);
      if (f.fault) {
        STKPSH(f.control, f.subState);
        STKPSH(f.control, f.resume);
        f.resume = 102;
        return;
      }
      if (status == 0) {
        firstToken();
        if (c.ints.tokenStatus == 2 && c.ints.tokenLength > 0 && c.text.token.c[0] == '&')
          c.ints.tokenStatus = 3;
        entry = kDispatch;
      }
    }
    if (entry == kDispatch) {
      entry = kRead;
      typePending() = false;
      if (c.ints.tokenStatus == 3 || f.fault) {
        directive = true;
        ZMLDIR(status);
        if (f.fault) {
          if (f.control != 0) {
            int32_t cur = 0, v = 0, bottom = 0;
            STKSCN(f.control, 1, cur);
            STKNXT(f.control, cur, v);
            STKNXT(f.control, cur, bottom);
            if (bottom == 108) MESFSH();
          }
          STKPSH(f.control, f.subState);
          STKPSH(f.control, f.resume);
          f.resume = 102;
          return;
        }
      } else {
        restore(c.text.line, c.ints.lineLength, 1);
      }
    }
    if (c.ints.qgtool) c.ints.qgtool = 0;
    // The post-statement steps of open &IF, &ELSE and &SELECT frames (not after the end of a
    // source, whose blocks were dropped with it).
    if (!sourceEnded) {
      ZMLIFU();
      ZMLSLU();
    }
    if (status == -1) {
      if (c.ints.echoMode != 1 && !srcrec().i.filenc) {
        MESCHR(asRead, readLen);
        INFORM(Field::of("Line causing error : %1%"));
      }
      restore(c.text.line, c.ints.lineLength, 1);
    } else if (!directive) {
      if (zmltrc()(kTrGen)) {
        MESCHR(c.text.line, c.ints.lineLength);
        zmlmsgC(kZmlTrace, "Resultant line: %1%");
      }
      MESFSH();
      return;
    } else if (zmltrc()(kTrGen)) {
      ZMLECX();
    }
    ZMLSEV();
  }
}

// [function] expansion. Delimiters are first replaced by one-byte marks (while quoted strings
// are still parked, so a delimiter inside a quoted string is never a call); then a recursive
// reader replaces each call by its result, which is split into tokens again. Errors unwind by
// return values to the expansion that started, which reports them once.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/codepage.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/lists.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/dispatch.h"
#include "zml/zml/handlers.h"
#include "zml/zml/iaclink.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/tokens.h"
#include "zml/zml/vocabulary.h"
#include "zml/zml/zmlmsg.h"

namespace {
constexpr int kMaxContexts = 20;
int& depth() {
  static int d = 0;
  return d;
}
std::string special(int k) {
  const auto& c = zmlcmn();
  return std::string(c.text.special[static_cast<std::size_t>(k)].c.data(),
                     static_cast<std::size_t>(std::clamp(c.ints.specialLength[static_cast<std::size_t>(k)], 0, 15)));
}

// Replaces the delimiters by their marks: 0 none found, 1 balanced, -1 unbalanced.
int evlmrk(std::string& l) {
  std::string open = special(0), close = special(1);
  int opens = 0, closes = 0;
  bool mb = ceucchk() == 12 || ceucchk() == 13 || ceucchk() == 22;
  auto pass = [&](const std::string& d, char mark, int& count) {
    if (d.empty()) return;
    if (!mb && d.size() == 1) {
      // One character for one: marked in place.
      for (char& ch : l)
        if (ch == d[0]) ch = mark, ++count;
      return;
    }
    std::string out;
    for (std::size_t i = 0; i < l.size();) {
      unsigned char c = static_cast<unsigned char>(l[i]);
      if (mb && c >= 0x80 && i + 1 < l.size()) {
        out += l.substr(i, 2);
        i += 2;
        continue;
      }
      if (l.compare(i, d.size(), d) == 0) {
        out += mark;
        i += d.size();
        ++count;
        continue;
      }
      out += l[i++];
    }
    l = out;
  };
  pass(open, '\1', opens);
  pass(close, '\2', closes);
  if (opens == 0 && closes == 0) return 0;
  return opens == closes ? 1 : -1;
}

struct Eval {
  std::string line;
  TokenRecord rec;
  int error = 0;
  bool next() {
    tokscn(line, rec, true, false);
    if (rec.error == -102) {
      error = -102;
      return false;
    }
    return true;
  }
  bool expect(int mask) {
    if ((rec.kind & mask) == 0) {
      error = -103;
      return false;
    }
    return next();
  }
};

// A result node: its text and token kind.
struct Node {
  std::string text;
  int32_t kind;
};
bool evlprs(Eval& e, int terminator, std::vector<Node>& out);

// Argument lists by the function's mode: joined (one argument, a leading blank run dropped),
// text (blank runs separate) or words (blank and comma runs separate).
std::vector<std::string> evljon(const std::vector<Node>& nodes) {
  std::string all;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (!(i == 0 && nodes[i].kind == kTokBlanks)) all += nodes[i].text;
  return {all};
}
std::vector<std::string> evlspl(const std::vector<Node>& nodes, bool words) {
  std::vector<std::string> out;
  std::string acc;
  bool prevText = false;
  for (const auto& n : nodes) {
    bool sep = n.kind == kTokBlanks || (words && n.kind == kTokCommas);
    if (sep) {
      if (prevText || !acc.empty()) out.push_back(acc);
      acc.clear();
      prevText = false;
    } else {
      acc += n.text;
      prevText = true;
    }
  }
  if (prevText || !acc.empty()) out.push_back(acc);
  return out;
}
std::string funName(int32_t code) {
  char name[13];
  funnamC(code, name);
  return name;
}

// Reports a failed call by its status (usage lines where the status asks for them).
void report(int32_t code, int32_t status, const std::string& written, const std::vector<std::string>& args) {
  std::string fn = funName(code);
  auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };
  if (code == fun::kShow) {
    // A failing [SHOW] names its status and never shows the usage.
    mesintC(status);
    meschrC(arg(0).c_str());
    meschrC(fn.c_str());
    zmlmsgC(kZmlError, "Argument %1% >> %2% << invalid, function %3%");
    return;
  }
  bool usage = false;
  auto say = [&](const char* templ, const std::string& value, bool withUsage) {
    meschrC(value.c_str());
    zmlmsgC(kZmlError, templ);
    usage = withUsage;
  };
  switch (status) {
    case 1: case 2: case 3: case 4:
      meschrC(arg(static_cast<std::size_t>(status - 1)).c_str());
      say("Argument  >> %1% <<  invalid, function %2%", fn, true);
      break;
    case 5: case -2: say("Invalid number of arguments, function %1%", fn, true); break;
    case 98: say("Error evaluating function %1%", fn, true); break;
    case 99: case -3: break;
    case -1: say("Result too long, function %1%", fn, false); break;
    case -4: {
      std::string var = code == fun::kRead ? arg(1) : code == fun::kIacConnect ? (args.empty() ? "" : args.back()) : arg(3);
      say("Invalid variable name: %1%", var, false);
      break;
    }
    case -5: zmlmsgC(kZmlError, "Unknown [READ] error"); break;
    case -6: say("Numeric overflow occurred during evaluation of function %1%", fn, false); break;
    case -7: say("Invalid numeric argument, function %1%", fn, true); break;
    case -8: zmlmsgC(kZmlError, "Problem in executing TASK function"); break;
    case -9: say("Invalid function name -- %1% -- not found", written, false); break;
    case -10: say("Error finding program file %1% in function TASK", arg(0), false); break;
    case -11: say("Invalid function name -- %1% -- ambiguous", written, false); break;
    default: say("Unknown error in function %1%", fn, true); break;
  }
  if (usage) ZMLUSG(code + kFunctionUsage);
}

// Looks the function up, builds its arguments, runs it and reports a failure.
bool evlarg(Eval& e, const std::string& name, const std::vector<Node>& nodes, std::string& result) {
  int32_t code = funndxC(name.c_str());
  const FunctionRow* row = zmlFunctionRow(code);
  std::vector<std::string> args = !row                                 ? std::vector<std::string>{}
                                  : row->args == FunctionArgs::kJoined ? evljon(nodes)
                                                                       : evlspl(nodes, row->args == FunctionArgs::kWords);
  // Parked quoted strings go to the function as written.
  for (auto& a : args) {
    Chars<kZmlLine> f(a);
    int32_t n = static_cast<int32_t>(std::min<std::size_t>(a.size(), kZmlLine)), st = 0;
    ZMLRRV(f, n, 0, st);
    a.assign(f.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine)));
  }
  int32_t status = 0;
  if (fundsp(code, args, result, status)) return true;
  report(code, status, name, args);
  e.error = -100;
  return false;
}

bool evlcal(Eval& e, std::string& result) {
  if (!e.expect(kTokOpen)) return false;
  if (e.rec.kind == kTokBlanks && !e.expect(7)) return false;
  std::string name = e.rec.text.substr(0, 20);
  if (!e.expect(7)) return false;
  std::vector<Node> args;
  if (!evlprs(e, kTokClose, args)) return false;
  if (!e.expect(kTokClose)) return false;
  return evlarg(e, name, args, result);
}

bool evlprs(Eval& e, int terminator, std::vector<Node>& out) {
  while (e.rec.kind != terminator) {
    if (e.rec.kind & 7) {
      out.push_back({e.rec.text, e.rec.kind});
      if (!e.expect(7)) return false;
    } else if (e.rec.kind == kTokOpen) {
      std::string result;
      if (!evlcal(e, result)) return false;
      TokenRecord split;
      std::vector<Node> pieces;
      for (;;) {
        tokscn(result, split, true, false);
        if (split.kind == kTokEnd) break;
        pieces.push_back({split.text, split.kind});
      }
      if (pieces.empty()) pieces.push_back({"", kTokWord});
      // A result that is only blank characters is a value, not a separator.
      if (pieces.size() == 1 && pieces[0].text.find_first_not_of(" \t\r\n\b") == std::string::npos)
        pieces[0].kind = kTokWord;
      out.insert(out.end(), pieces.begin(), pieces.end());
    } else {
      e.error = -103;
      return false;
    }
  }
  return true;
}

std::string shown(const TokenRecord& r) {
  if (r.kind == kTokOpen) return special(0);
  if (r.kind == kTokClose) return special(1);
  if (r.kind == kTokEnd) return "<end-of-line>";
  return r.text;
}
}  // namespace

namespace {
// Whether the text holds the delimiter (never an empty one); a one-character delimiter, the
// usual case, is found by one library search.
[[gnu::noinline]] bool holdsLong(std::string_view v, std::string_view d) { return v.find(d) != std::string_view::npos; }
[[gnu::always_inline]] inline bool holds(std::string_view v, std::string_view d) {
  if (d.empty()) return false;
  if (d.size() == 1) return std::memchr(v.data(), d[0], v.size()) != nullptr;
  return holdsLong(v, d);
}
// The expansion of a line that holds a function delimiter.
[[gnu::noinline]] void expandFunctions(int32_t& status, Text line, int32_t& n, const int32_t& nmax);
}  // namespace

// Most lines hold no function delimiter: those are answered without a stack frame.
void ZMLFUN(int32_t& status, Text line, int32_t& n, const int32_t& nmax) {
  status = 0;
  std::string_view v(line.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, static_cast<int32_t>(line.size()))));
  const auto& c = zmlcmn();
  auto specialView = [&](std::size_t k) {
    return std::string_view(c.text.special[k].c.data(),
                            static_cast<std::size_t>(std::clamp(c.ints.specialLength[k], 0, 15)));
  };
  if (!holds(v, specialView(0)) && !holds(v, specialView(1))) return;
  expandFunctions(status, line, n, nmax);
}

namespace {
void expandFunctions(int32_t& status, Text line, int32_t& n, const int32_t& nmax) {
  std::string l(line.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, static_cast<int32_t>(line.size()))));
  if (evlmrk(l) == 0) return;
  IacInputPause pause;
  if (depth() >= kMaxContexts) {
    zmlmsgC(kZmlError, "Too many nested function evaluations");
    status = 2;
    n = 0;
    return;
  }
  ++depth();
  Chars<kZmlLine> restored(l);
  int32_t rn = static_cast<int32_t>(std::min<std::size_t>(l.size(), kZmlLine)), rst = 0;
  ZMLRRV(restored, rn, 1, rst);
  status = rst;
  Eval e;
  e.line.assign(restored.data(), static_cast<std::size_t>(rn));
  std::vector<Node> nodes;
  if (e.next() && evlprs(e, kTokEnd, nodes)) {
    std::string joined;
    for (const auto& s : nodes) joined += s.text;
    int32_t cap = std::min<int32_t>(nmax, static_cast<int32_t>(line.size()));
    Field::set(line.first(static_cast<std::size_t>(cap)), joined);
    n = static_cast<int32_t>(std::min<std::size_t>(joined.size(), static_cast<std::size_t>(cap)));
    if (static_cast<int32_t>(joined.size()) > cap) zmlmsgC(kZmlWarning, "Evaluated line has been truncated.");
  } else {
    switch (e.error) {
      case -103:
        meschrC(shown(e.rec).c_str());
        MESINT(e.rec.position);
        zmlmsgC(kZmlError, "Unexpected token  >> %1% << at or after position %2%");
        break;
      case -102:
        meschrC(special(0).c_str());
        zmlmsgC(kZmlError, "Unrecognized token -- %1%");
        break;
      default:
        break;
    }
    status = 2;
    n = 0;
  }
  --depth();
}
}  // namespace

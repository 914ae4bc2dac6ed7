// [function] expansion. Delimiters are first replaced by one-byte marks (while quoted strings
// are still parked, so a delimiter inside a quoted string is never a call); then a recursive
// reader replaces each call by its result, which is split into tokens again. Errors unwind by
// return values to the expansion that started, which reports them once.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/gvbase/codepage.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/tokens.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/show.h"
#include "zml/zml/tokens.h"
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

bool evlprs(Eval& e, int terminator, std::vector<std::string>& out);

// Argument lists by the function's mode: joined (one argument, a leading blank run dropped),
// text (blank runs separate) or words (blank and comma runs separate).
bool isRun(const std::string& t, char c) {
  return !t.empty() && t.find_first_not_of(c) == std::string::npos;
}
std::vector<std::string> evljon(const std::vector<std::string>& nodes) {
  std::string all;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (!(i == 0 && isRun(nodes[i], ' '))) all += nodes[i];
  return {all};
}
std::vector<std::string> evlspl(const std::vector<std::string>& nodes, bool words) {
  std::vector<std::string> out;
  std::string acc;
  bool prevText = false;
  for (const auto& n : nodes) {
    bool sep = isRun(n, ' ') || (words && isRun(n, ','));
    if (sep) {
      if (prevText || !acc.empty()) out.push_back(acc);
      acc.clear();
      prevText = false;
    } else {
      acc += n;
      prevText = true;
    }
  }
  if (prevText || !acc.empty()) out.push_back(acc);
  return out;
}
int32_t joinedOrText(int32_t code) {
  switch (code) {
    case 9: case 12: case 13: case 20: case 39: case 100: return 1;
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 16: case 18:
    case 19: case 22: case 23: case 26: case 49: case 66: case 68: case 71: case 81: case 85:
      return 2;
    default: return 3;
  }
}
std::string funName(int32_t code) {
  const auto& ft = funtab();
  int32_t e = code >= 1 && code <= 100 ? ft.entry[static_cast<std::size_t>(code)] : 0;
  return e >= 1 && e <= FunctionTable::kEntries ? ft.names[static_cast<std::size_t>(e - 1)].str() : "";
}
// The built numeric functions; false when the code's handler is not built yet.
bool fundsp(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status) {
  auto n = static_cast<int32_t>(args.size());
  Chars<1024> r;
  int32_t len = 0;
  auto field = [&](int i) { return Field::of(args[static_cast<std::size_t>(i)]); };
  auto need = [&](int32_t k) {
    if (n != k) status = 5;
    return n == k;
  };
  char buf[kFunResultSize] = "";
  status = 0;
  switch (code) {
    case 20: FUNCLC(field(0), r, len, status); break;
    case 1: if (need(2)) FUNMOD(field(0), field(1), r, len, status); break;
    case 28: if (need(1)) FUNTCT(field(0), r, len, status); break;
    case 29: if (need(1)) FUNRND(field(0), r, len, status); break;
    case 37: if (need(2)) FUNMT2(2, field(0), field(1), r, len, status); break;
    case 38: if (need(2)) FUNMT2(3, field(0), field(1), r, len, status); break;
    case 46: if (need(2)) FUNMT2(1, field(0), field(1), r, len, status); break;
    case 53: if (need(1)) FUNANR(field(0), r, len, status); break;
    case 54: case 55:
      if (need(4)) FUNXY2(code == 54 ? 1 : 2, field(0), field(1), field(2), field(3), r, len, status);
      break;
    case 40: case 41: case 42: case 43: case 44: case 45: case 47: case 48: case 93: case 94: case 95: {
      static const std::pair<int32_t, int32_t> kMath[] = {{40, 1}, {41, 2}, {42, 3}, {43, 4}, {44, 5}, {45, 6},
                                                          {47, 7}, {48, 8}, {93, 9}, {94, 10}, {95, 11}};
      int32_t m = 0;
      for (auto [c, k] : kMath)
        if (c == code) m = k;
      if (need(1)) {
        status = funMath(m, args[0].c_str(), buf, kFunResultSize);
        if (status == 0) result = buf;
      }
      return true;
    }
    case 96: {
      if (n > 3) {
        status = 5;
        return true;
      }
      std::vector<const char*> argv;
      for (auto& a : args) argv.push_back(a.c_str());
      status = funRandom(n, argv.data(), buf, kFunResultSize);
      if (status == 0) result = buf;
      return true;
    }
    case 39: {
      std::string whole = args.empty() ? std::string() : args[0];
      status = zmlShowValue(whole, result);
      // A word at fault is reported as a word of its own.
      if (status >= 1 && status <= 4) {
        std::vector<LineToken> words;
        int32_t st = 0;
        CHRTKN(Field::of(whole), 10, words, st);
        args.clear();
        for (const auto& w : words) args.push_back(w.text);
      }
      return true;
    }
    default: return false;
  }
  if (status == 0) result.assign(r.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, 1024)));
  return true;
}

// Looks the function up, builds its arguments, runs it and reports a failure.
bool evlarg(Eval& e, const std::string& name, const std::vector<std::string>& nodes, std::string& result) {
  std::string list;
  for (const auto& nm : funtab().names) list.append(nm.c.data(), 12);
  std::string upperName = name;
  for (char& ch : upperName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  int32_t entry = 0;
  FNDLST(Field::of(upperName), static_cast<int32_t>(upperName.size()), Field::of(list), 12,
         FunctionTable::kEntries, 12, entry);
  if (entry <= 0) {
    meschrC(name.c_str());
    zmlmsgC(kZmlError, entry == -1 ? "Invalid function name -- %1% -- ambiguous"
                                   : "Invalid function name -- %1% -- not found");
    e.error = -100;
    return false;
  }
  int32_t code = funtab().code[static_cast<std::size_t>(entry - 1)];
  int32_t mode = joinedOrText(code);
  std::vector<std::string> args = mode == 1 ? evljon(nodes) : evlspl(nodes, mode == 3);
  // Parked quoted strings go to the function as written.
  for (auto& a : args) {
    Chars<1024> f(a);
    int32_t n = static_cast<int32_t>(std::min<std::size_t>(a.size(), 1024)), st = 0;
    ZMLRRV(f, n, 0, st);
    a.assign(f.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, 1024)));
  }
  int32_t status = 0;
  if (!fundsp(code, args, result, status)) {
    // Functions whose handlers are not built yet.
    meschrC(name.c_str());
    zmlmsgC(kZmlError, "Invalid function name -- %1% -- not found");
    e.error = -100;
    return false;
  }
  if (status == 0) return true;
  std::string fn = funName(code);
  bool usage = false;
  if (status >= 1 && status <= 4) {
    meschrC(static_cast<std::size_t>(status) <= args.size() ? args[static_cast<std::size_t>(status - 1)].c_str() : "");
    meschrC(fn.c_str());
    zmlmsgC(kZmlError, "Argument  >> %1% <<  invalid, function %2%");
    usage = true;
  } else if (status == 5 || status == -2) {
    meschrC(fn.c_str());
    zmlmsgC(kZmlError, "Invalid number of arguments, function %1%");
    usage = true;
  } else if (status == -1) {
    meschrC(fn.c_str());
    zmlmsgC(kZmlError, "Result too long, function %1%");
  } else if (status == -6) {
    meschrC(fn.c_str());
    zmlmsgC(kZmlError, "Numeric overflow occurred during evaluation of function %1%");
  } else if (status == 98) {
    meschrC(fn.c_str());
    zmlmsgC(kZmlError, "Error evaluating function %1%");
    usage = true;
  } else if (status != 99 && status != -3) {
    meschrC(fn.c_str());
    zmlmsgC(kZmlError, "Unknown error in function %1%");
    usage = true;
  }
  if (usage) ZMLUSG(code + 100);
  e.error = -100;
  return false;
}

bool evlcal(Eval& e, std::string& result) {
  if (!e.expect(kTokOpen)) return false;
  if (e.rec.kind == kTokBlanks && !e.expect(7)) return false;
  std::string name = e.rec.text.substr(0, 20);
  if (!e.expect(7)) return false;
  std::vector<std::string> args;
  if (!evlprs(e, kTokClose, args)) return false;
  if (!e.expect(kTokClose)) return false;
  return evlarg(e, name, args, result);
}

bool evlprs(Eval& e, int terminator, std::vector<std::string>& out) {
  while (e.rec.kind != terminator) {
    if (e.rec.kind & 7) {
      out.push_back(e.rec.text);
      if (!e.expect(7)) return false;
    } else if (e.rec.kind == kTokOpen) {
      std::string result;
      if (!evlcal(e, result)) return false;
      TokenRecord split;
      std::vector<std::string> pieces;
      for (;;) {
        tokscn(result, split, true, false);
        if (split.kind == kTokEnd) break;
        pieces.push_back(split.text);
      }
      if (pieces.empty()) pieces.emplace_back();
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

void ZMLFUN(int32_t& status, Text line, int32_t& n, const int32_t& nmax) {
  status = 0;
  {
    std::string_view v(line.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, static_cast<int32_t>(line.size()))));
    std::string open = special(0), close = special(1);
    if ((open.empty() || v.find(open) == std::string_view::npos) &&
        (close.empty() || v.find(close) == std::string_view::npos))
      return;
  }
  std::string l(line.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, static_cast<int32_t>(line.size()))));
  if (evlmrk(l) == 0) return;
  if (depth() >= kMaxContexts) {
    zmlmsgC(kZmlError, "Too many nested function evaluations");
    status = 2;
    n = 0;
    return;
  }
  ++depth();
  Chars<1024> restored(l);
  int32_t rn = static_cast<int32_t>(std::min<std::size_t>(l.size(), 1024)), rst = 0;
  ZMLRRV(restored, rn, 1, rst);
  status = rst;
  Eval e;
  e.line.assign(restored.data(), static_cast<std::size_t>(rn));
  std::vector<std::string> nodes;
  if (e.next() && evlprs(e, kTokEnd, nodes)) {
    std::string joined;
    for (const auto& s : nodes) joined += s;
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

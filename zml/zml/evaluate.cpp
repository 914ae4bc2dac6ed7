// [function] expansion. Delimiters are first replaced by one-byte marks (while quoted strings
// are still parked, so a delimiter inside a quoted string is never a call); then a recursive
// reader replaces each call by its result, which is split into tokens again. Errors unwind by
// return values to the expansion that started, which reports them once.
#include <string>
#include <vector>

#include "platform/gvbase/codepage.h"
#include "platform/gvbase/messages.h"
#include "zml/zml/blocks.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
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

// The result of a call: the function handlers come with the function table's handlers, so
// every call is reported as a function that is not found.
bool evlarg(Eval& e, const std::string& name, const std::vector<std::string>&, std::string&) {
  meschrC(name.c_str());
  zmlmsgC(kZmlError, "Invalid function name -- %1% -- not found");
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

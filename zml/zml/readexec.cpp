// The read-execute loop: one plain command line per request. In-line expansion turns
// "a{!1 2!}b" into "a1b a2b"; a command repetition "(!a b!)" delivers the statement once per
// item over successive requests, its progress kept in ZMLCMN so that it travels.
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/units.h"
#include "platform/gvbase/watch.h"
#include "zml/zml/blocks.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/stacks.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
// Special symbols are read from ZMLCMN by index: 2 and 3 bracket an in-line expansion, 4 and 5 a
// command repetition, and 6 is the suppression symbol. The stored length is clamped to 0..16, so a
// bad count cannot read outside that range.
std::string special(int k) {
  const auto& c = zmlcmn();
  return std::string(c.text.special[static_cast<std::size_t>(k)].c.data(),
                     static_cast<std::size_t>(std::clamp(c.ints.specialLength[static_cast<std::size_t>(k)], 0, 16)));
}
int32_t pop(int32_t& stack) {
  int32_t v = 0;
  STKPOP(stack, v);
  return v;
}
// Both symbols or neither; once each, the open one first. Returns false after reporting.
bool checkPair(const std::string& w, const std::string& a, const std::string& b, std::size_t& v,
               std::size_t& u, const char* missing, const char* precedes, const char* tooMany) {
  // The positions go back to the caller even on success. With neither symbol present both are npos
  // and the result is still true, so callers must test v before cutting anything.
  v = w.find(a);
  u = w.find(b);
  if (v == std::string::npos && u == std::string::npos) return true;
  auto report = [](const char* t, const std::string& x, const std::string& y = {}) {
    meschrC(x.c_str());
    if (!y.empty()) meschrC(y.c_str());
    zmlmsgC(kZmlError, t);
  };
  if (u == std::string::npos) return report(missing, b), false;
  if (v == std::string::npos) return report(missing, a), false;
  if (u < v) return report(precedes, b, a), false;
  // The search resumes behind the first match, so a second group in one statement is refused. This
  // is why the callers can cut a single v..u range without looping.
  if (w.find(a, v + a.size()) != std::string::npos) return report(tooMany, a), false;
  if (w.find(b, u + b.size()) != std::string::npos) return report(tooMany, b), false;
  return true;
}
// In-line expansion of w; false after an error. expanded tells whether anything was done.
bool inlineExpand(std::string& w, bool& expanded) {
  expanded = false;
  std::string s1 = special(2), s2 = special(3);
  std::size_t v = 0, u = 0;
  if (!checkPair(w, s1, s2, v, u, "In-line expansion symbol \"%1%\" missing",
                 "In-line expansion symbol \"%1%\" precedes \"%2%\"",
                 "Too many in-line expansion symbols \"%1%\" found"))
    return false;
  if (v == std::string::npos) return true;
  std::string items = w.substr(v + s1.size(), u - v - s1.size());
  // The list is capped at 128 characters before it is split into items; anything beyond that takes
  // no part in the expansion.
  if (items.size() > 128) items.resize(128);
  std::size_t cutFrom = v, cutTo = u + s2.size();
  std::string prefix, suffix;
  // Text touching the open symbol belongs to every item, so the cut moves back to the start of
  // that word. In "a{!1 2 3!}b" v is 1, the prefix is "a" and cutFrom becomes 0; the suffix "b"
  // likewise moves cutTo to the end.
  if (v > 0 && w[v - 1] != ' ') {
    std::size_t b = w.rfind(' ', v - 1);
    std::size_t start = b == std::string::npos ? 0 : b + 1;
    prefix = w.substr(start, v - start);
    // A blank just inside the symbol is kept between prefix and item: "a{! 1 2!}" gives " a 1 a
    // 2", not " a1 a2".
    if (v + s1.size() < w.size() && w[v + s1.size()] == ' ') prefix += ' ';
    cutFrom = start;
  }
  if (cutTo < w.size() && w[cutTo] != ' ') {
    std::size_t e = w.find(' ', cutTo);
    suffix = w.substr(cutTo, e == std::string::npos ? std::string::npos : e - cutTo);
    if (u > 0 && w[u - 1] == ' ') suffix.insert(0, " ");
    cutTo = e == std::string::npos ? w.size() : e;
  }
  std::string pieces;
  Chars<kZmlLine> list(items);
  int32_t pos = 1, n = static_cast<int32_t>(items.size());
  bool first = true;
  for (;;) {
    Chars<kZmlLine> tok;
    int32_t len = 0, st = 0;
    TOKNXT(list, n, pos, tok, len, st);
    if (st == 1) break;
    std::string item(tok.data(), static_cast<std::size_t>(len));
    std::string piece;
    // With a prefix even the first piece gets a leading blank, hence " a1b a2b a3b". Without one
    // the first item goes in directly, so "copy {! a b !} x" becomes "copy a b x".
    if (!prefix.empty()) piece = " " + prefix + item;
    else piece = (first ? "" : " ") + item;
    piece += suffix;
    pieces += piece;
    first = false;
  }
  // An empty list leaves no pieces, and the attached prefix and suffix disappear with the group.
  w = w.substr(0, cutFrom) + pieces + w.substr(cutTo);
  Chars<kZmlLine> f(w);
  int32_t fl = static_cast<int32_t>(std::min<std::size_t>(w.size(), kZmlLine)), st = 0;
  // The 0 restores parked strings into this copy but keeps them parked, because the statement in
  // the line buffer still refers to them. ZMLRDX releases them later with a 1.
  ZMLRRV(f, fl, 0, st);
  if (st != 0) {
    zmlmsgC(kZmlError, "Quoted string too long");
    return false;
  }
  w = std::string(f.data(), static_cast<std::size_t>(fl));
  expanded = true;
  return true;
}
// Command repetition: the group is cut out of w; true with found when one was there.
bool repetition(std::string& w, bool& found) {
  found = false;
  std::string r1 = special(4), r2 = special(5);
  std::size_t v = 0, u = 0;
  if (!checkPair(w, r1, r2, v, u, "Command repetition character \"%1%\" missing",
                 "Command repetition character \"%1%\" precedes \"%2%\"",
                 "Too many command repetition characters \"%1%\" found"))
    return false;
  if (v == std::string::npos) return true;
  auto& c = zmlcmn();
  std::string text = w.substr(v + r1.size(), u - v - r1.size());
  c.text.repetition.set(text);
  c.ints.repetitionLength = static_cast<int32_t>(std::min<std::size_t>(text.size(), kZmlLine));
  w = w.substr(0, v) + w.substr(u + r2.size());
  // The insert position counts from 1, so 0 can mean that no repetition is under way. For "list
  // (!a b c!) x" v is 5 and 6 is stored.
  c.ints.repetitionInsert = static_cast<int32_t>(v + 1);
  c.ints.repetitionScan = 1;
  found = true;
  return true;
}
void setWork(const std::string& w) {
  auto& c = zmlcmn();
  c.text.work.set(w);
  c.ints.workLength = static_cast<int32_t>(std::min<std::size_t>(w.size(), kZmlLine));
}
std::string work() {
  const auto& c = zmlcmn();
  return std::string(c.text.work.c.data(), static_cast<std::size_t>(std::clamp(c.ints.workLength, 0, kZmlLine)));
}
}  // namespace

// A nonzero request on entry means the caller has served the code handed out last; zero asks for a
// new line. The function returns either with a line and request 0, or with a fault whose state
// waits in fltstk for the next call.
void ZMLRDX(Text line, int32_t& request) {
  auto& c = zmlcmn();
  auto& f = fltstk();
  enum { kRun, kRepeat } step = kRun;
  if (request != 0) {
    if (f.resume != resume::kRead) zmlmsgC(kZmlFatal, "bad fault return");
    zmlTrace(kTrGen, kZmlTrace, "back from a fault (ZMLRDX)");
    // The pops mirror the pushes made on suspension: subState went on first and resume last, so
    // resume comes off first. Swapping them would send ZMLRDL to the wrong place.
    f.resume = pop(f.control);
    f.subState = pop(f.control);
    if (f.resume != resume::kStatement) zmlmsgC(kZmlFatal, "Can't return into fault");
  } else {
    if (c.prompt.program.len() == 0) {
      Chars<32> who;
      int32_t len = 0;
      MESWHO(who, len);
      if (len == 0) {
        mesrtnC("RDLINE");
        FATAL(Field::of("Uninitialized program name (RDLINE)"));
      }
      c.prompt.program = who;
    }
    // A condition the command raised on the line delivered last (a refused answer) is acted on
    // before the source gives the next one.
    ZMLSEV();
    // A repetition left over from an earlier request has its remaining items delivered before
    // another statement is read.
    if (c.ints.repetitionInsert != 0) step = kRepeat;
  }
  bool inlined = false;
  for (;;) {
    std::string out;
    if (step == kRun) {
      ZMLRDL();
      if (f.fault) {
        STKPSH(f.control, f.subState);
        STKPSH(f.control, f.resume);
        f.resume = resume::kRead;
        request = f.request;
        if (zmltrc()(kTrGen)) {
          zmlmsgC(kZmlTrace, "fault trace:");
          static const char* kNames[] = {"ZMLRDX", "ZMLRDL", "ZMLFUN", "ZMLDFN", "ZMLDIR", "ADDOEX",
                                         "ADEND",  "ADGETP", "ADPUSH", "ADFLUS", "ADGETL", "ADDO"};
          int32_t cur = 0, v = 0;
          STKSCN(f.control, 0, cur);
          // The control stack holds resume and subState in pairs, so the flag skips every second
          // value. The range test guards the index into kNames, whose order must follow the resume
          // codes from kRead to kDo.
          for (bool state = false; cur != 0; state = !state) {
            STKNXT(f.control, cur, v);
            if (!state && v >= resume::kRead && v <= resume::kDo) {
              meschrC(kNames[v - resume::kRead]);
              informC("      %1%");
            }
          }
        }
        return;
      }
      int32_t n = c.ints.lineLength;
      if (n == 0) {
        c.ints.rawLine = 0;
      } else if (c.ints.rawLine) {
        c.ints.rawLine = 0;
        // Delivery starts just behind the suppression symbol, counted from 1. For "~&sv x" with
        // the symbol at 1, from is 2 and "&sv x" goes out; if nothing follows the symbol, out
        // stays empty.
        int32_t from = c.ints.suppressPos + static_cast<int32_t>(special(6).size());
        if (from <= n) out.assign(c.text.line.data() + from - 1, static_cast<std::size_t>(n - from + 1));
      } else {
        c.ints.repetitionInsert = 0;
        int32_t st = 0;
        ZMLCRV(c.text.line, c.ints.lineLength, 1, st);
        std::string w(c.text.line.data(), static_cast<std::size_t>(c.ints.lineLength));
        bool found = false;
        // After a reported error the request still ends, with an empty line; the next statement
        // waits for the next request.
        if (!inlineExpand(w, inlined) || !repetition(w, found)) {
          out.clear();
        } else if (found) {
          // Nothing is delivered yet: the repeat branch takes the first item, so an empty group
          // such as "(! !)" yields no line at all.
          setWork(w);
          step = kRepeat;
          continue;
        } else {
          Chars<kZmlLine> l(w);
          int32_t ln = static_cast<int32_t>(std::min<std::size_t>(w.size(), kZmlLine)), rst = 0;
          ZMLRRV(l, ln, 1, rst);
          out.assign(l.data(), static_cast<std::size_t>(ln));
          // The parked strings of an in-line expansion were restored into the copy without
          // release; they are released from the statement itself now the line is delivered.
          if (inlined) ZMLRRV(c.text.line, c.ints.lineLength, 1, rst);
        }
      }
    } else {
      Chars<kZmlLine> tok;
      int32_t len = 0, st = 0;
      // The scan position lives in ZMLCMN and moves on with each item, which is how successive
      // requests walk through the list.
      TOKNXT(c.text.repetition, c.ints.repetitionLength, c.ints.repetitionScan, tok, len, st);
      if (st == 1) {
        c.ints.repetitionInsert = 0;
        int32_t rst = 0;
        // Parked strings are released only once the list is used up, since each repeated line
        // restores them again. Reading then goes on within the same request.
        ZMLRRV(c.text.line, c.ints.lineLength, 1, rst);
        step = kRun;
        continue;
      }
      c.ints.changed = 1;
      std::string w = work();
      // The stored position is turned back to a zero-based offset and bounded by the text, as
      // substr throws beyond the end. With "list  x" and offset 5, item "a" gives "list a x".
      std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(c.ints.repetitionInsert - 1), w.size());
      std::string item(tok.data(), static_cast<std::size_t>(len));
      std::string l = w.empty() ? item : w.substr(0, at) + item + w.substr(at);
      Chars<kZmlLine> lf(l);
      int32_t ln = static_cast<int32_t>(std::min<std::size_t>(l.size(), kZmlLine)), rst = 0;
      ZMLRRV(lf, ln, 0, rst);
      out.assign(lf.data(), static_cast<std::size_t>(ln));
    }
    // Delivery.
    request = 0;
    Field::set(line, out);
    // The length is measured again in the caller's buffer, so the echo, the data file and the
    // watch output show what the caller receives.
    int32_t n = static_cast<int32_t>(Field::len(line));
    ZMLECO(line.first(static_cast<std::size_t>(n)));
    // Lines written to a &DATA block or only shown in &TEST mode are not delivered, unless the
    // terminal has ended: then the caller must see the failed read, or nothing would end.
    if ((c.ints.dataDepth != 0 || c.ints.testOn) && !srcTerminalAtEndAgain()) {
      if (c.ints.dataDepth != 0) gvUnitWrite(c.ints.dataUnit, std::string_view(line.data(), static_cast<std::size_t>(n)));
      else ZMLTST(line, n);
      // A swallowed line does not end a repetition: its remaining items follow before the next
      // statement is read.
      step = c.ints.repetitionInsert != 0 ? kRepeat : kRun;
      continue;
    }
    if (c.ints.watchOn && c.ints.watchCommands && !srcrec().i.filenc) {
      std::string l(line.data(), static_cast<std::size_t>(n));
      ECHLIN(Field::of(n == 0 ? std::string("|><|") : "|> " + l + " <|"), 0);
    }
    return;
  }
}

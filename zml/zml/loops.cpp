// &DO: a plain block, or a loop over a counted range, a computed sequence or a list, guarded by
// an optional &WHILE or &UNTIL condition. The loop's &END repositions the file to the first
// line of the body to run it again. A condition that cannot be evaluated closes the loop's
// frame, so a later &END can never close the wrong block.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/text.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/flow.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/setvar.h"
#include "zml/zml/symbols.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
// Parses &DO into a loop frame held in the common record and decides at each &END whether the body
// runs again. ADDO opens the frame, sets the loop kind (100 plain block, 101 until, 102 while, 103
// counted, 104 repeat, 105 list) and tests whether the first pass runs. zmlLoopEnd then steps the
// index, and either jumps back to the saved position or closes the frame. Conditions and
// expressions are kept as text in the frame and evaluated anew on each use. Expanding them
// overwrites the common statement line, so nothing may still be needed from it at that point.
ZmlCommon& C() { return zmlcmn(); }

// Seven columns for each word. FNDLST gives the position in the list, so the order must match the
// enum below, and kTwo must stay the first two entries.
constexpr const char* kSix = "&WHILE &UNTIL &LIST  &TO    &BY    &REPEAT";
constexpr const char* kTwo = "&WHILE &UNTIL ";
enum { kWhile = 1, kUntil = 2, kList = 3, kTo = 4, kBy = 5, kRepeat = 6 };

struct Token {
  Chars<kZmlLine> text;
  int32_t length = 0;
  // Kind 1 means the end of the line, so a token never filled reads as a missing word.
  int32_t kind = 1;
  std::string_view view() const { return {text.c.data(), static_cast<std::size_t>(std::clamp<int32_t>(length, 0, kZmlLine))}; }
};
bool next(int32_t& pos, Token& t) {
  auto& c = C();
  TOKNXT(c.text.line, c.ints.lineLength, pos, t.text, t.length, t.kind);
  return t.kind != 1;
}
int32_t keyword(const Token& t, const char* list, int32_t count) {
  // A word without a leading & gives 0 without a search, so ordinary values and names cannot
  // match.
  if (t.length < 1 || t.text.c[0] != '&') return 0;
  int32_t e = 0;
  FNDLST(t.text, t.length, Field::of(list), 7, count, 7, e);
  return e;
}
void error(const char* text, std::string_view arg = {}) {
  // A text with %1% gets an argument even when the value is empty, a blank then standing in for
  // it.
  if (!arg.empty() || std::strstr(text, "%1%")) meschrC(std::string(arg.empty() ? " " : arg).c_str());
  zmlmsgC(kZmlError, text);
}
// The token with its parked strings put back (the handles stay allocated).
bool restored(const Token& t, std::string& out) {
  // Works on a copy, so the token and the statement line keep their handles; out is unchanged on
  // failure.
  Chars<kZmlLine> f(t.view());
  int32_t n = t.length, st = 0;
  ZMLRRV(f, n, 0, st);
  if (st != 0) return false;
  out.assign(f.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine)));
  return true;
}
std::string_view indexVarName() {
  // The view points into the current frame's data, so it must not be kept past a change of frame.
  const auto& c = C();
  return std::string_view(c.text.indexVar.c.data(), static_cast<std::size_t>(std::clamp(c.ints.indexVarLength, 0, 32)));
}
std::string indexName() { return std::string(indexVarName()); }
// The index written through the store of the loop's index variable (nested loops with other
// index names take turns); a whole index as CHRDBL writes it, without the field.
void setIndex(std::string_view value) {
  std::string_view name = indexVarName();
  symputText(zmlIndexStore(name), name, value);
}
bool number(const Token& t, double& v) {
  int32_t st = 0;
  DECSTR(t.text.span().first(static_cast<std::size_t>(std::clamp<int32_t>(t.length, 0, kZmlLine))), v, st);
  return st == 0;
}
// Appends " item" to EXP2 at column at (1-based); false when it would pass 1024 characters.
bool appendItem(int32_t at, std::string_view item) {
  auto& c = C();
  // Counts the columns before at, the blank and the item. With at 2 and a three-character item,
  // need is 5: the blank goes to column 2 and the item to columns 3 to 5. The caller advances
  // listLength itself.
  auto need = static_cast<std::size_t>(at - 1) + 1 + item.size();
  if (need > kZmlLine) return false;
  char* p = c.text.listText.c.data() + at - 1;
  *p = ' ';
  std::memcpy(p + 1, item.data(), item.size());
  return true;
}
std::string exp2() {
  const auto& c = C();
  return std::string(c.text.listText.c.data(), static_cast<std::size_t>(std::clamp(c.ints.listLength, 0, kZmlLine)));
}
std::string exp1() {
  const auto& c = C();
  return std::string(c.text.condition.c.data(), static_cast<std::size_t>(std::clamp(c.ints.conditionLength, 0, kZmlLine)));
}
bool tooLong(const char* which) {
  meschrC(which);
  zmlmsgC(kZmlError, "Expression string too long:  %1%");
  return false;
}
// Substitution and [function] expansion of text in the statement line; false on a failure.
bool expand(const std::string& text, std::string& out) {
  auto& c = C();
  // The text replaces the current statement, because the expansion routines work on the common
  // line. Parked strings are put back last, after variables and functions are done.
  c.text.line.set(text);
  c.ints.lineLength = static_cast<int32_t>(std::min<std::size_t>(text.size(), kZmlLine));
  int32_t st = 0;
  ZMLCRV(c.text.line, c.ints.lineLength, 1, st);
  ZMLVAR(st);
  if (st != 0) return false;
  ZMLFUN(st, c.text.line, c.ints.lineLength, kZmlLine);
  if (st != 0) return false;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  if (st != 0) return false;
  out.assign(c.text.line.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
  return true;
}
// The frame of a loop whose condition failed: closed, with status -1.
void failClose(int32_t& status) {
  ZMLDPP();
  status = -1;
}
}  // namespace

void ADDOEX(CText expression, bool& result, int32_t& status) {
  result = false;
  status = 0;
  std::string text;
  auto failed = [&] {
    zmlmsgC(kZmlError, "Error occured while evaluating &WHILE or &UNTIL expression");
    result = false;
    status = -1;
  };
  if (!expand(std::string(Field::view(expression)), text)) return failed();
  std::size_t b = text.find_first_not_of(' ');
  // A condition that expands to nothing is an error, not false.
  if (b == std::string::npos) return failed();
  text = text.substr(b);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::string u = text;
  for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // A literal truth value in either case, such as .true., is settled here without the expression
  // evaluator.
  if (u == ".TRUE." || u == ".FALSE.") {
    result = u == ".TRUE.";
    return;
  }
  if (zmltrc()(kTrGen)) {
    meschrC(text.c_str());
    zmlmsgC(kZmlTrace, "Evaluating expression %1% (ADDOEX)");
  }
  // Seven characters are just enough for .FALSE., the longest accepted result.
  Chars<7> out;
  int32_t len = 0, st = 0;
  FUNCLC(Field::of(text), out, len, st);
  std::string v = out.str();
  for (char& ch : v) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Only the two truth values count; an expression that yields 1, for example, is reported as
  // failed.
  if (st != 0 || (v != ".TRUE." && v != ".FALSE.")) return failed();
  result = v == ".TRUE.";
}

void ADDO(int32_t& status) {
  auto& c = C();
  auto& i = c.ints;
  auto& r = srcrec().i;
  zmlTrace(kTrGen, kZmlTrace, "Executing &DO directive");
  // The frame is opened before anything is parsed, so each error exit below has to close it,
  // through fail, usage or ZMLDPP.
  ZMLDPS();
  i.blockKind = dir::kDo;
  c.text.condition.set("");
  c.text.listText.set("");
  i.conditionLength = i.listLength = 0;
  i.whileFlag = i.untilFlag = 0;
  i.loopStart = i.loopEnd = i.loopIncrement = 0.0;
  c.text.indexVar.set("");
  i.indexVarLength = 0;
  // The line that &END jumps back to. With fillin 10 and filcnu 2 it is 13.
  i.returnPos = r.fillin + r.filcnu + 1;
  i.listPos = 0;
  bool emptyList = false;
  status = 0;
  auto fail = [&] {
    status = -1;
    ZMLDPP();
  };
  auto usage = [&] {
    ZMLUSG(dir::kDo);
    fail();
  };
  // The raw &WHILE, &UNTIL or &REPEAT text goes back on the line.
  if (i.deferredLength > 0) {
    int32_t at = std::clamp(i.lineLength, 0, kZmlLine);
    // The copy is limited to the room left: at length 1000, no more than 24 characters fit.
    int32_t n = std::min(i.deferredLength, kZmlLine - at);
    std::memcpy(c.text.line.c.data() + at, c.text.deferred.c.data(), static_cast<std::size_t>(n));
    i.lineLength = at + n;
    i.deferredLength = 0;
  }
  int32_t pos = i.tokenPos;
  Token t;
  // Step 6: the condition after &WHILE or &UNTIL, to the end of the line.
  auto condition = [&](int32_t which) -> bool {
    i.whileFlag = which == kWhile ? 1 : 0;
    i.untilFlag = which == kUntil ? 1 : 0;
    // The token read next only proves that something follows. The condition is taken from this
    // position on: with from 12 and a line length of 20, it is the nine characters in columns 12
    // to 20.
    int32_t from = pos;
    Token e;
    if (!next(pos, e)) {
      error("End-of-line invalid after &UNTIL and &WHILE");
      fail();
      return false;
    }
    std::string rest(c.text.line.data() + from - 1, static_cast<std::size_t>(std::max(i.lineLength - from + 1, 0)));
    Chars<kZmlLine> f(rest);
    int32_t n = static_cast<int32_t>(std::min<std::size_t>(rest.size(), kZmlLine)), st = 0;
    ZMLRRV(f, n, 0, st);
    std::string_view v(f.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine)));
    std::size_t b = v.find_first_not_of(' ');
    v = b == std::string_view::npos ? std::string_view() : v.substr(b);
    if (st != 0 || rest.size() > kZmlLine) {
      // The text is stored even on failure, because the message below shows it through exp1.
      c.text.condition.set(v);
      i.conditionLength = static_cast<int32_t>(std::min<std::size_t>(v.size(), kZmlLine));
      tooLong(exp1().c_str());
      fail();
      return false;
    }
    c.text.condition.set(v);
    i.conditionLength = static_cast<int32_t>(v.size());
    return true;
  };
  // Items of &LIST and &REPEAT up to the end of the line or a &WHILE or &UNTIL.
  auto items = [&](bool list) -> bool {
    for (;;) {
      Token it;
      if (!next(pos, it)) return true;
      int32_t k = keyword(it, kTwo, 2);
      // A condition takes the rest of the line, so it has to be the last part and its result ends
      // the item loop.
      if (k == kWhile || k == kUntil) return condition(k);
      std::string v;
      // The two kinds count differently. Starting at length 1, a three-character item gives length
      // 5 in both; for &LIST it fills columns 2 to 4 and the next blank goes to column 5, for
      // &REPEAT it fills columns 3 to 5.
      int32_t at = list ? i.listLength : i.listLength + 1;
      if (!restored(it, v) || !appendItem(at, v)) {
        tooLong(exp2().c_str());
        fail();
        return false;
      }
      i.listLength += static_cast<int32_t>(v.size()) + 1;
    }
  };
  bool ok = true;
  if (!next(pos, t)) {
    i.loopKind = 100;
  } else if (int32_t k = keyword(t, kSix, 6); k != 0) {
    if (k == kWhile || k == kUntil) {
      i.loopKind = k == kWhile ? 102 : 101;
      ok = condition(k);
    } else {
      // The other keywords need an index variable before them.
      return usage();
    }
  } else {
    int32_t h = 0;
    // A nonzero handle means the word stands for a parked string, which cannot name a variable;
    // the message shows the string and not the handle.
    symrsv(t.text, t.length, h);
    if (t.kind != 2 || h != 0) {
      std::string shown(t.view());
      if (h != 0) restored(t, shown);
      error("Invalid index variable:  %1%", shown);
      return fail();
    }
    if (t.length > 32) {
      error("Index variable name too long:  %1%", t.view());
      return fail();
    }
    c.text.indexVar.set(t.view());
    i.indexVarLength = t.length;
    Token op;
    bool more = next(pos, op);
    int32_t k2 = more ? keyword(op, kSix, 6) : 0;
    if (more && k2 == kList) {
      i.loopKind = 105;
      c.text.listText.set(" ");
      i.listLength = 1;
      i.listPos = 1;
      Token first;
      if (!next(pos, first)) {
        // A list without items is legal: the body is skipped instead of run once.
        emptyList = true;
      } else {
        std::string v;
        restored(first, v);
        // The first item goes straight into the index and is not kept in the list text. For a b c
        // the text holds b and c, which the first two &ENDs deliver.
        setIndex(v);
        ok = items(true);
      }
    } else if (more && (op.view() == "=" || op.view() == ":=")) {
      Token v;
      next(pos, v);
      if (v.kind == 1 || !number(v, i.loopStart)) {
        error("Expecting an integer value, found:  %1%", v.kind == 1 ? std::string_view("<end-of-line>") : v.view());
        return usage();
      }
      std::string_view sv = v.view();
      std::size_t b = sv.find_first_not_of(' ');
      // The index gets the word as typed, without leading blanks, not the parsed number: a start
      // of 01 shows as 01 in the first pass and as 2 in the next.
      setIndex(b == std::string_view::npos ? sv : sv.substr(b));
      Token w;
      if (!next(pos, w)) {
        // A start value alone makes a plain block: the index is set and the body runs once.
        i.loopKind = 100;
      } else {
        int32_t k3 = keyword(w, kSix, 6);
        if (k3 == kTo) {
          i.loopKind = 103;
          Token e;
          next(pos, e);
          if (e.kind == 1 || !number(e, i.loopEnd)) {
            error("Expecting an integer value, found:  %1%", e.kind == 1 ? std::string_view("<end-of-line>") : e.view());
            return usage();
          }
          Token a;
          // The default step, set before the optional words are read; &BY overwrites it.
          i.loopIncrement = 1.0;
          if (next(pos, a)) {
            int32_t k4 = keyword(a, kSix, 6);
            if (k4 == kWhile || k4 == kUntil) {
              ok = condition(k4);
            } else if (k4 == kBy) {
              Token inc;
              next(pos, inc);
              if (inc.kind == 1 || !number(inc, i.loopIncrement)) {
                error("Expecting an integer value, found:  %1%",
                      inc.kind == 1 ? std::string_view("<end-of-line>") : inc.view());
                return usage();
              }
              // With a zero step the index would never pass the end value and the loop would not
              // finish by its range.
              if (i.loopIncrement == 0.0) {
                error("Zero increment invalid");
                return usage();
              }
              Token z;
              if (next(pos, z)) {
                int32_t k5 = keyword(z, kSix, 6);
                if (k5 == kWhile || k5 == kUntil) {
                  ok = condition(k5);
                } else {
                  error("Invalid token after &BY increment:  %1%", z.view());
                  return fail();
                }
              }
            } else {
              return usage();
            }
          }
        } else if (k3 == kRepeat) {
          i.loopKind = 104;
          c.text.listText.set(" ");
          i.listLength = 1;
          // Only the text is collected here. The first pass uses the start value, and the
          // expression is first evaluated at the &END.
          ok = items(false);
        } else {
          error("Invalid token after index variable initial value:  %1%", w.view());
          return fail();
        }
      }
    } else {
      error("Expecting =, := or &LIST, found:  %1%", more ? op.view() : std::string_view("<end-of-line>"));
      return usage();
    }
  }
  // Whichever parser returned false has already closed the frame and set status; closing again
  // would take the enclosing block's frame.
  if (!ok) return;
  int32_t st = 0;
  // Until now strings were put back only in copies. Parsing is over, so the line itself gets them
  // back.
  ZMLRRV(c.text.line, i.lineLength, 1, st);
  if (!ZMLOKD(i.loopKind == 100 ? 1 : 0, status)) {
    ZMLDPP();
    return;
  }
  if (zmltrc()(kTrGen)) {
    MESINT(i.blockKind);
    MESINT(i.loopKind);
    meschrC(indexName().empty() ? " " : indexName().c_str());
    MESINT(i.indexVarLength);
    zmlmsgC(kZmlTrace, "DIRTYP %1%  DOTYPE %2%  IDXVAR %3%  IDXLEN %4%");
    MESDBL(i.loopStart, 2);
    MESDBL(i.loopEnd, 2);
    MESDBL(i.loopIncrement, 2);
    zmlmsgC(kZmlTrace, "BEG %1%  END %2%  INC %3%");
    MESINT(i.untilFlag);
    MESINT(i.whileFlag);
    zmlmsgC(kZmlTrace, "QUNTIL %1%  QWHILE %2%");
    MESINT(i.conditionLength);
    MESINT(i.listLength);
    zmlmsgC(kZmlTrace, "EXP1LN %1%  EXP2LN %2%");
    meschrC(exp1().empty() ? " " : exp1().c_str());
    zmlmsgC(kZmlTrace, "EXP1: %1%");
    meschrC(exp2().empty() ? " " : exp2().c_str());
    zmlmsgC(kZmlTrace, "EXP2: %1%");
  }
  bool run = !emptyList;
  // Only &WHILE is tested before the first pass. &UNTIL waits for the &END, so it cannot stop the
  // first pass.
  if (run && i.whileFlag) {
    bool value = false;
    int32_t est = 0;
    ADDOEX(Field::of(exp1()), value, est);
    // A condition that fails to evaluate also skips the body, as a false one does, but reports -1.
    if (est != 0) status = -1;
    run = est == 0 && value;
  }
  // The direction follows the sign of the step: 5 to 3 does not run with step 1 but runs with step
  // -1. Equal bounds run once.
  if (run && i.loopKind == 103)
    run = i.loopIncrement >= 0 ? i.loopEnd >= i.loopStart : i.loopEnd <= i.loopStart;
  // The frame stays open from here on; the matching &END needs it.
  if (run) return;
  // Not run (or its condition failed): the frame closes and the construct is skipped through
  // its &END.
  ZMLDPP();
  // The statement is replaced by a bare &DO and marked pending, so the skip starts with the
  // block's opening and pairs it with the right &END.
  c.text.line.set("&DO");
  i.lineLength = 3;
  i.pendingLine = 1;
  ZMLSKP();
}

namespace {
// The jump back to the loop's first line; a failure is reported.
void repeatLoop(int32_t& status) {
  int32_t st = 0;
  // The frame is left open, since the next &END still needs its values.
  SRCMOV(C().ints.returnPos, st);
  if (st != 0) [[unlikely]] {
    zmlmsgC(kZmlError, "Unable to reposition to beginning of &DO loop");
    status = -1;
  }
}
// An index that is no whole number (or a very large one), written by CHRDBL.
[[gnu::noinline]] void setFractionIndex(double v) {
  Chars<128> text;
  CHRDBL(v, text);
  setIndex(text.view());
}
// The index of a counted loop written through its store: a whole number as such, else by CHRDBL.
void writeIndex(IndexStore& store, double v) {
  // The size test comes first because converting a double outside the range of long long is
  // undefined. 3.0 is written as 3, while 2.5 takes the other branch.
  if (std::fabs(v) < 1e15 && static_cast<double>(static_cast<long long>(v)) == v)
    symputWhole(store, indexVarName(), static_cast<long long>(v));
  else
    setFractionIndex(v);
}
// The index of a counted loop stepped and written.
void stepIndex() {
  auto& i = C().ints;
  // loopStart is the running value and not just the start, so the frame needs no separate counter.
  i.loopStart += i.loopIncrement;
  writeIndex(zmlIndexStore(indexVarName()), i.loopStart);
}
// zmlLoopEnd of a loop with a condition, a sequence or a list.
[[gnu::noinline]] void loopEndGeneral(int32_t& status);
}  // namespace

void zmlLoopEnd(int32_t& status) {
  auto& i = C().ints;
  status = 0;
  // A counted loop without a condition, the common case.
  if (i.loopKind == 103 && !i.untilFlag && !i.whileFlag) {
    // The step comes before the range test, so a loop from 1 to 3 ends with its index at 4.
    stepIndex();
    if (i.loopIncrement >= 0 ? i.loopEnd >= i.loopStart : i.loopEnd <= i.loopStart) return repeatLoop(status);
    return ZMLDPP();
  }
  loopEndGeneral(status);
}

// Lets a caller look the store up once and hand it to zmlLoopStepFast for each step.
IndexStore& zmlLoopIndexStore() { return zmlIndexStore(indexVarName()); }

bool zmlLoopStepFast(IndexStore& store) {
  // Checks neither the loop kind nor the condition flags, so it is valid only for a counted loop
  // without a condition. It does not move the source either; running the body again is up to the
  // caller.
  auto& i = C().ints;
  // The same sum and test as the &END's step, only asked before the step is taken.
  const double next = i.loopStart + i.loopIncrement;
  // On false nothing has changed: in a loop from 1 to 3 the index is still 3, and zmlLoopEnd can
  // take the last step to 4 and close the frame.
  if (!(i.loopIncrement >= 0 ? i.loopEnd >= next : i.loopEnd <= next)) return false;
  i.loopStart = next;
  writeIndex(store, next);
  return true;
}

namespace {
void loopEndGeneral(int32_t& status) {
  auto& c = C();
  auto& i = c.ints;
  auto close = [&] {
    ZMLDPP();
    status = 0;
  };
  auto repeat = [&] {
    int32_t st = 0;
    SRCMOV(i.returnPos, st);
    if (st != 0) {
      zmlmsgC(kZmlError, "Unable to reposition to beginning of &DO loop");
      status = -1;
    }
  };
  // The condition's value; false with the frame closed when it cannot be evaluated.
  auto test = [&](bool& value) {
    int32_t st = 0;
    ADDOEX(Field::of(exp1()), value, st);
    if (st == 0) return true;
    failClose(status);
    return false;
  };
  bool v = false;
  switch (i.loopKind) {
    case 101:
    case 102:
      if (!test(v)) return;
      // &WHILE repeats on true, &UNTIL on false; one flag at most is set, so one test of the value
      // serves both.
      if ((v && i.whileFlag) || (!v && i.untilFlag)) return repeat();
      return close();
    case 103: {
      // &UNTIL is tested before the step and sees the index of the pass just done. &WHILE below is
      // tested after it and sees the next value. From 1 to 10, until the index equals 3 runs three
      // passes, while it is below 3 runs two.
      if (i.untilFlag) {
        if (!test(v)) return;
        if (v) return close();
      }
      stepIndex();
      bool inRange = i.loopIncrement >= 0 ? i.loopEnd >= i.loopStart : i.loopEnd <= i.loopStart;
      if (i.whileFlag) {
        if (!test(v)) return;
        if (!v) return close();
      }
      // Both limits must hold: a true &WHILE does not carry the loop past its end value.
      return inRange ? repeat() : close();
    }
    case 104: {
      if (i.untilFlag) {
        if (!test(v)) return;
        if (v) return close();
      }
      // The expression is expanded again at each &END, so it sees the current index: one that
      // doubles it turns a start of 1 into 2, then 4. It has no end of its own; only a condition
      // or a failure closes the loop here.
      std::string e = exp2(), value;
      Chars<128> out;
      int32_t len = 0, st = 0;
      bool ok = expand(e, value);
      if (ok) {
        FUNCLC(Field::of(value), out, len, st);
        ok = st == 0;
      }
      if (!ok) {
        zmlmsgC(kZmlError, "Error evaluating &REPEAT expression");
        return failClose(status);
      }
      double d = 0;
      // The number is only a check. The index receives the evaluator's text, so its form is kept.
      DECSTR(out, d, st);
      if (st != 0) {
        zmlmsgC(kZmlError, "&REPEAT expression value is not a number");
        return failClose(status);
      }
      setIndex(out.view());
      if (i.whileFlag) {
        if (!test(v)) return;
        if (!v) return close();
      }
      return repeat();
    }
    case 105: {
      if (i.untilFlag) {
        if (!test(v)) return;
        if (v) return close();
      }
      std::string e = exp2(), value;
      Chars<kZmlLine> item;
      int32_t len = 0, kind = 0;
      for (;;) {
        // listPos lives in the frame, so each &END goes on where the last one stopped.
        SCNCHR(' ', Field::of(e), static_cast<int32_t>(e.size()), i.listPos, item, len, kind);
        if (kind == 1) return close();
        // Neighbouring blanks give empty items, which are passed over and do not cost a pass.
        if (kind == 2 && Field::len(item.span().first(static_cast<std::size_t>(len))) > 0) break;
      }
      // An item is expanded when its turn comes, so it can use values that earlier passes have
      // set.
      if (!expand(std::string(item.data(), static_cast<std::size_t>(len)), value)) {
        zmlmsgC(kZmlError, "Error evaluating &REPEAT expression");
        return failClose(status);
      }
      setIndex(value);
      if (i.whileFlag) {
        if (!test(v)) return;
        if (!v) return close();
      }
      return repeat();
    }
    default:
      // A plain block, kind 100, ends here after its single pass.
      return close();
  }
}
}  // namespace

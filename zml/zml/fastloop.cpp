// Counted &DO loops run from the parsed record forms (see fastloop.h).
//
// Why the run is exact: for a plain one-statement &SETVAR record read from the cache, the
// statement loop's own steps change only the input line, the line buffer, the token and their
// lengths (all written afresh by the next statement read, which the run always leaves to the
// statement loop), the read position, line number and read clock (set at the end of the run to
// what the reads would have left), and a few statement flags (set at the end too); everything
// else it does is a test that the run makes before it starts (trace, echo, abbreviations,
// pending lines, separated parts, &DATA and &TEST, replaced handlers) or before every record
// (a waiting inter-application request), and that no statement of such a body can change.
// What the handlers do (variables, the loop index) is done by the handlers themselves, in the
// same order.
#include "zml/zml/fastloop.h"

#include <array>
#include <vector>

#include "platform/gvbase/resets.h"
#include "zml/zml/directives.h"
#include "zml/zml/dirlookup.h"
#include "zml/zml/flow.h"
#include "zml/zml/handlers.h"
#include "zml/zml/recform.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/tokens.h"

namespace {
constexpr int32_t kSetvarCode = 25, kEndCode = 8;
enum class Kind : uint8_t { kEmpty, kSet, kEnd };
struct Step {
  FileCache::Record* record = nullptr;
  Kind kind = Kind::kEmpty;
};
// The records of a loop body from the one after the &DO (first, 0-based) to its &END, for one
// load of one cache slot and one set of special characters.
struct Body {
  int32_t slot = 0;
  uint64_t serial = 0;
  int32_t first = -1;
  uint32_t epoch = 0;
  bool usable = false;
  std::vector<Step> steps;
};
constexpr int kBodies = 8;
constexpr std::size_t kLongestBody = 4096;
struct FastLoops {
  std::array<Body, kBodies> bodies;
  int next = 0;
  bool on = true;
  int64_t statements = 0;
};
FastLoops& fl() {
  static FastLoops f;
  return f;
}
void fastLoopsReset() { fl() = FastLoops(); }

bool anyTrace() {
  for (int32_t v : zmltrc().on)
    if (v != 0) return true;
  return false;
}
// The statement after the directive word holds nothing but separators.
bool restIsEmpty(std::string_view text, int32_t tokenPos) {
  for (std::size_t p = static_cast<std::size_t>(std::max(tokenPos - 1, 0)); p < text.size(); ++p) {
    char ch = text[p];
    if (ch == '\0') return true;
    if (ch != ' ' && ch != '\t' && ch != ',') return false;
  }
  return true;
}
// The step a record of the body can be run as; false when the body cannot be run here.
bool stepOf(FileCache::Record& record, uint32_t epoch, Step& step) {
  step.record = &record;
  if (record.length == 0) {
    step.kind = Kind::kEmpty;
    return true;
  }
  std::string_view text(ktext(record), static_cast<std::size_t>(record.length));
  RecordForm& f = record.form;
  if (f.epoch != epoch) recformMake(f, text, epoch);
  constexpr uint16_t kNot = RecordForm::kSuppressed | RecordForm::kContinued | RecordForm::kSeparated | RecordForm::kFunctions;
  if (!f.has(RecordForm::kPlain) || (f.flags & kNot) != 0 || !f.has(RecordForm::kDirective)) return false;
  if (f.entry == -2)
    f.entry = static_cast<int16_t>(zmlDirectiveEntry(text.substr(static_cast<std::size_t>(f.tokenFrom),
                                                                 static_cast<std::size_t>(f.tokenLength))));
  int32_t code = f.entry > 0 ? dirtab().code[static_cast<std::size_t>(f.entry - 1)] : 0;
  if (code == kSetvarCode) {
    if (f.has(RecordForm::kVariables)) {
      // References are substituted from the form only after the directive word.
      if (!f.has(RecordForm::kSimpleRefs) || f.ref[0].from <= f.tokenFrom + f.tokenLength) return false;
    }
    step.kind = Kind::kSet;
    return true;
  }
  if (code == kEndCode && !f.has(RecordForm::kVariables) && restIsEmpty(text, f.tokenPos)) {
    step.kind = Kind::kEnd;
    return true;
  }
  return false;
}
void compile(Body& b, FileCache::Slot& sl) {
  const auto& c = zmlcmn();
  b.usable = false;
  b.steps.clear();
  // Function delimiters of one character are looked for in the substituted values alone.
  if (c.ints.specialLength[0] > 1 || c.ints.specialLength[1] > 1) return;
  for (int32_t k = b.first; k < sl.records && b.steps.size() < kLongestBody; ++k) {
    Step step;
    if (!stepOf(sl.index[static_cast<std::size_t>(k)], b.epoch, step)) return;
    b.steps.push_back(step);
    if (step.kind == Kind::kEnd) {
      b.usable = true;
      return;
    }
  }
}
Body& bodyFor(int32_t slot, FileCache::Slot& sl, int32_t first, uint32_t epoch) {
  auto& f = fl();
  for (Body& b : f.bodies)
    if (b.slot == slot && b.serial == sl.serial && b.first == first && b.epoch == epoch) return b;
  Body& b = f.bodies[static_cast<std::size_t>(f.next)];
  f.next = (f.next + 1) % kBodies;
  b.slot = slot;
  b.serial = sl.serial;
  b.first = first;
  b.epoch = epoch;
  compile(b, sl);
  return b;
}

// A plain &SETVAR statement, read as the handler reads it: the name a plain word (neither a
// parked string nor a program variable), no parked string anywhere, and a value (after an "="
// or ":=", blanks passed over, trailing blanks cut) without a blank, so that the handler does
// nothing but set the variable. False for anything else.
bool plainSetvar(std::string_view l, int32_t tokenPos) {
  auto separator = [](char ch) { return ch == ' ' || ch == '\t' || ch == ','; };
  auto wordChar = [&](char ch) { return !separator(ch) && ch != '\1' && ch != '\2' && ch != '\'' && ch != '\0'; };
  if (l.find('$') != std::string_view::npos) return false;
  std::size_t p = static_cast<std::size_t>(std::max(tokenPos - 1, 0));
  while (p < l.size() && separator(l[p])) ++p;
  std::size_t from = p;
  while (p < l.size() && wordChar(l[p])) ++p;
  if (p == from || l[from] == ':') return false;
  std::size_t q = p;
  while (q < l.size() && separator(l[q])) ++q;
  if (q < l.size() && l[q] == ':') ++q;
  if (q < l.size() && l[q] == '=') {
    ++q;
    if (q < l.size() && wordChar(l[q])) return false;
    p = q;
  }
  while (p < l.size() && l[p] == ' ') ++p;
  std::size_t last = l.size();
  while (last > p + 1 && l[last - 1] == ' ') --last;
  return l.substr(p, last - p).find(' ') == std::string_view::npos;
}
bool runSet(FileCache::Record& record) {
  auto& c = zmlcmn();
  if (!zmlStatementFromRecord(record)) return false;
  const RecordForm& f = record.form;
  std::string_view l(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, 1024)));
  if (!plainSetvar(l, f.tokenPos)) return false;
  c.ints.tokenPos = f.tokenPos;
  int32_t status = 0;
  ADSET(status);
  return true;
}
}  // namespace
GAV_REGISTER_RESET("counted loops from record forms", fastLoopsReset);

void zmlFastLoopSwitch(bool on) { fl().on = on; }
int64_t zmlFastLoopStatements() { return fl().statements; }

void zmlFastLoopRun() {
  auto& f = fl();
  auto& c = zmlcmn();
  auto& i = c.ints;
  auto& r = srcrec().i;
  if (!f.on || i.blockKind != 5 || i.loopKind != 103 || i.whileFlag || i.untilFlag) return;
  if (r.filtyp != 2 || !r.qkache || r.qmenu || r.qalpha || r.blstk != 0) return;
  if (i.pendingLine || i.rawLine || i.abbreviations || i.dataDepth != 0 || i.testOn) return;
  if ((i.echoMode != 1 && !r.filenc) || anyTrace()) return;
  if (zmlHandlerReplaced(kSetvarCode) || zmlHandlerReplaced(kEndCode)) return;
  auto& k = kfltab();
  if (r.fillun < 1 || r.fillun > FileCache::kUnits) return;
  auto& u = k.unit[static_cast<std::size_t>(r.fillun - 1)];
  if (u.next == 0 || u.next != u.pos + 1 || u.slot < 1 || u.slot > FileCache::kSlots) return;
  auto& sl = k.slot[static_cast<std::size_t>(u.slot - 1)];
  const int32_t first = i.returnPos - 1;
  int32_t at = u.pos;
  if (first < 0 || at < first || r.fillin + r.filcnu != at) return;
  uint32_t epoch = recformEpochOf(reinterpret_cast<const char*>(c.text.special.data()), i.specialLength.data());
  Body& b = bodyFor(u.slot, sl, first, epoch);
  if (!b.usable || at - first >= static_cast<int32_t>(b.steps.size())) return;
  int64_t consumed = 0, statements = 0;
  for (;;) {
    const Step& step = b.steps[static_cast<std::size_t>(at - first)];
    // A request waiting is taken up by the statement loop's own read of the record.
    if (!srcFileRecordQuiet()) break;
    if (step.kind == Kind::kEmpty) {
      ++at;
    } else if (step.kind == Kind::kSet) {
      if (!runSet(*step.record)) break;
      ++statements;
      ++at;
    } else {
      if (!zmlLoopStepFast()) break;
      ++statements;
      at = first;
    }
    ++consumed;
  }
  if (consumed == 0) return;
  // As the reads would have left them: the unit reads the record at next, the line before it
  // was the last one read, and every record read moved the read clock.
  u.pos = at;
  u.next = at + 1;
  k.reads += consumed;
  sl.touched = k.reads;
  r.fillin = at;
  r.filcnu = 0;
  if (statements > 0) {
    f.statements += statements;
    i.argsPending = 0;
    i.suppressPos = 0;
    i.qgtool = 0;
  }
}

// Counted &DO loops run from the parsed record forms (see fastloop.h).
//
// Why the run is exact: for a plain one-statement &SETVAR record read from the cache, the
// statement loop's own steps change only the input line, the line buffer, the token and their
// lengths (all written afresh by the next statement read, which the run always leaves to the
// statement loop), the read position, line number and read clock (set at the end of the run to
// what the reads would have left), and a few statement flags (set at the end too); everything
// else it does is a test that the run makes before it starts (trace, echo, abbreviations,
// pending lines, separated parts, &DATA and &TEST, replaced handlers, a waiting
// inter-application request), and that no statement of such a body can change.
// What the handlers do (variables, the loop index) is done by the handlers themselves, in the
// same order.
#include "zml/zml/fastloop.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gvbase/numtext.h"
#include "platform/gvfeat/tblexpr.h"

#include "platform/gvbase/resets.h"
#include "zml/zml/directives.h"
#include "zml/zml/dirlookup.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/dispatch.h"
#include "zml/zml/flow.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/recform.h"
#include "zml/zml/records.h"
#include "zml/zml/setvar.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/vocabulary.h"

namespace {
// kSetFunction: a &SETVAR whose value is one call of a quiet function (or [CALC]).
enum class Kind : uint8_t { kEmpty, kSet, kSetFunction, kEnd };
// How the rest of a &SETVAR line after its name is made: as it stands (no reference), as the
// value of its one reference (the rest is blanks, perhaps an "=" with blanks, then the
// reference), or built from its text and references.
enum class Shape : uint8_t { kFixed, kOneRef, kBuilt };
// Characters a substituted value may not hold: kAny for every statement (the form's
// substitution refuses a quote or the delimiter; a function delimiter would need the
// expansion), kOne as well for a value that is the whole rest (nothing in it may read as an
// "=", a separator or a blank).
// kMark: a character a function's argument or result may not hold ('$' of a parked string, a
// mark, a NUL), which only the evaluator reads right.
// kHigh: a byte with its high bit set, which in a multibyte code page takes the byte after it
// into its character, so that a delimiter there is no delimiter to the evaluator.
constexpr uint8_t kAny = 1, kOne = 2, kMark = 4, kHigh = 8;
// The expression of a computed &SETVAR value, translated once and kept while the value after
// substitution stays the same text, but for references whose values are plain numbers both
// times: those stand in the translation as its numbers, which are set anew for each pass.
struct Computed {
  int32_t handle = 0;
  int32_t type = 0;
  bool failed = false;            // no number or logical expression: the statement loop sets it
  std::vector<int32_t> number;     // by reference: its number of the translation, or -1
  std::vector<std::string> texts;  // by reference that is no number: its value then
  std::vector<double> values;      // the numbers of the translation as they stand in its text
};
// One call of a &SETVAR value made of calls: the function, where the call stands in the record
// (its open delimiter to one past its close) and where its arguments do (after its name, up to
// the close), the calls written inside its arguments (their places in the step's list, left to
// right), and the argument list and result kept between passes.
struct Call {
  const FunctionRow* function = nullptr;
  int32_t from = 0, to = 0;
  int32_t argsFrom = 0, argsTo = 0;
  std::vector<std::size_t> inner;
  std::vector<std::string> args;
  std::string result;
};
// The most calls one value may hold here; a longer one is left to the statement loop.
constexpr std::size_t kMostCalls = 16;
struct Step {
  FileCache::Record* record = nullptr;
  Kind kind = Kind::kEmpty;
  int32_t restFrom = 0;   // &SETVAR: where the rest of the line after the name begins (0-based)
  std::string_view name;  // &SETVAR: the name, in the cached record
  Shape shape = Shape::kBuilt;
  SymbolRef target;       // &SETVAR: the variable it set last
  std::unique_ptr<Computed> computed;  // &SETVAR of a computed value: its expression
  // kSetFunction: the calls of the value, the whole call first (see Call).
  std::vector<Call> calls;
  // kSet built from references: where each reference's value stands in the value, and the value.
  std::array<int32_t, RecordForm::kRefs> refAt{};
  std::array<std::string_view, RecordForm::kRefs> refValue{};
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
  std::array<uint8_t, 256> refused{};  // kAny and kOne by character
};
constexpr int kBodies = 8;
constexpr std::size_t kLongestBody = 4096;
struct FastLoops {
  std::array<Body, kBodies> bodies;
  int next = 0;
  int last = 0;
  bool on = true;
  int64_t statements = 0;
};
FastLoops& fl() {
  static FastLoops f;
  return f;
}
// The translations a body keeps go back to the translator when the body goes (at the end of the
// process the translator's own store goes with it).
void release(Body& b) {
  for (Step& s : b.steps)
    if (s.computed) TBLCLE(s.computed->handle);
  b.steps.clear();
}
void fastLoopsReset() {
  for (Body& b : fl().bodies) release(b);
  fl() = FastLoops();
}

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
// Whether the handler's value begins at `at` of the rest of a &SETVAR line after its name:
// blanks, or separators, an "=" or ":=" token and blanks, come before it. Separators or a ':'
// without the "=" stay in the value.
bool valueBeginsAt(std::string_view rest, std::size_t at) {
  std::size_t q = 0;
  while (q < at && rest[q] == ' ') ++q;
  if (q < at) {
    std::size_t p = 0;
    while (p < at && (rest[p] == ' ' || rest[p] == '\t' || rest[p] == ',')) ++p;
    if (p < at && rest[p] == ':') ++p;
    if (p + 1 < at && rest[p] == '=' && rest[p + 1] == ' ') {
      q = p + 2;
      while (q < at && rest[q] == ' ') ++q;
    }
  }
  return q == at;
}
// A character that ends a word of the evaluator's tokenizer: a function name is one word.
bool endsWord(char ch, char open, char close) {
  return ch == ' ' || ch == '\t' || ch == ',' || ch == '\'' || ch == '\0' || ch == open || ch == close;
}
// Reads the call whose open delimiter is rest[p] (and the calls inside its arguments) into
// calls; p ends one past its close delimiter. False where the statement loop must take the
// value: no name word after the delimiter (and its blanks), a name that is no quiet function
// or [CALC], an unclosed call, too many calls.
bool readCall(std::string_view rest, std::size_t& p, int32_t base, char open, char close, std::vector<Call>& calls) {
  if (calls.size() == kMostCalls) return false;
  const std::size_t self = calls.size();
  calls.emplace_back();
  calls[self].from = base + static_cast<int32_t>(p);
  ++p;
  while (p < rest.size() && (rest[p] == ' ' || rest[p] == '\t')) ++p;
  std::size_t nameFrom = p;
  while (p < rest.size() && !endsWord(rest[p], open, close)) ++p;
  std::string name(rest.substr(nameFrom, p - nameFrom));
  if (name.empty() || name.size() > 20 || name.find_first_of("%$\1\2") != std::string::npos) return false;
  const FunctionRow* row = zmlFunctionRow(funndxC(name.c_str()));
  if (!row || !row->handler || (!(row->flags & FunctionRow::kQuiet) && row->code != fun::kCalc)) return false;
  calls[self].function = row;
  calls[self].argsFrom = base + static_cast<int32_t>(p);
  while (p < rest.size()) {
    if (rest[p] == close) {
      calls[self].argsTo = base + static_cast<int32_t>(p);
      calls[self].to = calls[self].argsTo + 1;
      ++p;
      return true;
    }
    if (rest[p] == open) {
      calls[self].inner.push_back(calls.size());
      if (!readCall(rest, p, base, open, close, calls)) return false;
    } else {
      // A parked string's mark could be glued together from the text around an empty value; a
      // multibyte character could hide a delimiter.
      if (rest[p] == '$' || static_cast<unsigned char>(rest[p]) >= 0x80) return false;
      ++p;
    }
  }
  return false;
}
// A &SETVAR record whose value is one call of a quiet function or of [CALC], whose arguments
// may hold further such calls, with one-character function delimiters, nothing after the call
// but blanks, and references only in the arguments' own text (never in a name or a delimiter).
bool functionStep(const RecordForm& f, std::string_view rest, Step& step) {
  const auto& c = zmlcmn();
  if (c.ints.specialLength[0] != 1 || c.ints.specialLength[1] != 1) return false;
  const char open = c.text.special[0].c[0], close = c.text.special[1].c[0];
  std::size_t o = rest.find(open);
  if (o == std::string_view::npos || !valueBeginsAt(rest, o)) return false;
  std::size_t p = o;
  step.calls.clear();
  if (!readCall(rest, p, step.restFrom, open, close, step.calls)) return false;
  if (rest.find_first_not_of(' ', p) != std::string_view::npos) return false;
  if (f.has(RecordForm::kVariables) && !f.has(RecordForm::kSimpleRefs)) return false;
  for (int k = 0; k < f.refs; ++k) {
    const auto& r = f.ref[static_cast<std::size_t>(k)];
    if (r.from < step.calls[0].argsFrom || r.to > step.calls[0].argsTo) return false;
    for (const Call& call : step.calls)
      if ((r.from < call.argsFrom && r.to > call.from) || (r.from <= call.argsTo && r.to > call.argsTo)) return false;
  }
  step.kind = Kind::kSetFunction;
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
  constexpr uint16_t kNot = RecordForm::kSuppressed | RecordForm::kContinued | RecordForm::kSeparated;
  if (!f.has(RecordForm::kPlain) || (f.flags & kNot) != 0 || !f.has(RecordForm::kDirective)) return false;
  if (f.entry == -2)
    f.entry = static_cast<int16_t>(zmlDirectiveEntry(text.substr(static_cast<std::size_t>(f.tokenFrom),
                                                                 static_cast<std::size_t>(f.tokenLength))));
  int32_t code = f.entry > 0 ? dirtab().code[static_cast<std::size_t>(f.entry - 1)] : 0;
  if (f.has(RecordForm::kFunctions) && code != dir::kSetVar) return false;
  if (code == dir::kSetVar) {
    // The name must come before any reference, so that it is the record's own, and be no
    // program variable and hold no parked-string mark.
    int32_t pos = f.tokenPos;
    std::string_view name = zmlSetvarName(text, pos);
    if (name.empty() || name[0] == ':' || name.find('$') != std::string_view::npos) return false;
    step.restFrom = pos - 1;
    step.name = name;
    if (f.has(RecordForm::kVariables)) {
      // References are substituted from the form only after the directive word.
      if (!f.has(RecordForm::kSimpleRefs) || f.ref[0].from <= f.tokenFrom + f.tokenLength ||
          f.ref[0].from < step.restFrom)
        return false;
    }
    std::string_view rest = text.substr(static_cast<std::size_t>(step.restFrom));
    if (f.has(RecordForm::kFunctions)) return functionStep(f, rest, step);
    step.kind = Kind::kSet;
    step.shape = Shape::kBuilt;
    if (!f.has(RecordForm::kVariables)) {
      step.shape = Shape::kFixed;
    } else if (f.refs == 1 && f.ref[0].to == record.length &&
               valueBeginsAt(rest, static_cast<std::size_t>(f.ref[0].from - step.restFrom))) {
      step.shape = Shape::kOneRef;
    }
    return true;
  }
  if (code == dir::kEnd && !f.has(RecordForm::kVariables) && restIsEmpty(text, f.tokenPos)) {
    step.kind = Kind::kEnd;
    return true;
  }
  return false;
}
void compile(Body& b, FileCache::Slot& sl) {
  const auto& c = zmlcmn();
  b.usable = false;
  release(b);
  // Function delimiters of one character are looked for in the substituted values alone.
  if (c.ints.specialLength[0] > 1 || c.ints.specialLength[1] > 1) return;
  b.refused.fill(0);
  for (unsigned char ch : {'\'', static_cast<char>(c.text.special[9].c[0])}) b.refused[ch] = kAny | kOne;
  for (std::size_t k = 0; k < 2; ++k)
    if (c.ints.specialLength[k] == 1) b.refused[static_cast<unsigned char>(c.text.special[k].c[0])] = kAny | kOne;
  for (unsigned char ch : {' ', '\t', ',', ':', '='}) b.refused[ch] |= kOne;
  for (unsigned char ch : {'$', '\1', '\2', '\0'}) b.refused[ch] |= kMark;
  for (std::size_t ch = 0x80; ch < b.refused.size(); ++ch) b.refused[ch] |= kHigh;
  for (int32_t k = b.first; k < sl.records && b.steps.size() < kLongestBody; ++k) {
    Step step;
    if (!stepOf(sl.index[static_cast<std::size_t>(k)], b.epoch, step)) return;
    const bool end = step.kind == Kind::kEnd;
    b.steps.push_back(std::move(step));
    if (end) {
      b.usable = true;
      return;
    }
  }
}
Body& bodyFor(int32_t slot, FileCache::Slot& sl, int32_t first, uint32_t epoch) {
  auto& f = fl();
  auto same = [&](const Body& b) { return b.first == first && b.serial == sl.serial && b.slot == slot && b.epoch == epoch; };
  // Mostly the body asked for last.
  if (same(f.bodies[static_cast<std::size_t>(f.last)])) return f.bodies[static_cast<std::size_t>(f.last)];
  for (std::size_t n = 0; n < f.bodies.size(); ++n)
    if (same(f.bodies[n])) {
      f.last = static_cast<int>(n);
      return f.bodies[n];
    }
  f.last = f.next;
  Body& b = f.bodies[static_cast<std::size_t>(f.next)];
  f.next = (f.next + 1) % kBodies;
  b.slot = slot;
  b.serial = sl.serial;
  b.first = first;
  b.epoch = epoch;
  compile(b, sl);
  return b;
}

// The value of a &SETVAR whose line after the name is rest holds no blank: the handler then
// only sets the variable. It reads the value as the handler does: after an "=" or ":=" token
// (passing separators before it), from the first non-blank, to the last non-blank.
// valueAt gives where that value begins and ends in rest.
void valueAt(std::string_view rest, std::size_t& p, std::size_t& last) {
  auto separator = [](char ch) { return ch == ' ' || ch == '\t' || ch == ','; };
  auto wordChar = [&](char ch) { return !separator(ch) && ch != '\1' && ch != '\2' && ch != '\'' && ch != '\0'; };
  std::size_t q = 0;
  p = 0;
  while (q < rest.size() && separator(rest[q])) ++q;
  if (q < rest.size() && rest[q] == ':') ++q;
  if (q < rest.size() && rest[q] == '=' && (q + 1 == rest.size() || !wordChar(rest[q + 1]))) p = q + 1;
  while (p < rest.size() && rest[p] == ' ') ++p;
  last = rest.size();
  while (last > p && rest[last - 1] == ' ') --last;
}
bool plainValue(std::string_view rest) {
  std::size_t p = 0, last = 0;
  valueAt(rest, p, last);
  for (; p < last; ++p)
    if (rest[p] == ' ') return false;
  return true;
}
// The value holds none of the characters refused (kAny or kOne).
bool clean(const Body& b, std::string_view v, uint8_t refused) {
  for (char ch : v)
    if (b.refused[static_cast<unsigned char>(ch)] & refused) return false;
  return true;
}
// Whether the string pool can give a statement the few handles a new variable takes without
// reaching the size it cannot grow past. At that size the statement loop runs the statement,
// so that the fatal message comes with the statement read, its line number and position.
bool poolHasRoom() {
  const auto& p = strpool();
  if (p.entries.size() < static_cast<std::size_t>(p.growthLimit)) return true;
  int n = 0;
  for (int32_t head : {p.freeHigh, p.freeHead})
    for (int32_t h = head; h >= 0 && n < 8; h = p.entries[static_cast<std::size_t>(h)].next) ++n;
  return n >= 8;
}
bool runBuilt(const Body& b, Step& step);
// A &SETVAR step: the rest of its line substituted from the form's references as the
// statement loop substitutes a plain record, then set. False, with nothing set, when the
// statement loop must run it: a reference the form cannot substitute (no stored variable, a
// value with a quote or the delimiter, a line growing past the line limit), a value that brings a
// function delimiter, a computed value, a parked-string mark.
bool runSet(const Body& b, Step& step) {
  FileCache::Record& record = *step.record;
  RecordForm& f = record.form;
  const char* text = ktext(record);
  const int32_t n = record.length;
  std::string_view rest(text + step.restFrom, static_cast<std::size_t>(n - step.restFrom));
  int32_t status = 0;
  if (step.shape == Shape::kFixed) return plainValue(rest) && zmlSetvarSplit(step.target, step.name, rest, status);
  if (step.shape == Shape::kOneRef) {
    // The rest reads as the value alone: blanks and an "=" before it change nothing.
    const auto& ref = f.ref[0];
    std::string_view v;
    if (!symlookRef(f.variable[0], std::string_view(text + ref.from + 1, static_cast<std::size_t>(ref.to - ref.from - 2)), v))
      return false;
    if (n + static_cast<int32_t>(v.size()) - (ref.to - ref.from) > kZmlLine || !clean(b, v, kOne)) return false;
    return zmlSetvarSplit(step.target, step.name, v, status);
  }
  return runBuilt(b, step);
}
// The record's text from `from` to `to` (0-based, one past) with its references substituted,
// into line (w characters); size is the whole line's length after the substitution. Each
// reference's place in line and its value are kept in the step (its own places: views made
// here would be cleared on every pass). False where the form cannot substitute: no stored
// variable, a value the body refuses, a line past the limit.
bool substitute(const Body& b, Step& step, int32_t from, int32_t to, char* line, int32_t& w, int32_t& size) {
  FileCache::Record& record = *step.record;
  RecordForm& f = record.form;
  const char* text = ktext(record);
  for (int k = 0; k < f.refs; ++k) {
    const auto& ref = f.ref[static_cast<std::size_t>(k)];
    std::string_view name(text + ref.from + 1, static_cast<std::size_t>(ref.to - ref.from - 2));
    std::string_view v;
    if (!symlookRef(f.variable[static_cast<std::size_t>(k)], name, v)) return false;
    size += static_cast<int32_t>(v.size()) - (ref.to - ref.from);
    if (size > kZmlLine || !clean(b, v, kAny)) return false;
    std::memcpy(line + w, text + from, static_cast<std::size_t>(ref.from - from));
    w += ref.from - from;
    step.refAt[static_cast<std::size_t>(k)] = w;
    step.refValue[static_cast<std::size_t>(k)] = v;
    if (!v.empty()) std::memcpy(line + w, v.data(), v.size());
    w += static_cast<int32_t>(v.size());
    from = ref.to;
  }
  std::memcpy(line + w, text + from, static_cast<std::size_t>(to - from));
  w += to - from;
  return true;
}
// A plain unsigned decimal number (digits, at most one point) that the translator reads as one
// number whatever its digits, with its value as the translator reads it.
bool plainNumber(std::string_view v, double& value) {
  if (v.empty() || v.size() > 15) return false;
  long long whole = 0;
  std::size_t i = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) whole = whole * 10 + (v[i] - '0');
  if (i == v.size()) {
    value = static_cast<double>(whole);
    return true;
  }
  if (v[i] != '.') return false;
  std::size_t point = i++;
  for (; i < v.size(); ++i)
    if (v[i] < '0' || v[i] > '9') return false;
  if (v.size() == 1) return false;
  char text[16];
  std::memcpy(text, v.data(), v.size());
  text[v.size()] = '\0';
  (void)point;
  value = std::strtod(text, nullptr);
  return true;
}
// A character the translator ends a number at and that cannot join one.
bool numberBorder(char ch) {
  return ch == ' ' || ch == '\t' || ch == '(' || ch == ')' || ch == '+' || ch == '-' || ch == '*' || ch == '/' ||
         ch == '=' || ch == '<' || ch == '>';
}
// The translation of value made anew: which references stand in it as numbers.
void translate(Computed& e, std::string_view value, const int32_t* at, const std::string_view* v, int refs) {
  TBLCLE(e.handle);
  e.handle = 0;
  e.failed = true;
  e.number.assign(static_cast<std::size_t>(refs), -1);
  e.texts.assign(static_cast<std::size_t>(refs), std::string());
  e.values.clear();
  int32_t st = 0;
  TBLGAG(1);
  TBLTRN(CText(value.data(), value.size()), -1, e.handle, e.type, st);
  TBLGAG(0);
  std::vector<TblNumber> numbers;
  if (st == 0 && e.type != kTblCharacter) numbers = tblNumbers(e.handle);
  for (const TblNumber& n : numbers) e.values.push_back(n.value);
  for (int k = 0; k < refs; ++k) {
    auto kk = static_cast<std::size_t>(k);
    double d = 0;
    bool alone = (at[k] == 0 || numberBorder(value[static_cast<std::size_t>(at[k] - 1)])) &&
                 (at[k] + static_cast<int32_t>(v[k].size()) == static_cast<int32_t>(value.size()) ||
                  numberBorder(value[static_cast<std::size_t>(at[k]) + v[k].size()]));
    if (alone && plainNumber(v[k], d))
      for (std::size_t j = 0; j < numbers.size(); ++j)
        if (numbers[j].from == at[k] && numbers[j].length == static_cast<int32_t>(v[k].size())) e.number[kk] = static_cast<int32_t>(j);
    if (e.number[kk] < 0) e.texts[kk].assign(v[k]);
  }
  e.failed = st != 0 || e.type == kTblCharacter;
}
// &SETVAR of a value with blanks, which the handler computes: from the kept translation when the
// value differs from the one translated only in its number references. False, with nothing
// set, where the statement loop must run it (no number or logical expression, an evaluation
// error, a result that cannot be written), so that its messages come as always.
bool runComputed(Step& step, std::string_view value, const int32_t* at, const std::string_view* v, int refs) {
  if (!step.computed) step.computed = std::make_unique<Computed>();
  Computed& e = *step.computed;
  bool same = e.number.size() == static_cast<std::size_t>(refs);
  for (int k = 0; same && k < refs; ++k) {
    auto kk = static_cast<std::size_t>(k);
    double d = 0;
    if (e.number[kk] >= 0) {
      same = plainNumber(v[k], d);
      if (same) e.values[static_cast<std::size_t>(e.number[kk])] = d;
    } else {
      same = v[k] == e.texts[kk];
    }
  }
  if (!same) {
    translate(e, value, at, v, refs);
  } else if (!e.failed && !tblSetNumbers(e.handle, e.values)) {
    return false;
  }
  if (e.failed) return false;
  double d = 0;
  int32_t st = 0;
  TBLGAG(1);
  TBLEVL(e.handle, {}, d, st);
  TBLGAG(0);
  if (st != 0) return false;
  Chars<32> text;
  char whole[24];
  std::string_view result;
  if (e.type == kTblNumeric && d == std::trunc(d) && std::fabs(d) < 1e15) {
    // As CHRDBL writes a whole value, without its field.
    auto r = std::to_chars(whole, whole + sizeof whole, static_cast<long long>(d));
    result = std::string_view(whole, static_cast<std::size_t>(r.ptr - whole));
  } else if (e.type == kTblNumeric) {
    CHRDBL(d, text);
    if (text.c[0] == '*') return false;
    result = text.view();
  } else {
    result = d == 1.0 ? ".TRUE." : ".FALSE.";
  }
  std::string_view name = step.name.substr(0, 128);
  symput(step.target, CText(name.data(), name.size()), CText(result.data(), result.size()));
  return true;
}
// The arguments of a call as the evaluator makes them from a text without quotes or marks: one
// argument without its leading blanks (joined), or the pieces between blank runs (text) or
// between runs of blanks and commas (words).
void splitArguments(std::string_view t, FunctionArgs mode, std::vector<std::string>& out) {
  std::size_t used = 0;
  auto add = [&](std::string_view piece) {
    if (used == out.size()) out.emplace_back();
    out[used++].assign(piece);
  };
  if (mode == FunctionArgs::kJoined) {
    std::size_t p = 0;
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    add(t.substr(p));
  } else {
    auto separator = [&](char ch) { return ch == ' ' || ch == '\t' || (mode == FunctionArgs::kWords && ch == ','); };
    std::size_t p = 0;
    while (p < t.size()) {
      while (p < t.size() && separator(t[p])) ++p;
      std::size_t from = p;
      while (p < t.size() && !separator(t[p])) ++p;
      if (p > from) add(t.substr(from, p - from));
    }
  }
  out.resize(used);
}
// [CALC] reports its own translation and evaluation failures: it runs here only when its
// expression translates to a number or logical value and evaluates without a failure.
bool calcIsQuiet(const std::string& expression) {
  int32_t handle = 0, type = 0, st = 0;
  double d = 0;
  TBLGAG(1);
  tblTranslateKept(Field::of(expression), handle, type, st);
  if (st == 0 && type != kTblCharacter) TBLEVL(handle, {}, d, st);
  TBLGAG(0);
  return st == 0 && type != kTblCharacter && std::isfinite(d);
}
// The record's text from `from` to `to` with the references in it substituted, appended to
// line at w; ref is the next reference to look at, size the whole line's length after the
// substitution. False where the form cannot substitute (see substitute) or the text outgrows
// the line.
bool substitutePart(const Body& b, Step& step, int32_t from, int32_t to, int& ref, char* line, int32_t& w,
                    int32_t& size) {
  FileCache::Record& record = *step.record;
  RecordForm& f = record.form;
  const char* text = ktext(record);
  for (; ref < f.refs && f.ref[static_cast<std::size_t>(ref)].to <= to; ++ref) {
    const auto& r = f.ref[static_cast<std::size_t>(ref)];
    std::string_view name(text + r.from + 1, static_cast<std::size_t>(r.to - r.from - 2));
    std::string_view v;
    if (!symlookRef(f.variable[static_cast<std::size_t>(ref)], name, v)) return false;
    size += static_cast<int32_t>(v.size()) - (r.to - r.from);
    if (size > kZmlLine || !clean(b, v, kAny | kMark | kHigh) ||
        w + (r.from - from) + static_cast<int32_t>(v.size()) > kZmlLine)
      return false;
    std::memcpy(line + w, text + from, static_cast<std::size_t>(r.from - from));
    w += r.from - from;
    if (!v.empty()) std::memcpy(line + w, v.data(), v.size());
    w += static_cast<int32_t>(v.size());
    from = r.to;
  }
  if (w + (to - from) > kZmlLine) return false;
  std::memcpy(line + w, text + from, static_cast<std::size_t>(to - from));
  w += to - from;
  return true;
}
// One call of a step, the calls inside its arguments first: their results take their places in
// the argument text, which is then split as the evaluator splits it. An inner result is a
// word of the evaluator's there only when it is not empty and holds no separator, quote,
// delimiter or mark; any other is left to the statement loop, as is a failing function.
bool runCall(const Body& b, Step& step, Call& call, int& ref, int32_t& size) {
  char line[kZmlLine + 16];
  int32_t w = 0, from = call.argsFrom;
  for (std::size_t k : call.inner) {
    Call& in = step.calls[k];
    if (!substitutePart(b, step, from, in.from, ref, line, w, size)) return false;
    // References inside the inner call come after those before it.
    if (!runCall(b, step, in, ref, size)) return false;
    const std::string& r = in.result;
    if (r.empty() || !clean(b, r, kAny | kOne | kMark | kHigh) || w + static_cast<int32_t>(r.size()) > kZmlLine)
      return false;
    std::memcpy(line + w, r.data(), r.size());
    w += static_cast<int32_t>(r.size());
    from = in.to;
  }
  if (!substitutePart(b, step, from, call.argsTo, ref, line, w, size)) return false;
  const FunctionRow& row = *call.function;
  splitArguments(std::string_view(line, static_cast<std::size_t>(w)), row.args, call.args);
  if (row.code == fun::kCalc && (call.args.size() != 1 || !calcIsQuiet(call.args[0]))) return false;
  int32_t status = 0;
  return fundsp(row.code, call.args, call.result, status);
}
// A &SETVAR step whose value is a function's result: the calls made as the statement loop
// would make them, and the result set when it stands alone as the value. False, with nothing
// set, where the statement loop must run the statement (a value the form cannot substitute, a
// failing function, a result with a blank, a quote or a mark).
[[gnu::noinline]] bool runSetFunction(const Body& b, Step& step) {
  FileCache::Record& record = *step.record;
  int32_t size = record.length;
  int ref = 0;
  Call& whole = step.calls[0];
  if (!runCall(b, step, whole, ref, size)) return false;
  const std::string& r = whole.result;
  // The line the statement loop would set: the call replaced by its result.
  if (r.empty() || size - (whole.to - whole.from) + static_cast<int32_t>(r.size()) > kZmlLine ||
      !clean(b, r, kOne | kMark))
    return false;
  int32_t status = 0;
  return zmlSetvarSplit(step.target, step.name, r, status);
}
// runSet of a rest built from its text and references (out of line: it needs a line of room).
[[gnu::noinline]] bool runBuilt(const Body& b, Step& step) {
  FileCache::Record& record = *step.record;
  RecordForm& f = record.form;
  const int32_t n = record.length;
  char line[kZmlLine + 16];
  int32_t size = n, w = 0;
  if (!substitute(b, step, step.restFrom, n, line, w, size)) return false;
  auto& at = step.refAt;
  auto& values = step.refValue;
  std::string_view rest(line, static_cast<std::size_t>(w));
  int32_t status = 0;
  std::size_t p = 0, last = 0;
  valueAt(rest, p, last);
  if (!setvar_detail::holds(rest.substr(p, last - p), ' ')) return zmlSetvarSplit(step.target, step.name, rest, status);
  // Computed: every reference must stand inside the value.
  for (int k = 0; k < f.refs; ++k) {
    auto kk = static_cast<std::size_t>(k);
    if (at[kk] < static_cast<int32_t>(p) || at[kk] + static_cast<int32_t>(values[kk].size()) > static_cast<int32_t>(last))
      return false;
    at[kk] -= static_cast<int32_t>(p);
  }
  return runComputed(step, rest.substr(p, last - p), at.data(), values.data(), f.refs);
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
  if (!f.on || i.blockKind != dir::kDo || i.loopKind != 103 || i.whileFlag || i.untilFlag) return;
  if (r.filtyp != 2 || !r.qkache || r.qmenu || r.qalpha || r.blstk != 0) return;
  auto& k = kfltab();
  if (r.fillun < 1 || r.fillun > FileCache::kUnits) return;
  auto& u = k.unit[static_cast<std::size_t>(r.fillun - 1)];
  if (u.next == 0 || u.next != u.pos + 1 || u.slot < 1 || u.slot > FileCache::kSlots) return;
  auto& sl = k.slot[static_cast<std::size_t>(u.slot - 1)];
  const int32_t first = i.returnPos - 1;
  int32_t at = u.pos;
  if (first < 0 || at < first || r.fillin + r.filcnu != at) return;
  if (i.pendingLine || i.rawLine || i.abbreviations || i.dataDepth != 0 || i.testOn) return;
  if (i.echoMode != 1 && !r.filenc) return;
  uint32_t epoch = recformEpochOf(reinterpret_cast<const char*>(c.text.special.data()), i.specialLength.data());
  Body& b = bodyFor(u.slot, sl, first, epoch);
  if (!b.usable || at - first >= static_cast<int32_t>(b.steps.size())) return;
  // The dearer tests only for a body that can be run.
  if (anyTrace() || zmlHandlerReplaced(dir::kSetVar) || zmlHandlerReplaced(dir::kEnd)) return;
  // A request waiting is taken up by the statement loop's own read of the record. Only a poll
  // of the link makes one wait, and none of the steps below polls: one look is enough.
  if (!srcFileRecordQuiet()) return;
  int64_t consumed = 0, statements = 0;
  // The index name cannot change while the run lasts: its store is taken once.
  IndexStore& index = zmlLoopIndexStore();
  Step* const steps = b.steps.data();
  for (;;) {
    Step& step = steps[at - first];
    if (step.kind != Kind::kEmpty && !poolHasRoom()) break;
    if (step.kind == Kind::kEmpty) {
      ++at;
    } else if (step.kind == Kind::kSet) {
      if (!runSet(b, step)) break;
      ++statements;
      ++at;
    } else if (step.kind == Kind::kSetFunction) {
      if (!runSetFunction(b, step)) break;
      ++statements;
      ++at;
    } else {
      if (!zmlLoopStepFast(index)) break;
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

// The statement pipeline. Quoted strings are parked under reserved symbols before anything
// else touches a statement and restored only when it is executed or delivered, so no
// substitution or expansion can change a quoted text.
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"

#include <cstring>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textedit.h"
#include "platform/gvbase/watch.h"
#include "zml/zml/blocks.h"
#include "zml/zml/directives.h"
#include "zml/zml/dirlookup.h"
#include "zml/zml/fastloop.h"
#include "zml/zml/filecache.h"
#include "zml/zml/flow.h"
#include "zml/zml/handlers.h"
#include "zml/zml/recform.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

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
  return std::string(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
}
void setBuffer(const std::string& s) {
  auto& c = C();
  c.text.line.set(s);
  c.ints.lineLength = static_cast<int32_t>(std::min<std::size_t>(s.size(), kZmlLine));
}
// The input line and the line buffer are blank-padded fields that the statement reader fills
// for every statement. Each is known blank from a position on (past the longest text written
// since; its length counts too, as other writers pad and set it), so a new text blanks only
// what is left of the old one instead of the whole field.
struct BlankFrom {
  int32_t input = kZmlLine;
  int32_t line = kZmlLine;
};
BlankFrom& blankFrom() {
  static BlankFrom b;
  return b;
}
// Writes text(0..n) into a field and blanks it from n to old: sixteen characters at a time, so
// text must be readable, and the field writable, up to the next multiple of 16 past n and old
// (the fields written so are 1024 characters long, and the file cache's blocks 32).
#if defined(__GNUC__)
#define ZML_SHORT_LOOPS [[gnu::always_inline]] inline
#else
#define ZML_SHORT_LOOPS inline
#endif
// The next multiple of 16 at or past n (n >= 0).
constexpr int32_t up16(int32_t n) { return (n + 15) & ~15; }
ZML_SHORT_LOOPS void putPadded(char* field, const char* text, int32_t n, int32_t old) {
#if defined(__SSE2__)
  alignas(16) static constexpr char kMask[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  const __m128i blanks = _mm_set1_epi8(' ');
  auto at = [](auto* p, int32_t k) { return reinterpret_cast<__m128i*>(const_cast<char*>(p) + k); };
  int32_t k = 0;
  for (int32_t j = 0; j < 64 && k + 16 <= n; ++j, k += 16) _mm_storeu_si128(at(field, k), _mm_loadu_si128(at(text, k)));
  if (k < n) {
    __m128i keep = _mm_loadu_si128(at(kMask, 16 - (n - k)));
    __m128i t = _mm_loadu_si128(at(text, k));
    _mm_storeu_si128(at(field, k), _mm_or_si128(_mm_and_si128(keep, t), _mm_andnot_si128(keep, blanks)));
    k += 16;
  }
  // Mostly a chunk or two: loops that may end early stay loops instead of calls of memcpy and
  // memset.
  for (int32_t j = 0; j < 64 && k < old; ++j, k += 16) _mm_storeu_si128(at(field, k), blanks);
#else
  if (n > 0) std::memcpy(field, text, static_cast<std::size_t>(n));
  if (old > n) std::memset(field + n, ' ', static_cast<std::size_t>(old - n));
#endif
}
// Writes text(0..n) into a 1024-character field as Field::set would leave it, given that the
// field is blank from position known on (and from its length on); readable characters can be
// read at text.
ZML_SHORT_LOOPS void putText(char* field, int32_t& known, int32_t length, const char* text, int32_t n, int32_t readable) {
  int32_t old = std::clamp(std::max(known, length), 0, kZmlLine);
  if (up16(n) <= readable) {
    putPadded(field, text, n, old);
  } else {
    std::memmove(field, text, static_cast<std::size_t>(n));
    if (old > n) std::memset(field + n, ' ', static_cast<std::size_t>(old - n));
  }
  known = n;
}
// The parsed form of the statement SRCGET delivered last when the statement is its cached
// record exactly as read (null otherwise): the statement loop takes its flags for its scans.
RecordForm*& statementForm() {
  static RecordForm* f = nullptr;
  return f;
}
// The directive table entry of the form's first token, looked up once per form.
int32_t formEntry(RecordForm& f) {
  if (f.entry == -2) {
    const auto& c = C();
    f.entry = static_cast<int16_t>(zmlDirectiveEntry(std::string_view(
        c.text.line.c.data() + f.tokenFrom, static_cast<std::size_t>(f.tokenLength))));
  }
  return f.entry;
}
// First token of the line buffer into the token field, as TOKNXT gives it. The field is blank
// past the token's length (every token is written so), so only the rest of the last token
// needs blanking, not the whole field.
void firstToken() {
  auto& c = C();
  int32_t pos = 1;
  std::string_view t = toknxtView(
      std::string_view(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine))), pos);
  auto& f = c.text.token.c;
  std::size_t n = std::min(t.size(), f.size());
  auto old = static_cast<std::size_t>(std::clamp<int32_t>(c.ints.tokenLength, 0, static_cast<int32_t>(f.size())));
  if (n > 0) std::memcpy(f.data(), t.data(), n);
  if (old > n) std::memset(f.data() + n, ' ', old - n);
  c.ints.tokenLength = static_cast<int32_t>(n);
  c.ints.tokenStatus = t.empty() ? 1 : t.size() > f.size() ? 5 : 2;
  c.ints.tokenPos = pos;
}
// firstToken from the form: the line's first token is the record's.
void formToken(const RecordForm& form) {
  auto& c = C();
  auto& f = c.text.token.c;
  const int32_t n = form.tokenLength;
  const int32_t old = std::clamp<int32_t>(c.ints.tokenLength, 0, static_cast<int32_t>(f.size()));
  if (form.tokenFrom + up16(n) <= kZmlLine) {
    putPadded(f.data(), c.text.line.c.data() + form.tokenFrom, n, old);
  } else {
    std::memcpy(f.data(), c.text.line.c.data() + form.tokenFrom, static_cast<std::size_t>(n));
    if (old > n) std::memset(f.data() + n, ' ', static_cast<std::size_t>(old - n));
  }
  c.ints.tokenLength = n;
  c.ints.tokenStatus = n == 0 ? 1 : 2;
  c.ints.tokenPos = form.tokenPos;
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
namespace {
// ZMLSEV for a raised condition (sev 1 a warning, 2 an error).
void severityStep(int32_t sev) {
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
}  // namespace

void ZMLSEV() {
  int32_t sev = 0;
  MESSEV(sev);
  if (sev != 0) severityStep(sev);
}

void ZMLTCN(int32_t& status) {
  status = 0;
  auto& c = C();
  int32_t pos = 1;
  std::string_view line(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
  // Only a directive can be split: the first token begins after the blanks, tabs and commas.
  std::size_t lead = line.find_first_not_of(" \t,");
  if (lead == std::string_view::npos || line[lead] != '&') return;
  std::string_view first = toknxtView(line, pos);
  if (first.empty() || first[0] != '&') return;
  int32_t code = zmlDirectiveCode(first);
  if (code != dir::kIf && code != dir::kElse && code != dir::kDo) return;
  int32_t n = c.ints.lineLength, split = 0, remembered = 0;
  if (code == dir::kElse) split = pos;
  while (code != dir::kElse) {
    Chars<kZmlLine> tok;
    int32_t len = 0, st = 0;
    TOKNXT(c.text.line, n, pos, tok, len, st);
    if (st != 2) break;
    if (tok.c[0] != '&' || len == 1) continue;
    int32_t e = 0;
    if (code == dir::kIf) {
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
  if (code == dir::kIf && split == 0) split = remembered;
  if (code == dir::kIf && split == 0) {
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
  c.ints.deferredLength = static_cast<int32_t>(std::min<std::size_t>(rest.size(), kZmlLine));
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
  Chars<kZmlLine> copy = c.text.line;
  int32_t n = c.ints.lineLength;
  restore(copy, n, 0);
  ZMLECO(copy.span().first(static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine))));
}

void ZMLABB(Text line, int32_t& n, int32_t& status) {
  status = 0;
  int32_t pos = 1, len = 0, st = 0;
  Chars<kZmlLine> tok;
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
  std::string_view line(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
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
      Chars<kZmlLine> nf(name);
      int32_t nn = static_cast<int32_t>(name.size());
      restore(nf, nn, 0);
      restoredName.assign(nf.data(), static_cast<std::size_t>(nn));
      name = restoredName;
    }
    // A stored variable's value is used in place unless it holds a quote to park.
    std::string_view v;
    std::string held;
    bool direct = symlook(name, v) && v.find('\'') == std::string_view::npos;
    if (!direct) {
      Chars<kZmlLine> value;
      int32_t vlen = 0, found = 0;
      symget(CText(name.data(), name.size()), value, vlen, found);
      if (found) {
        park(value, vlen);
        held.assign(value.data(), static_cast<std::size_t>(vlen));
      } else {
        Chars<kZmlLine> env;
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
    if (l.size() > kZmlLine || ++substitutions > 4096) {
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

namespace {
// ZMLVAR by the form's references when every value is a stored variable's holding neither a
// quote nor the delimiter (the substitution would then change nothing else): true with the
// line substituted; false with nothing changed when the general substitution must run.
// With functions set when the substituted line may hold a function delimiter (the record held
// none: only a value can bring one).
bool substituteForm(RecordForm& form, bool& functions) {
  auto& c = C();
  // The form's references were found for a one-character delimiter.
  const char d = c.text.special[kSubst].c[0];
  char* line = c.text.line.c.data();
  const int32_t n = std::clamp(c.ints.lineLength, 0, kZmlLine);
  // Function delimiters of one character can be looked for in the values alone; longer ones
  // could be made of a value and the text beside it.
  const int32_t openLength = std::clamp(c.ints.specialLength[0], 0, 15), closeLength = std::clamp(c.ints.specialLength[1], 0, 15);
  functions = openLength > 1 || closeLength > 1;
  const char open = openLength == 1 ? c.text.special[0].c[0] : '\'';
  const char close = closeLength == 1 ? c.text.special[1].c[0] : '\'';
  auto usable = [&](int k, std::string_view& v) {
    const auto& r = form.ref[static_cast<std::size_t>(k)];
    std::string_view name(line + r.from + 1, static_cast<std::size_t>(r.to - r.from - 2));
    if (!symlookRef(form.variable[static_cast<std::size_t>(k)], name, v)) return false;
    // A value holding a quote or the delimiter takes the general substitution.
    bool clean = true, fn = false;
    for (char ch : v) {
      clean &= ch != '\'' && ch != d;
      fn |= ch == open || ch == close;
    }
    functions |= fn;
    return clean;
  };
  // The general substitution refuses a line that grows past 1024 at any step.
  char out[kZmlLine + 16];
  int32_t w = 0;
  const int32_t at = form.ref[0].from;
  if (form.refs == 1) {
    const auto& r = form.ref[0];
    std::string_view v;
    if (!usable(0, v) || n + static_cast<int32_t>(v.size()) - (r.to - r.from) > kZmlLine) return false;
    // An empty value may be a view without storage: nothing to copy then.
    if (!v.empty()) std::memcpy(out, v.data(), v.size());
    w = static_cast<int32_t>(v.size());
    std::memcpy(out + w, line + r.to, static_cast<std::size_t>(n - r.to));
    w += n - r.to;
  } else {
    std::string_view value[RecordForm::kRefs];
    int32_t size = n;
    for (int k = 0; k < form.refs; ++k) {
      const auto& r = form.ref[static_cast<std::size_t>(k)];
      if (!usable(k, value[k])) return false;
      size += static_cast<int32_t>(value[k].size()) - (r.to - r.from);
      if (size > kZmlLine) return false;
    }
    for (int k = 0; k < form.refs; ++k) {
      const auto& r = form.ref[static_cast<std::size_t>(k)];
      if (!value[k].empty()) std::memcpy(out + w, value[k].data(), value[k].size());
      w += static_cast<int32_t>(value[k].size());
      int32_t upto = k + 1 < form.refs ? form.ref[static_cast<std::size_t>(k + 1)].from : n;
      std::memcpy(out + w, line + r.to, static_cast<std::size_t>(upto - r.to));
      w += upto - r.to;
    }
  }
  int32_t& known = blankFrom().line;
  int32_t old = std::clamp(std::max(known, n), 0, kZmlLine) - at;
  if (at + up16(std::max(w, old)) <= kZmlLine) {
    putPadded(line + at, out, w, old);
  } else {
    std::memcpy(line + at, out, static_cast<std::size_t>(w));
    if (old > w) std::memset(line + at + w, ' ', static_cast<std::size_t>(old - w));
  }
  known = at + w;
  c.ints.lineLength = known;
  return true;
}
// ZMLFUN's own first test: the line holds a function delimiter (at most 15 characters of each).
bool holdsFunction(std::string_view line) {
  const auto& c = C();
  for (std::size_t k = 0; k < 2; ++k) {
    std::string_view d(c.text.special[k].c.data(), static_cast<std::size_t>(std::clamp(c.ints.specialLength[k], 0, 15)));
    if (!d.empty() && line.find(d) != std::string_view::npos) return true;
  }
  return false;
}
}  // namespace

void SRCGET(int32_t& status) {
  auto& c = C();
  auto& s = srcrec();
  auto& r = s.i;
  auto& blank = blankFrom();
  statementForm() = nullptr;
  if (c.ints.pendingLine) {
    c.ints.pendingLine = 0;
    status = 0;
    return;
  }
  int32_t start = 1, end = 0;
  bool oneBeforeSeparator = false;
  RecordForm* form = nullptr;
  if (r.blstk == 0) {
    r.qbrkup = 0;
    r.fillin += r.filcnu;
    r.filcnu = 0;
    // A cached record that is one whole statement as it stands (plain, not empty, suppressed,
    // continued or separated; no abbreviations, no trace) goes straight into the line buffer.
    // Any other record is left for the general reader below, which also goes on from the read
    // when it took up an inter-application request.
    bool taken = false;
    if (r.filtyp == 2 && r.qkache && !r.qmenu && !r.qalpha && !c.ints.abbreviations && !zmltrc()(kTrGen)) {
      if (FileCache::Record* rec = kpeek(r.fillun)) {
        RecordForm& f = rec->form;
        const char* text = ktext(*rec);
        const int32_t n = rec->length;
        uint32_t epoch = recformEpochOf(reinterpret_cast<const char*>(c.text.special.data()), c.ints.specialLength.data());
        if (f.epoch != epoch) recformMake(f, std::string_view(text, static_cast<std::size_t>(n)), epoch);
        constexpr uint16_t kWhole = RecordForm::kSuppressed | RecordForm::kContinued;
        if (n > 0 && f.has(RecordForm::kPlain) && (f.flags & kWhole) == 0 &&
            (!f.has(RecordForm::kSeparated) || c.ints.rawLine)) {
          kconsume(r.fillun);
          putText(s.t.inplin.data(), blank.input, r.leninp, text, n, (n + 31) & ~31);
          r.leninp = n;
          taken = srcLineRead(s.t.inplin, r.leninp, false);
          if (!taken) {
            ++r.fillin;
            r.numlin = 1;
            putText(c.text.line.c.data(), blank.line, c.ints.lineLength, s.t.inplin.data(), n, kZmlLine);
            c.ints.lineLength = n;
            statementForm() = &f;
            status = 0;
            return;
          }
        }
      }
    }
    for (;;) {
      int32_t st = 0;
      form = nullptr;
      if (taken) {
        taken = false;
      } else if (r.filtyp == 2 && r.qkache && !r.qmenu && !r.qalpha) {
        // A cached record is taken as SRCRDL takes it, with its parsed form.
        const char* rec = nullptr;
        int32_t n = 0;
        const RecordForm* made = nullptr;
        kreadForm(r.fillun, rec, n, made, st);
        if (st == 0) {
          // A record's blocks run on to the next multiple of 32.
          putText(s.t.inplin.data(), blank.input, r.leninp, rec, n, (n + 31) & ~31);
          r.leninp = n;
          bool plain = made->has(RecordForm::kPlain);
          if (!srcLineRead(s.t.inplin, r.leninp, !plain) && plain) form = const_cast<RecordForm*>(made);
          if (!plain) blank.input = std::max(blank.input, r.leninp);
        } else {
          SRCRDL(s.t.inplin, r.leninp, st);
          blank.input = kZmlLine;
        }
      } else {
        SRCRDL(s.t.inplin, r.leninp, st);
        blank.input = kZmlLine;
      }
      if (st != 0) {
        status = -2;
        c.ints.lineLength = 0;
        return;
      }
      ++r.fillin;
      // A plain record holds no "/*".
      if (!form) SRCUNC(s.t.inplin, r.leninp);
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
    bool suppressed = false, continued = false;
    std::string_view sup, cont, sep;
    if (form) {
      suppressed = form->has(RecordForm::kSuppressed);
      continued = form->has(RecordForm::kContinued);
    } else {
      sup = special(kSuppress);
      cont = special(kContinue);
      if (!sup.empty() && read.find(sup) != std::string_view::npos) {
        int32_t pos = 1;
        suppressed = toknxtView(read, pos).substr(0, sup.size()) == sup;
      }
      continued = !cont.empty() && read.size() >= cont.size() &&
                  read.compare(read.size() - cont.size(), cont.size(), cont) == 0;
    }
    if (!suppressed && continued) {
      form = nullptr;
      cont = special(kContinue);
      std::string joined(read);
      while (!cont.empty() && joined.size() >= cont.size() &&
             joined.compare(joined.size() - cont.size(), cont.size(), cont) == 0) {
        joined.resize(joined.size() - cont.size());
        Chars<kZmlLine> more;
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
        if (joined.size() > kZmlLine) {
          zmlmsgC(kZmlWarning, "Line truncated, too many characters");
          joined.resize(kZmlLine);
        }
        Chars<kZmlLine> f(joined);
        int32_t fl = static_cast<int32_t>(joined.size());
        park(f, fl);
        SRCUNC(f, fl);
        joined = std::string(f.data(), static_cast<std::size_t>(fl));
      }
      s.t.inplin.set(joined);
      r.leninp = static_cast<int32_t>(joined.size());
      blank.input = r.leninp;
    }
    if (!suppressed) {
      if (c.ints.abbreviations) {
        form = nullptr;
        int32_t ast = 0;
        ZMLABB(s.t.inplin, r.leninp, ast);
        blank.input = kZmlLine;
        if (ast != 0) {
          zmlmsgC(kZmlError, "Error performing abbreviation substitution");
          status = -1;
          c.ints.lineLength = 0;
          return;
        }
      }
    }
    std::string_view in(s.t.inplin.data(), static_cast<std::size_t>(r.leninp));
    bool separated = false;
    if (!suppressed && !c.ints.rawLine) {
      if (form) {
        separated = form->has(RecordForm::kSeparated);
      } else {
        sep = special(kSeparate);
        separated = !sep.empty() && in.find(sep) != std::string_view::npos;
      }
    }
    if (separated) {
      sep = special(kSeparate);
      form = nullptr;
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
      if (parts.size() == 1) {
        // One statement before a separator at the very end: nothing is left pending (a part
        // left on the stacks with a count of one would be read again for ever).
        start = parts[0].first;
        end = parts[0].second;
        oneBeforeSeparator = true;
      } else {
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
          STKPSH(r.blstk, it->first);
          STKPSH(r.elstk, it->second);
        }
      }
    } else {
      r.numlin = 1;
      end = r.leninp;
    }
  }
  if (r.numlin != 1 && r.blstk != 0) {
    form = nullptr;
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
    if (!oneBeforeSeparator) {
      start = 1;
      end = r.leninp;
    }
  }
  if (end < start) {
    c.ints.lineLength = 0;
  } else {
    int32_t n = std::min(end - start + 1, kZmlLine);
    putText(c.text.line.c.data(), blank.line, c.ints.lineLength, s.t.inplin.data() + start - 1, n, kZmlLine - (start - 1));
    c.ints.lineLength = n;
  }
  if (zmltrc()(kTrGen)) {
    form = nullptr;
    if (r.filtyp == 2) {
      MESCHR(s.t.filnam);
      MESINT(r.fillin);
      zmlmsgC(kZmlTrace, "File %1%  Line %2%");
    } else {
      meschrC(std::string(sourceKindName(r.filtyp)).c_str());
      zmlmsgC(kZmlTrace, "%1%  :");
    }
  }
  statementForm() = form;
  status = 0;
}

void ZMLRDL() {
  auto& c = C();
  auto& f = fltstk();
  int32_t status = 0;
  bool directive = false, sourceEnded = false;
  Chars<kZmlLine> asRead;
  int32_t readLen = 0;
  // The statement's parsed form while the line is still its record (substituted is set once
  // the form's references were replaced; its first token stays the record's when they come
  // after it).
  RecordForm* form = nullptr;
  bool substituted = false, valueFunctions = false;
  enum { kRead, kFunctions, kDispatch } entry = kRead;
  if (f.fault) {
    if (f.resume != resume::kStatement) zmlmsgC(kZmlFatal, "bad fault return");
    zmlTrace(kTrGen, kZmlTrace, "back from a fault (ZMLRDL)");
    f.resume = pop(f.control);
    f.subState = pop(f.control);
    if (f.resume == resume::kFunctions) entry = kFunctions;
    else if (f.resume == resume::kDirective) entry = kDispatch;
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
      // Passes of a counted loop the parsed forms can run; the read below goes on from there.
      if (c.ints.blockKind == dir::kDo && c.ints.loopKind == 103) zmlFastLoopRun();
      SRCGET(status);
      form = statementForm();
      substituted = false;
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
        readLen = std::clamp(n, 0, kZmlLine);
        putPadded(asRead.c.data(), c.text.line.c.data(), readLen, 0);
        if (zmltrc()(kTrGen)) {
          MESCHR(c.text.line, n);
          zmlmsgC(kZmlTrace, "Input line    : %1%");
        }
        c.ints.suppressPos = 0;
        if (c.ints.rawLine) {
          MESFSH();
          return;
        }
        std::string_view sup = form ? std::string_view() : special(kSuppress);
        std::string_view read(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(n, 0, kZmlLine)));
        int32_t tpos = 1;
        if (form ? form->has(RecordForm::kSuppressed)
                 : !sup.empty() && read.find(sup) != std::string_view::npos &&
                       toknxtView(read, tpos).substr(0, sup.size()) == sup) {
          if (form) sup = special(kSuppress);
          std::string b = bufferText();
          std::size_t at = b.find(sup);
          c.ints.suppressPos = static_cast<int32_t>(at + 1);
          if (at + sup.size() >= b.size()) n = 0;
          else restore(c.text.line, n, 1);
          c.ints.rawLine = 1;
          MESFSH();
          return;
        }
        if (form) {
          // A plain record has no quote to park; only an &IF, &ELSE or &DO can be split.
          if (form->has(RecordForm::kDirective)) {
            int32_t e = formEntry(*form);
            int32_t code = e > 0 ? dirtab().code[static_cast<std::size_t>(e - 1)] : e;
            if (code == dir::kIf || code == dir::kElse || code == dir::kDo) {
              form = nullptr;
              ZMLTCN(status);
            }
          }
        } else {
          park(c.text.line, n);
          ZMLTCN(status);
        }
        if (status == 0 && c.ints.abbreviations && srcrec().i.qbrkup) {
          form = nullptr;
          ZMLABB(c.text.line, n, status);
        }
        if (status == 0) {
          if (!form) {
            ZMLVAR(status);
          } else if (form->has(RecordForm::kVariables)) {
            if (form->has(RecordForm::kSimpleRefs) && substituteForm(*form, valueFunctions)) {
              substituted = true;
            } else {
              form = nullptr;
              ZMLVAR(status);
            }
          }
        }
        if (status == 0) entry = kFunctions;
      }
    }
    if (entry == kFunctions) {
      entry = kRead;
      // ZMLFUN changes nothing in a line without a function delimiter.
      bool functions = true;
      if (form) {
        functions = form->has(RecordForm::kFunctions) ||
                    (substituted && valueFunctions &&
                     holdsFunction(std::string_view(c.text.line.c.data(), static_cast<std::size_t>(c.ints.lineLength))));
      }
      if (functions) {
        form = nullptr;
        ZMLFUN(status, c.text.line, c.ints.lineLength, kZmlLine);
        blankFrom().line = kZmlLine;
      }
      if (f.fault) {
        STKPSH(f.control, f.subState);
        STKPSH(f.control, f.resume);
        f.resume = resume::kStatement;
        return;
      }
      if (status == 0) {
        if (form && substituted && form->ref[0].from <= form->tokenFrom + form->tokenLength) form = nullptr;
        if (form) formToken(*form);
        else firstToken();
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
        // The form knows the first word's entry: no lookup.
        if (form && !f.fault) zmlDirectiveKnown(formEntry(*form), status, f);
        else ZMLDIR(status);
        blankFrom().line = std::max(blankFrom().line, c.ints.lineLength);
        if (f.fault) {
          if (f.control != 0) {
            int32_t cur = 0, v = 0, bottom = 0;
            STKSCN(f.control, 1, cur);
            STKNXT(f.control, cur, v);
            STKNXT(f.control, cur, bottom);
            if (bottom == resume::kGetPoint) MESFSH();
          }
          STKPSH(f.control, f.subState);
          STKPSH(f.control, f.resume);
          f.resume = resume::kStatement;
          return;
        }
      } else if (!form || substituted) {
        // A plain record holds no parked string to restore.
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
    // ZMLSEV, its common answer (no condition) without a call.
    int32_t sev = 0;
    MESSEV(sev);
    if (sev != 0) severityStep(sev);
  }
}

// Block control: &IF, &ELSE, &SELECT, &WHEN, &OTHERWISE and &END, the skipping of statements
// that are not executed, and the post-statement steps that close &IF and &SELECT frames.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/textedit.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/flow.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
// Runs the block directives and keeps the live block state in step with the statements executed.
// An opening directive saves the enclosing state with ZMLDPS, then writes its own kind and flags;
// closing a block brings the outer state back with ZMLDPP. After a statement, ZMLIFU and ZMLSLU
// read those flags to tell the directive itself from the statement it governs, and close or skip
// as needed. ZMLSKP reads past a statement or whole block that must not run. Directives work on a
// line whose quoted strings may be parked as symbols, so the text is restored before it is used.
ZmlCommon& C() { return zmlcmn(); }

using gvtext::upper;
std::string lineText() {
  const auto& c = C();
  return std::string(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
}
void setLine(const std::string& s) {
  auto& c = C();
  c.text.line.set(s);
  c.ints.lineLength = static_cast<int32_t>(std::min<std::size_t>(Field::len(Field::of(s)), kZmlLine));
}
// Release mode 1 gives the parked strings back to the pool once they are in the line, so a copy of
// the line taken earlier can no longer be restored.
void restoreLine() {
  int32_t st = 0;
  ZMLRRV(C().text.line, C().ints.lineLength, 1, st);
}
void trace(const char* text) { zmlTrace(kTrGen, kZmlTrace, text); }
// The line is handed over as a message insert only when tracing is on, so no insert is left
// waiting for a later message.
void traceLine(const char* templ) {
  if (!zmltrc()(kTrGen)) return;
  MESCHR(C().text.line, std::max(C().ints.lineLength, 1));
  zmlmsgC(kZmlTrace, templ);
}
// The next token of the statement line from pos: its text, or nullopt at the end.
bool nextToken(int32_t& pos, std::string& tok, int32_t* kind = nullptr) {
  auto& c = C();
  std::string_view t = toknxtView(
      std::string_view(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine))), pos);
  if (kind) *kind = t.empty() ? 1 : 2;
  if (t.empty()) return false;
  tok.assign(t);
  return true;
}
// The directive code of the first token of the line, 0 when it is no directive.
int32_t firstCode() {
  auto& c = C();
  int32_t pos = 1;
  std::string tok;
  if (!nextToken(pos, tok) || tok.size() < 2 || tok[0] != '&') return 0;
  (void)c;
  // A negative code is turned into 0 too, so callers need to compare only with real directive
  // codes.
  return std::max(zmlDirectiveCode(tok), 0);
}
// The first word of the statement, upper-cased (the directive as written).
std::string directiveWord() {
  int32_t pos = 1;
  std::string tok;
  nextToken(pos, tok);
  return upper(tok);
}
// Case does not matter, and value is left untouched when the text is neither constant.
bool isTrueFalse(const std::string& v, bool& value) {
  std::string u = upper(v);
  if (u == ".TRUE.") return value = true, true;
  if (u == ".FALSE.") return value = false, true;
  return false;
}
// The deferred text of the statement becomes the next statement.
void holdDeferred() {
  auto& c = C();
  if (c.ints.deferredLength <= 0) return;
  std::string d(c.text.deferred.c.data(), static_cast<std::size_t>(std::min(c.ints.deferredLength, kZmlLine)));
  setLine(d);
  // The length is set again from the recorded count, replacing the one setLine works out from the
  // text itself.
  c.ints.lineLength = std::min(c.ints.deferredLength, kZmlLine);
  c.ints.deferredLength = 0;
  c.ints.pendingLine = 1;
}
// Closes completed &IF frames above a &SELECT (an &IF used as a when-statement).
bool toSelect() {
  auto& i = C().ints;
  while (i.blockKind != dir::kSelect) {
    if (i.blockKind == dir::kIf && i.partDone) {
      ZMLDPP();
      continue;
    }
    return false;
  }
  return true;
}
}  // namespace

// A file of type 2 accepts both modes; mode 1 also accepts text between line delimiters. The
// status is written only on refusal.
bool ZMLOKD(int32_t mode, int32_t& status) {
  const auto& r = srcrec().i;
  if (r.filtyp == 2) return true;
  if (mode == 1 && r.qbrkup) return true;
  meschrC(directiveWord().c_str());
  zmlmsgC(kZmlError, mode == 1 ? "%1% is valid in ZML files or between line delimiters only"
                               : "%1% is valid in ZML files only");
  status = -1;
  return false;
}

// Splits a line at the separator but not inside quotes, with pos 1-based and left just after the
// separator. In "a,'b,c',d" the calls give a, 'b,c' and d, with pos going 1, 3, 9, 11. The next
// call finds pos beyond the end and returns kind 1. Kind 4 is an empty token and kind 5 one that
// does not fit. A separator at the very end yields no empty token, since pos is then already past
// the line.
void SCNCHR(char separator, CText line, int32_t n, int32_t& pos, Text token, int32_t& length,
            int32_t& kind) {
  n = std::min<int32_t>(n, static_cast<int32_t>(line.size()));
  if (pos > n) {
    Field::set(token, "<end-of-line>");
    length = 13;
    kind = 1;
    pos = n + 1;
    return;
  }
  int32_t p = pos;  // 1-based scan column
  while (p <= n && line[static_cast<std::size_t>(p - 1)] != separator) {
    if (line[static_cast<std::size_t>(p - 1)] == '\'') {
      std::string_view rest(line.data() + p - 1, static_cast<std::size_t>(n - p + 1));
      std::size_t close = 1;
      for (;; ++close) {
        if (close >= rest.size()) break;
        if (rest[close] == '\'') {
          // A doubled quote stands for a quote inside the string, so both characters are passed
          // over.
          if (close + 1 < rest.size() && rest[close + 1] == '\'') {
            ++close;
            continue;
          }
          break;
        }
      }
      // With no closing quote, the opening one counts as an ordinary character, and separators
      // after it split the text again.
      if (close >= rest.size()) {
        zmlmsgC(kZmlWarning, "Invalid quoted string (SCNCHR)");
        ++p;
        continue;
      }
      p += static_cast<int32_t>(close) + 1;
      continue;
    }
    ++p;
  }
  int32_t len = p - pos;
  if (len == 0) {
    Field::blank(token);
    length = 0;
    kind = 4;
    pos = p + 1;
    return;
  }
  if (len > static_cast<int32_t>(token.size())) {
    Field::blank(token);
    length = 0;
    kind = 5;
    // Moving past the end makes a further call report the end of the line instead of resuming
    // inside the oversized token.
    pos = n + 1;
    zmlmsgC(kZmlError, "token too long (SCNCHR)");
    return;
  }
  Field::set(token, std::string_view(line.data() + pos - 1, static_cast<std::size_t>(len)));
  length = len;
  kind = 2;
  pos = p + 1;
}

// Reads over one statement with everything that belongs to it. The stack holds the constructs
// opened while skipping; pending means an &IF has had its statement skipped and an &ELSE may
// follow. For "&IF a &THEN x" the x closes the &IF and sets pending. If "&ELSE y" comes next, that
// is skipped too; if "z" comes next, it is left in the line with pendingLine set, to be executed.
void ZMLSKP() {
  auto& c = C();
  std::vector<int32_t> stack;
  bool pending = false, empty = true;
  bool held = c.ints.pendingLine != 0;
  if (held) restoreLine();
  for (;;) {  // the next line
    int32_t st = 0;
    do {
      SRCGET(st);
    } while (st == 0 && c.ints.lineLength == 0);
    // The source ran out while a statement or an &END was still awaited.
    if (st != 0) {
      zmlmsgC(kZmlError, "Premature end-of-file or unclosed block construct");
      return;
    }
    bool nextLine = false;
    while (!nextLine) {  // the statement in the line
      int32_t code = firstCode();
      bool check = false;
      // The skipped &IF turned out to have no &ELSE, so this statement lies outside it and is
      // handed back.
      if (empty && pending && code != dir::kElse) {
        check = true;
      } else if (code == dir::kSelect || code == dir::kDo || code == dir::kData) {
        stack.push_back(code);
        check = true;
      } else if (code == dir::kEnd) {
        // An &END closes the innermost real block. The &IF and &ELSE entries above that block have
        // no &END of their own, so they go with it.
        while (!stack.empty()) {
          int32_t top = stack.back();
          stack.pop_back();
          pending = false;
          if (top != 12 && top != 7) break;
        }
        check = true;
      } else if (code == dir::kElse || code == dir::kIf) {
        if (code == dir::kIf) empty = stack.empty();
        if (code == dir::kIf && empty && pending) {
          check = true;
        } else {
          if (code == dir::kElse) pending = false;
          stack.push_back(code);
          traceLine("skipping -- %1%");
          std::string l = lineText();
          std::size_t cut = 0;
          if (code == dir::kElse) {
            int32_t pos = 1;
            std::string tok;
            nextToken(pos, tok);
            cut = static_cast<std::size_t>(pos - 1);
          } else {
            std::size_t at = upper(l).find(" &THEN");
            cut = at == std::string::npos ? l.size() : at + 6;
          }
          std::string rest = cut < l.size() ? l.substr(cut) : std::string();
          // The directive is blanked out and the remainder keeps its column, then the same line is
          // examined again as a new statement. In "&IF a &THEN &DO" the first 11 characters become
          // blanks and &DO is found next.
          setLine(std::string(std::min(cut, l.size()), ' ') + rest);
          restoreLine();
          if (lineText().find_first_not_of(' ') == std::string::npos) nextLine = true;
          continue;
        }
      } else {
        check = true;
      }
      if (!check) continue;
      empty = stack.empty();
      if (empty) {
        // With pending set, the line in hand is the first statement after the skipped &IF and must
        // still run; otherwise it was itself the skipped statement.
        c.ints.pendingLine = pending ? 1 : 0;
        restoreLine();
        if (!pending) traceLine("skipping -- %1%");
        return;
      }
      // The statement just passed was the whole body of the &IF or &ELSE on top, so that entry
      // closes here. After an &IF the next line still has to be looked at for an &ELSE.
      if (stack.back() == 12) {
        stack.pop_back();
        pending = true;
      } else if (stack.back() == 7) {
        stack.pop_back();
        pending = false;
      }
      restoreLine();
      traceLine("skipping -- %1%");
      empty = stack.empty();
      if (empty && !pending) return;
      nextLine = true;
    }
  }
}

// Called after a statement to move the enclosing &IF or &ELSE on. It loops because finishing an
// &IF with its &ELSE may also complete an outer &IF whose single statement was that pair.
void ZMLIFU() {
  auto& i = C().ints;
  for (;;) {
    if (i.blockKind != dir::kIf && i.blockKind != dir::kElse) return;
    i.changed = 1;
    if (i.blockKind == dir::kIf) {
      // For a false condition the THEN statement is skipped here, right after the &IF has run, and
      // the frame stays open so that an &ELSE can find it.
      if (i.conditionFalse) {
        if (i.partDone) return ZMLDPP();
        ZMLSKP();
        i.partDone = 1;
        return;
      }
      // The statement that just ran was the &IF itself, so its THEN statement is still to come.
      if (i.ifJustRan) {
        i.ifJustRan = 0;
        return;
      }
      if (i.partDone) return ZMLDPP();
      i.partDone = 1;
      return;
    }
    // The flag still belongs to the &IF, since ADELSE does not set it anew. False means the &ELSE
    // statement runs, true that it is skipped.
    if (i.conditionFalse) {
      if (i.elseJustRan) {
        i.elseJustRan = 0;
        return;
      }
    } else {
      ZMLSKP();
    }
    // Two frames go: the &ELSE, and the &IF that ADELSE pushed beneath it.
    ZMLDPP();
    ZMLDPP();
  }
}

// The flags are used up one per statement. After a matching &WHEN, the first call clears
// clauseJustRan, and the call after the clause's statement clears clausePending. A further
// statement before the next clause has no flag left and is an error that closes the block.
void ZMLSLU() {
  auto& i = C().ints;
  if (i.blockKind != dir::kSelect) return;
  if (i.selectJustRan) {
    i.selectJustRan = 0;
  } else if (i.clauseJustRan) {
    i.clauseJustRan = 0;
  } else if (i.clausePending) {
    i.clausePending = 0;
  } else {
    zmlmsgC(kZmlError, "Statement position invalid in &SELECT block");
    // The text is released before the pop, because ZMLDPP puts the outer frame's handle into
    // selectValue.
    if (i.selectValue) strrel(i.selectValue);
    i.selectValue = 0;
    ZMLDPP();
  }
}

void ADIF(int32_t& status) {
  auto& c = C();
  trace("Executing &IF directive");
  if (!ZMLOKD(1, status)) return;
  int32_t pos = c.ints.tokenPos, start = pos, end = pos;
  for (;;) {
    // Remembers where each token search began, so that at &THEN this is the end of the condition.
    end = pos;
    std::string tok;
    if (!nextToken(pos, tok)) {
      ZMLUSG(dir::kIf);
      status = -1;
      return;
    }
    if (tok.size() > 1 && tok[0] == '&') {
      int32_t e = 0;
      FNDLST(Field::of(tok), static_cast<int32_t>(tok.size()), Field::of("&THEN"), 5, 1, 5, e);
      if (e == 1) break;
    }
  }
  int32_t before = c.ints.lineLength;
  restoreLine();
  ZMLECX();
  // Restoring and ZMLECX may change the length of the text, so the end moves by the same amount: a
  // line growing from 20 to 26 characters moves it 6 columns to the right.
  end += c.ints.lineLength - before;
  std::string cond = lineText().substr(static_cast<std::size_t>(start - 1),
                                       static_cast<std::size_t>(std::max(end - start, 0)));
  std::size_t b = cond.find_first_not_of(' ');
  cond = b == std::string::npos ? std::string() : cond.substr(b);
  while (!cond.empty() && cond.back() == ' ') cond.pop_back();
  bool value = false;
  // The longest constant, ".FALSE.", has 7 characters; anything longer goes straight to FUNCLC,
  // whose result must again be one of the two constants.
  if (cond.size() > 7 || !isTrueFalse(cond, value)) {
    if (zmltrc()(kTrGen)) {
      meschrC(cond.c_str());
      zmlmsgC(kZmlTrace, "Expression being evaluated: %1%");
    }
    Chars<7> result;
    int32_t len = 0, st = 0;
    FUNCLC(Field::of(cond), result, len, st);
    if (st != 0 || !isTrueFalse(result.str(), value)) {
      zmlmsgC(kZmlError, "Invalid expression on &IF directive");
      status = -1;
      return;
    }
  }
  // This overwrites the line, so it has to wait until the condition has been cut out and
  // evaluated.
  holdDeferred();
  ZMLDPS();
  auto& i = c.ints;
  i.blockKind = dir::kIf;
  i.ifJustRan = 1;
  i.elseJustRan = 0;
  i.partDone = 0;
  i.conditionFalse = value ? 0 : 1;
  status = 0;
}

void ADELSE(int32_t& status) {
  trace("Executing &ELSE directive");
  if (!ZMLOKD(1, status)) return;
  auto& i = C().ints;
  // The &IF must still be the current block with its THEN part run or skipped, which is the state
  // ZMLIFU leaves.
  if (!(i.blockKind == dir::kIf && i.partDone)) {
    zmlmsgC(kZmlError, "&ELSE directive must follow &IF statement block");
    status = -1;
    return;
  }
  holdDeferred();
  // Saves the &IF frame beneath the &ELSE. The conditionFalse value stays live across the push and
  // tells ZMLIFU which part to run.
  ZMLDPS();
  i.blockKind = dir::kElse;
  i.elseJustRan = 1;
  i.ifJustRan = 0;
  status = 0;
}

void ADSELE(int32_t& status) {
  auto& c = C();
  trace("Executing &SELECT directive");
  if (!ZMLOKD(1, status)) return;
  int32_t pos = c.ints.tokenPos;
  std::string tok;
  if (!nextToken(pos, tok)) {
    ZMLUSG(dir::kSelect);
    status = -1;
    return;
  }
  restoreLine();
  std::string l = lineText();
  std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(c.ints.tokenPos - 1), l.size());
  from = l.find_first_not_of(' ', from);
  std::string text = from == std::string::npos ? std::string() : l.substr(from);
  if (text.size() > 128) {
    zmlmsgC(kZmlError, "Select expression too long");
    status = -1;
    return;
  }
  // The outer state is saved first, or a nested &SELECT would overwrite the outer one's string
  // handle.
  ZMLDPS();
  auto& i = c.ints;
  i.blockKind = dir::kSelect;
  // The block owns this string until ADEND or ZMLSLU releases it.
  i.selectValue = strcre(Field::of(text));
  i.selectJustRan = 1;
  i.clauseJustRan = 0;
  i.clausePending = 0;
  i.clauseMatched = 0;
  status = 0;
}

void ADWHEN(int32_t& status) {
  auto& c = C();
  auto& i = c.ints;
  trace("Executing &WHEN directive");
  if (!ZMLOKD(1, status)) return;
  if (!toSelect()) {
    zmlmsgC(kZmlError, "&WHEN directive occurs outside of a &SELECT block");
    status = -1;
    return;
  }
  // clauseJustRan is set even for a skipped clause, because ZMLSLU would otherwise treat the &WHEN
  // as a misplaced statement.
  auto skip = [&] {
    restoreLine();
    i.clauseJustRan = 1;
    i.clausePending = 0;
    ZMLSKP();
  };
  // Only the first matching clause runs; later ones are passed over without comparing their
  // values.
  if (i.clauseMatched) return skip();
  std::string select = strtext(i.selectValue);
  while (!select.empty() && select.back() == ' ') select.pop_back();
  int32_t pos = i.tokenPos;
  bool first = true;
  for (;;) {
    Chars<kZmlLine> value;
    int32_t len = 0, kind = 0;
    SCNCHR(',', c.text.line, i.lineLength, pos, value, len, kind);
    // Running out of values after at least one means no match. A &WHEN without a value, or with an
    // empty one, is a usage error.
    if (kind == 1 && !first) return skip();
    if (kind != 2) {
      ZMLUSG(dir::kWhen);
      status = -1;
      return;
    }
    first = false;
    int32_t n = len, st = 0;
    Chars<kZmlLine> v(value.view());
    // A copy is restored with release 0, since the line still holds the same symbol and
    // restoreLine needs its string later.
    ZMLRRV(v, n, 0, st);
    std::string t(v.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine)));
    std::size_t b = t.find_first_not_of(' ');
    t = b == std::string::npos ? std::string() : t.substr(b);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // The comparison is exact in case, after blanks at both ends are dropped: for "&WHEN a, b" the
    // second value is compared as "b".
    if (t == select) {
      restoreLine();
      i.clausePending = 1;
      i.clauseMatched = 1;
      i.clauseJustRan = 1;
      return;
    }
  }
}

void ADOTHE(int32_t& status) {
  auto& i = C().ints;
  trace("Executing &OTHERWISE directive");
  if (!ZMLOKD(1, status)) return;
  if (!toSelect()) {
    zmlmsgC(kZmlError, "&OTHERWISE directive occurs outside of a &SELECT block");
    status = -1;
    return;
  }
  int32_t pos = i.tokenPos;
  std::string tok;
  if (nextToken(pos, tok)) {
    ZMLUSG(dir::kOtherwise);
    status = -1;
    return;
  }
  // Runs its statement only if no &WHEN before it has matched.
  if (i.clauseMatched) {
    i.clausePending = 0;
    ZMLSKP();
  } else {
    i.clausePending = 1;
  }
  i.clauseJustRan = 1;
  status = 0;
}

void ADEND(int32_t& status) {
  auto& c = C();
  auto& i = c.ints;
  trace("Executing &END directive");
  // In a file &END may always run; elsewhere the frame under completed &IF and &ELSE frames
  // decides.
  if (i.blockKind != dir::kData && srcrec().i.filtyp != 2) {
    // A &SELECT or a loop of kind 100 may also end between line delimiters; other blocks need a
    // file.
    int32_t kind = i.blockKind;
    bool plainDo = kind == dir::kDo && i.loopKind == 100;
    if (!ZMLOKD(plainDo || kind == dir::kSelect ? 1 : 0, status)) return;
  }
  // Nothing may follow: only separators up to the end of the line or a NUL.
  std::string_view line(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(i.lineLength, 0, kZmlLine)));
  std::size_t p = static_cast<std::size_t>(std::max(i.tokenPos - 1, 0));
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == ',')) ++p;
  if (p < line.size() && line[p] != '\0') {
    ZMLUSG(dir::kEnd);
    status = -1;
    return;
  }
  while (i.blockKind == dir::kIf || i.blockKind == dir::kElse) ZMLDPP();
  // The &IF and &ELSE frames on top have been popped, so this is the block that the &END closes.
  switch (i.blockKind) {
    case 23:
      if (i.selectValue) strrel(i.selectValue);
      i.selectValue = 0;
      ZMLDPP();
      status = 0;
      return;
    case 5:
      // The loop code sets the status and handles the frame itself, so nothing is popped here.
      zmlLoopEnd(status);
      return;
    case 37:
      ZMLDTX(1);
      ZMLDPP();
      status = 0;
      return;
    default:
      zmlmsgC(kZmlError, "&END matches an unrecognized directive");
      status = -1;
  }
}

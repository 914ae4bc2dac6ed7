// &SETVAR, the &LISTVAR family, &TYPE, &ECHO, &MESSAGES, &ABBREVIATIONS and &PT.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/files.h"
#include "platform/gvbase/listing.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/messwitch.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/tblexpr.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/hooks.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/setvar.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
ZmlCommon& C() { return zmlcmn(); }
using gvtext::upper;
std::string lineText() {
  const auto& c = C();
  return std::string(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
}
inline std::string_view lineView() {
  const auto& c = C();
  return std::string_view(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
}
void restoreLine(int32_t& st) { ZMLRRV(C().text.line, C().ints.lineLength, 1, st); }
bool nextToken(int32_t& pos, std::string& tok, int32_t* kind = nullptr) {
  auto& c = C();
  std::string_view t = toknxtView(
      std::string_view(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine))), pos);
  if (kind) *kind = t.empty() ? 1 : 2;
  if (t.empty()) return false;
  tok.assign(t);
  return true;
}
// Index (1-based) of the keyword in the list of 10-character entries; 0 none, -1 ambiguous.
int32_t keyword(const std::string& tok, const char* list, int32_t count) {
  int32_t e = 0;
  FNDLST(Field::of(tok), static_cast<int32_t>(tok.size()), Field::of(list), 10, count, 10, e);
  return e;
}
// The handle of a parked quoted string written as the token, else 0.
int32_t parkedHandle(const std::string& tok) {
  int32_t h = 0;
  symrsv(Field::of(tok), static_cast<int32_t>(tok.size()), h);
  return h;
}
// The next token from the 1-based column when it is a plain word (no quoted string or mark),
// as toknxtView reads it, with pos moved past it; else empty with pos unchanged.
std::string_view plainWord(std::string_view l, int32_t& pos) {
  auto separator = [](char ch) { return ch == ' ' || ch == '\t' || ch == ','; };
  auto wordChar = [&](char ch) { return !separator(ch) && ch != '\1' && ch != '\2' && ch != '\'' && ch != '\0'; };
  std::size_t p = static_cast<std::size_t>(std::max(pos - 1, 0));
  while (p < l.size() && separator(l[p])) ++p;
  std::size_t from = p;
  while (p < l.size() && wordChar(l[p])) ++p;
  if (p == from) return {};
  pos = static_cast<int32_t>(p) + 1;
  return l.substr(from, p - from);
}
// The end (0-based, one past) of an "=" or ":=" token that comes next in the line from the
// offset, else 0: the token as toknxtView reads it, without reading the value that usually
// follows instead.
inline std::size_t assignmentEnd(std::string_view l, std::size_t at) {
  auto separator = [](char ch) { return ch == ' ' || ch == '\t' || ch == ','; };
  while (at < l.size() && separator(l[at])) ++at;
  std::size_t end = at;
  if (end < l.size() && l[end] == ':') ++end;
  if (end >= l.size() || l[end] != '=') return 0;
  ++end;
  // A word runs on to a separator, a mark, a quote, a NUL or the end of the line.
  if (end < l.size()) {
    char ch = l[end];
    if (!separator(ch) && ch != '\1' && ch != '\2' && ch != '\'' && ch != '\0') return 0;
  }
  return end;
}
void invalidName(int32_t handle, int32_t& status) {
  meschrC(strtext(handle).c_str());
  zmlmsgC(kZmlError, "Invalid variable name:  %1%");
  status = -1;
}
// The variables &SETVAR set last, remembered so that a loop setting a few variables on every
// pass writes straight into their values: each name has one place, chosen by its first and last
// characters and its length, and takes it over from another (a long name is set the common way).
void setVariable(std::string_view name, std::string_view value) {
  static std::array<NamedSymbolRef, 16> kept;
  if (name.size() > kept[0].name.size()) {
    symset(CText(name.data(), name.size()), CText(value.data(), value.size()));
    return;
  }
  auto code = [](char ch) { return static_cast<std::size_t>(static_cast<unsigned char>(ch)); };
  NamedSymbolRef& place = kept[(code(name.front()) * 7 + code(name.back()) * 3 + name.size()) % kept.size()];
  place.take(name);
  symput(place.ref, CText(name.data(), name.size()), CText(value.data(), value.size()));
}
// &SETVAR of a text with blanks in it: the variable takes the expression's result, or the text
// itself when it is no expression or a character one; false after the error is reported.
[[gnu::noinline]] bool setComputed(std::string_view name, std::string_view text, int32_t& status) {
  std::string computed(text);
  std::string_view value = computed;
  int32_t handle = 0, type = 0, tst = 0;
  TBLGAG(1);
  tblTranslateKept(CText(value.data(), value.size()), handle, type, tst);
  TBLGAG(0);
  if (tst != 0 || type == kTblCharacter) {
    symset(CText(name.data(), name.size()), CText(computed.data(), computed.size()));
    return true;
  }
  double v = 0;
  TBLEVL(handle, {}, v, tst);
  if (tst != 0) {
    zmlmsgC(kZmlError, "Unable to evaluate expression");
    status = -1;
    return false;
  }
  if (type == kTblNumeric) {
    Chars<32> text32;
    CHRDBL(v, text32);
    if (text32.c[0] == '*') {
      zmlmsgC(kZmlError, "Error converting floating point value");
      status = -1;
      return false;
    }
    computed = text32.str();
  } else {
    computed = v == 1.0 ? ".TRUE." : ".FALSE.";
  }
  symset(CText(name.data(), name.size()), CText(computed.data(), computed.size()));
  return true;
}
}  // namespace

namespace {
using setvar_detail::holds;
// &SETVAR of a name (at most 128 characters are taken) and the rest of its line after the name,
// in which no parked string can be: the value after an "=" or ":=" and the blanks, one blank
// when there is none, computed when it holds a blank. The variable is set through target, or
// through the directive's own reference when there is none. False after an error is reported
// (status -1), else status 0.
inline bool setSplit(SymbolRef* target, std::string_view name, std::string_view rest, int32_t& status) {
  name = name.substr(0, 128);
  std::size_t first = assignmentEnd(rest, 0);
  while (first < rest.size() && rest[first] == ' ') ++first;
  std::string_view value = " ";
  if (first < rest.size()) {
    value = rest.substr(first);
    while (value.back() == ' ') value.remove_suffix(1);
    if (holds(value, ' ')) {
      if (!setComputed(name, value, status)) return false;
      status = 0;
      return true;
    }
  }
  if (target)
    symput(*target, CText(name.data(), name.size()), CText(value.data(), value.size()));
  else
    setVariable(name, value);
  status = 0;
  return true;
}
}  // namespace

std::string_view zmlSetvarName(std::string_view line, int32_t& pos) { return plainWord(line, pos); }

bool setvar_detail::setvarSplit(SymbolRef& target, std::string_view name, std::string_view rest, int32_t& status) {
  // The echo shows the statement line, which the caller need not have.
  if (C().ints.echoMode != 1 && !srcrec().i.filenc) return false;
  if (holds(name, '$') || holds(rest, '$')) return false;
  setSplit(&target, name, rest, status);
  return true;
}

void ADSET(int32_t& status) {
  auto& c = C();
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string_view l = lineView();
  std::string_view word = plainWord(l, pos);
  if (word.empty()) word = toknxtView(l, pos);
  if (word.empty()) {
    ZMLECX();
    ZMLUSG(dir::kSetVar);
    status = -1;
    return;
  }
  std::size_t after = std::min<std::size_t>(static_cast<std::size_t>(pos - 1), l.size());
  // The common statement: a value standing as it is after the blanks.
  std::size_t start = after;
  while (start < l.size() && l[start] == ' ') ++start;
  std::string_view rest = l.substr(start);
  if (setvar_detail::restIsValue(word, rest) && !holds(l.substr(0, after), '$')) {
    setVariable(word.substr(0, 128), rest);
    ZMLECX();
    return;
  }
  // A parked string (its mark has a '$') is restored below, which rewrites the line: the name
  // is then held apart.
  if (!holds(l, '$')) {
    if (setSplit(nullptr, word, l.substr(after), status)) ZMLECX();
    return;
  }
  char held[128];
  std::string_view name = word.substr(0, sizeof held);
  std::memcpy(held, name.data(), name.size());
  name = std::string_view(held, name.size());
  if (name.size() == 8 && name[0] == '$') {
    int32_t parked = 0;
    symrsv(CText(name.data(), name.size()), 8, parked);
    if (parked) return invalidName(parked, status);
  }
  // An "=" or ":=" after the name is passed over.
  if (std::size_t end = assignmentEnd(l, after)) pos = static_cast<int32_t>(end) + 1;
  // The value is read in place from the line; only a computed one is held apart.
  std::string_view value = " ";
  std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(pos - 1), l.size());
  std::size_t first = from;
  while (first < l.size() && l[first] == ' ') ++first;
  if (first < l.size()) {
    // Restoring the parked strings changes the line.
    int32_t st = 0;
    ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
    l = lineView();
    first = std::min(from, l.size());
    while (first < l.size() && l[first] == ' ') ++first;
    value = first >= l.size() ? std::string_view(" ") : l.substr(first);
    while (value.size() > 1 && value.back() == ' ') value.remove_suffix(1);
    if (holds(value, ' ')) {
      if (!setComputed(name, value, status)) return;
      status = 0;
      ZMLECX();
      return;
    }
  }
  setVariable(name, value);
  status = 0;
  ZMLECX();
}

void ADTYPE(int32_t& status) {
  auto& c = C();
  status = 0;
  int32_t st = 0;
  restoreLine(st);
  if (st != 0) {
    status = st;
    return;
  }
  ZMLECX();
  int32_t level = VALMES();
  if (level != 0) MESON();
  std::string l = lineText();
  std::size_t from = l.find_first_not_of(' ', std::min<std::size_t>(static_cast<std::size_t>(c.ints.tokenPos - 1), l.size()));
  if (from == std::string::npos) {
    INFZML(Field::of(" "));
  } else {
    std::string text = l.substr(from);
    char out[kFunResultSize];
    if (fununqC(text.c_str(), out, 1025) == 0) text = out;
    INFZML(Field::of(text));
  }
  if (level != 0) MESOFF(level);
}

void ADECHO(int32_t& status) {
  auto& c = C();
  status = 0;
  static const char* kModes = "&OFF      &ON       &BRIEF    ";
  int32_t pos = c.ints.tokenPos;
  std::string tok;
  int32_t mode = nextToken(pos, tok) ? keyword(upper(tok), kModes, 3) : 0;
  if (mode <= 0) {
    ZMLUSG(dir::kEcho);
    status = -1;
    return;
  }
  std::string var;
  if (nextToken(pos, var)) {
    if (int32_t h = parkedHandle(var)) return invalidName(h, status);
    static const char* kNames[] = {"&OFF", "&ON", "&BRIEF"};
    int32_t prev = std::clamp(c.ints.echoMode, 1, 3);
    symset(Field::of(var), Field::of(kNames[prev - 1]));
  }
  if (c.ints.echoMode != mode) c.ints.changed = 1;
  c.ints.echoMode = mode;
  ZMLECX();
}

void ADABBR(int32_t& status) {
  auto& c = C();
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string tok, more;
  int32_t k = nextToken(pos, tok) ? keyword(upper(tok), "&OFF      &ON       ", 2) : 0;
  if (k <= 0 || nextToken(pos, more)) {
    ZMLUSG(dir::kAbbreviations);
    status = -1;
    return;
  }
  int32_t on = k == 2 ? 1 : 0;
  if (c.ints.abbreviations != on) c.ints.changed = 1;
  c.ints.abbreviations = on;
}

void ADPT(int32_t& status) {
  auto& c = C();
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string tok, more;
  int32_t k = 1;
  if (nextToken(pos, tok)) k = keyword(upper(tok), "&SINGLE   &ON       &OFF      ", 3);
  if (k <= 0 || nextToken(pos, more)) {
    ZMLUSG(dir::kPt);
    status = -1;
    return;
  }
  if (k == 1) {
    c.ints.ptStatsPending = 1;
    return;
  }
  int32_t on = k == 2 ? 1 : 0;
  if (c.ints.ptOn != on) c.ints.changed = 1;
  c.ints.ptOn = on;
}

void ADMESS(int32_t& status) {
  auto& c = C();
  auto& i = c.ints;
  status = 0;
  static const char* kWords = "&ON       &OFF      &INFO     &ALL      &POPUP    ";
  int32_t pos = i.tokenPos;
  std::string tok;
  if (!nextToken(pos, tok)) {
    ZMLUSG(dir::kMessages);
    status = -1;
    return;
  }
  auto usage = [&] {
    ZMLUSG(dir::kMessages);
    status = -1;
  };
  int32_t watch = VALMES(9) != -1 ? 1 : 0;
  auto messagesOn = [&] {
    int32_t st = 0;
    MESPOP(0, 0, 0, 0, 0, st);
    if (VALMES() != 0 || i.messagesOff) {
      if (VALMES() == 1 || VALMES() == 2) i.changed = 1;
      MESONF(1, 1, watch);
    }
    if (i.messagesOff) {
      MESON();
      i.messagesOff = 0;
      i.changed = 1;
    }
  };
  std::string more;
  switch (keyword(upper(tok), kWords, 5)) {
    case 1:
      if (nextToken(pos, more)) return usage();
      messagesOn();
      return;
    case 2: {
      int32_t sub = 0;
      if (nextToken(pos, more)) {
        sub = keyword(upper(more), kWords, 5);
        std::string extra;
        if ((sub != 3 && sub != 4) || nextToken(pos, extra)) return usage();
      }
      if (sub == 0 || sub == 3) {
        // Informational messages off.
        if (VALMES() == 0 || i.messagesOff) {
          i.messagesOff = 0;
          i.changed = 1;
          MESON();
          MESOFF(1);
        }
      } else if (!i.messagesOff) {
        MESOFF(2);
        i.messagesOff = 1;
        i.changed = 1;
      }
      MESPOP(0, 0, 0, 0, 0, status);
      return;
    }
    case 5: {
      int32_t v[4] = {0, 0, 0, 0}, n = 0;
      while (nextToken(pos, more)) {
        int32_t st = 0;
        if (n == 4) return usage();
        DECINT(Field::of(more), v[n], st);
        if (st != 0) return usage();
        ++n;
      }
      if (n != 0 && n != 2 && n != 4) return usage();
      int32_t st = 0;
      SMGCHK(v[0], v[1], v[2], v[3], st);
      if (st != 0) {
        zmlmsgC(kZmlError, "bad positioning values");
        return usage();
      }
      if (v[0] == 0 && v[1] == 0) {
        int32_t c3 = 3, c4 = 4;
        v[0] = std::min(ZML_VALSMG(c3) - 2, 78);
        v[1] = std::min(ZML_VALSMG(c4) - 2, 78);
      }
      if (!ZMLOKT(status)) return;
      MESPOP(1, v[0], v[1], v[2], v[3], st);
      if (st != 0) zmlmsgC(kZmlWarning, "cannot set &MESSAGES &POPUP");
      messagesOn();
      status = 0;
      return;
    }
    default:
      return usage();
  }
}

void ADLSTV(int32_t kind, int32_t& status) {
  auto& c = C();
  status = 0;
  int32_t st = 0;
  restoreLine(st);
  int32_t pos = c.ints.tokenPos;
  std::string tok;
  auto listAll = [&] {
    if (kind == 1 || kind == 3) SYMLST(1);
    if (kind == 2 || kind == 3) SYMLST(2);
    if (kind == 4 || kind == 3) SYMLST(3);
  };
  if (!nextToken(pos, tok)) return listAll();
  static const char* kOpts = "&FILE     &FORMAT   &APPEND   ";
  std::string file, typedFile, format = "%1% %2%";
  bool haveFile = false, haveFormat = false, append = false;
  int32_t stage = 0;  // options only in the order &FILE, &FORMAT, &APPEND
  bool more = true;
  while (more && tok.size() > 1 && tok[0] == '&') {
    int32_t k = keyword(upper(tok), kOpts, 3);
    if (k == -1) {
      meschrC(tok.c_str());
      zmlmsgC(kZmlError, "Keyword %1% is ambiguous.");
      status = -1;
      return;
    }
    if (k <= stage) break;
    stage = k;
    if (k == 1) {
      if (!nextToken(pos, file)) {
        zmlmsgC(kZmlError, "Expected a file name after &file");
        status = -1;
        return;
      }
      typedFile = file;
      file = gvLowerName(file);  // only the name's own component; directories keep their case
      haveFile = true;
    } else if (k == 2) {
      std::string f;
      if (!nextToken(pos, f)) {
        zmlmsgC(kZmlError, "Expected a format string after &format.");
        status = -1;
        return;
      }
      char out[kFunResultSize];
      format = fununqC(f.c_str(), out, 1025) == 0 ? std::string(out) : f;
      haveFormat = true;
    } else {
      if (!haveFile) {
        zmlmsgC(kZmlError, "Use &file <file name> with &append");
        status = -1;
        return;
      }
      append = true;
    }
    more = nextToken(pos, tok);
  }
  if (haveFile || haveFormat) {
    if (haveFile) {
      int32_t exists = 0;
      AEXIST(Field::of(file), exists);
      if (exists != 0 || !append) {
        std::FILE* f = std::fopen(file.c_str(), "w");
        if (!f && file != typedFile) {  // an open that fails falls back to the name as typed
          file = typedFile;
          f = std::fopen(file.c_str(), "w");
        }
        if (f) std::fclose(f);
      }
    }
    // Program variables are not listed into files (the module is absent).
    auto write = [&](const std::string& pattern) {
      if (kind != 4) symfil(kind, Field::of(pattern), Field::of(format), Field::of(file));
    };
    if (!more) {
      write(" ");
    } else {
      do write(tok);
      while (nextToken(pos, tok));
    }
    return;
  }
  if (!more) return listAll();
  do symlsv(Field::of(tok));
  while (nextToken(pos, tok));
}

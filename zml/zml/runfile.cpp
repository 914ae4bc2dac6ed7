// &RUN, &ARGS and &RETURN: a ZML file found along the ZML path becomes the current source with
// its argument text (through the file cache, else opened directly, plain or encoded); &ARGS
// assigns the arguments; &RETURN ends the file with a condition. Also the base library's entries
// that run a start-up file and turn an unknown command into the &RUN of a tool.
#include <algorithm>
#include <cctype>
#include <string>

#include "base/afile/afile.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/units.h"
#include "platform/gvbase/watch.h"
#include "zml/encsys/encsys.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/flow.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runfile.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/threads.h"
#include "zml/zml/tokens.h"
#include "zml/zml/tracing.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
// Runs ZML files by making them the current source. ADRUN splits the command line into file and
// argument text and hands both to SRCFIL, which searches the path, lets srcOpenZmlFile open and
// push the file, and then stores the arguments in the common record. When the file reaches &ARGS,
// ADARGS matches that stored text against its names and sets the variables; ADRETU issues a
// condition and pops the source. ZMLSTU enters at SRCFIL too, while ZMLATL only rewrites the
// command line as a &RUN and leaves it pending. Status is 0 on success and nonzero on failure.
ZmlCommon& C() { return zmlcmn(); }
std::string lineText() {
  const auto& c = C();
  return std::string(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
}
// Reads the token at pos and moves pos on, so repeated calls walk the line. Positions count from
// 1. When the line is used up it returns false and leaves tok alone, but kind is filled in either
// way.
bool nextToken(CText line, int32_t n, int32_t& pos, std::string& tok, int32_t* kind = nullptr) {
  Chars<kZmlLine> t;
  int32_t len = 0, st = 0;
  TOKNXT(line, n, pos, t, len, st);
  if (kind) *kind = st;
  if (st == 1) return false;
  tok.assign(t.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kZmlLine)));
  return true;
}
using gvtext::upper;
}  // namespace

void SRCFIL(CText name, CText args, int32_t& status) {
  std::string path = SRCFND(name, 1);
  status = -1;
  if (path.empty()) {
    zmlTrace(kTrSrc, kZmlTrace, "srcfil can't find file");
    return;
  }
  srcOpenZmlFile(Field::of(path), status);
  // Arguments are stored only after a successful open, so a failed run leaves those of the current
  // file untouched.
  if (status != 0) return;
  auto& c = C();
  std::string a = Field::str(args);
  // An empty argument text becomes one blank, which gives runArgLength a minimum of 1.
  if (a.empty()) a = " ";
  c.text.runArgs.set(a);
  c.ints.runArgLength = static_cast<int32_t>(std::min<std::size_t>(a.size(), kZmlLine));
  c.ints.argsPending = 1;
}

void srcOpenZmlFile(CText path, int32_t& status) {
  auto& s = srcrec();
  status = -1;
  std::string p(Field::view(path));
  // Through the cached units first: a file read through them opens with its parent's unit.
  int32_t parent = (s.i.filtyp == 2 && s.i.qkache && s.i.fillun > 0) ? s.i.fillun : 0;
  int32_t unit = 0, encoding = 0, st = 0;
  KOPEN(unit, parent, Field::of(p), encoding, st);
  bool cached = st == 0;
  if (st == -2 || st == -1) {
    // Refused by the cache, or its encoded check failed there: read directly, where a damaged
    // encoded file is reported. A file that runs itself: its own unit is closed first and reopened when it returns.
    if (s.i.filtyp == 2 && s.t.filnam.view() == p) SRCCA();
    AOPEN(unit, Field::of(p), st);
    if (st != 0) {
      status = st;
      return;
    }
    ENCOPN(Field::of(p), 1, unit, encoding, st);
    if (st != 0) {
      // The unit may already be closed after the failed check, so it is tested before it is closed
      // here.
      if (gvUnitIsOpen(unit)) ACLOSE(unit);
      meschrC(p.c_str());
      zmlmsgC(kZmlError, "Cannot read encoded ZML file %1%");
      status = -1;
      return;
    }
  } else if (st != 0) {
    status = st;
    return;
  }
  // Must come before the assignments below: srcrec() describes the current source, and writing
  // first would overwrite the caller's entry before it is saved.
  SRCPSH();
  symscp(0);
  s.i.filtyp = 2;
  s.i.fillun = unit;
  s.i.qkache = cached ? 1 : 0;
  // A directly opened file takes its name from the unit, which can differ from the path asked for.
  // The short name, both lengths and the pool string are all derived from this value, so it is set
  // first.
  s.t.filnam.set(cached ? p : gvUnitName(unit));
  s.i.fillen = static_cast<int32_t>(s.t.filnam.len());
  EFILE(s.t.filshr, s.t.filnam);
  s.i.filshl = static_cast<int32_t>(s.t.filshr.len());
  s.i.filenc = encoding;
  s.i.filstr = strcre(s.t.filnam.span().first(static_cast<std::size_t>(s.i.fillen)));
  zmlcmn().ints.argsPending = 1;
  thrtyp(2, 0);
  status = 0;
}

void ZMLFIL(CText name, CText args, int32_t& status) { SRCFIL(name, args, status); }

// A start-up file that is not found is no error and passes silently; one that is found but cannot
// be opened gives a warning.
void ZMLSTU(CText name) {
  std::string path = SRCFND(name, 4);
  if (path.empty()) return;
  int32_t st = 0;
  SRCFIL(Field::of(path), Field::of(" "), st);
  if (st != 0) {
    meschrC(path.c_str());
    zmlmsgC(kZmlWarning, "Unable to read ZML startup file %1%");
  }
}

void ZMLATL(CText line, int32_t& status) {
  status = -1;
  std::string l(Field::view(line.first(std::min<std::size_t>(line.size(), kZmlLine))));
  // On a line of blanks the search finds nothing, and the min turns that into the full length, so
  // the line becomes empty and no tool is looked up.
  l.erase(0, std::min(l.find_first_not_of(' '), l.size()));
  std::size_t blank = l.find(' ');
  std::string tool = l.substr(0, blank);
  Chars<128> dir;
  EDIR(dir, Field::of(tool));
  std::string path;
  // A name with a directory in front is not searched for; only a bare name can be a tool.
  if (!tool.empty() && dir.len() == 0) path = SRCFND(Field::of(tool), 3);
  if (path.empty()) {
    zmlTrace(kTrSrc, kZmlTrace, "NOT found in GTOOL, or could not be run");
    return;
  }
  // The tail keeps its leading blank, which separates it from the path: "mytool a b" becomes "&RUN
  // ", the path found, then " a b".
  std::string run = "&RUN " + path + (blank == std::string::npos ? std::string() : l.substr(blank));
  auto& c = C();
  c.text.line.set(run);
  c.ints.lineLength = static_cast<int32_t>(std::min<std::size_t>(run.size(), kZmlLine));
  c.ints.pendingLine = 1;
  c.ints.qgtool = 1;
  // The tool's name was recorded as a command; the &RUN that replaces it is recorded instead.
  if (c.ints.watchOn && c.ints.watchCommands) ECHBAK();
  if (zmltrc()(kTrSrc)) {
    meschrC(path.c_str());
    zmlmsgC(kZmlTrace, "found in GTOOL: %1%");
  }
  status = 0;
}

void ADRUN(int32_t& status) {
  auto& c = C();
  int32_t st = 0;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  ZMLECX();
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string file;
  if (!nextToken(c.text.line, c.ints.lineLength, pos, file)) {
    ZMLUSG(dir::kRun);
    status = -1;
    return;
  }
  // File names are cut to 128 characters, for the search and for the message alike.
  if (file.size() > 128) file.resize(128);
  int32_t after = pos;
  std::string more, args = " ";
  // Only tests whether anything follows the file name. The arguments are then cut from the line
  // itself, from the position just behind the name, so their spacing and quotes reach &ARGS
  // unchanged. Positions count from 1, hence the minus one: position 7 is index 6.
  if (nextToken(c.text.line, c.ints.lineLength, pos, more)) {
    std::string l = lineText();
    args = l.substr(std::min<std::size_t>(static_cast<std::size_t>(after - 1), l.size()));
  }
  SRCFIL(Field::of(file), Field::of(args), st);
  if (st != 0) {
    meschrC(file.c_str());
    zmlmsgC(kZmlError, "Unable to run file %1%");
    status = -1;
  }
}

void ADARGS(int32_t& status) {
  auto& c = C();
  auto& i = c.ints;
  zmlTrace(kTrGen, kZmlTrace, "Executing &ARGS directive");
  if (!ZMLOKD(0, status)) return;
  if (!i.argsPending) {
    zmlmsgC(kZmlError, "&ARGS must be the first directive in an ZML file");
    status = -1;
    return;
  }
  // Works on a copy, so the stored argument text stays as &RUN left it.
  Chars<kZmlLine> argText(std::string_view(c.text.runArgs.data(), static_cast<std::size_t>(std::clamp(i.runArgLength, 0, kZmlLine))));
  int32_t an = std::clamp(i.runArgLength, 0, kZmlLine);
  if (an > 0) {
    int32_t st = 0;
    ZMLCRV(argText, an, 1, st);
    if (st != 0) zmlmsgC(kZmlFatal, "Cannot trim quoted strings (ADARGS)");
  }
  int32_t col = 1, pos = i.tokenPos, kind = 0;
  std::string tok;
  if (!nextToken(c.text.line, i.lineLength, pos, tok, &kind) || kind != 2) {
    ZMLUSG(dir::kArgs);
    status = -1;
    return;
  }
  // Two cursors advance side by side: pos over the names on the &ARGS line and col over the
  // argument text. With names A and B:REST and arguments "x y z", the first pass gives A the value
  // x, and the second gives B the remaining "y z", quoted because it contains a blank.
  for (;;) {
    std::string name = upper(tok.substr(0, 32));
    bool rest = false;
    // The name is already in upper case here, so ":rest" is accepted as well.
    if (auto at = name.find(":REST"); at != std::string::npos) {
      name.erase(at);
      rest = true;
    }
    int32_t h = 0;
    // A nonzero handle means the name is refused, and its text explains why in the message.
    symrsv(Field::of(name), static_cast<int32_t>(name.size()), h);
    if (h) {
      meschrC(strtext(h).c_str());
      zmlmsgC(kZmlError, "Invalid argument name:  %1%");
      status = -1;
      return;
    }
    std::string text(argText.data(), static_cast<std::size_t>(an));
    // col counts from 1, so it is past the text only when it exceeds an, not when it equals it.
    bool beyond = col > an;
    std::string value;
    if (!beyond) {
      if (rest) {
        std::string r = text.substr(static_cast<std::size_t>(col - 1));
        std::size_t b = r.find_first_not_of(' ');
        value = b == std::string::npos ? std::string() : r.substr(b);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        // Moves the cursor past the end, as this name has taken everything that was left.
        col = an + 1;
        // A value of several words is quoted so that it stays one token when the variable is used;
        // a single word is stored as it is.
        if (value.find(' ') != std::string::npos) {
          Chars<kZmlLine> f(value);
          int32_t n = static_cast<int32_t>(value.size()), st = 0;
          ZMLRRV(f, n, 1, st);
          Chars<kZmlLine> q;
          int32_t qlen = kZmlLine;
          FUNQUO(f, n, q, qlen, st);
          value.assign(q.data(), static_cast<std::size_t>(std::clamp<int32_t>(qlen, 0, kZmlLine)));
        }
      } else {
        std::string v;
        // Only blanks may remain before the end of the text; then no token is found and the name
        // counts as having no argument.
        if (!nextToken(argText, an, col, v)) beyond = true;
        value = v;
      }
    }
    if (beyond) {
      // A name without an argument is still set, to a quoted blank, so the file can test it.
      symset(Field::of(name), Field::of("' '"));
    } else {
      Chars<kZmlLine> f(value);
      int32_t n = static_cast<int32_t>(value.size()), st = 0;
      ZMLRRV(f, n, 1, st);
      if (st != 0) {
        zmlmsgC(kZmlError, "Argument value too long");
        status = -1;
        return;
      }
      symset(Field::of(name), CText(f.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine))));
    }
    // The names decide when the loop ends: arguments beyond the last name are ignored without a
    // message.
    if (!nextToken(c.text.line, i.lineLength, pos, tok, &kind)) {
      status = 0;
      return;
    }
    if (rest) {
      zmlmsgC(kZmlError, ":REST must be the last token");
      ZMLUSG(dir::kArgs);
      status = -1;
      return;
    }
  }
}

void ADRETU(int32_t& status) {
  auto& c = C();
  int32_t pos = c.ints.tokenPos, after = pos;
  std::string tok;
  status = 0;
  bool token = nextToken(c.text.line, c.ints.lineLength, pos, tok);
  // A bare &RETURN first tries to leave a routine, and ends the file only if that does not apply.
  // With any text behind it this step is skipped.
  if (!token && zmlReturnFromRoutine()) return;
  if (token) {
    int32_t e = 0;
    std::string u = upper(tok);
    // The list is three words of nine characters each, blank-padded, so e is 1, 2 or 3 in that
    // order. Changing a word means keeping this width.
    FNDLST(Field::of(u), static_cast<int32_t>(u.size()), Field::of("&INFORM  &WARNING &ERROR   "), 9, 3, 9, e);
    int32_t afterKey = pos;
    int32_t st = 0, before = c.ints.lineLength;
    ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
    std::string l = lineText();
    // Returns the line from a column counted from 1, without leading blanks, and an empty string
    // if nothing is left there.
    auto from = [&](int32_t column) {
      std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(column - 1), l.size());
      std::string r = l.substr(at);
      std::size_t b = r.find_first_not_of(' ');
      return b == std::string::npos ? std::string() : r.substr(b);
    };
    (void)before;
    // Without a keyword the first token belongs to the message: "&RETURN Done now" shows "Done
    // now". With one, the text starts behind it. In both cases the text is passed as a
    // substitution value, so a percent sign in it is not read as a message code.
    if (e <= 0) {
      meschrC(from(after).c_str());
      INFORM(Field::of("%1%"));
    } else {
      std::string text = from(afterKey);
      if (e == 1 && !text.empty()) {
        meschrC(text.c_str());
        INFORM(Field::of("%1%"));
      } else if (e == 2) {
        if (text.empty()) {
          // A keyword without text still sets its condition, 1 for a warning and 2 for an error,
          // but shows no message. &INFORM without text does nothing.
          MESSET(1);
        } else {
          meschrC(text.c_str());
          WARN(Field::of("%1%"));
        }
      } else if (e == 3) {
        if (text.empty()) {
          MESSET(2);
        } else {
          meschrC(text.c_str());
          NONFTL(Field::of("%1%"));
        }
      }
    }
  }
  // The pop comes last, so the message is issued while the returning file is still the current
  // source.
  SRCRTN();
}

void ADRUNW(int32_t& status) {
  auto& c = C();
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string file, more;
  // Exactly one token is accepted. The second read runs only if the first succeeded, and finding
  // another token is a usage error.
  if (!nextToken(c.text.line, c.ints.lineLength, pos, file) || nextToken(c.text.line, c.ints.lineLength, pos, more)) {
    ZMLUSG(dir::kRunWatch);
    status = -1;
    return;
  }
  if (file.size() > 128) file.resize(128);
  int32_t st = 0;
  SRCWAT(Field::of(file), st);
  if (st != 0) {
    meschrC(file.c_str());
    zmlmsgC(kZmlError, "Unable to run ZML watch file %1%");
    status = -1;
  }
}

// The input-source directives: &TTY, &STOP, &TB, &WATCH, &SYSTEM and the search-path
// directives &ZMLPATH, &MENUPATH and &GTOOL (&RUNWATCH runs with &RUN in runfile.cpp). Each reads
// its arguments after the directive word of the statement line.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gvbase/files.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/watch.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/settings.h"
#include "zml/zml/sources.h"
#include "zml/zml/srcdirs.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"

namespace {
ZmlCommon& C() { return zmlcmn(); }
// The current statement line as a string. The stored length is clamped to 0 to kZmlLine, so the
// copy stays inside the field.
std::string lineText() {
  const auto& c = C();
  return std::string(c.text.line.c.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
}
// Takes the token at pos and moves pos on, so repeated calls walk along the line. Only status 1 of
// TOKNXT means that no token is left. The handlers pass a local copy of tokenPos, which leaves the
// statement's own position as it was.
bool nextToken(int32_t& pos, std::string& tok) {
  auto& c = C();
  Chars<kZmlLine> t;
  int32_t len = 0, st = 0;
  TOKNXT(c.text.line, c.ints.lineLength, pos, t, len, st);
  if (st == 1) return false;
  tok.assign(t.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kZmlLine)));
  return true;
}
using gvtext::upper;
// The line from a 1-based column on, without its leading blanks.
std::string restFrom(int32_t column) {
  std::string l = lineText();
  // A column below 1 counts as 1, and one past the end gives an empty string. For "&tty  roads"
  // and column 5 the copy starts at index 4, and the result is "roads".
  std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(column, 1) - 1), l.size());
  std::string r = l.substr(at);
  std::size_t b = r.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : r.substr(b);
}
// Index (1-based) of the keyword in the list of 14-character entries; 0 none, -1 ambiguous.
int32_t keyword(const std::string& tok, const char* list, int32_t count) {
  int32_t e = 0;
  // The lists are in capitals, so the word is raised first; "&d" then finds &DISPLAY as an
  // abbreviation.
  std::string u = upper(tok);
  FNDLST(Field::of(u), static_cast<int32_t>(u.size()), Field::of(list), 14, count, 14, e);
  return e;
}
// Shows the usage text of the code and fails the directive. It returns nothing, so a handler can
// leave with "return usage(...)".
void usage(int32_t code, int32_t& status) {
  ZMLUSG(code);
  status = -1;
}
}  // namespace

// Without an argument the terminal becomes the current source. With one, the rest of the line is
// handed to ZMLLIN as a line of its own, and the source stays as it is.
void ADTTY(int32_t& status) {
  auto& c = C();
  status = 0;
  // column keeps the start of the argument while pos moves past its first word; the whole argument
  // is copied from column later.
  int32_t column = c.ints.tokenPos, pos = column;
  std::string tok;
  if (!nextToken(pos, tok)) {
    SRCTTY();
    return;
  }
  int32_t st = 0;
  // Puts the parked quoted strings back into the line, so it must come before restFrom copies the
  // text.
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  std::string command = restFrom(column);
  int32_t n = static_cast<int32_t>(std::min<std::size_t>(command.size(), kZmlLine));
  ZMLLIN(Field::of(command), n);
  // A command for the program reads its answers from the terminal while it runs.
  if (tok[0] != '&') c.prompt.ttyPushEnabled = 1;
}

// Shows the optional text first and then stops all sources; without a text it stops silently.
void ADSTOP(int32_t& status) {
  auto& c = C();
  int32_t column = c.ints.tokenPos, pos = column;
  std::string tok;
  if (nextToken(pos, tok)) {
    int32_t st = 0;
    ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
    std::string text = restFrom(column);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    Chars<kZmlLine> out;
    int32_t len = kZmlLine;
    // 'all done, ''really''' becomes all done, 'really'. When the text cannot be unquoted, it is
    // shown as typed.
    FUNUNQ(Field::of(text), static_cast<int32_t>(text.size()), out, len, st);
    std::string shown = st == 0 ? std::string(out.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kZmlLine))) : text;
    meschrC(shown.c_str());
    INFORM(Field::of("%1%"));
  }
  SRCSTP();
  status = 0;
}

// The directive takes no argument: one word after it gives the usage text and no listing.
void ADTB(int32_t& status) {
  int32_t pos = C().ints.tokenPos;
  std::string tok;
  if (nextToken(pos, tok)) return usage(29, status);
  SRCTRC();
  status = 0;
}

// The first word decides: &DISPLAY, &OFF, or else the name of a file to open, with options after
// it. The flags in ints and the name in text.watchFile must agree with what MESWAT did, so they
// are set after its call.
void ADWATC(int32_t& status) {
  auto& c = C();
  auto& i = c.ints;
  status = 0;
  int32_t pos = i.tokenPos;
  std::string tok, more;
  if (!nextToken(pos, tok)) return usage(31, status);
  int32_t k = keyword(tok, "&OFF          &DISPLAY      ", 2);
  if (k == 2) {
    if (nextToken(pos, more)) return usage(31, status);
    if (i.watchOn) {
      MESCHR(c.text.watchFile);
      zmlmsgC(kZmlMessage, "Watch file is %1%");
    } else {
      zmlmsgC(kZmlMessage, "No watch file is present");
    }
    return;
  }
  if (k == 1) {
    if (nextToken(pos, more)) return usage(31, status);
    int32_t st = 0;
    MESWAT(1, Field::of(" "), st);
    // The name in text.watchFile is not cleared here; &DISPLAY goes by watchOn and shows the name
    // only while that is set.
    i.watchOn = i.watchCommands = i.watchCoordinates = 0;
    i.changed = 1;
    return;
  }
  if (k == -1) return;  // "&" alone, or another word both keywords begin with
  // A file name: a quoted one is taken without its quotes.
  Chars<kZmlLine> name(tok);
  int32_t n = static_cast<int32_t>(tok.size()), st = 0;
  // Works on a copy of the word. The options are still to be read from the line at pos, so the
  // line itself must not change here.
  ZMLRRV(name, n, 0, st);
  std::string file(name.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine)));
  if (file.size() >= 2 && file.front() == '\'') {
    Chars<kZmlLine> out;
    int32_t len = kZmlLine;
    FUNUNQ(Field::of(file), static_cast<int32_t>(file.size()), out, len, st);
    if (st == 0) file.assign(out.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kZmlLine)));
  }
  // Kept as a full path (when it fits), so that a next command started in another directory
  // goes on writing the same file.
  std::string full = gvLowerName(gvExpandName(file, -4));
  file = full.size() <= c.text.watchFile.c.size() ? full : gvLowerName(gvExpandName(file, -17));
  bool append = false, commands = false, coordinates = false;
  // All options are read before a file is touched, so an unknown or ambiguous one leaves the
  // present watch as it was. Their order is free.
  while (nextToken(pos, more)) {
    switch (keyword(more, "&APPEND       &COMMANDS     &COORDINATES  ", 3)) {
      case 1: append = true; break;
      case 2: commands = true; break;
      case 3: coordinates = true; break;
      default: return usage(31, status);
    }
  }
  int32_t wst = -1;
  if (append) {
    MESWAT(3, Field::of(file), wst);
    // Option 3 fails on a file that does not exist yet; option 2 then creates it, so &APPEND also
    // works the first time.
    if (wst != 0) MESWAT(2, Field::of(file), wst);
  } else {
    MESWAT(2, Field::of(file), wst);
  }
  // Set on failure too, since the branch below also changes the watch settings.
  i.changed = 1;
  if (wst != 0) {
    // A failed open also ends the record of an earlier watch: flags and name are cleared together,
    // and &DISPLAY then reports no file.
    i.watchOn = i.watchCommands = i.watchCoordinates = 0;
    c.text.watchFile.set("");
    meschrC(file.c_str());
    zmlmsgC(kZmlError, append ? "Unable to append to watch file %1%" : "Unable to create watch file %1%");
    status = -1;
    return;
  }
  i.watchOn = 1;
  i.watchCommands = commands ? 1 : 0;
  i.watchCoordinates = coordinates ? 1 : 0;
  c.text.watchFile.set(file);
}

// Common handler of the three path directives. kind must be 1 to 3, as it indexes kUsage, whose
// entry 0 only fills the place.
void ADPATH(int32_t kind, int32_t& status) {
  auto& c = C();
  static constexpr int32_t kUsage[] = {0, 34, 46, 54};
  int32_t column = c.ints.tokenPos, pos = column;
  std::string tok;
  if (!nextToken(pos, tok)) return usage(kUsage[kind], status);
  int32_t st = 0;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  SRCPTH(kind, Field::of(restFrom(column)), st);
  // Status -2 is answered with the usage text, any other failure with an error message; both give
  // the dispatcher -1.
  if (st == -2) return usage(kUsage[kind], status);
  if (st != 0) {
    zmlmsgC(kZmlError, "Invalid pathname detected");
    status = -1;
    return;
  }
  status = 0;
}

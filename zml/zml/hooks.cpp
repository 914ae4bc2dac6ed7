// Display-class hooks dispatch on DCLASS: class 1 does nothing, class 2 forwards unchanged to
// the windowed layer, any other class is an internal error.
#include "zml/zml/hooks.h"

#include <algorithm>
#include <string>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/ttread.h"
#include "platform/gvbase/watch.h"
#include "zml/funsys/funsys.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/zmlmsg.h"

namespace {
// True for the windowed class; false for class 1; fatal for any other.
bool windowed(const char* routine) {
  int32_t c = smgcmn().dclass;
  if (c == 2) return true;
  if (c == 1) return false;
  // The routine name and the value for %1% must be set before FATAL: class 7 gives "Invalid DCLASS
  // 7". Nothing follows FATAL, so the function relies on it not returning.
  mesrtnC(routine);
  MESINT(c);
  FATAL(Field::of("Invalid DCLASS %1%"));
}
}  // namespace

// In class 1 the reference arguments keep what the caller put there, so they must hold usable
// values before the call. The same goes for the other hooks with output arguments.
void SMGCHK(int32_t& rows, int32_t& columns, int32_t& firstRow, int32_t& firstColumn,
            int32_t& status) {
  if (windowed("SMGCHK")) SM2CHK(rows, columns, firstRow, firstColumn, status);
}
void SMGTXI() {
  if (windowed("SMGTXI")) SM2TXI();
}
int32_t SMGBIG() { return windowed("SMGBIG") ? SM2BIG() : 0; }
void SMGWEE(int32_t& lines) {
  if (windowed("SMGWEE")) SM2WEE(lines);
}
void SMGLOW() {
  if (windowed("SMGLOW")) SM2LOW();
}
void SMGHIH() {
  if (windowed("SMGHIH")) SM2HIH();
}
void SMGTXE() {
  int32_t status = 0;
  if (windowed("SMGTXE")) SM2TXE(status);
}
void SMGTXT(CText line, int32_t& status) {
  if (windowed("SMGTXT")) SM2TXT(line, status);
}
void SMGFIL(CText file, int32_t& unit, int32_t&, int32_t&, int32_t&, int32_t&, int32_t& status) {
  if (windowed("SMGFIL")) SM2FIL(file, unit, status);
}

// Code 0 is answered before the class is checked, so even an invalid class can be read without a
// fatal error. Unlike the hooks above, class 1 also asks the windowed layer here.
int32_t ZML_VALSMG(int32_t& code) {
  int32_t c = smgcmn().dclass;
  if (code == 0) return c;
  if (c == 1 || c == 2) return VALSM2(code);
  mesrtnC("ZML_VALSMG");
  MESINT(c);
  FATAL(Field::of("Invalid DCLASS %1%"));
}

void SMGRST() {}

void ZMLMOF(int32_t& level) { MESOFF(level); }

// The state comes from messagesOff, which ZMLMOF does not touch; a ZMLMOF call is therefore undone
// here unless &MESSAGES itself is off.
void ZMLMRS() {
  if (zmlcmn().ints.messagesOff) MESOFF(1);
  else MESON();
}

// MESINI comes before the announcement so that it is shown even when messages were off on entry.
void ZMLRST() {
  MESINI();
  SRCSTP();
  informC("");
  zmlmsgC(kZmlMessage, "Reinitializing input source and message environment");
  informC("");
  auto& i = zmlcmn().ints;
  i.watchOn = 0;
  i.watchCoordinates = 0;
  i.watchCommands = 0;
  i.watchMessages = 1;
  // Left at 1, this would make the next ZMLMRS switch messages off again.
  i.messagesOff = 0;
}

int32_t ZML_ZMLLOG(int32_t& number) {
  const auto& i = zmlcmn().ints;
  switch (number) {
    case 2001: return zmltrc()(kTrGen) ? 1 : 0;
    case 2002: return (i.echoMode == 2 || i.echoMode == 3) ? 1 : 0;
    case 2003: return i.watchOn ? 1 : 0;
    case 2004: return i.watchMessages ? 1 : 0;
    case 2005: return i.ptOn ? 1 : 0;
    case 2006: return i.abbreviations ? 1 : 0;
    case 2007: return i.fullscreen ? 1 : 0;
    case 2008: return i.promptPushed ? 1 : 0;
    default:
      mesrtnC("ZML_ZMLLOG");
      FATAL(Field::of("Invalid VARNUM (ZML_ZMLLOG)"));
  }
}

int32_t ZML_ZMLINT(int32_t& number) {
  const auto& s = srcrec().i;
  switch (number) {
    case 1001: return s.srcdep;
    case 1002: return s.fillin;
    case 1003: return s.filtyp;
    case 1004: return s.fillun;
    case 1005: return s.fillen;
    case 1006: return zmlcmn().ints.fullscreen;
    case 6001: return 1;
    case 6002: return 128;
    default:
      mesrtnC("ZML_ZMLINT");
      FATAL(Field::of("Invalid VARNUM(ZML_ZMLINT)"));
  }
}

// There is one save slot, so pushes do not nest: a second push before ZMLRPR overwrites the saved
// prompt with the first pushed one.
void ZMLSPR(CText text, int32_t& length) {
  auto& p = zmlcmn().prompt;
  p.savedPrompt = p.prompt;
  p.savedLength = p.promptLength;
  zmlcmn().ints.promptPushed = 1;
  // A length of 200 becomes 128. Length 0 leaves the old prompt text in place but gives it no
  // length, so the text is only replaced for other lengths.
  p.promptLength = std::clamp<int32_t>(length, 0, 128);
  if (length != 0)
    p.prompt.set(std::string_view(text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(p.promptLength))));
}

void ZMLRPR() {
  auto& p = zmlcmn().prompt;
  p.prompt = p.savedPrompt;
  p.promptLength = p.savedLength;
  zmlcmn().ints.promptPushed = 0;
}

namespace {
// The word may be cut short but not extended: "YE" fits YES, "YESS" does not. Empty input is
// excluded because it would fit every word.
bool leadingPart(const std::string& a, const char* word) {
  std::string_view w(word);
  return !a.empty() && a.size() <= w.size() && w.substr(0, a.size()) == a;
}
}  // namespace

void FUNQRY(CText question, CText deflt, Text answer, int32_t& length, int32_t& status) {
  // length is overwritten with the answer's length on the way out, so the caller's limit is kept
  // for the check of the default.
  int32_t longest = length;
  Chars<kZmlLine> q;
  int32_t qlen = kZmlLine;
  FUNUNQ(question, static_cast<int32_t>(Field::len(question)), q, qlen, status);
  if (status != 0) return;
  std::string prompt = std::string(q.data(), static_cast<std::size_t>(qlen)) + "? ";
  MESFSH();
  std::string_view def = Field::view(deflt);
  // The menu layer gets the default with its quotes removed, whereas the terminal path below
  // returns it as given, quotes included.
  if (VALMES(3) == 1) {
    Chars<kZmlLine> d;
    int32_t dlen = kZmlLine, st = 0;
    FUNUNQ(deflt, static_cast<int32_t>(def.size()), d, dlen, st);
    SMGQRY(Field::of(prompt), static_cast<int32_t>(prompt.size()), d, dlen, answer, length,
           status);
    status = 0;
    return;
  }
  // Asks until a reply is recognised. The push and pop surround each read, so the interpreter's
  // own prompt is back before any of the returns below.
  for (;;) {
    int32_t plen = static_cast<int32_t>(prompt.size());
    ZMLSPR(Field::of(prompt), plen);
    PRMZML(zmlcmn().prompt.prompt, zmlcmn().prompt.promptLength);
    Chars<128> line;
    int32_t n = 0, st = 0;
    TTREAD(line, n, st);
    // A failed read counts as QUIT, which ends the loop with .FALSE.; otherwise the end of
    // terminal input would bring the question back without end.
    if (st != 0) {
      line.set("QUIT");
      n = 4;
      informC("QUIT");
    }
    ZMLRPR();
    std::string typed(line.data(), static_cast<std::size_t>(n));
    // The echo comes before trimming and upper-casing, so the watch file shows the reply as typed.
    ECHLIN(Field::of(typed.empty() ? std::string("|>><<|") : "|>> " + typed + " <<|"), 0);
    std::string a = typed;
    // For an all-blank reply the search gives npos; the minimum turns that into the full size, so
    // the reply becomes empty and takes the default.
    a.erase(0, std::min(a.find_first_not_of(' '), a.size()));
    while (!a.empty() && a.back() == ' ') a.pop_back();
    // The longest word accepted has four letters, so this cut cannot turn a refused reply into an
    // accepted one.
    if (a.size() > 20) a.resize(20);
    chrfcsC(a.data());
    if (a.empty()) {
      if (!def.empty()) {
        // "a-long-default" has 14 characters, so a limit of 5 gives status -1 and leaves answer
        // unset.
        if (static_cast<int32_t>(def.size()) > longest) {
          status = -1;
          return;
        }
        Field::set(answer, def);
        length = static_cast<int32_t>(def.size());
      } else {
        Field::set(answer, ".FALSE.");
        length = 7;
      }
      status = 0;
      return;
    }
    // The four words start with different letters, so a single letter is enough and the order of
    // the tests does not matter.
    if (leadingPart(a, "YES") || leadingPart(a, "OKAY")) {
      Field::set(answer, ".TRUE.");
      length = 6;
      status = 0;
      return;
    }
    if (leadingPart(a, "NO") || leadingPart(a, "QUIT")) {
      Field::set(answer, ".FALSE.");
      length = 7;
      status = 0;
      return;
    }
    prompt = "Enter YES, OKAY, NO, or QUIT: ";
  }
}

void APSHOW(Text answer, CText keyword, int32_t& status) {
  Chars<128> k(std::string_view(keyword.data(), std::min<std::size_t>(keyword.size(), 128)));
  CHRFCS8(k);
  if (k.view() == "PIZZA") {
    Field::set(answer, "'double cheese', with olives, mushrooms, and tomatoes");
    status = 0;
    return;
  }
  status = 1;
}

// APSHOW works on a copy, and only status 0 copies it back, so an unknown keyword cannot alter the
// caller's answer.
void SHOWS(CText keyword, Text answer, int32_t& status) {
  Chars<kZmlLine> a;
  Field::set(a, Field::view(answer));
  APSHOW(a, keyword, status);
  if (status == 0) Field::set(answer, a.view());
}

// Both watch switches must be on, and a nonzero filenc suppresses the echo.
void ZMLWCO(CText text) {
  const auto& i = zmlcmn().ints;
  if (!i.watchOn || !i.watchCoordinates || srcrec().i.filenc) return;
  // Takes back the command line echoed before, so it must precede ECHLIN: the coordinates then
  // stand in its place.
  ECHBAK();
  std::string line = "|>* " + std::string(Field::view(text)) + " *<|";
  ECHLIN(Field::of(line), static_cast<int32_t>(line.size()));
}

// ZMLTTY adds a source level and ZMLEND drops one, so srcdep goes from 1 to 2 and back when they
// are paired.
void ZMLTTY() { SRCTTY(); }
void ZMLEND() { SRCRTN(); }

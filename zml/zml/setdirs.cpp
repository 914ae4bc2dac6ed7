// The language and format settings: &SETCHAR and &LISTCHAR (the special characters of the
// reader), &FORMAT, &DATE_FORMAT, &CODEPAGE and &TRANSLATE (settings of the base library that
// are only passed on) and &TEST.
#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/msgformat.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/strcase.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/dirwords.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/settings.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Each directive handler here reads the words of its statement from the shared interpreter record,
// starting at tokenPos, and answers through status: 0 when done, otherwise -1 or the status of a
// routine it called. Wrong words go through usage, which writes the numbered usage and sets -1.
// &SETCHAR alone shares a cursor between routines: ADSETC stores it in setcharPos, and oneString
// moves it on for setClass, ZMLGT1 and ZMLGT2, so it must be set before they are called.
ZmlCommon& C() { return zmlcmn(); }
using dirword::fieldWord;
int32_t word(int32_t& pos, std::string& tok) { return fieldWord(pos, tok); }
int32_t word(int32_t& pos, std::string& tok, std::size_t size) { return fieldWord(pos, tok, size); }
int32_t keyword(const std::string& tok, const char* list, int32_t count, int32_t width) {
  return dirword::findKeyword(tok, list, width, count);
}
using gvtext::lower;
// Returns void so that a handler can leave with "return usage(n, status)" and have -1 already set.
void usage(int32_t code, int32_t& status) {
  ZMLUSG(code);
  status = -1;
}
// Takes the position by value, so looking ahead does not move the caller's cursor.
bool atEnd(int32_t pos) {
  std::string t;
  return word(pos, t) == 1;
}
// Static because ZMLGT1 and ZMLGT2 have no position argument: they go on from wherever the last
// read stopped.
int32_t& setcharPos() {
  static int32_t pos = 0;
  return pos;
}
// One &SETCHAR string, unquoted, into the field: 0, or -1 when missing, empty or longer than
// the 16 characters the reader keeps.
int32_t oneString(Text text, int32_t& length) {
  std::string tok;
  if (word(setcharPos(), tok) != 2) return -1;
  Chars<128> out;
  // n goes in as the room in out and comes back as the unquoted length, which the limits below are
  // checked against.
  int32_t n = 128, st = 0;
  FUNUNQ(Field::of(tok), static_cast<int32_t>(tok.size()), out, n, st);
  if (st != 0 || n <= 0 || n > 16) return -1;
  // Written only after the checks, so a refused string leaves the caller's field and length
  // untouched.
  Field::set(text, std::string_view(out.data(), static_cast<std::size_t>(n)));
  length = n;
  return 0;
}
// Entries are 14 characters wide, and the 1-based place of a word is also its class code:
// &FUNCTION is third, so 3. The order must agree with kSetcharNames and with the codes given to
// ZMLENV. &ALL, the tenth, is no class but stands for 3 to 9.
constexpr const char* kSetcharWords =
    "&STANDARD     &IBM          &FUNCTION     &EXPANSION    &REPETITION   &SUPPRESSION  "
    "&CONTINUATION &SEPARATOR    &SUBSTITUTION &ALL          ";
// Indexed by class code; the empty first entry is there because the codes start at 1.
const char* kSetcharNames[] = {"",           "&STANDARD",    "&IBM",       "&FUNCTION",     "&EXPANSION", "&REPETITION",
                               "&SUPPRESSION", "&CONTINUATION", "&SEPARATOR", "&SUBSTITUTION", "&ALL"};
// Sets one class from the line: 0, -1 for the usage, -2 after the "different" error.
int32_t setClass(int32_t code) {
  Chars<128> a, b;
  int32_t la = 0, lb = 0, st = 0;
  // Codes 3 to 5 are delimiter pairs with a begin and an end string; 6 to 9 have one string, and b
  // goes on with length 0.
  if (code <= 5) {
    ZMLGT2(a, la, b, lb, st);
    if (st == -2) {
      meschrC(kSetcharNames[code]);
      zmlmsgC(kZmlError, "Strings must be different for %1% option");
      // Kept apart from -1 so that ADSETC does not add the usage to an error already written.
      return -2;
    }
  } else {
    ZMLGT1(a, la, st);
  }
  if (st != 0) return -1;
  ZMLENV(code, a, la, b, lb);
  return 0;
}
}  // namespace

// The end string is read only when the begin string was good, so begin may already be filled when
// the status is -1.
void ZMLGT2(Text begin, int32_t& beginLength, Text end, int32_t& endLength, int32_t& status) {
  status = -1;
  if (oneString(begin, beginLength) != 0 || oneString(end, endLength) != 0) return;
  // Upper-cased copies are compared, so "x X" counts as equal while the caller's strings keep
  // their case.
  Chars<16> ub(Field::view(begin)), ue(Field::view(end));
  CHRCAS(ub);
  CHRCAS(ue);
  status = ub.view() == ue.view() ? -2 : 0;
}

void ZMLGT1(Text text, int32_t& length, int32_t& status) { status = oneString(text, length); }

// Classes are set one at a time as they are read, and nothing is undone on an error: when &ALL
// lacks its last string, codes 3 to 8 are set before the usage appears.
void ADSETC(int32_t& status) {
  auto& c = C();
  int32_t st = 0;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  if (st != 0) {
    status = st;
    return;
  }
  // Must come before the first read, as the cursor still stands where the previous &SETCHAR left
  // it.
  setcharPos() = c.ints.tokenPos;
  std::string tok;
  bool any = false;
  while (word(setcharPos(), tok) != 1) {
    int32_t k = keyword(tok, kSetcharWords, 10, 14);
    if (k <= 0) return usage(45, status);
    any = true;
    if (k == 1 || k == 2) {
      ZMLENV(k);
      continue;
    }
    if (k == 10) {
      // The strings are expected in code order: three pairs, then four single strings, ten in all.
      for (int32_t code = 3; code <= 9; ++code) {
        int32_t r = setClass(code);
        if (r == -2) {
          status = -1;
          return;
        }
        if (r != 0) return usage(45, status);
      }
      continue;
    }
    int32_t r = setClass(k);
    if (r == -2) {
      status = -1;
      return;
    }
    if (r != 0) return usage(45, status);
  }
  // A bare &SETCHAR never enters the loop and gets its usage here.
  if (!any) return usage(45, status);
  c.ints.changed = 1;
  status = 0;
}

void ADLSTC(int32_t& status) {
  if (!atEnd(C().ints.tokenPos)) return usage(49, status);
  ZMLENV(0);
  status = 0;
}

void ADFMT(int32_t& status) {
  int32_t pos = C().ints.tokenPos;
  std::string tok;
  if (word(pos, tok) == 1) return usage(51, status);
  // Cutting to ten characters also keeps stoll from throwing on overflow: 99999999999 becomes
  // 9999999999, which fits a long long and is then refused by the range check.
  std::string t = tok.substr(0, 10);
  // "(I10)": digits with an optional sign, blanks before them.
  std::size_t at = t[0] == '-' || t[0] == '+' ? 1 : 0;
  // The first test catches a lone sign, on which stoll would throw.
  if (at == t.size() || t.find_first_not_of("0123456789", at) != std::string::npos) return usage(51, status);
  // Ten digits can pass an integer: such a value is refused like any other bad number.
  long long v = std::stoll(t);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return usage(51, status);
  MESNDC(static_cast<int32_t>(v));
  status = 0;
}

void ADDFMT(int32_t& status) {
  auto& c = C();
  std::string l(c.text.line.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
  // tokenPos counts from 1, so position 7 is offset 6; the min keeps substr from throwing when the
  // position lies past the end.
  std::string f = l.substr(std::min<std::size_t>(static_cast<std::size_t>(std::max(c.ints.tokenPos, 1) - 1), l.size()));
  // For an all-blank text the search gives npos, which the min turns into the full size, so
  // everything is erased.
  f.erase(0, std::min(f.find_first_not_of(' '), f.size()));
  if (f.size() > 128) f.resize(128);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  if (f.empty()) return usage(57, status);
  int32_t st = 0;
  DTECHK(Field::of(f), st);
  switch (st) {
    case 0: {
      Chars<6> settings;
      // The settings are touched only after DTECHK accepted the text, so a refused format leaves
      // the present one in force.
      MESRDF(settings);
      DTEUPD(settings, Field::of(f));
      MESSDF(settings, st);
      c.ints.changed = 1;
      status = 0;
      return;
    }
    case -2: zmlmsgC(kZmlError, "Date format too long."); break;
    case -3: zmlmsgC(kZmlError, "Invalid Y,M,D order specifier"); break;
    case -4: zmlmsgC(kZmlError, "Invalid code for Military option"); break;
    default: status = st; return;
  }
  status = -1;
}

void ADSETCPG(int32_t& status) {
  auto& c = C();
  int32_t column = c.ints.tokenPos, st = 0;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  if (st != 0) {
    status = st;
    return;
  }
  std::string l(c.text.line.data(), static_cast<std::size_t>(std::clamp(c.ints.lineLength, 0, kZmlLine)));
  std::string after = l.substr(std::min<std::size_t>(static_cast<std::size_t>(std::max(column, 1) - 1), l.size()));
  after.erase(0, std::min(after.find_first_not_of(' '), after.size()));
  Chars<15> page(after);
  SETCPG(page);
  status = 0;
}

void ADTRAN(int32_t& status) {
  int32_t pos = C().ints.tokenPos;
  std::string tok, name, path;
  // Entries are 11 wide, which the last two fill completely. The same list serves the first word
  // and the switch after it, so &ON or &OFF in first place is found but falls to the usage.
  constexpr const char* kWords = "&GAV       &ZML       &ON        &OFF       &DOMAIN    &BINDDOMAIN&DROPDOMAIN";
  int32_t k = word(pos, tok) == 2 ? keyword(tok, kWords, 7, 11) : 0;
  switch (k) {
    case 1:
    case 2: {
      int32_t v = word(pos, tok) == 2 ? keyword(tok, kWords, 7, 11) : 0;
      if ((v != 3 && v != 4) || !atEnd(pos)) return usage(63, status);
      // The argument means "off": 1 for &OFF, 0 for &ON.
      int32_t off = v == 4 ? 1 : 0;
      if (k == 1) I18NGAV(off);
      else I18NZML(off);
      break;
    }
    case 5:
    case 7:
      word(pos, name, 32);
      if (!atEnd(pos)) return usage(63, status);
      if (k == 5) I18NSET(2, Field::of(lower(name)));
      else I18NDROP(2, Field::of(lower(name)));
      break;
    case 6: {
      word(pos, name, 32);
      word(pos, path, 128);
      if (!atEnd(pos)) return usage(63, status);
      // The domain's directory is the user's: only its own component is lower-cased, and
      // a directory that exists only as typed keeps that.
      std::string full = gvLowerNameOrTyped(gvExpandName(path, path.empty() ? -8 : 0));
      I18NBIND(2, Field::of(lower(name)), Field::of(full));
      break;
    }
    default: return usage(63, status);
  }
  status = 0;
}

void ADTEST(int32_t& status) {
  auto& i = C().ints;
  int32_t pos = i.tokenPos;
  std::string tok;
  int32_t k = word(pos, tok) == 2 ? keyword(tok, "&ON &OFF", 2, 4) : 0;
  if (k <= 0 || !atEnd(pos)) return usage(4, status);
  int32_t on = k == 1 ? 1 : 0;
  // Only a real switch raises the changed flag; repeating the present mode leaves it alone.
  if (i.testOn != on) {
    i.testOn = on;
    i.changed = 1;
  }
  status = 0;
}

// LINTRP: line reading with continuation lines and the split of a line into typed tokens.
// A token ends at a blank or a comma; a blank followed by a comma counts as one separator, so
// only a comma where a token should begin gives an empty field.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gavlib/lintrp/lntstate.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"

namespace lintrp_detail {

// The state is built on the first call and stays at one address, so references to it remain valid
// when lntReset assigns a new LntState over it.
LntState& lnt() {
  static LntState s;
  return s;
}

// A NUL counts as padding here but a tab does not, so a line holding just a tab has length 1.
int32_t lastNonBlank(const char* s, int32_t n) {
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return n;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }

void readOne(bool fromChannel, Text dst, int32_t& status) {
  LntState& L = lnt();
  if (fromChannel && L.cmdOpen) {
    LNTRDL(dst, status);
  } else if (L.reader) {
    L.reader(dst, status);
  } else if (fromChannel && L.active == 2) {
    RDLINE2(dst, status);
  } else {
    RDLINE(dst, status);
  }
}
}  // namespace

bool readLine(bool fromChannel) {
  LntState& L = lnt();
  L.given = false;
  L.line.fill(' ');
  L.length = 0;
  int32_t offset = 0;  // where the next read goes (0-based)
  for (;;) {
    int32_t room = kLineMax - offset;
    if (room <= 0) break;
    int32_t status = 0;
    readOne(fromChannel, Text(L.line.data() + offset, static_cast<std::size_t>(room)), status);
    // A failure on a continuation line also discards the parts already joined; pos 0 makes the
    // next LINTRP call read again, unless lntSetLine supplies a line first.
    if (status != 0) {
      L.pos = 0;
      L.length = 0;
      L.eol = true;
      return false;
    }
    L.eol = false;
    L.length = lastNonBlank(L.line.data(), kLineMax);
    // The carriage return has to go before the backslash test, or a continuation mark in front of
    // it would not be the last character.
    if (L.length > 0 && L.line[L.length - 1] == '\r') {
      L.line[L.length - 1] = ' ';
      L.length = lastNonBlank(L.line.data(), L.length - 1);
    }
    // Without this test, "A\\" followed by a blank line would take its first backslash, left from
    // the earlier read, for a new continuation mark.
    bool added = L.length > offset;
    if (!added || L.line[L.length - 1] != '\\') break;
    // Continuation: the next line goes where the backslash stood.
    L.line[L.length - 1] = ' ';
    // For "AB\" the length is 3 and the offset 2, so a following "CD" gives "ABCD"; blanks before
    // the backslash are kept.
    offset = L.length - 1;
    L.length = lastNonBlank(L.line.data(), offset);
    PRMSTR(Field::of("/&"));
  }
  L.pos = 1;
  L.tokenStart = 0;
  return true;
}

void classifyWord(Text text, int32_t taken, int32_t full, bool dintrp, int32_t& kind,
                  int32_t& ivalue, double& dvalue) {
  if (taken == 1 && text[0] == '#') {
    kind = kTokHash;
    return;
  }
  char first = taken > 0 ? text[0] : ' ';
  if ((first >= '0' && first <= '9') || first == '.' || first == '-') {
    std::size_t n = std::min<std::size_t>(48, text.size());
    CText digits(text.data(), n);
    double v = 0;
    int32_t st = 0;
    DECSTR(digits, v, st);
    if (st != 0) {
      kind = kTokUnknown;
      return;
    }
    bool point = std::find(digits.begin(), digits.end(), '.') != digits.end();
    kind = point ? kTokReal : kTokInteger;
    dvalue = v;
    // The range test guards the cast, which is undefined for values outside int32_t. 3000000000
    // stays kTokInteger with ivalue 0, and the number is found in dvalue alone.
    bool fits = dintrp ? (v >= -2147483648.0 && v < 2147483647.0)
                       : (v >= -2147483648.0 && v <= 2147483647.0);
    ivalue = fits ? static_cast<int32_t>(std::trunc(v)) : 0;
    return;
  }
  Chars<16> word;
  std::size_t n = std::min<std::size_t>({16, static_cast<std::size_t>(taken), text.size()});
  word.set(std::string_view(text.data(), n));
  CHRFCS(word);
  int32_t code = 0, st = 0;
  FNDVOC(word, full, code, st);
  // A keyword's own code becomes the token kind.
  kind = st == 0 ? code : st == -2 ? kTokAmbiguous : kTokUnknown;
}

}  // namespace lintrp_detail

using namespace lintrp_detail;

void LINTRP(int32_t mode, int32_t& kind, Text text, int32_t& length, int32_t& ivalue,
            double& dvalue) {
  LntState& L = lnt();
  Field::blank(text);
  length = 0;
  ivalue = 0;
  dvalue = 0;
  AQUOTE(' ', 0);

  bool given = L.given;
  L.given = false;
  // The last digit of the mode chooses the line: 1 and 11 go on with the current one, others read
  // a new one. A line from lntSetLine is used in either case.
  if (!given && (std::abs(mode) % 10 != 1 || L.pos == 0)) {
    if (!readLine(true)) {
      kind = kTokReadFailed;
      return;
    }
  }
  const char* s = L.line.data();
  int32_t i = L.pos - 1;  // 0-based scan index
  while (i < L.length && isBlank(s[i])) ++i;
  // A used-up line (pos 1025) ends here without a read; clearing pos lets the following request
  // fetch a new line.
  if (i >= L.length) {
    kind = kTokEndOfLine;
    L.pos = 0;
    L.eol = true;
    return;
  }
  L.tokenStart = i + 1;
  auto take = [&](char c) {
    // Characters beyond the field are dropped but still scanned, so an overlong word cannot spill
    // into the next token.
    if (static_cast<std::size_t>(length) < text.size()) text[length++] = c;
  };
  auto skipBlanksAndComma = [&]() {
    while (i < L.length && isBlank(s[i])) ++i;
    if (i < L.length && s[i] == ',') ++i;
  };

  if (AQUOTE(s[i], 1) == 2) {
    ++i;
    for (; i < L.length; ++i) {
      int32_t a = AQUOTE(s[i], 2);
      if (a == 0) break;  // the quoted text ended before this character
      if (a == 1) take(s[i]);
    }
    if (AQUOTE(' ', 9) != 0) {
      kind = kTokUnknown;
    } else {
      kind = kTokQuoted;
      skipBlanksAndComma();
    }
    L.pos = i + 1;
    return;
  }
  if (s[i] == ',') {
    kind = kTokEmpty;
    // The scan resumes behind the comma: for ",5" pos becomes 2 and the next token is 5.
    L.pos = i + 2;
    return;
  }
  while (i < L.length && !isBlank(s[i]) && s[i] != ',') take(s[i++]);
  if (i < L.length && s[i] == ',') {
    ++i;
  } else if (i < L.length) {
    int32_t afterBlank = i + 1;
    skipBlanksAndComma();
    // In "A ," the comma is last, so the scan steps back to it and the next call answers
    // kTokEmpty; "A," answers end of line.
    if (i >= L.length) i = afterBlank;
  }
  L.pos = i + 1;
  int32_t full = (mode >= 10 && mode <= 19) ? 0 : 1;
  classifyWord(text, length, full, false, kind, ivalue, dvalue);
}

bool lntEndOfLine() { return lnt().eol; }
void lntClearEndOfLine() { lnt().eol = false; }
void lntSetLineReader(LineReader reader) { lnt().reader = reader; }
LineReader lntLineReader() { return lnt().reader; }

void lntReset() {
  LntState& L = lnt();
  // LNTCLS must run while cmdOpen and cmdUnit still hold the channel's values, which the
  // assignment below wipes.
  if (L.cmdOpen && L.cmdUnit != 0) LNTCLS();
  L = LntState();
}
GAV_REGISTER_RESET("line interpreter", lntReset);

// Text beyond 1024 characters is cut, and a trailing backslash stays ordinary text because
// readLine is bypassed.
void lntSetLine(CText text) {
  LntState& L = lnt();
  L.line.fill(' ');
  std::size_t n = std::min<std::size_t>(text.size(), kLineMax);
  std::copy_n(text.begin(), n, L.line.begin());
  L.length = lastNonBlank(L.line.data(), kLineMax);
  L.pos = 1;
  L.tokenStart = 0;
  L.eol = false;
  L.given = true;
}

void lntCurrentLine(Text text) {
  LntState& L = lnt();
  Field::set(text, std::string_view(L.line.data(), static_cast<std::size_t>(L.length)));
}

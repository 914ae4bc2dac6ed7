// The token parsers over one shared token (prscmn). Each value parser takes the pending token
// or a new one from LINTRP; a read failure returns -10001 at once, so a caller that prompts
// again on -1 cannot loop for ever on a closed input.
#include "gavlib/append/parsers.h"

#include <array>
#include <cctype>
#include <cmath>

#include "gavlib/lintrp/lintrp.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"

namespace {
// Each parser works on one stored token. LINTRP fills it, a parser checks its kind and copies the
// value out through the reference arguments. The pending flag decides whether the next call reads
// at all: peeks and PRSBAK set it, consuming parsers and PRSCLK clear it. A command can therefore
// peek to choose a branch and then let the matching parser take the same token with mode 1, while
// mode 0 drops what was peeked and starts a new line.
struct PrsState {
  int32_t kind = 0;
  std::array<char, 1024> text;
  int32_t length = 0;
  int32_t ivalue = 0;
  double dvalue = 0;
  bool pending = false;
  PrsState() { text.fill(' '); }
};
PrsState& prs() {
  static PrsState s;
  return s;
}

// A view of the whole buffer, not a copy: LINTRP and LINRST write through it straight into the
// shared token.
Text tokenText() { return Text(prs().text.data(), prs().text.size()); }

void next(int32_t mode) {
  PrsState& p = prs();
  LINTRP(mode, p.kind, tokenText(), p.length, p.ivalue, p.dvalue);
}

// Values for %1% must be queued with MESCHR before this call, as PRSTOK does.
void message(const char* routine, const char* text) {
  MESRTN(Field::of(routine));
  NONFTL(Field::of(text));
}

// Steps 1 to 4 of the value parsers: take a token, apply the default of modes 2 and 3.
// False on a read failure (status set).
bool takeValue(int32_t mode, bool clearOnMode2, int32_t defaultKind, int32_t& status) {
  PrsState& p = prs();
  // PRSRL passes false for clearOnMode2, so in mode 2 it still takes a peeked token where the
  // other value parsers drop it.
  if (mode == 0 || (clearOnMode2 && mode == 2)) p.pending = false;
  bool withDefault = mode == 2 || mode == 3;
  // Modes 2 and 3 become 0 and 1 here; the default is applied below, after the read.
  if (!p.pending) next(withDefault ? mode - 2 : mode);
  // Only an empty field gets the default. An end of line keeps its kind, so the caller still
  // reports a missing value.
  if (withDefault && p.kind == kTokEmpty) {
    p.kind = defaultKind;
    p.ivalue = 0;
    p.dvalue = 0;
    p.text.fill(' ');
    p.length = defaultKind == kTokQuoted ? 1 : 0;
  }
  if (p.kind == kTokReadFailed) {
    status = kPrsReadFailed;
    return false;
  }
  p.pending = false;
  return true;
}
}  // namespace

void PRSINT(int32_t mode, int32_t& value, int32_t& status) {
  if (!takeValue(mode, true, kTokInteger, status)) return;
  PrsState& p = prs();
  if (p.kind == kTokInteger) {
    // The test uses dvalue because ivalue has only 32 bits. 2147483648 is refused and value keeps
    // what the caller had in it.
    if (p.dvalue < -2147483648.0 || p.dvalue > 2147483647.0) {
      message("PRSINT", "Integer overflow.");
      status = -1;
      return;
    }
    value = p.ivalue;
    status = 0;
  } else if (p.kind == kTokReal) {
    message("PRSINT", "Integer value expected -- truncating");
    value = p.ivalue;
    status = 0;
  } else {
    message("PRSINT", "Integer value expected.");
    status = -1;
  }
}

void PRSSTR(int32_t mode, Text text, int32_t& length, int32_t& status) {
  if (!takeValue(mode, true, kTokQuoted, status)) return;
  PrsState& p = prs();
  // A quoted empty string has another kind, so '' passes with length 0 and status 0.
  if (p.kind == kTokEndOfLine || p.kind == kTokEmpty) {
    message("PRSSTR", "Character string expected.");
    Field::blank(text);
    length = 0;
    status = -1;
    return;
  }
  Field::set(text, std::string_view(p.text.data(), static_cast<std::size_t>(p.length)));
  // The length never exceeds the field: LayerOne read into seven characters gives LayerOn and 7.
  length = std::min<int32_t>(p.length, static_cast<int32_t>(text.size()));
  status = 0;
}

void PRSDBL(int32_t mode, double& value, int32_t& status) {
  if (!takeValue(mode, true, kTokReal, status)) return;
  PrsState& p = prs();
  if (p.kind == kTokInteger || p.kind == kTokReal) {
    value = p.dvalue;
    status = 0;
  } else {
    message("PRSDBL", "Real value expected.");
    status = -1;
  }
}

void PRSRL(int32_t mode, float& value, int32_t& status) {
  if (!takeValue(mode, false, kTokReal, status)) return;
  PrsState& p = prs();
  if (p.kind == kTokInteger || p.kind == kTokReal) {
    value = static_cast<float>(p.dvalue);
    status = 0;
  } else {
    message("PRSRL", "Real value expected.");
    status = -1;
  }
}

void PRSTOK(int32_t mode, int32_t& kind, int32_t& status) {
  PrsState& p = prs();
  if (mode == 0) p.pending = false;
  if (!p.pending) next(mode);
  if (p.kind == kTokReadFailed) {
    kind = kTokReadFailed;
    status = kPrsReadFailed;
    return;
  }
  // The token counts as consumed even if it is refused below, so asking again does not meet the
  // same number.
  p.pending = false;
  if (p.kind == kTokInteger || p.kind == kTokReal) {
    message("PRSTOK", "Literal token expected.");
    kind = 0;
    status = -1;
    return;
  }
  // An ambiguous word answers like an unknown one, kind 0 and status 0; only the message tells
  // them apart.
  if (p.kind == kTokAmbiguous) {
    MESCHR(CText(p.text.data(), static_cast<std::size_t>(p.length)));
    message("PRSTOK", "%1% is ambiguous");
    kind = 0;
    status = 0;
    return;
  }
  kind = p.kind;
  status = 0;
}

void PRSPEK(int32_t mode, int32_t& kind, int32_t& status) {
  PrsState& p = prs();
  if (mode == 0) {
    p.pending = false;
    // Without this the test below would answer for the old line and the new one would not be read.
    lntClearEndOfLine();
  }
  if (lntEndOfLine()) {
    // The stored token must answer what was peeked when a parser takes it.
    if (p.kind != kTokEndOfLine && p.kind != kTokReadFailed) {
      p.kind = kTokEndOfLine;
      p.text.fill(' ');
      p.length = 0;
      p.ivalue = 0;
      p.dvalue = 0;
    }
    kind = kTokEndOfLine;
    p.pending = true;
    status = 0;
    return;
  }
  if (!p.pending) next(mode);
  if (p.kind == kTokReadFailed) {
    kind = kTokReadFailed;
    status = kPrsReadFailed;
    return;
  }
  kind = p.kind;
  p.pending = true;
  status = 0;
}

void PRSLOK(int32_t mode, int32_t& kind, int32_t& status) {
  PRSPEK(mode, kind, status);
  status = 0;
  if (kind != kTokUnknown) return;
  PrsState& p = prs();
  // The buffer is padded with blanks, so the two-character token x: matches "X: " but x:5 does
  // not.
  std::string head(p.text.data(), 3);
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* tag : {"X: ", "P: ", "A: ", "R: ", "L: "}) {
    if (head == tag) {
      kind = 1006;
      return;
    }
  }
  CText tok(p.text.data(), static_cast<std::size_t>(p.length));
  double v = 0;
  int32_t st = 0;
  // Only the answer becomes 1004 or 1005. The stored kind stays unknown, so a PRSTOK that follows
  // still gives 0.
  CHRSDI(tok, p.length, v, st);
  if (st == 0) {
    kind = 1004;
    return;
  }
  CHRSAN(tok, p.length, 1, 0, v, st);
  if (st == 0) kind = 1005;
}

void PRSLK2(int32_t mode, int32_t& kind, Text text, int32_t& length, int32_t& status) {
  PRSPEK(mode, kind, status);
  status = 0;
  PrsState& p = prs();
  if (kind == kTokEndOfLine || kind == kTokReadFailed || kind == kTokEmpty) {
    Field::blank(text);
    length = 0;
    return;
  }
  Field::set(text, std::string_view(p.text.data(), static_cast<std::size_t>(p.length)));
  length = std::min<int32_t>(p.length, static_cast<int32_t>(text.size()));
}

void PRSRST(int32_t mode, Text text, const int32_t& /*maxlen*/, int32_t& length,
            int32_t& status) {
  PrsState& p = prs();
  if (mode == 0) p.pending = false;
  // Mode 2 makes LINRST begin with the peeked token instead of after it.
  int32_t m = (p.pending && mode == 1) ? 2 : mode;
  int32_t st = 0;
  LINRST(m, tokenText(), p.length, st);
  p.pending = false;
  if (st == 1) {
    message("PRSRST", "End of line encountered.");
    Field::blank(text);
    length = 0;
    status = -1;
    return;
  }
  // The line is used up, so a PRSBAK after this offers an end of line.
  p.kind = kTokEndOfLine;
  Field::set(text, std::string_view(p.text.data(), static_cast<std::size_t>(p.length)));
  length = std::min<int32_t>(p.length, static_cast<int32_t>(text.size()));
  status = 0;
}

// Only the flag changes. The token itself stays stored, which is what lets PRSBAK offer it again.
void PRSCLK() { prs().pending = false; }
void PRSBAK() { prs().pending = true; }

void prsReset() { prs() = PrsState(); }
GAV_REGISTER_RESET("prscmn", prsReset);

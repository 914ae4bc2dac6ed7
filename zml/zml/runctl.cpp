// Run control call-backs that start and end the interpreter and manage its prompt. The line
// entries themselves (RDLINE, the prompt and program-name entries of the base library) are
// connected when the read-execute loop is.
#include "zml/zml/runctl.h"

#include <string>

#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/ttread.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/watch.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/callset.h"
#include "zml/zml/hooks.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/specials.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/tracing.h"
#include "zml/zml/zmlmsg.h"

// Start-up, shutdown, prompt and special-character calls here share the records behind zmlcmn()
// and srcrec() and one static request block. ZMLINI sets up stacks, strings, symbols and sources
// before it stores the defaults, and ZMLQT2 releases them again. A prompt is built afresh by
// ZMLDPR from the current flags, and ZMLTST shows it ahead of its own line. ZMLTTD notes the
// source depth it reached so that ZMLTTX can tell whether the terminal is still on top. The FLT
// routines copy values into or out of the block, so a put simply replaces what an earlier put
// left.
FaultBlock& fltstk() {
  static FaultBlock f;
  return f;
}
int32_t& zmlOwnTtyPushed() {
  static int32_t f = 0;
  return f;
}
namespace {
void fltReset() {
  fltstk().reset();
  zmlOwnTtyPushed() = 0;
}
}  // namespace
GAV_REGISTER_RESET("fltstk", fltReset);

// A get reports status 0 whatever was stored with the text: put "PIZZA" with status 3, and the get
// returns "PIZZA" with 0. The stored status shares one field with FLTPNT and FLTNUM, and comes
// back out through FLTPNT. Values of op other than 1 store.
void FLTTXT(const int32_t& op, Text text, int32_t& status) {
  auto& f = fltstk();
  if (op == 1) {
    Field::set(text, f.text.view());
    status = 0;
  } else {
    f.text.set(Field::view(text));
    f.status = status;
  }
}

// The status returned by a get is the last one stored by any of the three put operations, not
// necessarily the one that came with these coordinates.
void FLTPNT(const int32_t& op, int32_t& system, int32_t& source, double& x, double& y,
            int32_t& key, int32_t& status) {
  auto& f = fltstk();
  if (op == 1) {
    system = f.system;
    source = f.source;
    x = f.x;
    y = f.y;
    key = f.key;
    status = f.status;
  } else {
    f.system = system;
    f.source = source;
    f.x = x;
    f.y = y;
    f.key = key;
    f.status = status;
  }
}

void FLTNUM(const int32_t& op, int32_t& number, int32_t& status) {
  auto& f = fltstk();
  if (op == 1) {
    number = f.number;
    status = 0;
  } else {
    f.number = number;
    f.status = status;
  }
}

void ZMLENV(const int32_t& code, CText text1, const int32_t& len1, CText text2,
            const int32_t& len2) {
  static const char* kStandard[10] = {"[", "]", "{!", "!}", "(!", "!)", "~", "~", ";", "%"};
  static const char* kAlternative[10] = {"(+", "+)", "{!", "!}", "(!", "!)", "~", "~", ";", "%"};
  auto& c = zmlcmn();
  // Keeps at most 16 characters, and takes the length from the cut view so that text and length
  // agree. The change call comes last, when both are already stored.
  auto set = [&](std::size_t k, std::string_view v) {
    v = v.substr(0, 16);
    c.text.special[k].set(v);
    c.ints.specialLength[k] = static_cast<int32_t>(v.size());
    zmlSpecialsChanged();
  };
  // A negative length counts as 0 and one beyond the field is cut to its size, so "<<" with length
  // 5 still gives two characters.
  auto text = [](CText t, int32_t n) {
    return std::string_view(t.data(), std::min(t.size(), static_cast<std::size_t>(std::max(n, 0))));
  };
  // Goes by the stored length rather than by trimming, and the clamp keeps a bad length from
  // reading past 16 characters.
  auto shown = [&](std::size_t k) {
    return std::string(c.text.special[k].c.data(), static_cast<std::size_t>(std::clamp(c.ints.specialLength[k], 0, 16)));
  };
  switch (code) {
    case 0: {
      static const char* kPairs[3] = {"Function delimiters    %1% %2%", "Inline expansion       %1% %2%",
                                      "Command repetition     %1% %2%"};
      static const char* kSingles[4] = {"ZML suppression        %1%", "Line continuation      %1%",
                                        "Line separation        %1%", "Variable substitution  %1%"};
      // Pairs occupy entries 0-1, 2-3 and 4-5, and the single characters follow from 6. The two
      // meschrC calls must keep their order, as they fill %1% and %2% in turn.
      for (std::size_t k = 0; k < 3; ++k) {
        meschrC(shown(2 * k).c_str());
        meschrC(shown(2 * k + 1).c_str());
        informC(kPairs[k]);
      }
      for (std::size_t k = 0; k < 4; ++k) {
        meschrC(shown(6 + k).c_str());
        informC(kSingles[k]);
      }
      return;
    }
    case 1:
    case 2:
      for (std::size_t k = 0; k < 10; ++k) set(k, code == 1 ? kStandard[k] : kAlternative[k]);
      // The two sets differ in entries 0 and 1 only, and the flag records that the square brackets
      // are in use.
      c.ints.bracket = code == 1 ? 1 : 0;
      return;
    case 3:
      set(0, text(text1, len1));
      set(1, text(text2, len2));
      // One square bracket on either side is enough: "[" with ">>" gives 1, "<<" with ">>" gives
      // 0.
      c.ints.bracket = (shown(0) == "[" || shown(0) == "]" || shown(1) == "[" || shown(1) == "]") ? 1 : 0;
      return;
    case 4:
    case 5:
      set(code == 4 ? 2 : 4, text(text1, len1));
      set(code == 4 ? 3 : 5, text(text2, len2));
      return;
    // For these codes the code itself is the table index, so the table order must not change.
    case 6:
    case 7:
    case 8:
    case 9:
      set(static_cast<std::size_t>(code), text(text1, len1));
      return;
    default:
      zmlmsgC(kZmlFatal, "Invalid CODE (ZMLENV)");
  }
}

// Suits codes 0 to 2, which ignore the texts. Code 3 through this form would set both function
// delimiters to empty.
void ZMLENV(const int32_t& code) {
  int32_t zero = 0;
  ZMLENV(code, Field::of(""), zero, Field::of(""), zero);
}

void ZMLINI() {
  auto& c = zmlcmn();
  c.prompt.initialised = 1;
  // An interpreter started without ZMLREG (tests, benchmarks) reaches the display layers too.
  zmlRegisterLayerCalls();
  zmlTimerStart();
  MEMINI();
  STKINI();
  strini();
  symini();
  SRCINI();
  int32_t off = -100;
  ZMLDBG(off);
  auto& i = c.ints;
  i.echoMode = 1;
  i.messagesOff = 0;
  i.fileCache = 1;
  i.watchOn = i.watchCoordinates = i.watchCommands = 0;
  i.watchMessages = 1;
  i.ptOn = i.ptStatsPending = i.abbreviations = i.fullscreen = 0;
  i.pendingLine = i.dataDepth = i.terminalTypeSet = i.promptPushed = i.testOn = 0;
  i.routineCall = i.qgtool = i.changed = i.randomSeed = 0;
  i.argsPending = i.runArgLength = 0;
  c.text.runArgs.set("");
  i.repetitionInsert = i.rawLine = i.blockKind = 0;
  auto& f = fltstk();
  f.fault = 0;
  STKNEW(f.control);
  c.prompt.ttyPushEnabled = 0;
  c.prompt.ttyPushDepth = 0;
  SMGINI();
  int32_t standard = 1;
  // Replaces all ten special characters, so a set chosen before a restart does not survive it.
  ZMLENV(standard);
  zmltimer().suspend = 0;
}

void ZMLQT2(const int32_t& closeWatch) {
  SRCSTP();
  // Sources go before the string pool, because an open file source holds a pool string in filstr.
  SRCQIT();
  symfre();
  strfre();
  STKQIT();
  if (closeWatch == 1 && gvWatchActive()) {
    int32_t st = 0;
    MESWAT(1, Field::of(""), st);
  }
  SMGEND();
}

void ZMLDPR() {
  auto& c = zmlcmn();
  std::string text;
  // A pending request shows the statistics once even with ptOn at 0; the flag is cleared further
  // down.
  if (c.ints.ptOn || c.ints.ptStatsPending) {
    Chars<128> stats;
    int32_t len = 0;
    ZMLPTS(stats, len);
    text = std::string(stats.data(), static_cast<std::size_t>(len)) + " ";
  }
  // Data mode wins: with both dataDepth and testOn set, only "(&DATA) " appears.
  if (c.ints.dataDepth != 0) text += "(&DATA) ";
  else if (c.ints.testOn) text += "(&TEST) ";
  // Uses promptLength, so blanks at the end of a prompt that the length covers are kept.
  text += std::string(c.prompt.prompt.data(), static_cast<std::size_t>(std::clamp(c.prompt.promptLength, 0, 128)));
  if (!c.ints.promptPushed) text += ": ";
  c.ints.ptStatsPending = 0;
  // Shown before the next terminal read only; it does not become the command's prompt.
  PRMZML(Field::of(text), static_cast<int32_t>(text.size()));
}

// The incoming length is not read; it only returns the trimmed size, 3 for "END   ".
void ZMLEOF(CText text, int32_t& length) {
  auto& p = zmlcmn().prompt;
  p.eofText.set(Field::view(text));
  p.eofLength = static_cast<int32_t>(p.eofText.len());
  length = p.eofLength;
}

void ZMLTTD() {
  auto& p = zmlcmn().prompt;
  if (!p.ttyPushEnabled) return;
  SRCTTY();
  zmlTrace(kTrGen, kZmlTrace, "pushing TTY (ZMLTTD)");
  // Taken after SRCTTY, so it is the depth of the pushed terminal itself: a push from depth 1
  // stores 2.
  p.ttyPushDepth = srcrec().i.srcdep;
}

void ZMLTTX() {
  auto& p = zmlcmn().prompt;
  if (!p.ttyPushEnabled) return;
  // The switch goes off whether or not a pop follows, so a second call does nothing until it is
  // set again.
  p.ttyPushEnabled = 0;
  // Both tests are needed: if another source has been pushed on top, SRCRTN would end that one
  // instead of the terminal.
  if (srcrec().i.srcdep == p.ttyPushDepth && srcrec().i.filtyp == 1) {
    SRCRTN();
    zmlTrace(kTrGen, kZmlTrace, "popping TTY (ZMLTTX)");
    p.ttyPushDepth = 0;
  } else {
    zmlTrace(kTrGen, kZmlTrace, "not popping TTY (ZMLTTX)");
  }
}

void ZMLCHK() { zmlOwnTtyPushed() = (srcrec().i.qmenu || srcrec().i.qalpha) ? 1 : 0; }

void ZMLNTT() { SRCNTT(); }

void ZMLLIN(CText text, int32_t& length) {
  // The cache has to be the current source before the line is written. A full cache is reported as
  // a message, with no status for the caller.
  SRCCSH();
  int32_t st = 0;
  SRCWRC(text, length, st);
  if (st != 0) zmlmsgC(kZmlError, "Command cache full");
}

void ZMLCHR(const int32_t& number, Text field, int32_t& length) {
  const auto& c = zmlcmn();
  std::string v;
  switch (number) {
    case 5001: v = c.text.special[7].str(); break;
    case 5002: v = srcrec().t.filnam.str(); break;
    case 5003: v = c.prompt.prompt.str(); break;
    case 5004: v = c.text.watchFile.str(); break;
    case 5005: {
      auto dirs = srcPathDirs(1);
      v = dirs.empty() ? " " : dirs.front();
      break;
    }
    case 5006: v = c.prompt.eofText.str(); break;
    case 5007: v = c.text.special[0].str(); break;
    case 5008: v = c.text.special[1].str(); break;
    case 5009: v = c.ints.terminalTypeSet ? "1" : "0"; break;
    default: zmlmsgC(kZmlFatal, "Invalid VARNUM (ZMLCHR)");
  }
  Field::set(field, v);
  // Measured on the trimmed field, so a blank value, such as the one for an empty directory list,
  // gives length 0.
  length = static_cast<int32_t>(Field::len(field));
}

void ZMLTST(CText text, const int32_t& length) {
  if (zmlcmn().ints.echoMode != 1 || srcrec().i.filenc) return;
  ZMLDPR();
  // Limits the length to the text, then trims: "arcs  " with length 6 gives 4. An empty line is
  // shown as one blank.
  std::size_t n = Field::len(text.first(std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)))));
  meschrC(n == 0 ? " " : std::string(text.data(), n).c_str());
  informC("%1%");
}

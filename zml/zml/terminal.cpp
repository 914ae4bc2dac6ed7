// Raw line input of the current source: the terminal with its history, ZML and watch files,
// the command cache. Terminal lines are recorded in the watch file and every delivered line
// has its quoted strings parked before the statement reader sees it.
#include <string>

#include "platform/gvbase/iacport.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/messwitch.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/ttread.h"
#include "platform/gvbase/units.h"
#include "platform/gvbase/watch.h"
#include "zml/encsys/encsys.h"
#include "zml/menusy/menusy.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/iaclink.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/threads.h"
#include "zml/zml/zmlmsg.h"

namespace {
struct Pending {
  Chars<kZmlLine> text;
  bool pending = false;
  bool lastWasIac = false;
  bool atEnd = false;       // the terminal's end was met and its text delivered
  bool readFailed = false;  // met again: the line entry reports a failed read
};
Pending& pend() {
  static Pending p;
  return p;
}
void pendingReset() { pend() = Pending(); }

void setLine(Text line, int32_t& length, std::string_view text) {
  Field::set(line, text);
  length = static_cast<int32_t>(Field::len(line));
}
int32_t endPath(Text line, int32_t& length) {
  setLine(line, length, "&RETURN");
  return 1;
}
int32_t lostPath(Text line, int32_t& length) {
  zmlmsgC(kZmlError, "Input source lost, executing &STOP directive");
  SRCSTP();
  MESSET(0);
  return endPath(line, length);
}
void finish(Text line, int32_t& length) { srcLineRead(line, length, true); }
// A pick of the display menu that is the current source (of any thread in focus when there
// are several); false when the menu cannot give one even after it was set up again.
bool menuPick(Text line, int32_t& length) {
  auto& s = srcrec();
  auto& r = s.i;
  MESFSH();
  bool messagesOn = zmlcmn().ints.messagesOff == 0;
  int32_t watch = gvWatchActive() ? 1 : 0;
  if (!messagesOn) MESONF(1, 1, watch);
  bool closed = false, rebuilt = false;
  int32_t picked = 0, st = 0;
  for (;;) {
    // A wait that answers nothing (no windows for this menu) counts as failed.
    picked = 0;
    st = -1;
    Field::blank(line);
    length = 0;
    auto& t = thrtab();
    if (t.nxtuid == 2 || r.filtyp == 24) {
      int32_t one = 1;
      SMGMNG(one, &r.menuid, picked, line, length, st);
    } else {
      thrfca();
      SMGMNG(t.nfocus, t.foclst.data(), picked, line, length, st);
    }
    if (st == -99) {
      closed = true;
      st = 0;
    }
    if (st == 0) break;
    if (rebuilt) break;
    rebuilt = true;
    // The menu opens again at its own place and under its own title, not under those a window
    // shown since (a question form) left as the next window's.
    SMGMNA(s.m.posary.data(), s.m.sizary.data(), s.m.stripe);
    int32_t kind = r.filtyp - 20, zero = 0, rs = 0;
    SMGMNI(r.menuid, s.t.filnam, Field::of(currentThreadName()), kind, zero, zero, rs);
    if (rs != 0) break;
  }
  if (!messagesOn) {
    MESONF(0, 0, watch);
    MESOFF(1);
  }
  if (st != 0) return false;
  auto& p = pend();
  if (p.pending) setLine(line, length, p.text.view());
  if (picked != 0 && picked != r.menuid) thrmen(picked);
  if (closed) {
    std::string_view pin = s.m.pinact.view();
    setLine(line, length, pin.empty() ? std::string("&RETURN") : "&RETURN; " + std::string(pin));
  }
  return true;
}
}  // namespace
GAV_REGISTER_RESET("terminal pending input", pendingReset);

namespace {
// srcLineRead once something is to be done: a request, a terminal or menu line, or quotes.
bool lineReadSteps(Text line, int32_t& length, bool quotes) {
  auto& p = pend();
  bool taken = false;
  if (p.pending) {
    // A request runs in a thread of its own; the next terminal read shows no prompt.
    if (zmltrc()(kTrIac)) zmlmsgC(kZmlTrace, "iac: iac command received");
    p.pending = false;
    iac_thriac();
    p.lastWasIac = true;
    taken = true;
  }
  const auto& r = srcrec().i;
  const auto& z = zmlcmn().ints;
  // Only terminal and menu lines are recorded: a file's line is not looked at.
  if ((r.qmenu || r.qalpha || r.filtyp == 1) && gvWatchActive() && !z.watchCommands && !r.filenc) {
    std::string l(line.data(), static_cast<std::size_t>(length));
    if (r.qmenu || r.qalpha) ECHLIN(Field::of(l.empty() ? "|>><<|" : "|>> " + l + " <<|"), 0);
    else if (r.filtyp == 1) ECHLIN(Field::of(l.empty() ? "|><|" : "|> " + l + " <|"), 0);
  }
  int32_t st = 0;
  if (quotes) ZMLCRV(line, length, 1, st);
  return taken;
}
}  // namespace

bool srcLineRead(Text line, int32_t& length, bool quotes) {
  auto& p = pend();
  p.lastWasIac = false;
  const auto& r = srcrec().i;
  // A file line without quotes and without a request waiting needs nothing more.
  if (!p.pending && !quotes && !r.qmenu && !r.qalpha && r.filtyp != 1) return false;
  return lineReadSteps(line, length, quotes);
}

bool srcFileRecordQuiet() {
  auto& p = pend();
  if (p.pending) return false;
  p.lastWasIac = false;
  return true;
}

bool srcTerminalAtEndAgain() { return pend().readFailed; }

bool srcTerminalReadFailed() {
  bool f = pend().readFailed;
  pend().readFailed = false;
  return f;
}

void SRCBUF(CText text) {
  pend().text.set(Field::view(text));
  pend().pending = true;
}

void SRCRDL(Text line, int32_t& length, int32_t& status) {
  status = 0;
  auto& s = srcrec();
  auto& r = s.i;
  if (r.qmenu) {
    MESSTR(Field::of("* "), 2);
    MENUGT(line);
    length = static_cast<int32_t>(Field::len(line));
    finish(line, length);
    return;
  }
  if (r.qalpha) {
    if (!menuPick(line, length)) {
      zmlmsgC(kZmlError, "Unable to get input from menu");
      status = lostPath(line, length);
      return;
    }
    finish(line, length);
    return;
  }
  switch (r.filtyp) {
    case 1: {
      auto& p = pend();
      for (;;) {
        if (!p.lastWasIac) {
          ZMLDPR();
        }
        int32_t st = 0;
        TTREAD(line, length, st);
        if (st != 0) {
          // The end-of-input text is delivered once; at the end again the line entry reports
          // a failed read, so a prompt that takes the text as an answer cannot ask for ever.
          const auto& pr = zmlcmn().prompt;
          setLine(line, length, std::string_view(pr.eofText.c.data(), static_cast<std::size_t>(std::clamp(pr.eofLength, 0, 128))));
          if (p.atEnd) {
            p.readFailed = true;
          } else {
            MESCHR(line, length);
            INFORM(Field::of("%1%"));
          }
          p.atEnd = true;
          break;
        }
        p.atEnd = false;
        if (p.pending) {
          setLine(line, length, p.text.view());
          break;
        }
        if (SRCHST(line, length) == 0) break;
      }
      break;
    }
    case 2: {
      if (r.qkache) {
        int32_t st = 0;
        KREAD(r.fillun, line, length, st);
        if (st == 1) {
          status = endPath(line, length);
          return;
        }
        break;
      }
      std::string rec;
      int rc = gvUnitRead(r.fillun, rec);
      if (rc == 1) {
        status = endPath(line, length);
        return;
      }
      if (rc != 0) {
        MESINT(rc);
        zmlmsgC(kZmlError, "Cannot read file, I/O status code %1%");
        status = lostPath(line, length);
        return;
      }
      encDecodeLine(r.filenc, rec);
      setLine(line, length, rec);
      break;
    }
    case 3: {
      int32_t st = 0, flag = 0;
      SRCRDW(r.fillun, flag, line, length, st);
      if (st != 0) {
        status = endPath(line, length);
        return;
      }
      break;
    }
    case 30: {
      int32_t st = 0;
      SRCRDC(line, length, st);
      if (st != 0) {
        status = endPath(line, length);
        return;
      }
      length = static_cast<int32_t>(Field::len(line));
      break;
    }
    case 40: {
      // The request's line comes from the link; the source is the terminal again after it.
      if (zmltrc()(kTrIac)) zmlmsgC(kZmlTrace, "iac: calling iacread");
      char buf[1025] = {};
      r.filtyp = 1;
      if (!IACREAD(buf, sizeof buf)) {
        status = endPath(line, length);
        return;
      }
      setLine(line, length, buf);
      break;
    }
    default:
      status = lostPath(line, length);
      return;
  }
  finish(line, length);
}

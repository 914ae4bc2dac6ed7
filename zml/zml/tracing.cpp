// Switches are one word each in the trace record; listing and dumps go through the trace
// levels of ZMLMSG whatever the switches, since the user asked for them.
#include "zml/zml/tracing.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/osclock.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "zml/zml/records.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Hands the number over first and sends the message after it, since the template's %1% takes the
// value queued by MESINT.
void traceInt(const char* templ, int32_t v) {
  MESINT(v);
  zmlmsgC(kZmlTrace, templ);
}
// The view is copied into a string because meschrC takes a C string and a view need not end in a
// NUL.
void traceText(const char* templ, std::string_view v) {
  meschrC(std::string(v).c_str());
  zmlmsgC(kZmlTrace, templ);
}
}  // namespace

// Works by the size of the code: 0 is settled first, then dumps above 1000, then switches. The
// sign is split off, so 3 and -3 reach the same word and differ in the value stored: 3 gives a = 3
// and on[3] = 1, -3 gives on[3] = 0. A code that fits no branch, such as 50 or -101, changes
// nothing and gives no message.
void ZMLDBG(const int32_t& code) {
  auto& t = zmltrc();
  int32_t c = code;
  if (c == 0) {
    t.on[kTrGen] = t.on[kTrGen] ? 0 : 1;
    return;
  }
  int32_t a = c < 0 ? -c : c;
  if (a > 1000) {
    switch (a - 1000) {
      case 2: strdmp(); break;
      case 3: SRCDMP(Field::of(currentThreadName())); break;
      case 4: symdmp(); break;
      default: informC("can't dump module"); break;
    }
    return;
  }
  if (a >= 1 && a <= 9) {
    t.on[static_cast<std::size_t>(a)] = c > 0 ? 1 : 0;
  } else if (a == 100) {
    for (int32_t m = 1; m <= 9; ++m) t.on[static_cast<std::size_t>(m)] = c > 0 ? 1 : 0;
  } else if (c == 101) {
    // Entry 0 is a filler, so that a module number indexes its own template.
    static const char* kNames[] = {"", "gen %1%", "str %1%", "src %1%", "sym %1%", "stk %1%",
                                   "fun %1%", "thr %1%", "men %1%", "iac %1%"};
    for (int32_t m = 1; m <= 9; ++m) {
      meschrC(t.on[static_cast<std::size_t>(m)] ? ".TRUE." : ".FALSE.");
      zmlmsgC(kZmlTrace, kNames[m]);
    }
  }
}

// Writes one block between an enter and a leave message, so both must stay in step. Within it the
// values are queued in the order of the template's numbers; adding a field means changing the list
// and the template together.
void SRCDMP(CText title) {
  const auto& r = srcrec();
  MESCHR(title);
  zmlmsgC(kZmlEnter, "source state - %1%");
  traceText("filnam: %1%", r.t.filnam.view());
  // A filstr of 0 means no string is held, so it must not be passed to strtext.
  std::string name = r.i.filstr ? strtext(r.i.filstr) : std::string("** none **");
  traceText("xxname: %1%", name);
  MESINT(r.i.menstk);
  MESINT(r.i.menuid);
  zmlmsgC(kZmlTrace, "menstk: %1,-3% menuid: %2%");
  traceInt("qkache: %1%", r.i.qkache);
  for (int32_t v : {r.i.filstr, r.i.filcnu, r.i.fillin, r.i.fillun, r.i.filtyp}) MESINT(v);
  zmlmsgC(kZmlTrace, "filstr: %1,-3% filcnu: %2,-3% fillin: %3,-3% fillun: %4,-3% filtyp: %5,-3%");
  for (int32_t v : {r.i.wrnact, r.i.erract, r.i.qhndlr}) MESINT(v);
  zmlmsgC(kZmlTrace, "wrnact: %1,-3% erract: %2,-3% qhndlr: %3%");
  MESINT(r.i.qmenu);
  MESINT(r.i.qalpha);
  zmlmsgC(kZmlTrace, "qmenu:  %1% qalpha: %2%");
  // The menu position, the alpha menu fields and the broken-up input line are listed just when
  // their flag is set.
  if (r.i.qmenu) {
    for (float v : r.m.dmenxy) MESDBL(v, 3);
    zmlmsgC(kZmlTrace, "dmenxy: %1% %2% %3% %4%");
  }
  if (r.i.qalpha) {
    traceText("pinact: %1%", r.m.pinact.view());
    traceText("stripe: %1%", r.m.stripe.view());
    traceText("mnothr: %1%", r.m.mnothr.view());
    traceInt("mentyp: %1%", r.m.mentyp);
    for (int32_t v : r.m.posary) MESINT(v);
    zmlmsgC(kZmlTrace, "posary: %1% %2% %3% %4% %5% %6% %7%");
    for (int32_t v : r.m.sizary) MESINT(v);
    zmlmsgC(kZmlTrace, "sizary: %1% %2% %3%");
  }
  for (int32_t v : {r.i.numlin, r.i.elstk, r.i.blstk, r.i.qbrkup}) MESINT(v);
  zmlmsgC(kZmlTrace, "numlin: %1,-3% elstk:  %2,-3% blstk: %3,-3% qbrkup: %4%");
  if (r.i.qbrkup) {
    MESINT(r.i.leninp);
    MESCHR(r.t.inplin);
    zmlmsgC(kZmlTrace, "leninp: %1,-3% inplin: %2%");
  }
  MESINT(r.i.lclstk);
  MESINT(r.i.dirstk);
  MESINT(zmlcmn().ints.qgtool);
  zmlmsgC(kZmlTrace, "lclstk: %1,-3% dirstk: %2,-3% qgtool: %3%");
  zmlmsgC(kZmlLeave, "------");
}

// One record for the whole process. Callers get a reference, so a change made through it is seen
// by the later timing calls.
TimerCounters& zmltimer() {
  static TimerCounters t;
  return t;
}
namespace {
void timerReset() { zmltimer() = TimerCounters(); }
}  // namespace
GAV_REGISTER_RESET("timer", timerReset);

// The decimals that OSDIO returns are not needed here; ZMLPTV fetches them again with its own
// reading.
void zmlTimerStart() {
  auto& t = zmltimer();
  OSTIME(t.time);
  OSCPU(t.lastCpu);
  int32_t dec = 0;
  OSDIO(t.lastIo, dec);
}

// Each call moves the three reference readings to now, so two calls in a row give the amounts of
// the interval between them, not totals since the start.
void ZMLPTV(Text text, double& elapsed, double& cpu, double& io, int32_t& decimals) {
  auto& t = zmltimer();
  std::array<int32_t, 10> now{};
  OSTIME(now);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", now[3] % 100, now[4] % 100, now[5] % 100);
  Field::set(text, stamp);
  // Element 7 counts hundredths of a second since midnight, and a day has 8640000 of them. From
  // 23:59:58.50 (8639850) to 00:00:01.25 (125) the difference is -8639725, which becomes 275, or
  // 2.75 seconds. Whole days in between are not seen.
  int32_t diff = now[7] - t.time[7];
  if (diff < 0) diff += 8640000;
  t.time[7] = now[7];
  elapsed = diff / 100.0;
  double c = 0;
  OSCPU(c);
  cpu = c - t.lastCpu;
  t.lastCpu = c;
  double d = 0;
  OSDIO(d, decimals);
  io = d - t.lastIo;
  t.lastIo = d;
}

// Carries usage over to a process whose counters start afresh. With 5 seconds saved and a counter
// now at 0.2, lastCpu becomes -4.8, so a later reading of 1.2 yields 6.0. While suspend is set the
// readings stay as they are.
void ZMLTMR(const int32_t& code) {
  auto& t = zmltimer();
  if (t.suspend) return;
  double c = 0, d = 0;
  int32_t dec = 0;
  OSCPU(c);
  OSDIO(d, dec);
  if (code == 1) {
    t.savedCpu = c - t.lastCpu;
    t.savedIo = d - t.lastIo;
  } else {
    t.lastCpu = c - t.savedCpu;
    t.lastIo = d - t.savedIo;
  }
}

void ZMLPTS(Text text, int32_t& length) {
  Chars<16> stamp;
  double elapsed = 0, cpu = 0, io = 0;
  int32_t decimals = 0;
  ZMLPTV(stamp, elapsed, cpu, io, decimals);
  Chars<32> e, c, d;
  CHRNUM(elapsed, 2, e);
  CHRNUM(cpu, 2, c);
  CHRNUM(io, decimals, d);
  // The stamp is taken as nine raw characters because str() would drop the blank that separates it
  // from the elapsed time.
  std::string s = std::string(stamp.data(), 9) + e.str() + " " + c.str() + " " + d.str();
  Field::set(text, s);
  length = static_cast<int32_t>(std::min(s.size(), text.size()));
}

// The result is a fixed field without a closing NUL: it is cut at length or filled with blanks up
// to it.
void zmlhstC(char* text, int32_t length) {
  if (!text || length <= 0) return;
  utsname u{};
  uname(&u);
  // The release "major.minor.build..." fills the build and version fields of the format.
  int major = 0, minor = 0, build = 0;
  // Numbers that the release lacks stay 0: "5.15.0-x" gives 5, 15 and 0, while "6.1" leaves build
  // at 0.
  std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
  const char* host = std::getenv("COMPUTERNAME");
  char buf[512];
  std::snprintf(buf, sizeof buf, "%s,%d,%d.%d,%s,%s", u.sysname, build, major, minor, u.machine,
                host && *host ? host : (*u.nodename ? u.nodename : "Unknown"));
  std::size_t n = std::min(std::strlen(buf), static_cast<std::size_t>(length));
  std::memcpy(text, buf, n);
  std::memset(text + n, ' ', static_cast<std::size_t>(length) - n);
}

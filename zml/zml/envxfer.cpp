// The sender and receiver of the ZML environment, section by section in the fixed order of the
// frame. The receiver trusts nothing it reads: lengths and handles are checked against their
// limits and against the sections received, and stack links must form proper chains, so a
// damaged reply ends the next command with a fatal message instead of a wild index.
#include "zml/zml/envxfer.h"

#include <array>
#include <functional>
#include <map>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/afile/afile.h"
#include "general/rptcov/rptcov.h"
#include "general/rptcov/rptgrd.h"
#include "general/rptcov/rpttin.h"
#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/framekeep.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/stream.h"
#include "platform/gvbase/streamc.h"
#include "platform/gvbase/watch.h"
#include "project/projectsys/zmlproj.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/sm2sys.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/iaclink.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/specials.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/threads.h"
#include "zml/zml/tracing.h"
#include "zml/zml/userfiles.h"
#include "zml/zml/zmlmsg.h"

namespace {
constexpr int32_t kMem = StackPool::kMemoryCells;
constexpr int32_t kMaxRecord = 10000;
// The parts whose copies the base library keeps for the next command.
constexpr int32_t kPartGeneral = 5, kPartUserFiles = 6, kPartSources = 10;

struct Protocol {
  int32_t received = 0;      // the state came from a received environment
  std::map<int32_t, std::vector<int32_t>> copies;  // what parts 5, 6 and 10 held when received
  int32_t formsReceived = 0;  // the form menus' flag
  int32_t popRequest = 0;
  std::vector<int32_t> frame;  // the environment as received, whole
  bool fatal = false;           // the interpreter is ending the command fatally
  void reset() { *this = Protocol(); }
};
Protocol& proto() {
  static Protocol p;
  return p;
}
void protoReset() { proto().reset(); }
GAV_REGISTER_RESET("environment transfer", protoReset);

[[noreturn]] void endOfSfile(const char* routine) {
  mesrtnC(routine);
  FATAL(Field::of("End of SFILE (" + std::string(routine) + ")"));
}
void rd(int32_t* w, int32_t n, const char* routine) {
  if (n < 0 || sreadC(w, n) != 0) endOfSfile(routine);
}
int32_t rd1(const char* routine) {
  int32_t v = 0;
  rd(&v, 1, routine);
  return v;
}
void wr(const int32_t* w, int32_t n) { swriteC(w, n); }
void wr1(int32_t v) { swriteC(&v, 1); }
template <class T>
void wrBytes(const T* p, std::size_t bytes) {
  std::vector<int32_t> w((bytes + 3) / 4, 0);
  std::memcpy(w.data(), p, bytes);
  wr(w.data(), static_cast<int32_t>(w.size()));
}
template <class T>
void rdBytes(T* p, std::size_t bytes, const char* routine) {
  std::vector<int32_t> w((bytes + 3) / 4, 0);
  rd(w.data(), static_cast<int32_t>(w.size()), routine);
  std::memcpy(static_cast<void*>(p), w.data(), bytes);
}
// Sections 5, 6 and 10 go out as the flag 0 when they are not forced, their own change flag is
// off and they hold just what was received; the base library then hands the received copy on.
// The words are compared too: reading on in a ZML file moves its position without raising the
// source flag, and a stale copy would make the next command read those lines again.
void sendFlagged(int32_t part, bool flagged, const std::vector<int32_t>& w) {
  auto it = proto().copies.find(part);
  if (!flagged && it != proto().copies.end() && it->second == w) {
    if (!gvFrameResend(part)) wr1(0);
    return;
  }
  wr1(1);
  wr(w.data(), static_cast<int32_t>(w.size()));
}
template <class T>
void append(std::vector<int32_t>& w, const T* p, std::size_t bytes) {
  std::size_t at = w.size();
  w.resize(at + (bytes + 3) / 4, 0);
  std::memcpy(w.data() + at, p, bytes);
}
// The contents of parts 5, 6 and 10 as they go out. The fields the receiver sets itself (the
// change flags, the open file unit) are written as it will set them.
std::vector<int32_t> generalWords() {
  auto& c = zmlcmn();
  ZmlIntGroup ints = c.ints;
  ints.changed = 0;
  std::vector<int32_t> w;
  append(w, &ints, sizeof ints);
  append(w, &c.text, sizeof c.text);
  append(w, &c.prompt.lastX, 24);
  append(w, &fltstk().x, 56);
  return w;
}
std::vector<int32_t> userFileWords() {
  std::vector<int32_t> w;
  const auto& u = ufltab().units;
  for (const auto& f : u) w.push_back(f.mode);
  for (std::size_t k = 0; k < u.size(); ++k) w.push_back(0);
  for (const auto& f : u) w.push_back(f.records);
  for (const auto& f : u) append(w, f.name.c.data(), 128);
  return w;
}
std::vector<int32_t> sourceWords() {
  SourceInts ints = srcrec().i;
  ints.fillun = -1;
  ints.qkache = 0;
  ints.srcchg = 0;
  std::vector<int32_t> w;
  append(w, &ints, sizeof ints);
  append(w, &srcrec().t, sizeof(SourceTexts));
  append(w, &thrtab(), sizeof(ThreadTable));
  for (const auto& n : thrnames().name) append(w, n.c.data(), 32);
  return w;
}
void trace(const char* text) {
  if (zmltrc()(kTrGen)) zmlmsgC(kZmlTrace, text);
}
void check(bool ok, const char* routine) {
  if (!ok) endOfSfile(routine);
}
bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// A text of the link sections as the argument stream carries it: length, then length/4 + 1
// words; longer than its field is damage.
std::string rdText(int32_t limit, const char* routine) {
  int32_t len = rd1(routine);
  check(within(len, 0, limit), routine);
  std::vector<int32_t> w(static_cast<std::size_t>(len / 4 + 1));
  rd(w.data(), static_cast<int32_t>(w.size()), routine);
  std::string t(reinterpret_cast<const char*>(w.data()), static_cast<std::size_t>(len));
  return t.substr(0, t.find('\0'));
}
void wrText(const std::string& t) {
  auto len = static_cast<int32_t>(t.size());
  std::vector<int32_t> w(static_cast<std::size_t>(len / 4 + 1), 0);
  std::memcpy(w.data(), t.data(), t.size());
  wr1(len);
  wr(w.data(), static_cast<int32_t>(w.size()));
}
std::string hexText(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%lx", static_cast<unsigned long>(v));
  return b;
}
bool hexValue(const std::string& t, uint32_t& v) {
  char* end = nullptr;
  unsigned long x = std::strtoul(t.c_str(), &end, 16);
  v = static_cast<uint32_t>(x);
  return !t.empty() && *end == '\0';
}

// Sections 1 and 2: the server link and the client connections. Their clients are destroyed
// here and made again by the next command.
void iacSend() {
  IacLinkState l = iacLinkState();
  wr1(l.open ? 1 : 0);
  if (!l.open) return;
  wrText(l.host.substr(0, 256));
  wrText(hexText(l.prog));
  wrText(l.keyFile.substr(0, 256));
  wr1(l.keyMade ? 1 : 0);
  iacDropLinkClient();
}
void iacReceive() {
  int32_t open = rd1("ZMLRCV");
  if (open != 0) {
    std::string host = rdText(256, "ZMLRCV");
    std::string prog = rdText(20, "ZMLRCV");
    std::string keyFile = rdText(256, "ZMLRCV");
    bool made = rd1("ZMLRCV") == 1;
    uint32_t p = 0;
    if (hexValue(prog, p)) iacReopen(host, p, keyFile, made);
  }
  // Only the programs that take requests keep input on.
  char who[64] = {};
  meswhoC(who, sizeof who);
  std::string w = who;
  for (auto& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (open == 0 || (w != "GAV" && w != "GAVPLOT" && w != "GAVEDIT" && w != "GAVCELL")) iacSwitchOff();
}
void iacconSend() {
  bool init = iacConnTableInit();
  wr1(init ? 1 : 0);
  if (!init) return;
  for (const auto& c : iacConnections()) {
    wr1(c.index);
    wrText(c.host.substr(0, 256));
    wrText(hexText(c.prog));
    wr1(static_cast<int32_t>(c.vers));
  }
  iacDropConnections();
  wr1(-9999);
}
void iacconReceive() {
  if (rd1("ZMLRCV") == 0) return;
  std::vector<IacConnState> conns;
  for (int32_t k = 0;; ++k) {
    int32_t index = rd1("ZMLRCV");
    if (index == -9999) break;
    check(k < 100 && within(index, 0, 99), "ZMLRCV");
    std::string host = rdText(256, "ZMLRCV");
    std::string prog = rdText(20, "ZMLRCV");
    auto vers = static_cast<uint32_t>(rd1("ZMLRCV"));
    uint32_t p = 0;
    if (hexValue(prog, p)) conns.push_back({index, host, p, vers});
  }
  iacRestoreConnections(conns);
}

// Section 3: the trace switches in the order general, pool, sources, variables, stacks,
// functions, threads, menus, indent, link.
void traceSend() {
  auto& t = zmltrc();
  std::array<int32_t, 10> w{t.on[kTrGen], t.on[kTrStr], t.on[kTrSrc], t.on[kTrSym], t.on[kTrStk],
                            t.on[kTrFun], t.on[kTrThr], t.on[kTrMenu], t.indent, t.on[kTrIac]};
  wr(w.data(), 10);
}
void traceReceive() {
  std::array<int32_t, 10> w{};
  rd(w.data(), 10, "ZMLRCV");
  auto& t = zmltrc();
  const TraceModule order[8] = {kTrGen, kTrStr, kTrSrc, kTrSym, kTrStk, kTrFun, kTrThr, kTrMenu};
  for (int k = 0; k < 8; ++k) t.on[order[k]] = w[static_cast<std::size_t>(k)] != 0;
  t.on[kTrIac] = w[9] != 0;
  t.indent = 0;
}

// Handles and lengths of the received records, checked once the pool and the stacks are in.
int32_t stackTotal() { return kMem + stkpool().records; }
bool stackHandle(int32_t h) { return within(h, 0, stackTotal()); }
bool stringHandle(int32_t h) {
  auto& p = strpool();
  return h == 0 || (h > 0 && h < static_cast<int32_t>(p.entries.size()) &&
                    p.entries[static_cast<std::size_t>(h)].next == -2);
}

bool generalValid() {
  const auto& i = zmlcmn().ints;
  for (int32_t n : {i.lineLength, i.workLength, i.repetitionLength, i.repetitionInsert,
                    i.repetitionScan, i.tokenLength, i.tokenPos, i.conditionLength, i.listLength,
                    i.runArgLength, i.deferredLength, i.listPos, i.suppressPos})
    if (!within(n, 0, 1024)) return false;
  if (!within(i.indexVarLength, 0, 32)) return false;
  for (int32_t n : i.specialLength)
    if (!within(n, 0, 16)) return false;
  return stackHandle(i.echoStack) && stackHandle(fltstk().control) && i.dataUnit >= 0;
}

bool sourcesValid() {
  const auto& r = srcrec().i;
  for (int32_t h : {r.srcstk, r.blstk, r.elstk, r.sevstk, r.menstk, r.dirstk, r.dirsav, r.brkstk,
                    r.lclstk})
    if (!stackHandle(h)) return false;
  for (int32_t n : r.pthcnt)
    if (!within(n, 0, 32)) return false;
  for (int32_t h : r.pthdir)
    if (!stringHandle(h)) return false;
  for (int32_t h : r.cachln)
    if (!stringHandle(h)) return false;
  if (!stringHandle(r.filstr) || !within(r.srcdep, 1, 1 << 20)) return false;
  if ((r.erract > 0 && !stringHandle(r.erract)) || (r.wrnact > 0 && !stringHandle(r.wrnact))) return false;
  if (!within(r.cachlo, 0, 10) || !within(r.cachhi, 0, 10)) return false;
  if (!within(r.fillen, 0, 128) || !within(r.filshl, 0, 128) || !within(r.leninp, 0, 1024)) return false;
  const auto& t = thrtab();
  if (!stackHandle(t.resume)) return false;
  // A modal stack of -1 is none.
  for (int32_t s = 0; s < ThreadTable::kSlots; ++s)
    if (!stackHandle(t.thrstk[static_cast<std::size_t>(s)]) ||
        (t.thrmod[static_cast<std::size_t>(s)] != -1 && !stackHandle(t.thrmod[static_cast<std::size_t>(s)])))
      return false;
  return true;
}

bool tableValid(HashTable* t) {
  HashCursor c;
  if (!t || !hshfst(t, &c)) return true;
  do {
    if (!stringHandle(c.value)) return false;
  } while (hshnxt(t, &c));
  return true;
}
bool symbolsValid() {
  auto& s = symstore();
  if (!tableValid(s.global)) return false;
  for (ScopeNode* n = s.head; n; n = n->next)
    if (!tableValid(n->table)) return false;
  return true;
}

// The cells' links: every link inside the pool, no cell reached twice, no cycle. A chain that
// looped would make a release run for ever.
bool stackLinksValid() {
  auto& p = stkpool();
  int32_t total = stackTotal();
  std::vector<int32_t> next(static_cast<std::size_t>(total) + 1, 0);
  for (int32_t c = 1; c <= kMem; ++c) next[static_cast<std::size_t>(c)] = p.cells[static_cast<std::size_t>(c - 1)][0];
  for (int32_t r = 1; r <= p.records; ++r) {
    std::array<int32_t, 2> rec{};
    int32_t st = 0;
    MEMGET(p.channel, r, std::span<int32_t>(rec), st);
    if (st != 0) return false;
    next[static_cast<std::size_t>(kMem + r)] = rec[0];
  }
  if (!within(p.freeHead, 0, total)) return false;
  std::vector<uint8_t> in(static_cast<std::size_t>(total) + 1, 0);
  for (int32_t c = 1; c <= total; ++c) {
    int32_t n = next[static_cast<std::size_t>(c)];
    if (!within(n, 0, total)) return false;
    if (n != 0 && in[static_cast<std::size_t>(n)]++ != 0) return false;
  }
  int32_t seen = 0;
  for (int32_t c = 1; c <= total; ++c) {
    if (in[static_cast<std::size_t>(c)] != 0) continue;
    for (int32_t k = c; k != 0; k = next[static_cast<std::size_t>(k)]) ++seen;
  }
  return seen == total;
}

// The saved sources of the current thread: each saved file is closed, its name and position
// stay on the stack.
void closeSavedSources() {
  auto& r = srcrec().i;
  int32_t scratch = 0;
  while (r.srcstk != 0) {
    std::array<int32_t, 9> v{};  // menlvl, menuid, qkache, filenc, filstr, fillun, filcnu, fillin, filtyp
    for (auto& x : v) STKPOP(r.srcstk, x);
    int32_t kind = v[8], unit = v[7];
    if ((kind == 2 || kind == 3) && unit != -1) {
      if (v[2]) KCLOSE(unit);
      else ACLOSE(unit);
      v[7] = -1;
    }
    for (auto it = v.rbegin(); it != v.rend(); ++it) STKPSH(scratch, *it);
  }
  while (scratch != 0) {
    std::array<int32_t, 9> v{};
    for (auto& x : v) STKPOP(scratch, x);
    for (auto it = v.rbegin(); it != v.rend(); ++it) STKPSH(r.srcstk, *it);
  }
}
bool menuSource() { return srcrec().i.qalpha != 0 || srcrec().i.qmenu != 0; }

}  // namespace

int32_t zmlEnvironmentReceived() { return proto().received; }
void zmlFatalEnd() { proto().fatal = true; }
void FMRCVS() { proto().formsReceived = 1; }
void FMRCVC() { proto().formsReceived = 0; }
int32_t FMRCVQ() { return proto().formsReceived; }
void ZMLNFD() {}

void MEMSND(const int32_t& channel, const int32_t& count, const int32_t& length) {
  if (length > kMaxRecord || length < 0) {
    mesrtnC("MEMSND");
    FATAL(Field::of("record too long (MEMSND)"));
  }
  wr1(count);
  wr1(length);
  std::vector<int32_t> rec(static_cast<std::size_t>(length));
  for (int32_t r = 1; r <= count; ++r) {
    int32_t st = 0;
    MEMGET(channel, r, std::span<int32_t>(rec), st);
    wr(rec.data(), length);
  }
}

void MEMRCV(const int32_t& channel, int32_t& count, const int32_t& length) {
  int32_t n = rd1("MEMRCV"), l = rd1("MEMRCV");
  if (l != length) {
    mesrtnC("MEMRCV");
    FATAL(Field::of("Inconsistent record length (MEMRCV)"));
  }
  // The records must be there before any is stored.
  check(n >= 0 && (length == 0 || static_cast<int64_t>(n) * length <= gvStreamRemaining()), "MEMRCV");
  std::vector<int32_t> rec(static_cast<std::size_t>(length));
  for (int32_t r = 1; r <= n; ++r) {
    rd(rec.data(), length, "MEMRCV");
    int32_t st = 0;
    MEMPUT(channel, r, std::span<const int32_t>(rec), st);
    check(st == 0, "MEMRCV");
  }
  count = n;
}

void BITSND(const int32_t& set) {
  int32_t bits = BITLEN(set);
  for (int32_t b = 1; b <= bits; ++b)
    if (BITTST(set, b)) wr1(b);
  wr1(-1);
}

void BITRCV(const int32_t& set) {
  BITCLR(set);
  int32_t last = 0;
  for (;;) {
    int32_t b = rd1("BITRCV");
    if (b == -1) return;
    // Ascending bit numbers, each within what the rest of the stream could hold.
    check(b > last && b <= (1 << 24), "BITRCV");
    BITSET(set, b);
    last = b;
  }
}

void SRCCAL() {
  auto& t = thrtab();
  int32_t was = t.curthr;
  for (int32_t s = 1; s <= ThreadTable::kSlots; ++s) {
    if (!t.inuse[static_cast<std::size_t>(s - 1)]) continue;
    THRCTX(s);
    closeSavedSources();
    SRCCA();
  }
  if (was != 0 && t.inuse[static_cast<std::size_t>(was - 1)]) THRCTX(was);
}

void ZMLSN1(const int32_t& force) {
  sendFlagged(kPartGeneral, force || zmlcmn().ints.changed || !proto().received, generalWords());
}

void ZMLRC1() {
  int64_t from = gvStreamPosition();
  if (rd1("ZMLRC1") == 0) {
    trace("Unmodified ZML environment received");
    return;
  }
  auto& c = zmlcmn();
  // The special characters come with both groups.
  zmlSpecialsChanged();
  rdBytes(&c.ints, sizeof c.ints, "ZMLRC1");
  rdBytes(&c.text, sizeof c.text, "ZMLRC1");
  rdBytes(&c.prompt.lastX, 24, "ZMLRC1");
  rdBytes(&fltstk().x, 56, "ZMLRC1");
  gvFrameKeep(kPartGeneral, gvStreamWordsSince(from));
  proto().copies[kPartGeneral].clear();
}

void ZMLSN2(const int32_t& force) {
  ZMLUCA();
  trace("Writing USER-FILE environment");
  sendFlagged(kPartUserFiles, force || zmlcmn().ints.changed || !proto().received, userFileWords());
}

void ZMLRC2() {
  int64_t from = gvStreamPosition();
  if (rd1("ZMLRC2") == 0) {
    trace("Unmodified USER-FILE environment received");
    return;
  }
  trace("Reading USER-FILE environment");
  UserFileTable t;
  std::array<int32_t, 60> w{};
  rd(w.data(), 60, "ZMLRC2");
  for (std::size_t k = 0; k < 20; ++k) {
    auto& f = t.units[k];
    f.mode = w[k];
    f.unit = w[20 + k];
    f.records = w[40 + k];
    check(within(f.mode, 0, 3) && within(f.unit, 0, 20) && f.records >= 0, "ZMLRC2");
    // No stream unit of this process holds the file yet: it is reopened on first use.
    f.unit = 0;
  }
  for (auto& f : t.units) rdBytes(f.name.c.data(), 128, "ZMLRC2");
  zmlUnitsReset();
  ufltab() = t;
  gvFrameKeep(kPartUserFiles, gvStreamWordsSince(from));
  proto().copies[kPartUserFiles].clear();
}

void ZMLSN3() {
  ZMLTMR(1);
  wrBytes(&zmltimer(), 76);
}

void ZMLRC3() {
  TimerCounters t;
  rdBytes(&t, 76, "ZMLRC3");
  zmltimer() = t;
  ZMLTMR(2);
}

void SRCSND(const int32_t& force) {
  sendFlagged(kPartSources, force || srcrec().i.srcchg || !proto().received, sourceWords());
}

void SRCRCV() {
  int64_t from = gvStreamPosition();
  if (rd1("SRCRCV") == 0) {
    trace("Unmodified SOURCE environment received");
    return;
  }
  auto& r = srcrec();
  rdBytes(&r.i, sizeof r.i, "SRCRCV");
  rdBytes(&r.t, sizeof r.t, "SRCRCV");
  THRRCV();
  // Every file of the sender was closed; none is open in this process.
  r.i.fillun = -1;
  r.i.qkache = 0;
  gvFrameKeep(kPartSources, gvStreamWordsSince(from));
  proto().copies[kPartSources].clear();
}

void STKSND() {
  auto& p = stkpool();
  wr1(p.freeHead);
  wr(reinterpret_cast<const int32_t*>(p.cells.data()), 2 * kMem);
  MEMSND(p.channel, p.records, 2);
}

void STKRCV() {
  auto& p = stkpool();
  int32_t head = rd1("STKRCV");
  // The cells are read in place, once the stream is known to hold them all.
  static_assert(sizeof p.cells == 2 * sizeof(int32_t) * static_cast<std::size_t>(kMem));
  if (gvStreamRemaining() < 2 * static_cast<int64_t>(kMem)) endOfSfile("STKRCV");
  rd(reinterpret_cast<int32_t*>(p.cells.data()), 2 * kMem, "STKRCV");
  if (p.channel == 0) STKIN2();
  int32_t n = 0;
  MEMRCV(p.channel, n, 2);
  p.freeHead = head;
  p.records = n;
  if (!stackLinksValid()) endOfSfile("STKRCV");
}

void RPTSND() {
  // The description records (coverage, grid, TIN) in their layouts.
  std::array<int32_t, 37> cover{};
  std::array<char, 256> coverNames{};
  rptCoverPack(cover, coverNames);
  wr(cover.data(), 37);
  wrBytes(coverNames.data(), 256);
  std::array<int32_t, 25> grid{};
  std::array<char, 256> gridNames{};
  rptGridPack(grid, gridNames);
  wr(grid.data(), 25);
  wrBytes(gridNames.data(), 256);
  std::array<int32_t, 13> tin{};
  std::array<char, 256> names{};
  rptTinPack(tin, names);
  wr(tin.data(), 13);
  wrBytes(names.data(), 256);
}

void RPTRCV() {
  const char* what[3] = {"End-of-file while re-establishing RPTCOV environment",
                         "End-of-file while re-establishing RPTGRD environment",
                         "End-of-file while re-establishing RPTTIN environment"};
  const int32_t words[3] = {37, 25, 13};
  for (int k = 0; k < 3; ++k) {
    std::vector<int32_t> w(static_cast<std::size_t>(words[k]) + 64);
    if (sreadC(w.data(), static_cast<int32_t>(w.size())) != 0) {
      mesrtnC("RPTRCV");
      FATAL(Field::of(what[k]));
    }
    if (k == 0) {
      std::array<int32_t, 37> cover{};
      std::array<char, 256> names{};
      std::memcpy(cover.data(), w.data(), sizeof cover);
      std::memcpy(names.data(), w.data() + 37, sizeof names);
      rptCoverUnpack(cover, names);
    }
    if (k == 1) {
      std::array<int32_t, 25> grid{};
      std::array<char, 256> names{};
      std::memcpy(grid.data(), w.data(), sizeof grid);
      std::memcpy(names.data(), w.data() + 25, sizeof names);
      rptGridUnpack(grid, names);
    }
    if (k == 2) {
      std::array<int32_t, 13> tin{};
      std::array<char, 256> names{};
      std::memcpy(tin.data(), w.data(), sizeof tin);
      std::memcpy(names.data(), w.data() + 13, sizeof names);
      rptTinUnpack(tin, names);
    }
  }
}

// Section 14: the display class, the terminal name, the pulldown, matrix, key and form menu
// stores and, in display class 2, the windowed layer's state.
namespace {
void badClass(const char* routine, int32_t dclass) {
  mesrtnC(routine);
  MESINT(dclass);
  FATAL(Field::of("Invalid DCLASS %1%"));
}
}  // namespace

void SMGSND() {
  auto& s = smgcmn();
  if (s.dclass != 1 && s.dclass != 2) badClass("SMGSND", s.dclass);
  wr1(s.dclass);
  wrBytes(s.terminal.c.data(), 128);
  PDSND();
  MXSND();
  KYSND();
  FMSND();
  if (s.dclass == 2) SM2SND();
}

void SMGRCV() {
  int32_t dclass = 0;
  if (sreadC(&dclass, 1) != 0) {
    mesrtnC("SMGRCV");
    FATAL(Field::of("End-of-file while re-establishing SMGSYS environment"));
  }
  if (dclass != 1 && dclass != 2) badClass("SMGRCV", dclass);
  Chars<128> terminal;
  rdBytes(terminal.c.data(), 128, "SMGRCV");
  PDRCV();
  MXRCV();
  KYRCV();
  FMRCV();
  // A command that receives its interpreter never starts the screen-menu system itself.
  if (sm2cmn().shown[0] == 0) SM2INI();
  if (dclass == 2) SM2RCV();
  smgcmn().dclass = dclass;
  smgcmn().terminal = terminal;
}

namespace zml {
void ZMLSND(int32_t& force) {
  auto& c = zmlcmn();
  // An interpreter that never started has nothing of its own: its frame stays empty.
  if (!c.prompt.initialised) return;
  if (proto().fatal) {
    const auto& f = proto().frame;
    if (!f.empty()) wr(f.data(), static_cast<int32_t>(f.size()));
    return;
  }
  iacSend();
  iacconSend();
  SRCCAL();
  ZMLUCA();
  if (c.ints.menuPending) {
    SMGMNE(srcrec().i.menuid, 1);
    c.ints.menuPending = 0;
  }
  int32_t pop = 0;
  zmlOwnTtyPushed() = 0;
  traceSend();
  auto& t = thrtab();
  auto& r = srcrec().i;
  if (t.nxtuid == 2) {
    if (force == 1 && menuSource()) {
      SMGMNE(r.menuid, 1);
      r.mendsp = r.srcdep + 1;
      zmlOwnTtyPushed() = 1;
      pgttab().depth = r.srcdep;
      trace("Pushing TTY onto stack because of being in MENU or TTY");
      SRCTTY();
    } else if (pgttab().pushed) {
      pop = 1;
      trace("Telling receiver to pop stack because MENU or TTY pushed it");
    } else {
      while (menuSource()) {
        trace("Popping stack because this program pushed a menu onto it");
        SRCRTN();
      }
      SRCCA();
    }
  }
  wr1(pop);
  ZMLSN1(force);
  ZMLSN2(force);
  ZMLSN3();
  symsnd();
  strsnd();
  SRCSND(force);
  STKSND();
  RPTSND();
  SPJSND();
  SMGSND();
  wr1(zmlOwnTtyPushed());
  wr1(pgttab().depth);
  trace("Finished sending ZML environment");
  if (force == 0) {
    trace("Releasing ZML environment");
    int32_t keepWatch = 0;
    ZMLQT2(keepWatch);
  }
}

void ZMLRCV() {
  auto& c = zmlcmn();
  int64_t from = gvStreamPosition();
  iacReceive();
  iacconReceive();
  FMRCVS();
  traceReceive();
  proto().popRequest = rd1("ZMLRCV");
  ZMLRC1();
  ZMLRC2();
  ZMLRC3();
  symrcv();
  strrcv();
  SRCRCV();
  STKRCV();
  RPTRCV();
  SPJRCV();
  SMGRCV();
  ZMLNFD();
  pgttab().pushed = rd1("ZMLRCV");
  pgttab().depth = rd1("ZMLRCV");
  // Nothing received is used before every handle it holds has been checked.
  if (!generalValid()) endOfSfile("ZMLRC1");
  if (!symbolsValid()) endOfSfile("ZMLRCV");
  if (!sourcesValid()) endOfSfile("SRCRCV");
  auto& t = thrtab();
  if (t.curthr < 1 || !t.inuse[static_cast<std::size_t>(t.curthr - 1)]) endOfSfile("THRRCV");
  THRCTX(t.curthr);
  srcrec().i.srcchg = 0;
  if (zmlOwnTtyPushed() == 1 && proto().popRequest == 1) {
    while (srcrec().i.srcdep > pgttab().depth) {
      trace("Popping stack because MENU or TTY pushed it");
      SRCRTN();
    }
  }
  int32_t kind = srcrec().i.filtyp;
  if (kind == 2 || kind == 3) SRCROP();
  // The watch file that the sender left open goes on recording here, after what it holds.
  if (c.ints.watchOn && !gvWatchActive()) {
    int32_t st = 0;
    MESWAT(3, c.text.watchFile, st);
    if (st != 0) {
      c.ints.watchOn = c.ints.watchCommands = c.ints.watchCoordinates = 0;
      MESCHR(c.text.watchFile);
      c.text.watchFile.set("");
      zmlmsgC(kZmlMessage, "Unable to append to watch file %1%");
    }
  }
  thrmnr();
  c.ints.changed = 0;
  c.prompt.initialised = 1;
  proto().received = 1;
  // What each part held when it came, to tell at the end whether it changed.
  auto& copies = proto().copies;
  if (copies.count(kPartGeneral)) copies[kPartGeneral] = generalWords();
  if (copies.count(kPartUserFiles)) copies[kPartUserFiles] = userFileWords();
  if (copies.count(kPartSources)) copies[kPartSources] = sourceWords();
  proto().frame = gvStreamWordsSince(from);
  trace("Finished receiving ZML environment");
  if (zmltrc()(kTrGen)) SRCTRC();
}
}  // namespace zml

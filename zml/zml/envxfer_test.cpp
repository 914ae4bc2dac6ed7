// The ZML environment between two commands, as direct calls: the sender's words read back by a
// fresh process, unchanged sections, the channel and bit-set records, a running ZML file that
// continues, and damaged streams that must end with the fatal message and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/framekeep.h"
#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "project/projectsys/zmlproj.h"
#include "tests/support/gavtest.h"
#include "zml/zml/testutil.h"
#include "zml/zml/envxfer.h"
#include "zml/zml/filecache.h"
#include "zml/zml/strpool.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/startup.h"
#include "zml/zml/stacks.h"
#include "zml/zml/symbols.h"
#include "zml/zml/userfiles.h"

namespace {
// A new command: the start-up tables only, no interpreter yet.
void freshProcess() {
  gvResetProcessState();
  interpreterSteps().tableInitialisers();
  MESINI();
  MESIAM(Field::of("DXFIMPORT"));
}
void startInterpreter() {
  freshProcess();
  ZMLINI();
}

std::vector<int32_t> captured(const std::string& path, const std::function<void()>& send) {
  int32_t st = 0;
  SSETFIL(Field::of(path));
  SCREAT(st);
  gvStreamCaptureBegin();
  send();
  std::vector<int32_t> w = gvStreamCaptureEnd();
  SCLOSE();
  return w;
}
std::vector<int32_t> sendEnvironment(const std::string& path, int32_t force = 0) {
  return captured(path, [&] { zml::ZMLSND(force); });
}
void receiveFrom(const std::string& path, const std::vector<int32_t>& words,
                 const std::function<void()>& receive) {
  ASSERT_EQ(gvWordFileWrite(path, words), 0);
  int32_t st = 0;
  SSETFIL(Field::of(path));
  SOPEN(st);
  ASSERT_EQ(st, 0);
  receive();
  SCLOSE();
}
void receiveEnvironment(const std::string& path, const std::vector<int32_t>& words) {
  receiveFrom(path, words, [] { zml::ZMLRCV(); });
}

std::string var(const char* name) { return zmlVar(name); }
std::string readLine() {
  Chars<1024> l;
  int32_t len = 0, st = 0;
  SRCRDL(l, len, st);
  if (st == 0) ++srcrec().i.fillin;
  return std::string(l.data(), static_cast<std::size_t>(len));
}

// Where the flagged sections start in a frame: 5 after the 13 words of sections 1 to 4, 6 after
// 5, and 10 after the variable tables and the pool, which are walked here.
struct Offsets {
  std::size_t general = 13, userFiles = 0, pool = 0, sources = 0;
};
std::size_t skipTable(const std::vector<int32_t>& w, std::size_t p) {
  int32_t n = w[p++];
  for (int32_t k = 0; k < n; ++k) {
    int32_t len = w[p + 1];
    p += 2 + static_cast<std::size_t>(len / 4 + 1);
  }
  return p;
}
Offsets offsets(const std::vector<int32_t>& w) {
  Offsets o;
  o.userFiles = o.general + (w[o.general] ? 1 + 74 + 2224 + 6 + 14 : 1);
  std::size_t p = o.userFiles + (w[o.userFiles] ? 1 + 60 + 640 : 1) + 19;
  p = skipTable(w, p + 2);
  int32_t scopes = w[p++];
  for (int32_t s = 0; s < scopes; ++s) p = skipTable(w, p + 2);
  o.pool = p;
  int32_t count = w[p + 1];
  p += 2;
  for (int32_t k = 0; k < count; ++k) p += 2 + static_cast<std::size_t>(w[p + 1] / 4 + 1);
  o.sources = p;
  return o;
}
}  // namespace

TEST(Environment, VariablesFilesAndProjectionReachTheNextCommand) {
  TempDir d;
  startInterpreter();
  symset(Field::of(".G"), Field::of("global"));
  symset(Field::of("L"), Field::of("local"));
  std::string f = d.file("data.txt");
  writeLines(f, {"r1", "r2", "r3"});
  Chars<16> r;
  int32_t len = 16, st = 0;
  ZMLUOP(Field::of(f), 1, r, len, st);
  ASSERT_EQ(st, 0);
  len = 16;
  ZMLURD(Field::of("1"), r, len, st);
  EXPECT_EQ(std::string(r.data(), 2), "r1");
  zmlprj().projection = 1;
  zmlprj().zone = 17;
  zmlprj().zunitsName.set("FEET");
  std::vector<int32_t> w = sendEnvironment(d.file("a.sfile"));
  // Sections 5, 6 and 10 of an interpreter that started in this process go out whole.
  Offsets o = offsets(w);
  EXPECT_EQ(w[o.general], 1);
  EXPECT_EQ(w[o.userFiles], 1);
  EXPECT_EQ(w[o.sources], 1);
  EXPECT_FALSE(zmlUnitOpen(1));

  freshProcess();
  EXPECT_EQ(SPJTST(), 0);
  receiveEnvironment(d.file("b.sfile"), w);
  EXPECT_EQ(zmlcmn().prompt.initialised, 1);
  EXPECT_EQ(var(".G"), "global");
  EXPECT_EQ(var("L"), "local");
  EXPECT_EQ(SPJTST(), 1);
  EXPECT_EQ(zmlprj().zone, 17);
  EXPECT_EQ(zmlprj().zunitsName.str(), "FEET");
  // The user file reopens after the record already read.
  EXPECT_EQ(ufltab().units[0].unit, 0);
  len = 16;
  ZMLURD(Field::of("1"), r, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::string(r.data(), 2), "r2");
}

TEST(Environment, UnchangedSectionsGoOutAsFlagsAndTheReceiverKeepsItsCopies) {
  TempDir d;
  startInterpreter();
  symset(Field::of(".G"), Field::of("kept"));
  zmlcmn().text.station.set("station-a");
  std::vector<int32_t> first = sendEnvironment(d.file("a.sfile"));
  freshProcess();
  receiveEnvironment(d.file("b.sfile"), first);
  // Nothing changes; without a kept copy the three sections are the flag 0 alone.
  gvFrameKeepReset();
  std::vector<int32_t> bare = sendEnvironment(d.file("c.sfile"));
  Offsets o = offsets(bare);
  EXPECT_EQ(bare[o.general], 0);
  EXPECT_EQ(bare[o.userFiles], 0);
  EXPECT_EQ(bare[o.sources], 0);
  // A receiver that has its own state keeps it for flag 0.
  receiveEnvironment(d.file("d.sfile"), first);
  receiveEnvironment(d.file("e.sfile"), bare);
  EXPECT_EQ(zmlcmn().text.station.str(), "station-a");
  EXPECT_EQ(var(".G"), "kept");

  // Between commands the base library keeps the received copy: the next command gets it.
  freshProcess();
  receiveEnvironment(d.file("f.sfile"), first);
  std::vector<int32_t> again = sendEnvironment(d.file("g.sfile"));
  Offsets a = offsets(again), b = offsets(first);
  EXPECT_EQ(std::vector<int32_t>(again.begin() + a.general, again.begin() + a.userFiles),
            std::vector<int32_t>(first.begin() + b.general, first.begin() + b.userFiles));
  freshProcess();
  receiveEnvironment(d.file("h.sfile"), again);
  EXPECT_EQ(zmlcmn().text.station.str(), "station-a");
  EXPECT_EQ(var(".G"), "kept");
}

TEST(Environment, ARunningFileContinuesOrFallsBackToTheTerminal) {
  TempDir d;
  for (bool removed : {false, true}) {
    startInterpreter();
    std::string f = d.file("run.zml");
    writeLines(f, {"one", "two", "three"});
    int32_t st = 0;
    srcRunFile(Field::of(f), st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(readLine(), "one");
    std::vector<int32_t> w = sendEnvironment(d.file("a.sfile"));
    if (removed) std::filesystem::remove(f);
    freshProcess();
    MessageCapture cap;
    receiveEnvironment(d.file("b.sfile"), w);
    if (!removed) {
      EXPECT_EQ(srcrec().i.filtyp, 2);
      EXPECT_EQ(readLine(), "two");
    } else {
      EXPECT_TRUE(cap.has("Unable to reopen ZML file " + f)) << cap.text();
      EXPECT_TRUE(cap.has("Resetting ZML input source to &TTY"));
      EXPECT_EQ(srcrec().i.filtyp, 1);
    }
  }
}

TEST(Environment, ChannelAndBitSetRecords) {
  TempDir d;
  freshProcess();
  int32_t ch = 0, st = 0, set = 0;
  MEMCRE(2, ch, st);
  EXPECT_EQ(captured(d.file("m.sfile"), [&] { MEMSND(ch, 0, 2); }), (std::vector<int32_t>{0, 2}));
  BITCRE(set);
  EXPECT_EQ(captured(d.file("b.sfile"), [&] { BITSND(set); }), (std::vector<int32_t>{-1}));
  BITSET(set, 3);
  BITSET(set, 40);
  std::vector<int32_t> bits = captured(d.file("b2.sfile"), [&] { BITSND(set); });
  EXPECT_EQ(bits, (std::vector<int32_t>{3, 40, -1}));
  int32_t other = 0;
  BITCRE(other);
  BITSET(other, 7);
  receiveFrom(d.file("b3.sfile"), bits, [&] { BITRCV(other); });
  EXPECT_EQ(BITTST(other, 7), 0);
  EXPECT_EQ(BITTST(other, 40), 1);
  // Records are stored as they come; the length must be the expected one.
  int32_t n = 0;
  receiveFrom(d.file("m2.sfile"), {2, 2, 10, 11, 20, 21}, [&] { MEMRCV(ch, n, 2); });
  EXPECT_EQ(n, 2);
  std::array<int32_t, 2> rec{};
  MEMGET(ch, 2, std::span<int32_t>(rec), st);
  EXPECT_EQ(rec, (std::array<int32_t, 2>{20, 21}));
  struct Bad {
    std::vector<int32_t> words;
    std::function<void()> call;
    const char* message;
  };
  const Bad bad[] = {
      {{1, 3, 0, 0, 0}, [&] { MEMRCV(ch, n, 2); }, "Inconsistent record length (MEMRCV)"},
      {{2000000000, 2, 1, 1}, [&] { MEMRCV(ch, n, 2); }, "End of SFILE (MEMRCV)"},
      {{5, 4, -1}, [&] { BITRCV(other); }, "End of SFILE (BITRCV)"},
      {{5}, [&] { BITRCV(other); }, "End of SFILE (BITRCV)"},
  };
  for (const auto& b : bad) {
    MessageCapture cap;
    EXPECT_EQ(endCode([&] { receiveFrom(d.file("x.sfile"), b.words, b.call); }), 0);
    EXPECT_TRUE(cap.has(b.message)) << cap.text();
  }
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { captured(d.file("y.sfile"), [&] { MEMSND(ch, 0, 10001); }); }), 0);
  EXPECT_TRUE(cap.has("record too long (MEMSND)"));
}

TEST(Environment, DamagedEnvironmentsEndWithTheFatalMessage) {
  TempDir d;
  startInterpreter();
  symset(Field::of(".G"), Field::of("x"));
  std::vector<int32_t> good = sendEnvironment(d.file("a.sfile"));
  Offsets o = offsets(good);
  auto with = [&](std::size_t at, int32_t v) {
    std::vector<int32_t> w = good;
    w[at] = v;
    return w;
  };
  const std::size_t stacks = o.sources + 1 + 177 + 352 + 185 + 160;
  struct Case {
    std::vector<int32_t> words;
    const char* message;
  };
  std::vector<Case> cases = {
      {with(o.userFiles + 1, 9), "End of SFILE (ZMLRC2)"},              // a user-file mode
      {with(o.general + 1 + 23, 5000), "End of SFILE (ZMLRC1)"},        // a condition length
      {with(o.sources + 1, -7), "End of SFILE (SRCRCV)"},               // the source stack
      {with(stacks, 70000), "End of SFILE (STKRCV)"},                   // the free-list head
      {with(stacks + 1, 1), "End of SFILE (STKRCV)"},                   // a cell linked to itself
      {with(stacks + 1 + 65536, 100000000), "End of SFILE (MEMRCV)"},   // the overflow count
      {with(o.pool + 3, 100000000), "Cannot read from string environment file"},  // a text length
  };
  // Cut short anywhere: inside a flagged section, the pool, the stacks, the menus.
  for (std::size_t cut : {o.general + 100, o.sources - 3, o.sources + 40, stacks + 1000,
                          good.size() - 20, good.size() - 1})
    cases.push_back({std::vector<int32_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)), ""});
  for (const auto& c : cases) {
    freshProcess();
    MessageCapture cap;
    EXPECT_EQ(endCode([&] { receiveEnvironment(d.file("b.sfile"), c.words); }), 0) << c.message;
    // A cut inside the variables or the pool gives their own receivers' fatal texts.
    bool seen = *c.message ? cap.has(c.message)
                           : cap.has("End of SFILE (") || cap.has("End-of-file while") ||
                                 cap.has("Cannot read from");
    EXPECT_TRUE(seen) << c.message << "\n" << cap.text();
  }
}

// An interpreter that ends the command fatally (a pool that cannot grow, an empty stack popped,
// an internal fault) replies with the environment it received, not with what failed; one that
// started fresh replies with none. The command after it runs on the received state.
TEST(Environment, AFatalEndHandsOnTheEnvironmentItReceived) {
  TempDir d;
  startInterpreter();
  symset(Field::of(".G"), Field::of("kept"));
  std::vector<int32_t> sent = sendEnvironment(d.file("a.sfile"));
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* message;
  } cases[] = {
      {"pool",
       [] {
         strpool().growthLimit = static_cast<int32_t>(strpool().entries.size());
         for (int32_t h = 0;;) strnew(h);
       },
       "Not enough memory for string pool"},
      {"stack",
       [] {
         int32_t empty = 0, v = 0;
         STKPOP(empty, v);
       },
       "empty stack"},
      {"internal", [] { KCLOSE(99); }, "Invalid LUN (KCLOSE)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (bool fresh : {false, true}) {
      if (fresh) {
        startInterpreter();
      } else {
        freshProcess();
        receiveEnvironment(d.file("b.sfile"), sent);
      }
      symset(Field::of(".G"), Field::of("changed"));
      MessageCapture cap;
      endCode(k.fail);
      EXPECT_TRUE(cap.has(k.message)) << cap.text();
      std::vector<int32_t> reply = sendEnvironment(d.file("c.sfile"));
      if (fresh) {
        EXPECT_TRUE(reply.empty());
        continue;
      }
      EXPECT_EQ(reply, sent);
      freshProcess();
      receiveEnvironment(d.file("d.sfile"), reply);
      EXPECT_EQ(var(".G"), "kept");
      int32_t h = strcre(Field::of("more"));
      EXPECT_EQ(strtext(h), "more");
    }
  }
}

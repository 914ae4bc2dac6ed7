// Start-up and end: the registrations in their order, the version check, the error mode, and
// the status file and reply that AEXIT leaves for each end status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "gavlib/cpfile/cpfile.h"
#include "gavlib/dvisys/dvisys.h"
#include "gavlib/mapsys/mapsys.h"
#include "gavlib/orient/orient.h"
#include "gavlib/selsys/selsys.h"
#include "gavlib/clisys/clisys.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/stream.h"
#include "platform/gvfeat/session.h"
#include "process/argsys/argsys.h"
#include "vaultix/extnames.h"
#include "tests/support/gavtest.h"
#include "zml/zml/startup.h"

namespace {
// Exercises command start-up and end inside the test process. The end tests build a Started, which
// clears the call tables and runs AENTER, then point baseName into a temporary directory, raise an
// end and read back the files written under that name. endCode runs a callable and gives the code
// the process would have ended with, or -1 when the callable returned, so ends that do not return
// can be checked too. The command state is global, so the loops start up anew for each case.
std::vector<int32_t> ids(CallTable* t) {
  std::vector<int32_t> out;
  for (const auto& [id, fn] : gvCallOrder(t)) out.push_back(id);
  return out;
}

// A file that cannot be opened gives an empty string, so a missing status file shows as a failed
// comparison.
std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string l;
  std::getline(in, l);
  return l;
}

struct Started {
  Started() {
    // Cleared first, so the order lists hold just what this AENTER registers.
    gvCallReset();
    // A value left in the environment would reach the version check and could stop AENTER.
    unsetenv("GAV_LIBRARY_VERSION");
    AENTER(databaseLinkSteps());
    // As after ARGEND: the command received its session state, so its end writes a reply.
    argcmn().received = 1;
  }
  // Drops the routines a test put into the slots, so they do not outlast it.
  ~Started() { gvCallReset(); }
};
}  // namespace

// Each routine start-up registers has its slot's declared signature; a swap would not compile.
static_assert(SlotAccepts<FeatCalls, kFeatSelValue, decltype(&VALSEL)>);
// The negated checks guard SlotAccepts itself: if it took every routine, the positive ones would
// still pass.
static_assert(!SlotAccepts<FeatCalls, kFeatSelState, decltype(&VALSEL)>);
static_assert(!SlotAccepts<FeatCalls, kFeatDummy3, decltype(&DUMF64)>);
static_assert(SlotAccepts<FeatCalls, kFeatDbEntries, decltype(&DBIQOP)>);
static_assert(SlotAccepts<FeatCalls, kFeatDbShutdown, decltype(&CsaShutdownCb)>);
static_assert(!SlotAccepts<FeatCalls, kFeatDbInit, decltype(&DBIQOP)>);
static_assert(!SlotAccepts<FeatCalls, kFeatDbLast + 3, decltype(&DBIXCL)>);
static_assert(!SlotAccepts<BaseCalls, kBaseCommandLine, decltype(&AEXIT)>);

TEST(Startup, RegistersEveryIdInOrderWithItsRoutine) {
  Started s;
  // REGBCB registers 65 and 79; 78, the event poll, comes last from REGFCB.
  EXPECT_EQ(ids(BASE_Call(65)), (std::vector<int32_t>{65, 79, 78}));
  // The order is that of registration, not of number: 1 to 8, 11 to 59, then the seven listed
  // below. That is 8 + 49 + 7 = 64, each id from 1 to 64 once.
  std::vector<int32_t> feat{1, 2, 3, 4, 5, 6, 7, 8};
  for (int32_t i = 11; i <= 59; ++i) feat.push_back(i);
  for (int32_t i : {62, 61, 60, 10, 9, 63, 64}) feat.push_back(i);
  EXPECT_EQ(ids(FEAT_Call(1)), feat);

  EXPECT_EQ(CALL_GetCall(BASE_Call(65), 65), gvAsCall(&AEXIT));
  EXPECT_EQ(CALL_GetCall(BASE_Call(79), 79), gvAsCall(&CLIMSG));
  EXPECT_EQ(CALL_GetCall(BASE_Call(78), 78), gvAsCall(&CsaCheckForCallback));
  // The cast names the slot's signature, so the address taken is that of the DBINAM with this
  // type.
  EXPECT_EQ(CALL_GetCall(FEAT_Call(1), 1), gvAsCall(static_cast<FeatCbTableName>(&DBINAM)));
  EXPECT_EQ(CALL_GetCall(FEAT_Call(2), 2), gvAsCall(&VALSEL));
  EXPECT_EQ(CALL_GetCall(FEAT_Call(3), 3), gvAsCall(&SELSTA));
  EXPECT_EQ(CALL_GetCall(FEAT_Call(4), 4), gvAsCall(&SELCB4));
  const std::pair<int32_t, CallFn> named[] = {
      {5, gvAsCall(&CsaInitCb)}, {6, gvAsCall(&CsaAttachParent)}, {7, gvAsCall(&CsaShutdownCb)},
      {8, gvAsCall(&DBICON)},    {9, gvAsCall(&DBIDIS)},          {10, gvAsCall(&DBICMA)},
      {32, gvAsCall(&DBMSEXECUTE)}, {54, gvAsCall(&DBICWR)},     {56, gvAsCall(&DBICAD)},
      {60, gvAsCall(&DBIVCL)},   {62, gvAsCall(&DBIVOP)},         {63, gvAsCall(&DUMF63)},
      {64, gvAsCall(&DUMF64)}};
  for (const auto& [id, fn] : named) EXPECT_EQ(CALL_GetCall(FEAT_Call(id), id), fn) << id;
  // The table above pins 13 routines; for the remaining link ids it is enough that something is
  // registered.
  for (int32_t id = 5; id <= 64; ++id) EXPECT_NE(CALL_GetCall(FEAT_Call(id), id), nullptr) << id;
}

TEST(Startup, InterpreterCommandsRunTheirSteps) {
  // Static because the steps are plain function pointers, whose lambdas cannot capture. They are
  // zeroed by hand since statics keep their values when the test is repeated.
  static int registered, tables;
  registered = tables = 0;
  InterpreterSteps steps{[](int32_t& s) { ++registered; s = 0; }, [] { ++tables; }};
  gvCallReset();
  AENTER(steps, databaseLinkSteps());
  EXPECT_EQ(registered, 1);
  EXPECT_EQ(tables, 1);
  // The interpreter's real steps get a run as well; the check is that AENTER comes back.
  AENTER(interpreterSteps(), databaseLinkSteps());
  gvCallReset();
}

TEST(Startup, ResetsTheStaticBlocks) {
  // These fields get values other than the ones start-up should leave, so a block that AENTER
  // skipped would fail below.
  argcmn().zmlState = 1;
  argcmn().reply = 0;
  argcmn().relate = 1;
  dvisys().position[0] = 5;
  {
    // Mode 1 stores this similarity (scale 2) and mode 2 reads the current one back; after
    // start-up that must be the affine identity.
    double c[8] = {2, 0, 0, 2, 5, 5, 0, 0};
    int32_t kind = kTrnSimilarity;
    DGMATX(1, kind, c);
  }
  Started s;
  double c[8];
  int32_t kind = 0;
  DGMATX(2, kind, c);
  EXPECT_EQ(kind, kTrnAffine);
  EXPECT_EQ((std::vector<double>(c, c + 6)), (std::vector<double>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(argcmn().zmlState, 0);
  EXPECT_EQ(argcmn().reply, 1);
  EXPECT_EQ(argcmn().relate, 0);
  EXPECT_EQ(dvisys().position[0], -99999);
  EXPECT_EQ(dvisys().size[0], 1);
  EXPECT_EQ(dvisys().values[3], 1.0);
}

TEST(Startup, VersionCheck) {
  struct Case {
    const char* libs;  // nullptr: the library's own
    bool stops;
  };
  // Trailing blanks do not count in the comparison, so the padded "7.1.2" passes, while "7.0.1"
  // stops the start-up.
  const Case cases[] = {{nullptr, false}, {"7.1.2", false}, {"7.1.2     ", false}, {"7.0.1", true}};
  for (const auto& c : cases) {
    gvCallReset();
    if (c.libs)
      setenv("GAV_LIBRARY_VERSION", c.libs, 1);
    else
      unsetenv("GAV_LIBRARY_VERSION");
    MessageCapture cap;
    int code = endCode([] { AENTER(databaseLinkSteps()); });
    if (!c.stops) {
      EXPECT_EQ(code, -1) << c.libs;
      EXPECT_TRUE(cap.lines().empty()) << cap.text();
      continue;
    }
    // A mismatch also ends with code 0, so the three messages are what tell the reason.
    EXPECT_EQ(code, 0);
    ASSERT_EQ(cap.lines().size(), 3u);
    EXPECT_EQ(cap.lines()[0].second, "Program expects libraries for \"7.1.2\" version of GAV,");
    EXPECT_EQ(cap.lines()[1].second,
              "The dynamic libraries found are for the \"7.0.1\" version of GAV.");
    EXPECT_EQ(cap.lines()[2].second, "Exit!");
  }
  // The last case leaves "7.0.1" set, which would stop a later AENTER in this process that does
  // not clear it.
  unsetenv("GAV_LIBRARY_VERSION");
  gvCallReset();
}

TEST(Startup, ErrorModeFromGavDebug) {
  // Just the exact upper-case "ON" gives mode 0; "on" and "ON" with a trailing blank count as if
  // the variable were unset.
  const std::pair<const char*, uint32_t> cases[] = {
      {nullptr, 0x8003}, {"on", 0x8003}, {"ON ", 0x8003}, {"ON", 0}};
  for (const auto& [value, mode] : cases) {
    if (value)
      setenv("GAV_DEBUG", value, 1);
    else
      unsetenv("GAV_DEBUG");
    CPINI();  // no debugger is attached: no break
    EXPECT_EQ(gvErrorMode(), mode) << (value ? value : "unset");
  }
  unsetenv("GAV_DEBUG");
}

TEST(End, StatusFileAndReplyForEachEnd) {
  TempDir d;
  struct Case {
    int32_t status;
    const char* word;
    int code;  // -1: AEXIT returned
    bool traceback;
  };
  // Status 7 lies outside the three defined ones: it is worded AOK like a normal end, yet ends the
  // process as 2 and 3 do. Just 3 brings a traceback.
  const Case cases[] = {{1, "AOK", -1, false}, {2, "ERROR", 0, false}, {3, "FATAL", 0, true},
                        {7, "AOK", 0, false}};
  for (const auto& c : cases) {
    Started s;
    argcmn().baseName.set(d.file("cmd"));
    MessageCapture cap;
    int code = endCode([&] {
      int32_t st = c.status;
      AEXIT(st);
    });
    EXPECT_EQ(code, c.code) << c.word;
    std::string line = firstLine(d.file("cmd.status"));
    // The word is padded with blanks to 16 characters: "AOK" is followed by 13.
    EXPECT_EQ(line, std::string(c.word) + std::string(16 - std::strlen(c.word), ' '));
    EXPECT_EQ(cap.has("Traceback"), c.traceback);
    // The reply: the seven sections of the command environment, no ZML part.
    std::vector<int32_t> w;
    // ASSERT, since without a reply w would be empty and w[0] below out of range.
    ASSERT_EQ(gvWordFileRead(d.file("cmd.sfile"), w), 0);
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0], kSecMessages);
  }
}

TEST(End, ErrorAndFatalEndThroughTheHandler) {
  TempDir d;
  const std::pair<void (*)(), const char*> cases[] = {
      {[] { ERROR("Bad thing"); }, "ERROR"}, {[] { FATAL("Worse thing"); }, "FATAL"}};
  for (const auto& [raise, word] : cases) {
    Started s;
    argcmn().baseName.set(d.file("cmd"));
    MessageCapture cap;
    // ERROR and FATAL reach AEXIT through base call-back 65, which Started registered. Both end
    // with code 0, so the status word alone tells them apart here.
    EXPECT_EQ(endCode(raise), 0);
    EXPECT_EQ(Field::str(Field::of(firstLine(d.file("cmd.status")))), word);
  }
}

TEST(End, ZmlPartOnlyWhenReceived) {
  TempDir d;
  for (int32_t zml : {0, 1}) {
    Started s;
    argcmn().baseName.set(d.file("cmd"));
    if (zml) AEXZML();
    int32_t st = 1;
    AEXIT(st);
    std::vector<int32_t> w;
    ASSERT_EQ(gvWordFileRead(d.file("cmd.sfile"), w), 0);
    // With the ZML part: two empty frames (ZML, plot) before the messages section.
    if (zml)
      EXPECT_EQ((std::vector<int32_t>(w.begin(), w.begin() + 3)),
                (std::vector<int32_t>{0, 0, kSecMessages}));
    else
      EXPECT_EQ(w[0], kSecMessages);
  }
}

// The status is written after the reply: a fatal message raised while the interpreter's part
// of the reply is written ends the run FATAL, never AOK.
TEST(End, AFatalMessageWhileTheReplyIsWrittenEndsFatal) {
  TempDir d;
  Started s;
  argcmn().baseName.set(d.file("cmd"));
  // Gives the reply an interpreter part, without which the send slot replaced below would have no
  // record to pass on.
  AEXZML();
  // Raises the fatal message from inside the end handler. The slot is set after Started, whose
  // reset would have cleared it.
  CALL_SetBase<kBaseZmlSend>([](int32_t&) { FATAL("record too long (MEMSND)"); });
  MessageCapture cap;
  // As a program ends: through the base library, which runs the handler once.
  EXPECT_EQ(endCode([] { AEXNRM(); }), 0);
  EXPECT_EQ(Field::str(Field::of(firstLine(d.file("cmd.status")))), "FATAL");
  EXPECT_TRUE(cap.has("record too long (MEMSND)")) << cap.text();
}

TEST(End, ACommandThatEndsBeforeItsStateHasOnlyAStatusFile) {
  TempDir d;
  Started s;
  // Undoes what Started set. With no state received the reply is left out, but the status file is
  // still written.
  argcmn().received = 0;
  argcmn().baseName.set(d.file("cmd"));
  MessageCapture cap;
  EXPECT_EQ(endCode([] { FATAL("Cannot read argument (ARGRCH)"); }), 0);
  EXPECT_EQ(Field::str(Field::of(firstLine(d.file("cmd.status")))), "FATAL");
  EXPECT_FALSE(std::filesystem::exists(d.file("cmd.sfile")));
}

TEST(End, NoReplyWhenTheFlagIsCleared) {
  TempDir d;
  Started s;
  argcmn().baseName.set(d.file("cmd"));
  // Set after start-up, which puts the flag back to 1. Unlike received = 0, this suppresses the
  // status file as well as the reply.
  argcmn().reply = 0;
  int32_t st = 1;
  AEXIT(st);
  EXPECT_FALSE(std::filesystem::exists(d.file("cmd.status")));
  EXPECT_FALSE(std::filesystem::exists(d.file("cmd.sfile")));
}

TEST(End, AStatusFileThatCannotBeMadeIsSilentAndTheReplyStillGoes) {
  TempDir d;
  Started s;
  // A directory under the status file's name makes opening that file for writing fail.
  std::filesystem::create_directory(d.file("cmd.status"));
  argcmn().baseName.set(d.file("cmd"));
  MessageCapture cap;
  int32_t st = 1;
  AEXIT(st);
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
  // The obstacle must still be there: AEXIT may not remove it to make room for its file.
  EXPECT_TRUE(std::filesystem::is_directory(d.file("cmd.status")));
  std::vector<int32_t> w;
  EXPECT_EQ(gvWordFileRead(d.file("cmd.sfile"), w), 0);
}

TEST(End, DisconnectsTheInterApplicationLinkOnlyForGav) {
  TempDir d;
  static int disconnects;
  static int32_t open;
  const std::pair<const char*, int> cases[] = {{"GAV", 1}, {"DXFIMPORT", 0}};
  for (const auto& [who, want] : cases) {
    for (int32_t isOpen : {0, 1}) {
      Started s;
      argcmn().baseName.set(d.file("cmd"));
      disconnects = 0;
      open = isOpen;
      CALL_SetBase<kBaseIacOpen>([]() -> int32_t { return open; });
      CALL_SetBase<kBaseIacDisconnect>([] { ++disconnects; });
      MESIAM(Field::of(who));
      int32_t st = 1;
      AEXIT(st);
      // Of the four combinations just GAV with an open link disconnects, and does so once.
      EXPECT_EQ(disconnects, isOpen ? want : 0) << who << " " << isOpen;
    }
  }
}

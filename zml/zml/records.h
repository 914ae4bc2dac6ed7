// The interpreter's named static blocks: ZMLCMN, the trace switches, the current source's
// reporting fields, the last-condition record and the start-up tables (DIRTAB, FUNTAB, the
// source-kind names, the user-file table, the file cache and the TTY-push record). One
// instance each for the process; each reset gives the state before the table initialisers.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/gvbase/field.h"
#include "zml/zml/filecache.h"
#include "zml/zml/linelimit.h"

// Text group of ZMLCMN (8896 characters), in the order the environment carries it.
struct ZmlTextGroup {
  Chars<kZmlLine> line;          // the current statement
  Chars<kZmlLine> work;          // the line being expanded
  Chars<kZmlLine> repetition;    // items of a command repetition
  Chars<kZmlLine> token;         // the last token read by TOKNXT
  Chars<128> watchFile;      // file of &WATCH
  Chars<kZmlLine> deferred;      // text split off by ZMLTCN
  Chars<kZmlLine> runArgs;       // arguments of the ZML file run last
  Chars<128> dataCommand;    // command line of the open &DATA block
  Chars<128> dataFile;       // its temporary file
  Chars<32> indexVar;        // variable of the innermost &DO loop
  Chars<kZmlLine> condition;     // &WHILE or &UNTIL condition of the innermost loop
  Chars<kZmlLine> listText;      // items of the innermost &LIST loop
  Chars<128> station;        // set by &STATION
  // function open/close, in-line expansion open/close, repetition open/close, suppression,
  // continuation, separation, variable substitution
  std::array<Chars<16>, 10> special;
};
static_assert(sizeof(ZmlTextGroup) == 8896);

// Integer group of ZMLCMN (74 words), in the order the environment carries it.
struct ZmlIntGroup {
  int32_t blockKind = 0;  // 5 &DO, 12 &IF, 7 &ELSE, 23 &SELECT, 3 routine call, 37 &DATA
  int32_t loopKind = 0;
  int32_t returnPos = 0;
  int32_t ifJustRan = 0;
  int32_t elseJustRan = 0;
  int32_t conditionFalse = 0;
  int32_t partDone = 0;
  int32_t selectValue = 0;
  int32_t selectJustRan = 0;
  int32_t clauseJustRan = 0;
  int32_t clausePending = 0;
  int32_t clauseMatched = 0;
  int32_t argsPending = 0;  // no directive has run yet in the file just started
  int32_t runArgLength = 0;
  int32_t dataDepth = 0;
  int32_t dataUnit = 0;
  double loopStart = 0, loopEnd = 0, loopIncrement = 0;
  int32_t indexVarLength = 0;
  int32_t conditionLength = 0;
  int32_t listLength = 0;
  int32_t whileFlag = 0;
  int32_t untilFlag = 0;
  int32_t lineLength = 0;
  int32_t workLength = 0;
  int32_t repetitionLength = 0;
  int32_t repetitionInsert = 0;
  int32_t repetitionScan = 0;
  int32_t tokenLength = 0;
  int32_t tokenStatus = 0;
  int32_t tokenPos = 0;
  int32_t routineCall = 0;
  int32_t qgtool = 0;
  int32_t menuPending = 0;
  int32_t echoStack = 0;  // value-stack handle
  int32_t echoMode = 0;   // 1 off, 2 on, 3 brief
  int32_t watchOn = 0;
  int32_t watchMessages = 0;
  int32_t ptOn = 0;
  int32_t abbreviations = 0;
  int32_t pendingLine = 0;
  int32_t messagesOff = 0;  // &MESSAGES &OFF is in force
  int32_t fullscreen = 0;
  int32_t terminalTypeSet = 0;
  int32_t changed = 0;
  int32_t blockDepth = 0;
  int32_t promptPushed = 0;
  int32_t testOn = 0;
  int32_t deferredLength = 0;
  int32_t rawLine = 0;
  int32_t ptStatsPending = 0;
  int32_t receivedWord = 0;  // written only by the environment receive
  int32_t bracket = 0;
  int32_t severity = 0;
  int32_t listPos = 0;
  int32_t suppressPos = 0;
  std::array<int32_t, 10> specialLength{};
  int32_t fileCache = 0;
  int32_t watchCoordinates = 0;
  int32_t watchCommands = 0;
  int32_t randomSeed = 0;
};
static_assert(sizeof(ZmlIntGroup) == 74 * 4);

// Prompt group of ZMLCMN: not part of the two groups above.
struct ZmlPromptGroup {
  double lastX = 0, lastY = 0;  // the point of the last &GETPOINT
  int32_t pointSet = 0;
  int32_t pointKey = 0;
  Chars<128> prompt;
  Chars<128> savedPrompt;
  Chars<32> program;
  Chars<128> eofText;  // the end-of-input command text
  int32_t promptLength = 0;
  int32_t savedLength = 0;
  int32_t graphicsProgram = 0;  // enables the locator directives; 0 in these commands
  int32_t ttyPushDepth = 0;
  int32_t ttyPushEnabled = 0;
  int32_t initialised = 0;
  int32_t threadMenu = 0;
  int32_t eofLength = 0;
  Chars<128> pendingMenu;
};

struct ZmlCommon {
  ZmlTextGroup text;
  ZmlIntGroup ints;
  ZmlPromptGroup prompt;
  void reset() { *this = ZmlCommon(); }
};
// Inline: the statement loop asks for it many times per statement.
inline ZmlCommon& zmlcmn() {
  static constinit ZmlCommon block;
  return block;
}

// Trace switches of the interpreter modules, and the trace indent of ZMLMSG (4 to 60).
enum TraceModule : int32_t { kTrGen = 1, kTrStr, kTrSrc, kTrSym, kTrStk, kTrFun, kTrThr, kTrMenu, kTrIac };
struct ZmlTrace {
  std::array<int32_t, 10> on{};  // by module number 1 to 9
  int32_t indent = 4;
  bool operator()(TraceModule m) const { return on[static_cast<std::size_t>(m)] != 0; }
  void reset() { *this = ZmlTrace(); }
};
inline ZmlTrace& zmltrc() {
  static ZmlTrace block;
  return block;
}

// SRCREC: the current input source. The integer store (177 words) and the text store (1408
// characters) travel with the environment in this order; the display-menu store does not.
struct SourceInts {
  int32_t srcstk = 0;  // source stack (9 values per saved source)
  int32_t srcdep = 1;  // sources of the current thread
  std::array<int32_t, 4> pthcnt{};   // directories of the four search paths
  std::array<int32_t, 128> pthdir{};  // 32 rows of 4 string handles: [row * 4 + kind - 1]
  int32_t filstr = 0;   // string handle of the source name
  int32_t fillin = 0;   // line at which the current statement began
  int32_t fillun = -1;  // unit of the open file
  int32_t filtyp = 1;   // source kind
  int32_t filcnu = 0;   // continuation lines read beyond fillin
  int32_t fillen = 0;
  int32_t menlvl = 0;
  int32_t mendsp = 0;
  int32_t menuid = 0;
  int32_t qalpha = 0;
  int32_t qmenu = 0;
  int32_t cachlo = 0;  // command-cache ring: oldest and newest slot (1 to 10; 0 when empty)
  int32_t cachhi = 0;
  std::array<int32_t, 10> cachln{};
  int32_t qbrkup = 0;
  int32_t blstk = 0;
  int32_t elstk = 0;
  int32_t leninp = 0;
  int32_t numlin = 0;
  int32_t qkache = 0;
  int32_t srcchg = 0;
  int32_t sevstk = 0;
  int32_t erract = -1;
  int32_t wrnact = 0;
  int32_t qhndlr = 0;
  int32_t menstk = 0;
  int32_t dirstk = 0;
  int32_t dirsav = 0;
  int32_t brkstk = 0;
  int32_t lclstk = 0;
  int32_t filshl = 0;
  int32_t brknml = 0;
  int32_t filenc = 0;
  int32_t reserved = 0;
};
static_assert(sizeof(SourceInts) == 177 * 4);
struct SourceTexts {
  Chars<kZmlLine> inplin;
  Chars<128> filnam;
  Chars<128> filshr;
  Chars<128> brknam;
};
static_assert(sizeof(SourceTexts) == 1408);
struct SourceMenu {
  int32_t mentyp = 0;
  std::array<int32_t, 7> posary{};
  std::array<int32_t, 3> sizary{};
  std::array<float, 4> dmenxy{};
  Chars<128> mnothr;
  Chars<128> stripe;
  Chars<kZmlLine> pinact;
};
struct SourceRecord {
  SourceInts i;
  SourceTexts t;
  SourceMenu m;
  void reset() { *this = SourceRecord(); }
};
// Inline: the statement loop asks for it many times per statement.
inline SourceRecord& srcrec() {
  static constinit SourceRecord block;
  return block;
}
// The name of the current thread (blank while no thread is current).
std::string_view currentThreadName();

// The last condition: written at every message of levels 1 to 3 and by the severity step.
struct LastCondition {
  Chars<128> file;
  int32_t line = 0;
  int32_t severity = 0;
  Chars<32> thread;
  void reset() { *this = LastCondition(); }
};
LastCondition& zmllast();

// DIRTAB: the 85 directive names with their codes; display names for the full forms only.
struct DirectiveTable {
  static constexpr int kEntries = 85;
  std::array<Chars<18>, kEntries> names;
  std::array<int32_t, kEntries> code{};
  int32_t count = 0;
  std::array<Chars<18>, kEntries> display;
  void reset() { *this = DirectiveTable(); }
};
// Inline: the statement loop asks for it many times per statement.
inline DirectiveTable& dirtab() {
  static constinit DirectiveTable block;
  return block;
}

// FUNTAB: the 100 function names in alphabetical order, the code of each entry and the entry
// of each code.
struct FunctionTable {
  static constexpr int kEntries = 100;
  std::array<Chars<12>, kEntries> names;
  std::array<int32_t, kEntries> code{};
  std::array<int32_t, kEntries + 1> entry{};  // by code 1 to 100
  void reset() { *this = FunctionTable(); }
};
FunctionTable& funtab();

// SRCKND names: 11 names of 14 characters and the map from kind 0 to 30 to a name number.
struct SourceKindNames {
  std::array<Chars<14>, 12> names;  // 0 is the empty name
  std::array<int32_t, 31> map{};
  void reset() { *this = SourceKindNames(); }
};
SourceKindNames& srckind();
// The name of a source kind (empty outside the map).
std::string_view sourceKindName(int32_t kind);

// The source layer's display-menu store and terminal flag as SRCBD sets them.
struct SourceStore {
  Chars<128> menuSource;
  std::array<float, 4> digitizerCorners{0, 0, 0, 0};
  int32_t noTerminal = 0;
  void reset() { *this = SourceStore(); }
};
SourceStore& srcstore();

// UFLTAB: the 20 user-file units of [OPEN], [READ], [WRITE] and [CLOSE].
struct UserFile {
  int32_t mode = 0;  // 0 free, 1 read, 2 write, 3 append
  int32_t unit = 0;
  int32_t records = 0;
  Chars<128> name;
};
struct UserFileTable {
  std::array<UserFile, 20> units;
  void reset() { *this = UserFileTable(); }
};
UserFileTable& ufltab();

// KFLTAB: the ZML file cache (zml/zml/filecache.h).

// The TTY-push record of the environment transfer.
struct TtyPush {
  int32_t pushed = 0;
  int32_t depth = 0;
  void reset() { *this = TtyPush(); }
};
TtyPush& pgttab();

// Every block above back to its reset state (tests, and start-up before the initialisers).
void zmlResetRecords();

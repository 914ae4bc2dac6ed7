// The interpreter's two vocabularies, one row per verb: the directives (codes 1 to 67) and the
// functions (codes 1 to 100). A row holds everything the interpreter knows of its verb; the
// dispatchers, the name lookups, the usage texts and the start-up tables DIRTAB and FUNTAB
// all read the rows, so a new verb is one row and its handler.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Directive codes.
namespace dir {
enum Code : int32_t {
  kNone = 0,
  kAbbreviations = 1, kArgs = 2, kCall = 3, kTest = 4, kDo = 5, kEcho = 6, kElse = 7, kEnd = 8,
  kPause = 9, kGoto = 10, kHelp = 11, kIf = 12, kLabel = 13, kListVar = 14, kListLocal = 15,
  kListGlobal = 16, kMessages = 17, kReturn = 18, kPt = 19, kRoutine = 20, kRun = 21,
  kRunWatch = 22, kSelect = 23, kGetLastPoint = 24, kSetVar = 25, kWorkspace = 26, kStop = 27,
  kSystem = 28, kTb = 29, kTty = 30, kWatch = 31, kConvWatchToZml = 32, kType = 33,
  kZmlPath = 34, kWhen = 35, kOtherwise = 36, kData = 37, kMenu = 38, kTerminal = 39,
  kDescribe = 40, kGetPoint = 41, kPushPoint = 42, kSeverity = 43, kListFiles = 44,
  kSetChar = 45, kMenuPath = 46, kDaLines = 47, kFullscreen = 48, kListChar = 49, kShow = 50,
  kFormat = 51, kStation = 52, kFlushPoints = 53, kGtool = 54, kUsage = 55, kCommands = 56,
  kDateFormat = 57, kDelVar = 58, kPopup = 59, kListProgram = 60, kThread = 61, kEncode = 62,
  kTranslate = 63, kIacReturn = 64, kOs = 65, kCodePage = 66, kEnable = 67,
  kLast = kEnable,
};
}  // namespace dir

// Function codes.
namespace fun {
enum Code : int32_t {
  kAmbiguous = -1, kUnknown = 0,
  kMod = 1, kLength = 2, kSubstr = 3, kIndex = 4, kSearch = 5, kVerify = 6, kBefore = 7,
  kAfter = 8, kNull = 9, kTranslate = 10, kTrim = 11, kQuote = 12, kUnquote = 13, kDir = 14,
  kEntryName = 15, kPathName = 16, kDate = 17, kQuery = 18, kResponse = 19, kCalc = 20,
  kExists = 21, kSubst = 22, kGetChar = 23, kOpen = 24, kRead = 25, kWrite = 26, kClose = 27,
  kTruncate = 28, kRound = 29, kValue = 30, kVariable = 31, kGetCover = 32, kGetItem = 33,
  kMenu = 34, kListItem = 35, kUserName = 36, kMin = 37, kMax = 38, kShow = 39, kSin = 40,
  kCos = 41, kTan = 42, kAsin = 43, kAcos = 44, kAtan = 45, kAtan2 = 46, kSqrt = 47, kAbs = 48,
  kType = 49, kOkDistance = 50, kOkAngle = 51, kRadAng = 52, kAngRad = 53, kInvDistance = 54,
  kInvAngle = 55, kDelete = 56, kCvtDistance = 57, kGetLibrary = 58, kGetFile = 59,
  kGetChoice = 60, kExtract = 61, kDigNum = 62, kTask = 63, kKeyword = 64, kItemInfo = 65,
  kFormat = 66, kGetTin = 67, kLoCase = 68, kGetUnique = 69, kFileList = 70, kGetSymbol = 71,
  kGetGrid = 72, kLock = 73, kGetStack = 74, kGetImage = 75, kCopy = 76, kJoinFile = 77,
  kRename = 78, kScratchName = 79, kIacConnect = 80, kIacRequest = 81, kIacDisconnect = 82,
  kIacOpen = 83, kGetDatabase = 84, kUpCase = 85, kSort = 86, kListUnique = 87, kListFile = 88,
  kToken = 89, kAccess = 90, kIacClose = 91, kFormatDate = 92, kExp = 93, kLog = 94,
  kLog10 = 95, kRandom = 96, kGetDataLayer = 97, kGetDefLayers = 98, kGetLayerCols = 99,
  kQuoteExists = 100,
  kLast = kQuoteExists,
};
}  // namespace fun

// The states a suspended handler and the statement loop resume at when a fault returns.
namespace resume {
enum State : int32_t {
  kNone = 0,
  kRead = 101,          // the statement reader
  kStatement = 102,     // the statement pipeline
  kFunctions = 103,     // the pipeline, in its function expansion
  kDirective = 105,     // the directive dispatcher, then the directive's own state
  kEnd = 107,           // &END
  kGetPoint = 108,      // &GETPOINT
  kPushPoint = 109,     // &PUSHPOINT
  kFlushPoints = 110,   // &FLUSHPOINTS
  kGetLastPoint = 111,  // &GETLASTPOINT
  kDo = 112,            // &DO
};
}  // namespace resume

// Usage texts: lines separated by "\n"; a line with a tab starts a form, the command name
// before the tab, its first usage line after it; the lines up to the next form continue it.
using UsageText = const char*;

using DirectiveHandler = void (*)(int32_t& status);

// A directive. Its names are its entries of DIRTAB, each with the entry's place in that list
// (the order in which &COMMANDS shows it); the first name is shown, the others are its short
// forms, which &COMMANDS does not list.
struct DirectiveName {
  const char* text = nullptr;
  int16_t place = 0;  // 1-based DIRTAB entry
};
struct DirectiveRow {
  enum Flags : uint8_t {
    kKeepsArgs = 1,     // the pending arguments of a new file survive it
    kEchoesItself = 2,  // the handler echoes the statement after its own preparation
  };
  dir::Code code;
  std::array<DirectiveName, 4> names;
  DirectiveHandler handler;
  uint8_t flags;
  resume::State resume;  // where a fault it raised returns to, else kNone
  UsageText usage;
};

// How a function's arguments are made from the text between its brackets.
enum class FunctionArgs : uint8_t {
  kJoined,  // the whole text is one argument
  kText,    // blank runs separate arguments, comma runs are text
  kWords,   // blank runs and comma runs separate arguments
};
// A function handler: its code, its arguments (changed in place as it likes), the result and
// the status of the function call protocol; true with the result, false with the status.
using FunctionHandler = bool (*)(int32_t code, std::vector<std::string>& args, std::string& result, int32_t& status);
inline constexpr int32_t kAnyCount = 1 << 20;  // no upper bound on the argument count
struct FunctionRow {
  enum Flags : uint8_t {
    // Changes nothing but its result and issues no message of its own (a failure is only its
    // status), so a caller may try it and leave the statement to the statement loop on failure.
    kQuiet = 1,
  };
  const char* name;  // FUNTAB name (at most 12 characters)
  fun::Code code;
  int32_t minArgs, maxArgs;  // a count outside is status -2
  FunctionArgs args;
  FunctionHandler handler;  // nullptr: not part of this system yet
  uint8_t flags;
  UsageText usage;  // nullptr: one blank line under the name
};

// The usage code of a function is its code and this (ZMLUSG).
inline constexpr int32_t kFunctionUsage = 100;

// The rows by code (nullptr outside 1 to the last code), and all of them.
const DirectiveRow* zmlDirectiveRow(int32_t code);
std::span<const DirectiveRow> zmlDirectiveRows();
const FunctionRow* zmlFunctionRow(int32_t code);
// The function rows in FUNTAB order (alphabetical).
std::span<const FunctionRow> zmlFunctionRows();

// The declared signature of every call-back slot in use: one line per id, so that a routine
// registered under a slot whose signature it does not have fails to compile. Base slots are
// the base library's (the interpreter's set, the command runtime's 65, 78 and 79); projection
// slots the coverage projection-file reader and writer. Feature slots are declared beside the
// feature library (platform/gvfeat/session.h). A slot without a line here cannot be set or
// fetched through the typed routines of calltab.h: declare it first.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"
#include "platform/gvbase/prjcall.h"

struct BaseCalls;
struct ProjectCalls;
template <class Family, int32_t Id>
struct CallSlot;

// Base-library ids.
constexpr int32_t kBaseRdline = 16;          // RDLINE: next command line, vocabulary 1
constexpr int32_t kBaseZmlPrompt = 17;       // ZMLPRM: set the prompt
constexpr int32_t kBaseZmlStartup = 18;      // ZMLSTU: run the start-up file
constexpr int32_t kBaseZmlCacheLine = 19;    // ZMLLIN: queue a line in the command cache
constexpr int32_t kBaseZmlTool = 20;         // ZMLATL: run a GTOOL tool for &RUN
constexpr int32_t kBaseZmlCheck = 21;        // ZMLCHK: menu-or-alpha-source flag
constexpr int32_t kBaseZmlTtyPush = 22;      // ZMLTTD: push the terminal as source
constexpr int32_t kBaseZmlTtyPop = 23;       // ZMLTTX: pop it again
constexpr int32_t kBaseZmlNoTty = 24;        // ZMLNTT: set the no-terminal flag
constexpr int32_t kBaseZmlQuit = 25;         // ZMLQIT: end the interpreter
constexpr int32_t kBaseZmlInit = 26;         // ZMLINI: start the interpreter
constexpr int32_t kBaseZmlSetProgram = 27;   // ZMLPRG: set the program name
constexpr int32_t kBaseZmlGetProgram = 28;   // ZMLGPR: the program name (32 characters)
constexpr int32_t kBaseZmlListTools = 29;    // ZMLLAT: list the GTOOL tools
constexpr int32_t kBaseZmlPushPrompt = 30;   // ZMLSPR: save the prompt and set a new one
constexpr int32_t kBaseZmlPopPrompt = 31;    // ZMLRPR: restore the saved prompt
constexpr int32_t kBaseZmlEofText = 32;      // ZMLEOF: the end-of-input command text
constexpr int32_t kBaseFindFile = 33;        // SRCFNS: find a file along a search path
constexpr int32_t kBaseThreadId = 34;        // THRID: menu id of a named thread
constexpr int32_t kBaseZmlChs = 35;          // ZMLCHS: character value by number
constexpr int32_t kBaseZmlSend = 36;         // ZMLSND: send the ZML environment
constexpr int32_t kBaseZmlReceive = 37;      // ZMLRCV: receive it
constexpr int32_t kBaseSpjSet = 38;          // SPJSET: the interpreter's current projection
constexpr int32_t kBaseZmlReset = 39;        // ZMLRST: reset source and message environment
constexpr int32_t kBaseZmlMsgRestore = 40;   // ZMLMRS: restore the message state
constexpr int32_t kBaseZmlMsgOff = 41;       // ZMLMOF: message output off at a level
constexpr int32_t kBaseSmgReset = 42;        // SMGRST: screen-menu reset (no effect)
constexpr int32_t kBaseSmgFile = 43;         // SMGFIL: list a text file in the page window
constexpr int32_t kBaseSmgText = 44;         // SMGTXT: write one page line
constexpr int32_t kBaseSmgTextEnd = 45;      // SMGTXE: end text paging
constexpr int32_t kBaseSmgSetPage = 46;      // SMGWEE: set the lines per page
constexpr int32_t kBaseSmgPage = 47;         // SMGBIG: lines per page
constexpr int32_t kBaseSmgTextOpen = 48;     // SMGTXI: open the page window
constexpr int32_t kBaseZmlValSmg = 49;       // ZML_VALSMG: display value by code
constexpr int32_t kBaseSmgCheck = 50;        // SMGCHK: check a page-window geometry
constexpr int32_t kBaseZmlEnd = 51;          // ZMLEND: return from the current source
constexpr int32_t kBaseZmlTty = 52;          // ZMLTTY: the terminal becomes the source
constexpr int32_t kBaseZmlInt = 53;          // ZML_ZMLINT: integer value by number
constexpr int32_t kBaseZmlLog = 54;          // ZML_ZMLLOG: logical value by number
constexpr int32_t kBaseQuery = 55;           // FUNQRY: ask a yes/no question
constexpr int32_t kBaseZmlShowPrompt = 56;   // ZMLDPR: show the prompt
constexpr int32_t kBaseSmgHigh = 57;         // SMGHIH: paging off
constexpr int32_t kBaseSmgLow = 58;          // SMGLOW: no effect in the windowed layer
constexpr int32_t kBaseZmlFile = 59;         // ZMLFIL: a ZML file as the current source
constexpr int32_t kBaseListGet = 60;         // lstgetC: entry n of the list buffer
constexpr int32_t kBaseListClear = 61;       // LSTCLR: empty the list buffer
constexpr int32_t kBasePause = 62;           // PAUSET: pause for a number of seconds
constexpr int32_t kBaseWatchCoord = 64;      // ZMLWCO: watch echo of a coordinate line
constexpr int32_t kBaseEndHandler = 65;      // AEXIT: end of command
constexpr int32_t kBaseTimerHook = 66;       // grTimerHook: timer hook pumping messages
constexpr int32_t kBaseIacOpen = 73;         // iacIsOpen: is the application link open
constexpr int32_t kBaseIacDisconnect = 74;   // iacDisconnect: close it
constexpr int32_t kBaseKeyStroke = 75;       // GetXKeyStroke: last key of the canvases
constexpr int32_t kBaseRdline2 = 77;         // RDLINE2: next command line, vocabulary 2
constexpr int32_t kBaseDbEvent = 78;         // CsaCheckForCallback: database event poll
constexpr int32_t kBaseCommandLine = 79;     // CLIMSG: the 1024-character command line

// Base-library signatures shared by several slots.
using BaseCbNoArgs = void (*)();
using BaseCbLine = void (*)(Text line, int32_t& status);                 // 16, 77
using BaseCbPrompt = void (*)(CText text, int32_t& length);              // 17, 19, 30, 32
using BaseCbChs = void (*)(int32_t& variable, Text field, int32_t& length);
using BaseCbSend = void (*)(int32_t& force);
using BaseCbEndHandler = void (*)(int32_t& status);
using BaseCbCommandLine = void (*)(Text line);
using BaseCbSetProgram = void (*)(CText text);
using BaseCbGetProgram = void (*)(Text field);
using BaseCbLevel = void (*)(int32_t& level);
using BaseCbValueByNumber = int32_t (*)(int32_t& number);                // 49, 53, 54
using BaseCbStatusOfText = void (*)(CText text, int32_t& status);        // 20

#define GAV_CALL_SLOT(family, id, fn) \
  template <>                          \
  struct CallSlot<family, id> {        \
    using type = fn;                   \
  }

GAV_CALL_SLOT(BaseCalls, kBaseRdline, BaseCbLine);
GAV_CALL_SLOT(BaseCalls, kBaseZmlPrompt, BaseCbPrompt);
GAV_CALL_SLOT(BaseCalls, kBaseZmlStartup, void (*)(CText name));
GAV_CALL_SLOT(BaseCalls, kBaseZmlCacheLine, BaseCbPrompt);
GAV_CALL_SLOT(BaseCalls, kBaseZmlTool, BaseCbStatusOfText);
GAV_CALL_SLOT(BaseCalls, kBaseZmlCheck, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlTtyPush, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlTtyPop, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlNoTty, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlQuit, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlInit, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlSetProgram, BaseCbSetProgram);
GAV_CALL_SLOT(BaseCalls, kBaseZmlGetProgram, BaseCbGetProgram);
GAV_CALL_SLOT(BaseCalls, kBaseZmlListTools, void (*)(CText prefix));
GAV_CALL_SLOT(BaseCalls, kBaseZmlPushPrompt, BaseCbPrompt);
GAV_CALL_SLOT(BaseCalls, kBaseZmlPopPrompt, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlEofText, BaseCbPrompt);
GAV_CALL_SLOT(BaseCalls, kBaseFindFile, void (*)(CText name, int32_t& kind, Text path));
GAV_CALL_SLOT(BaseCalls, kBaseThreadId, void (*)(CText name, int32_t& menuId));
GAV_CALL_SLOT(BaseCalls, kBaseZmlChs, BaseCbChs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlSend, BaseCbSend);
GAV_CALL_SLOT(BaseCalls, kBaseZmlReceive, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseSpjSet, void (*)(CText name, int32_t& nameKind, int32_t& status));
GAV_CALL_SLOT(BaseCalls, kBaseZmlReset, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlMsgRestore, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlMsgOff, BaseCbLevel);
GAV_CALL_SLOT(BaseCalls, kBaseSmgReset, BaseCbNoArgs);
// SMGFIL(file name, 0, rows, columns, first row, first column, status).
GAV_CALL_SLOT(BaseCalls, kBaseSmgFile,
              void (*)(CText file, int32_t& zero, int32_t& rows, int32_t& columns,
                       int32_t& firstRow, int32_t& firstColumn, int32_t& status));
GAV_CALL_SLOT(BaseCalls, kBaseSmgText, BaseCbPrompt);
GAV_CALL_SLOT(BaseCalls, kBaseSmgTextEnd, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseSmgSetPage, BaseCbLevel);
GAV_CALL_SLOT(BaseCalls, kBaseSmgPage, int32_t (*)());
GAV_CALL_SLOT(BaseCalls, kBaseSmgTextOpen, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlValSmg, BaseCbValueByNumber);
GAV_CALL_SLOT(BaseCalls, kBaseSmgCheck,
              void (*)(int32_t& rows, int32_t& columns, int32_t& firstRow, int32_t& firstColumn,
                       int32_t& status));
GAV_CALL_SLOT(BaseCalls, kBaseZmlEnd, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlTty, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlInt, BaseCbValueByNumber);
GAV_CALL_SLOT(BaseCalls, kBaseZmlLog, BaseCbValueByNumber);
// FUNQRY(question, default, answer, length in: longest answer taken / out: its length, status).
GAV_CALL_SLOT(BaseCalls, kBaseQuery,
              void (*)(CText question, CText answerDefault, Text answer, int32_t& length,
                       int32_t& status));
GAV_CALL_SLOT(BaseCalls, kBaseZmlShowPrompt, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseSmgHigh, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseSmgLow, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseZmlFile, void (*)(CText name, CText arguments, int32_t& status));
// lstgetC(text out, entry n, buffer length): NUL-terminated, trailing blanks dropped.
GAV_CALL_SLOT(BaseCalls, kBaseListGet, void (*)(char* text, int32_t n, int32_t len));
GAV_CALL_SLOT(BaseCalls, kBaseListClear, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBasePause, int32_t (*)(CText message, int32_t& seconds));
GAV_CALL_SLOT(BaseCalls, kBaseWatchCoord, void (*)(CText text));
GAV_CALL_SLOT(BaseCalls, kBaseEndHandler, BaseCbEndHandler);
// grTimerHook(unused argument): the status of the message pump.
GAV_CALL_SLOT(BaseCalls, kBaseTimerHook, int32_t (*)(int32_t unused));
GAV_CALL_SLOT(BaseCalls, kBaseIacOpen, int32_t (*)());
GAV_CALL_SLOT(BaseCalls, kBaseIacDisconnect, BaseCbNoArgs);
// GetXKeyStroke(key out, second value out): 1 with a key, 0 (outputs untouched) without.
GAV_CALL_SLOT(BaseCalls, kBaseKeyStroke, int32_t (*)(char* key, int32_t* second));
GAV_CALL_SLOT(BaseCalls, kBaseRdline2, BaseCbLine);
GAV_CALL_SLOT(BaseCalls, kBaseDbEvent, BaseCbNoArgs);
GAV_CALL_SLOT(BaseCalls, kBaseCommandLine, BaseCbCommandLine);

GAV_CALL_SLOT(ProjectCalls, kProjectReader, ProjectFileCall);
GAV_CALL_SLOT(ProjectCalls, kProjectWriter, ProjectFileCall);
GAV_CALL_SLOT(ProjectCalls, kProjectReader2, ProjectFileCall);
GAV_CALL_SLOT(ProjectCalls, kProjectWriter2, ProjectFileCall);

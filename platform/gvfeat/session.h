// The feature library's start and end, its session sections (coverage, ISP, relate) and its
// call table. The ids of the feature call-backs and their signatures are fixed here.
#pragma once
#include <cstdint>
#include <span>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/field.h"

// Starts the feature library (status 0): runs database call-back 5, then 6 with the parent key
// of GAV_DB_PARENT_KEY when one is set. Ends it: runs the end hooks, writes what is still open,
// then runs database call-back 7 (status 0; -1 when a write or close of the run failed, each
// failure reported).
void FEATINIT(int32_t& status);
void FEATEND(int32_t& status);
// Resets the feature library's mixed-mode state at start-up.
void MIXINT();
// Coverage and ISP sections of the command environment; a damaged one ends the command with
// FATAL "Cannot read session state (CRCV)" or "(ISPRCV)".
void CRCV();
void CSND();
void ISPRCV();
void ISPSND();
// Relate section: written only when a command sets the relate flag (none here).
void RELSND();
// The table of the feature call-backs (one table for every id).
CallTable* FEAT_Call(int32_t id);

// Code that must run when the feature library ends (close and put files in place).
void gvFeatAtEnd(void (*hook)());
// The session's current coverage (the coverage section).
struct FeatSession {
  char coverage[129];
  int32_t isp;
};
FeatSession& gvFeatSession();

// Feature call-back ids and signatures.
constexpr int32_t kFeatTableName = 1;   // DBINAM
constexpr int32_t kFeatSelValue = 2;    // VALSEL
constexpr int32_t kFeatSelState = 3;    // SELSTA
constexpr int32_t kFeatSelSet = 4;      // SELCB4
constexpr int32_t kFeatDbFirst = 5;     // 5..62: the external-database link
constexpr int32_t kFeatDbInit = 5;      // CsaInitCb: the link's key and connect event
constexpr int32_t kFeatDbParent = 6;    // CsaAttachParent: adopt the parent's key
constexpr int32_t kFeatDbShutdown = 7;  // CsaShutdownCb: end the servers of the top process
constexpr int32_t kFeatDbConnect = 8;     // DBICON
constexpr int32_t kFeatDbDisconnect = 9;  // DBIDIS
constexpr int32_t kFeatDbCommitAll = 10;  // DBICMA
constexpr int32_t kFeatDbRollbackAll = 11;  // DBIRBA
constexpr int32_t kFeatDbRollback = 12;   // DBIRBK
constexpr int32_t kFeatDbCommit = 13;     // DBICMT
constexpr int32_t kFeatDbControlAll = 14;  // DBICTA
constexpr int32_t kFeatDbControl = 15;    // DBICTL
constexpr int32_t kFeatDbEntries = 16;    // 16..62: the statement and table entries
constexpr int32_t kFeatDbQueryOpen = 16;   // DBIQOP
constexpr int32_t kFeatDbQueryDescribe = 17;  // DBIQCD
constexpr int32_t kFeatDbQueryBlob = 18;   // DBIQBL
constexpr int32_t kFeatDbQueryNext = 19;   // DBIQNX
constexpr int32_t kFeatDbQueryValue = 20;  // DBIQVL
constexpr int32_t kFeatDbQueryClose = 21;  // DBIQCL
constexpr int32_t kFeatDbTableBegin = 22;   // DBITBG
constexpr int32_t kFeatDbTableColumn = 23;  // DBITCO
constexpr int32_t kFeatDbTableEnd = 24;     // DBITEN
constexpr int32_t kFeatDbTableCreate = 25;  // DBITCR
constexpr int32_t kFeatDbTableDrop = 26;    // DBITDR
constexpr int32_t kFeatDbInsertPrepare = 27;  // DBITIP
constexpr int32_t kFeatDbInsertValue = 28;    // DBITIV
constexpr int32_t kFeatDbInsertRow = 29;      // DBITIX
constexpr int32_t kFeatDbLoadEnd = 30;        // DBITLE
constexpr int32_t kFeatDbDropTable = 45;      // DBIDRP
constexpr int32_t kFeatDbKeyOpen = 46;        // DBICOP
constexpr int32_t kFeatDbKeyColumn = 47;      // DBICCL
constexpr int32_t kFeatDbKeyQuery = 48;       // DBICQO
constexpr int32_t kFeatDbKeyCache = 49;       // DBICCH
constexpr int32_t kFeatDbKeySearch = 50;      // DBICSR
constexpr int32_t kFeatDbKeyRange = 51;       // DBICRG
constexpr int32_t kFeatDbKeyFind = 52;        // DBICFT
constexpr int32_t kFeatDbKeyNext = 53;        // DBICNX
constexpr int32_t kFeatDbKeyWrite = 54;       // DBICWR
constexpr int32_t kFeatDbKeyDelete = 55;      // DBICDL
constexpr int32_t kFeatDbKeyAdd = 56;         // DBICAD
constexpr int32_t kFeatDbKeyGet = 57;         // DBICGV
constexpr int32_t kFeatDbKeyPut = 58;         // DBICPV
constexpr int32_t kFeatDbKeyEnd = 59;         // DBICEN
constexpr int32_t kFeatDbAccess = 31;         // DBIACC
constexpr int32_t kFeatDbExecute = 32;        // DBMSEXECUTE
constexpr int32_t kFeatDbExecNext = 33;       // DBIXNX
constexpr int32_t kFeatDbExecPrint = 34;      // DBIXFM
constexpr int32_t kFeatDbExecClose = 35;      // DBIXCL
constexpr int32_t kFeatDbListOpen = 36;       // DBILOP
constexpr int32_t kFeatDbListLine = 37;       // DBILFM
constexpr int32_t kFeatDbListClose = 38;      // DBILCL
constexpr int32_t kFeatDbDescColumn = 39;     // DBIDCO
constexpr int32_t kFeatDbDescOpen = 40;       // DBIDOP
constexpr int32_t kFeatDbDescName = 41;       // DBIDCN
constexpr int32_t kFeatDbDescClose = 42;      // DBIDCL
constexpr int32_t kFeatDbInfo = 43;           // DBIDBI
constexpr int32_t kFeatDbTables = 44;         // DBILTB
constexpr int32_t kFeatDbValueClose = 60;     // DBIVCL
constexpr int32_t kFeatDbValueGet = 61;       // DBIVGT
constexpr int32_t kFeatDbValueOpen = 62;      // DBIVOP
constexpr int32_t kFeatDbLast = 62;
constexpr int32_t kFeatDummy3 = 63;     // DUMF63
constexpr int32_t kFeatDummy4 = 64;     // DUMF64

// DBINAM(external name, TABLO directory out, user out, table out, database out, owner out,
// sub-directory out, status): resolves "database@owner@dir!user!table"; 0, or -1 when the
// name is not external or not resolvable.
using FeatCbTableName = void (*)(CText name, Text dir, Text user, Text table, Text database,
                                 Text owner, Text sub, int32_t& status);
// VALSEL(option): the value of the current selection for the option code.
using FeatCbSelValue = int32_t (*)(int32_t& option);
// SELSTA(state word).
using FeatCbSelState = void (*)(int32_t& word);
// SELCB4(table, directory, user, bit set out).
using FeatCbSelSet = void (*)(CText table, CText directory, CText user, int32_t& bitset);
using FeatCbDbInit = void (*)();
using FeatCbDbParent = void (*)(CText parentKey);
using FeatCbDbShutdown = int32_t (*)();
// DBICON(count texts of 320 characters one after another, count, status).
using FeatCbDbConnect = void (*)(CText texts, int32_t& count, int32_t& status);
using FeatCbDbName = void (*)(CText database);                       // DBIDIS
using FeatCbDbAll = void (*)();                                      // DBICMA, DBIRBA
using FeatCbDbNameStatus = void (*)(CText database, int32_t& status);  // DBIRBK, DBICMT
using FeatCbDbControlAll = void (*)(int32_t& type, int32_t& option, int32_t& status);
using FeatCbDbControl = void (*)(CText database, int32_t& type, int32_t& option, int32_t& status);
// Table creation and loading (22-30) and the drop statement (45).
using FeatCbDbText = void (*)(CText text);                                       // DBITBG, DBITEN
using FeatCbDbColumn = void (*)(CText item, const int32_t& type, const int32_t& width,
                                const int32_t& decimals, CText dbmsName, CText typeText, CText extra);
using FeatCbDbTableDrop = void (*)(CText database, CText table);                 // DBITDR
using FeatCbDbInsertPrepare = void (*)(int32_t& id, CText database, int32_t& status);
using FeatCbDbInsertValue = void (*)(const int32_t& id, const int32_t& column, std::span<const int32_t> item,
                                     const double& value, CText text);
using FeatCbDbIdStatus = void (*)(const int32_t& id, int32_t& status);            // DBITIX, DBITLE
using FeatCbDbDropTable = int32_t (*)(CText database, CText table, int32_t& status);
// Keyed cursors (46-48, 52-59).
using FeatCbDbKeyOpen = void (*)(int32_t& id, CText database, CText table, CText key, const int32_t& kind,
                                 const int32_t& mode, CText where, int32_t& status);
using FeatCbDbKeyColumn = void (*)(const int32_t& id, CText name, std::span<int32_t> words, int32_t& status);
using FeatCbDbKeyQuery = void (*)(const int32_t& id, const int32_t& option, Text text, int32_t& status);
using FeatCbDbKeyFind = void (*)(const double& key, const int32_t& id, int32_t& status, CText textKey);
using FeatCbDbKeyAdd = void (*)(const int32_t& id, const double& key, CText textKey, int32_t& status);
using FeatCbDbKeyGet = void (*)(double& value, const int32_t& id, const int32_t& column, int32_t& status,
                                Text text);
using FeatCbDbKeyPut = void (*)(const double& value, const int32_t& id, const int32_t& column,
                                int32_t& status, CText text);
using FeatCbDbKeyEnd = void (*)(const int32_t& id);
using FeatCbDbKeyCache = void (*)(const int32_t& id, const int32_t& keyBytes, const int32_t& rows,
                                  const int32_t& kind, int32_t& status);
using FeatCbDbKeySearch = void (*)(const int32_t& id, double& key, Text textKey, std::span<const int32_t> item,
                                   const int32_t& mode, int32_t& status);
using FeatCbDbKeyRange = void (*)(int32_t& id, const double& high, const double& low, CText highText,
                                  CText lowText, const int32_t& hash, const int32_t& kind,
                                  std::span<const int32_t> item, int32_t& status);
// Queries, statements, listings and value queries (16-21, 31-44, 60-62).
// Opens a statement: id out, database, text (statement or table name), column count out, status.
using FeatCbDbOpen = void (*)(int32_t& id, CText database, CText text, int32_t& count, int32_t& status);
using FeatCbDbQueryDescribe = void (*)(const int32_t& id, const int32_t& column, Text name,
                                       std::span<int32_t> descriptor);
using FeatCbDbQueryBlob = void (*)(const int32_t& id, const int32_t& column, const int32_t& unused, CText option,
                                   int32_t& status);
using FeatCbDbNext = int32_t (*)(const int32_t& id, int32_t& status);  // DBIQNX, DBIXNX
using FeatCbDbQueryValue = void (*)(const int32_t& id, const int32_t& column, std::span<const int32_t> item,
                                    double& number, Text text);
using FeatCbDbClose = void (*)(const int32_t& id);
using FeatCbDbAccess = void (*)(CText database, CText table, CText columns, CText mode, CText where,
                                int32_t& status);
using FeatCbDbExecPrint = void (*)(const int32_t& id, const int32_t& column, const int32_t& form, Text line);
using FeatCbDbListLine = void (*)(const int32_t& id, const int32_t& column, Text line);
using FeatCbDbDescColumn = void (*)(const int32_t& id, const int32_t& column, Text name, int32_t& nameLength,
                                    int32_t& type, int32_t& width, int32_t& decimals, int32_t& outWidth,
                                    int32_t& status);
using FeatCbDbDescName = void (*)(const int32_t& id, const int32_t& column, Text name);
using FeatCbDbInfo = void (*)(CText database, int32_t& number, Text text, int32_t& status);
using FeatCbDbTables = void (*)(CText database, CText owner, Text list, int32_t& count, int32_t& status);
using FeatCbDbValueGet = void (*)(double& value, const int32_t& id, int32_t& status, Text text);
using FeatCbDbValueOpen = void (*)(int32_t& id, CText database, CText table, CText column, const int32_t& ignored,
                                   CText where, int32_t& status);
using FeatCbDummy3 = void (*)(int32_t&, int32_t&, int32_t&);
using FeatCbDummy4 = void (*)(int32_t&, int32_t&, int32_t&, int32_t&);

// The feature family of typed slots (calltab.h): one declared signature per id.
struct FeatCalls {
  static CallTable* table(int32_t id) { return FEAT_Call(id); }
};
GAV_CALL_SLOT(FeatCalls, kFeatTableName, FeatCbTableName);
GAV_CALL_SLOT(FeatCalls, kFeatSelValue, FeatCbSelValue);
GAV_CALL_SLOT(FeatCalls, kFeatSelState, FeatCbSelState);
GAV_CALL_SLOT(FeatCalls, kFeatSelSet, FeatCbSelSet);
GAV_CALL_SLOT(FeatCalls, kFeatDbInit, FeatCbDbInit);
GAV_CALL_SLOT(FeatCalls, kFeatDbParent, FeatCbDbParent);
GAV_CALL_SLOT(FeatCalls, kFeatDbShutdown, FeatCbDbShutdown);
GAV_CALL_SLOT(FeatCalls, kFeatDbConnect, FeatCbDbConnect);
GAV_CALL_SLOT(FeatCalls, kFeatDbDisconnect, FeatCbDbName);
GAV_CALL_SLOT(FeatCalls, kFeatDbCommitAll, FeatCbDbAll);
GAV_CALL_SLOT(FeatCalls, kFeatDbRollbackAll, FeatCbDbAll);
GAV_CALL_SLOT(FeatCalls, kFeatDbRollback, FeatCbDbNameStatus);
GAV_CALL_SLOT(FeatCalls, kFeatDbCommit, FeatCbDbNameStatus);
GAV_CALL_SLOT(FeatCalls, kFeatDbControlAll, FeatCbDbControlAll);
GAV_CALL_SLOT(FeatCalls, kFeatDbControl, FeatCbDbControl);
GAV_CALL_SLOT(FeatCalls, kFeatDbTableBegin, FeatCbDbText);
GAV_CALL_SLOT(FeatCalls, kFeatDbTableColumn, FeatCbDbColumn);
GAV_CALL_SLOT(FeatCalls, kFeatDbTableEnd, FeatCbDbText);
GAV_CALL_SLOT(FeatCalls, kFeatDbTableCreate, FeatCbDbNameStatus);
GAV_CALL_SLOT(FeatCalls, kFeatDbTableDrop, FeatCbDbTableDrop);
GAV_CALL_SLOT(FeatCalls, kFeatDbInsertPrepare, FeatCbDbInsertPrepare);
GAV_CALL_SLOT(FeatCalls, kFeatDbInsertValue, FeatCbDbInsertValue);
GAV_CALL_SLOT(FeatCalls, kFeatDbInsertRow, FeatCbDbIdStatus);
GAV_CALL_SLOT(FeatCalls, kFeatDbLoadEnd, FeatCbDbIdStatus);
GAV_CALL_SLOT(FeatCalls, kFeatDbDropTable, FeatCbDbDropTable);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyOpen, FeatCbDbKeyOpen);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyColumn, FeatCbDbKeyColumn);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyQuery, FeatCbDbKeyQuery);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyCache, FeatCbDbKeyCache);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeySearch, FeatCbDbKeySearch);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyRange, FeatCbDbKeyRange);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyFind, FeatCbDbKeyFind);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyNext, FeatCbDbIdStatus);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyWrite, FeatCbDbIdStatus);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyDelete, FeatCbDbIdStatus);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyAdd, FeatCbDbKeyAdd);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyGet, FeatCbDbKeyGet);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyPut, FeatCbDbKeyPut);
GAV_CALL_SLOT(FeatCalls, kFeatDbKeyEnd, FeatCbDbKeyEnd);
GAV_CALL_SLOT(FeatCalls, kFeatDbQueryOpen, FeatCbDbOpen);
GAV_CALL_SLOT(FeatCalls, kFeatDbQueryDescribe, FeatCbDbQueryDescribe);
GAV_CALL_SLOT(FeatCalls, kFeatDbQueryBlob, FeatCbDbQueryBlob);
GAV_CALL_SLOT(FeatCalls, kFeatDbQueryNext, FeatCbDbNext);
GAV_CALL_SLOT(FeatCalls, kFeatDbQueryValue, FeatCbDbQueryValue);
GAV_CALL_SLOT(FeatCalls, kFeatDbQueryClose, FeatCbDbClose);
GAV_CALL_SLOT(FeatCalls, kFeatDbAccess, FeatCbDbAccess);
GAV_CALL_SLOT(FeatCalls, kFeatDbExecute, FeatCbDbOpen);
GAV_CALL_SLOT(FeatCalls, kFeatDbExecNext, FeatCbDbNext);
GAV_CALL_SLOT(FeatCalls, kFeatDbExecPrint, FeatCbDbExecPrint);
GAV_CALL_SLOT(FeatCalls, kFeatDbExecClose, FeatCbDbClose);
GAV_CALL_SLOT(FeatCalls, kFeatDbListOpen, FeatCbDbOpen);
GAV_CALL_SLOT(FeatCalls, kFeatDbListLine, FeatCbDbListLine);
GAV_CALL_SLOT(FeatCalls, kFeatDbListClose, FeatCbDbClose);
GAV_CALL_SLOT(FeatCalls, kFeatDbDescColumn, FeatCbDbDescColumn);
GAV_CALL_SLOT(FeatCalls, kFeatDbDescOpen, FeatCbDbOpen);
GAV_CALL_SLOT(FeatCalls, kFeatDbDescName, FeatCbDbDescName);
GAV_CALL_SLOT(FeatCalls, kFeatDbDescClose, FeatCbDbClose);
GAV_CALL_SLOT(FeatCalls, kFeatDbInfo, FeatCbDbInfo);
GAV_CALL_SLOT(FeatCalls, kFeatDbTables, FeatCbDbTables);
GAV_CALL_SLOT(FeatCalls, kFeatDbValueClose, FeatCbDbClose);
GAV_CALL_SLOT(FeatCalls, kFeatDbValueGet, FeatCbDbValueGet);
GAV_CALL_SLOT(FeatCalls, kFeatDbValueOpen, FeatCbDbValueOpen);
GAV_CALL_SLOT(FeatCalls, kFeatDummy3, FeatCbDummy3);
GAV_CALL_SLOT(FeatCalls, kFeatDummy4, FeatCbDummy4);
template <int32_t Id, class F>
  requires SlotAccepts<FeatCalls, Id, F>
void CALL_SetFeat(F fn) {
  CALL_SetSlot<FeatCalls, Id>(fn);
}
template <int32_t Id>
SlotFn<FeatCalls, Id> CALL_GetFeat() {
  return CALL_GetSlot<FeatCalls, Id>();
}

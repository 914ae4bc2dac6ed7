// The feature library's start and end, its session sections (coverage, ISP, relate) and its
// call table. The ids of the feature call-backs and their signatures are fixed here.
#pragma once
#include <cstdint>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/field.h"

// Starts the feature library (status 0) and ends it: runs the end hooks and writes what is still
// open (status 0; -1 when a write or close of the run failed, each failure reported).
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
constexpr int32_t kFeatDbLast = 62;
constexpr int32_t kFeatDummy3 = 63;     // DUMF63
constexpr int32_t kFeatDummy4 = 64;     // DUMF64

// DBINAM(name, table, owner, database, status): splits "table@owner@database".
using FeatCbTableName = void (*)(CText name, Text table, Text owner, Text database,
                                 int32_t& status);
// VALSEL(option): the value of the current selection for the option code.
using FeatCbSelValue = int32_t (*)(int32_t& option);
// SELSTA(state word).
using FeatCbSelState = void (*)(int32_t& word);
// SELCB4(table, directory, user, bit set out).
using FeatCbSelSet = void (*)(CText table, CText directory, CText user, int32_t& bitset);
// Every routine of the database link: status (negative: error) and a 1024-character message.
using FeatCbDbLink = void (*)(int32_t& status, Text message);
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
template <int32_t Id>
  requires(Id >= kFeatDbFirst && Id <= kFeatDbLast)
struct CallSlot<FeatCalls, Id> {
  using type = FeatCbDbLink;
};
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
// A database-link routine under a slot chosen at run time; an id outside 5..62 is ignored.
inline void gvSetFeatDbLink(int32_t id, FeatCbDbLink fn) {
  if (id >= kFeatDbFirst && id <= kFeatDbLast) CALL_SetCall(FEAT_Call(id), id, gvAsCall(fn));
}

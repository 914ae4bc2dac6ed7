// Numbered call-back tables of the outside libraries. A routine is stored under an id with
// CALL_SetCall and fetched with CALL_GetCall; each id's signature is fixed once, in
// callslots.h, and CALL_SetBase/CALL_GetBase (and the other families') use it.
#pragma once
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

using CallFn = void (*)();
struct CallTable;

// The table that holds the given id of each family (one table per family).
CallTable* BASE_Call(int32_t id);
CallTable* PROJECT_Call(int32_t id);
// The table of a named family; the feature library's FEAT_Call returns gvCallFamily("feature").
CallTable* gvCallFamily(const char* family);

void CALL_SetCall(CallTable* table, int32_t id, CallFn fn);
CallFn CALL_GetCall(CallTable* table, int32_t id);
// Every registration in the order it was made (a later one for the same id stays in its place).
std::vector<std::pair<int32_t, CallFn>> gvCallOrder(CallTable* table);
// Empties every table (start-up and tests).
void gvCallReset();

// Typed slots. CallSlot<Family, Id>::type is the one signature of a slot (callslots.h and
// the feature library's session.h); a routine of another type, or a slot without a declared
// signature, does not compile.
template <class Family, int32_t Id>
struct CallSlot;
template <class Family, int32_t Id>
using SlotFn = typename CallSlot<Family, Id>::type;
template <class Family, int32_t Id, class F>
concept SlotAccepts =
    requires { typename CallSlot<Family, Id>::type; } && std::is_convertible_v<F, SlotFn<Family, Id>>;

struct BaseCalls {
  static CallTable* table(int32_t id) { return BASE_Call(id); }
};
struct ProjectCalls {
  static CallTable* table(int32_t id) { return PROJECT_Call(id); }
};

template <class Family, int32_t Id, class F>
  requires SlotAccepts<Family, Id, F>
void CALL_SetSlot(F fn) {
  SlotFn<Family, Id> typed = fn;
  CALL_SetCall(Family::table(Id), Id, reinterpret_cast<CallFn>(typed));
}
// The routine registered under the slot, or null.
template <class Family, int32_t Id>
SlotFn<Family, Id> CALL_GetSlot() {
  return reinterpret_cast<SlotFn<Family, Id>>(CALL_GetCall(Family::table(Id), Id));
}
template <int32_t Id, class F>
  requires SlotAccepts<BaseCalls, Id, F>
void CALL_SetBase(F fn) {
  CALL_SetSlot<BaseCalls, Id>(fn);
}
template <int32_t Id>
SlotFn<BaseCalls, Id> CALL_GetBase() {
  return CALL_GetSlot<BaseCalls, Id>();
}
template <int32_t Id, class F>
  requires SlotAccepts<ProjectCalls, Id, F>
void CALL_SetProject(F fn) {
  CALL_SetSlot<ProjectCalls, Id>(fn);
}
template <int32_t Id>
SlotFn<ProjectCalls, Id> CALL_GetProject() {
  return CALL_GetSlot<ProjectCalls, Id>();
}

// A routine as the untyped entry a table stores (for comparing what a slot holds).
template <class F>
CallFn gvAsCall(F fn) {
  return reinterpret_cast<CallFn>(fn);
}

#include "platform/gvbase/callslots.h"

// Numbered call-back tables of the outside libraries. A routine is stored under an id with
// CALL_SetCall and fetched with CALL_GetCall; each id's signature is fixed below, once.
#pragma once
#include <cstdint>
#include <span>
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

template <class F>
void CALL_SetTyped(CallTable* table, int32_t id, F fn) {
  CALL_SetCall(table, id, reinterpret_cast<CallFn>(fn));
}
template <class F>
F CALL_GetTyped(CallTable* table, int32_t id) {
  return reinterpret_cast<F>(CALL_GetCall(table, id));
}
template <class F>
CallFn gvAsCall(F fn) {
  return reinterpret_cast<CallFn>(fn);
}

// Base-library ids and their signatures.
constexpr int32_t kBaseRdline = 16;        // RDLINE(line field, status)
constexpr int32_t kBaseZmlPrompt = 17;     // ZMLPRM(text, length)
constexpr int32_t kBaseZmlChs = 35;        // ZMLCHS(variable, field, length)
constexpr int32_t kBaseZmlSend = 36;       // ZMLSND(force flag)
constexpr int32_t kBaseZmlReceive = 37;    // ZMLRCV()
constexpr int32_t kBaseSpjSet = 38;        // SPJSET
constexpr int32_t kBaseEndHandler = 65;    // AEXIT(status)
constexpr int32_t kBaseRdline2 = 77;       // RDLINE2(line field, status)
constexpr int32_t kBaseDbEvent = 78;       // CsaCheckForCallback()
constexpr int32_t kBaseCommandLine = 79;   // CLIMSG(1024-character field)

using BaseCbLine = void (*)(std::span<char> line, int32_t& status);
using BaseCbPrompt = void (*)(std::span<const char> text, int32_t& length);
using BaseCbChs = void (*)(int32_t& variable, std::span<char> field, int32_t& length);
using BaseCbSend = void (*)(int32_t& force);
using BaseCbNoArgs = void (*)();
using BaseCbEndHandler = void (*)(int32_t& status);
using BaseCbCommandLine = void (*)(std::span<char> line);

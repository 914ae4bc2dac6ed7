// Open, save and close of a TIN data set, with the option list that drives them.
#pragma once
#include <cstdint>
#include <cstring>

#include "gavlib/tinio/tin.h"

// One option: key and a 32-bit value (an integer or the bits of a float); texts and the
// extent (keys 5, 14, 16) pass in data, transformations (17, 18) and hooks (19, 20) in their
// own members, since a pointer never travels in a 32-bit word.
struct TinOption {
  int32_t key;
  int32_t value;
  const void* data = nullptr;
  TinTransformFn transform = nullptr;
  TinChangedFn changed = nullptr;
};
inline TinOption tinFloatOption(int32_t key, float f) {
  TinOption o{key, 0};
  std::memcpy(&o.value, &f, 4);
  return o;
}

// Applies the options in order; 1.
int32_t TIN_ApplyOptions(TinState* s, const TinOption* options, int32_t count);
// Opens the data set of the name: a new state, or none after a reported failure.
TinState* TIN_OpenTin(const char* name, const TinOption* options, int32_t count);
// Writes the TIN (or, without a state, only the directory) into the data set of the name:
// 0 or more on success; -2 when the directory cannot be made; else the first failing status.
int32_t TIN_WriteTin(TinState* s, const char* name, const TinOption* options, int32_t count);
// Opens or creates a data set's mask file: a word-file unit, or negative after a report.
int32_t TIN_CreateMSK(const char* name, int32_t version);
// Ends the TIN and frees everything it owns; 1.
int32_t TIN_CloseTin(TinState* s);
int32_t TIN_UpgradeNodes(TinState* s);
int32_t TIN_UpgradeEdges(TinState* s);
// Sets the call-backs whose defaults live with the cursor and the engine.
void tinInstallDefaultCallbacks(TinState* s);

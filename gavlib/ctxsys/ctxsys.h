// The context table: the number precision of attribute values written as text, and numbered
// questions about the current entry of the table. Only the precision is ever set in these
// commands; every per-entry question is answered from the empty table.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

constexpr int32_t kCtxRows = 1060;
constexpr int32_t kCtxFreeFormat = 99;

struct ContextTable {
  int32_t precision = 0;  // 99 free format; n >= 0 decimals; -n the first n digits shown
  int32_t current = 0;    // current entry, answered only in 1..kCtxRows
  std::array<int32_t, kCtxRows> entryMap{};
  int32_t word7 = 0, word13 = 0, word14 = 0, word16 = 0, word30 = 0;
  // Single-word row lists of codes 1, 2, 8, 9, 10, 23, 24, 25, 26, 27 and 29.
  std::array<std::array<int32_t, kCtxRows>, 11> rows{};
  std::array<std::array<std::array<int32_t, 2>, kCtxRows>, 2> pairs{};    // codes 6/4, 11/12
  std::array<std::array<std::array<int32_t, 3>, kCtxRows>, 2> triples{};  // codes 3, 28
};
ContextTable& ctxTable();
// Puts the table back to its start values.
void ctxReset();

// Sets the number precision.
void CTXPRE(const int32_t& precision);
// Writes the value into the field with the number precision.
void CTXNUM(const double& value, Text field);
// The cell of a question by code 1 to 30: a single-precision real or an integer's own bits.
// Any other code: FATAL "BAD ITYPE " naming VALCTX.
int32_t VALCTX(const int32_t& code);
// The same cell into its second argument.
void VALCTS(const int32_t& code, int32_t& cell);
// The half-word reading of a three-word entry: the signed 16-bit first half of the first word
// after the halves of each word are exchanged; flag -1 (value unchanged) when it is negative.
void CTXHWD(std::span<const int32_t, 3> words, int32_t& value, int32_t& flag);
// The cell of a real, for comparing VALCTX answers.
int32_t ctxRealCell(float value);

// Value stacks: every last-in-first-out list of the interpreter is a handle into one cell
// pool (STKPOOL) of 32768 cells in memory and further cells in a base-library memory channel.
// A handle is 0 when empty, else the number of its top cell. Misuse is fatal.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

struct StackPool {
  static constexpr int32_t kMemoryCells = 32768;
  // Cell c (1 to 32768) is cells[c - 1]: {next cell down (or next free), value}.
  std::array<std::array<int32_t, 2>, kMemoryCells> cells{};
  int32_t freeHead = 0;
  std::array<int32_t, 2> buffer{};  // channel record buffer {next, value}
  int32_t channel = 0;
  int32_t records = 0;  // channel records made so far
};
namespace stacks_detail {
// Constant-initialised, so that reaching it costs no first-use guard.
inline constinit StackPool pool{};
void push(int32_t& handle, const int32_t& value);
void pop(int32_t& handle, int32_t& value);
}  // namespace stacks_detail
inline StackPool& stkpool() { return stacks_detail::pool; }

// Creates the overflow channel and links every memory cell into the free list.
void STKINI();
// Creates the overflow channel (fatal ZML message when the channel cannot be made).
void STKIN2();
// Deletes the overflow channel.
void STKQIT();
void STKNEW(int32_t& handle);
// A push onto, or a pop from, a cell in memory is done here; the channel cells, an extension
// and a misuse go out of line.
inline void STKPSH(int32_t& handle, const int32_t& value) {
  auto& p = stkpool();
  const int32_t c = p.freeHead;
  if (c >= 1 && c <= StackPool::kMemoryCells) [[likely]] {
    auto& cell = p.cells[static_cast<std::size_t>(c - 1)];
    p.freeHead = cell[0];
    cell = {handle, value};
    handle = c;
    return;
  }
  stacks_detail::push(handle, value);
}
inline void STKPOP(int32_t& handle, int32_t& value) {
  auto& p = stkpool();
  const int32_t c = handle;
  if (c >= 1 && c <= StackPool::kMemoryCells) [[likely]] {
    auto& cell = p.cells[static_cast<std::size_t>(c - 1)];
    value = cell[1];
    handle = cell[0];
    cell[0] = p.freeHead;
    p.freeHead = c;
    return;
  }
  stacks_detail::pop(handle, value);
}
void STKTOP(const int32_t& handle, int32_t& value);
// 1 when the handle is empty (also the result), else 0.
int32_t STKNUL(const int32_t& handle, int32_t& flag);
// Pops until empty.
void STKREL(int32_t& handle);
// The number of cells on the stack.
int32_t STKSIZ(const int32_t& handle);
// Starts a scan: mode 1 bottom-up (cursor = minus the size), otherwise top-down.
void STKSCN(const int32_t& handle, const int32_t& mode, int32_t& cursor);
// One scan step: the value and the cursor moved on (0 after the last value).
void STKNXT(const int32_t& handle, int32_t& cursor, int32_t& value);
// Trace dump of a stack under the title.
void STKDMP(CText title, const int32_t& handle);

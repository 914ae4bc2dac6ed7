// The cell pool never refuses a push: when the memory cells run out it adds one channel
// record at a time, and a popped record returns to the free list so it is reused first.
#include "zml/zml/stacks.h"

#include <span>
#include <string>

#include "platform/gvbase/memchan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "zml/zml/envxfer.h"
#include "zml/zml/records.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Cells 1 to 32768 are in memory; a higher number is channel record cell - kMem, so cell 32769 is
// record 1.
constexpr int32_t kMem = StackPool::kMemoryCells;

[[noreturn]] void internal(const char* routine, const char* text) {
  mesrtnC(routine);
  zmlFatalEnd();
  FATAL(Field::of(text));
}

void readRecord(int32_t cell, const char* what) {
  auto& p = stkpool();
  int32_t status = 0;
  // The record lands in the one shared buffer, so a caller must use or copy it before the next
  // read or write of a record.
  MEMGET(p.channel, cell - kMem, std::span<int32_t>(p.buffer), status);
  if (status != 0) {
    zmlmsgC(kZmlFatal, what);
  }
}
void writeRecord(int32_t cell) {
  auto& p = stkpool();
  MEMPUT(p.channel, cell - kMem, std::span<const int32_t>(p.buffer));
}
// A handle or link outside the pool (only a damaged received environment holds one) would
// index past the cells.
void checkCell(int32_t c, const char* routine) {
  // Zero is refused as well, so callers deal with an empty stack before they get here.
  if (c < 1 || c > kMem + stkpool().records) internal(routine, "invalid stack handle");
}
// The {next, value} of a cell, from memory or the channel.
std::array<int32_t, 2> cellOf(int32_t c, const char* what) {
  checkCell(c, "STKPOOL");
  if (c > kMem) {
    readRecord(c, what);
    // The cell is returned by value, so a later record read cannot change what the caller holds.
    return stkpool().buffer;
  }
  return stkpool().cells[static_cast<std::size_t>(c - 1)];
}
}  // namespace

namespace {
// The overflow channel goes with the memory channels' own reset.
void stkpoolReset() { stkpool() = StackPool(); }
}  // namespace
GAV_REGISTER_RESET("stkpool", stkpoolReset);

void STKIN2() {
  auto& p = stkpool();
  MEMINI();
  int32_t status = 0;
  MEMCRE(2, p.channel, status);
  if (status != 0) zmlmsgC(kZmlFatal, "~ create channel (STKIN2)");
  p.records = 0;
}

void STKINI() {
  STKIN2();
  auto& p = stkpool();
  // Each cell links to the next and the last one to 0, so a fresh pool hands out cells 1, 2, 3 and
  // so on.
  for (int32_t c = 1; c < kMem; ++c) p.cells[static_cast<std::size_t>(c - 1)] = {c + 1, 0};
  p.cells[static_cast<std::size_t>(kMem - 1)] = {0, 0};
  p.freeHead = 1;
}

void STKQIT() {
  auto& p = stkpool();
  if (p.channel != 0) MEMDEL(p.channel);
  p.channel = 0;
  p.records = 0;
}

void STKNEW(int32_t& handle) { handle = 0; }

void stacks_detail::push(int32_t& handle, const int32_t& value) {
  auto& p = stkpool();
  if (p.freeHead == 0) {
    ++p.records;
    p.buffer = {0, 0};
    // The new record is written with link 0 before use, because the read below takes its link as
    // the next free cell. The first extension gives record 1 and cell 32769, and the free list is
    // empty again once that is taken.
    MEMPUT(p.channel, p.records, std::span<const int32_t>(p.buffer));
    if (zmltrc()(kTrStk)) {
      MESINT(p.records);
      zmlmsgC(kZmlTrace, "extending memsys to %1%");
    }
    p.freeHead = kMem + p.records;
  }
  int32_t c = p.freeHead;
  checkCell(c, "STKPSH");
  if (c > kMem) {
    readRecord(c, "~ read record (STKPSH)");
    // The free link must be taken out before the buffer is overwritten with the new contents.
    p.freeHead = p.buffer[0];
    p.buffer = {handle, value};
    writeRecord(c);
  } else {
    auto& cell = p.cells[static_cast<std::size_t>(c - 1)];
    p.freeHead = cell[0];
    cell = {handle, value};
  }
  handle = c;
}

void stacks_detail::pop(int32_t& handle, int32_t& value) {
  auto& p = stkpool();
  // Emptiness is tested first so that it gets its own message; checkCell would report 0 as an
  // invalid handle.
  if (handle == 0) internal("STKPOP", "empty stack (STKPOP)");
  int32_t c = handle;
  checkCell(c, "STKPOP");
  if (c > kMem) {
    readRecord(c, "~ read record (STKPOP)");
    value = p.buffer[1];
    handle = p.buffer[0];
    // The value and the link down have been copied out by now, so the link can be reused to chain
    // the record into the free list.
    p.buffer[0] = p.freeHead;
    writeRecord(c);
  } else {
    auto& cell = p.cells[static_cast<std::size_t>(c - 1)];
    value = cell[1];
    handle = cell[0];
    cell[0] = p.freeHead;
  }
  p.freeHead = c;
}

void STKTOP(const int32_t& handle, int32_t& value) {
  if (handle == 0) internal("STKTOP", "empty stack (STKTOP)");
  value = cellOf(handle, "~ read record (STKTOP)")[1];
}

int32_t STKNUL(const int32_t& handle, int32_t& flag) {
  flag = handle == 0 ? 1 : 0;
  return flag;
}

void STKREL(int32_t& handle) {
  // The values are thrown away. Where they are handles themselves, only these cells are freed, not
  // what the handles refer to.
  int32_t v = 0;
  while (handle != 0) STKPOP(handle, v);
}

int32_t STKSIZ(const int32_t& handle) {
  int32_t n = 0;
  // The count walks the whole chain, so its cost grows with the depth of the stack.
  for (int32_t c = handle; c != 0; c = cellOf(c, "~ read record (STKSIZ)")[0]) ++n;
  if (zmltrc()(kTrStk)) {
    MESINT(handle);
    MESINT(n);
    zmlmsgC(kZmlTrace, "stksiz - stack %1%, size %2%");
  }
  return n;
}

void STKSCN(const int32_t& handle, const int32_t& mode, int32_t& cursor) {
  if (handle == 0) internal("STKSCN", "empty stack (STKSCN)");
  // A negative cursor counts the values still to come, a positive one is the number of the next
  // cell. Do not push or pop on the stack during a scan, since both forms depend on its present
  // links.
  cursor = mode == 1 ? -STKSIZ(handle) : handle;
}

void STKNXT(const int32_t& handle, int32_t& cursor, int32_t& value) {
  if (handle == 0) internal("STKNXT", "empty stack (STKNXT)");
  if (cursor == 0) internal("STKNXT", "tried to scan past end of stack (STKNXT)");
  if (cursor > 0) {
    auto cell = cellOf(cursor, "~ read record (STKNXT)");
    value = cell[1];
    cursor = cell[0];
    return;
  }
  // The links run only downwards, so each bottom-up step walks again from the top. With 3 cells
  // the cursor goes from -3 to -2 and two links lead to the bottom cell; then -1 and one link;
  // then 0 and the top cell, which ends the scan.
  ++cursor;
  int32_t c = handle;
  for (int32_t k = -cursor; k > 0; --k) c = cellOf(c, "~ read record (STKNXT)")[0];
  if (c == 0) internal("STKNXT", "tried to scan past end of stack (STKNXT)");
  value = cellOf(c, "~ read record (STKNXT)")[1];
}

void STKDMP(CText title, const int32_t& handle) {
  if (!zmltrc()(kTrStk)) return;
  MESCHR(title);
  zmlmsgC(kZmlEnter, "stkdmp - stack %1%");
  if (handle == 0) {
    zmlmsgC(kZmlTrace, "  -- empty stack --");
  } else {
    for (int32_t c = handle; c != 0;) {
      auto cell = cellOf(c, "~ read record (STKNXT)");
      MESINT(cell[1]);
      zmlmsgC(kZmlTrace, "  %1,-12%");
      c = cell[0];
    }
  }
  zmlmsgC(kZmlLeave, "stkdmp");
}

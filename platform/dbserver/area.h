// What every backend writes into a statement area (docs/dbserver.md, "Statement areas"): the
// fields, the column records of a column block, and the limits of the rows a block holds.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dbserver/protocol.h"
#include "platform/dbserver/sqlname.h"

namespace area {
constexpr std::size_t kKind = 0, kUpdatable = 8, kParamBlock = 32, kCurrentRow = 38, kRowsHeld = 42,
                      kResultBlock = 44, kInsertBlock = 80, kBlobBlock = 84, kText = 88,
                      kFirstInsert = 74, kInsertCapacity = 76, kInsertCount = 78, kUpdateRow = 50,
                      kUpdateCount = 54, kDeleteRow = 62, kDeleteCount = 66;
constexpr std::size_t kTextSize = 32680;
constexpr std::size_t kColumnSize = 52;
constexpr std::size_t kBlobEntry = 136;
constexpr int kMaxRows = 500;
constexpr int16_t kParamWidth = 256;
// The buffer of a text without a declared length (text, expressions): values up to 1024
// characters arrive whole; a longer one is cut, and its indicator holds its length.
constexpr int16_t kLongText = 1025;

// A parameter named after a text column wider than 256 takes that width, so that a key of
// the column goes whole (up to a text of 4096).
inline bool paramWidens(int code, int width) {
  return (code == 9 || code == 10 || (code >= 12 && code <= 16)) && width <= 4097;
}

inline std::size_t align8(std::size_t v) { return (v + 7) & ~static_cast<std::size_t>(7); }

// Record c of the column block at `block`: name, type code, width and the buffers' offsets.
inline void putColumnRecord(unsigned char* seg, std::size_t block, int c, const std::string& name, int16_t code,
                            int16_t width, std::size_t buf, std::size_t nul) {
  std::size_t r = block + 8 + kColumnSize * static_cast<std::size_t>(c);
  std::memset(seg + r, 0, kColumnSize);
  csa::putText(seg, r, 32, name);
  csa::put16(seg, r + 32, code);
  csa::put16(seg, r + 34, width);
  csa::put32(seg, r + 36, static_cast<int32_t>(buf));
  csa::put32(seg, r + 40, static_cast<int32_t>(nul));
}

// The area's answers cleared before a statement: no kind, blocks or rows.
inline void clearAnswers(unsigned char* seg, std::size_t at) {
  csa::put32(seg, at + kKind, 0);
  csa::put32(seg, at + kUpdatable, 0);
  for (std::size_t f : {kParamBlock, kResultBlock, kInsertBlock, kBlobBlock}) csa::put32(seg, at + f, 0);
  csa::put16(seg, at + kCurrentRow, 0);
  csa::put16(seg, at + kRowsHeld, 0);
}

// The rows a block can hold in `room` bytes at `perRow` each: at most kMaxRows and the
// connection's cap (0 none).
inline int blockRows(std::size_t room, std::size_t perRow, int cap) {
  int rows = static_cast<int>(perRow ? std::min<std::size_t>(room / perRow, kMaxRows) : 0);
  return cap > 0 && cap < rows ? cap : rows;
}

// Writes the column block at `block` (counts, records) and places each column's row buffer and
// null indicators after it for `rows` rows; an insert block starts with every row null. The
// end of the block.
template <class Col>
std::size_t placeColumns(unsigned char* seg, std::size_t block, std::vector<Col>& cols,
                         const std::vector<std::string>& names, int named, int rows, bool insert) {
  csa::put16(seg, block, static_cast<int16_t>(cols.size()));
  csa::put16(seg, block + 2, static_cast<int16_t>(named));
  std::size_t p = align8(block + 8 + kColumnSize * cols.size());
  std::size_t n = static_cast<std::size_t>(rows);
  for (std::size_t c = 0; c < cols.size(); ++c) {
    Col& col = cols[c];
    col.buf = p;
    if (insert) std::memset(seg + p, 0, col.stride * n);
    p = align8(p + col.stride * n);
    col.nul = p;
    if (insert)
      for (std::size_t r = 0; r < n; ++r) csa::put16(seg, p + 2 * r, -1);
    p = align8(p + 2 * n);
    putColumnRecord(seg, block, static_cast<int>(c), names[c], col.code, col.width, col.buf, col.nul);
  }
  return p;
}

// A name as a quoted SQL identifier (quotes doubled).
inline std::string quotedName(const std::string& n) { return sqlname::identifier(n); }
}  // namespace area

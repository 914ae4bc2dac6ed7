// What every backend writes into a statement area (docs/dbserver.md, "Statement areas"): the
// fields, the column records of a column block, and the limits of the rows a block holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dbserver/protocol.h"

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

// A name as a quoted SQL identifier (quotes doubled).
inline std::string quotedName(const std::string& n) {
  std::string q = "\"";
  for (char c : n) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}
}  // namespace area

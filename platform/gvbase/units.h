// Logical units: numbered text files read and written a record (line) at a time, as the
// run-time library's formatted record input and output does. A trailing CR is dropped on read.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Fresh: a new file that must not exist yet, created exclusively and never through a symbolic
// link (the temporary name of an export), so nothing in its place is followed or replaced.
enum class UnitOpen { Old, New, Append, Fresh };

// The unit pool: LUNGET gives a free unit number (status 0) or -1 when none is left.
void LUNGET(int32_t& unit, int32_t& status);
void LUNGIV(int32_t unit);

// Open a file on a unit: Old reads an existing file from its start; New creates (replaces) a
// file; Append writes after the last record of an existing file. 0 or -1.
int gvUnitOpen(int32_t unit, const std::string& path, UnitOpen how);
// Reads the next record: 0 read, 1 end of file, -1 error (unit not open or not readable).
int gvUnitRead(int32_t unit, std::string& record);
// The same read without a copy: the record is a view that stays valid until the next call on
// the unit (or its close).
int gvUnitReadView(int32_t unit, std::string_view& record);
// For a reader that takes many short records at a time: the bytes after the last record read
// that the unit holds in its block (empty when it holds none, or the unit was not read last),
// valid until the next call on the unit; and the first `records` records of them, `bytes`
// bytes with their line ends, taken as read. A backspace after such a skip finds the record
// again from the start of the file.
std::string_view gvUnitBlockRest(int32_t unit);
void gvUnitSkip(int32_t unit, std::size_t bytes, long records);
// The line end among the first eight bytes at p (which must be there), or nullptr. The lowest
// matching byte of the word is exact; bytes above it may show false matches.
inline const char* gvLineEndInWord(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    uint64_t w = 0;
    std::memcpy(&w, p, 8);
    uint64_t x = w ^ (kOnes * '\n');
    uint64_t hit = (x - kOnes) & ~x & kHighs;
    return hit != 0 ? p + std::countr_zero(hit) / 8 : nullptr;
  } else {
    return static_cast<const char*>(std::memchr(p, '\n', 8));
  }
}
// The first line end of the n bytes at p, or nullptr. Records are mostly a few characters
// long: the first eight bytes are looked at in one word before memchr is called.
inline const char* gvLineEnd(const char* p, std::size_t n) {
  if (n < 8) return static_cast<const char*>(std::memchr(p, '\n', n));
  if (const char* nl = gvLineEndInWord(p)) return nl;
  return static_cast<const char*>(std::memchr(p + 8, '\n', n - 8));
}
// Writes one record: 0 or -1. A failed write (a full disk, a file size limit) marks the unit,
// and every later write and the unit's finish fail too.
int gvUnitWrite(int32_t unit, std::string_view record);
// Flushes a unit open for writing to the disk: 0, or -1 with the errno of the first failure of
// any write of the unit in `error`. An exported file is finished with it before it is renamed.
int gvUnitFinish(int32_t unit, int& error);
void gvUnitRewind(int32_t unit);
// Steps back one record: the next read gives the record just read again; after end of file
// the next write follows the last record.
void gvUnitBackspace(int32_t unit);
// Closes the unit: 0, or -1 when the unit was not open, a write failed or the close did.
int gvUnitClose(int32_t unit);
bool gvUnitIsOpen(int32_t unit);
// Whether the record read last has no line end: the file ends inside it (a file cut short, or
// one written without a last line end). A record stepped back over is no longer the last read.
bool gvUnitLastUnended(int32_t unit);
// The path of the file open on the unit (empty when none).
std::string gvUnitName(int32_t unit);

// The string pool: every text of unbounded lifetime (variable values, parked quoted strings,
// source and menu names) is an entry known by its handle, a small integer that fits into the
// word tables and survives the environment transfer. Handle 0 means no string.
#pragma once
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gvbase/field.h"

struct StringEntry {  // strentry
  std::string text;
  bool hasText = false;  // false: no text (a new or released entry)
  int32_t next = -1;     // next free entry while free, -1 ends the free list, -2 in use
};
struct StringPool {
  static constexpr int32_t kStartSize = 2000;
  // Reserved symbols carry the handle in five digits: a parked string takes a handle below
  // this one. The pool itself grows as long as memory lasts.
  static constexpr int32_t kMarkLimit = 100000;
  std::vector<StringEntry> entries;  // size() is the pool size
  // Two free lists: the handles a reserved symbol can carry, and those above. Both run in
  // increasing order after growth and receipt; a released handle goes on top of its own.
  int32_t freeHead = -1;
  int32_t freeHigh = -1;
  // The size past which the pool cannot grow: a failed allocation, or a smaller bound set by
  // tests to reach that failure.
  int32_t growthLimit = INT32_MAX;
  // Counts the times the entries were made anew or moved (made, grown, freed, received): a
  // pointer to an entry taken at one count still holds while the count is the same.
  uint64_t layout = 0;
};
namespace strpool_detail {
// Constant-initialised, so that the accessor, called on every variable read and write, has no
// first-use guard to test.
inline constinit StringPool pool{};
}  // namespace strpool_detail
inline StringPool& strpool() { return strpool_detail::pool; }

// Creates the pool (freeing one that exists): 2000 entries, free list 1, 2, ..., 1999.
void strini();
// Frees every text and the pool.
void strfre();
// A new handle in use with no text; the pool grows by 1.6 when no entry is free. Handles
// above the reserved symbols' range are handed out first, so that parked strings find room.
void strnew(int32_t& handle);
// A new handle below StringPool::kMarkLimit for a parked string; 0 when every such handle is
// in use.
void strnewMarked(int32_t& handle);
// Stores a copy of the text in the handle; returns its length.
inline int32_t strput(const int32_t& handle, CText text);
// strnew then strput; returns the handle.
int32_t strcre(CText text);
// Copies min(capacity, length) characters into the blank-filled field; length 0 for a handle
// not in use.
void strget(const int32_t& handle, Text field, int32_t& length);
// The text length (0 for handle 0 or a handle not in use).
int32_t strlng(const int32_t& handle);
// The text of the source handle into the target (nothing when they are the same).
void strcph(const int32_t& source, const int32_t& target);
// Appends the source's text to the target's; returns the new length.
int32_t strapp(const int32_t& source, const int32_t& target);
// The text becomes one blank.
void strblk(const int32_t& handle);
// 1 when the text counts as blank (handle 0, empty, or a first character blank), else 0.
int32_t strqbl(const int32_t& handle);
// Releases the handle: it is the next one handed out.
void strrel(const int32_t& handle);
// The pool to and from the ZML environment section.
void strsnd();
void strrcv();
// Trace dump.
void strdmp();
// The text of a handle as a string (empty when not in use).
std::string strtext(int32_t handle);
namespace strpool_detail {
// strput of every text but a short one of the length held.
int32_t putText(int32_t handle, CText text);
// memmove for the short texts of most values without a library call: every piece is loaded
// before any is stored, so the texts may overlap.
[[gnu::always_inline]] inline void moveShort(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n > 0) {
    char a = from[0], b = from[n / 2], c = from[n - 1];
    to[0] = a;
    to[n / 2] = b;
    to[n - 1] = c;
  }
}
}  // namespace strpool_detail
// A loop's variable takes a new value of the same length on most passes: a short one is written
// over the old in place, here.
[[gnu::always_inline]] inline int32_t strput(const int32_t& handle, CText text) {
  auto& p = strpool();
  const std::size_t n = text.size();
  if (handle > 0 && handle < static_cast<int32_t>(p.entries.size())) [[likely]] {
    auto& e = p.entries[static_cast<std::size_t>(handle)];
    if (n == e.text.size() && n <= 16) {
      e.hasText = true;
      strpool_detail::moveShort(e.text.data(), text.data(), n);
      return static_cast<int32_t>(n);
    }
  }
  return strpool_detail::putText(handle, text);
}
// The text of a handle without a copy (empty when not in use); valid until the handle's text
// changes.
inline std::string_view strview(int32_t handle) {
  const auto& p = strpool();
  if (handle <= 0 || handle >= static_cast<int32_t>(p.entries.size())) return {};
  const auto& e = p.entries[static_cast<std::size_t>(handle)];
  return e.next == -2 ? std::string_view(e.text) : std::string_view();
}

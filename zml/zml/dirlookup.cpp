// A direct-mapped memo of directive words: the upper-cased word (cut to the 18 characters that
// FNDLST compares) and the entry it found. A hit is checked against the table itself, so a
// table filled anew is never answered from an old lookup.
#include "zml/zml/dirlookup.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/resets.h"
#include "zml/zml/records.h"
#include "zml/zml/vocabulary.h"

namespace {
struct Memo {
  struct Slot {
    std::array<uint64_t, 3> word{};
    int32_t length = 0;
    int32_t entry = 0;  // 0: unused
  };
  std::array<Slot, 256> slots{};
  // The last word as written and its entry: the statement loop looks up each statement's first
  // word twice (the continuation split, then the dispatch).
  std::array<char, 18> lastWord{};
  std::array<char, 18> lastUpper{};
  int32_t lastLength = 0;
  int32_t lastEntry = 0;
};
Memo& memo() {
  static Memo m;
  return m;
}
void memoReset() { memo() = Memo(); }

std::string& directiveList() {
  static std::string list;
  return list;
}
// The directive names of DIRTAB sorted once, in their DIRTAB places.
const SortedList& directiveNames() {
  static const SortedList sorted = [] {
    std::vector<std::string_view> names(DirectiveTable::kEntries);
    for (const DirectiveRow& r : zmlDirectiveRows())
      for (const DirectiveName& nm : r.names)
        if (nm.text) names[static_cast<std::size_t>(nm.place - 1)] = nm.text;
    return SortedList(names, 18);
  }();
  return sorted;
}
int32_t slowEntry(std::string_view word) {
  // DIRTAB filled from the rows (DIRBD counts them in): the sorted names answer as FNDLST would.
  if (dirtab().count == DirectiveTable::kEntries) return directiveNames().find(word);
  std::string& list = directiveList();
  list.clear();
  for (const auto& n : dirtab().names) list.append(n.c.data(), 18);
  int32_t entry = 0;
  FNDLST(CText(word.data(), word.size()), static_cast<int32_t>(word.size()), CText(list.data(), list.size()), 18,
         DirectiveTable::kEntries, 18, entry);
  return entry;
}
}  // namespace
GAV_REGISTER_RESET("directive lookup memo", memoReset);

int32_t zmlDirectiveEntry(std::string_view word) {
  while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
  if (word.empty()) return 0;
  if (word.size() > 18) return slowEntry(word);
  auto& m = memo();
  auto n = static_cast<int32_t>(word.size());
  // The last word again, as written: still right while its entry begins with its upper case.
  if (m.lastEntry > 0 && m.lastLength == n && std::memcmp(m.lastWord.data(), word.data(), word.size()) == 0 &&
      std::memcmp(dirtab().names[static_cast<std::size_t>(m.lastEntry - 1)].c.data(), m.lastUpper.data(), word.size()) == 0)
    return m.lastEntry;
  // The upper-cased word in three words, eight letters at a time: a byte that is 'a' to 'z'
  // loses its 0x20 bit.
  char bytes[24] = {};
  std::memcpy(bytes, word.data(), word.size());
  std::array<uint64_t, 3> key{};
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  for (std::size_t k = 0; k < key.size(); ++k) {
    uint64_t w = 0;
    std::memcpy(&w, bytes + 8 * k, 8);
    uint64_t low = w & (0x7F * kOnes);
    uint64_t fromA = low + (0x80 - 'a') * kOnes;
    uint64_t pastZ = low + (0x80 - 'z' - 1) * kOnes;
    uint64_t letter = fromA & ~pastZ & ~w & (0x80 * kOnes);
    key[k] = w ^ (letter >> 2);
  }
  char upper[24];
  std::memcpy(upper, key.data(), sizeof upper);
  // Checked against the table as the last word is: the entry begins with the upper-cased word.
  auto stillThere = [&](int32_t entry) {
    return std::memcmp(dirtab().names[static_cast<std::size_t>(entry - 1)].c.data(), upper, word.size()) == 0;
  };
  // The slot from the key's words: three independent products, not a chain over the bytes.
  uint64_t h = (key[0] * 0x9E3779B97F4A7C15ull) ^ (key[1] * 0xC2B2AE3D27D4EB4Full) ^ (key[2] * 0x165667B19E3779F9ull);
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  auto& slot = m.slots[static_cast<std::size_t>(h >> 56)];
  auto remember = [&](int32_t entry) {
    std::memcpy(m.lastWord.data(), word.data(), word.size());
    std::memcpy(m.lastUpper.data(), upper, m.lastUpper.size());
    m.lastLength = n;
    m.lastEntry = entry;
    return entry;
  };
  if (slot.entry > 0 && slot.length == n && slot.word == key && stillThere(slot.entry)) return remember(slot.entry);
  int32_t entry = slowEntry(word);
  if (entry > 0) {
    slot.word = key;
    slot.length = n;
    slot.entry = entry;
    remember(entry);
  }
  return entry;
}

int32_t zmlDirectiveCode(std::string_view word) {
  int32_t e = zmlDirectiveEntry(word);
  if (e <= 0) return e;
  return dirtab().code[static_cast<std::size_t>(e - 1)];
}

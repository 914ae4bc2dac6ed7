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

namespace {
struct Memo {
  struct Slot {
    std::array<char, 18> word{};
    int32_t length = 0;
    int32_t entry = 0;  // 0: unused
  };
  std::array<Slot, 256> slots{};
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
int32_t slowEntry(std::string_view word) {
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
  std::array<char, 18> key{};
  uint32_t h = 2166136261u;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char ch = word[k];
    key[k] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    h = (h ^ static_cast<unsigned char>(key[k])) * 16777619u;
  }
  auto& slot = memo().slots[h & 255u];
  auto n = static_cast<int32_t>(word.size());
  if (slot.entry > 0 && slot.length == n && slot.word == key) {
    const auto& name = dirtab().names[static_cast<std::size_t>(slot.entry - 1)];
    // Still the table the entry was found in: the entry begins with the word.
    if (std::memcmp(name.c.data(), key.data(), word.size()) == 0) return slot.entry;
  }
  int32_t entry = slowEntry(word);
  if (entry > 0) {
    slot.word = key;
    slot.length = n;
    slot.entry = entry;
  }
  return entry;
}

int32_t zmlDirectiveCode(std::string_view word) {
  int32_t e = zmlDirectiveEntry(word);
  if (e <= 0) return e;
  return dirtab().code[static_cast<std::size_t>(e - 1)];
}

// Hash tables as ordered maps of keys to record lists; a handle is an index into the table of
// open tables. Fetching the next record walks the list of the key fetched last.
#include "platform/gvbase/hashtab.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {
// One slot of the handle table. stored counts records over all keys and is checked against
// entries; the cursor pair remembers the key fetched last and the index of its next record.
struct Table {
  bool open = false;
  int32_t mode = 1, keylen = 0, reclen = 0, entries = 0, stored = 0;
  std::map<std::string, std::vector<std::string>> recs;
  std::string cursorKey;
  std::size_t cursor = 0;
};
struct Tables {
  std::vector<Table> t;
};
Tables& tables() {
  static Tables s;
  return s;
}
// Handles start at 1, so 0 is never valid. The pointer holds only until HSHOPN adds a slot, which
// may move the vector.
Table* find(int32_t h) {
  if (h < 1 || h > static_cast<int32_t>(tables().t.size())) return nullptr;
  Table& t = tables().t[static_cast<std::size_t>(h - 1)];
  return t.open ? &t : nullptr;
}
}  // namespace

void HSHOPN(CText, const int32_t&, const int32_t& mode, const int32_t& keylen,
            const int32_t& reclen, const int32_t& entries, int32_t& handle, int32_t& status) {
  status = -1;
  if (keylen <= 0 || reclen < keylen || entries <= 0) return;
  std::size_t slot = 0;
  while (slot < tables().t.size() && tables().t[slot].open) ++slot;
  if (slot == tables().t.size()) tables().t.emplace_back();
  Table& t = tables().t[slot];
  // A reused slot starts from a fresh table, so no records or cursor of its former user remain.
  t = Table{};
  t.open = true;
  t.mode = mode;
  t.keylen = keylen;
  t.reclen = reclen;
  t.entries = entries;
  handle = static_cast<int32_t>(slot + 1);
  status = 0;
}

void HSHFUN(const int32_t& handle, std::span<char> record, const int32_t& operation,
            int32_t& found, int32_t& status) {
  found = 0;
  // Failure is preset, so each early return below and an unknown operation report status -1 with
  // found 0.
  status = -1;
  Table* t = find(handle);
  if (!t || record.size() < static_cast<std::size_t>(t->reclen)) return;
  std::string key(record.data(), static_cast<std::size_t>(t->keylen));
  std::string rec(record.data(), static_cast<std::size_t>(t->reclen));
  auto give = [&](const std::vector<std::string>& list, std::size_t i) {
    std::copy(list[i].begin(), list[i].end(), record.begin());
  };
  if (operation == 0) {
    auto it = t->recs.find(key);
    // Replacing a record in mode 1 returns before the capacity check, so it works in a full table
    // and leaves stored unchanged.
    if (t->mode == 1 && it != t->recs.end()) {
      it->second.front() = rec;
      status = 0;
      return;
    }
    if (t->stored >= t->entries) return;
    t->recs[key].push_back(rec);
    ++t->stored;
    status = 0;
  } else if (operation == 2) {
    auto it = t->recs.find(key);
    if (it == t->recs.end()) return;
    give(it->second, 0);
    t->cursorKey = key;
    // The first record has just been given, so the next fetch starts at index 1.
    t->cursor = 1;
    found = 1;
    status = 0;
  } else if (operation == 4) {
    auto it = t->recs.find(t->cursorKey);
    if (it == t->recs.end() || t->cursor >= it->second.size()) return;
    give(it->second, t->cursor++);
    // found tells whether more follow after this record. With 10, 11 and 12 under one key,
    // operation 2 gives 10, the next fetch gives 11 with found 1, and the one after gives 12 with
    // found 0 and status -1.
    found = t->cursor < it->second.size() ? 1 : 0;
    status = found ? 0 : -1;
  }
}

void HSHCLS(const int32_t& handle) {
  if (Table* t = find(handle)) *t = Table{};
}

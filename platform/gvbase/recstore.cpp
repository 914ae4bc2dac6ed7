// Record stores as vectors of word vectors; a handle is an index into the table of stores.
#include "platform/gvbase/recstore.h"

#include <algorithm>
#include <vector>

namespace {
// Keeps numbered word records in memory, in a process-wide table of stores. MVCREAT hands out a
// slot's index plus one, and the other calls turn that handle back into an open store through
// find. MVDEL frees the slot for the next MVCREAT, so a handle must not be used after its store is
// deleted.
struct Store {
  bool open = false;
  std::vector<std::vector<int32_t>> recs;
};
std::vector<Store>& stores() {
  static std::vector<Store> s;
  return s;
}
// The pointer holds only until the next MVCREAT, which may grow the table and move the stores.
Store* find(int32_t h) {
  if (h < 1 || h > static_cast<int32_t>(stores().size())) return nullptr;
  Store& s = stores()[static_cast<std::size_t>(h - 1)];
  return s.open ? &s : nullptr;
}
}  // namespace

void MVCREAT(int32_t& handle, int32_t& status) {
  std::size_t slot = 0;
  while (slot < stores().size() && stores()[slot].open) ++slot;
  if (slot == stores().size()) stores().emplace_back();
  stores()[slot] = Store{};
  stores()[slot].open = true;
  handle = static_cast<int32_t>(slot + 1);
  status = 0;
}

void MVPUT(const int32_t& handle, const int32_t& number, std::span<const int32_t> words,
           const int32_t& count, int32_t& status) {
  status = -1;
  Store* s = find(handle);
  if (!s || number < 1 || count < 0 || static_cast<std::size_t>(count) > words.size()) return;
  std::size_t i = static_cast<std::size_t>(number - 1);
  // Numbers stay without gaps: with two records, 3 appends and 4 is refused.
  if (i > s->recs.size()) return;
  std::vector<int32_t> rec(words.begin(), words.begin() + count);
  if (i == s->recs.size())
    s->recs.push_back(std::move(rec));
  else
    s->recs[i] = std::move(rec);
  status = 0;
}

void MVGET(const int32_t& handle, const int32_t& number, std::span<int32_t> words,
           int32_t& count, int32_t& status) {
  status = -1;
  count = 0;
  Store* s = find(handle);
  if (!s || number < 1 || static_cast<std::size_t>(number) > s->recs.size()) return;
  const std::vector<int32_t>& rec = s->recs[static_cast<std::size_t>(number - 1)];
  std::size_t n = std::min(rec.size(), words.size());
  std::copy_n(rec.begin(), n, words.begin());
  // The full length is given even when the copy was cut: five words into room for three copy
  // three, with count 5 and status -2.
  count = static_cast<int32_t>(rec.size());
  status = rec.size() > words.size() ? -2 : 0;
}

void MVDEL(const int32_t& handle) {
  if (Store* s = find(handle)) *s = Store{};
}

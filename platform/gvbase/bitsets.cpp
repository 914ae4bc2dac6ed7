// Bit sets held in a table of growable word vectors.
#include "platform/gvbase/bitsets.h"

#include <new>
#include <vector>

#include "platform/gvbase/resets.h"

namespace {
struct BitSets {
  std::vector<std::vector<uint64_t>> words;
  std::vector<bool> used;
};
BitSets& sets() {
  static BitSets s;
  return s;
}
void resetBitSets() { sets() = BitSets{}; }
GAV_REGISTER_RESET("bitsets", resetBitSets);

std::vector<uint64_t>* find(int32_t set) {
  BitSets& s = sets();
  if (set < 1 || set > static_cast<int32_t>(s.used.size()) || !s.used[set - 1]) return nullptr;
  return &s.words[set - 1];
}
}  // namespace

void BITCRE(int32_t& set) {
  BitSets& s = sets();
  set = 0;
  try {
    for (std::size_t i = 0; i < s.used.size(); ++i)
      if (!s.used[i]) {
        s.used[i] = true;
        s.words[i].clear();
        set = static_cast<int32_t>(i + 1);
        return;
      }
    s.words.emplace_back();
    s.used.push_back(true);
    set = static_cast<int32_t>(s.used.size());
  } catch (const std::bad_alloc&) {
    set = 0;
  }
}

void BITCLR(const int32_t& set) {
  if (auto* w = find(set)) w->assign(w->size(), 0);
}

void BITSET(const int32_t& set, const int32_t& bit) {
  auto* w = find(set);
  if (!w || bit < 1) return;
  std::size_t i = static_cast<std::size_t>(bit - 1) / 64;
  try {
    if (i >= w->size()) w->resize(i + 1, 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  (*w)[i] |= uint64_t{1} << ((bit - 1) % 64);
}

int32_t BITGET(const int32_t& set, const int32_t& bit) {
  auto* w = find(set);
  if (!w || bit < 1) return 0;
  std::size_t i = static_cast<std::size_t>(bit - 1) / 64;
  if (i >= w->size()) return 0;
  return static_cast<int32_t>(((*w)[i] >> ((bit - 1) % 64)) & 1u);
}

void BITCLS(const int32_t& set) {
  if (auto* w = find(set)) {
    std::vector<uint64_t>().swap(*w);
    sets().used[set - 1] = false;
  }
}

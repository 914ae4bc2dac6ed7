// Bit sets by handle: a handle is an index into one table, never a pointer, so it fits a word.
#include "platform/gvbase/bitsets.h"

#include <algorithm>
#include <vector>

#include "platform/gvbase/resets.h"
#include "platform/gvbase/virtfile.h"

namespace {

// Keeps growable bit sets in one table shared by all the routines, where handle h is entry h - 1.
// BITCRE hands out an entry, the other routines reach it through find, and BITFRE gives it back
// for reuse. Bits are numbered from 1 outside and stored from 0, and a set spans as far as the
// highest bit it was ever given. BITWRR and BITRDR move a set to and from a virtual file record.
struct Set {
  bool live = false;
  std::vector<bool> bits;
};
// Built on first use, so it is ready even for a call made during static initialization.
std::vector<Set>& sets() {
  static std::vector<Set> table;
  return table;
}
// The pointer holds only until the table grows or is cleared: call this after BITCRE, not before.
Set* find(int32_t h) {
  auto& t = sets();
  if (h < 1 || static_cast<std::size_t>(h) > t.size() || !t[h - 1].live) return nullptr;
  return &t[h - 1];
}

void resetBitSets() { sets().clear(); }

}  // namespace

GAV_REGISTER_RESET("bit sets", resetBitSets);

// The lowest free entry is used first: with 1, 2 and 3 live and 2 freed, the next handle is 2. A
// handle kept after BITFRE may therefore reach a newer set.
void BITCRE(int32_t& handle) {
  auto& t = sets();
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!t[i].live) {
      t[i] = Set{true, {}};
      handle = static_cast<int32_t>(i + 1);
      return;
    }
  }
  t.push_back(Set{true, {}});
  handle = static_cast<int32_t>(t.size());
}

// The target takes over the span as well, so its earlier bits beyond the source's are gone.
void BITCPY(const int32_t& from, const int32_t& to, int32_t& status) {
  Set* a = find(from);
  Set* b = find(to);
  status = -1;
  if (!a || !b) return;
  b->bits = a->bits;
  status = 0;
}

void BITRDR(const int32_t& file, const int32_t& recno, int32_t& handle, int32_t& status) {
  int32_t n = 0;
  std::vector<int32_t> words(static_cast<std::size_t>(std::max<int32_t>(VRECLN(file, recno), 1)), 0);
  VREADR(file, recno, std::span<int32_t>(words), n, status);
  if (status != 0) return;
  int64_t bitCount = n > 0 ? words[0] : -1;
  // The words after the count must be exactly as many as the bits need: 40 bits need (40 + 31) /
  // 32 = 2, so n must be 3. The 64-bit sum can't overflow for a huge count.
  if (bitCount < 0 || (bitCount + 31) / 32 != n - 1) {
    status = -3;
    return;
  }
  // Created only once the record has passed, so a failed read uses up no entry and leaves handle
  // unchanged.
  BITCRE(handle);
  Set* s = find(handle);
  s->bits.assign(static_cast<std::size_t>(bitCount), false);
  for (int64_t i = 0; i < bitCount; ++i)
    s->bits[static_cast<std::size_t>(i)] =
        (static_cast<uint32_t>(words[1 + i / 32]) >> (i % 32)) & 1u;
  status = 0;
}

void BITWRR(const int32_t& file, const int32_t& recno, const int32_t& handle, int32_t& status) {
  Set* s = find(handle);
  status = -1;
  if (!s) return;
  std::size_t n = s->bits.size();
  std::vector<int32_t> words(1 + (n + 31) / 32, 0);
  words[0] = static_cast<int32_t>(n);
  // Bit 33 has i = 32 and lands in the lowest bit of words[2]. The shift is unsigned because i %
  // 32 reaches 31, the sign bit.
  for (std::size_t i = 0; i < n; ++i)
    if (s->bits[i]) words[1 + i / 32] = static_cast<int32_t>(static_cast<uint32_t>(words[1 + i / 32]) | (1u << (i % 32)));
  VWRITR(file, recno, std::span<const int32_t>(words), static_cast<int32_t>(words.size()));
  status = 0;
}

void BITSET(const int32_t& handle, const int32_t& n) {
  Set* s = find(handle);
  if (!s || n < 1) return;
  // Growing fills the gap with clear bits; a smaller n never shortens the set.
  if (s->bits.size() < static_cast<std::size_t>(n)) s->bits.resize(static_cast<std::size_t>(n), false);
  s->bits[static_cast<std::size_t>(n - 1)] = true;
}

int32_t BITTST(const int32_t& handle, const int32_t& n) {
  Set* s = find(handle);
  if (!s || n < 1 || static_cast<std::size_t>(n) > s->bits.size()) return 0;
  return s->bits[static_cast<std::size_t>(n - 1)] ? 1 : 0;
}

void BITOFF(const int32_t& handle, const int32_t& n) {
  Set* s = find(handle);
  if (!s || n < 1 || static_cast<std::size_t>(n) > s->bits.size()) return;
  s->bits[static_cast<std::size_t>(n - 1)] = false;
}

int32_t BITLOW(const int32_t& handle) {
  Set* s = find(handle);
  if (!s) return 0;
  auto it = std::find(s->bits.begin(), s->bits.end(), false);
  // With no clear bit the search stops at the end, giving the number just past the span: bits 1 to
  // 3 set give 4, an empty set 1.
  return static_cast<int32_t>(it - s->bits.begin()) + 1;
}

int32_t BITNXT(const int32_t& handle, const int32_t& after) {
  Set* s = find(handle);
  if (!s) return 0;
  // Bit number after is also the index of the bit following it: after = 3 starts at index 3, bit
  // 4.
  for (std::size_t i = static_cast<std::size_t>(std::max<int32_t>(after, 0)); i < s->bits.size(); ++i)
    if (s->bits[i]) return static_cast<int32_t>(i + 1);
  return 0;
}

int32_t BITLEN(const int32_t& handle) {
  Set* s = find(handle);
  return s ? static_cast<int32_t>(s->bits.size()) : 0;
}

void BITFRE(const int32_t& handle) {
  // The entry is emptied but stays in the table, so other handles keep their numbers.
  if (Set* s = find(handle)) *s = Set{};
}

void BITCLR(const int32_t& handle) {
  // The span stays, so BITLEN is unchanged.
  if (Set* s = find(handle)) s->bits.assign(s->bits.size(), false);
}
int32_t BITGET(const int32_t& handle, const int32_t& n) { return BITTST(handle, n); }
void BITCLS(const int32_t& handle) { BITFRE(handle); }

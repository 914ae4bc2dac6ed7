// Fixed-size bit maps of the base library, numbered from 1: clear a map, set or clear one bit,
// test it, find the lowest clear bit and the next set bit after a position, invert. The ZML file
// cache keeps its block maps in them.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

template <std::size_t N>
struct BitMap {
  static_assert(N % 64 == 0, "a bit map holds whole 64-bit words");
  static constexpr int32_t kBits = static_cast<int32_t>(N);
  std::array<uint64_t, N / 64> words{};

  void clearAll() { words.fill(0); }
  void set(int32_t n) {
    if (n >= 1 && n <= kBits) words[word(n)] |= mask(n);
  }
  void clear(int32_t n) {
    if (n >= 1 && n <= kBits) words[word(n)] &= ~mask(n);
  }
  bool test(int32_t n) const { return n >= 1 && n <= kBits && (words[word(n)] & mask(n)) != 0; }
  void invert() {
    for (auto& w : words) w = ~w;
  }
  // The first set bit above position after (0 starts at bit 1); 0 when there is none.
  int32_t nextSet(int32_t after) const {
    if (after < 0) after = 0;
    if (after >= kBits) return 0;
    std::size_t k = static_cast<std::size_t>(after) / 64;
    uint64_t w = words[k] & (~uint64_t{0} << (static_cast<unsigned>(after) % 64));
    for (;;) {
      if (w != 0) return static_cast<int32_t>(k * 64 + static_cast<std::size_t>(std::countr_zero(w))) + 1;
      if (++k == words.size()) return 0;
      w = words[k];
    }
  }
  // The first clear bit above position after; 0 when every bit from there on is set.
  int32_t nextClear(int32_t after) const {
    if (after < 0) after = 0;
    if (after >= kBits) return 0;
    std::size_t k = static_cast<std::size_t>(after) / 64;
    uint64_t w = ~words[k] & (~uint64_t{0} << (static_cast<unsigned>(after) % 64));
    for (;;) {
      if (w != 0) return static_cast<int32_t>(k * 64 + static_cast<std::size_t>(std::countr_zero(w))) + 1;
      if (++k == words.size()) return 0;
      w = ~words[k];
    }
  }
  int32_t lowestClear() const { return nextClear(0); }

 private:
  static std::size_t word(int32_t n) { return static_cast<std::size_t>(n - 1) / 64; }
  static uint64_t mask(int32_t n) { return uint64_t{1} << (static_cast<unsigned>(n - 1) % 64); }
};

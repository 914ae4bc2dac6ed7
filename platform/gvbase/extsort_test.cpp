// SRTFIL: order, stability of ties, runs merged past the memory given, and refused sizes.
#include "platform/gvbase/extsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/gvbase/textclean.h"

namespace {
// Records of two words: {key, sequence number}; the sort is by key only.
std::vector<std::array<int32_t, 2>> g_in, g_out;
std::size_t g_next = 0;

void readRec(int32_t&, std::span<int32_t> r, int32_t& end) {
  if (g_next >= g_in.size()) {
    end = 1;
    return;
  }
  r[0] = g_in[g_next][0], r[1] = g_in[g_next][1];
  ++g_next;
  end = 0;
}
int32_t descending(std::span<const int32_t> a, std::span<const int32_t> b) {
  return a[0] < b[0] ? 1 : a[0] > b[0] ? -1 : 0;
}
void writeRec(int32_t&, std::span<const int32_t> r) { g_out.push_back({r[0], r[1]}); }

std::vector<std::array<int32_t, 2>> sortWith(int32_t capacity, int32_t& s1, int32_t& s2) {
  g_out.clear();
  g_next = 0;
  std::vector<int32_t> index(static_cast<std::size_t>(capacity)),
      area(static_cast<std::size_t>(capacity) * 2), b1(2), b2(2);
  SRTFIL(2, capacity, index, area, b1, b2, readRec, descending, writeRec, s1, s2);
  return g_out;
}

TEST(ExtSort, OrdersStablyInMemoryAndAcrossMergedRuns) {
  g_in.clear();
  for (int32_t i = 0; i < 1000; ++i) g_in.push_back({(i * 7919) % 37, i});
  auto expected = g_in;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a[0] > b[0]; });
  const std::size_t runBytes = srtRunBytes();
  // Runs as long as the capacity given, and (the usual bound) every capacity in one run.
  for (std::size_t bytes : {std::size_t(0), runBytes}) {
    srtSetRunBytes(bytes);
    for (int32_t capacity : {2000, 1000, 999, 7, 1}) {
      int32_t s1 = 9, s2 = 0;
      auto out = sortWith(capacity, s1, s2);
      EXPECT_EQ(s1, 0) << capacity;
      EXPECT_EQ(s2, 1000) << capacity;
      EXPECT_EQ(out, expected) << "capacity " << capacity << ", runs of " << bytes << " bytes";
    }
  }
  srtSetRunBytes(runBytes);
}

TEST(ExtSort, EmptyInputAndRefusedSizes) {
  g_in.clear();
  int32_t s1 = 9, s2 = 9;
  EXPECT_TRUE(sortWith(4, s1, s2).empty());
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 0);
  std::vector<int32_t> index(4), area(7), b(2);  // area one word short of 4 records
  SRTFIL(2, 4, index, area, b, b, readRec, descending, writeRec, s1, s2);
  EXPECT_EQ(s1, -1);
  SRTFIL(2, 0, index, area, b, b, readRec, descending, writeRec, s1, s2);
  EXPECT_EQ(s1, -1);
}

TEST(TextClean, JustifiesAndClearsNulsWithinTheLength) {
  struct Case {
    const char* in;
    int32_t len, code;
    const char* out;
  } cases[] = {
      {"  AB  ", 6, -1, "AB    "}, {"  AB  ", 6, 1, "    AB"}, {"  AB  ", 4, -1, "AB    "},
      {"  AB  ", 6, 0, "  AB  "},  {"      ", 6, -1, "      "}, {"  AB", 99, -1, "AB  "},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    CHRJST(Text(s.data(), s.size()), c.len, c.code);
    EXPECT_EQ(s, c.out) << '"' << c.in << "\" " << c.len << ' ' << c.code;
  }
  std::string n("A\0B\0C", 5);
  CHRNUL(Text(n.data(), n.size()), 3);
  EXPECT_EQ(n, std::string("A B\0C", 5));
}
}  // namespace

// SRTFIL: order, stability of ties, runs merged past the memory given, and refused sizes.
#include "platform/gvbase/extsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/gvbase/memchan.h"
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

// Id pairs in order and out of order, with ids repeated, kept all, first or last; then found.
TEST(ExtSort, IdPairsSortedKeepingAllFirstOrLast) {
  using Pairs = std::vector<std::array<int32_t, 2>>;
  struct Case {
    const char* name;
    Pairs in;
    SrtKeep keep;
    Pairs out;
  } cases[] = {
      {"in order, all", {{1, 10}, {2, 20}, {2, 21}, {5, 50}}, SrtKeep::All, {{1, 10}, {2, 20}, {2, 21}, {5, 50}}},
      {"in order, last", {{1, 10}, {2, 20}, {2, 21}, {5, 50}}, SrtKeep::Last, {{1, 10}, {2, 21}, {5, 50}}},
      {"out of order, all", {{5, 1}, {2, 2}, {5, 3}, {-4, 4}, {2, 5}}, SrtKeep::All,
       {{-4, 4}, {2, 2}, {2, 5}, {5, 1}, {5, 3}}},
      {"out of order, first", {{5, 1}, {2, 2}, {5, 3}, {-4, 4}, {2, 5}}, SrtKeep::First, {{-4, 4}, {2, 2}, {5, 1}}},
      {"out of order, last", {{5, 1}, {2, 2}, {5, 3}, {-4, 4}, {2, 5}}, SrtKeep::Last, {{-4, 4}, {2, 5}, {5, 3}}},
      {"none", {}, SrtKeep::Last, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memReset();
    int32_t in = 0, st = 0;
    MEMCRE(2, in, st);
    int32_t k = 0;
    for (const auto& p : c.in) MEMPUT(in, ++k, p);
    int32_t out = srtIdPairs(in, c.keep);
    ASSERT_NE(out, 0);
    Pairs got(static_cast<std::size_t>(MEMCNT(out)));
    for (std::size_t i = 0; i < got.size(); ++i) MEMGET(out, static_cast<int32_t>(i) + 1, got[i], st);
    EXPECT_EQ(got, c.out);
    EXPECT_EQ(MEMCNT(in), static_cast<int32_t>(c.in.size())) << "the input is kept";
    // Each id kept is found at its first pair; others are not.
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (i > 0 && got[i - 1][0] == got[i][0]) continue;
      EXPECT_EQ(srtFindId(out, got[i][0]), static_cast<int32_t>(i) + 1);
    }
    for (int32_t absent : {-5, 0, 3, 6, 1 << 30}) EXPECT_EQ(srtFindId(out, absent), 0) << absent;
  }
  // Many pairs beyond one run in memory, ids running down: sorted, one per id.
  const std::size_t runBytes = srtRunBytes();
  srtSetRunBytes(64);
  memReset();
  int32_t in = 0, st = 0;
  MEMCRE(2, in, st);
  for (int32_t i = 1; i <= 5000; ++i) MEMPUT(in, i, std::array<int32_t, 2>{(5001 - i) / 2, i});
  int32_t out = srtIdPairs(in, SrtKeep::Last);
  srtSetRunBytes(runBytes);
  ASSERT_EQ(MEMCNT(out), 2501);
  std::array<int32_t, 2> p{};
  MEMGET(out, 1001, p, st);
  EXPECT_EQ(p, (std::array<int32_t, 2>{1000, 3001}));
  EXPECT_EQ(srtFindId(out, 2500), 2501);
  // Asked in any order (the search starts where the last one ended): ids rising, falling,
  // jumping about, and absent ones between.
  std::vector<int32_t> asks;
  for (int32_t id = 0; id <= 2500; ++id) asks.push_back(id);
  for (int32_t id = 2500; id >= 0; id -= 3) asks.push_back(id);
  for (int32_t k = 0; k < 3000; ++k) asks.push_back((k * 7919) % 2600 - 50);
  for (int32_t id : asks) ASSERT_EQ(srtFindId(out, id), id >= 0 && id <= 2500 ? id + 1 : 0) << id;
  memReset();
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

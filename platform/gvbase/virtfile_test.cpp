// Virtual files: records by number, sequential reads over the written ones, and a file kept
// across close and open.
#include "platform/gvbase/virtfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/support/gavtest.h"

// These tests drive the virtual file calls through a real file in a temporary directory. The first
// writes integer and float records out of order, closes and reopens the file, then reads it
// sequentially, by number and again after a rewind, before deleting it. The second checks that
// opening a damaged or missing file gives a status rather than a handle to work with.
TEST(VirtFile, RecordsByNumberSurviveCloseAndOpen) {
  TempDir tmp;
  std::string name = tmp.file("v.dat");
  int32_t h = 0, st = 0, n = 0, rec = 0;
  VCREAT(h, Field::of(name), 128, 10, 2, 2, 2, 0, st);
  ASSERT_EQ(st, 0);
  std::vector<int32_t> a = {1, 2, 3}, b = {9};
  VWRITR(h, 3, std::span<const int32_t>(a), 3);
  VWRITR(h, 1, std::span<const int32_t>(b), 1);
  std::vector<float> f = {0.0f, 37.5f};
  VWRITR(h, 5, std::span<const float>(f), 2);
  std::vector<int32_t> buf(10);
  VREADR(h, 2, buf, n, st);
  EXPECT_EQ(st, -2);  // never written
  VCLOSE(h);
  VOPEN(h, Field::of(name), 2, 2, st);
  ASSERT_EQ(st, 0);
  std::vector<int32_t> seen;
  for (;;) {
    VREAD(h, rec, buf, n, st);
    if (st != 0) break;
    seen.push_back(rec);
    seen.push_back(n);
  }
  // Pairs of record number and word count, in number order rather than write order; the unwritten
  // records 2 and 4 are skipped.
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 1, 3, 3, 5, 2}));
  std::vector<float> g(2);
  VREADR(h, 5, g, n, st);
  EXPECT_EQ(g[1], 37.5f);
  // A short buffer gets what fits.
  std::vector<int32_t> two(2);
  VREADR(h, 3, two, n, st);
  EXPECT_EQ(n, 2);
  VREWND(h);
  VREAD(h, rec, buf, n, st);
  EXPECT_EQ(rec, 1);
  VCLOSE(h);
  VDELET(Field::of(name), st);
  EXPECT_EQ(st, 0);
}

TEST(VirtFile, DamagedFileIsRefused) {
  TempDir tmp;
  std::string name = tmp.file("bad.dat");
  // The explicit length 8 is needed because the literal holds NUL bytes, at which a plain
  // conversion would stop.
  std::ofstream(name, std::ios::binary) << std::string("\x05\x00\x00\x00\xff\xff\xff\x7f", 8);
  int32_t h = 0, st = 0;
  VOPEN(h, Field::of(name), 2, 2, st);
  EXPECT_EQ(st, -2);
  VOPEN(h, Field::of(tmp.file("none")), 2, 2, st);
  EXPECT_EQ(st, -2);
}

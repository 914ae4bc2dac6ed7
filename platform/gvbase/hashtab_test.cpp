// Hash tables and record stores of the base library.
#include "platform/gvbase/hashtab.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/gvbase/recstore.h"

namespace {

std::array<char, 8> rec(int32_t key, int32_t value) {
  std::array<char, 8> r{};
  std::memcpy(r.data(), &key, 4);
  std::memcpy(r.data() + 4, &value, 4);
  return r;
}
int32_t valueOf(const std::array<char, 8>& r) {
  int32_t v = 0;
  std::memcpy(&v, r.data() + 4, 4);
  return v;
}

TEST(HashTables, OneOrSeveralRecordsPerKey) {
  int32_t one = 0, many = 0, st = 0, found = 0;
  HSHOPN(Field::of("a"), 128, 1, 4, 8, 3, one, st);
  ASSERT_EQ(st, 0);
  HSHOPN(Field::of("b"), 128, 5, 4, 8, 10, many, st);
  ASSERT_EQ(st, 0);
  EXPECT_NE(one, many);
  for (int32_t v : {10, 11, 12}) {
    auto r = rec(7, v);
    HSHFUN(one, r, 0, found, st);
    EXPECT_EQ(st, 0);
    HSHFUN(many, r, 0, found, st);
    EXPECT_EQ(st, 0);
  }
  auto r = rec(7, 0);
  HSHFUN(one, r, 2, found, st);  // a store under a key replaces in mode 1
  EXPECT_EQ(found, 1);
  EXPECT_EQ(valueOf(r), 12);
  r = rec(7, 0);
  HSHFUN(many, r, 2, found, st);
  EXPECT_EQ(valueOf(r), 10);
  HSHFUN(many, r, 4, found, st);
  EXPECT_EQ(valueOf(r), 11);
  EXPECT_EQ(found, 1);
  HSHFUN(many, r, 4, found, st);  // the last one comes with found 0 and status -1
  EXPECT_EQ(valueOf(r), 12);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(st, -1);
  r = rec(8, 0);
  HSHFUN(many, r, 2, found, st);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(st, -1);
  // The table holds at most its entries.
  for (int32_t k = 0; k < 3; ++k) {
    r = rec(100 + k, k);
    HSHFUN(one, r, 0, found, st);
  }
  EXPECT_EQ(st, -1);
  HSHCLS(one);
  HSHCLS(many);
  r = rec(7, 0);
  HSHFUN(many, r, 2, found, st);
  EXPECT_EQ(st, -1);
}

TEST(RecordStores, NumberedRecordsOfWords) {
  int32_t h = 0, st = 0, count = 0;
  MVCREAT(h, st);
  ASSERT_EQ(st, 0);
  std::array<int32_t, 3> a{1, 2, 3};
  MVPUT(h, 2, a, 3, st);  // not the one past the last
  EXPECT_EQ(st, -1);
  MVPUT(h, 1, a, 3, st);
  EXPECT_EQ(st, 0);
  MVPUT(h, 2, a, 1, st);
  EXPECT_EQ(st, 0);
  std::array<int32_t, 2> out{};
  MVGET(h, 1, out, count, st);
  EXPECT_EQ(st, -2);  // longer than the words given: the first ones come back
  EXPECT_EQ(count, 3);
  EXPECT_EQ(out[1], 2);
  MVGET(h, 2, out, count, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 1);
  MVGET(h, 3, out, count, st);
  EXPECT_EQ(st, -1);
  MVDEL(h);
  MVGET(h, 1, out, count, st);
  EXPECT_EQ(st, -1);
}

}  // namespace

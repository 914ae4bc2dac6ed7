// Value stacks: memory cells, the overflow channel, scans and the fatal misuses.
#include <gtest/gtest.h>

#include "tests/support/gavtest.h"
#include "zml/zml/records.h"
#include "zml/zml/stacks.h"
#include "zml/zml/testutil.h"

// Pushes, pops, scans and dumps value stacks on a pool that zmlTestStart has just set up, since
// the expected cell numbers and record counts hold only when nothing else is in use. A stack is
// one integer handle, 0 when empty, which each push and pop may change. Fatal misuses run inside
// endCode, which hands back the end code so the test can go on, while MessageCapture holds the
// messages to check.
TEST(Stacks, CellBeyondMemoryComesFromChannelRecordOne) {
  zmlTestStart();
  int32_t keep = 0;
  for (int32_t i = 1; i <= StackPool::kMemoryCells; ++i) STKPSH(keep, i);
  zmltrc().on[kTrStk] = 1;
  MessageCapture cap;
  int32_t s = 0;
  STKPSH(s, 42);
  EXPECT_EQ(s, StackPool::kMemoryCells + 1);
  EXPECT_TRUE(cap.has("extending memsys to 1"));
  int32_t v = 0;
  STKPOP(s, v);
  EXPECT_EQ(v, 42);
  cap.clear();
  // The pop gave the channel record back, so this push lands in the same cell without extending
  // the channel, and the record count stays 1.
  STKPSH(s, 43);
  EXPECT_EQ(s, StackPool::kMemoryCells + 1);
  EXPECT_FALSE(cap.has("extending memsys"));
  EXPECT_EQ(stkpool().records, 1);
}

TEST(Stacks, StackAcrossMemoryAndChannelPopsInReverse) {
  zmlTestStart();
  int32_t filler = 0;
  // Three memory cells stay free, so of the ten values below three go into memory and seven into
  // channel records.
  for (int32_t i = 0; i < StackPool::kMemoryCells - 3; ++i) STKPSH(filler, i);
  int32_t s = 0;
  for (int32_t i = 1; i <= 10; ++i) STKPSH(s, i * 7);
  EXPECT_EQ(STKSIZ(s), 10);
  EXPECT_EQ(stkpool().records, 7);
  for (int32_t i = 10; i >= 1; --i) {
    int32_t v = 0;
    STKPOP(s, v);
    ASSERT_EQ(v, i * 7);
  }
  int32_t flag = 0;
  EXPECT_EQ(STKNUL(s, flag), 1);
}

TEST(Stacks, ScansBothWays) {
  zmlTestStart();
  int32_t s = 0;
  for (int32_t v : {1, 2, 3}) STKPSH(s, v);
  int32_t cur = 0, v = 0;
  std::vector<int32_t> up, down;
  STKSCN(s, 1, cur);
  // The negative cursor marks a scan from the bottom up; it becomes 0 once the last value is read.
  EXPECT_EQ(cur, -3);
  while (cur != 0) {
    STKNXT(s, cur, v);
    up.push_back(v);
  }
  EXPECT_EQ(up, (std::vector<int32_t>{1, 2, 3}));
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { STKNXT(s, cur, v); }), 0);
  EXPECT_TRUE(cap.has("tried to scan past end of stack (STKNXT)"));
  STKSCN(s, 0, cur);
  while (cur != 0) {
    STKNXT(s, cur, v);
    down.push_back(v);
  }
  EXPECT_EQ(down, (std::vector<int32_t>{3, 2, 1}));
  STKTOP(s, v);
  EXPECT_EQ(v, 3);
  STKREL(s);
  EXPECT_EQ(s, 0);
}

TEST(Stacks, EmptyStackMisuseIsFatal) {
  zmlTestStart();
  struct Case {
    const char* text;
    void (*call)();
  };
  // Static, because a lambda converts to a plain function pointer only when it captures nothing.
  static int32_t h = 0, v = 0;
  const Case cases[] = {
      {"empty stack (STKPOP)", [] { STKPOP(h, v); }},
      {"empty stack (STKTOP)", [] { STKTOP(h, v); }},
      {"empty stack (STKSCN)", [] { STKSCN(h, 1, v); }},
      {"empty stack (STKNXT)", [] { STKNXT(h, v, v); }},
  };
  for (const auto& c : cases) {
    MessageCapture cap;
    h = 0;
    EXPECT_EQ(endCode(c.call), 0) << c.text;
    EXPECT_TRUE(cap.has(c.text)) << c.text;
  }
  int32_t e = 0;
  STKREL(e);  // an empty handle: nothing happens
  EXPECT_EQ(e, 0);
}

TEST(Stacks, DumpListsTopDown) {
  zmlTestStart();
  zmltrc().on[kTrStk] = 1;
  int32_t s = 0;
  STKPSH(s, 5);
  STKPSH(s, 6);
  // The capture starts after the pushes, so whatever they trace stays out of the exact list
  // compared below.
  MessageCapture cap;
  STKDMP(Field::of("src"), s);
  int32_t e = 0;
  STKDMP(Field::of("none"), e);
  std::vector<std::string> t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  EXPECT_EQ(t, (std::vector<std::string>{"***    -> stkdmp - stack src", "***         6           ",
                                          "***         5           ", "***    <- stkdmp",
                                          "***    -> stkdmp - stack none",
                                          "***         -- empty stack --", "***    <- stkdmp"}));
}

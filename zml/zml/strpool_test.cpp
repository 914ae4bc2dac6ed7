// The string pool: handle order, growth in memory, texts, blank tests and the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/gavtest.h"
#include "zml/zml/strpool.h"
#include "platform/gvbase/stream.h"
#include "zml/zml/testutil.h"

// Checks which handles the pool gives out, what happens to their texts, and how the pool fares
// when it grows or passes through a stream. Every test begins with zmlTestStart, because the exact
// numbers expected depend on an unused pool whose first free handle is 1. Handles below kMarkLimit
// and those from it upward sit on separate free lists, which is why several tests pair strnew with
// strnewMarked.
TEST(StringPool, HandlesComeInOrderAndReleasedOnesFirst) {
  zmlTestStart();
  int32_t a = 0, b = 0, c = 0;
  strnew(a);
  strnew(b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  strrel(a);
  strnew(c);
  EXPECT_EQ(c, 1);
  MessageCapture cap;
  strrel(a);
  // Handle 1 is already free here. Linking it in a second time would make its entry point to
  // itself, and the same handle would be given out over and over.
  strrel(a);
  EXPECT_TRUE(cap.has("Attempt to release an unallocated string handle."));
  strnew(c);
  EXPECT_EQ(c, 1);  // the free list stayed intact
}

TEST(StringPool, GrowsInMemoryKeepingEveryText) {
  TempDir d;
  // The working directory is an empty one, so finding it still empty after the growth shows that
  // no file was written.
  InDir in(d.path());
  zmlTestStart();
  // Entry 0 is never handed out, so the starting 2000 entries hold 1999 texts. The next request
  // grows the pool to 2000 * 1.6 = 3200 and gets handle 2000.
  for (int32_t i = 1; i < 2000; ++i) {
    std::string t = "v" + std::to_string(i);
    ASSERT_EQ(strcre(Field::of(t)), i);
  }
  int32_t h = 0;
  strnew(h);
  EXPECT_EQ(h, 2000);
  EXPECT_EQ(strpool().entries.size(), 3200u);
  for (int32_t i = 1; i < 2000; ++i) ASSERT_EQ(strtext(i), "v" + std::to_string(i));
  EXPECT_TRUE(std::filesystem::is_empty(d.path()));
  strnew(h);
  EXPECT_EQ(h, 2001);
}

TEST(StringPool, GrowsPastTheFiveDigitHandlesAndKeepsThoseForParkedStrings) {
  zmlTestStart();
  std::vector<int32_t> made;
  // The last growth goes from 85894 entries to 137430. Handles up to 85893 are used by then, so
  // the remaining 34107 texts take 100000 to 134106, and 85894 to 99999 stay free for marked
  // strings.
  for (int32_t i = 1; i <= 120000; ++i) made.push_back(strcre(Field::of("v" + std::to_string(i))));
  EXPECT_GT(strpool().entries.size(), 120000u);
  for (int32_t i = 1; i <= 120000; i += 997) ASSERT_EQ(strtext(made[static_cast<std::size_t>(i - 1)]), "v" + std::to_string(i));
  // Past the reserved symbols' range the handles above it come first, so that some below it
  // stay free for parked strings.
  EXPECT_GE(made.back(), StringPool::kMarkLimit);
  int32_t marked = 0;
  strnewMarked(marked);
  EXPECT_GT(marked, 0);
  EXPECT_LT(marked, StringPool::kMarkLimit);
  EXPECT_EQ(std::count(made.begin(), made.end(), marked), 0);
  // A released handle goes back to its own list and is handed out next.
  int32_t h = 0;
  strrel(made.back());
  strnew(h);
  EXPECT_EQ(h, made.back());
  strrel(marked);
  strnewMarked(h);
  EXPECT_EQ(h, marked);
}

TEST(StringPool, EveryMarkedHandleInUseGivesNone) {
  zmlTestStart();
  int32_t h = 0;
  // Uses up 1 to 99999. The pool already has more than kMarkLimit entries by then, so a further
  // growth could add no low handle and strnewMarked gives 0, while strnew still has the high list.
  for (int32_t i = 1; i < StringPool::kMarkLimit; ++i) strnewMarked(h);
  EXPECT_EQ(h, StringPool::kMarkLimit - 1);
  strnewMarked(h);
  EXPECT_EQ(h, 0);
  strnew(h);
  EXPECT_GE(h, StringPool::kMarkLimit);
}

TEST(StringPool, AGrowthThatFailsIsFatal) {
  zmlTestStart();
  // The limit equals the starting size, so the growth computes min(3200, 2000) = 2000, which is no
  // gain, and ends fatally without trying to allocate.
  strpool().growthLimit = 2000;
  int32_t h = 0;
  for (int32_t i = 1; i < 2000; ++i) strnew(h);
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { strnew(h); }), 0);
  EXPECT_TRUE(cap.has("Not enough memory for string pool"));
}

TEST(StringPool, TextOperations) {
  zmlTestStart();
  int32_t h = strcre(Field::of("abcdef"));
  Chars<4> f;
  int32_t len = 0;
  strget(h, f, len);
  // The length is the number of characters copied into the field, not the 6 held in the pool.
  EXPECT_EQ(len, 4);
  EXPECT_EQ(f.str(), "abcd");
  int32_t g = strcre(Field::of("XY"));
  EXPECT_EQ(strapp(g, h), 8);
  EXPECT_EQ(strtext(h), "abcdefXY");
  strcph(g, h);
  EXPECT_EQ(strtext(h), "XY");
  EXPECT_EQ(strlng(h), 2);
  EXPECT_EQ(strlng(0), 0);
  EXPECT_EQ(strqbl(0), 1);
  EXPECT_EQ(strqbl(h), 0);
  strblk(h);
  EXPECT_EQ(strtext(h), " ");
  EXPECT_EQ(strqbl(h), 1);
  int32_t n = 0;
  strnew(n);
  MessageCapture cap;
  // A new handle has no text at all, which is reported and counts as not blank, unlike handle 0,
  // which counts as blank without a message.
  EXPECT_EQ(strqbl(n), 0);
  EXPECT_TRUE(cap.has("Empty string passed to strqbl()"));
  strrel(n);
  strget(n, f, len);
  EXPECT_EQ(len, 0);
}

TEST(StringPool, NewTextReplacesTheOldInPlaceWhenItFits) {
  zmlTestStart();
  struct Case {
    const char* old;
    std::string_view text;
    bool samePlace;  // written over the old text's storage
  } cases[] = {
      {"9", "8", true},
      {"hello", "abc", true},
      {"abcdefghijklmnop", "0123456", true},
      {"abcdefghijklmnop", "ABCDEFGHIJKL", true},
      {"abcdefghijklmnopqrstuvwxyz", "0123456789", true},  // shorter: the storage stays
      {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
      {"abc", "", true},
      {"", "x", false},
      {"9", "10", false},
      {"short", "a text longer than any small-string storage of the old one", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.old);
    int32_t h = strcre(Field::of(k.old));
    // The address of the held text, compared after the write to show that the storage was reused.
    // Where samePlace is false, the address is simply not checked.
    const char* before = strview(h).data();
    EXPECT_EQ(strput(h, CText(k.text.data(), k.text.size())), static_cast<int32_t>(k.text.size()));
    EXPECT_EQ(strtext(h), k.text);
    if (k.samePlace) {
      EXPECT_EQ(strview(h).data(), before);
    }
    Chars<8> f;
    int32_t len = -1;
    strget(h, f, len);
    EXPECT_EQ(len, static_cast<int32_t>(std::min<std::size_t>(k.text.size(), 8)));
  }
  // The new text may be a part of the old one (a value set from its own tail or head).
  int32_t h = strcre(Field::of("head and tail"));
  std::string_view v = strview(h);
  // Offset 9 in "head and tail" is where "tail" starts, so source and target are the same entry.
  strput(h, CText(v.data() + 9, 4));
  EXPECT_EQ(strtext(h), "tail");
  // The view is taken anew because the one before is valid only until the text changes.
  v = strview(h);
  strput(h, CText(v.data(), 2));
  EXPECT_EQ(strtext(h), "ta");
  // All four lengths are shorter than the 36 characters held, so each write goes through the
  // overlapping move in overwriteText; length 3 gives "234".
  for (std::size_t length : {3u, 7u, 12u, 20u}) {
    std::string old = "0123456789abcdefghijklmnopqrstuvwxyz";
    strput(h, Field::of(old));
    v = strview(h);
    strput(h, CText(v.data() + 2, length));  // overlapping, moved two places down
    EXPECT_EQ(strtext(h), old.substr(2, length)) << length;
  }
}

TEST(StringPool, ReceivedPoolKeepsHandlesAndFreeOrder) {
  TempDir d;
  zmlTestStart();
  for (int32_t i = 1; i <= 9; ++i) strcre(Field::of("t" + std::to_string(i)));
  // Releasing in this order leaves 8 on top of the free list and 1 far down. Receipt rebuilds the
  // list in increasing order, so the handles then come as 1, 2, 3, 4, 6, 7, 8 and 10, passing over
  // 5 and 9, which are in use.
  for (int32_t i : {1, 2, 3, 4, 6, 7, 8}) strrel(i);
  strput(5, Field::of("five"));
  zmlStreamRoundTrip(d.file("pool.sfile"), strsnd, [] {
    strfre();
    strrcv();
  });
  EXPECT_EQ(strtext(5), "five");
  EXPECT_EQ(strtext(9), "t9");
  std::vector<int32_t> got;
  for (int i = 0; i < 8; ++i) {
    int32_t h = 0;
    strnew(h);
    got.push_back(h);
  }
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 3, 4, 6, 7, 8, 10}));
}

TEST(StringPool, DamagedEnvironmentIsFatal) {
  TempDir d;
  zmlTestStart();
  MessageCapture cap;
  int code = endCode([&] {
    zmlStreamRoundTrip(
        d.file("bad.sfile"),
        [] {
          // Laid out as strsnd writes it: pool size, number of texts, then a handle and its
          // length.
          int32_t w[] = {2000, 1, 5000, 3};  // a handle beyond the pool
          SWRITE(4, std::span<const int32_t>(w));
        },
        strrcv);
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(cap.has("Cannot read from string environment file"));
}

// Name tables: buckets, duplicates, deletion messages, iteration order and wild cards.
#include <gtest/gtest.h>

#include "tests/support/gavtest.h"
#include "zml/zml/nametab.h"
#include "zml/zml/testutil.h"

TEST(NameTable, AnagramsShareABucketAndBothStay) {
  zmlTestStart();
  HashTable* t = hshnew();
  EXPECT_EQ(hshkey("AB"), hshkey("BA"));
  int k = hshadd(t, "AB");
  // "A" is 65 and "B" is 66, so either order sums to 131, already below 151.
  EXPECT_EQ(k, (65 + 66) % 151);
  EXPECT_EQ(hshadd(t, "BA"), k);
  // "BA" now heads the chain, so finding this duplicate means comparing names beyond the first
  // entry.
  EXPECT_EQ(hshadd(t, "AB"), -1);
  EXPECT_EQ(hshcnt(t), 2);
  EXPECT_NE(hshfnd(t, "AB"), nullptr);
  EXPECT_NE(hshfnd(t, "BA"), nullptr);
  EXPECT_EQ(hshfnd(t, "ab"), nullptr);  // exact, case-sensitive
  hshfre(t);
}

TEST(NameTable, DeletionAndItsMessages) {
  zmlTestStart();
  HashTable* t = hshnew();
  MessageCapture cap;
  // Bucket 88, where "X" belongs, is still empty; that case has its own message.
  hshdel(t, "X");
  EXPECT_TRUE(cap.has("Nothing found to delete at this entry"));
  hshadd(t, "X");
  hshdel(t, "X");
  EXPECT_EQ(hshcnt(t), 0);
  HashCursor c;
  EXPECT_EQ(hshfst(t, &c), 0);
  hshadd(t, "AB");
  cap.clear();
  // "BA" leads to bucket 131, which holds just "AB": a filled chain without the name gives the
  // other message and stays intact.
  hshdel(t, "BA");
  EXPECT_TRUE(cap.has("No match found to delete a symbol"));
  EXPECT_EQ(hshcnt(t), 1);
  hshfre(t);
}

TEST(NameTable, IteratesInBucketThenChainOrder) {
  zmlTestStart();
  HashTable* t = hshnew();
  for (const char* n : {"AB", "C", "BA"}) hshadd(t, n);  // "C" (67) before "AB"/"BA" (131)
  std::vector<std::string> seen;
  HashCursor c;
  for (int ok = hshfst(t, &c); ok; ok = hshnxt(t, &c)) seen.emplace_back(c.name);
  // "BA" went in after "AB" and so sits at the head of bucket 131.
  EXPECT_EQ(seen, (std::vector<std::string>{"C", "BA", "AB"}));
  WildNode* w = hshwld(t, "?B*");
  std::vector<std::string> wild;
  // The list shares its names with the table, so they are copied out before hshfre.
  for (WildNode* p = w; p; p = p->next) wild.emplace_back(p->name);
  EXPECT_EQ(wild, (std::vector<std::string>{"AB"}));
  hshwfr(w);
  EXPECT_EQ(hshwld(t, "Z*"), nullptr);
  w = hshwld(t, "*");
  wild.clear();
  for (WildNode* p = w; p; p = p->next) wild.emplace_back(p->name);
  EXPECT_EQ(wild, (std::vector<std::string>{"AB", "BA", "C"}));  // reverse scan order
  hshwfr(w);
  hshfre(t);
}

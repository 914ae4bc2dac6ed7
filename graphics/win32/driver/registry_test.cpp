// The object registry as its owners use it: lists created once, walks that stop at either end,
// deletions that free an emptied list, newest-first lists, and the owners' marker check.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/win32/driver/registry.h"
#include "tests/support/gavtest.h"

namespace {

// Exercises the registry through records that stay on each test's stack, which works because the
// registry stores pointers and frees only its nodes. The fixture resets the registry on both sides
// of a test, so lists, the cache and the id counter start fresh. Its add helper creates a list on
// demand, and its keys helper walks from the head and collects the keys, which turns list order
// into a vector that is easy to compare. The marker comes first in use only for objFindRecord,
// which compares it with the one its caller expects.
struct Rec {
  int16_t marker;
  int key;
};

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { objRegistryReset(); }
  void TearDown() override { objRegistryReset(); }
  // The owners' add idiom.
  Status16 add(int16_t list, int position, Rec* r) {
    // objListFirst serves as the existence test, so a list freed by its last deletion is made anew
    // here.
    if (objListFirst(list) != 1) {
      Status16 s = objListCreate(list);
      if (s != 1) return s;
    }
    return objListAdd(list, position, r);
  }
  std::vector<int> keys(int16_t list) {
    std::vector<int> out;
    if (objListFirst(list) != 1) return out;
    for (;;) {
      Rec* r = static_cast<Rec*>(objListCurrent(list));
      // An empty list must end the walk here, because a step without a current node returns 1 and
      // the loop would go on forever.
      if (!r) break;
      out.push_back(r->key);
      if (objListStep(list, 0) != 1) break;
    }
    return out;
  }
};

TEST_F(Registry, ListsAreCreatedOnceAndFoundAgain) {
  EXPECT_EQ(objListFind(5), nullptr);
  EXPECT_EQ(objListFirst(5), 0);
  EXPECT_EQ(objListCreate(5), 1);
  EXPECT_EQ(objListCreate(5), 0);
  // An assertion, since the next line dereferences the header.
  ASSERT_NE(objListFind(5), nullptr);
  EXPECT_EQ(objListFind(5)->id, 5);
  EXPECT_EQ(objListCreate(6), 1);
  EXPECT_EQ(objListFind(6)->next, objListFind(5));  // newest header first
  // An empty list: First succeeds, there is no current record.
  EXPECT_EQ(objListFirst(5), 1);
  EXPECT_EQ(objListCurrent(5), nullptr);
  EXPECT_EQ(objListStep(5, 0), 1);  // nothing current: nothing moves
  // The list holds no node, so its header can go; the second attempt below finds no list and gives
  // 0.
  EXPECT_EQ(objListDestroyIfEmpty(5), 1);
  EXPECT_EQ(objListFind(5), nullptr);
  EXPECT_EQ(objListDestroyIfEmpty(5), 0);
  EXPECT_NE(objListFind(6), nullptr);
  EXPECT_EQ(objListAdd(7, 1, nullptr), 0);  // a missing list
}

TEST_F(Registry, WalksStopAtBothEnds) {
  Rec a{92, 1}, b{92, 2}, c{92, 3};
  for (Rec* r : {&a, &b, &c}) ASSERT_EQ(add(4, 1, r), 1);
  EXPECT_EQ(keys(4), (std::vector<int>{1, 2, 3}));
  // From key 3, two backward steps reach key 1, and the third reports the head without moving.
  ASSERT_EQ(objListLast(4), 1);
  EXPECT_EQ(objListStep(4, 0), kObjAtTail);
  EXPECT_EQ(static_cast<Rec*>(objListCurrent(4))->key, 3);
  EXPECT_EQ(objListStep(4, 1), 1);
  EXPECT_EQ(objListStep(4, 1), 1);
  EXPECT_EQ(objListStep(4, 1), kObjAtHead);
  EXPECT_EQ(static_cast<Rec*>(objListCurrent(4))->key, 1);
  // Only 0 and 1 are directions; another value gives 0, as does a missing list.
  EXPECT_EQ(objListStep(4, 7), 0);
  EXPECT_EQ(objListStep(99, 0), 0);
  // A node that is not alive is treated as absent.
  ObjNode dead{&a, nullptr, nullptr, 0};
  EXPECT_EQ(objListInsert(4, 1, &dead), 0);
  EXPECT_EQ(objListInsert(4, 1, nullptr), 0);
  EXPECT_EQ(objNodeUnlink(4, &dead), nullptr);
}

TEST_F(Registry, DeletingTheLastNodeFreesTheList) {
  Rec a{93, 1};
  ASSERT_EQ(add(5, 1, &a), 1);
  ASSERT_EQ(objListFirst(5), 1);
  // Unlinking the only node sets the head to null, which frees the header, so the list is gone for
  // the next two checks.
  EXPECT_EQ(objListDeleteCurrent(5), 1);
  EXPECT_EQ(objListFirst(5), 0);
  EXPECT_EQ(objListDeleteCurrent(5), 0);
  // The next add creates the list again.
  ASSERT_EQ(add(5, 1, &a), 1);
  EXPECT_EQ(keys(5), (std::vector<int>{1}));
}

TEST_F(Registry, DeletingTheHeadOfTwoLeavesTheOther) {
  Rec a{94, 1}, b{94, 2};
  ASSERT_EQ(add(6, 1, &a), 1);
  ASSERT_EQ(add(6, 1, &b), 1);
  ASSERT_EQ(objListFirst(6), 1);
  EXPECT_EQ(objListDeleteCurrent(6), 1);
  ASSERT_NE(objListFind(6), nullptr);
  // The remaining node has to be head, tail and current at once, with no link back to the deleted
  // one.
  EXPECT_EQ(objListHead(6), objListTail(6));
  EXPECT_EQ(objListFind(6)->current, objListHead(6));
  EXPECT_EQ(static_cast<Rec*>(objListCurrent(6))->key, 2);
  EXPECT_EQ(objListHead(6)->previous, nullptr);
  // Deleting the tail of a list leaves no current node and keeps the list.
  ASSERT_EQ(add(6, 1, &a), 1);
  // The list is now 2, 1. Deleting its tail leaves current null, and keys still works because it
  // begins with objListFirst.
  ASSERT_EQ(objListLast(6), 1);
  EXPECT_EQ(objListDeleteCurrent(6), 1);
  EXPECT_EQ(keys(6), (std::vector<int>{2}));
  EXPECT_EQ(objListTail(6)->next, nullptr);
}

TEST_F(Registry, HeadListsAreNewestFirst) {
  struct Case {
    int16_t list;
    int position;
    std::vector<int> order;
  };
  for (const Case& c : {Case{1, 0, {3, 2, 1}}, Case{11, 0, {3, 2, 1}}, Case{13, 0, {3, 2, 1}},
                        Case{18, 0, {3, 2, 1}}, Case{2, 1, {1, 2, 3}}, Case{19, 1, {1, 2, 3}}}) {
    // The records vanish at the end of each round, so the list is drained first; objListFirst
    // stops returning 1 once the last deletion has freed it.
    Rec r[3] = {{85, 1}, {85, 2}, {85, 3}};
    for (Rec& x : r) ASSERT_EQ(add(c.list, c.position, &x), 1);
    EXPECT_EQ(keys(c.list), c.order) << c.list;
    while (objListFirst(c.list) == 1) objListDeleteCurrent(c.list);
  }
}

TEST_F(Registry, AnOwnersFindChecksTheMarker) {
  Rec canvas{99, 7}, stale{55, 8};
  ASSERT_EQ(add(11, 0, &canvas), 1);
  ASSERT_EQ(add(11, 0, &stale), 1);
  Rec* got = nullptr;
  auto byKey = [](int k) { return [k](const Rec& r) { return r.key == k; }; };
  // The list runs stale, canvas. The search passes stale by its key alone, as the marker is
  // compared only on a match.
  EXPECT_EQ(objFindRecord(11, 99, byKey(7), got), 1);
  EXPECT_EQ(got, &canvas);
  EXPECT_EQ(objListCurrent(11), &canvas);  // the find leaves current on the record
  got = nullptr;
  // Key 8 matches but carries 55, so the expected marker 99 comes back as the status and the
  // output pointer is not written.
  EXPECT_EQ(objFindRecord(11, 99, byKey(8), got), 99);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(objFindRecord(11, 99, byKey(9), got), 0);
  EXPECT_EQ(objFindRecord(12, 99, byKey(7), got), 0);
}

TEST_F(Registry, DynamicIdsSkipExistingListsAndWrap) {
  EXPECT_EQ(objNextDynamicId(), 1001);
  ASSERT_EQ(objListCreate(1002), 1);
  EXPECT_EQ(objNextDynamicId(), 1003);
  // Draws every id from 1004 to 31998, leaving the counter one short of its top.
  for (int i = 1004; i < 31999; ++i) objNextDynamicId();
  EXPECT_EQ(objNextDynamicId(), 31999);
  EXPECT_EQ(objNextDynamicId(), 1000);
  // Drawing an id does not reserve it: no list 1001 was created, so it is handed out again, while
  // 1002 is still skipped.
  EXPECT_EQ(objNextDynamicId(), 1001);
  EXPECT_EQ(objNextDynamicId(), 1003);
}

}  // namespace

// Thread operations: creation limits and names, modal focus, removal with pending
// statements, id wrapping.
#include <gtest/gtest.h>

#include "tests/support/gavtest.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/stacks.h"
#include "platform/gvbase/stream.h"
#include "zml/zml/testutil.h"
#include "zml/zml/threads.h"

namespace {
// Leaves one terminal thread, thread0001, in slot 1. The counts and UIDs in the tests build on it.
void start() {
  zmlTestStart();
  SRCINI();
}
int32_t create(const std::string& name, std::string* finalName = nullptr) {
  // A local field, because thrnew writes the final name back into it.
  Chars<32> n(name);
  int32_t st = 0;
  thrcre(n, st);
  if (finalName) *finalName = n.str();
  return st;
}
std::string nameOf(int32_t slot) { return thrnames().name[static_cast<std::size_t>(slot - 1)].str(); }
// The thread must exist: a slot of 0 would index in front of the table.
int32_t focusOf(const char* name) {
  return thrtab().focus[static_cast<std::size_t>(thrnam(Field::of(name)) - 1)];
}
}  // namespace

TEST(Threads, TwentySlotsAndNames) {
  start();
  EXPECT_EQ(thrtab().numthr, 1);
  EXPECT_EQ(nameOf(1), "thread0001");
  std::string a, b;
  EXPECT_EQ(create("", &a), 0);
  EXPECT_EQ(create("", &b), 0);
  EXPECT_EQ(a, "thread0002");
  EXPECT_EQ(b, "thread0003");
  EXPECT_EQ(create("Menu"), 0);
  EXPECT_EQ(nameOf(thrcur()), "menu");
  EXPECT_EQ(create("MENU"), -1);
  // Slots 1 to 4 hold the terminal, two generated names and "menu". These 16 fill the table, so
  // the next creation gets -2.
  for (int i = 5; i <= 20; ++i) ASSERT_EQ(create("t" + std::to_string(i)), 0) << i;
  EXPECT_EQ(create("one-more"), -2);
  EXPECT_EQ(thrmax(), 20);
  // Switching back to the first thread restores its terminal source.
  THRCTX(1);
  EXPECT_EQ(srcrec().i.filtyp, 1);
  EXPECT_EQ(srcrec().t.filnam.str(), "tty");
}

TEST(Threads, RemovingAModalThreadGivesFocusBack) {
  start();
  create("a");
  create("b");
  create("c");
  THRFOK(0, Field::of("b"), 0);  // b is out of focus before the modal thread
  int32_t modal = thrnam(Field::of("c"));
  // Records the UIDs of thread0001 and a, but not b, which has already lost focus.
  thrmdl(1, modal);
  EXPECT_EQ(focusOf("a"), 0);
  EXPECT_EQ(focusOf("thread0001"), 0);
  EXPECT_EQ(focusOf("c"), 1);
  // 0 kills the current thread, here c. The recorded threads regain focus and b stays out.
  thrkil(0);
  EXPECT_EQ(thrnam(Field::of("c")), 0);
  EXPECT_EQ(focusOf("a"), 1);
  EXPECT_EQ(focusOf("thread0001"), 1);
  EXPECT_EQ(focusOf("b"), 0);
}

TEST(Threads, PendingStatementsMoveToACommandCacheThread) {
  for (bool forced : {false, true}) {
    start();
    create("work");
    auto& s = srcrec();
    s.t.inplin.set("aaa; bbb");
    s.i.leninp = 8;
    // Sets up a broken-up line whose next statement, bbb, spans columns 6 to 8.
    s.i.qbrkup = 1;
    STKPSH(s.i.blstk, 6);
    STKPSH(s.i.elstk, 8);
    int32_t slot = thrcur();
    // A negative slot forces the removal, which drops the pending statement instead of caching it.
    thrkil(forced ? -slot : 0);
    int32_t cache = thrnam(Field::of("work"));
    if (forced) {
      EXPECT_EQ(cache, 0);
      continue;
    }
    ASSERT_NE(cache, 0);
    EXPECT_EQ(thrcur(), cache);
    EXPECT_EQ(srcrec().i.filtyp, 30);
    Chars<1024> l;
    int32_t len = 0, st = 0;
    SRCRDC(l, len, st);
    EXPECT_EQ(st, 0);
    // Columns 1 to 5 are blanked, so bbb keeps its place in the line.
    EXPECT_EQ(l.str(), "     bbb");
  }
}

TEST(Threads, WrappedIdsSkipIdsInUse) {
  start();
  create("x");  // uid 2
  // The next thread takes 9999 and the counter wraps to 1. Since 1 belongs to the terminal and 2
  // to x, the one after gets 3.
  thrtab().nxtuid = 9999;
  std::string n;
  create("", &n);
  EXPECT_EQ(n, "thread9999");
  create("", &n);  // 1 and 2 are taken
  EXPECT_EQ(n, "thread0003");
  EXPECT_EQ(thrtab().uid[static_cast<std::size_t>(thrcur() - 1)], 3);
}

TEST(Threads, DeleteAndChoose) {
  start();
  create("file");
  create("other");
  int32_t st = 0;
  thrdel(Field::of("other"), st);
  EXPECT_EQ(st, 0);
  // Creating "other" pushed the UID of "file", which thrfnd pops after the deletion.
  EXPECT_EQ(nameOf(thrcur()), "file");  // back to the thread on the resume stack
  thrdel(Field::of("nosuch"), st);
  EXPECT_EQ(st, -1);
  thrrem(2);
  EXPECT_EQ(thrtab().numthr, 0);
  // With no threads left, thrfnd starts a terminal thread, hence the count of 1 and type 1.
  thrfnd();
  EXPECT_EQ(thrtab().numthr, 1);
  EXPECT_EQ(srcrec().i.filtyp, 1);
  MessageCapture cap;
  // Slot 7 was not filled in this test, so the switch is fatal.
  EXPECT_EQ(endCode([] { THRCTX(7); }), 0);
  EXPECT_TRUE(cap.has("Thread not in use (THRCTX)"));
}

TEST(Threads, TableTravelsWithTheEnvironment) {
  TempDir d;
  start();
  create("menu");
  create("");
  ThreadTable sent = thrtab();
  zmlStreamRoundTrip(d.file("thr.sfile"), THRSND, [] {
    // Emptied first, so that the values compared below can come only from the stream.
    thrtab() = ThreadTable();
    thrnames() = ThreadNames();
    THRRCV();
  });
  EXPECT_EQ(thrtab().numthr, sent.numthr);
  EXPECT_EQ(thrtab().curthr, sent.curthr);
  EXPECT_EQ(thrtab().uid, sent.uid);
  // The terminal thread holds slot 1, so "menu" was given slot 2.
  EXPECT_EQ(thrnam(Field::of("menu")), 2);
  MessageCapture cap;
  EXPECT_EQ(endCode([&] {
              zmlStreamRoundTrip(d.file("bad.sfile"), [] {
                ThreadTable bad;
                bad.curthr = 99;
                // Sends the table without names, which is enough because current slot 99 is
                // rejected before the names are read.
                SWRITE(185, std::span<const int32_t>(reinterpret_cast<const int32_t*>(&bad), 185));
              }, THRRCV);
            }),
            0);
  EXPECT_TRUE(cap.has("Cannot read thread table (THRRCV)"));
}

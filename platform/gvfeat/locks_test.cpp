// Two runs in one workspace at once: the TABLO directory is changed under a lock and read again
// under it, so neither run loses a table or shares a data file with the other; a run that waits
// for the lock says so.
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fcntl.h>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Locks = FeatTest;

constexpr int kRows = 30;

// A run that makes a coverage with three tables of kRows rows holding its tag, started when
// the gate (a pipe) is closed so that both runs start together.
pid_t run(const std::string& cover, int tag, int gate, int other) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::close(other);
  char c;
  while (::read(gate, &c, 1) > 0) {
  }
  gvfeatReset();
  int32_t st = 0;
  COVCRE(Field::of(cover), st);
  std::vector<double> xy{0, 0, 1, 1};
  for (int i = 0; i < 5; ++i) PUTLIN(i + 1, 2, xy);
  COVCLS(Field::of(cover));
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(Field::of(cover), dir, user, prefix);
  for (const char* s : {".AAT", ".ACODE", ".XCODE"}) {
    int32_t h = 0;
    TBLDEF(Field::of(prefix.str() + s), dir, user, 0, h, st);
    if (st != 0) ::_exit(3);
    TBLADI(h, 0, Field::of("TAG"), Field::of(""), Field::of(""), kTblBin, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, st);
    TblItem it;
    int32_t ex = 0;
    TBLEXI(h, Field::of("TAG"), it, ex);
    std::vector<char> row(4, 0);
    TBLENC(it, static_cast<double>(tag), Field::of(""), 0, 4, row, st);
    for (int r = 1; r <= kRows; ++r) TBLPUT(h, r, row, st);
    TBLCLS(h);
  }
  gvfeatEnd();
  ::_exit(0);
}

// The rows of a table, each of which must hold the tag; -1 when the table does not open.
int rowsWithTag(const std::string& name, int tag) {
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  TBLOPN(Field::of(name), Field::of("tablo"), Field::of("GAV"), 1, h, count, reclen, st);
  if (st != 0) return -1;
  TblItem it;
  int32_t ex = 0;
  TBLEXI(h, Field::of("TAG"), it, ex);
  int good = 0;
  std::vector<char> row(static_cast<std::size_t>(reclen));
  for (int r = 1; r <= count; ++r) {
    TBLGET(h, r, row, st);
    double v = 0;
    Chars<16> text;
    TBLDEC(row, reclen, it, v, text, st);
    if (st == 0 && v == tag) ++good;
  }
  TBLCLS(h);
  return good;
}

TEST_F(Locks, TwoRunsAtOnceKeepBothCoveragesTablesTwentyTimes) {
  for (int round = 0; round < 20; ++round) {
    std::filesystem::remove_all("tablo");
    std::filesystem::remove_all("a");
    std::filesystem::remove_all("b");
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t pa = run("a", 1, gate[0], gate[1]);
    pid_t pb = run("b", 2, gate[0], gate[1]);
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t p : {pa, pb}) {
      int status = 0;
      ::waitpid(p, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    gvfeatReset();
    std::vector<std::string> want{"A.AAT", "A.ACODE", "A.XCODE", "B.AAT", "B.ACODE", "B.XCODE"};
    ASSERT_EQ(gvTableList("tablo"), want) << "round " << round;
    for (const char* s : {".AAT", ".ACODE", ".XCODE"}) {
      EXPECT_EQ(rowsWithTag(std::string("A") + s, 1), kRows) << "round " << round << s;
      EXPECT_EQ(rowsWithTag(std::string("B") + s, 2), kRows) << "round " << round << s;
    }
  }
}

TEST_F(Locks, ARunThatWaitsForTheLockSaysSoAndThenGoesOn) {
  int32_t st = 0;
  CREIFT(Field::of("c"), st);
  ASSERT_EQ(st, 0);
  // Another process holds the TABLO directory for a second and a half.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  std::fflush(nullptr);
  pid_t holder = ::fork();
  if (holder == 0) {
    int fd = ::open("tablo", O_RDONLY | O_DIRECTORY);
    ::flock(fd, LOCK_EX);
    ::close(ready[0]);
    ::close(ready[1]);
    ::usleep(1500000);
    ::_exit(0);
  }
  ::close(ready[1]);
  char c;
  while (::read(ready[0], &c, 1) > 0) {
  }
  ::close(ready[0]);
  MessageCapture cap;
  int32_t h = 0;
  TBLDEF(Field::of("C.AAT"), Field::of("tablo"), Field::of("GAV"), 0, h, st);
  EXPECT_EQ(st, 0);
  TBLCLS(h);
  EXPECT_TRUE(cap.has("Waiting for another command to finish with tablo")) << cap.text();
  int status = 0;
  ::waitpid(holder, &status, 0);
  std::vector<std::string> want{"C.AAT"};
  EXPECT_EQ(gvTableList("tablo"), want);
}

}  // namespace

// Trace switch control and the timing statistics.
#include <gtest/gtest.h>

#include "platform/gvbase/osclock.h"
#include "tests/support/gavtest.h"
#include "zml/zml/records.h"
#include "zml/zml/testutil.h"
#include "zml/zml/tracing.h"

// Sets indent before the all-on and all-off codes to show that they write the nine switch words
// and leave the rest of the record alone.
TEST(TraceSwitches, Codes) {
  zmlTestStart();
  ZMLDBG(0);
  EXPECT_EQ(zmltrc().on[kTrGen], 1);
  ZMLDBG(0);
  EXPECT_EQ(zmltrc().on[kTrGen], 0);
  zmltrc().indent = 10;
  ZMLDBG(100);
  for (int m = 1; m <= 9; ++m) EXPECT_EQ(zmltrc().on[static_cast<std::size_t>(m)], 1);
  ZMLDBG(-100);
  for (int m = 1; m <= 9; ++m) EXPECT_EQ(zmltrc().on[static_cast<std::size_t>(m)], 0);
  EXPECT_EQ(zmltrc().indent, 10);
  ZMLDBG(3);
  zmltrc().indent = 4;
  MessageCapture cap;
  ZMLDBG(101);
  std::vector<std::string> t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  // After -100 and then 3, src is the one switch left on.
  EXPECT_EQ(t, (std::vector<std::string>{"***    gen .FALSE.", "***    str .FALSE.",
                                          "***    src .TRUE.", "***    sym .FALSE.",
                                          "***    stk .FALSE.", "***    fun .FALSE.",
                                          "***    thr .FALSE.", "***    men .FALSE.",
                                          "***    iac .FALSE."}));
  // Emptied before each step, so that a match can come from the latest call alone.
  cap.clear();
  ZMLDBG(1005);
  EXPECT_TRUE(cap.has("can't dump module"));
  cap.clear();
  ZMLDBG(1003);
  EXPECT_EQ(cap.lines().front().second, "***    -> source state - ");
  EXPECT_TRUE(cap.has("filstr: 0   filcnu: 0   fillin: 0   fillun: -1  filtyp: 1  "));
  EXPECT_EQ(cap.lines().back().second, "***    <- ------");
}

// The set times lie 2.75 seconds apart across midnight, which makes the raw difference negative
// and exercises the added day.
TEST(Statistics, ElapsedTimeOverMidnight) {
  zmlTestStart();
  gvSetClock(23, 59, 58, 50);
  zmlTimerStart();
  gvSetClock(0, 0, 1, 25);
  Chars<16> stamp;
  // Starting at -1 shows that the call really filled these values.
  double elapsed = 0, cpu = -1, io = -1;
  int32_t dec = -1;
  ZMLPTV(stamp, elapsed, cpu, io, dec);
  EXPECT_EQ(stamp.str(), "00:00:01");
  EXPECT_DOUBLE_EQ(elapsed, 2.75);
  EXPECT_GE(cpu, 0.0);
  EXPECT_GE(io, 0.0);
  EXPECT_EQ(dec, 0);
  gvSetClock(0, 0, 3, 25);
  Chars<64> text;
  int32_t len = 0;
  ZMLPTS(text, len);
  // The 2.00 counts from the ZMLPTV call at 00:00:01.25, not from the start, since that call moved
  // the time mark.
  EXPECT_EQ(text.str().substr(0, 14), "00:00:03 2.00 ");
  EXPECT_EQ(len, static_cast<int32_t>(text.len()));
  gvClockReal();
}

// Plays both ends of the hand-over in one process by overwriting the saved amount between the two
// calls.
TEST(Statistics, ProcessorTimeCarriesAcrossCommands) {
  zmlTestStart();
  auto& t = zmltimer();
  t.lastCpu = 0;
  t.lastIo = 0;
  ZMLTMR(1);
  EXPECT_GE(t.savedCpu, 0.0);
  t.savedCpu = 5;  // as sent by the earlier command
  ZMLTMR(2);
  double now = 0;
  OSCPU(now);
  // The tolerance allows for processor time used between the two readings.
  EXPECT_NEAR(t.lastCpu, now - 5, 0.5);
  t.suspend = 1;
  // An impossible reference reading that must survive the call while suspend is set.
  t.lastCpu = 1234;
  ZMLTMR(2);
  EXPECT_EQ(t.lastCpu, 1234);
}

TEST(Statistics, HostDescription) {
  char buf[200];
  zmlhstC(buf, sizeof buf);
  std::string s(buf, sizeof buf);
  EXPECT_EQ(s.size(), 200u);
  // Four commas part the five fields, and the closing blank shows the padding.
  EXPECT_EQ(std::count(s.begin(), s.end(), ','), 4);
  EXPECT_EQ(s.back(), ' ');
}

// ZMLMSG: the prefixes of the four levels, the trace indents, and that tracing leaves the
// message severity alone.
#include <gtest/gtest.h>

#include "platform/gvbase/messages.h"
#include "tests/support/gavtest.h"
#include "zml/zml/records.h"
#include "zml/zml/testutil.h"
#include "zml/zml/threads.h"
#include "zml/zml/zmlmsg.h"

// Checks reporting through captured messages: each test resets the state with zmlTestStart, issues
// messages and compares severity, text or the recorded condition. Placeholder values are queued
// before the call that uses them, and the trace tests also depend on the indent carried from one
// call to the next.
TEST(ZmlMsg, LevelsCarryTheirPrefixes) {
  zmlTestStart();
  MessageCapture cap;
  MESCHR(Field::of("x"));
  zmlmsgC(kZmlMessage, "value %1%");
  zmlmsgC(kZmlWarning, "careful");
  zmlmsgC(kZmlError, "wrong");
  ASSERT_EQ(cap.lines().size(), 3u);
  EXPECT_EQ(cap.lines()[0], std::make_pair(Severity::Inform, std::string("ZML MESSAGE - value x")));
  EXPECT_EQ(cap.lines()[1], std::make_pair(Severity::Warn, std::string("ZML WARNING - careful")));
  EXPECT_EQ(cap.lines()[2], std::make_pair(Severity::Nonfatal, std::string("ZML ERROR - wrong")));
  // The error was the last of the three, so its level 2 has replaced the warning's 1.
  EXPECT_EQ(zmllast().severity, 2);

  cap.clear();
  // A fatal message ends the command, so it runs inside endCode, which gives the test the end
  // code.
  int code = endCode([] { zmlmsgC(kZmlFatal, "broken"); });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(cap.lines()[0].second, "ZML FATAL ERROR - broken");
  EXPECT_EQ(cap.lines()[1], std::make_pair(Severity::Fatal,
                                           std::string("ZML fatal error causing program termination")));
}

TEST(ZmlMsg, ErrorInAZmlFileNamesLineAndFile) {
  zmlTestStart();
  auto& s = srcrec();
  // File type 2 selects the longer error template with line and file.
  s.i.filtyp = 2;
  s.i.fillin = 12;
  s.t.filnam.set("/tmp/run.zml");
  // Thread number 1 goes with name[0], the name the recorded condition must show.
  thrtab().curthr = 1;
  thrnames().name[0].set("&MAIN");
  MessageCapture cap;
  zmlmsgC(kZmlError, "bad thing");
  // The "/&" in the template splits one error into two captured lines.
  ASSERT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(cap.lines()[0].second, "ZML ERROR   - bad thing");
  EXPECT_EQ(cap.lines()[1].second, "              line 12 of file /tmp/run.zml");
  EXPECT_EQ(zmllast().line, 12);
  EXPECT_EQ(zmllast().file.str(), "/tmp/run.zml");
  EXPECT_EQ(zmllast().thread.str(), "&MAIN");
}

TEST(ZmlMsg, TraceIndentsAndSeverityUntouched) {
  zmlTestStart();
  MessageCapture cap;
  // Starts from severity 0, so a trace warning that leaked its severity would show at the end.
  MESSET(0);
  zmlmsgC(kZmlEnter, "in");
  zmlmsgC(kZmlTrace, "body");
  zmlmsgC(kZmlLeave, "out");
  zmlmsgC(kZmlTrace, "after");
  ASSERT_EQ(cap.lines().size(), 4u);
  // The indent goes from 4 to 7 on enter and back to 4 after the leave line, so both arrows stand
  // after 4 blanks.
  EXPECT_EQ(cap.lines()[0].second, "***    -> in");
  EXPECT_EQ(cap.lines()[1].second, "***       body");
  EXPECT_EQ(cap.lines()[2].second, "***    <- out");
  EXPECT_EQ(cap.lines()[3].second, "***    after");
  int32_t sev = -1;
  MESSEV(sev);
  EXPECT_EQ(sev, 0);
  zmltrc().indent = 99;  // outside 4 to 60: taken as 4
  cap.clear();
  zmlmsgC(kZmlTrace, "x");
  EXPECT_EQ(cap.lines()[0].second, "***    x");
}

TEST(ZmlMsg, TraceOfAModuleOnlyWhileItsSwitchIsOn) {
  zmlTestStart();
  MessageCapture cap;
  // This 5 is queued for a trace that is switched off; the later line must show 6, which proves
  // the 5 was dropped.
  MESINT(5);
  zmlTrace(kTrStk, kZmlTrace, "n %1%");
  EXPECT_TRUE(cap.lines().empty());
  zmltrc().on[kTrStk] = 1;
  MESINT(6);
  zmlTrace(kTrStk, kZmlTrace, "n %1%");
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].second, "***    n 6");
}

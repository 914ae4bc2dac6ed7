// The line sink: one route for messages and terminal lines, taken over and given back.
#include <gtest/gtest.h>

#include "platform/gvbase/field.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/terminal.h"
#include "tests/support/gavtest.h"

// An empty sink means the terminal, and the sink in place is put back afterwards. A TTWLIN count
// of 0 drops the trailing blanks, and its line gets no severity word.
TEST(LineSink, TerminalByDefaultWithSeverityPrefixes) {
  LineSink saved = gvSetLineSink(nullptr);
  testing::internal::CaptureStdout();
  gvEmitLine(Severity::Inform, "plain");
  gvEmitLine(Severity::Warn, "careful");
  gvEmitLine(Severity::Nonfatal, "bad");
  gvEmitLine(Severity::Fatal, "worse");
  TTWLIN(Field::of("terminal line   "), 0);
  std::string out = testing::internal::GetCapturedStdout();
  gvSetLineSink(std::move(saved));
  EXPECT_EQ(out, "plain\nWarning: careful\nError: bad\nFatal: worse\nterminal line\n");
}

// The capture comes first so that there is a sink to replace and to call. The taker gets "first"
// and "second" as two lines without "Warning: ", since that word is added only on the way to the
// terminal.
TEST(LineSink, ATakerSeesEveryLineAndGivesTheRouteBack) {
  MessageCapture outer;
  std::vector<std::string> taken;
  LineSink before = gvSetLineSink([&](Severity, const std::string& line) { taken.push_back(line); });
  ASSERT_TRUE(before);
  WARN(Field::of("first/&second"));
  TTWLIN(Field::of("typed"), 5);
  // The taker may pass a line on to the sink it replaced.
  before(Severity::Inform, "passed on");
  gvSetLineSink(std::move(before));
  INFORM(Field::of("after"));
  EXPECT_EQ(taken, (std::vector<std::string>{"first", "second", "typed"}));
  EXPECT_EQ(outer.text(), "passed on\nafter\n");
}

// Had the inner capture not given the route back when its scope ended, "outside" would be missing
// from the outer one.
TEST(LineSink, NestedCapturesRestoreTheOuterOne) {
  MessageCapture outer;
  {
    MessageCapture inner;
    INFORM(Field::of("inside"));
    EXPECT_TRUE(inner.has("inside"));
  }
  INFORM(Field::of("outside"));
  EXPECT_EQ(outer.text(), "outside\n");
}

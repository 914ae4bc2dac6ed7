// The call-back set and the base library's line entry running the interpreter.
#include <gtest/gtest.h>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "tests/support/gavtest.h"
#include "zml/zml/callset.h"
#include "zml/zml/directives.h"
#include "zml/zml/runctl.h"
#include "zml/zml/hooks.h"
#include "zml/zml/records.h"
#include "zml/zml/testutil.h"

// Checks the table that ZMLREG fills, then reads lines through the base library's RDLINE, which
// reaches the interpreter by way of that table. Terminal input comes from queued lines, so no real
// terminal is needed. Each test begins with zmlTestStart and ZMLREG and ends with gvCallReset, so
// that its registrations do not carry over into the next one.
TEST(CallSet, SlotsInTheirOrder) {
  zmlTestStart();
  EXPECT_EQ(ZMLREG(), 0);
  auto order = gvCallOrder(BASE_Call(16));
  int32_t count = 0;
  const int32_t* expected = zmlSlotOrder(count);
  ASSERT_EQ(static_cast<int32_t>(order.size()), count);
  for (int32_t k = 0; k < count; ++k) EXPECT_EQ(order[static_cast<std::size_t>(k)].first, expected[k]);
  EXPECT_EQ(count, 53);
  EXPECT_EQ(CALL_GetCall(BASE_Call(42), 42), gvAsCall(&SMGRST));
  // The key stroke of the canvases: without a pending button code it leaves its outputs.
  auto keyStroke = CALL_GetBase<kBaseKeyStroke>();
  ASSERT_NE(keyStroke, nullptr);
  char key = 'k';
  int32_t second = 5;
  EXPECT_EQ(keyStroke(&key, &second), 0);
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(second, 5);
  gvCallReset();
}

TEST(CallSet, LineEntryRunsTheInterpreter) {
  zmlTestStart();
  ZMLREG();
  // The bracketed list yields one line for each element, so two queued lines satisfy three reads.
  gvLineQueue({"(!ROADS RIVERS!) ARCS", "plain"});
  PRMSTR(Field::of("Enter the 1st layer and options "), 32);
  MessageCapture cap;
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) {
    Chars<1024> l;
    int32_t st = 9;
    RDLINE(l, st);
    ASSERT_EQ(st, 0);
    got.push_back(l.str());
  }
  EXPECT_EQ(got, (std::vector<std::string>{"ROADS ARCS", "RIVERS ARCS", "plain"}));
  // Two prompts for three lines: RIVERS ARCS comes from the expansion already at hand, without
  // another terminal read.
  EXPECT_EQ(gvPromptsShown(), (std::vector<std::string>{"Enter the 1st layer and options: ",
                                                        "Enter the 1st layer and options: "}));
  // The end of terminal input delivers the end-of-input text once, then a failed read.
  Chars<1024> l;
  int32_t st = 9;
  RDLINE(l, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(l.str(), "QUIT");
  RDLINE(l, st);
  EXPECT_NE(st, 0);
  gvCallReset();
}

namespace {
int32_t servedStatus = 0;
// Runs twice for one directive. The first run raises fault with request 2 to suspend itself; the
// second finds fault set, clears it and records the status that the request service left.
void pointHandler(int32_t& status) {
  auto& f = fltstk();
  if (!f.fault) {
    f.fault = 1;
    f.request = 2;
    f.resume = 108;
    f.subState = 301;
    f.source = -12;  // a digitizer point
  } else {
    f.fault = 0;
    servedStatus = f.status;
  }
  status = 0;
}
}  // namespace

TEST(CallSet, LineEntryServesRequests) {
  zmlTestStart();
  ZMLREG();
  zmlSetHandler(41, pointHandler);
  gvLineQueue({"&getpoint", "next"});
  Chars<1024> l;
  int32_t st = 9;
  RDLINE(l, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(l.str(), "next");
  EXPECT_EQ(servedStatus, -27);  // no digitizer
  gvCallReset();
}

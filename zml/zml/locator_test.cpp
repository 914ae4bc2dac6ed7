// The locator point directives in a program without graphics (the commands of this system)
// and, with the graphics switch set, their argument checks and requests.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gvbase/lines.h"
#include "tests/support/gavtest.h"
#include "zml/zml/callset.h"
#include "zml/zml/describevars.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/testutil.h"

namespace {
void start(std::vector<std::string> lines) {
  zmlTestStart();
  ZMLINI();
  gvLineQueue(std::move(lines));
}
// Delivers the next command line, serving no request; the request code comes back.
std::string deliver(int32_t& request) {
  Chars<1024> l;
  ZMLRDX(l, request);
  return l.str();
}
}  // namespace

TEST(Locator, WithoutGraphics) {
  start({"&getpoint &map &push", "&getpoint &bogus", "&pushpoint 1 2 3", "&getlastpoint", "&flushpoints x",
         "done"});
  MessageCapture cap;
  int32_t request = 0;
  std::string got;
  int code = endCode([&] { got = deliver(request); });
  EXPECT_EQ(code, -1) << cap.text();
  EXPECT_EQ(got, "done");
  EXPECT_EQ(request, 0);
  std::string t = cap.text();
  // A malformed option is not looked at: the graphics check comes first.
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n') >= 4, true) << t;
  EXPECT_TRUE(cap.has("Cannot get point in program without graphics")) << t;
  EXPECT_EQ(t.find("&GETPOINT {&CURRENT"), std::string::npos) << t;
  EXPECT_TRUE(cap.has("Cannot push point in program without graphics")) << t;
  EXPECT_TRUE(cap.has("Cannot get last point in program without graphics")) << t;
  EXPECT_TRUE(cap.has("&FLUSHPOINTS")) << t;  // its usage
  // No point yet.
  cap.clear();
  Chars<64> v;
  int32_t len = 0, found = 0;
  ZMLGCM(Chars<16>("PNT$X"), v, len, found);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(cap.has("Variable not set by previous &GETPOINT directive")) << cap.text();
}

TEST(Locator, FlushCompletesAfterOneSuspension) {
  start({"&flushpoints", "after"});
  zmltrc().on[kTrGen] = 1;
  MessageCapture cap;
  int32_t request = 0;
  deliver(request);
  EXPECT_EQ(request, 4);
  std::vector<std::string> trace;
  bool after = false;
  for (auto& [sev, text] : cap.lines()) {
    if (after && text.rfind("      ", 0) == 0) trace.push_back(text.substr(6));
    if (text.find("fault trace:") != std::string::npos) after = true;
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"ZMLRDL", "ZMLDIR", "ADFLUS"}));
  cap.clear();
  EXPECT_EQ(deliver(request), "after");
  EXPECT_EQ(request, 0);
  EXPECT_TRUE(cap.has("back from a fault (ADFLUS)")) << cap.text();
  zmltrc().on[kTrGen] = 0;
}

TEST(Locator, PushPointArgumentsAndRequests) {
  start({"&pushpoint 5", "&pushpoint x 1 2", "&pushpoint 5 1 y", "&pushpoint", "&pushpoint 5 1 2 3", "last"});
  zmlcmn().prompt.graphicsProgram = 1;
  MessageCapture cap;
  int32_t request = 0;
  EXPECT_EQ(deliver(request), "last");
  std::string t = cap.text();
  EXPECT_TRUE(cap.has("&PUSHPOINT {key x y}")) << t;
  EXPECT_TRUE(cap.has("Invalid KEY value")) << t;
  EXPECT_TRUE(cap.has("Invalid Y value")) << t;
  EXPECT_TRUE(cap.has("Point data variables not set by previous &GETPOINT directive")) << t;

  // A push request; the command side has no point queue and answers non-graphic.
  start({"&pushpoint 7 1.5 -2", "next"});
  zmlcmn().prompt.graphicsProgram = 1;
  cap.clear();
  deliver(request);
  EXPECT_EQ(request, 3);
  EXPECT_EQ(fltstk().x, 1.5);
  EXPECT_EQ(fltstk().key, 7);
  fltstk().status = 9997;
  EXPECT_EQ(deliver(request), "next");
  EXPECT_TRUE(cap.has("Unable to push point in non-graphic mode")) << cap.text();

  // In test mode nothing is asked of the command.
  start({"&pushpoint 7 1.5 -2", "next"});
  zmlcmn().prompt.graphicsProgram = 1;
  zmlcmn().ints.testOn = 1;
  deliver(request);  // test mode shows the lines instead of delivering them
  EXPECT_EQ(request, 0);
  EXPECT_EQ(fltstk().fault, 0);
  EXPECT_EQ(fltstk().key, 7);
}

TEST(Locator, GetPointNeedsAGraphicDevice) {
  start({"&getpoint &page &mouse", "next"});
  zmlcmn().prompt.graphicsProgram = 1;
  MessageCapture cap;
  int32_t request = 0;
  EXPECT_EQ(deliver(request), "next");
  // No graphics device on this machine: the device test stops it.
  EXPECT_TRUE(cap.has("Not a graphic device")) << cap.text();
  EXPECT_EQ(request, 0);
}

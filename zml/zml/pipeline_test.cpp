// The pipeline from typed lines to delivered command lines: separators, continuation,
// suppression, substitution, in-line expansion, repetition, directives and functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gvbase/lines.h"
#include "tests/support/gavtest.h"
#include "platform/gvbase/units.h"
#include "zml/zml/callset.h"
#include "zml/zml/directives.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/stacks.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"

namespace {
void start(std::vector<std::string> lines) {
  zmlTestStart();
  ZMLINI();
  gvLineQueue(std::move(lines));
}
int32_t inUse() {
  int32_t n = 0;
  for (const auto& e : strpool().entries)
    if (e.next == -2) ++n;
  return n;
}
}  // namespace

TEST(Pipeline, PlainLinesStatementsAndContinuation) {
  start({"ARCS", "&sv x = 1; list a;; b", "join ~", "more", "~&sv x", "~"});
  EXPECT_EQ(zmlDeliver(), "ARCS");
  EXPECT_EQ(zmlHandlerCalls(), (std::vector<std::string>{}));
  EXPECT_EQ(zmlDeliver(), " list a");
  Chars<32> x;
  int32_t xlen = 0, found = 0;
  symget(Field::of("x"), x, xlen, found);
  EXPECT_EQ(x.str(), "1");
  EXPECT_EQ(zmlDeliver(), "");  // two adjacent separators: an empty statement
  EXPECT_EQ(zmlDeliver(), " b");
  EXPECT_EQ(zmlDeliver(), "join more");
  EXPECT_EQ(zmlDeliver(), "&sv x");  // suppressed: delivered as typed
  EXPECT_EQ(zmlDeliver(), "");
}

// A separator at the very end of a line adds no statement: the line gives its one statement
// once, and the next line is read (it was delivered again and again).
TEST(Pipeline, ALineEndingInItsOnlySeparatorGivesOneStatementOnce) {
  start({"list a;", "&sv y = 2;", "two; parts;", "after"});
  EXPECT_EQ(zmlDeliver(), "list a");
  EXPECT_EQ(zmlDeliver(), "two");
  EXPECT_EQ(zmlVar("y"), "2");
  EXPECT_EQ(zmlDeliver(), " parts");
  EXPECT_EQ(zmlDeliver(), "after");
}

TEST(Pipeline, VariablesAndEnvironment) {
  setenv("GAV_PIPE_TEST", "fromenv", 1);
  start({"show %a% %GAV_PIPE_TEST%", "show %nosuch%", "show %%", "show '%a%'", "after"});
  symset(Field::of("a"), Field::of("one"));
  EXPECT_EQ(zmlDeliver(), "show one fromenv");
  MessageCapture cap;
  EXPECT_EQ(zmlDeliver(), "show '%a%'");  // the failing statements are dropped; quotes hold
  EXPECT_EQ(zmlDeliver(), "after");
  EXPECT_TRUE(cap.has("ZML ERROR - Undefined variable: nosuch"));
  EXPECT_TRUE(cap.has("ZML ERROR - Two consecutive variable delimiters invalid"));
  unsetenv("GAV_PIPE_TEST");
}

TEST(Pipeline, QuotedTextIsNotSubstituted) {
  start({"show '%a%' x"});
  symset(Field::of("a"), Field::of("one"));
  int32_t before = inUse();
  EXPECT_EQ(zmlDeliver(), "show '%a%' x");
  EXPECT_EQ(inUse(), before);  // the parked string is released on delivery
}

TEST(Pipeline, InlineExpansion) {
  start({"a{!1 2 3!}b", "copy {! a b !} x", "{! a", "next"});
  EXPECT_EQ(zmlDeliver(), " a1b a2b a3b");
  EXPECT_EQ(zmlDeliver(), "copy a b x");
  MessageCapture cap;
  EXPECT_EQ(zmlDeliver(), "");
  EXPECT_TRUE(cap.has("ZML ERROR - In-line expansion symbol \"!}\" missing"));
  EXPECT_EQ(zmlDeliver(), "next");
}

TEST(Pipeline, CommandRepetition) {
  start({"list (!a b c!) x", "(! !)", "(!ROADS RIVERS!) ARCS", "last"});
  EXPECT_EQ(zmlDeliver(), "list a x");
  EXPECT_EQ(zmlDeliver(), "list b x");
  EXPECT_EQ(zmlDeliver(), "list c x");
  EXPECT_EQ(zmlDeliver(), "ROADS ARCS");  // the empty list delivered nothing
  EXPECT_EQ(zmlDeliver(), "RIVERS ARCS");
  EXPECT_EQ(zmlDeliver(), "last");
}

TEST(Pipeline, DirectivesAndFunctions) {
  start({"&nosuch", "&help", "&os", "&TRACE& src on", "[nosuch x]", "done"});
  MessageCapture cap;
  EXPECT_EQ(zmlDeliver(), "");  // a failed [function] call leaves an empty line
  EXPECT_EQ(zmlDeliver(), "done");
  EXPECT_TRUE(cap.has("ZML ERROR - Unrecognized directive :  &nosuch"));
  EXPECT_TRUE(cap.has("&HELP is no longer available"));
  EXPECT_TRUE(cap.has("***    src .TRUE."));
  EXPECT_TRUE(cap.has("ZML ERROR - Invalid function name -- nosuch -- not found"));
}

TEST(Pipeline, EndOfTerminalInput) {
  start({});
  MessageCapture cap;
  EXPECT_EQ(zmlDeliver(), "QUIT");
}

namespace {
int flushCalls = 0;
void suspendingFlush(int32_t& status) {
  auto& f = fltstk();
  ++flushCalls;
  if (!f.fault) {
    f.fault = 1;
    f.request = 4;
    f.resume = 110;
    f.subState = 1;
  } else {
    f.fault = 0;
  }
  status = 0;
}
}  // namespace

TEST(Pipeline, SuspendingDirectiveThroughTheFaultProtocol) {
  start({"&FLUSHPOINTS", "after"});
  zmlSetHandler(53, suspendingFlush);
  zmltrc().on[kTrGen] = 1;
  MessageCapture cap;
  Chars<1024> l;
  int32_t request = 0;
  ZMLRDX(l, request);
  EXPECT_EQ(request, 4);
  std::vector<std::string> trace;
  bool after = false;
  for (auto& [sev, text] : cap.lines()) {
    if (after && text.rfind("      ", 0) == 0) trace.push_back(text.substr(6));
    if (text.find("fault trace:") != std::string::npos) after = true;
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"ZMLRDL", "ZMLDIR", "ADFLUS"}));
  zmltrc().on[kTrGen] = 0;
  ZMLRDX(l, request);  // the request served: the directive resumes and ends
  EXPECT_EQ(request, 0);
  EXPECT_EQ(flushCalls, 2);
  EXPECT_EQ(l.str(), "after");
  EXPECT_EQ(fltstk().control, 0);
}

TEST(Pipeline, BlockDirectivesDeferTheirRest) {
  start({"&if %a% = 1 &then &type %b%", "&if x", "&do &while %c% = 1", "next"});
  symset(Field::of("a"), Field::of("1"));
  MessageCapture cap;
  EXPECT_EQ(zmlDeliver(), "next");
  // %b% and %c% are not substituted now: they wait in the deferred text.
  EXPECT_FALSE(cap.has("Undefined variable: b"));
  EXPECT_FALSE(cap.has("Undefined variable: c"));
  EXPECT_TRUE(cap.has("ZML ERROR - &IF directive lacking &THEN keyword"));
  EXPECT_TRUE(cap.has("&IF is valid in ZML files or between line delimiters only"));
  EXPECT_TRUE(cap.has("&DO is valid in ZML files only"));
  EXPECT_EQ(zmlcmn().text.deferred.str(), " %c% = 1");
}

TEST(Pipeline, RecursiveVariablesEnd) {
  start({"show %x%", "show %g%", "last"});
  symset(Field::of("x"), Field::of("%y%"));
  symset(Field::of("y"), Field::of("%x%"));
  symset(Field::of("g"), Field::of("a%g%"));
  MessageCapture cap;
  EXPECT_EQ(zmlDeliver(), "last");
  EXPECT_EQ(std::count_if(cap.lines().begin(), cap.lines().end(),
                          [](const auto& l) { return l.second == "ZML ERROR - Check for recursion"; }),
            2);
}

TEST(Pipeline, DataBlockAndTestModeSwallowLines) {
  TempDir d;
  start({"first line", "second"});
  int32_t unit = 0, st = 0;
  LUNGET(unit, st);
  ASSERT_EQ(gvUnitOpen(unit, d.file("data.txt"), UnitOpen::New), 0);
  zmlcmn().ints.dataDepth = 1;
  zmlcmn().ints.dataUnit = unit;
  // Every line goes to the &DATA file; at the terminal's end the line entry fails instead of
  // waiting for ever.
  Chars<1024> l;
  MessageCapture cap;
  zml::RDLINE(l, st);
  EXPECT_EQ(st, 1);
  gvUnitClose(unit);
  EXPECT_EQ(fileBytes(d.file("data.txt")), "first line\nsecond\nQUIT\n");
  start({"typed"});
  zmlcmn().ints.testOn = 1;
  cap.clear();
  zml::RDLINE(l, st);
  EXPECT_EQ(st, 1);
  EXPECT_TRUE(cap.has("typed"));
}

// The watch file, the message severity state and the interpreter's text helpers.
#include <gtest/gtest.h>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/lineedit.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/osclock.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/ttread.h"
#include "platform/gvbase/watch.h"
#include "platform/gvbase/wildcard.h"
#include "tests/support/gavtest.h"

// Checks the watch file, message state, text helpers, terminal reading, line editor and clock
// through their visible results. Watch tests compare the file's bytes after closing it, while
// message and prompt tests look at captured or queued lines. Several of these modules keep state
// between calls, so the order of calls within a test matters, and some tests put a setting back at
// their end.
TEST(Watch, LinesAndTakingBackTheLast) {
  TempDir d;
  std::string f = d.file("s.wat");
  ECHLIN(Field::of("nothing open"), 0);
  ASSERT_EQ(gvWatchOpen(f, false), 0);
  EXPECT_EQ(VALMES(9), 1);
  ECHLIN(Field::of("|> one <|   "), 0);
  ECHLIN(Field::of("|> two <|"), 0);
  ECHBAK();
  // The first call took back "two"; this one must leave "one" in place, since only a single line
  // can be undone.
  ECHBAK();  // once only
  // A length above 0 is taken as given: the first 11 characters end at the closing bar, so "xx" is
  // cut off.
  ECHLIN(Field::of("|>* 1 2 *<|xx"), 11);
  gvWatchClose();
  EXPECT_EQ(VALMES(9), -1);
  EXPECT_EQ(fileBytes(f), "|> one <|\n|>* 1 2 *<|\n");
  ASSERT_EQ(gvWatchOpen(f, true), 0);
  ECHLIN(Field::of("three"), 0);
  // Taking back a line in a file opened for appending must leave the earlier session's lines
  // whole.
  ECHBAK();
  ECHLIN(Field::of("four"), 0);
  gvWatchClose();
  EXPECT_EQ(fileBytes(f), "|> one <|\n|>* 1 2 *<|\nfour\n");
}

TEST(MessageState, SeverityFollowsWarningsAndErrors) {
  MessageCapture cap;
  MESINI();
  int32_t s = -1;
  MESSEV(s);
  EXPECT_EQ(s, 0);
  WARN(Field::of("w"));
  MESSEV(s);
  EXPECT_EQ(s, 1);
  NONFTL(Field::of("e"));
  WARN(Field::of("w"));
  MESSEV(s);
  // The severity keeps the highest level reached, so a warning after an error does not lower it
  // from 2 to 1.
  EXPECT_EQ(s, 2);
  MESSET(0);
  MESOFF(1);
  EXPECT_EQ(VALMES(2), 0);
  EXPECT_EQ(VALMES(4), 1);
  MESINI();
  EXPECT_EQ(VALMES(2), 1);
  EXPECT_EQ(VALMES(3), 0);
}

TEST(InterpreterText, CaseWildCardsAndProgramName) {
  char t[] = "ab\x82x";
  chrfcsC(t);
  EXPECT_STREQ(t, "AB\x82X");
  gvSetCodePageClass(22);
  char m[] = "ab\x82xy";
  // With this class set, the x after byte \x82 keeps its case while the y after it is raised.
  chrfcs8C(m);
  EXPECT_STREQ(m, "AB\x82xY");
  gvSetCodePageClass(-1);
  EXPECT_EQ(chrmwdC("A*", "abc"), 0);
  EXPECT_EQ(chrmwdC("A?", "abc"), 1);
  EXPECT_EQ(chrvwdC("x*"), 0);
  EXPECT_EQ(chrvwdC("x"), 1);
  MESIAM(Field::of("DXFIMPORT"));
  char who[4];
  meswhoC(who, sizeof who);
  // The four-byte buffer has room for three characters and the closing NUL, so the name is cut to
  // fit.
  EXPECT_STREQ(who, "DXF");
}

TEST(InterpreterText, TerminalReadAfterThePrompt) {
  gvLineQueue({"answer  "});
  PRMZML(Field::of("Go? "), 4);
  Chars<16> line;
  int32_t len = 0, st = 0;
  TTREAD(line, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(len, 6);
  TTREAD(line, len, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(len, 0);
  // The prompt is shown for both reads, also for the second one, which finds the queue empty and
  // returns status 1.
  EXPECT_EQ(gvPromptsShown(), (std::vector<std::string>{"Go? ", "Go? "}));
  gvLinesReset();
}

TEST(LineEditor, Operations) {
  struct Case {
    const char* line;
    const char* edit;
    int32_t status;
    const char* result;
  };
  // C changes the first match, or all of them with a final g, and the command letter may be lower
  // case. O types over the line from its start. A failed edit gives -1 and leaves the line as it
  // was.
  const Case cases[] = {
      {"arcs roads arcs", "C/arcs/labels/", 0, "labels roads arcs"},
      {"arcs roads arcs", "c/arcs/labels/g", 0, "labels roads labels"},
      {"arcs", "M/rc/RC", 0, "aRCs"},
      {"arcs", "A  more", 0, "arcs more"},
      {"arcs roads", "O XY", 0, "XYcs roads"},
      {"arcs", "R new line", 0, "new line"},
      {"arcs", "C/zz/y/", -1, "arcs"},
      {"arcs", "Q", -1, "arcs"},
  };
  for (const auto& c : cases) {
    Chars<64> l(c.line);
    // Starts at a value no case expects, so an edit that never sets the status fails the test.
    int32_t st = 9;
    CHREDT(l, Field::of(c.edit), st);
    EXPECT_EQ(st, c.status) << c.edit;
    EXPECT_EQ(l.str(), c.result) << c.edit;
  }
}

TEST(MessageState, MessageStringPrefixesTheNextLine) {
  MessageCapture cap;
  // The count 1 takes just ">" from the text, and the prefix is used up by the first message.
  MESSTR(Field::of(">xx"), 1);
  INFORM(Field::of("best"));
  INFORM(Field::of("next"));
  ASSERT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(cap.lines()[0].second, ">best");
  EXPECT_EQ(cap.lines()[1].second, "next");
}

TEST(Watch, MesWatModes) {
  TempDir d;
  std::string f = d.file("m.wat");
  int32_t st = 0;
  MESWAT(2, Field::of(f), st);
  EXPECT_EQ(st, 0);
  ECHLIN(Field::of("a"), 0);
  MESWAT(1, Field::of("  "), st);
  MESWAT(3, Field::of(f), st);
  ECHLIN(Field::of("b"), 0);
  MESWAT(1, Field::of(""), st);
  EXPECT_EQ(fileBytes(f), "a\nb\n");
  MESWAT(2, Field::of(d.file("no/dir/x.wat")), st);
  EXPECT_EQ(st, -1);
}

TEST(Clock, FixedClockGivesItsTime) {
  gvSetClock(13, 4, 5, 6);
  std::array<int32_t, 10> v{};
  Chars<24> text;
  OSTIME(v, text);
  EXPECT_EQ(v[3], 13);
  EXPECT_EQ(v[4], 4);
  EXPECT_EQ(v[5], 5);
  // Hundredths of a second since midnight: 13:04:05 is 47045 seconds, which gives 4704506 with the
  // 6 added.
  EXPECT_EQ(v[7], ((13 * 60 + 4) * 60 + 5) * 100 + 6);
  EXPECT_EQ(text.str(), "2000-01-01 13:04:05");
  gvClockReal();
  double cpu = -1, io = -1;
  int32_t dec = -1;
  OSCPU(cpu);
  OSDIO(io, dec);
  EXPECT_GE(cpu, 0.0);
  EXPECT_GE(io, 0.0);
  EXPECT_EQ(dec, 0);
}

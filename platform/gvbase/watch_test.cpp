// The watch file, the message severity state and the interpreter's text helpers.
#include <gtest/gtest.h>

#include "platform/gvbase/casefold.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/ttread.h"
#include "platform/gvbase/watch.h"
#include "platform/gvbase/wildcard.h"
#include "tests/support/gavtest.h"

TEST(Watch, LinesAndTakingBackTheLast) {
  TempDir d;
  std::string f = d.file("s.wat");
  ECHLIN(Field::of("nothing open"), 0);
  ASSERT_EQ(gvWatchOpen(f, false), 0);
  EXPECT_EQ(VALMES(9), 1);
  ECHLIN(Field::of("|> one <|   "), 0);
  ECHLIN(Field::of("|> two <|"), 0);
  ECHBAK();
  ECHBAK();  // once only
  ECHLIN(Field::of("|>* 1 2 *<|xx"), 11);
  gvWatchClose();
  EXPECT_EQ(VALMES(9), -1);
  EXPECT_EQ(fileBytes(f), "|> one <|\n|>* 1 2 *<|\n");
  ASSERT_EQ(gvWatchOpen(f, true), 0);
  ECHLIN(Field::of("three"), 0);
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
  chrfcs8C(m);
  EXPECT_STREQ(m, "AB\x82xY");
  gvSetCodePageClass(0);
  EXPECT_EQ(chrmwdC("A*", "abc"), 0);
  EXPECT_EQ(chrmwdC("A?", "abc"), 1);
  EXPECT_EQ(chrvwdC("x*"), 0);
  EXPECT_EQ(chrvwdC("x"), 1);
  MESIAM(Field::of("DXFIMPORT"));
  char who[4];
  meswhoC(who, sizeof who);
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
  EXPECT_EQ(gvPromptsShown(), (std::vector<std::string>{"Go? ", "Go? "}));
  gvLinesReset();
}

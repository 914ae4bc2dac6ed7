// The terminal's command history and its "^" requests.
#include <gtest/gtest.h>

#include "tests/support/gavtest.h"
#include "zml/zml/sources.h"
#include "zml/zml/testutil.h"

namespace {
struct Typed {
  int32_t again;
  std::string line;
};
// SRCHST changes buffer and length in place, so the line is read back after the call: "^53" goes
// in with length 3 and returns as "cmd53" with length 5.
Typed type(const std::string& l) {
  Chars<1024> f(l);
  int32_t len = static_cast<int32_t>(l.size());
  int32_t r = SRCHST(f, len);
  return {r, std::string(f.data(), static_cast<std::size_t>(len))};
}
std::vector<std::string> texts(const MessageCapture& cap) {
  std::vector<std::string> t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  return t;
}
}  // namespace

// The ring keeps the latest 50 commands. Recalling cmd53 after cmd55 records it again as command
// 56, which moves the valid range from 6,55 to 7,56.
TEST(History, NumbersAfterTheRingWraps) {
  zmlTestStart();
  for (int i = 1; i <= 55; ++i) ASSERT_EQ(type("cmd" + std::to_string(i)).again, 0);
  MessageCapture cap;
  Typed t = type("^53");
  EXPECT_EQ(t.again, 0);
  EXPECT_EQ(t.line, "cmd53");
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"cmd53"}));
  cap.clear();
  t = type("^5");
  EXPECT_EQ(t.line, "^5");
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"5 Not within valid range 7,56"}));
}

TEST(History, RangeMessageAfterFiftyFiveCommands) {
  zmlTestStart();
  for (int i = 1; i <= 55; ++i) type("cmd" + std::to_string(i));
  MessageCapture cap;
  EXPECT_EQ(type("^5").line, "^5");
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"5 Not within valid range 6,55"}));
  // ^53 is command 53, kept at ring position 3.
  EXPECT_EQ(type("^53").line, "cmd53");
}

TEST(History, RedoLastAndAppend) {
  zmlTestStart();
  type("list arcs");
  MessageCapture cap;
  EXPECT_EQ(type("^^").line, "list arcs");
  EXPECT_EQ(type("^^").line, "list arcs");
  cap.clear();
  // The two redos above repeated the last command and added no entry, so the count is still 1.
  EXPECT_EQ(type("^?").again, 1);
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"Last 1 commands:", "(1) list arcs"}));
  // Each step works on the line the one before left, so the order matters: " -x" is appended first
  // and survives the change of arcs to labels.
  EXPECT_EQ(type("^^ -x").line, "list arcs -x");
  EXPECT_EQ(type("^^:C/arcs/labels/").line, "list labels -x");
  EXPECT_EQ(type("^^:Q").line, "list labels -x");  // an edit the editor refuses: unedited
}

TEST(History, PrefixSearchHelpAndEmpty) {
  zmlTestStart();
  MessageCapture cap;
  EXPECT_EQ(type("^?").again, 1);
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"Last 0 commands:"}));
  cap.clear();
  EXPECT_EQ(type("^^").line, "^^");
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"No last command to execute"}));
  type("list one");
  type("draw");
  type("list two");
  // The newest match wins over the older "list one".
  EXPECT_EQ(type("^li").line, "list two");
  EXPECT_EQ(type("^zz").line, "^zz");
  // One of the two blanks separates A from its text; the other is appended with it.
  EXPECT_EQ(type("^dr:A  now").line, "draw now");
  cap.clear();
  EXPECT_EQ(type("^/").again, 1);
  // A shorter list must stop the test here, before index 4 is read.
  ASSERT_EQ(cap.lines().size(), 14u);
  EXPECT_EQ(cap.lines()[4].second,
            "        ^^{:c}   - redo last command, apply optional edit \"c\" first");
  EXPECT_EQ(type("").again, 0);
}

// Line input: the scripted terminal, the prompt store, the call-back dispatch and YESNO.
#include "platform/gvbase/lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {
// gvResetProcessState runs on both sides of each test, so queued lines, registered call-backs and
// recorded prompts do not pass from one test to the next; the exact prompt counts below depend on
// that.
class Lines : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
  }
  void TearDown() override {
    gvResetProcessState();
  }
};

// Counts the calls of both fake readers together. The test that uses it sets it to 0 itself.
int32_t gCalls = 0;
// The two fakes answer with different texts, so a test can tell which of the two bases was called.
void fakeRdline(Text line, int32_t& status) {
  ++gCalls;
  Field::set(line, "from interpreter");
  status = 0;
}
void fakeRdline2(Text line, int32_t& status) {
  ++gCalls;
  Field::set(line, "vocabulary two");
  status = 0;
}
// The link between the two fakes below: fakeZmlchs hands back what fakeZmlprm stored last,
// whatever variable number it is given.
std::string gZmlPrompt;
void fakeZmlprm(CText text, int32_t& length) {
  gZmlPrompt = Field::str(text);
  length = static_cast<int32_t>(gZmlPrompt.size());
}
void fakeZmlchs(int32_t&, Text field, int32_t& length) {
  Field::set(field, gZmlPrompt);
  length = static_cast<int32_t>(gZmlPrompt.size());
}
}  // namespace

// RDLINE and RDLINE2 draw from one queue, in order. The status starts at -5 so that the 0 must
// come from the read, and the loop shows that the end of input stays and blanks the field each
// time.
TEST_F(Lines, ScriptGivesItsLinesThenEndOfInputForEver) {
  gvLineQueue({"first", "second\r"});
  Chars<16> line;
  int32_t st = -5;
  RDLINE(line, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(line.str(), "first");
  RDLINE2(line, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(line.str(), "second\r");  // the CR is the line interpreter's to drop
  for (int i = 0; i < 3; ++i) {
    RDLINE(line, st);
    EXPECT_NE(st, 0);
    EXPECT_EQ(line.str(), "");
  }
}

// Cutting ten characters to a field of four is not an error: the status stays 0.
TEST_F(Lines, LongLineIsCutToTheField) {
  gvLineQueue({"abcdefghij"});
  Chars<4> line;
  int32_t st = 0;
  RDLINE(line, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(line.str(), "abcd");
}

// The queued line is still there after both reads, which shows that the call-backs replace the
// terminal source and take nothing from it. gvTerminalRead then gets the line although a call-back
// is registered.
TEST_F(Lines, RegisteredCallBacksAnswerInsteadOfTheTerminal) {
  gvLineQueue({"terminal"});
  CALL_SetBase<kBaseRdline>(&fakeRdline);
  CALL_SetBase<kBaseRdline2>(&fakeRdline2);
  Chars<32> line;
  int32_t st = 1;
  gCalls = 0;
  RDLINE(line, st);
  EXPECT_EQ(line.str(), "from interpreter");
  RDLINE2(line, st);
  EXPECT_EQ(line.str(), "vocabulary two");
  EXPECT_EQ(gCalls, 2);
  gvTerminalRead(line, st);  // the interpreter's own terminal source
  EXPECT_EQ(line.str(), "terminal");
}

// A prompt is recorded when a read shows it, not when it is set. PRMSTR's count of 32 includes the
// trailing blank, which is kept, and "/&" is shown as it stands.
TEST_F(Lines, PromptsAreShownAtEachScriptedRead) {
  gvLineQueue({"a", "b", "c"});
  Chars<8> line;
  int32_t st = 0;
  PRMSTR(Field::of("Enter the 1st layer and options "), 32);
  RDLINE(line, st);
  PRMSTR(Field::of("/&"), 2);
  RDLINE(line, st);
  int32_t n = 99;
  ZMLPRM(Field::of("Central meridian [ 0.0 ]   "), n);
  // The three trailing blanks are dropped, leaving 24 characters; the ": " added when the prompt
  // is shown is not counted.
  EXPECT_EQ(n, 24);
  RDLINE(line, st);
  ASSERT_EQ(gvPromptsShown().size(), 3u);
  EXPECT_EQ(gvPromptsShown()[0], "Enter the 1st layer and options ");
  EXPECT_EQ(gvPromptsShown()[1], "/&");
  EXPECT_EQ(gvPromptsShown()[2], "Central meridian [ 0.0 ]: ");
}

TEST_F(Lines, ZmlPromptIsReadBackAsVariable5003) {
  int32_t n = 0;
  ZMLPRM(Field::of("False easting"), n);
  EXPECT_EQ(n, 13);
  Chars<80> desc;
  int32_t var = 5003, len = 0;
  ZMLCHS(var, desc, len);
  EXPECT_EQ(desc.str(), "False easting");
  EXPECT_EQ(len, 13);
  // A blank text sets the length to 0 and keeps the stored text.
  ZMLPRM(Field::of("   "), n);
  EXPECT_EQ(n, 0);
  ZMLCHS(var, desc, len);
  EXPECT_EQ(desc.str(), "False easting");
  // 128 characters at most; a short field gets the start.
  std::string longText(200, 'x');
  ZMLPRM(Field::of(longText), n);
  Chars<200> big;
  ZMLCHS(var, big, len);
  EXPECT_EQ(len, 128);
  Chars<5> small;
  ZMLCHS(var, small, len);
  EXPECT_EQ(small.str(), "xxxxx");
  // Another variable number gives length 0; what the field then holds is not checked.
  var = 5009;
  ZMLCHS(var, small, len);
  EXPECT_EQ(len, 0);
}

TEST_F(Lines, ZmlEntriesDispatchToTheInterpreter) {
  CALL_SetBase<kBaseZmlPrompt>(&fakeZmlprm);
  CALL_SetBase<kBaseZmlChs>(&fakeZmlchs);
  int32_t n = 0;
  ZMLPRM(Field::of("Debug"), n);
  // Only the first five characters are compared, so the test does not fix what may follow them in
  // the text handed to the call-back.
  EXPECT_EQ(gZmlPrompt.substr(0, 5), "Debug");
  Chars<16> f;
  int32_t var = 5003, len = 0;
  ZMLCHS(var, f, len);
  EXPECT_EQ(f.str(), "Debug");
}

TEST_F(Lines, YesNoReadsUntilYOrN) {
  // reads counts the prompts shown, one for each read, including the read that meets the end of
  // input: "what" is refused, the second read finds nothing, so 2.
  struct Case {
    std::vector<std::string> lines;
    int32_t yes;
    bool ok;
    std::size_t reads;
  } cases[] = {
      {{"y"}, 1, true, 1},
      {{"  No thanks"}, 0, true, 1},
      {{"", "maybe", "YES"}, 1, true, 3},
      {{"what"}, 0, false, 2},  // end of input: no, and a nonzero status
      {{}, 0, false, 1},
  };
  for (const auto& c : cases) {
    // The fixture resets only between tests, so each round must drop the lines and prompts of the
    // one before or the counts would add up.
    gvLinesReset();
    gvLineQueue(c.lines);
    PRMSTR(Field::of("Enter the 2nd layer and options "), 32);
    // 7 is neither answer, so the check also proves that YESNO sets yes when it fails.
    int32_t yes = 7, st = 0;
    YESNO(Field::of("Done entering layer names and options"), yes, st);
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(st == 0, c.ok);
    ASSERT_EQ(gvPromptsShown().size(), c.reads);
    EXPECT_EQ(gvPromptsShown()[0], "Done entering layer names and options (Y/N)? ");
    EXPECT_EQ(gvPrompt(), "Enter the 2nd layer and options ");  // the caller's prompt is back
  }
}

// No line is queued here, so the reads go to std::cin, which is given a string to read from. Each
// status starts at the opposite of what is expected.
TEST_F(Lines, TerminalShowsThePromptAndEndsWithANonzeroStatus) {
  std::istringstream in("first answer\nsecond\n");
  std::streambuf* old = std::cin.rdbuf(in.rdbuf());
  testing::internal::CaptureStdout();
  PRMSTR(Field::of("Layer? "), 7);
  Chars<32> line;
  int32_t st1 = -1, st2 = -1, st3 = 0, st4 = 0;
  RDLINE(line, st1);
  std::string first = line.str();
  RDLINE(line, st2);
  RDLINE(line, st3);
  RDLINE(line, st4);
  std::string shown = testing::internal::GetCapturedStdout();
  // The buffer belongs to the local stream, so std::cin must have its own back before the test
  // returns.
  std::cin.rdbuf(old);
  std::cin.clear();
  EXPECT_EQ(st1, 0);
  EXPECT_EQ(first, "first answer");
  EXPECT_EQ(st2, 0);
  EXPECT_NE(st3, 0);
  EXPECT_NE(st4, 0);
  EXPECT_EQ(line.str(), "");
  // Read from a pipe or file, each answer is written after its prompt and ends the line (also
  // at the end of the input); a terminal echoes the answers itself.
  if (::isatty(STDIN_FILENO))
    EXPECT_EQ(shown, "Layer? Layer? Layer? Layer? ");
  else
    EXPECT_EQ(shown, "Layer? first answer\nLayer? second\nLayer? \nLayer? \n");
}

// The call-back hooks: the yes/no question, the display-class hooks, values by number and
// the SHOW hook.
#include <gtest/gtest.h>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/watch.h"
#include "tests/support/gavtest.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/hooks.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/testutil.h"

namespace {
// The routines take their number by reference, which a literal cannot bind to; these wrappers
// supply a variable.
int32_t zmlInt(int32_t n) { return ZML_ZMLINT(n); }
int32_t zmlLog(int32_t n) { return ZML_ZMLLOG(n); }
struct Asked {
  std::string answer;
  int32_t status;
};
// len carries the limit in and the answer's length out. On a nonzero status it may still be the
// limit, so the buffer is not read and the answer is reported as empty.
Asked ask(const std::vector<std::string>& lines, const std::string& deflt, int32_t longest = 64) {
  gvLineQueue(lines);
  Chars<64> a;
  int32_t len = longest, st = 0;
  FUNQRY(Field::of("'Continue'"), Field::of(deflt), a, len, st);
  return {st == 0 ? std::string(a.data(), static_cast<std::size_t>(len)) : "", st};
}
}  // namespace

TEST(Query, ScriptedAnswers) {
  struct Case {
    std::vector<std::string> lines;
    const char* deflt;
    const char* answer;
  };
  // "yess" is refused and uses up one line, so the "yes" after it is what answers. The default
  // 'maybe' comes back with its quotes, since the terminal path does not strip them.
  const Case cases[] = {
      {{"y"}, "", ".TRUE."},      {{"Ye"}, "", ".TRUE."},     {{"ok"}, "", ".TRUE."},
      {{"OKAY"}, "", ".TRUE."},   {{"n"}, "", ".FALSE."},     {{"q"}, "", ".FALSE."},
      {{"QUIT"}, "", ".FALSE."},  {{"yess", "yes"}, "", ".TRUE."},
      {{""}, "", ".FALSE."},      {{""}, "'maybe'", "'maybe'"},
      {{}, "", ".FALSE."},  // end of terminal input counts as QUIT
  };
  for (const auto& c : cases) {
    zmlTestStart();
    MessageCapture cap;
    Asked r = ask(c.lines, c.deflt);
    EXPECT_EQ(r.status, 0);
    // The end-of-input case has no lines, so indexing its first one for the failure text must be
    // avoided.
    EXPECT_EQ(r.answer, c.answer) << (c.lines.empty() ? "<end>" : c.lines[0]);
  }
}

TEST(Query, PromptsAndRefusal) {
  zmlTestStart();
  MessageCapture cap;
  Asked r = ask({"yess", "n"}, "");
  EXPECT_EQ(r.answer, ".FALSE.");
  // The quotes around Continue are gone and "? " is added. The refused "yess" then switches to the
  // fixed prompt.
  EXPECT_EQ(gvPromptsShown(),
            (std::vector<std::string>{"Continue? ", "Enter YES, OKAY, NO, or QUIT: "}));
  // Two prompts were pushed, one for each read, and both must have been popped.
  EXPECT_EQ(zmlcmn().ints.promptPushed, 0);
  zmlTestStart();
  // The empty reply selects the default, whose 14 characters exceed the limit of 5.
  r = ask({""}, "a-long-default", 5);
  EXPECT_EQ(r.status, -1);
}

TEST(Query, AnswerGoesIntoTheWatchFile) {
  TempDir d;
  zmlTestStart();
  ASSERT_EQ(gvWatchOpen(d.file("w.wat"), false), 0);
  MessageCapture cap;
  ask({"y"}, "");
  ask({""}, "");
  gvWatchClose();
  // A reply is echoed between marks with blanks around it, an empty one as the bare marks. The
  // file is read after the close.
  EXPECT_EQ(fileBytes(d.file("w.wat")), "|>> y <<|\n|>><<|\n");
}

TEST(Hooks, DisplayClassOneDoesNothingAndOthersAreFatal) {
  zmlTestStart();
  // The 5 is there to show that class 1 leaves the caller's status alone.
  int32_t st = 5;
  SMGTXT(Field::of("x"), st);
  EXPECT_EQ(st, 5);
  SMGRST();
  int32_t zero = 0;
  EXPECT_EQ(ZML_VALSMG(zero), 1);
  smgcmn().dclass = 7;
  MessageCapture cap;
  EXPECT_EQ(endCode([] { SMGTXI(); }), 0);
  // The end code is 0 even for a fatal error, so the message is what proves why the call ended.
  EXPECT_TRUE(cap.has("Invalid DCLASS 7"));
  // Code 1 is needed to reach the class check; code 0 would return 7 without an error.
  EXPECT_EQ(endCode([] {
              int32_t one = 1;
              ZML_VALSMG(one);
            }),
            0);
}

TEST(Hooks, ValuesByNumber) {
  zmlTestStart();
  EXPECT_EQ(zmlInt(6002), 128);
  EXPECT_EQ(zmlInt(6001), 1);
  EXPECT_EQ(zmlInt(1003), 1);
  // Echo modes 2 and 3 count as true for 2002, mode 1 as false.
  zmlcmn().ints.echoMode = 3;
  EXPECT_EQ(zmlLog(2002), 1);
  zmlcmn().ints.echoMode = 1;
  EXPECT_EQ(zmlLog(2002), 0);
  MessageCapture cap;
  EXPECT_EQ(endCode([] { zmlInt(7); }), 0);
  EXPECT_TRUE(cap.has("Invalid VARNUM(ZML_ZMLINT)"));
  EXPECT_EQ(endCode([] { zmlLog(7); }), 0);
  EXPECT_TRUE(cap.has("Invalid VARNUM (ZML_ZMLLOG)"));
}

TEST(Hooks, ShowAndPromptPush) {
  zmlTestStart();
  Chars<128> a("unchanged");
  int32_t st = 0;
  // The lower-case keyword matches because APSHOW folds its copy to upper case first.
  APSHOW(a, Field::of("pizza"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(a.str(), "'double cheese', with olives, mushrooms, and tomatoes");
  Chars<128> b("unchanged");
  APSHOW(b, Field::of("other"), st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(b.str(), "unchanged");
  int32_t five = 5;
  ZMLSPR(Field::of("Layer"), five);
  EXPECT_EQ(zmlcmn().prompt.prompt.str(), "Layer");
  // Value 2008 reports the pushed state, which lasts until ZMLRPR.
  EXPECT_EQ(zmlLog(2008), 1);
  ZMLRPR();
  EXPECT_EQ(zmlcmn().prompt.prompt.str(), "");
}

TEST(Hooks, CoordinateEchoReplacesTheCommandLine) {
  TempDir d;
  zmlTestStart();
  ASSERT_EQ(gvWatchOpen(d.file("w.wat"), false), 0);
  // This line is missing from the expected file, because the coordinate echo takes it back before
  // writing its own.
  ECHLIN(Field::of("|> &getpoint <|"), 0);
  ZMLWCO(Field::of("1.0 2.0"));  // &WATCH &COORDINATES is off: nothing
  zmlcmn().ints.watchOn = 1;
  zmlcmn().ints.watchCoordinates = 1;
  // The three trailing blanks are dropped before the closing mark is added.
  ZMLWCO(Field::of("1.0 2.0   "));
  gvWatchClose();
  EXPECT_EQ(fileBytes(d.file("w.wat")), "|>* 1.0 2.0 *<|\n");
}

TEST(Hooks, ResetAndMessageState) {
  zmlTestStart();
  SRCINI();
  // ZMLMRS acts on this flag, so it must be set first; VALMES(2) then reads 0.
  zmlcmn().ints.messagesOff = 1;
  ZMLMRS();
  EXPECT_EQ(VALMES(2), 0);
  MessageCapture cap;
  // Messages are still off here, yet all three lines are expected, which checks that the reset
  // turns output on before it announces itself.
  ZMLRST();
  EXPECT_EQ(VALMES(2), 1);
  EXPECT_EQ(zmlcmn().ints.messagesOff, 0);
  EXPECT_EQ(zmlcmn().ints.watchMessages, 1);
  std::vector<std::string> t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  EXPECT_EQ(t, (std::vector<std::string>{
                   "", "ZML MESSAGE - Reinitializing input source and message environment", ""}));
}

TEST(Hooks, TerminalAndReturn) {
  zmlTestStart();
  SRCINI();
  ZMLTTY();
  // The terminal is stacked on the initial source as level 2; ZMLEND must bring back level 1 with
  // file type 1.
  EXPECT_EQ(srcrec().i.srcdep, 2);
  ZMLEND();
  EXPECT_EQ(srcrec().i.srcdep, 1);
  EXPECT_EQ(srcrec().i.filtyp, 1);
}

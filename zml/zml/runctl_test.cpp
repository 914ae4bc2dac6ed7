// Run control: start, prompt display, end-of-input text, terminal push and pop, the command
// cache entry, character settings and the request block.
#include <gtest/gtest.h>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "tests/support/gavtest.h"
#include "zml/zml/callset.h"
#include "zml/zml/hooks.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/testutil.h"
#include "zml/zml/threads.h"

namespace {
// Drives the run-control entries directly and checks their effect in the shared records, the
// current prompt and captured messages. Nearly every test begins with start(), which puts the test
// environment in place before ZMLINI sets the defaults; without it, flags and sources left by an
// earlier test would show through. The hook test instead works on the call table alone and empties
// it before and after.
void start() {
  zmlTestStart();
  ZMLINI();
}
// Text and length are set together because ZMLDPR cuts the prompt by promptLength. Flags such as
// testOn are left as they stand, so a test can set them first and see their effect here.
std::string prompt(const char* p) {
  int32_t n = static_cast<int32_t>(std::string_view(p).size());
  auto& pr = zmlcmn().prompt;
  pr.prompt.set(p);
  pr.promptLength = n;
  ZMLDPR();
  return gvPrompt();
}
}  // namespace

TEST(RunControl, StartGivesTheDefaults) {
  start();
  const auto& c = zmlcmn();
  EXPECT_EQ(c.prompt.initialised, 1);
  EXPECT_EQ(c.ints.echoMode, 1);
  // Entries 0 and 8 are the opening function delimiter and the line separator of the standard set.
  EXPECT_EQ(c.text.special[0].str(), "[");
  EXPECT_EQ(c.text.special[8].str(), ";");
  EXPECT_EQ(c.ints.specialLength[2], 2);
  EXPECT_EQ(c.ints.bracket, 1);
  EXPECT_EQ(thrtab().numthr, 1);
  EXPECT_EQ(srcrec().i.filtyp, 1);
  EXPECT_EQ(srcPathDirs(4).size(), 2u);
  int32_t alt = 2;
  ZMLENV(alt);
  // The alternative set replaces "]" by "+)", and with no square bracket left the bracket flag
  // falls to 0.
  EXPECT_EQ(zmlcmn().text.special[1].str(), "+)");
  EXPECT_EQ(zmlcmn().ints.bracket, 0);
  ZMLQT2(1);
  EXPECT_TRUE(strpool().entries.empty());
}

TEST(RunControl, PromptDisplay) {
  start();
  // An empty prompt still gets its colon and blank.
  EXPECT_EQ(prompt(""), ": ");
  EXPECT_EQ(prompt("Layer"), "Layer: ");
  int32_t n = 6;
  // A pushed prompt is shown exactly as given, without ": ", and ZMLRPR brings "Layer" back with
  // its colon.
  ZMLSPR(Field::of("Pushed"), n);
  ZMLDPR();
  EXPECT_EQ(gvPrompt(), "Pushed");
  ZMLRPR();
  ZMLDPR();
  EXPECT_EQ(gvPrompt(), "Layer: ");
  zmlcmn().ints.testOn = 1;
  EXPECT_EQ(prompt("Layer"), "(&TEST) Layer: ");
  // testOn is still 1 from the step before, so this also proves that &DATA takes precedence over
  // &TEST.
  zmlcmn().ints.dataDepth = 2;
  EXPECT_EQ(prompt("Layer"), "(&DATA) Layer: ");
}

TEST(RunControl, EndOfInputTextAndCharacterSettings) {
  start();
  int32_t len = 0;
  ZMLEOF(Field::of("END   "), len);
  EXPECT_EQ(len, 3);
  Chars<128> f;
  ZMLCHR(5006, f, len);
  EXPECT_EQ(f.str(), "END");
  ZMLCHR(5001, f, len);
  EXPECT_EQ(f.str(), "~");
  // A blank result counts as empty: the field reads "" and the length is 0, not 1.
  ZMLCHR(5005, f, len);
  EXPECT_EQ(f.str(), "");
  EXPECT_EQ(len, 0);
  ZMLCHR(5009, f, len);
  EXPECT_EQ(f.str(), "0");
  // The capture must exist before the failing call, whose message is checked afterwards. 5010 is
  // the first number above the valid range.
  MessageCapture cap;
  EXPECT_EQ(endCode([&] { ZMLCHR(5010, f, len); }), 0);
  EXPECT_TRUE(cap.has("Invalid VARNUM (ZMLCHR)"));
}

TEST(RunControl, TerminalPushAndPop) {
  start();
  ZMLTTD();  // the switch is off: nothing
  EXPECT_EQ(srcrec().i.srcdep, 1);
  zmlcmn().prompt.ttyPushEnabled = 1;
  ZMLTTD();
  EXPECT_EQ(srcrec().i.srcdep, 2);
  ZMLTTX();
  EXPECT_EQ(srcrec().i.srcdep, 1);
  // The first ZMLTTX also turned ttyPushEnabled off, so this call returns before it compares
  // depths.
  ZMLTTX();  // without a push at this depth: unchanged
  EXPECT_EQ(srcrec().i.srcdep, 1);
}

TEST(RunControl, CommandCacheEntry) {
  start();
  MessageCapture cap;
  // Eleven lines are enough to overfill the cache, so at least one call has to report the error.
  for (int i = 0; i < 11; ++i) {
    int32_t n = 4;
    ZMLLIN(Field::of("line"), n);
  }
  EXPECT_EQ(srcrec().i.filtyp, 30);
  // The depth is 2 and not 12: repeated calls add to the same cache source instead of pushing one
  // for each line.
  EXPECT_EQ(srcrec().i.srcdep, 2);
  EXPECT_TRUE(cap.has("ZML ERROR - Command cache full"));
}

TEST(RunControl, RequestBlock) {
  start();
  Chars<64> t("PIZZA");
  int32_t st = 3;
  FLTTXT(2, t, st);
  Chars<64> back;
  FLTTXT(1, back, st);
  EXPECT_EQ(back.str(), "PIZZA");
  // The 3 stored with the text is not handed back; a text get sets the status to 0.
  EXPECT_EQ(st, 0);
  int32_t sys = 1, src = -12, key = 4, pst = -27;
  double x = 1.5, y = 2.5;
  FLTPNT(2, sys, src, x, y, key, pst);
  int32_t s2 = 0, src2 = 0, key2 = 0, pst2 = 0;
  double x2 = 0, y2 = 0;
  FLTPNT(1, s2, src2, x2, y2, key2, pst2);
  EXPECT_EQ(src2, -12);
  // Unlike the text get, the point get returns the stored status, here the -27 that replaced the
  // earlier 3.
  EXPECT_EQ(pst2, -27);
  EXPECT_EQ(y2, 2.5);
  int32_t num = 42, nst = -1;
  FLTNUM(2, num, nst);
  // Cleared so that the 42 checked below can only have come from the block.
  num = 0;
  FLTNUM(1, num, nst);
  EXPECT_EQ(num, 42);
}

TEST(RunControl, TestDisplayShowsTheLine) {
  start();
  MessageCapture cap;
  ZMLTST(Field::of("arcs  "), 6);
  ZMLTST(Field::of(""), 0);
  // Two lines for two calls: the prompt that ZMLDPR sets each time is not captured as a message.
  ASSERT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(cap.lines()[0].second, "arcs");
  EXPECT_EQ(cap.lines()[1].second, " ");
}

// Every hook built so far has the signature its base-library slot declares.
// The registrations the program makes (ZMLREG) put each hook into its own slot; the typed
// slots prove at compile time that each routine fits its slot.
TEST(RunControl, HooksFitTheirSlots) {
  // Starts from an empty table, so that a slot filled by an earlier ZMLINI cannot hide a
  // registration missing from ZMLREG.
  gvCallReset();
  ASSERT_EQ(ZMLREG(), 0);
  EXPECT_EQ(CALL_GetBase<kBaseZmlPushPrompt>(), &ZMLSPR);
  EXPECT_EQ(CALL_GetBase<kBaseZmlPopPrompt>(), &ZMLRPR);
  EXPECT_EQ(CALL_GetBase<kBaseZmlShowPrompt>(), &ZMLDPR);
  EXPECT_EQ(CALL_GetBase<kBaseZmlEofText>(), &ZMLEOF);
  EXPECT_EQ(CALL_GetBase<kBaseZmlCacheLine>(), &ZMLLIN);
  EXPECT_EQ(CALL_GetBase<kBaseZmlCheck>(), &ZMLCHK);
  EXPECT_EQ(CALL_GetBase<kBaseZmlTtyPush>(), &ZMLTTD);
  EXPECT_EQ(CALL_GetBase<kBaseZmlTtyPop>(), &ZMLTTX);
  EXPECT_EQ(CALL_GetBase<kBaseZmlNoTty>(), &ZMLNTT);
  EXPECT_EQ(CALL_GetBase<kBaseZmlInit>(), &ZMLINI);
  EXPECT_EQ(CALL_GetBase<kBaseZmlReset>(), &ZMLRST);
  EXPECT_EQ(CALL_GetBase<kBaseZmlMsgRestore>(), &ZMLMRS);
  EXPECT_EQ(CALL_GetBase<kBaseZmlMsgOff>(), &ZMLMOF);
  EXPECT_EQ(CALL_GetBase<kBaseSmgReset>(), &SMGRST);
  EXPECT_EQ(CALL_GetBase<kBaseSmgFile>(), &SMGFIL);
  EXPECT_EQ(CALL_GetBase<kBaseSmgText>(), &SMGTXT);
  EXPECT_EQ(CALL_GetBase<kBaseSmgTextEnd>(), &SMGTXE);
  EXPECT_EQ(CALL_GetBase<kBaseSmgHigh>(), &SMGHIH);
  EXPECT_EQ(CALL_GetBase<kBaseSmgLow>(), &SMGLOW);
  EXPECT_EQ(CALL_GetBase<kBaseSmgSetPage>(), &SMGWEE);
  EXPECT_EQ(CALL_GetBase<kBaseSmgPage>(), &SMGBIG);
  EXPECT_EQ(CALL_GetBase<kBaseSmgTextOpen>(), &SMGTXI);
  EXPECT_EQ(CALL_GetBase<kBaseZmlValSmg>(), &ZML_VALSMG);
  EXPECT_EQ(CALL_GetBase<kBaseSmgCheck>(), &SMGCHK);
  EXPECT_EQ(CALL_GetBase<kBaseZmlEnd>(), &ZMLEND);
  EXPECT_EQ(CALL_GetBase<kBaseZmlTty>(), &ZMLTTY);
  EXPECT_EQ(CALL_GetBase<kBaseZmlInt>(), &ZML_ZMLINT);
  EXPECT_EQ(CALL_GetBase<kBaseZmlLog>(), &ZML_ZMLLOG);
  EXPECT_EQ(CALL_GetBase<kBaseQuery>(), &FUNQRY);
  EXPECT_EQ(CALL_GetBase<kBaseWatchCoord>(), &ZMLWCO);
  EXPECT_EQ(CALL_GetBase<kBaseThreadId>(), &THRID);
  // Leaves no hooks behind for the tests that follow.
  gvCallReset();
}

TEST(RunControl, SpecialCharactersListedAndSet) {
  start();
  int32_t one = 1, two = 2;
  ZMLENV(3, Field::of("<<"), two, Field::of(">>"), two);
  EXPECT_EQ(zmlcmn().ints.bracket, 0);
  // Code 8 reads the first text only; the empty second text and its length of 1 have no effect.
  ZMLENV(8, Field::of("|"), one, Field::of(""), one);
  MessageCapture cap;
  ZMLENV(0);
  std::vector<std::string> t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  // Only the delimiters and the separator differ from the standard set, which shows that codes 3
  // and 8 leave the other entries alone.
  EXPECT_EQ(t, (std::vector<std::string>{"Function delimiters    << >>", "Inline expansion       {! !}",
                                          "Command repetition     (! !)", "ZML suppression        ~",
                                          "Line continuation      ~", "Line separation        |",
                                          "Variable substitution  %"}));
  // Any code outside 0 to 9 takes the fatal branch.
  EXPECT_EQ(endCode([] { ZMLENV(12); }), 0);
  EXPECT_TRUE(cap.has("Invalid CODE (ZMLENV)"));
}

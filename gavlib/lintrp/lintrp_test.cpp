// Line interpreter: token kinds of typed lines, keyword lookup, vocabularies, continuation,
// the line-reader hook, DINTRP, the command-file channel and LINRST.
#include "gavlib/lintrp/lintrp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"

namespace {
// The option keywords of igdsimport's layer prompt.
const VocWord kIgdsWords[] = {
    {"$REST", 9997},     {"*", 9998},        {"ALL", 126},        {"ANNOKEEP", 8064},
    {"ANNOTEXT", 16160}, {"ATTBOTH", -250},  {"CELLBOTH", -232},  {"DEFAULT", 42},
    {"END", 9996},       {"FILE", -764},     {"ITEM", -1278},     {"NOATTS", -1792},
    {"NOCELLS", -6400},  {"NOSAVEZ", -512},  {"NOTEXT", 7936},    {"POINT", -4344},
    {"SAVEZ", -255},     {"SYMBOL", -2288},  {"TEXTBOTH", 32608}, {"TEXTPOINT", 24384},
};

// One result of LINTRP with all its outputs, so a comparison also catches a value that should have
// been zeroed.
struct Tok {
  int32_t kind;
  std::string text;
  int32_t len;
  int32_t ival;
  double dval;
};
bool operator==(const Tok& a, const Tok& b) {
  return a.kind == b.kind && a.text == b.text && a.len == b.len && a.ival == b.ival &&
         a.dval == b.dval;
}
// Lets a failed comparison print the tokens in readable form.
std::ostream& operator<<(std::ostream& o, const Tok& t) {
  return o << "{" << t.kind << ",'" << t.text << "'," << t.len << "," << t.ival << ","
           << t.dval << "}";
}

// The buffer starts full of '?', so a field that LINTRP failed to blank would show in the text. A
// smaller field size tests the cutting of long tokens.
Tok next(int32_t mode, std::size_t field = 64) {
  std::vector<char> buf(field, '?');
  Tok t{};
  LINTRP(mode, t.kind, Text(buf.data(), buf.size()), t.len, t.ival, t.dval);
  t.text = Field::str(CText(buf.data(), buf.size()));
  return t;
}

// Every token of one line up to and including the end of the line (or a read failure).
std::vector<Tok> tokensOf(int32_t firstMode = 0) {
  // The first call normally reads a new line (mode 0) and the others go on in it (mode 1). The
  // limit of 50 keeps a tokeniser that never reports an end from hanging the test.
  std::vector<Tok> out{next(firstMode)};
  while (out.back().kind != kTokEndOfLine && out.back().kind != kTokReadFailed &&
         out.size() < 50)
    out.push_back(next(1));
  return out;
}

// The interpreter's state outlives a test, so it is reset on both sides of each one. Vocabulary 1
// is installed after the reset; tests that need other words install their own over it.
class Lintrp : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    lntSetVocabulary(1, kIgdsWords);
  }
  void TearDown() override {
    gvResetProcessState();
  }
};

// The end of a line carries no text, no length and zero values.
const Tok kEnd{kTokEndOfLine, "", 0, 0, 0};
}  // namespace

// A comma closes the token before it, blanks between them included, and only a further comma gives
// the empty token: in "x , ,y" the first belongs to x and the second yields -1. A number without a
// point stays an integer even as 1e3. Beyond the 32-bit range the integer value is 0 and the
// double keeps the number, as for 3000000000, while -3.5 truncates to -3. An open quote gives kind
// 0 with the whole text.
TEST_F(Lintrp, TokenKindsOfTypedLines) {
  struct Case {
    const char* line;
    std::vector<Tok> want;
  } cases[] = {
      {"one two , three",
       {{0, "one", 3, 0, 0}, {0, "two", 3, 0, 0}, {0, "three", 5, 0, 0}, kEnd}},
      {"one,,two", {{0, "one", 3, 0, 0}, {-1, "", 0, 0, 0}, {0, "two", 3, 0, 0}, kEnd}},
      {",x", {{-1, "", 0, 0, 0}, {0, "x", 1, 0, 0}, kEnd}},
      {"x,", {{0, "x", 1, 0, 0}, kEnd}},
      {"x , ,y", {{0, "x", 1, 0, 0}, {-1, "", 0, 0, 0}, {0, "y", 1, 0, 0}, kEnd}},
      {"     ", {kEnd}},
      {"", {kEnd}},
      {"12 -3.5 3000000000",
       {{1001, "12", 2, 12, 12},
        {1002, "-3.5", 4, -3, -3.5},
        {1001, "3000000000", 10, 0, 3000000000.0},
        kEnd}},
      {"-2147483648 2147483647 2147483648",
       {{1001, "-2147483648", 11, INT32_MIN, -2147483648.0},
        {1001, "2147483647", 10, INT32_MAX, 2147483647.0},
        {1001, "2147483648", 10, 0, 2147483648.0},
        kEnd}},
      {".5 1e3 - 1-2 +5",
       {{1002, ".5", 2, 0, 0.5},
        {1001, "1e3", 3, 1000, 1000},
        {0, "-", 1, 0, 0},
        {0, "1-2", 3, 0, 0},
        {0, "+5", 2, 0, 0},
        kEnd}},
      {"# #1 ##", {{1003, "#", 1, 0, 0}, {0, "#1", 2, 0, 0}, {0, "##", 2, 0, 0}, kEnd}},
      {"'two words' , next",
       {{1000, "two words", 9, 0, 0}, {0, "next", 4, 0, 0}, kEnd}},
      {"'a',,b", {{1000, "a", 1, 0, 0}, {-1, "", 0, 0, 0}, {0, "b", 1, 0, 0}, kEnd}},
      {"\"it's\" 'x''y' ''", {{1000, "it's", 4, 0, 0}, {1000, "x'y", 3, 0, 0},
                              {1000, "", 0, 0, 0}, kEnd}},
      {"'abc'def", {{1000, "abc", 3, 0, 0}, {42, "def", 3, 0, 0}, kEnd}},
      {"'not closed", {{0, "not closed", 10, 0, 0}, kEnd}},
      {"textp TEXT NOC no end a al",
       {{24384, "textp", 5, 0, 0},
        {-2, "TEXT", 4, 0, 0},
        {-6400, "NOC", 3, 0, 0},
        {-2, "no", 2, 0, 0},
        {9996, "end", 3, 0, 0},
        {-2, "a", 1, 0, 0},
        {126, "al", 2, 0, 0},
        kEnd}},
      {"$rest * DEFAULTS", {{9997, "$rest", 5, 0, 0}, {9998, "*", 1, 0, 0}, {0, "DEFAULTS", 8, 0, 0}, kEnd}},
      {"TEXTPOINTXXXXXXXZZZ", {{0, "TEXTPOINTXXXXXXXZZZ", 19, 0, 0}, kEnd}},
      {"layer\r", {{0, "layer", 5, 0, 0}, kEnd}},
      {"tab\there", {{0, "tab", 3, 0, 0}, {0, "here", 4, 0, 0}, kEnd}},
  };
  // Each case reads on to the end of its line, so the mode 0 call of the next case takes its own
  // line from the queue.
  for (const auto& c : cases) {
    gvLineQueue({c.line});
    EXPECT_EQ(tokensOf(), c.want) << "line: " << c.line;
  }
}

// The first token has 19 characters; cut to 16 it equals the first word exactly and gives 7. The
// second has 15, which both words begin with, so it is ambiguous.
TEST_F(Lintrp, LookupUsesTheFirst16Characters) {
  static const VocWord words[] = {{"ABCDEFGHIJKLMNOP", 7}, {"ABCDEFGHIJKLMNOQ", 8}};
  lntSetVocabulary(1, words);
  gvLineQueue({"abcdefghijklmnopXYZ abcdefghijklmno"});
  EXPECT_EQ(next(0).kind, 7);
  EXPECT_EQ(next(1).kind, -2);
}

TEST_F(Lintrp, TextIsCutToTheField) {
  gvLineQueue({"SYMBOLS 'a long quoted text' 123456"});
  // With the full text SYMBOLS there would be no match, since it is longer than the keyword
  // SYMBOL; the four characters taken abbreviate it.
  Tok t = next(0, 4);
  EXPECT_EQ(t.kind, -2288);  // looked up by the characters taken
  EXPECT_EQ(t.text, "SYMB");
  EXPECT_EQ(t.len, 4);
  t = next(1, 4);
  EXPECT_EQ(t.kind, 1000);
  EXPECT_EQ(t.text, "a lo");
  EXPECT_EQ(t.len, 4);
  // The number is decoded from the three characters that fit, so 123456 becomes 123. The same call
  // shows that the cut part of the quoted text was skipped, not returned as a token.
  t = next(1, 3);
  EXPECT_EQ(t.kind, 1001);
  EXPECT_EQ(t.ival, 123);
}

TEST_F(Lintrp, ModeZeroDropsTheRestOfTheLine) {
  gvLineQueue({"a b c", "d"});
  EXPECT_EQ(next(0).text, "a");
  // The second mode 0 call abandons b and c unread.
  EXPECT_EQ(next(0).text, "d");
  // Reporting the end also gives up the line, which is why the mode 1 call after it has to read.
  EXPECT_EQ(next(1).kind, kTokEndOfLine);
  EXPECT_TRUE(lntEndOfLine());
  // No line current: mode 1 reads one, and at the end of input the read fails.
  Tok t = next(1);
  EXPECT_EQ(t.kind, kTokReadFailed);
  EXPECT_EQ(t.len, 0);
  EXPECT_TRUE(lntEndOfLine());
  // The failure repeats on each further read as long as the input stays empty.
  EXPECT_EQ(next(0).kind, kTokReadFailed);
}

TEST_F(Lintrp, RestrictedModesPassOverHighCodes) {
  // Modes 10-19 pass over keywords coded 1000 or more unless they lie in 8000-8999.
  gvLineQueue({"textp annok all $rest"});
  // The units digit keeps its meaning here: 10 reads a new line, 11 goes on in it.
  EXPECT_EQ(next(10).kind, 0);      // TEXTPOINT 24384 is out of reach
  EXPECT_EQ(next(11).kind, 8064);   // ANNOKEEP stays
  EXPECT_EQ(next(11).kind, 126);
  EXPECT_EQ(next(11).kind, 0);      // $REST 9997
  gvLineQueue({"annot", "annot"});
  // ANNOT abbreviates ANNOTEXT (16160) alone. With that code passed over nothing is left, so the
  // same word turns into an unknown one.
  EXPECT_EQ(next(0).kind, 16160);
  EXPECT_EQ(next(10).kind, 0);
  // With TEXTBOTH passed over, TEXT abbreviates TEXTPOINT alone... also passed over: no match.
  static const VocWord words[] = {{"TEXTA", 5}, {"TEXTBOTH", 32608}};
  lntSetVocabulary(1, words);
  gvLineQueue({"text", "text"});
  // Both words begin with TEXT, so the full vocabulary answers ambiguous; passing over 32608
  // leaves TEXTA as the only candidate.
  EXPECT_EQ(next(0).kind, -2);
  EXPECT_EQ(next(10).kind, 5);
}

// ZONE is found although ZONES also begins with it, while ZON fits both and is ambiguous. ZEB
// would abbreviate ZEBRA, but the exact word in the second list goes first and gives 11. QUI finds
// nothing because the second list does not take abbreviations.
TEST_F(Lintrp, ExactWordWinsAndSecondListTakesExactWordsOnly) {
  static const VocWord first[] = {{"ZONE", 1}, {"ZONES", 2}, {"ZEBRA", 3}};
  static const VocWord second[] = {{"ZONEX", 10}, {"ZEB", 11}, {"QUIT", 12}};
  lntSetVocabulary(1, first, second);
  struct Case {
    const char* word;
    int32_t code, status;
  } cases[] = {{"ZONE", 1, 0},  {"ZONES", 2, 0}, {"ZON", 0, -2}, {"ZE", 3, 0},
               {"ZEB", 11, 0},  {"ZONEX", 10, 0}, {"QUI", 0, -1}, {"QUIT", 12, 0},
               {"Y", 0, -1},    {"ZONESS", 0, -1}};
  for (const auto& c : cases) {
    // Starting at -9 shows that FNDVOC sets both outputs, also when the lookup fails.
    int32_t code = -9, st = -9;
    FNDVOC(Field::of(c.word), 1, code, st);
    EXPECT_EQ(st, c.status) << c.word;
    EXPECT_EQ(code, c.code) << c.word;
  }
  // The three words of the second list are not counted.
  EXPECT_EQ(NVW(), 3);
}

// The words come in lower case and out of order; the abbreviations still find them in upper case,
// so the caller need not prepare its table.
TEST_F(Lintrp, UnsortedTablesAreSortedOnInstall) {
  static const VocWord words[] = {{"zulu", 1}, {"alpha", 2}, {"mike", 3}};
  lntSetVocabulary(1, words);
  int32_t code = 0, st = 0;
  FNDVOC(Field::of("AL"), 1, code, st);
  EXPECT_EQ(code, 2);
  FNDVOC(Field::of("Z"), 1, code, st);
  EXPECT_EQ(code, 1);
}

// A selection below -1 saves the active number, and -1 brings it back and uses up what was saved.
// END has a code in both vocabularies, 9996 in the first and 3 in the second, which shows which
// one a lookup used.
TEST_F(Lintrp, SecondVocabularyWithSaveAndRestore) {
  static const VocWord proj[] = {{"PROJECTION", 1}, {"UNITS", 2}, {"END", 3}};
  lntSetVocabulary(2, proj);
  EXPECT_EQ(lntActiveVocabulary(), 1);
  EXPECT_EQ(NVW(), 20);
  LNTVOC(-2);  // save 1, select 2
  EXPECT_EQ(lntActiveVocabulary(), 2);
  EXPECT_EQ(NVW(), 3);
  gvLineQueue({"proj end"});
  EXPECT_EQ(next(0).kind, 1);
  EXPECT_EQ(next(1).kind, 3);
  LNTVOC(-1);  // restore 1
  EXPECT_EQ(lntActiveVocabulary(), 1);
  gvLineQueue({"end"});
  EXPECT_EQ(next(0).kind, 9996);
  LNTVOC(-1);  // nothing saved: vocabulary 1
  EXPECT_EQ(lntActiveVocabulary(), 1);
  LNTVOC(0);  // every lookup fails
  EXPECT_EQ(NVW(), 0);
  gvLineQueue({"end 12"});
  EXPECT_EQ(next(0).kind, 0);
  EXPECT_EQ(next(1).kind, 1001);  // numbers still decode
  LNTVOC(2);
  // A plain selection such as LNTVOC(2) saves nothing, so the restore falls back to vocabulary 1
  // and not to an earlier choice.
  LNTVOC(-1);
  EXPECT_EQ(lntActiveVocabulary(), 1);
}

namespace {
// Count the reads through each entry, so the test can tell which one was called.
int32_t gReads1 = 0, gReads2 = 0;
void interpLine(Text line, int32_t& status) {
  ++gReads1;
  Field::set(line, "all");
  status = 0;
}
void interpLine2(Text line, int32_t& status) {
  ++gReads2;
  Field::set(line, "units");
  status = 0;
}
}  // namespace

TEST_F(Lintrp, SecondVocabularyReadsThroughRdline2) {
  static const VocWord proj[] = {{"UNITS", 2}};
  lntSetVocabulary(2, proj);
  CALL_SetBase<kBaseRdline>(&interpLine);
  CALL_SetBase<kBaseRdline2>(&interpLine2);
  // Cleared here because the counters are globals that the fixture does not know about.
  gReads1 = gReads2 = 0;
  EXPECT_EQ(next(0).kind, 126);
  LNTVOC(-2);
  EXPECT_EQ(next(0).kind, 2);
  LNTVOC(-1);
  EXPECT_EQ(gReads1, 1);
  EXPECT_EQ(gReads2, 1);
}

TEST_F(Lintrp, ContinuationLinesJoinWithThePromptSlashAmpersand) {
  PRMSTR(Field::of("Layer: "), 7);
  // The second line has blanks after its backslash and still continues. Its blank before the
  // backslash is kept, but it ends up at the end of the joined line and makes no token.
  gvLineQueue({"one two\\", "three \\  ", "", "four"});
  std::vector<Tok> t = tokensOf();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, "one");
  EXPECT_EQ(t[1].text, "twothree");  // joined where the backslash stood
  EXPECT_EQ(t[2].kind, kTokEndOfLine);  // the empty third line ended the joining
  const auto& prompts = gvPromptsShown();
  // One prompt for each line read: the caller's own for the first, then "/&" for each of the two
  // continuations.
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[0], "Layer: ");
  EXPECT_EQ(prompts[1], "/&");
  EXPECT_EQ(prompts[2], "/&");
  EXPECT_EQ(next(0).text, "four");
}

TEST_F(Lintrp, ContinuationStopsAt1024Characters) {
  std::string a(1000, 'a');
  std::string b(100, 'b');
  // 1000 a's leave room for 24 of the 100 b's. The second line ends in a backslash too, so only
  // the full buffer keeps "c" from being read.
  gvLineQueue({a + "\\", b + "\\", "c"});
  // The field is twice the line limit, so the cut at 1024 comes from the line and not from the
  // field.
  std::vector<char> buf(2048);
  int32_t kind = 0, len = 0, iv = 0;
  double dv = 0;
  LINTRP(0, kind, Text(buf.data(), buf.size()), len, iv, dv);
  EXPECT_EQ(len, 1024);  // the b's go where the backslash stood, up to 1024 in all
  std::string got(buf.data(), static_cast<std::size_t>(len));
  EXPECT_EQ(got, std::string(1000, 'a') + std::string(24, 'b'));
  EXPECT_EQ(gvPromptsShown().size(), 2u);  // the full buffer asks for no third line
}

TEST_F(Lintrp, ReadFailureInsideAContinuation) {
  gvLineQueue({"abc\\"});
  // The part already read is not delivered: a continued line without its next line fails as a
  // whole.
  EXPECT_EQ(next(0).kind, kTokReadFailed);
}

namespace {
// Answers still to be given by dlgReader, taken from the front.
std::vector<std::string> gDlgLines;
// Never reports a failure; once the answers run out it returns END on every call.
void dlgReader(Text line, int32_t& status) {
  if (gDlgLines.empty()) {
    Field::set(line, "END");
  } else {
    Field::set(line, gDlgLines.front());
    gDlgLines.erase(gDlgLines.begin());
  }
  status = 0;
}
}  // namespace

// The hook takes the place of both base entries, whichever vocabulary is active, and LINRST reads
// through it too. The queued "terminal" line stays untouched until nullptr gives the base entries
// back, and the last check then receives it.
TEST_F(Lintrp, ReaderHookReplacesBothEntries) {
  static const VocWord proj[] = {{"END", 3}};
  lntSetVocabulary(2, proj);
  gvLineQueue({"terminal"});
  gDlgLines = {"all", "end"};
  lntSetLineReader(&dlgReader);
  EXPECT_EQ(next(0).kind, 126);
  LNTVOC(-2);
  EXPECT_EQ(next(0).kind, 3);
  EXPECT_EQ(next(0).kind, 3);  // the reader's end text
  LNTVOC(-1);
  Chars<32> rest;
  int32_t len = 0, st = 0;
  gDlgLines = {"free text answer"};
  LINRST(0, rest, len, st);
  EXPECT_EQ(rest.str(), "free text answer");
  lntSetLineReader(nullptr);
  EXPECT_EQ(next(0).text, "terminal");
}

TEST_F(Lintrp, TwinTokeniserOverAGivenLine) {
  // The leading blanks count and the trailing ones do not, which makes 50.
  EXPECT_EQ(DINLIN(Field::of("  all 'it''s' 12, 2147483647 -2147483648 'unclosed  ")), 50);
  struct {
    int32_t kind;
    const char* text;
    // The largest integer gives 0 here, while LINTRP returns it as it stands; the smallest decodes
    // in both. An open quote is kind 1000 without its last character, where LINTRP gives kind 0.
    // The end of the line is listed twice to show that it repeats.
    int32_t ival;
  } want[] = {{126, "all", 0},          {1000, "it's", 0},           {1001, "12", 12},
              {1001, "2147483647", 0},  {1001, "-2147483648", INT32_MIN},
              {1000, "unclose", 0},     {9999, "", 0},               {9999, "", 0}};
  for (const auto& w : want) {
    Chars<32> f;
    // The integer starts at -1, so a token that left it alone would fail against the expected 0.
    int32_t kind = 0, len = 0, iv = -1;
    double dv = 0;
    DINTRP(kind, f, len, iv, dv);
    EXPECT_EQ(kind, w.kind) << w.text;
    EXPECT_EQ(f.str(), w.text);
    EXPECT_EQ(iv, w.ival) << w.text;
  }
  DINLIN(Field::of("a rest of it"));
  Chars<32> f;
  int32_t kind = 0, len = 0, iv = 0, st = 0;
  double dv = 0;
  DINTRP(kind, f, len, iv, dv);
  // The blank after "a" was consumed with that token, so the rest starts at "rest".
  DINRST(f, len, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(f.str(), "rest of it");
  EXPECT_EQ(len, 10);
  DINRST(f, len, st);
  EXPECT_EQ(st, 1);
  // Restricted modes do not exist here: the full vocabulary is used.
  DINLIN(Field::of("textp"));
  DINTRP(kind, f, len, iv, dv);
  EXPECT_EQ(kind, 24384);
}

namespace {
// Binary mode keeps the line ends exactly as given, which the test with \r\n needs. The caller
// removes the file.
std::string writeFile(const std::string& name, const std::string& body) {
  std::string path = std::string(GAV_BINARY_DIR) + "/" + name;
  std::ofstream(path, std::ios::binary) << body;
  return path;
}
}  // namespace

TEST_F(Lintrp, CommandFileFeedsLinesThenEndOnceThenFails) {
  // The first line ends in \r\n and must still match ALL, so the carriage return may not become
  // part of the word.
  std::string path = writeFile("lintrp_cmd.txt", "all\r\n12 x\n");
  MessageCapture cap;
  int32_t st = -1;
  LNTOPN(Field::of(path), st);
  ASSERT_EQ(st, 0);
  int32_t open = 0;
  Chars<128> name;
  LNTINQ(open, name);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(name.str(), path);
  // Queued while the channel is open and left alone by all reads from the file; it is delivered
  // after LNTCLS.
  gvLineQueue({"terminal"});
  EXPECT_EQ(next(0).kind, 126);
  // The x behind 12 is dropped because the next call reads a new line.
  EXPECT_EQ(next(0).kind, 1001);
  EXPECT_EQ(next(0).kind, 9996);  // END at the end of the file, with its message
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].first, Severity::Nonfatal);
  EXPECT_EQ(cap.lines()[0].second,
            "Unexpected End-Of-File Encountered while reading INPUT file.");
  EXPECT_EQ(next(0).kind, kTokReadFailed);  // not END for ever
  LNTCLS();
  LNTINQ(open, name);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(name.str(), "");
  EXPECT_EQ(next(0).text, "terminal");
  std::remove(path.c_str());
}

TEST_F(Lintrp, CommandFileThatCannotBeOpened) {
  MessageCapture cap;
  // Both status and open start with the opposite of the expected answer, so an output left unset
  // fails the test.
  int32_t st = 0;
  LNTOPN(Field::of("/nonexistent/dir/cmd.txt"), st);
  EXPECT_NE(st, 0);
  EXPECT_TRUE(cap.has("Unable to open command file."));
  int32_t open = 1;
  Chars<16> name;
  LNTINQ(open, name);
  EXPECT_EQ(open, 0);
}

// The file still holds "end" when the channel goes off, yet the next reads bring 12 and 13 from
// the terminal: LINTRP looks at the open flag, and an unfinished file does not draw it back.
TEST_F(Lintrp, ChannelSwitchedOffReadsTheTerminal) {
  std::string path = writeFile("lintrp_cmd2.txt", "all\nend\n");
  int32_t st = 0;
  LNTOPN(Field::of(path), st);
  ASSERT_EQ(st, 0);
  gvLineQueue({"12", "13"});
  EXPECT_EQ(next(0).kind, 126);
  LNTOFF();
  EXPECT_EQ(next(0).ival, 12);
  LNTFGT();
  EXPECT_EQ(next(0).ival, 13);
  std::remove(path.c_str());
}

TEST_F(Lintrp, RestOfLine) {
  gvLineQueue({"  first  the rest, of it  ", "second line", "   ", "  third"});
  Chars<64> f;
  int32_t len = 0, st = 0;
  EXPECT_EQ(next(0).text, "first");
  // The rest begins at the token itself, without the blanks before it. Inner blanks and the comma
  // stay as typed, and the trailing blanks are not counted, so the length is 22.
  LINRST(2, f, len, st);  // from the start of the last token
  EXPECT_EQ(st, 0);
  EXPECT_EQ(f.str(), "first  the rest, of it");
  EXPECT_EQ(len, 22);
  // The call before used the line up, so modes 1 and 2 both answer 1 and do not read on by
  // themselves.
  LINRST(1, f, len, st);
  EXPECT_EQ(st, 1);
  LINRST(2, f, len, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(next(1).kind, kTokEndOfLine);  // the line was used up

  EXPECT_EQ(next(0).text, "second");
  // The scan position is already past the blank after "second", so the rest has no leading blank.
  LINRST(1, f, len, st);
  EXPECT_EQ(f.str(), "line");
  EXPECT_EQ(len, 4);

  LINRST(0, f, len, st);  // always a new line
  EXPECT_EQ(st, 0);
  // A blank line is a valid answer: status 0 with length 0, unlike status 1 for no rest at all.
  EXPECT_EQ(len, 0);  // all blanks
  EXPECT_FALSE(lntEndOfLine());
  LINRST(1, f, len, st);
  EXPECT_EQ(st, 1);

  // Until the end is reported the used-up line remains current; this call gives it up, so the mode
  // 1 call below reads a new one.
  EXPECT_EQ(next(1).kind, kTokEndOfLine);
  LINRST(1, f, len, st);  // no current line: a new one is read
  EXPECT_EQ(st, 0);
  // A freshly read line is returned from its first column, so its leading blanks stay.
  EXPECT_EQ(f.str(), "  third");
}

TEST_F(Lintrp, RestOfLineAtEndOfInputIsFatal) {
  gvLineQueue({});
  // Ending the command must not end the test process: with this switch the end is thrown and
  // endCode turns it into a code.
  gvSetEndThrows(true);
  MessageCapture cap;
  Chars<16> f;
  int32_t len = 0, st = 0;
  // The end code is 0 although the message itself is fatal.
  EXPECT_EQ(endCode([&] { LINRST(0, f, len, st); }), 0);
  EXPECT_TRUE(cap.has("END OF COMMAND FILE (LINRST)"));
  EXPECT_EQ(cap.lines().back().first, Severity::Fatal);
}

// An open command file feeds LINTRP but not LINRST, so "from file" stays unread. The two terminal
// lines are joined where the backslash stood, and the blank before it is kept.
TEST_F(Lintrp, RestOfLineReadsRdlineNotTheChannel) {
  std::string path = writeFile("lintrp_cmd3.txt", "from file\n");
  int32_t st = 0;
  LNTOPN(Field::of(path), st);
  gvLineQueue({"from terminal \\", "joined"});
  Chars<64> f;
  int32_t len = 0;
  LINRST(0, f, len, st);
  EXPECT_EQ(f.str(), "from terminal joined");
  LNTCLS();
  std::remove(path.c_str());
}

// [function] calls through the evaluator: name lookup, argument lists by mode, the results of
// the functions the dispatcher computes, the option-driven functions, the user files, and the
// failure messages with their usage lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/osclock.h"
#include "platform/gvbase/watch.h"
#include "tests/support/gavtest.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/callset.h"
#include "zml/zml/dispatch.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/runctl.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"

namespace {
std::string var(const char* name) { return zmlVar(name); }
// Gives the file's bytes unchanged, line ends included, so a test can compare exact contents. A
// file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
class Functions : public ::testing::Test {
 protected:
  void SetUp() override {
    zmlTestStart();
    ZMLINI();
    // The process number in the directory name keeps test processes that run at the same time out
    // of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("zmlfn_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  // The watch file, the clock and the queued lines outlive a test, so they are reset here. The
  // watch closes first because its file lies in the directory removed at the end.
  void TearDown() override {
    gvWatchClose();
    gvClockReal();
    gvLinesReset();
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};
struct Case {
  const char* line;
  const char* result;
};
// Each case gets its own capture, so the text printed on a mismatch belongs to that expression
// alone. The comparison is exact, quotes and blanks included.
void expectResults(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(c.line);
    EXPECT_EQ(e.status, 0) << c.line << "\n" << cap.text();
    EXPECT_EQ(e.line, c.result) << c.line << "\n" << cap.text();
  }
}
struct Failure {
  const char* line;
  const char* message;  // empty: no message at all
  const char* usage;    // the usage line's start, or null when no usage line follows
};
// A failed call must give status 2 and an empty line. When a message is expected but no usage
// line, exactly one message line may appear, so a stray usage line fails the case; an empty
// message demands complete silence.
void expectFailures(std::initializer_list<Failure> cases) {
  for (const auto& c : cases) {
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(c.line);
    EXPECT_EQ(e.status, 2) << c.line;
    EXPECT_EQ(e.line, "") << c.line;
    if (*c.message) {
      EXPECT_TRUE(cap.has(c.message)) << c.line << "\n" << cap.text();
    } else {
      EXPECT_TRUE(cap.lines().empty()) << c.line << "\n" << cap.text();
    }
    if (c.usage) {
      EXPECT_TRUE(cap.has(c.usage)) << c.line << "\n" << cap.text();
    } else if (*c.message) {
      EXPECT_EQ(cap.lines().size(), 1u) << c.line << "\n" << cap.text();
    }
  }
}
}  // namespace

TEST_F(Functions, ResultsOfTheDispatcher) {
  setenv("GAV_FN_ENV", "from env", 1);
  // Results holding blanks come back quoted, and many empty ones as ' ', so that they stay one
  // argument of an enclosing call. Positions count from 1, and a SUBSTR length of 0 means the rest
  // of the text. KEYWORD gives -1 for ab, which begins both abc and abd, but 1 for abc, since an
  // exact match wins over abcd. A comma is plain text to LENGTH, which gives 3 for a,b, but
  // separates arguments for EXTRACT. VALUE falls back to the environment, while VARIABLE does not
  // count an environment name as a variable.
  expectResults({
      {"[substr abc 4]", "' '"},
      {"[substr abc 3]", "c"},
      {"[substr abc 2 0]", "bc"},
      {"[substr 'a b c' 2 2]", "' b'"},
      {"[length 'a b']", "3"},
      {"[length don't]", "5"},
      {"[length]", "0"},
      {"[length '   ']", "0"},
      {"[index abc '']", "0"},
      {"[index abcabc ca]", "3"},
      {"[search abc xyc]", "3"},
      {"[verify '' abc]", "0"},
      {"[verify abcd abc]", "4"},
      {"[before abc x]", "abc"},
      {"[before abc c]", "ab"},
      {"[after abc x]", "' '"},
      {"[after 'a b c' a]", "' b c'"},
      {"[null '  ']", ".TRUE."},
      {"[null x]", ".FALSE."},
      {"[translate abc]", "ABC"},
      {"[translate abcab xy ab]", "xycxy"},
      {"[quote a b]", "'a b'"},
      {"[unquote 'it''s']", "it's"},
      {"[subst 'a.b.c' . /]", "a/b/c"},
      {"[subst abcabc b]", "acac"},
      {"[keyword ab abc abd]", "-1"},
      {"[keyword abc abc abcd]", "1"},
      {"[keyword ABD abc abd]", "2"},
      {"[keyword x abc]", "0"},
      {"[extract 2 a, b]", "b"},
      {"[extract 3 a b]", "' '"},
      {"[extract 1 'x y' z]", "'x y'"},
      {"[value nosuchvariable]", " "},
      {"[variable nosuchvariable]", ".FALSE."},
      {"[value GAV_FN_ENV]", "from env"},
      {"[variable GAV_FN_ENV]", ".FALSE."},
      {"[format '%1% of %2%' 3000000000 2.5]", "'3000000000 of 2.5'"},
      {"[format %1%-%2% 7 x]", "7-x"},
      {"[okdistance 12m]", ".TRUE."},
      {"[okangle abc]", ".FALSE."},
      {"[cvtdistance 2km]", "2000"},
      {"[upcase [quote a b]]", "'A B'"},
      {"x[upcase y]z", "xYz"},
      {"[upc abc]", "ABC"},
      {"[length a,b]", "3"},
      {"[extract 2 a,b]", "b"},
      {"[iacopen]", "106"},
      {"[iacclose]", "100"},
      {"[iacdisconnect x]", "100"},
      {"[formatdate 19970806]", "1997-08-06"},
      {"[formatdate 19970806 usa]", "08/06/1997"},
      {"[filelist ' ' out -coverage]", " "},
      {"[listfile ' ' -file]", "' '"},
      {"[entryname ' ']", "' '"},
      {"[calc 2 + 3]", "5"},
      {"[token a b c -count]", "3"},
      {"[quoteexists 'a']", ".TRUE."},
  });
  // The environment belongs to the whole process, so the name is removed before other tests run.
  unsetenv("GAV_FN_ENV");
  // A result that is only blanks is one value of the enclosing call.
  expectResults({{"[length [value nosuchvariable]]", "0"}, {"[extract 1 [value nosuchvariable] b]", " "}});
  symset(Field::of(".v"), Field::of("set"));
  expectResults({{"[value .v]", "set"}, {"[variable .v]", ".TRUE."}});
  // The call itself expands to a single blank; the outcome is left in the variable named as the
  // last argument, here 100.
  EXPECT_EQ(zmlExpand("[iacconnect nosuchaddressfile .st]").line, " ");
  EXPECT_EQ(var(".st"), "100");
  EXPECT_EQ(zmlExpand("[iacrequest a b c .rq]").line, " ");
  EXPECT_EQ(var(".rq"), "100");
}

TEST_F(Functions, FailuresAndUsage) {
  // An ambiguous or unknown name has no usage line, since no one function was chosen. SUBSTR
  // refuses position 0 because positions start at 1, and TRIM and GETCHAR refuse a two-character
  // text where they take a single character. DIGNUM fails without a message.
  expectFailures({
      {"[get x]", "ZML ERROR - Invalid function name -- get -- ambiguous", nullptr},
      {"[nosuch x]", "ZML ERROR - Invalid function name -- nosuch -- not found", nullptr},
      {"[upcase a b]", "ZML ERROR - Invalid number of arguments, function UPCASE", "[UPCASE"},
      {"[substr abc 0]", "ZML ERROR - Argument  >> 0 <<  invalid, function SUBSTR", "[SUBSTR"},
      {"[substr abc 1 x]", "ZML ERROR - Argument  >> x <<  invalid, function SUBSTR", "[SUBSTR"},
      {"[extract x a]", "ZML ERROR - Argument  >> x <<  invalid, function EXTRACT", "[EXTRACT"},
      {"[cvtdistance abc]", "ZML ERROR - Argument  >> abc <<  invalid, function CVTDISTANCE", "[CVTDISTANCE"},
      {"[dignum]", "", nullptr},
      {"[show nosuch]", "ZML ERROR - Argument 1 >> nosuch << invalid, function SHOW", nullptr},
      {"[lock x]", "ZML ERROR - Error evaluating function LOCK", "[LOCK"},
      {"[getcover]", "ZML ERROR - Terminal type has not been set with the &TERMINAL directive", nullptr},
      {"[round 1e20]", "ZML ERROR - Numeric overflow occurred during evaluation of function ROUND", nullptr},
      {"[date -xyz]", "ZML ERROR - Argument  >> -xyz <<  invalid, function DATE", "[DATE"},
      {"[date a b]", "ZML ERROR - Invalid number of arguments, function DATE", "[DATE"},
      {"[trim abc -left xy]", "ZML ERROR - Argument  >> xy <<  invalid, function TRIM", "[TRIM"},
      {"[radang abc]", "ZML ERROR - Argument  >> abc <<  invalid, function RADANG", "[RADANG"},
      {"[getchar 'Key' ab]", "ZML ERROR - Argument  >> ab <<  invalid, function GETCHAR", "[GETCHAR"},
  });
  // The whole line goes, not only the failing call.
  EXPECT_EQ(zmlExpand("a [upcase x] [nosuch] b").line, "");
  // The command's own SHOW answer is returned as it stands.
  EXPECT_EQ(zmlExpand("[show pizza]").line, "'double cheese', with olives, mushrooms, and tomatoes");
}

TEST_F(Functions, TrimRadangDelete) {
  std::string gone = path("gone.txt");
  { std::ofstream(gone) << "x\n"; }
  // The angles run counterclockwise from east: 0.785 is 45 degrees and so N45E. For 3.927, 225
  // degrees, -bearing gives S45W while -nbearing states the same line from the north as N45E. An
  // angle of pi points west, 270 degrees clockwise from north, and a full negative turn folds to
  // 0.
  expectResults({
      {"[trim '**abc**' -both *]", "abc"},
      {"[trim '****' -left *]", "' '"},
      {"[trim '' -right]", "' '"},
      {"[trim '  abc  ' ' ']", "'abc  '"},
      {"[trim '  abc  ']", "abc"},
      {"[trim xxaxx -right x]", "xxa"},
      {"[radang 0.7853981634 -dms -bearing]", "N45-00-00E"},
      {"[radang 3.9269908170 -dms -nbearing]", "N45-00-00E"},
      {"[radang 3.9269908170 -dms -bearing]", "S45-00-00W"},
      {"[radang 0 -dms]", "0-00-00"},
      {"[radang 3.1415926536 -dms -azimuth]", "N270-00-00"},
      {"[radang 1.5707963268 -gcc]", "100g00c00cc"},
      {"[radang -6.2831853071795 -dms]", "0-00-00"},
      {"[radang 0]", "0"},
      {"[radang 0 -dms -sazimuth]", "S270-00-00"},
      {"[delete nosuchfile_zmlfn]", "100"},
      {"[delete nosuchfile_zmlfn -tablo]", "100"},
  });
  // The joined text is a temporary that lives until the end of this whole statement, so the
  // pointer kept in the case stays valid during the call. Storing the case in a variable first
  // would leave it dangling.
  expectResults({{("[delete " + gone + "]").c_str(), "0"}});
  EXPECT_FALSE(std::filesystem::exists(gone));
  // The directory exists but is no workspace, so the delete answers 100 and has to leave it in
  // place.
  expectResults({{("[delete " + dir_.string() + " -workspace]").c_str(), "100"}});
  EXPECT_TRUE(std::filesystem::exists(dir_));
}

TEST_F(Functions, DateFormats) {
  // A fixed clock makes every format predictable. The last argument is hundredths of a second,
  // seen as the .27 of the -vmstime result. Of the slashed forms with a full year, -tablo drops
  // leading zeros (8/6/1997) and -dfmt keeps them (08/06/1997).
  gvSetDateTime(1997, 8, 6, 14, 5, 33, 27);
  expectResults({
      {"[date]", "97-08-06"},
      {"[date ' ']", "97-08-06"},
      {"[date -default]", "97-08-06"},
      {"[date -full]", "97-08-06.14:05:33.Wed"},
      {"[date -usa]", "08/06/97"},
      {"[date -ufull]", "08/06/97.14:05:33.Wed"},
      {"[date -vfull]", "06 Aug 97 14:05:33 Wednesday"},
      {"[date -day]", "06"},
      {"[date -month]", "August"},
      {"[date -year]", "1997"},
      {"[date -vis]", "06 Aug 97"},
      {"[date -time]", "14.05.33"},
      {"[date -ampm]", "2:05 PM"},
      {"[date -dow]", "Wednesday"},
      {"[date -cal]", "August 06, 1997"},
      {"[date -tag]", "970806"},
      {"[date -ftag]", "970806.140533"},
      {"[date -vmsdate]", "06-AUG-1997"},
      {"[date -vmstime]", "14:05:33.27"},
      {"[date -vmsfull]", "06-AUG-1997:14:05:33.27"},
      {"[date -tablo]", "8/6/1997"},
      {"[date -dfmt]", "08/06/1997"},
  });
  // A quarter past midnight is written 0:15 AM and not 12:15 AM. Two-digit months and days show
  // that -tablo loses nothing but leading zeros.
  gvSetDateTime(1997, 11, 12, 0, 15, 0, 0);
  expectResults({{"[date -tablo]", "11/12/1997"}, {"[date -ampm]", "0:15 AM"}});
  // Half past twelve stays 12:30 PM, so 12 is taken off only from 13 on. Hundredths of 0 are still
  // written with two digits.
  gvSetDateTime(2024, 3, 9, 12, 30, 0, 0);
  expectResults({
      {"[date -year]", "2024"},
      {"[date -cal]", "March 09, 2024"},
      {"[date -vmsdate]", "09-MAR-2024"},
      {"[date -vmsfull]", "09-MAR-2024:12:30:00.00"},
      {"[date -tablo]", "3/9/2024"},
      {"[date -ampm]", "12:30 PM"},
      {"[date -dow]", "Saturday"},
  });
}

TEST_F(Functions, TerminalQuestions) {
  std::string watch = path("answers.wat");
  ASSERT_EQ(gvWatchOpen(watch, false), 0);
  std::string longLine(1500, 'x');
  // One answer is used up by each question in turn, so this list must match the order of the calls
  // below. Empty answers bring out the default: the first RESPONSE has none and gives ' ', the
  // second gives Smith, and Jones then overrides the same default.
  gvLineQueue({"", "", "Jones", "", "secret", "", "y", longLine, "yes"});
  MessageCapture cap;
  expectResults({
      {"[response 'Name']", "' '"},
      {"[response 'Name' Smith]", "Smith"},
      {"[response 'Name' Smith]", "Jones"},
      {"[response 'Name' 'Mr Smith']", "'Mr Smith'"},
      {"[response 'Pass' -noecho]", "secret"},
      {"[getchar 'Go on']", "' '"},
      {"[getchar 'Go on' y]", "y"},
  });
  // The 1500 characters are cut to 1024 with a message, and the remainder is dropped: the QUERY
  // that follows reads "yes", not the rest of this line.
  ZmlExpansion big = zmlExpand("[response 'Long']");
  EXPECT_EQ(big.line, std::string(1024, 'x'));
  EXPECT_TRUE(cap.has("Input truncated to 1024 characters"));
  expectResults({{"[query 'Go']", ".TRUE."}});
  const auto& prompts = gvPromptsShown();
  ASSERT_GE(prompts.size(), 2u);
  // The question is given as Name; the colon and blank are added when it is shown.
  EXPECT_EQ(prompts[0], "Name: ");
  gvWatchClose();
  std::string w = slurp(watch);
  // The -noecho answer is logged as one # for each of its six characters, and its text must not
  // occur anywhere in the watch file. An ordinary answer is logged in full, and an empty one
  // without the inner blanks.
  EXPECT_NE(w.find("|>> ###### <<|"), std::string::npos) << w;
  EXPECT_EQ(w.find("secret"), std::string::npos) << w;
  EXPECT_NE(w.find("|>> Jones <<|"), std::string::npos) << w;
  EXPECT_NE(w.find("|>><<|"), std::string::npos) << w;
  // Messages are on during the question and off again after it.
  MESOFF(2);
  gvLineQueue({"ok"});
  expectResults({{"[response 'Again']", "ok"}});
  // The level itself comes back as 2, not merely some state in which messages are off.
  EXPECT_EQ(VALMES(), 2);
  MESON();
}

TEST_F(Functions, HiddenAnswerOfFiveCharacters) {
  std::string watch = path("five.wat");
  ASSERT_EQ(gvWatchOpen(watch, false), 0);
  gvLineQueue({"abcde"});
  expectResults({{"[response 'Pin' -noecho]", "abcde"}});
  gvWatchClose();
  std::string w = slurp(watch);
  EXPECT_NE(w.find("|>> ##### <<|"), std::string::npos) << w;
  // Six marks in a row would mean a mask of fixed width; with five characters typed there must be
  // exactly five.
  EXPECT_EQ(w.find("######"), std::string::npos) << w;
}

TEST_F(Functions, UserFiles) {
  std::string in = path("in.txt"), out = path("out.txt");
  {
    std::ofstream f(in);
    // The input mixes a CR LF line end, a line longer than one READ can return, and a last line
    // without a line end.
    f << "one\r\ntwo words\n" << std::string(1500, 'z') << "\nlast";
  }
  auto run = [&](const std::string& l) { return zmlExpand(l).line; };
  // OPEN expands to the unit number, or to 0 when it fails, and puts the reason in the status
  // variable: 101 for a missing file, and 103 below for writing to a file that is open for
  // reading.
  EXPECT_EQ(run("[open " + path("missing.txt") + " .s -read]"), "0");
  EXPECT_EQ(var(".s"), "101");
  EXPECT_EQ(run("[open " + in + " .s -read]"), "1");
  EXPECT_EQ(var(".s"), "0");
  EXPECT_EQ(run("[open " + in + " .s -read]"), "2");  // two readers of one file
  EXPECT_EQ(run("[open " + in + " .s -write]"), "0");
  EXPECT_EQ(var(".s"), "103");
  // The carriage return before the line feed is not part of the line read.
  EXPECT_EQ(run("[read 1 .r]"), "one");
  EXPECT_EQ(var(".r"), "0");
  EXPECT_EQ(run("[read 1 .r]"), "'two words'");
  // A long line comes in pieces: 1024 characters with status 104, then the remaining 476 from the
  // next READ. Nothing is lost, unlike a long terminal answer.
  EXPECT_EQ(run("[read 1 .r]"), std::string(1024, 'z'));
  EXPECT_EQ(var(".r"), "104");
  EXPECT_EQ(run("[read 1 .r]"), std::string(476, 'z'));
  // The unterminated last line reads like the others; only the READ after it reports the end with
  // 102.
  EXPECT_EQ(run("[read 1 .r]"), "last");
  EXPECT_EQ(run("[read 1 .r]"), "' '");
  EXPECT_EQ(var(".r"), "102");
  EXPECT_EQ(run("[read 9 .r]"), "' '");
  EXPECT_EQ(var(".r"), "100");
  // Units 1 and 2 are held by the two readers, so the writer gets 3. Writing to unit 1 gives 100,
  // because it was opened for reading.
  EXPECT_EQ(run("[open " + out + " .w -write]"), "3");
  EXPECT_EQ(run("[write 3 'a line']"), "0");
  EXPECT_EQ(run("[write 1 x]"), "100");
  EXPECT_EQ(run("[close 3]"), "0");
  EXPECT_EQ(run("[close 3]"), "102");
  EXPECT_EQ(run("[close 21]"), "101");
  // The closed unit 3 is given out again, and -append keeps the line already written, as the final
  // comparison shows.
  EXPECT_EQ(run("[open " + out + " .w -append]"), "3");
  EXPECT_EQ(run("[write 3 again]"), "0");
  // The option may be shortened to -al. It closes the readers still open as well as the writer, so
  // the output file is complete before it is read back.
  EXPECT_EQ(run("[close -al]"), "0");
  EXPECT_EQ(slurp(out), "a line\nagain\n");
  expectFailures({
      {"[open x .s -sideways]", "ZML ERROR - Argument  >> -sideways <<  invalid, function OPEN", "[OPEN"},
      {"[open x .s]", "ZML ERROR - Invalid number of arguments, function OPEN", "[OPEN"},
      {"[close x]", "ZML ERROR - Argument  >> x <<  invalid, function CLOSE", "[CLOSE"},
      {"[read x .r]", "ZML ERROR - Argument  >> x <<  invalid, function READ", "[READ"},
  });
}

TEST_F(Functions, ReservedNamesAsVariables) {
  // A parked string's symbol can never name the variable that receives a status.
  std::vector<std::string> args = {"1", "$$$00001"};
  std::string result;
  int32_t status = 0;
  // Here the functions are called by code, without an expression around them. The dispatcher
  // reports the reserved name as status -4, while the C entry below turns the same refusal into 99
  // and a message.
  EXPECT_FALSE(fundsp(25, args, result, status));
  EXPECT_EQ(status, -4);
  const char* argv[] = {"x", "$$$00002", "-read"};
  char out[kFunResultSize];
  int32_t len = kFunResultSize;
  MessageCapture cap;
  EXPECT_EQ(evlhlpC(24, 3, argv, out, len), 99);
  EXPECT_TRUE(cap.has("ZML ERROR - Invalid variable name:  $$$00002")) << cap.text();
}

TEST(ListBuffer, EntriesAndCallBacks) {
  zmlTestStart();
  ZMLREG();
  char t[300];
  std::fill(t, t + 300, 'q');
  LSTPUT(Field::of("a"), 1, 1);
  LSTPUT(Field::of("b"), 2, 1);
  Chars<10> f;
  // Only two entries exist, so entry 3 reads as blanks, which fill the whole field.
  LSTGET(f, 3, 10);
  EXPECT_EQ(std::string(f.data(), 10), std::string(10, ' '));
  // An entry keeps 256 characters: of the 300 put, the last 44 come back blank. The put replaces
  // entry 1 and does not add a new one.
  LSTPUT(CText(t, 300), 1, 300);
  Chars<300> big;
  LSTGET(big, 1, 300);
  EXPECT_EQ(std::string(big.data(), 300), std::string(256, 'q') + std::string(44, ' '));
  // A short text over a long one must blank the rest of the entry; otherwise old q characters
  // would show after the tenth place.
  LSTPUT(Field::of("0123456789"), 1, 10);
  Chars<256> e;
  LSTGET(e, 1, 256);
  EXPECT_EQ(std::string(e.data(), 256), "0123456789" + std::string(246, ' '));
  LSTCLR();
  LSTPUT(Field::of("five"), 5, 4);
  EXPECT_EQ(LSTCNT(), 5);
  Chars<8> blank;
  LSTGET(blank, 2, 8);
  EXPECT_EQ(blank.str(), "");  // the entries added below 5 are blank
  LSTCLR();
  for (const char* s : {"x", "y", "z"}) LSTPUT(Field::of(s), LSTCNT() + 1, 1);
  // With three entries, position 4 has nothing to insert before, and the list stays as it is.
  // Inserting at 1 moves the others up, so z becomes entry 4.
  LSTINS(Field::of("w"), 4, 1);
  EXPECT_EQ(LSTCNT(), 3);
  LSTINS(Field::of("w"), 1, 1);
  EXPECT_EQ(LSTCNT(), 4);
  // Room for the 10 characters asked for and the terminating null. The C form also drops the
  // trailing blanks, so the entry compares equal to "w".
  char c[11];
  auto getC = CALL_GetBase<kBaseListGet>();
  ASSERT_NE(getC, nullptr);
  getC(c, 1, 10);
  EXPECT_STREQ(c, "w");
  getC(c, 4, 10);
  EXPECT_STREQ(c, "z");
  LSTCLR();
  LSTPUT(Field::of("only"), 1, 4);
  LSTDEL(1);
  EXPECT_EQ(LSTCNT(), 0);
  LSTPUT(Field::of("ABC"), 1, 3);
  getC(c, 1, 10);
  EXPECT_STREQ(c, "ABC");
  CALL_GetBase<kBaseListClear>()();
  EXPECT_EQ(LSTCNT(), 0);
  int32_t count = 2;
  LSTDRV(count);
  EXPECT_EQ(count, 2);
  int32_t secs = 0;
  MessageCapture cap;
  // A blank prompt pauses without a message line; a prompt with text is shown. Both answer 1, and
  // with secs at 0 the test does not wait.
  EXPECT_EQ(CALL_GetBase<kBasePause>()(Field::of(" "), secs), 1);
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(CALL_GetBase<kBasePause>()(Field::of("Waiting"), secs), 1);
  EXPECT_TRUE(cap.has("Waiting"));
}

TEST(FunctionNames, CodesAndNames) {
  zmlTestStart();
  struct Row {
    const char* name;
    int32_t code;
  };
  // A shortened name is enough when it fits one function: EXI gives 21. GET fits several and gives
  // -1, an unknown name gives 0, and case does not matter.
  for (Row r : {Row{"EXI", 21}, Row{"GET", -1}, Row{"XYZ", 0}, Row{"iacdisconnec", 82}, Row{"log", 94}})
    EXPECT_EQ(funndxC(r.name), r.code) << r.name;
  char name[13];
  // Codes 0 and 101 lie outside the table and give an empty name instead of an error. The buffer
  // holds 12 characters and the null; the field form below has no null and is filled with blanks.
  funnamC(0, name);
  EXPECT_STREQ(name, "");
  funnamC(101, name);
  EXPECT_STREQ(name, "");
  funnamC(21, name);
  EXPECT_STREQ(name, "EXISTS");
  Chars<12> f;
  FUNNAM(101, f);
  EXPECT_EQ(std::string(f.data(), 12), std::string(12, ' '));
}

// Block control, variable and message directives and usage texts, run through the statement
// pipeline from typed lines and from ZML files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "tests/support/gavtest.h"
#include "zml/zml/directives.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"

namespace {
// Begins a fresh session for one scenario: test set-up, then ZMLINI, then the typed lines in the
// queue. A test may call it several times. The closing "end" line stops zmlDeliverUntilEnd and
// does not appear in the lines it returns.
void start(std::vector<std::string> lines) {
  zmlTestStart();
  ZMLINI();
  gvLineQueue(std::move(lines));
}
std::string var(const char* name) { return zmlVar(name); }
std::vector<std::string> texts(const MessageCapture& cap) {
  std::vector<std::string> t;
  // Each captured entry is a pair, and its second member is the message text.
  for (auto& l : cap.lines()) t.push_back(l.second);
  return t;
}
using Lines = std::vector<std::string>;
}  // namespace

TEST(BlockDirectives, LinesOfStatements) {
  // The statements of one line run in order, so %n% is already 5 when &type and &if are reached,
  // and the condition reads 5 = 5. The delivered text keeps the blank that follows &then.
  start({"&sv n = 2 + 3; &type %n%; &if %n% = 5 &then ROADS ARCS", "end"});
  MessageCapture cap;
  EXPECT_EQ(zmlDeliverUntilEnd(20), (Lines{" ROADS ARCS"}));
  EXPECT_EQ(var("n"), "5");
  EXPECT_TRUE(cap.has("5"));
  // A block kind of 0 means that no block is left open once the line is used up.
  EXPECT_EQ(zmlcmn().ints.blockKind, 0);

  start({"&if 1 = 2 &then RIVERS; &else ROADS", "end"});
  EXPECT_EQ(zmlDeliverUntilEnd(20), (Lines{" ROADS"}));
  // The true branch runs, &else ROADS is skipped, and TICS, which lies outside the construct,
  // still runs.
  start({"&if 2 = 2 &then RIVERS; &else ROADS; TICS", "end"});
  EXPECT_EQ(zmlDeliverUntilEnd(20), (Lines{" RIVERS", " TICS"}));
  EXPECT_EQ(zmlcmn().ints.blockKind, 0);

  // The value 5 is matched against each item of the list 4,5, so ROADS runs and the &otherwise
  // branch does not. The 7 of the next case matches neither item and falls to &otherwise.
  start({"&sv n 5", "&select %n%; &when 4,5; ROADS; &otherwise; RIVERS; &end", "end"});
  EXPECT_EQ(zmlDeliverUntilEnd(20), (Lines{" ROADS"}));
  start({"&select 7; &when 4,5; ROADS; &otherwise; RIVERS; &end", "end"});
  EXPECT_EQ(zmlDeliverUntilEnd(20), (Lines{" RIVERS"}));
  EXPECT_EQ(zmlcmn().ints.blockKind, 0);
}

TEST(BlockDirectives, RefusedAtTheTerminalAndErrors) {
  // The first &if stands alone on a typed line and is refused, while the later one is accepted
  // because "; C" makes its line a list of statements. The 129 characters after &select are one
  // more than the length that InZmlFiles shows to work.
  start({"&if 1 = 1 &then ROADS", "&goto x", "A; &else B", "&select 1; &when 1; A; B; &end",
         "&if 1 + 1 &then X; C", "&select " + std::string(129, 'x') + "; Y", "end"});
  MessageCapture cap;
  Lines got = zmlDeliverUntilEnd(20);
  EXPECT_TRUE(cap.has("ZML ERROR - &IF is valid in ZML files or between line delimiters only"));
  EXPECT_TRUE(cap.has("ZML ERROR - &GOTO is valid in ZML files only"));
  EXPECT_TRUE(cap.has("&ELSE directive must follow &IF statement block"));
  EXPECT_TRUE(cap.has("Statement position invalid in &SELECT block"));
  EXPECT_TRUE(cap.has("Invalid expression on &IF directive"));
  EXPECT_TRUE(cap.has("Select expression too long"));
  EXPECT_EQ(zmlcmn().ints.blockKind, 0);
  // A after "A; &else B"; A and B of the &SELECT (B after the error closed it); C; Y.
  EXPECT_EQ(got, (Lines{"A", " A", " B", " C", " Y"}));
}

TEST(BlockDirectives, InZmlFiles) {
  TempDir d;
  std::string f = d.file("blocks.zml");
  // Delivered lines keep their indentation, hence the two blanks before ELSE1 and LONG in the
  // expected result. The &select value of 128 characters must equal its &when value in full, which
  // exercises the longest accepted expression.
  writeLines(f, {"&if .FALSE. &then", "  &do", "    &if 1 = 1 &then INNER", "    &select x", "      &when x",
                 "        SKIPPED", "    &end", "  &end", "&else", "  ELSE1", "&if .FALSE. &then &if .TRUE. &then A",
                 "&else B", "AFTER", "&select " + std::string(128, 's'), "&when " + std::string(128, 's'),
                 "  LONG", "&end", "&if .TRUE. &then &type yes", "LAST", "&end", "NOT REACHED"});
  // The file is run on top of the terminal, so this "end" is read only after the file has finished
  // and delivery has returned to the typed lines.
  start({"end"});
  int32_t st = 0;
  srcRunFile(Field::of(f), st);
  ASSERT_EQ(st, 0);
  MessageCapture cap;
  // The skipped &DO reaches its &END over the nested constructs; a skipped &IF takes its
  // &ELSE with it and the next line runs. An &END without a block is an error, which ends
  // the file.
  EXPECT_EQ(zmlDeliverUntilEnd(20), (Lines{"  ELSE1", "AFTER", "  LONG", "LAST"})) << cap.text();
  EXPECT_TRUE(cap.has("&END matches an unrecognized directive"));
  EXPECT_TRUE(cap.has("yes"));
  // The skipped "&else B" shows nothing: no message line is the text B.
  for (const auto& line : cap.lines()) EXPECT_NE(line.second, "B");
}

TEST(VariableDirectives, SetVar) {
  // A value that evaluates as an expression is stored as its result, so 1 + 2 gives 3 and 2 > 1
  // gives .TRUE.; other text, such as two words, is stored as typed. The product 1D300 * 1D300
  // would be 1D600, beyond the range of a double.
  start({"&sv x", "&sv y = 1 + 2", "&s z 2 > 1", "&set w word", "&setvar v two words",
         "&sv big 1D300 * 1D300", "&sv q = 'a b'", "&sv 'bad' 1", "&sv", "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(20);
  // Without a value the variable is set to one blank, which differs from being undefined.
  EXPECT_EQ(var("x"), " ");
  EXPECT_EQ(var("y"), "3");
  EXPECT_EQ(var("z"), ".TRUE.");
  EXPECT_EQ(var("w"), "word");
  EXPECT_EQ(var("v"), "two words");
  // The failed conversion leaves the variable unset instead of storing a partial result.
  EXPECT_EQ(var("big"), "<undefined>");
  EXPECT_TRUE(cap.has("Error converting floating point value"));
  // The quotes are part of the stored value.
  EXPECT_EQ(var("q"), "'a b'");
  EXPECT_TRUE(cap.has("Invalid variable name:  'bad'"));
  EXPECT_TRUE(cap.has("&SETVAR <variable> {{:}=} {value}"));
}

TEST(VariableDirectives, TypeEchoMessagesAndLists) {
  // &FILE lower-cases only the name's own component: the directory keeps its case.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("GavZml-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string out = (dir / "vars.lst").string();
  std::string typedOut = (dir / "VARS.LST").string();
  start({"&messages &off &all", "&type 'a b'", "&messages &on", "&echo &on prev", "&echo &off",
         "&messages &popup", "&messages &popup 1 2 3", "&lv &append", "&sv alpha 1", "&sv beta two",
         "&lv &file " + typedOut + " &format '%1%=%2%' alpha beta", "&abbreviations &on", "&pt &on",
         "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(20);
  // The text of &type gets through although &messages &off &all came before it, and its outer
  // quotes are removed.
  EXPECT_TRUE(cap.has("a b"));
  EXPECT_FALSE(cap.has("'a b'"));
  // The variable named on &echo receives the mode that was in force before the change, here &OFF.
  EXPECT_EQ(var("prev"), "&OFF");
  // The last &echo statement was &off, and that state is held as 1, not 0.
  EXPECT_EQ(zmlcmn().ints.echoMode, 1);
  EXPECT_TRUE(cap.has("Terminal type has not been set with the &TERMINAL directive"));
  EXPECT_TRUE(cap.has("Use &file <file name> with &append"));
  EXPECT_TRUE(cap.has("&MESSAGES <&ON | &OFF {&INFO | &ALL} |"));
  // The format is applied once for each variable: %1% is the name in upper case and %2% the value.
  EXPECT_EQ(fileBytes(out), "ALPHA=1\nBETA=two\n") << cap.text();
  std::filesystem::remove_all(dir);
  EXPECT_EQ(zmlcmn().ints.abbreviations, 1);
  EXPECT_EQ(zmlcmn().ints.ptOn, 1);
}

TEST(UsageTexts, UsageAndCommands) {
  start({"&usage &sv", "end"});
  {
    // The capture lives only in this block, so the messages of one run are not counted in the
    // next.
    MessageCapture cap;
    zmlDeliverUntilEnd(20);
    EXPECT_TRUE(cap.has("&SETVAR <variable> {{:}=} {value}"));
  }
  start({"&usage &thread", "&usage &os", "&usage calc", "&usage nosuch", "end"});
  {
    MessageCapture cap;
    zmlDeliverUntilEnd(20);
    int forms = 0;
    // Each of the four usage forms of &THREAD must be a message line of its own, so lines are
    // counted; a single search would pass with one form.
    for (const auto& t : texts(cap))
      if (t.find("&THREAD &") != std::string::npos) ++forms;
    EXPECT_EQ(forms, 4);
    EXPECT_TRUE(cap.has("nosuch does not exist"));
  }
  start({"&commands", "end"});
  {
    MessageCapture cap;
    zmlDeliverUntilEnd(20);
    Lines t = texts(cap);
    auto dir = std::find(t.begin(), t.end(), "Directives:");
    auto fun = std::find(t.begin(), t.end(), "Functions:");
    ASSERT_NE(dir, t.end());
    ASSERT_NE(fun, t.end());
    EXPECT_LT(dir, fun);
    EXPECT_TRUE(cap.has("&SetVar"));
    EXPECT_TRUE(cap.has("CALC"));
  }
}

TEST(NumericCalls, ThroughTheEvaluator) {
  // MOD takes the sign of its first argument: -7 = -2 * 3 - 1, giving -1. ROUND, here abbreviated
  // to ro, takes 2.5 to 3, where rounding to even would give 2. In c, -3 * 2 = -6 is greater than
  // -7. The leading "x;" makes its line a list, as &if requires at the terminal.
  start({"&sv a [calc 2 + 3]", "&sv b [mod -7 3]", "&sv c [calc [round -2.5] * 2 > -7]",
         "&sv d [ro 2.5]", "x; &if [calc %a% = 5] &then YES", "[sqrt -1]", "[mod 1 2 3]", "[exp 1000]",
         "[calc ROADS]", "[nosuch 1]", "end"});
  MessageCapture cap;
  Lines got = zmlDeliverUntilEnd(20);
  EXPECT_EQ(var("a"), "5");
  EXPECT_EQ(var("b"), "-1");
  EXPECT_EQ(var("c"), ".TRUE.");
  EXPECT_EQ(var("d"), "3");
  // Other lines may be delivered besides this one, so the test searches for it and does not
  // compare the whole list.
  EXPECT_NE(std::find(got.begin(), got.end(), " YES"), got.end());
  EXPECT_TRUE(cap.has("Argument  >> -1 <<  invalid, function SQRT"));
  EXPECT_TRUE(cap.has("Invalid number of arguments, function MOD"));
  // e to the power 1000 exceeds the largest double, whose natural logarithm is about 709.8.
  EXPECT_TRUE(cap.has("Numeric overflow occurred during evaluation of function EXP"));
  EXPECT_TRUE(cap.has("Character expressions are not supported"));
  EXPECT_TRUE(cap.has("Invalid function name -- nosuch -- not found"));
}

TEST(SeverityDirective, ActionsOfTheSource) {
  start({"&severity &warning &ignore", "&severity &error &fail", "&severity &error", "&severity &ignore &fail",
         "&severity &error &fail extra", "&severity &warning &routine handler", "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(20);
  // An action is held as a number: 0 for &ignore, -1 for &fail, and a positive string handle for
  // &routine. The malformed and refused statements that follow the first two leave both values as
  // they were.
  EXPECT_EQ(srcrec().i.wrnact, 0);
  EXPECT_EQ(srcrec().i.erract, -1);
  EXPECT_TRUE(cap.has("&SEVERITY <&WARNING | &ERROR> <&IGNORE | &ROUTINE <routine> | &FAIL>"));
  EXPECT_TRUE(cap.has("&ROUTINE option invalid except when executing ZML files"));

  TempDir d;
  std::string f = d.file("sev.zml");
  writeLines(f, {"&severity &warning &routine first", "&severity &warning &routine 'second'", "&sev &e &i", "IN"});
  start({"end"});
  int32_t st = 0;
  srcRunFile(Field::of(f), st);
  ASSERT_EQ(st, 0);
  // Only one line is delivered here, so the file is still the current source and srcrec() gives
  // its record. Running on to "end" first would show the terminal's record instead.
  EXPECT_EQ(zmlDeliver(), "IN");
  int32_t handle = srcrec().i.wrnact;
  ASSERT_GT(handle, 0);
  // The second &routine replaces the first. Its name is stored in upper case with the quotes kept.
  EXPECT_EQ(strtext(handle), "'SECOND'");
  EXPECT_EQ(srcrec().i.erract, 0);
  EXPECT_EQ(zmlDeliverUntilEnd(20), Lines{});
  // Back at the terminal, its own actions again.
  EXPECT_EQ(srcrec().i.erract, -1);
  EXPECT_EQ(srcrec().i.wrnact, 0);
}

TEST(RunDirective, ArgumentsAndReturn) {
  TempDir d;
  std::string f = d.file("layers.zml");
  // Arguments fill the names from left to right, and rest:REST takes all that remain.
  writeLines(f, {"&args first second rest:REST", "&sv .seen %first%", "&sv .two %second%", "&sv .all %rest%",
                 "&if %first% = ROADS &then %first% ARCS", "&return &warning done here", "NOT REACHED"});
  std::string g = d.file("noargs.zml");
  writeLines(g, {"&args x", "&sv .xv %x%", "&args y"});
  std::string w = d.file("replay.wat");
  writeLines(w, {"Enter the 1st layer: |> REPLAYED <|", "a message line"});
  // From the watch file only the text between |> and <| is delivered; the prompt before it and the
  // plain message line are not.
  start({"&run " + f + " ROADS RIVERS wells 'a b'", "&run " + g, "&run nosuch", "&args z", "&rw " + w,
         "&rw", "&rw " + d.file("none.wat"), "end"});
  MessageCapture cap;
  EXPECT_EQ(zmlDeliverUntilEnd(20), (Lines{" ROADS ARCS", "REPLAYED"}));
  EXPECT_TRUE(cap.has("&RUNWATCH <watch_file>"));
  EXPECT_TRUE(cap.has("Unable to run ZML watch file"));
  // Each file has its own scope: the file keeps what it learns in global variables.
  EXPECT_EQ(var(".seen"), "ROADS");
  EXPECT_EQ(var(".two"), "RIVERS");
  // The remainder is stored as one quoted string, so the quotes inside it are doubled: wells 'a b'
  // becomes 'wells ''a b'''.
  EXPECT_EQ(var(".all"), "'wells ''a b'''");
  EXPECT_TRUE(cap.has("done here"));
  // A file run without arguments receives a single blank as its argument text, and the variable
  // holds it quoted.
  EXPECT_EQ(var(".xv"), "' '");
  EXPECT_TRUE(cap.has("&ARGS must be the first directive in an ZML file"));
  EXPECT_TRUE(cap.has("Unable to run file nosuch"));
  EXPECT_TRUE(cap.has("&ARGS is valid in ZML files only"));
  // A depth of 1 shows that each file, including those that failed to run, has left only the
  // terminal on the source stack.
  EXPECT_EQ(srcrec().i.srcdep, 1);
}

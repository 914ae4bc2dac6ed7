// Language and format settings, [SHOW], the workspace, station and reply directives, the file
// conversions and the echo of executed lines, run through the statement pipeline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gvbase/codepage.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/numtext.h"
#include "tests/support/gavtest.h"
#include "zml/encsys/encsys.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/show.h"
#include "zml/zml/sources.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"
#include "zml/zml/threads.h"

namespace fs = std::filesystem;

namespace {
using Lines = std::vector<std::string>;
// Most checks here work on the state left behind by typed lines: start prepares the interpreter
// and queues them, zmlDeliverUntilEnd runs them up to "end" and returns those that were not
// directives, and the test then looks at captured messages, variables and [SHOW] answers. start
// comes before the delivery, and a MessageCapture has to exist before the lines run if their
// messages are to be checked. Some tests call the echo or the conversions directly, and several
// put back process-wide state they changed.
void start(Lines lines) {
  zmlTestStart();
  ZMLINI();
  zmlcmn().prompt.program.set("DXFIMPORT");
  gvLineQueue(std::move(lines));
}
std::string var(const char* name) { return zmlVar(name); }
// Keeps the order and drops the severities, for checks of counts or of a whole sequence, which
// cap.has cannot make.
Lines texts(const MessageCapture& cap) {
  Lines t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  return t;
}
// [SHOW] of the argument: the answer, or "status N".
std::string show(const std::string& arg) {
  std::string a;
  int32_t st = zmlShowValue(arg, a);
  return st == 0 ? a : "status " + std::to_string(st);
}

TEST(Settings, SpecialCharacters) {
  start({"&setchar &ibm", "&type (+SHOW &SETCHAR &FUNCTION+)", "&sc &standard", "&type [show &sc &function]",
         "&setchar &function x X", "&setchar &all << >> <! !> (( )) ^ + / $", "&listchar",
         "&setchar &all [ ] {! !} (! !) ~ ~ ;", "&listchar", "&listchar x", "&setchar &separator 12345678901234567",
         "&setchar", "&setchar &standard", "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(40, false);
  Lines t = texts(cap);
  // The answer joins begin and end string with a comma, so "(+" and "+)" read "(+,+)". The call in
  // the queued line is itself written with these delimiters because &ibm is already in force.
  EXPECT_TRUE(cap.has("(+,+)")) << cap.text();
  EXPECT_TRUE(cap.has("[,]"));
  // "x X" differs only in case, which ZMLGT2 treats as equal.
  EXPECT_TRUE(cap.has("Strings must be different for &FUNCTION option"));
  EXPECT_TRUE(cap.has("Function delimiters    << >>"));
  EXPECT_TRUE(cap.has("Line continuation      +"));
  // The second &ALL lacks its last string: the first six took effect, then the usage.
  EXPECT_TRUE(cap.has("Function delimiters    [ ]"));
  EXPECT_TRUE(cap.has("Command repetition     (! !)"));
  EXPECT_TRUE(cap.has("Line separation        ;"));
  EXPECT_TRUE(cap.has("Variable substitution  $"));
  EXPECT_TRUE(cap.has("Usage: &LISTCHAR"));
  // The three are the second &ALL with nine strings instead of ten, the 17-character separator and
  // the bare &setchar. The "x X" pair is not among them, since it gets its own message instead of
  // the usage.
  EXPECT_EQ(std::count(t.begin(), t.end(), "Usage: &SETCHAR <&FUNCTION <fun_begin_str> <fun_end_str> |"), 3);
  // Index 9 is the class code of &SUBSTITUTION; the closing &setchar &standard replaces the "$"
  // set by the first &ALL.
  EXPECT_EQ(zmlcmn().text.special[9].str(), "%");
}

TEST(Settings, TestModeFormatsCodePageAndTranslation) {
  start({"&test &on", "ROADS ARCS", "&test &on", "&test &off", "&test", "&format 2", "&format x", "&format -1",
         "&date_format DMY2-", "&dfmt MDY4/Q", "&dfmt QQQ", "&dfmt YMD4-Y12", "&codepage  SJIS", "&translate &gav &off",
         "&translate &zml &on extra", "&translate &binddomain Roads " + fs::temp_directory_path().string(),
         "&translate &domain ROADS", "&translate &on", "WELLS", "end"});
  MessageCapture cap;
  // ROADS ARCS is entered while test mode is on and WELLS after &test &off, so WELLS alone is
  // returned.
  EXPECT_EQ(zmlDeliverUntilEnd(40, false), Lines{"WELLS"});
  // Shown as typed in test mode, not delivered.
  EXPECT_TRUE(cap.has("ROADS ARCS"));
  EXPECT_TRUE(cap.has("Usage: &TEST <&OFF | &ON>"));
  // 2 is accepted, x is refused, and -1 is accepted last, so a negative value passes and is the
  // one that stands.
  EXPECT_EQ(VALMES(1), -1);
  EXPECT_TRUE(cap.has("Usage: &FORMAT <number_of_decimal_places>"));
  Chars<6> f;
  MESRDF(f);
  // The first format is the only good one. The three after it draw the three different errors
  // checked below and must leave it in place.
  EXPECT_EQ(f.str(), "DMY2-");
  EXPECT_TRUE(cap.has("Invalid code for Military option"));
  EXPECT_TRUE(cap.has("Invalid Y,M,D order specifier"));
  EXPECT_TRUE(cap.has("Date format too long."));
  Chars<9> page;
  GETCPG(2, page);
  // The two blanks typed before the name are skipped.
  EXPECT_EQ(page.str(), "SJIS");
  // &gav &off arrives as 1, the "off" argument that ADTRAN passes.
  EXPECT_EQ(I18NVAL(1), 1);
  EXPECT_EQ(I18NVAL(3), 2);
  // The domain was typed as Roads and ROADS, yet the path ends in "roads": the name is lower-cased
  // both when bound and when chosen.
  EXPECT_EQ(show("&translate &domain"), (fs::temp_directory_path() / "roads").string());
  EXPECT_EQ(show("&translate &gav"), "&OFF");
  // The answer starts with the number of bound domains, then gives their paths.
  EXPECT_EQ(show("&translate &binddomain"), "1," + (fs::temp_directory_path() / "roads").string());
  // Set directly, without a binding, to see that such a domain shows as a quoted blank.
  I18NSET(2, Field::of("unbound"));
  EXPECT_EQ(show("&translate &domain"), "' '");
  EXPECT_EQ(show("&translate &on"), "status 2");
  EXPECT_TRUE(cap.has("Usage: &TRANSLATE &GAV <&ON | &OFF>"));
  // The date format is a setting of the base library, so the change made above is put back at the
  // end.
  gvResetDateFormat();
}

// A domain's directory is the user's: one that exists keeps its case whole, one that does not
// yet has its own component lower-cased, and the domain's name is joined in lower case.
TEST(Settings, BoundDomainsKeepTheUsersDirectories) {
  TempDir tmp;
  const fs::path ann = tmp.path() / "Ann";
  // Only Locale is created. Later stays missing on purpose, so that both ways of treating the
  // directory name are seen.
  fs::create_directories(ann / "Locale");
  start({"&translate &binddomain Roads " + (ann / "Locale").string(),
         "&translate &binddomain Wells " + (ann / "Later").string(), "&translate &domain ROADS", "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(40, false);
  // Wells was bound last, but &domain ROADS chooses the first binding again.
  EXPECT_EQ(show("&translate &domain"), (ann / "Locale" / "roads").string()) << cap.text();
  // Later becomes "later" because it does not exist, while Ann above it keeps its capital. The
  // count comes first, then the newer binding before the older.
  EXPECT_EQ(show("&translate &binddomain"),
            "2," + (ann / "later" / "wells").string() + "," + (ann / "Locale" / "roads").string());
}

TEST(Settings, TestModeChangesTheFlagOnce) {
  start({"&test &on", "end"});
  zmlDeliverUntilEnd(40, false);
  EXPECT_EQ(zmlcmn().ints.testOn, 1);
  // Cleared by hand because switching test mode on has just raised it; from here the flag shows
  // only what the next two lines do.
  zmlcmn().ints.changed = 0;
  gvLineQueue({"&test &on", "&test &off"});
  MessageCapture cap;
  // The first line asks for the mode already in force and the second really switches, so the mode
  // ends at 0 and the flag at 1.
  zmlDeliver(false);
  EXPECT_EQ(zmlcmn().ints.testOn, 0);
  EXPECT_EQ(zmlcmn().ints.changed, 1);
}

TEST(Show, TheItemsOfTheTable) {
  TempDir d;
  for (const char* sub : {"a", "b", "c"}) fs::create_directories(d.path() / sub);
  std::string a = (d.path() / "a").string(), b = (d.path() / "b").string(), c = (d.path() / "c").string();
  start({"&echo &on", "&zmlpath " + a + " " + b + " " + c, "&gtool " + a + " " + b + " " + c, "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(40, false);
  // A shortened directive name is accepted as the item.
  EXPECT_EQ(show("&ech"), "&ON");
  EXPECT_EQ(show("&echo &on"), "status 2");
  // Three directories are set, so asking for the fifth gives a quoted blank and no failure status.
  EXPECT_EQ(show("&zmlpath 5"), "' '");
  EXPECT_EQ(show("&zmlpath npath"), "3");
  EXPECT_EQ(show("&zmlpath 2"), b);
  EXPECT_EQ(show("&zmlpath"), a + "," + b + "," + c);
  EXPECT_EQ(show("&gtool npath"), "3");  // its two system directories are not shown
  EXPECT_EQ(show("&menupath"), "' '");
  EXPECT_EQ(show("&thread &list &others"), " ");
  EXPECT_EQ(show("&thread &self"), "thread0001");
  EXPECT_EQ(show("&thread &exists thread0001"), ".TRUE.");
  // The thread name is missing here, which is a failure with its own status and not the answer
  // .FALSE.
  EXPECT_EQ(show("&thread &exists"), "status 3");
  EXPECT_EQ(show("&thread"), "1");
  EXPECT_EQ(show("&watch"), "&OFF");
  EXPECT_EQ(show("&severity"), "&IGNORE,&FAIL");
  EXPECT_EQ(show("&data"), ".FALSE.");
  EXPECT_EQ(show("&messages"), "&ON");
  EXPECT_EQ(show("&station"), "' '");
  EXPECT_EQ(show("&terminal"), "' ',' '");
  EXPECT_EQ(show("&test"), "&OFF");
  EXPECT_EQ(show("program"), "DXFIMPORT");
  EXPECT_EQ(show("graphic"), ".FALSE.");
  EXPECT_EQ(show("precision"), "DOUBLE,HIGHEST");
  EXPECT_EQ(show("variables"), "status 2");
  // rfind from position 0 can match only at the start, so this checks the beginning and leaves the
  // rest of the answer open.
  EXPECT_EQ(show("version").rfind("7.1.2,", 0), 0u) << show("version");
  EXPECT_EQ(show("screensize"), "0,0");
  EXPECT_EQ(show("&codepage"), "Native code page: ISO8859_1,Target code page: ISO8859_1");
  EXPECT_EQ(show("portinfo"), "status 1");
  EXPECT_EQ(show("&if"), "status 1");
  // An item the interpreter does not know goes to the command's own SHOW hook.
  EXPECT_EQ(show("pizza"), "'double cheese', with olives, mushrooms, and tomatoes");
  std::string pt = show("&pt all");
  // Only the form is checked, not the values: no blanks, and at least three commas, which means
  // four fields or more.
  EXPECT_EQ(pt.find(' '), std::string::npos) << pt;
  EXPECT_GE(std::count(pt.begin(), pt.end(), ','), 3) << pt;
  // The list is compared as a whole below, so earlier messages must be gone first.
  cap.clear();
  // The answer itself is one blank; the usages matching the pattern come out as messages.
  EXPECT_EQ(show("&usage &t*"), " ");
  Lines t = texts(cap);
  // The two adjacent literals after &TEST join into one string, so four messages are expected.
  EXPECT_EQ(t, (Lines{"&TERMINAL", "&TEST",
                      "&THREAD {&SELF | &EXISTS <thread> | &LIST {&ALL | &OTHERS} | &FOCUS <thread> | &POSITION <thread> | "
                      "&SIZE <thread> | &MODAL <thread> | &DEPTH | &STACK}",
                      "&TRANSLATE <&GAV | &ZML | &DOMAIN | &BINDDOMAIN>"}));
}

TEST(Show, ThroughTheEvaluatorAndTheDirective) {
  start({"&sv e [show &echo]", "&sv p [show pizza]", "[show &echo &on]", "&messages &off &all", "&show &echo",
         "&show", "&show &nosuch", "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(40, false);
  // Nothing in the queue changes the echo before this is stored, so it is the starting value.
  EXPECT_EQ(var("e"), "&OFF");
  EXPECT_EQ(var("p"), "'double cheese', with olives, mushrooms, and tomatoes");
  // A failing [SHOW] names its status and whole argument, without the usage.
  EXPECT_TRUE(cap.has("Argument 2 >> &echo &on << invalid, function SHOW")) << cap.text();
  // &SHOW writes under &MESSAGES &OFF &ALL.
  EXPECT_NE(std::find(cap.lines().begin(), cap.lines().end(), std::make_pair(Severity::Inform, std::string("&OFF"))),
            cap.lines().end());
  EXPECT_TRUE(cap.has("Usage: &SHOW <parameter> {argument...argument}"));
  // The queue turned all messages off; without this they would stay off after the test.
  MESON();
}

TEST(StateDirectives, WorkspaceStationDelvarFilesAndReplies) {
  TempDir d;
  // Copied into a string at once, because the pointer from getenv may no longer be good after the
  // setenv below. An unset variable is kept as an empty text.
  std::string home = std::getenv("GAVHOME") ? std::getenv("GAVHOME") : "";
  // Stations are looked up in the "stations" directory under GAVHOME, so pointing it at the
  // temporary directory lets the test supply its own.
  setenv("GAVHOME", d.path().c_str(), 1);
  fs::create_directories(d.path() / "stations");
  // The ":rest" argument takes all the words left over, so "one  two three" gives a the first word
  // and b the other two.
  writeLines(d.path() / "stations" / "north.zml", {"&args a b:rest", "&sv .sa %a%", "&sv .sb %b%"});
  // The working directory belongs to the whole process; it is kept here and restored at the end of
  // the test.
  fs::path back = fs::current_path();
  start({"&workspace " + (d.path() / "nosuch").string(), "&workspace", "&station North one  two three",
         "&station", "&station south", "&sv ab1 1", "&sv ab2 2", "&sv other 3", "&delvar ab*", "&delvar",
         "&listfiles", "&listfiles x", "&iacreturn 2 + 3", "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(40, false);
  EXPECT_TRUE(cap.has("Workspace " + (d.path() / "nosuch").string() + " does not exist"));
  EXPECT_TRUE(cap.has("Usage: &WORKSPACE <workspace>"));
  EXPECT_EQ(var(".sa"), "one");
  // The gathered words come back as one quoted value, while the single word in .sa has no quotes.
  EXPECT_EQ(var(".sb"), "'two three'");
  // The name is kept as typed although the file is north.zml, and the failed "&station south" does
  // not replace it.
  EXPECT_EQ(zmlcmn().text.station.str(), "North");
  EXPECT_EQ(show("&station"), "North");
  EXPECT_TRUE(cap.has("Station south does not exist"));
  // "ab*" removes both ab variables and must not reach "other".
  EXPECT_EQ(var("ab1"), "<undefined>");
  EXPECT_EQ(var("other"), "3");
  EXPECT_TRUE(cap.has("Usage: &DELVAR <variable...variable>"));
  EXPECT_TRUE(cap.has("No user-files open"));
  EXPECT_EQ(iacReplyText(), "5");
  // A text that can be computed is answered with its value, a comparison as .TRUE. or .FALSE.
  // Other text comes back as it stands after the directive word with its separator, hence the
  // leading comma or blank.
  struct Case {
    const char* line;
    const char* reply;
  } cases[] = {{"&iacreturn 2 > 1", ".TRUE."}, {"&iacreturn 1 = 2", ".FALSE."}, {"&iacreturn,plain", ",plain"},
               {"&iacreturn hello world", " hello world"}};
  for (const auto& c : cases) {
    gvLineQueue({c.line, "end"});
    zmlDeliverUntilEnd(40, false);
    EXPECT_EQ(iacReplyText(), c.reply) << c.line;
  }
  fs::current_path(back);
  // An empty saved value stands for a variable that was not set, so it is removed instead of being
  // set to nothing.
  if (home.empty()) unsetenv("GAVHOME");
  else setenv("GAVHOME", home.c_str(), 1);
}

TEST(FileConversion, EncodeListHeaderAndWatchToZml) {
  TempDir d;
  std::string plain = (d.path() / "Layers.ZML").string();
  // The third line is no directive; with x given as WELLS it becomes the WELLS ARCS expected from
  // the delivery.
  writeLines(plain, {"&args x", "&sv .got %x%", "%x% ARCS"});
  std::string watch = (d.path() / "s.wat").string();
  // The sample covers a plain entry, an empty one, a coordinate entry marked by asterisks, and a
  // line outside the |> <| marks.
  writeLines(watch, {"prompt: |> roads arcs <|", "|><|", "|>* 10,20 *<|", "noise", "|> end <|"});
  std::string z1 = (d.path() / "a.zml").string(), z2 = (d.path() / "b.zml").string();
  start({"&encode &encrypt " + plain + " my  header words", "&encode &listheader " + (d.path() / "layers.ezf").string(),
         "&encode &listheader x y", "&encode &encrypt " + (d.path() / "notes.txt").string(), "&encode",
         "&cwtz " + watch + " " + z1, "&cwtz " + watch + " " + z2 + " &coordinates", "&cwtz " + watch,
         "&cwtz " + watch + " " + z2 + " &bogus", "&run " + (d.path() / "layers.ezf").string() + " WELLS", "end"});
  MessageCapture cap;
  // This comes from running the encoded file, so it shows that the file still works after &encrypt
  // and still takes its argument.
  EXPECT_EQ(zmlDeliverUntilEnd(40, false), Lines{"WELLS ARCS"});
  EXPECT_EQ(var(".got"), "WELLS");
  // The source is named Layers.ZML; the encoded file gets the name in lower case and the extension
  // ezf.
  EXPECT_TRUE(fs::exists(d.path() / "layers.ezf"));
  // The two blanks inside the header must come through unchanged.
  EXPECT_TRUE(cap.has("my  header words"));
  EXPECT_TRUE(cap.has("must have one of the extensions .zml or .menu"));
  EXPECT_TRUE(cap.has("Usage: &ENCODE &ENCRYPT <ZML_file | menu_file> {header}"));
  EXPECT_TRUE(cap.has("Usage: &CONV_WATCH_TO_ZML <watch_file> <ZML_file> {&COORDINATES}"));
  // The empty entry becomes "~" and the line outside the marks is dropped. Without &coordinates
  // the point 10,20 is left out.
  EXPECT_EQ(fileBytes(z1), "roads arcs\n~\nend\n");
  // With &coordinates the point becomes a line of its own without its asterisks. The later &bogus
  // call names the same file but must leave this content alone.
  EXPECT_EQ(fileBytes(z2), "roads arcs\n~\n10,20\nend\n");
}

TEST(Echo, OnAndBriefWithTheirOrigins) {
  TempDir d;
  std::string f = (d.path() / "two.zml").string();
  // The empty second line is there for the numbering: it must be counted.
  writeLines(f, {"&sv a 1", "", "&sv b 2"});
  std::string e = (d.path() / "two.ezf").string();
  int32_t st = 0;
  // Makes an encoded twin of the same file, so that both can be run under the same echo mode.
  ENCFIL(Field::of(f), Field::of(e), Field::of(""), st);
  start({"&echo &brief", "&run " + f, "&run " + e, "&echo &on", "&sv c 3", "", "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(40, false);
  Lines t = texts(cap);
  // One header for the lines of the file, numbered; the encoded file's lines not at all; &ON
  // names thread, source and line for each line, an empty line as one blank.
  EXPECT_EQ(std::count(t.begin(), t.end(), "(thread0001, two.zml)"), 1) << cap.text();
  EXPECT_NE(std::find(t.begin(), t.end(), "1   : &sv a 1"), t.end()) << cap.text();
  // Numbered 3, not 2, because the empty line between counts.
  EXPECT_NE(std::find(t.begin(), t.end(), "3   : &sv b 2"), t.end());
  // Exactly once: a second one would mean that the encoded file's line was echoed too.
  EXPECT_EQ(std::count(t.begin(), t.end(), "1   : &sv a 1"), 1) << cap.text();
  // It is the fifth line of the queue, hence tty/5; the empty one after it is tty/6.
  EXPECT_NE(std::find(t.begin(), t.end(), "(thread0001, tty/5) &sv c 3"), t.end()) << cap.text();
  // Two blanks at the end: one separates the origin from the text, the other stands for the empty
  // line.
  EXPECT_NE(std::find(t.begin(), t.end(), "(thread0001, tty/6)  "), t.end()) << cap.text();
}

TEST(Echo, BriefStartsANewHeaderForAnotherThread) {
  start({});
  // Set by hand and followed by direct calls of ZMLECO, so no statement runs and no other echo
  // mixes in.
  zmlcmn().ints.echoMode = 3;
  MessageCapture cap;
  ZMLECO(Field::of("first"));
  ZMLECO(Field::of("second"));
  Chars<32> name("other");
  int32_t st = -1;
  // The new thread is the current one afterwards, as the second header shows, so the next echo has
  // another origin.
  thrcre(name, st);
  ASSERT_EQ(st, 0);
  ZMLECO(Field::of(""));
  Lines t = texts(cap);
  // A header is the origin between two empty lines. "second" shares the header of "first", and the
  // other thread brings a new one. The lines are numbered 0 as none was read from the queue, and
  // the empty text is shown as one blank.
  EXPECT_EQ(t, (Lines{"", "(thread0001, tty)", "", "0   : first", "0   : second", "", "(other, tty)", "", "0   :  "}));
}

}  // namespace

namespace {
// Numbers too large for an integer are bad values: the usage or a bad-argument status, never an
// abort of the command.
TEST(Settings, HugeNumbersAreRefusedNotFatal) {
  // 2147483648 is one above the largest 32-bit integer, so only the range check can refuse it; the
  // other large number also passes the ten-digit cut. 12 is good, which leaves two usages.
  start({"&format 99999999999", "&format 2147483648", "&format 12", "WELLS", "end"});
  MessageCapture cap;
  // The delivery going on to WELLS shows that the refused numbers did not end the run.
  EXPECT_EQ(zmlDeliverUntilEnd(40, false), Lines{"WELLS"});
  Lines t = texts(cap);
  EXPECT_EQ(std::count(t.begin(), t.end(), "Usage: &FORMAT <number_of_decimal_places>"), 2) << cap.text();
  // The same rule holds for an index given to [SHOW]: a status, not an abort.
  EXPECT_EQ(show("&zmlpath 99999999999"), "status 2");
}
}  // namespace

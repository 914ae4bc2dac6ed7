// Finding ZML files along the search paths, running encoded files like their plain copies,
// tools of the &GTOOL path, the start-up file, and the input-source directives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/watch.h"
#include "tests/support/gavtest.h"
#include "zml/encsys/encsys.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/runfile.h"
#include "zml/zml/sources.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"

namespace fs = std::filesystem;

namespace {
using Lines = std::vector<std::string>;
// Starts the interpreter afresh and queues the lines as terminal input. Tests that compare two
// runs call it before each, so that variables and sources of the first do not reach the second.
void start(Lines lines) {
  zmlTestStart();
  ZMLINI();
  gvLineQueue(std::move(lines));
}
std::string var(const char* name) { return zmlVar(name); }
// The whole file as one string; a file that cannot be opened gives an empty one.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// A failed ASSERT in this helper returns from the helper only; the calling test is marked as
// failed but goes on.
void encode(const std::string& plain, const std::string& encoded) {
  int32_t st = -1;
  ENCFIL(Field::of(plain), Field::of(encoded), Field::of(""), st);
  ASSERT_EQ(st, 0);
}
std::string find(const std::string& name, int32_t kind) { return SRCFND(Field::of(name), kind); }
void setPath(int32_t kind, const std::string& dirs) {
  int32_t st = -1;
  SRCPTH(kind, Field::of(dirs), st);
  ASSERT_EQ(st, 0);
}
// Creates the missing parent directories too, so a test can name a deep path at once. The lookup
// tests need only the name; the one statement inside is not run.
void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "&type x\n";
}

// Gives each test a temporary directory as GAVHOME, so that the system directories (gtool,
// gtool/common, startup) lie inside it, and an empty "cwd" below it as the current directory.
// Files for the current directory must therefore be created under "cwd".
class SourceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* h = std::getenv("GAVHOME")) home_ = h;
    // Set before start, so that the interpreter already starts with the temporary home.
    setenv("GAVHOME", dir_.path().c_str(), 1);
    start({});
    back_ = fs::current_path();
    fs::create_directories(dir_.path() / "cwd");
    fs::current_path(dir_.path() / "cwd");
  }
  void TearDown() override {
    // The process must leave "cwd" before dir_ is destroyed, which happens after TearDown; the
    // next SetUp asks for the current directory and needs one that exists.
    fs::current_path(back_);
    // An unset and an empty GAVHOME both leave home_ empty, and both end as unset.
    if (home_.empty()) unsetenv("GAVHOME");
    else setenv("GAVHOME", home_.c_str(), 1);
  }
  fs::path at(const std::string& rel) const { return dir_.path() / rel; }
  TempDir dir_;
  std::string home_;
  fs::path back_;
};

TEST_F(SourceFiles, LookupOrderAlongThePaths) {
  touch(at("a/layers.zml"));
  touch(at("a/layers.ezf"));
  touch(at("b/roads.zml"));
  touch(at("b/only.zml"));
  touch(at("cwd/roads.zml"));
  // The first directory has the plain menu and the second the encoded one: the order of
  // directories must count for more than encoded before plain.
  touch(at("a/menu1.menu"));
  touch(at("b/menu1.emf"));
  setPath(1, at("a").string() + " " + at("b").string());
  setPath(2, at("a").string() + " " + at("b").string());
  // Encoded before plain in one directory; the current directory before the path.
  EXPECT_EQ(find("layers", 1), at("a/layers.ezf").string());
  EXPECT_EQ(find("roads", 1), (dir_.path() / "cwd/roads.zml").string());
  EXPECT_EQ(find("only", 1), at("b/only.zml").string());
  // A name with an extension is looked for as written only.
  EXPECT_EQ(find("layers.zml", 1), at("a/layers.zml").string());
  // Only only.zml exists. A given extension is not exchanged for another, so nothing is found.
  EXPECT_EQ(find("only.ezf", 1), "");
  EXPECT_EQ(find("nosuch", 1), "");
  // Menus: each directory in turn, encoded then plain.
  EXPECT_EQ(find("menu1", 2), at("a/menu1.menu").string());
}

// The current directory holds a tool1 and a startup1 as bait: the first must not be found at all,
// and the second must come from startup/common.
TEST_F(SourceFiles, ToolsAndStartupFilesNeverFromTheCurrentDirectory) {
  touch(at("cwd/tool1.zml"));
  touch(at("cwd/startup1.zml"));
  touch(at("gtool/tool2.zml"));
  touch(at("gtool/common/tool3.ezf"));
  touch(at("startup/common/startup1.zml"));
  touch(at("tools/dxfimport/only4dxf.zml"));
  touch(at("tools/igdsimport/only4igds.zml"));
  // Must precede setPath: only existing directories are kept, so {program} is replaced when the
  // path is set. DXFIMPORT gives tools/dxfimport, in small letters.
  zmlcmn().prompt.program.set("DXFIMPORT");
  setPath(3, at("tools").string() + "/{program}");
  // The one given directory and the two system directories.
  EXPECT_EQ(srcPathDirs(3).size(), 3u);
  EXPECT_EQ(find("tool1", 3), "");
  EXPECT_EQ(find("tool2", 3), at("gtool/tool2.zml").string());
  EXPECT_EQ(find("tool3", 3), at("gtool/common/tool3.ezf").string());
  EXPECT_EQ(find("only4dxf", 3), at("tools/dxfimport/only4dxf.zml").string());
  // The file exists, but in the directory of another program, which is not on the path.
  EXPECT_EQ(find("only4igds", 3), "");
  EXPECT_EQ(find("startup1", 4), at("startup/common/startup1.zml").string());
}

TEST_F(SourceFiles, AnUnknownCommandRunsAToolWithItsWords) {
  fs::path tool = at("tools/dxfimport/rivers.zml");
  fs::create_directories(tool.parent_path());
  writeLines(tool, {"&args a b", "&sv .got %a%-%b%", "DONE"});
  zmlcmn().prompt.program.set("DXFIMPORT");
  setPath(3, at("tools").string() + "/{program}");
  int32_t st = 0;
  // The leading blanks go and the words after the name stay, so the line becomes "&RUN", the full
  // path of rivers.zml and "one two".
  ZMLATL(Field::of("  rivers one two"), st);
  ASSERT_EQ(st, 0);
  auto& c = zmlcmn();
  EXPECT_EQ(std::string(c.text.line.data(), static_cast<std::size_t>(c.ints.lineLength)),
            "&RUN " + tool.string() + " one two");
  // The rewritten line waits to be processed: the delivery below runs the tool before it reaches
  // the queued "end".
  EXPECT_EQ(c.ints.pendingLine, 1);
  EXPECT_EQ(c.ints.qgtool, 1);
  gvLineQueue({"end"});
  EXPECT_EQ(zmlDeliverUntilEnd(30), Lines{"DONE"});
  EXPECT_EQ(var(".got"), "one-two");
  ZMLATL(Field::of("nosuch x"), st);
  EXPECT_EQ(st, -1);
  ZMLATL(Field::of(at("tools/dxfimport/rivers").string() + " x"), st);
  EXPECT_EQ(st, -1);  // a name with a directory is no tool
}

// "begin" is found as startup/begin.zml below GAVHOME. Its only statement sets a variable, so no
// line reaches the program, and the variable shows that the file ran.
TEST_F(SourceFiles, TheStartupFileRuns) {
  fs::create_directories(at("startup"));
  writeLines(at("startup/begin.zml"), {"&sv .started yes"});
  ZMLSTU(Field::of("begin"));
  gvLineQueue({"end"});
  EXPECT_EQ(zmlDeliverUntilEnd(30), Lines{});
  EXPECT_EQ(var(".started"), "yes");
  MessageCapture cap;
  // A missing start-up file is no error and must give no message.
  ZMLSTU(Field::of("absent"));
  EXPECT_TRUE(cap.lines().empty());
}

TEST_F(SourceFiles, AnEncodedFileRunsLikeItsPlainCopyAndIsNeverEchoed) {
  std::string plain = at("p/layers.zml").string(), enc = at("e/layers.ezf").string();
  fs::create_directories(at("p"));
  fs::create_directories(at("e"));
  // With ROADS and WELLS as arguments, .n goes from 0 to 1, the &if delivers " ROADS ARCS" with
  // the blank that follows &then, and the last line delivers "WELLS POINTS".
  writeLines(plain, {"&args first second", "&sv .n 0", "&if %first% = ROADS &then %first% ARCS",
                     "&sv .n [calc %.n% + 1]", "&type secret %second%", "%second% POINTS"});
  encode(plain, enc);
  EXPECT_EQ(slurp(enc).find("ROADS"), std::string::npos);
  std::string watch = at("w.wat").string();
  // Runs one file in a fresh session with echo and command recording on, and returns the delivered
  // lines with the message text. Both runs write the same watch file.
  auto run = [&](const std::string& file) {
    start({"&echo &on", "&watch " + watch + " &commands", "&run " + file + " ROADS WELLS", "end"});
    MessageCapture cap;
    Lines got = zmlDeliverUntilEnd(30);
    // Closes the watch file, so that its records are complete when slurp reads it.
    gvWatchClose();
    return std::make_pair(got, cap.text());
  };
  auto [plainLines, plainText] = run(plain);
  // Must be read before the next run: &watch without &append creates the file anew.
  std::string plainWatch = slurp(watch);
  auto [encLines, encText] = run(enc);
  std::string encWatch = slurp(watch);
  EXPECT_EQ(plainLines, (Lines{" ROADS ARCS", "WELLS POINTS"}));
  EXPECT_EQ(encLines, plainLines);
  EXPECT_EQ(var(".n"), "1");
  // Not echoing the statements does not silence them: what &type writes still appears.
  EXPECT_NE(encText.find("secret WELLS"), std::string::npos);
  // The plain file's statements are echoed and its commands recorded; the encoded file's not.
  EXPECT_NE(plainText.find("&sv .n 0"), std::string::npos) << plainText;
  EXPECT_EQ(encText.find("&sv .n"), std::string::npos) << encText;
  EXPECT_NE(plainWatch.find("|> WELLS POINTS <|"), std::string::npos) << plainWatch;
  EXPECT_EQ(encWatch.find("WELLS"), std::string::npos) << encWatch;
  // Found along the path, the encoded file wins.
  fs::copy_file(plain, at("e/layers.zml"));
  start({"&zmlpath " + at("e").string(), "&run layers ROADS X", "end"});
  MessageCapture quiet;
  zmlDeliverUntilEnd(30);
  EXPECT_EQ(var(".n"), "1");
  // The mark of an encoded source must be gone once the file has ended, or later plain sources
  // would be treated as encoded.
  EXPECT_EQ(srcrec().i.filenc, 0);
}

TEST_F(SourceFiles, LabelsRoutinesAndLoopsOfAnEncodedFile) {
  std::string plain = at("flow.zml").string(), enc = at("flow.ezf").string();
  // The loop adds 1, 2 and 3, so .n is 6; &goto passes over SKIPPED; the routine doubles .n to 12
  // and delivers "12 DONE". The &return before &routine keeps the main part from running on into
  // it.
  writeLines(plain, {"&sv .n 0", "&do i = 1 &to 3", "&sv .n [calc %.n% + %i%]", "&end", "&goto later",
                     "SKIPPED", "&label later", "&call twice", "&return", "&routine twice", "&sv .n [calc %.n% * 2]",
                     "%.n% DONE", "&return"});
  encode(plain, enc);
  auto run = [&](const std::string& file) {
    start({"&run " + file, "end"});
    MessageCapture quiet;
    return zmlDeliverUntilEnd(30);
  };
  Lines p = run(plain);
  EXPECT_EQ(p, Lines{"12 DONE"});
  // The loop, &goto and &call move about in the file, so equal output shows that positions in the
  // encoded copy are found as well as in the plain one.
  EXPECT_EQ(run(enc), p);
}

// A file with the encoded extension but plain content must be refused with both messages and
// deliver nothing.
TEST_F(SourceFiles, AnUnreadableEncodedFileIsRefused) {
  writeLines(at("bad.ezf"), {"not encoded at all"});
  start({"&run " + at("bad.ezf").string(), "end"});
  MessageCapture cap;
  EXPECT_EQ(zmlDeliverUntilEnd(30), Lines{});
  EXPECT_TRUE(cap.has("Cannot read encoded ZML file " + at("bad.ezf").string()));
  EXPECT_TRUE(cap.has("Unable to run file"));
  // Only the terminal source is left: the refused file must not stay on the source stack.
  EXPECT_EQ(srcrec().i.srcdep, 1);
}

TEST_F(SourceFiles, SearchPathDirectives) {
  fs::create_directories(at("one"));
  fs::create_directories(at("two"));
  // "one" is given twice and "missing" does not exist, so the path becomes one, two with a
  // warning. &menupath without a directory gives its usage text.
  start({"&zmlpath " + at("one").string() + " " + at("missing").string() + " " + at("two").string() + " " +
             at("one").string(),
         "&gtool " + at("two").string(), "&menupath", "end"});
  MessageCapture cap;
  zmlDeliverUntilEnd(30);
  EXPECT_EQ(srcPathDirs(1), (std::vector<std::string>{at("one").string(), at("two").string()}));
  EXPECT_TRUE(cap.has("Directory " + at("missing").string() + " does not exist"));
  EXPECT_EQ(srcPathDirs(3), (std::vector<std::string>{at("two").string(), at("gtool").string(),
                                                       at("gtool/common").string()}));
  EXPECT_TRUE(cap.has("&MENUPATH <path...path>"));
}

TEST_F(SourceFiles, WatchDirective) {
  std::string w = at("rec.wat").string();
  // "&d" is short for &DISPLAY. "&off x" is refused, and the plain &off after it ends the watch.
  // The line with &bogus names the same file without &append, yet the record must survive, because
  // options are checked before the file is opened.
  start({"&watch &display", "&watch " + w + " &append &commands", "&watch &d", "ROADS ARCS", "&watch &off x",
         "&watch &off", "&watch &display", "&watch " + w + " &bogus", "&watch " + at("no/dir/x.wat").string(),
         "&watch", "end"});
  MessageCapture cap;
  EXPECT_EQ(zmlDeliverUntilEnd(30), Lines{"ROADS ARCS"});
  EXPECT_TRUE(cap.has("No watch file is present"));
  EXPECT_TRUE(cap.has("Watch file is " + w));
  EXPECT_TRUE(cap.has("&WATCH <&OFF | &DISPLAY>"));
  EXPECT_TRUE(cap.has("Unable to create watch file " + at("no/dir/x.wat").string()));
  // The watch was ended by &off, and the failed creation in no/dir leaves it off.
  EXPECT_EQ(zmlcmn().ints.watchOn, 0);
  // &APPEND on a missing file created it; &COMMANDS recorded the command.
  EXPECT_EQ(slurp(w), "|> ROADS ARCS <|\n");
}

TEST_F(SourceFiles, TtyStopAndTb) {
  std::string f = at("stop.zml").string();
  // Doubled quotes inside the quoted text stand for one quote each. NEVER comes after &stop and
  // must not be delivered.
  writeLines(f, {"FIRST", "&stop 'all done, ''really'''", "NEVER"});
  start({"&tty &sv .t 1", "&tty ROADS ARCS", "&run " + f, "&tb", "&tb x", "end"});
  MessageCapture cap;
  // The first &tty line holds a directive, which is carried out without a delivery, so the first
  // line the program gets is that of the second &tty.
  EXPECT_EQ(zmlDeliver(), "ROADS ARCS");
  // A command for the program marks the terminal to be pushed while it runs.
  EXPECT_EQ(zmlcmn().prompt.ttyPushEnabled, 1);
  EXPECT_EQ(var(".t"), "1");
  EXPECT_EQ(zmlDeliver(), "FIRST");
  // &stop drops the file but not the queued terminal lines: &tb, &tb x and "end" are still read,
  // and none of them is a command for the program.
  EXPECT_EQ(zmlDeliverUntilEnd(30), Lines{});
  EXPECT_TRUE(cap.has("all done, 'really'"));
  EXPECT_EQ(srcrec().i.srcdep, 1);
  EXPECT_TRUE(cap.has("Unit"));
  // The usage text, given for the surplus word in "&tb x".
  EXPECT_TRUE(cap.has("&TB"));
}

}  // namespace

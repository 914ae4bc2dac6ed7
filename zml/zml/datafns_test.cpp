// The file, path, task and sort functions through the evaluator, on files of a scratch
// directory that the test makes current.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/lines.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabletest.h"
#include "tests/support/gavtest.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/runctl.h"
#include "zml/zml/runfile.h"
#include "zml/zml/sources.h"
#include "zml/zml/testutil.h"

namespace fs = std::filesystem;

namespace {
// The line is returned whatever the status, so a caller that cares about failure must pass the
// pointer.
std::string expand(const std::string& text, int32_t* status = nullptr) {
  ZmlExpansion e = zmlExpand(text);
  if (status) *status = e.status;
  return e.line;
}
// A file that can't be opened reads as empty text, so comparing with non-empty text also proves
// that the file exists.
std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
class DataFunctions : public ::testing::Test {
 protected:
  // The interpreter is started before the directory changes. The process id in the name keeps test
  // processes that run at the same time out of each other's files.
  void SetUp() override {
    zmlTestStart();
    ZMLINI();
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zmldata_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  // The old directory is made current again before the removal; otherwise the process would be
  // left standing in a directory that no longer exists.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next call. An existing file is replaced.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_, old_;
};
struct Case {
  std::string line, result;
};
// The cases run in order in the same directory, so a case may rely on files made by an earlier
// one. Each gets its own message capture, so a failure prints only its own messages.
void expectResults(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    MessageCapture cap;
    int32_t st = 0;
    EXPECT_EQ(expand(c.line, &st), c.result) << c.line << "\n" << cap.text();
    EXPECT_EQ(st, 0) << c.line;
  }
}
// A failed function must do three things at once: leave an empty line, give status 2 and issue the
// message. The message may be just a part of the full text.
void expectMessage(const std::string& line, const std::string& message) {
  MessageCapture cap;
  int32_t st = 0;
  EXPECT_EQ(expand(line, &st), "") << line;
  EXPECT_EQ(st, 2) << line;
  EXPECT_TRUE(cap.has(message)) << line << "\n" << cap.text();
}
}  // namespace

TEST_F(DataFunctions, CopyRenameAndNames) {
  write("a.txt", "alpha\n");
  write("b.txt", "beta\n");
  fs::create_directories("sub/inner");
  // The order matters: c.txt is made by the second copy and renamed to r.txt later, and sub2
  // exists only for the second directory copy, which therefore answers 102 instead of 0.
  expectResults({
      {"[copy a.txt b.txt]", "102"},
      {"[copy a.txt c.txt]", "0"},
      {"[copy a.txt d.txt -drives]", "0"},
      {"[copy nosuch.txt e.txt]", "101"},
      {"[copy sub sub2 -directory]", "0"},
      {"[copy sub sub2 -directory]", "102"},
      {"[rename c.txt r.txt]", "0"},
      {"[rename r.txt b.txt]", "101"},
      {"[rename nosuch.txt s.txt]", "101"},
      {"[entryname /data/roads.shp -noext]", "roads"},
      {"[entryname /data/roads.shp -extonly]", "shp"},
      {"[entryname /data/roads.shp]", "roads.shp"},
      {"[entryname roads.shp -file]", "roads.shp"},
      {"[entryname roads -extonly]", " "},
      {"[dir /data/x/roads.shp]", "/data/x"},
      {"[dir roads]", dir_.string()},
      {"[joinfile /data roads]", "/data/roads"},
      {"[joinfile roads shp -ext]", "roads.shp"},
      {"[pathname r.txt]", (dir_ / "r.txt").string()},
  });
  // b.txt was the target of a refused copy and a refused rename, so its old text shows that
  // neither touched it. The text of r.txt came from a.txt by way of c.txt.
  EXPECT_EQ(slurp(dir_ / "b.txt"), "beta\n");
  EXPECT_EQ(slurp(dir_ / "r.txt"), "alpha\n");
  EXPECT_TRUE(fs::is_directory(dir_ / "sub2/inner"));
  // The copy with -drives answered 0, yet it must not have written a file.
  EXPECT_FALSE(fs::exists(dir_ / "d.txt"));
  expectMessage("[entryname x -ext -noext]", "Argument  >> -noext <<  invalid, function ENTRYNAME");
  expectMessage("[copy a.txt b.txt -sideways]", "Argument  >> -sideways <<  invalid, function COPY");
}

// Listed names are the names on disk: a case-sensitive file system has no "alpha" for a
// file "Alpha", and a name with a blank is one entry of the list.
TEST_F(DataFunctions, ListedNamesKeepTheirCaseAndBlanks) {
  fs::create_directories("Mixed/Sub Dir");
  write("Mixed/Alpha", "x\n");
  write("Mixed/a b.txt", "x\n");
  write("Mixed/beta", "x\n");
  std::string full = (dir_ / "Mixed").string();
  // Names come in byte order: "A" (65) sorts before "a" (97), so Alpha precedes "a b.txt".
  // Ignoring case would swap them, as the blank sorts before "l". LISTFILE quotes a name with a
  // blank, while the file written by FILELIST holds it bare, one name to a line.
  expectResults({
      {"[listfile Mixed/* -file]", "Alpha 'a b.txt' beta"},
      {"[listfile Mixed/* -directory]", "'Sub Dir'"},
      {"[listfile Mixed/Al* -file -full]", full + "/Alpha"},
      {"[exists [listfile Mixed/Al* -file -full] -file]", ".TRUE."},
      {"[filelist Mixed/* names.txt -file]", "3"},
  });
  std::ifstream in(dir_ / "names.txt");
  std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(lines, "Alpha\na b.txt\nbeta\n");
}

// A name with blanks can only be written quoted: the quotes are not part of the name.
TEST_F(DataFunctions, QuotedNamesAreTheNamesThemselves) {
  fs::create_directories("sub dir");
  write("sub dir/a b.txt", "x\n");
  // The helper echoes the first line of its standard input, so the answer "in:a; b" shows that the
  // text arrived as data and the semicolon did not split a shell command.
  write("helper one", "#!/bin/sh\nread l; echo \"in:$l\"\n");
  ::chmod((dir_ / "helper one").c_str(), 0755);
  expectResults({
      {"[dir 'sub dir/a b.txt']", "sub dir"},
      {"[dir 'sub/x.txt']", "sub"},
      {"[pathname 'x.txt']", (dir_ / "x.txt").string()},
      {"[exists 'sub dir/a b.txt' -file]", ".TRUE."},
      {"[exists 'sub dir/a b.txt']", ".TRUE."},
      {"[exists 'sub dir' -directory]", ".TRUE."},
      {"[exists 'sub dir/none' -file]", ".FALSE."},
      {"[task 'helper one' 'a; b']", "in:a; b"},
      {"[filelist 'sub dir/?*' 'list one.txt' -file]", "1"},
      {"[listfile 'sub dir/?*' -file 'list two.txt']", "1"},
  });
  // Paths longer than 128 characters are neither cut nor taken for other names.
  std::string deep = std::string(70, 'd') + "/" + std::string(70, 'e');
  // The two components make 70 + 1 + 70 = 141 characters, so the directory alone is already past
  // 128 before a file name is added.
  fs::create_directories(deep);
  write(deep + "/f.txt", "x\n");
  expectResults({
      {"[exists " + deep + "/f.txt -file]", ".TRUE."},
      {"[exists " + deep + " -directory]", ".TRUE."},
      {"[dir " + deep + "/f.txt]", deep},
      {"[pathname " + deep + "/f.txt]", (dir_ / deep / "f.txt").string()},
      {"[scratchname -prefix " + deep + "/x -full]", (dir_ / deep / "x00000").string()},
  });
  EXPECT_EQ(slurp(dir_ / "list one.txt"), "a b.txt\n");
  EXPECT_EQ(slurp(dir_ / "list two.txt"), "a b.txt\n");
}

// A candidate is prefix, five digits and suffix, and the first free one is the answer. Here 00000
// is taken by a file and 00001 by a directory, so the answer is xx00002. Asking again with -full
// gives the same number, because answering creates nothing.
TEST_F(DataFunctions, ScratchNames) {
  write("xx00000", "");
  fs::create_directories("xx00001");
  expectResults({
      {"[scratchname]", "xx00002"},
      {"[scratchname -directory -prefix tmp -suffix .d]", "tmp00000.d"},
      {"[scratchname -full]", (dir_ / "xx00002").string()},
  });
  // An option that lacks its value is a count error, while an unknown option is named in the
  // message.
  expectMessage("[scratchname -prefix]", "Invalid number of arguments, function SCRATCHNAME");
  expectMessage("[scratchname -foo]", "Argument  >> -foo <<  invalid, function SCRATCHNAME");
}

TEST_F(DataFunctions, TaskInBothModes) {
  // With an argument the helper rewrites the named file; without one it answers from standard
  // input. The shell expands the cat before it opens the file for output, so the old text is read
  // before the file is emptied.
  write("helper", "#!/bin/sh\nif [ -n \"$1\" ]; then echo \"file:$(cat \"$1\")\" > \"$1\"; else read l; echo \"in:$l\"; fi\n");
  ::chmod((dir_ / "helper").c_str(), 0755);
  // A leading word "file" followed by text selects the file mode, and only "abc" goes into the
  // file. "file" alone has no text after it and is passed as ordinary input.
  expectResults({
      {"[task helper 'file abc']", "file:abc"},
      {"[task helper 'one two']", "in:one two"},
      {"[task helper file]", "in:file"},
  });
  expectMessage("[task missing x]", "Error finding program file missing in function TASK");
  write("failing", "#!/bin/sh\nexit 3\n");
  ::chmod((dir_ / "failing").c_str(), 0755);
  // The program is found and started here, but its exit status of 3 makes the function fail, with
  // a different message from that of a missing program.
  expectMessage("[task failing 'file x']", "Problem in executing TASK function");
  // No scratch file is left behind.
  int left = 0;
  // Searching backwards from position 0 matches only at the start of a name, so entries beginning
  // with "helper" and the file "failing" are not counted. Anything else adds one.
  for (const auto& e : fs::directory_iterator(dir_)) left += e.path().filename().string().rfind("helper", 0) != 0 &&
                                                           e.path().filename() != "failing";
  EXPECT_EQ(left, 0);
}

// The answers that the functions lower-case change the name's own component only: a user's
// directories with capitals (Ann/Survey) stay as they are, or the answer would name nothing.
TEST_F(DataFunctions, LowerCasedAnswersKeepTheUsersDirectories) {
  fs::create_directories("Ann/Survey/tablo");
  write("Ann/Survey/x00000", "");
  write("Ann/Survey/abc00000", "");  // the lower-cased form of the first AbC candidate
  const std::string survey = (dir_ / "Ann/Survey").string();
  // The search for a free name must use the lower-cased form: AbC becomes abc, abc00000 is taken,
  // so the answer is abc00001. Checking AbC00000 instead could hand out a name that already
  // exists. Without -full only the last component comes back.
  expectResults({
      {"[pathname Ann/Survey/Roads.TXT]", survey + "/roads.txt"},
      {"[pathname Ann/Survey!gav!ROADS -tablo]", "Ann/Survey/tablo!gav!roads"},
      {"[scratchname -prefix Ann/Survey/x -full]", survey + "/x00001"},
      {"[scratchname -prefix Ann/Survey/x]", "x00001"},
      {"[scratchname -prefix Ann/Survey/AbC -full]", survey + "/abc00001"},
      {"[scratchname -directory -prefix Ann/Survey/d -full]", survey + "/d00000"},
      {"[scratchname -tablo -prefix Ann/Survey!gav!T -full]", "Ann/Survey/tablo!gav!t00000"},
  });
  // TASK's scratch files go under TMPDIR: below a directory with capitals they are still found.
  const fs::path tmp = dir_ / "Ann" / "Tmp";
  fs::create_directories(tmp);
  // The filter names one other test, so the rerun does not reach this test and start itself again.
  // A result of 0 means that test passed there.
  EXPECT_EQ(rerunTestsUnder("DataFunctions.TaskInBothModes", tmp), 0);
}

TEST_F(DataFunctions, Sorting) {
  // Without -numeric the entries compare as text, so 100 comes before 9, and repeats are kept.
  // After -descend, the word -ascend is an ordinary entry: its hyphen (45) sorts below "a" (97)
  // and so comes last. An empty entry comes back as a quoted blank, and options may stand between
  // the entries.
  expectResults({
      {"[sort c a b]", "a b c"},
      {"[sort c a b -descend]", "c b a"},
      {"[sort 10 9 100 -numeric]", "9 10 100"},
      {"[sort 10 9 100]", "10 100 9"},
      {"[sort b a b]", "a b b"},
      {"[sort -descend -ascend b a]", "b a -ascend"},
      {"[sort 'x y' a '']", "' ' a 'x y'"},
      {"[sort 3 -numeric -descend 1.5 2]", "3 2 1.5"},
      {"[sort 20 19 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 -numeric]",
       "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20"},
  });
  // One call issues both messages, and each check evaluates the line afresh with its own capture.
  expectMessage("[sort 2 1=1 -numeric]", "ERROR - Non-Numeric argument >> 1=1 << in sort list");
  expectMessage("[sort 2 1=1 -numeric]", "Error evaluating function SORT");
}

// This drives the shared sort area directly. FUNSRT removes repeats and lowers the count to match,
// whereas the SORT function keeps them.
TEST(ListSort, RepeatsGoAndLongEntriesStayApart) {
  zmlTestStart();
  auto& s = sortArea();
  s.count = 0;
  // Positions in the list start at 1, so the count is raised before the entry is stored at that
  // position.
  for (const char* e : {"b", "a", "b", "c"}) {
    ++s.count;
    lstputC(e, s.count, 1);
  }
  s.width = 1;
  FUNSRT();
  EXPECT_EQ(s.count, 3);
  // Room for the 256 characters asked for below and the closing NUL.
  char t[257];
  std::string got;
  for (int i = 1; i <= s.count; ++i) {
    lstgetC(t, i, 256);
    got += t;
  }
  EXPECT_EQ(got, "abc");
  // The entries agree in their first 90 characters and differ only in the 91st. A comparison that
  // stopped earlier would take y and z for repeats and leave one entry instead of two.
  std::string base(90, 'p');
  s.count = 0;
  for (const std::string& e : {base + "z", base + "y", base + "z"}) {
    ++s.count;
    lstputC(e.c_str(), s.count, static_cast<int32_t>(e.size()));
  }
  FUNSRT();
  ASSERT_EQ(s.count, 2);
  lstgetC(t, 1, 256);
  EXPECT_EQ(std::string(t), base + "y");
  lstgetC(t, 2, 256);
  EXPECT_EQ(std::string(t), base + "z");
}

namespace {
// A workspace "ws" with two coverages, a table and a plain subdirectory, and a directory of
// names.
void fixtureWorkspace(const fs::path& dir) {
  // An ASSERT here ends only this helper, not the test that called it, so a failed setup still
  // lets the test run on and report further failures.
  int32_t st = 0;
  WRKCRE(Field::of((dir / "ws").string()), st);
  ASSERT_EQ(st, 0);
  for (const char* c : {"ws/WELLS", "ws/roads"}) {
    CCREAT(Field::of((dir / c).string()), st);
    ASSERT_EQ(st, 0) << c;
  }
  fs::create_directories(dir / "ws/notes");
  int32_t h = 0;
  // The table is closed again after its one item is added, so the tests look it up as a finished
  // table and not through an open handle.
  TBLDEF(Field::of("LANDUSE"), Field::of((dir / "ws").string()), Field::of("GAV"), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("CODE"), Field::of(" "), Field::of(" "), kTblInt, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, st);
  TBLCLS(h);
  fs::create_directories(dir / "names");
  for (const char* n : {"b.txt", "a.txt", "c.dat"}) std::ofstream(dir / "names" / n) << n << "\n";
}
}  // namespace

TEST_F(DataFunctions, DataSetListsAndExistence) {
  fixtureWorkspace(dir_);
  // LISTFILE answers the names themselves, but only their count once an output file is given, as
  // FILELIST does. An empty list is a quoted blank: the new coverages have no points. The
  // directory "notes" is in the workspace but must not pass for a coverage.
  expectResults({
      {"[filelist ws out.txt -coverage]", "2"},
      {"[listfile ws -coverage]", "roads wells"},
      {"[listfile ws -coverage -point]", "' '"},
      {"[listfile names/* -file]", "a.txt b.txt c.dat"},
      {"[listfile names/*.txt -file]", "a.txt b.txt"},
      {"[listfile * -directory]", "names ws"},
      {"[listfile * -workspace]", "ws"},
      {"[listfile ws!* -tablo]", "LANDUSE"},
      {"[listfile names/* -file -full list.txt]", "3"},
      {"[exists names/a.txt]", ".TRUE."},
      {"[exists names/a.txt -file]", ".TRUE."},
      {"[exists names -file]", ".FALSE."},
      {"[exists names -directory]", ".TRUE."},
      {"[exists ws -workspace]", ".TRUE."},
      {"[exists names -workspace]", ".FALSE."},
      {"[exists ws/roads -coverage]", ".TRUE."},
      {"[exists ws/notes -coverage]", ".FALSE."},
      {"[exists ws/roads -point]", ".FALSE."},
      {"[exists ws!landuse -tablo]", ".TRUE."},
      {"[exists ws!nosuch -tablotable]", ".FALSE."},
      {"[exists x -deflayer]", ".FALSE."},
      {"[exists ws/roads -route.*]", ".FALSE."},
  });
  // WELLS was created first and in capitals, yet the list is sorted and in lower case.
  EXPECT_EQ(slurp(dir_ / "out.txt"), "roads\nwells\n");
  EXPECT_EQ(slurp(dir_ / "list.txt"),
            (dir_ / "names/a.txt").string() + "\n" + (dir_ / "names/b.txt").string() + "\n" +
                (dir_ / "names/c.dat").string() + "\n");
  expectMessage("[filelist ws out.txt -bogus]", "Argument  >> -bogus <<  invalid, function FILELIST");
  expectMessage("[filelist ws out.txt -tin extra]", "Argument  >> extra <<  invalid, function FILELIST");
  expectMessage("[filelist ws out.txt -coverage -point.x]", "Argument  >> -point.x <<  invalid, function FILELIST");
  // Status 4 of a three-argument call names no argument: it is a count error.
  expectMessage("[listfile ws -layer -address]", "Invalid number of arguments, function LISTFILE");
  // Only the tail of the message is checked, which leaves open which argument it names.
  expectMessage("[listfile ws -coverage -point.x x]", "<<  invalid, function LISTFILE");
  expectMessage("[filelist nosuchdir out2.txt -coverage]", "Directory does not exist");
  expectMessage("[exists x -dbmstable]", "Argument  >> -dbmstable <<  invalid, function EXISTS");
  expectMessage("[exists ws/roads -point.sub]", "Argument  >> -point.sub <<  invalid, function EXISTS");
  expectMessage("[exists a b c d e f]", "Invalid number of arguments, function EXISTS");
}

TEST_F(DataFunctions, GtoolListingFourToALine) {
  fs::create_directories("tools");
  // The .zml and .ezf names must be listed without their extensions, and notes.txt must not be
  // listed at all.
  for (const char* t : {"alpha.zml", "beta.zml", "gamma.ezf", "delta.zml", "eps.zml", "notes.txt"})
    std::ofstream(dir_ / "tools" / t) << "&type x\n";
  int32_t st = 0;
  SRCPTH(3, Field::of((dir_ / "tools").string()), st);
  ASSERT_EQ(st, 0);
  MessageCapture cap;
  ZMLLAT(Field::of(""));
  EXPECT_TRUE(cap.has("GTOOL directory " + (dir_ / "tools").string())) << cap.text();
  // Each name is set to the right of a 19-character column: alpha gets 14 blanks before it. Four
  // columns with a blank between them make a line of 4 * 19 + 3 = 79 characters.
  auto right = [](const char* n) { return std::string(19 - std::string(n).size(), ' ') + n; };
  EXPECT_TRUE(cap.has(right("alpha") + " " + right("beta") + " " + right("delta") + " " + right("eps")))
      << cap.text();
  EXPECT_TRUE(cap.has(right("gamma"))) << cap.text();
  EXPECT_FALSE(cap.has("notes")) << cap.text();
  // The first listing contained alpha, so the capture must be emptied before checking that the
  // listing for "g" leaves it out.
  cap.clear();
  ZMLLAT(Field::of("g"));
  EXPECT_TRUE(cap.has(right("gamma"))) << cap.text();
  EXPECT_FALSE(cap.has("alpha")) << cap.text();
}

TEST_F(DataFunctions, MapLibraryListsAndLayers) {
  std::string oldHome = getenv("GAVHOME") ? getenv("GAVHOME") : "";
  // The LIBRARIES table is written below this directory, so GAVHOME has to point here before any
  // library is looked up.
  setenv("GAVHOME", dir_.c_str(), 1);
  std::string lib = (dir_ / "libs/roads").string();
  fs::create_directories(lib + "/tablo");
  fs::create_directories(dir_ / "vaultix");  // the archive definitions: none registered
  // The directory for Parcels is never created. Its row alone does not make it a library, so the
  // list shows only roads, and parcels.main does not exist.
  addRows((dir_ / "tablo").string(), "LIBRARIES", "GAV", {{"NAME", 32}, {"LOCATION", 128}},
          {{"Parcels", (dir_ / "libs/parcels").string()}, {"roads", lib}});
  // The coverage named for EMPTY does not exist. The plain layer list still shows that layer,
  // because it comes from the table's rows; asking for polygons leaves only main.
  addRows(lib, "layers", "gav", {{"NAME", 16}, {"COVERAGE", 32}},
          {{"MAIN", "main"}, {"POINTS", "pts"}, {"EMPTY", "none"}});
  coverageWith(lib + "/main", {1, 3});
  coverageWith(lib + "/pts", {2});
  expectResults({
      {"[listfile * -library]", "roads"},
      {"[listfile roads -layer]", "empty main points"},
      {"[listfile roads -layer -polygon]", "main"},
      {"[exists roads.main -layer]", ".TRUE."},
      {"[exists roads.nosuch -layer]", ".FALSE."},
      {"[exists parcels.main -layer]", ".FALSE."},
      {"[exists roads -library]", ".TRUE."},
      {"[listfile * -vxdatabase]", "' '"},
  });
  expectMessage("[listfile nolib -layer]", "Library NOLIB does not exist");
  // The archive client takes only a wild card as the database pattern.
  expectMessage("[listfile anything -vxdatabase]", "Invalid wild card: anything.");
  // An empty old value is treated as unset. The variable must be put back because later tests
  // share this process's environment.
  if (oldHome.empty()) unsetenv("GAVHOME");
  else setenv("GAVHOME", oldHome.c_str(), 1);
}

TEST_F(DataFunctions, ExistenceOfEveryKindOfDataSet) {
  fixtureWorkspace(dir_);
  std::string ws = (dir_ / "ws").string();
  coverageWith(ws + "/parcels", {1, 2, 3});
  int32_t h = 0, st = 0;
  // This adds the BUS table to the coverage. It is what makes -route.bus and -route.* true for
  // parcels, and it appears as PARCELS.RATBUS in the table list below.
  TBLCAT(h, Field::of(ws + "/parcels"), 8, Field::of("BUS"), 0, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("RID"), Field::of(""), Field::of(""), kTblInt, 4, 5, 0, 4, 0, -1, -1, -1, -1, 0, st);
  TBLCLS(h);
  // Each directory gets one header file holding just a newline, so the name of that file alone
  // decides the kind: grid.hdr makes elev a grid and not a stack.
  for (const auto& [d, f] : std::vector<std::pair<const char*, const char*>>{
           {"ws/elev", "grid.hdr"}, {"ws/stk", "stack.hdr"}, {"ws/tin1", "tinhdr.adf"}}) {
    fs::create_directories(dir_ / d);
    std::ofstream(dir_ / d / f) << "\n";
  }
  // The coverage roads has no features, so it answers .FALSE. to the route, network and clean
  // questions, but -all still lists it. The route name is found whatever its case: bus matches
  // BUS. An unknown library is simply .FALSE. here, whereas listing its layers is an error.
  expectResults({
      {"[exists ws/parcels -point]", ".TRUE."},
      {"[exists ws/parcels -line]", ".TRUE."},
      {"[exists ws/parcels -arc]", ".TRUE."},
      {"[exists ws/parcels -polygon]", ".TRUE."},
      {"[exists ws/parcels -node]", ".FALSE."},
      {"[exists ws/parcels -tic]", ".FALSE."},
      {"[exists ws/parcels -route.bus]", ".TRUE."},
      {"[exists ws/parcels -route.*]", ".TRUE."},
      {"[exists ws/parcels -route.car]", ".FALSE."},
      {"[exists ws/roads -route.*]", ".FALSE."},
      {"[exists ws/parcels -network]", ".TRUE."},
      {"[exists ws/parcels -link]", ".TRUE."},
      {"[exists ws/roads -network]", ".FALSE."},
      {"[exists ws/parcels -clean]", ".TRUE."},
      {"[exists ws/roads -clean]", ".FALSE."},
      {"[exists ws/parcels -address]", ".FALSE."},
      {"[exists ws/elev -grid]", ".TRUE."},
      {"[exists ws/elev -stack]", ".FALSE."},
      {"[exists ws/stk -stack]", ".TRUE."},
      {"[exists ws/tin1 -tin]", ".TRUE."},
      {"[exists ws/roads -tin]", ".FALSE."},
      {"[exists nolib -library]", ".FALSE."},
      {"[exists db -vxdatabase]", ".FALSE."},
      {"[listfile ws -coverage -route.bus]", "parcels"},
      {"[listfile ws -coverage -polygon]", "parcels"},
      {"[listfile ws -coverage -all]", "parcels roads wells"},
      {"[listfile ws -grid]", "elev"},
      {"[listfile ws -stack]", "stk"},
      {"[listfile ws -tin]", "tin1"},
      {"[listfile ws!* -tablo]", "LANDUSE PARCELS.AAT PARCELS.PAT PARCELS.RATBUS"},
      {"[listfile ws!land* -tablo -full]", ws + "/tablo!gav!landuse"},
  });
}

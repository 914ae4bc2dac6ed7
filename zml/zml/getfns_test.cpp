// The GET functions through the evaluator, against a double of the windowed pop-up list that
// records what it is shown and answers with scripted picks; typed answers (asked in the
// response form's double) come from the terminal script. Also the option parsers and validators as tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/datenum.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/onetoken.h"
#include "platform/gvbase/ttread.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabletest.h"
#include "tests/support/gavtest.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/getfns.h"
#include "zml/smgsys/popup.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/blocks.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/testutil.h"

namespace fs = std::filesystem;

namespace {
// The pop-up double: each showing records its entries, flags and title and takes the next pick
// (closed when the script has run out).
struct Shown {
  // Entry texts as lstgetC returns them, kept in list order. Index 0 here is list number 1, so a
  // scripted pick of 2 selects entries[1].
  std::vector<std::string> entries;
  // The flags word as the caller passed it. The tables below show its make-up: 4 stands unless
  // -nosort is given, -none adds 1 and -other adds 2, so "-none -other" arrives as 7 and "-other"
  // alone as 6.
  int32_t flags = 0;
  std::string title;
};
struct PopDouble {
  std::deque<int32_t> picks;
  std::vector<Shown> shown;
};
// The one PopDouble lives in a function static because the installed lambdas capture nothing. They
// and the test bodies reach the same script and the same records through this call.
PopDouble& pops() {
  static PopDouble d;
  return d;
}
void installPopup(std::deque<int32_t> picks) {
  // Starting from a fresh PopDouble drops earlier showings as well as unused picks, so shown[0] is
  // the first list since the latest installPopup. Tests that run several calls rely on this and
  // install again before each one.
  pops() = PopDouble();
  pops().picks = std::move(picks);
  // The pick is handed over without comparing it with count. A script can therefore answer 1 to an
  // empty list, and the function under test has to cope with that. Besides list numbers, 0 stands
  // for "_none_", -1 for "_other_" and -99 for a closed list.
  popupLayer().pop = [](int32_t count, int32_t, int32_t flags, const int32_t*, CText title, int32_t& pick) {
    Shown s;
    for (int32_t i = 1; i <= count; ++i) {
      char t[kListEntryWidth + 1];
      lstgetC(t, i, static_cast<int32_t>(kListEntryWidth));
      s.entries.push_back(t);
    }
    s.flags = flags;
    s.title = std::string(Field::view(title));
    pops().shown.push_back(s);
    // Running out of picks counts as closing the list. This ends the cases where a blank typed
    // answer brings the list back: with picks {-1} the first showing asks for typing, and the
    // second finds the script empty and closes.
    if (pops().picks.empty()) {
      pick = -99;
      return;
    }
    pick = pops().picks.front();
    pops().picks.pop_front();
  };
  // The symbol chooser of the windowed class offers the range's numbers as a list: the same
  // double picks in it (0 "_none_" is NONE, -1 OTHER: the number is typed).
  popupLayer().sym = [](int32_t cls, CText range, int32_t, int32_t flags, const int32_t* placement, CText prompt,
                        Text answer, int32_t& pick) {
    int32_t count = 0, width = 0, st = 0, p = -99;
    // The list is shared with the other functions, so it is emptied before FUNLSY fills it with
    // this range. The pop call below then reads its entries from number 1.
    LSTCLR();
    FUNLSY(cls, std::string(Field::view(range)), count, width, st);
    popupLayer().pop(count, width, flags, placement, prompt, p);
    Field::blank(answer);
    // A list number is turned into the symbol text, and pick becomes a plain 1 for "chosen". For
    // range 1-10,20->25 and scripted pick 12, entry 12 is "21", so answer is "21" and pick is 1. A
    // 0 becomes -99, while -1 and -99 pass through with a blank answer.
    pick = p == 0 ? -99 : p;
    if (p > 0) {
      char t[kListEntryWidth + 1];
      lstgetC(t, p, static_cast<int32_t>(kListEntryWidth));
      Field::set(answer, t);
      pick = 1;
    }
  };
  // Questions show in windows in the windowed class: the response form's double answers with
  // the next line of the terminal script, after the prompt as the terminal shows it.
  popupLayer().rsp = [](CText prompt, CText, int32_t, Text answer, int32_t& length, int32_t& status) {
    // The colon and blank are added here, which is why the tests expect "Enter item: " as a prompt
    // but "Enter a cover name" as a pop-up title.
    std::string p = std::string(Field::view(prompt)) + ": ";
    PRMZML(Field::of(p), static_cast<int32_t>(p.size()));
    Chars<1024> line;
    int32_t n = 0;
    TTREAD(line, n, status);
    Field::blank(answer);
    // A failed read gives length 0 and so a blank answer. Otherwise the length is held between 0
    // and the size of the answer field, which keeps the string_view below inside what the field
    // can take.
    length = status == 0 ? std::clamp<int32_t>(n, 0, static_cast<int32_t>(answer.size())) : 0;
    Field::set(answer, std::string_view(line.data(), static_cast<std::size_t>(length)));
  };
}

class GetFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    zmlTestStart();
    ZMLINI();
    // The old directory is noted before the assertion on WRKCRE. Google Test runs TearDown even
    // after a fatal failure in SetUp, and TearDown needs this path to go back to.
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zmlget_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    int32_t st = 0;
    WRKCRE(Field::of((dir_ / "ws").string()), st);
    ASSERT_EQ(st, 0);
    ws_ = (dir_ / "ws").string();
    fs::current_path(ws_);
    // A terminal was set and the display is windowed: the pop-up double answers.
    zmlcmn().ints.terminalTypeSet = 1;
    smgcmn().dclass = 2;
  }
  void TearDown() override {
    // The pop-up layer, the display class and the terminal script are process-wide, so each is put
    // back for the tests that follow. The current directory is changed before the tree is removed,
    // because the process would otherwise be standing inside the directory being deleted.
    popupLayer() = popupLayerStandIns();
    smgcmn().dclass = 1;
    gvLinesReset();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // The workspace's coverages: roads and wells plain, parcels with points, lines, polygons and
  // the route subclass BUS.
  void coverages() {
    coverageWith(ws_ + "/wells", {});
    coverageWith(ws_ + "/roads", {2});
    coverageWith(ws_ + "/parcels", {1, 2, 3});
    int32_t h = 0, st = 0;
    // The 8 is the same code that FUNACV yields for -ROUTE, so "-route.bus" finds this table on
    // parcels and passes over roads and wells.
    TBLCAT(h, Field::of(ws_ + "/parcels"), 8, Field::of("BUS"), 0, st);
    ASSERT_EQ(st, 0);
    TBLADI(h, 0, Field::of("RID"), Field::of(""), Field::of(""), kTblInt, 4, 5, 0, 4, 0, -1, -1, -1, -1, 0, st);
    TBLCLS(h);
  }
  // Table LANDUSE: CODE (integer), NAME (character), AREA (number, 2 decimals), SEEN (date), and CODEX
  // redefining the first two columns.
  void table() {
    int32_t h = 0, st = 0;
    TBLDEF(Field::of("LANDUSE"), Field::of(ws_), Field::of("GAV"), 0, h, st);
    ASSERT_EQ(st, 0);
    TBLADI(h, 0, Field::of("CODE"), Field::of(""), Field::of(""), kTblInt, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, st);
    TBLADI(h, 0, Field::of("NAME"), Field::of(""), Field::of(""), kTblChar, 12, 12, -1, 0, 0, 0, 0, 0, 0, 0, st);
    TBLADI(h, 0, Field::of("AREA"), Field::of(""), Field::of(""), kTblNum, 8, 8, 2, 0, 0, 0, 0, 0, 0, 0, st);
    // A date is stored in 8 characters and shown in 10, as 12/15/2025 is. The cases for SEEN type
    // it in that shown form.
    TBLADI(h, 0, Field::of("SEEN"), Field::of(""), Field::of(""), kTblDate, 8, 10, -1, 0, 0, 0, 0, 0, 0, 0, st);
    TBLADI(h, 1, Field::of("CODEX"), Field::of(""), Field::of(""), kTblChar, 2, 2, -1, 0, 0, 0, 0, 0, 0, 1, st);
    ASSERT_EQ(st, 0);
    // The record length is asked for once the columns have been added, since it sizes the row
    // buffers and is passed to each TBLENC call below.
    int32_t reclen = TBLINF(h, 2);
    TblItem code, name, area, seen;
    int32_t e = 0;
    TBLEXI(h, Field::of("CODE"), code, e);
    TBLEXI(h, Field::of("NAME"), name, e);
    TBLEXI(h, Field::of("AREA"), area, e);
    TBLEXI(h, Field::of("SEEN"), seen, e);
    struct Row {
      int32_t code;
      const char* name;
      double area, seen;
    };
    int32_t rec = 0;
    // Numeric and date columns are encoded from the number, with a one-blank text as filler; NAME
    // is encoded from the text, with 0 as the number. Dates are written as year, month and day in
    // one number, 20240301 for 1 March 2024. Records are numbered from 1, since rec is raised
    // before the put.
    for (const Row& r : {Row{1, "forest", 3.5, 20240301}, Row{2, "lake", 1.25, 20251215}}) {
      std::vector<char> row(static_cast<std::size_t>(reclen));
      TBLIBF(h, row, reclen, st);
      TBLENC(code, r.code, Field::of(" "), 1, reclen, row, st);
      TBLENC(name, 0, Field::of(r.name), static_cast<int32_t>(std::strlen(r.name)), reclen, row, st);
      TBLENC(area, r.area, Field::of(" "), 1, reclen, row, st);
      TBLENC(seen, r.seen, Field::of(" "), 1, reclen, row, st);
      TBLPUT(h, ++rec, row, st);
      ASSERT_EQ(st, 0);
    }
    TBLCLS(h);
  }
  std::string full(const std::string& name) { return (fs::path(ws_) / name).string(); }
  fs::path dir_, old_;
  std::string ws_;
};

std::string upperOf(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// One evaluator call with its script: picks answer the lists, typed answers the questions that a
// pick of -1 leads to, and result is the whole expanded line. An empty choice shows up there as
// two quotes around a blank.
struct Call {
  const char* line;
  std::deque<int32_t> picks;
  std::vector<std::string> typed;
  std::string result;
};
}  // namespace

// Checks which coverages each filter lets into the list and which flags reach the pop-up. The
// feature type narrows by content: -polygon and -route.bus leave only parcels, while the bare call
// lists the three by name. An empty entries vector means the list is not compared, as for -nosort,
// where no order is promised.
TEST_F(GetFunctions, CoverageChoices) {
  coverages();
  struct Row {
    Call call;
    std::vector<std::string> entries;  // of the first showing
    int32_t flags;
  };
  std::vector<Row> rows = {
      {{"[getcover]", {1}, {}, full("parcels")}, {"parcels", "roads", "wells"}, 4},
      {{"[getcover -none -other]", {0}, {}, "' '"}, {"parcels", "roads", "wells"}, 7},
      {{"[getcover -nosort]", {}, {}, "' '"}, {}, 0},
      {{"[getcover # -route.bus]", {1}, {}, full("parcels")}, {"parcels"}, 4},
      {{"[getcover . -polygon 'Pick one']", {-99}, {}, "' '"}, {"parcels"}, 4},
      {{"[getcover p* -all]", {1}, {}, full("parcels")}, {"parcels"}, 4},
  };
  for (const auto& r : rows) {
    installPopup(r.call.picks);
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(r.call.line);
    EXPECT_EQ(e.status, 0) << r.call.line << "\n" << cap.text();
    EXPECT_EQ(e.line, r.call.result) << r.call.line;
    // This has to be a fatal check, because the lines after it index shown[0].
    ASSERT_FALSE(pops().shown.empty()) << r.call.line;
    if (!r.entries.empty()) {
      EXPECT_EQ(pops().shown[0].entries, r.entries) << r.call.line;
    }
    EXPECT_EQ(pops().shown[0].flags, r.flags) << r.call.line;
  }
  // The last row of the table has no prompt, so its title is empty. The call after it gives one in
  // quotes, and the title arrives without them.
  EXPECT_EQ(pops().shown[0].title, "");
  installPopup({-99});
  zmlExpand("[getcover . -polygon 'Pick one']");
  EXPECT_EQ(pops().shown[0].title, "Pick one");
}

// Refusals come in two kinds: a wrong number of arguments, or one argument named in the message.
// Both end with status 2 before a list is shown. In the parser tables these are status -2 and the
// position of the bad argument: for -marker -range 1-10,2000 FUNASY gives 3, and the third
// argument is the one quoted.
TEST_F(GetFunctions, RefusedArgumentsAndNoTerminal) {
  coverages();
  struct Row {
    const char* line;
    const char* message;
  };
  for (const Row& r : std::vector<Row>{
           {"[getcover * -point.roads]", "Argument  >> -point.roads <<  invalid, function GETCOVER"},
           {"[getcover * -bogus]", "Argument  >> -bogus <<  invalid, function GETCOVER"},
           {"[gettin a b c]", "Invalid number of arguments, function GETTIN"},
           {"[getlibrary -tile]", "Invalid number of arguments, function GETLIBRARY"},
           {"[getsymbol -marker -range 1-10,2000]", "Argument  >> 1-10,2000 <<  invalid, function GETSYMBOL"},
           {"[getfile -file]", "Argument  >> -file <<  invalid, function GETFILE"},
           {"[getdatalayer]", "Invalid number of arguments, function GETDATALAYER"},
           {"[getchoice]", "Invalid number of arguments, function GETCHOICE"},
       }) {
    installPopup({});
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(r.line);
    EXPECT_EQ(e.status, 2) << r.line;
    EXPECT_TRUE(cap.has(r.message)) << r.line << "\n" << cap.text();
    EXPECT_TRUE(pops().shown.empty()) << r.line;
  }
  // With no terminal type set the functions stop before asking. The scripted pick of 1 must stay
  // unused, the line must come back empty, and the general "Error evaluating" message must not be
  // added to the specific one.
  zmlcmn().ints.terminalTypeSet = 0;
  for (const char* line : {"[getcover]", "[getfile *]", "[getchoice a b]", "[getlayercols x]"}) {
    installPopup({1});
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(line);
    EXPECT_EQ(e.status, 2) << line;
    EXPECT_EQ(e.line, "") << line;
    EXPECT_TRUE(cap.has("Terminal type has not been set with the &TERMINAL directive")) << line << cap.text();
    EXPECT_FALSE(cap.has("Error evaluating")) << line << cap.text();
    EXPECT_TRUE(pops().shown.empty()) << line;
  }
}

TEST_F(GetFunctions, TypedAnswers) {
  coverages();
  table();
  std::ofstream("survey.dat") << "x\n";
  std::ofstream("notes.txt") << "x\n";
  fs::create_directories("files");
  std::ofstream("files/my file.txt") << "x\n";
  std::ofstream("files/notes.txt") << "x\n";
  // Typed answers are checked against the data, then returned in the form the data has. 3.5 for
  // AREA comes back as 3.50, since the item has two decimals, and "name" as NAME. CODEX, being a
  // redefined item, is accepted only with -other. 12/16/2025 is refused because no row holds it,
  // and 2025-12-15 because it is not in the item's date form.
  std::vector<Call> calls = {
      // A picked name with a blank comes back quoted, one without unquoted.
      {"[getfile files/* -file]", {1}, {}, "'files/my file.txt'"},
      {"[getfile files/* -file]", {2}, {}, "files/notes.txt"},
      // "_other_", an invalid name asked again, then a valid one.
      {"[getcover -other]", {-1}, {"nosuch", "roads"}, full("roads")},
      // A blank answer shows the list again.
      {"[getcover -other]", {-1, 2}, {""}, full("roads")},
      {"[gettin -other]", {-1, -99}, {"roads", ""}, "' '"},
      {"[getitem .!landuse -tablo]", {-1}, {"name"}, "NAME"},
      {"[getitem .!landuse -tablo]", {-1}, {"codex", ""}, "' '"},
      {"[getitem .!landuse -tablo -other]", {-1}, {"codex"}, "CODEX"},
      {"[getitem .!landuse -tablo -ordinary -character]", {-1}, {"code", "name"}, "NAME"},
      {"[getitem .!landuse -tablo]", {2}, {}, "NAME"},
      {"[getfile *.dat -file -noextension]", {-1}, {"survey"}, "survey.dat"},
      {"[getfile *.dat -file -noextension]", {1}, {}, "survey.dat"},
      {"[getfile * -file]", {-1}, {"nosuch.dat", "notes.txt"}, "notes.txt"},
      {"[getsymbol -marker -range 1-10,20->25]", {12}, {}, "21"},
      {"[getsymbol -line -range 1-100]", {-1}, {"101", " 12"}, "12"},
      {"[getunique .!landuse -tablo area]", {-1}, {"3.5"}, "3.50"},
      {"[getunique .!landuse -tablo area]", {-1}, {"9", ""}, "' '"},
      {"[getunique .!landuse -tablo name]", {2}, {}, "lake"},
      {"[getunique .!landuse -tablo code]", {-1}, {"2"}, "2"},
      {"[getunique .!landuse -tablo seen]", {-1}, {"12/15/2025"}, "12/15/2025"},
      {"[getunique .!landuse -tablo seen]", {-1}, {"12/16/2025", "2025-12-15", ""}, "' '"},
      {"[getfile .!* -tablo]", {-1}, {".!landuse"}, ws_ + "/tablo!gav!landuse"},
      {"[getdeflayers]", {1}, {}, "' '"},
  };
  for (const auto& c : calls) {
    installPopup(c.picks);
    gvLineQueue(c.typed);
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(c.line);
    EXPECT_EQ(e.status, 0) << c.line << "\n" << cap.text();
    EXPECT_EQ(e.line, c.result) << c.line << "\n" << cap.text();
  }
  // The messages and prompts of a refused answer.
  struct Said {
    const char* line;
    std::vector<std::string> typed;
    const char* prompt;
    const char* message;
  };
  // Each script types a wrong name and then a blank line. The wrong name brings the message and a
  // new question; the blank goes back to the list, where the exhausted picks close it. The result
  // is therefore an empty choice, not an error.
  for (const Said& s : std::vector<Said>{
           {"[getcover -other]", {"nosuch", ""}, "Enter a cover name: ", "Invalid cover."},
           {"[getcover # -region -other]", {"nosuch", ""}, "Enter a region cover name: ", "Invalid region cover."},
           {"[gettin -other]", {"nosuch", ""}, "Enter a tin name: ", "Invalid tin."},
           {"[getitem .!landuse -tablo]", {"nosuch", ""}, "Enter item: ", "Invalid item"},
           {"[getunique .!landuse -tablo area]", {"7", ""}, "Enter item value: ", "Invalid item value"},
           {"[getfile * -directory 'Which one']", {"nosuch", ""}, "Which one: ", "Invalid directory"},
           {"[getsymbol -text]", {"2000", ""}, "Enter a symbol number: ", "Invalid symbol number"},
       }) {
    installPopup({-1});
    // Clearing the terminal script also clears the prompts recorded by earlier calls, so that
    // index 0 below is the first prompt of this one.
    gvLinesReset();
    gvLineQueue(s.typed);
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(s.line);
    // [GETSYMBOL] gives its result as it stands: nothing, unquoted.
    EXPECT_EQ(e.line, std::string(s.line).find("getsymbol") != std::string::npos ? "" : "' '") << s.line;
    EXPECT_TRUE(cap.has(s.message)) << s.line << "\n" << cap.text();
    ASSERT_FALSE(gvPromptsShown().empty()) << s.line;
    EXPECT_EQ(gvPromptsShown()[0], s.prompt) << s.line;
  }
  // The symbol list of a range, in range order.
  installPopup({-99});
  zmlExpand("[getsymbol -marker -range 1-10,20->25]");
  ASSERT_EQ(pops().shown.size(), 1u);
  // The range 1-10 gives ten entries and 20->25 six more, 16 in all. Index 10 is the eleventh
  // entry and so the first number after the gap.
  ASSERT_EQ(pops().shown[0].entries.size(), 16u);
  EXPECT_EQ(pops().shown[0].entries[10], "20");
  // Messages are fully on while the user is asked, and as they were afterwards.
  MESOFF(2);
  installPopup({-1});
  gvLineQueue({"nosuch", ""});
  {
    MessageCapture cap;
    zmlExpand("[getcover -other]");
    EXPECT_TRUE(cap.has("Invalid cover.")) << cap.text();
  }
  EXPECT_EQ(VALMES(), 2);
  MESON();
  // Without a caller's prompt the default one titles the pop-ups shown after it.
  installPopup({-1, -99});
  gvLineQueue({""});
  zmlExpand("[getcover -other]");
  ASSERT_EQ(pops().shown.size(), 2u);
  EXPECT_EQ(pops().shown[1].title, "Enter a cover name");
}

// A picked or typed name keeps the case it has on disk: the name lower-cased would name no file
// on a case-sensitive file system. A typed name that exists only lower-cased is still folded.
// A typed file name is taken in the wild card's directory unless it is a full path.
TEST_F(GetFunctions, ChosenNamesNameWhatExists) {
  coverages();
  std::ofstream("SURVEY.DAT") << "x\n";
  fs::create_directories("Sub Dir");
  std::ofstream("Sub Dir/Inner File.TXT") << "x\n";
  // The typed "survey" has to match SURVEY.DAT through the pattern *.dat and come back in the
  // disk's case, while ROADS falls back to the existing roads. With "../SURVEY.DAT" the directory
  // is put in front and the dots are kept as typed. Results with a blank in them are quoted.
  std::vector<Call> calls = {
      {"[getfile 'Sub Dir/*' -file]", {1}, {}, "'Sub Dir/Inner File.TXT'"},
      {"[getfile 'Sub Dir/*' -file -other]", {-1}, {"Inner File.TXT"}, "'Sub Dir/Inner File.TXT'"},
      {"[getfile *.dat -file -noextension]", {-1}, {"survey"}, "SURVEY.DAT"},
      {"[getfile * -directory]", {1}, {}, "'" + full("Sub Dir") + "'"},
      {"[getcover -other]", {-1}, {"ROADS"}, full("roads")},
      // A typed full path stands for itself, whatever the wild card's directory.
      {"[getfile 'Sub Dir/*' -file -other]", {-1}, {full("SURVEY.DAT")}, full("SURVEY.DAT")},
      {"[getfile 'Sub Dir/*' -file -other]", {-1}, {"../SURVEY.DAT"}, "'Sub Dir/../SURVEY.DAT'"},
  };
  for (const auto& c : calls) {
    installPopup(c.picks);
    gvLineQueue(c.typed);
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(c.line);
    EXPECT_EQ(e.status, 0) << c.line << "\n" << cap.text();
    EXPECT_EQ(e.line, c.result) << c.line << "\n" << cap.text();
  }
}

// A typed answer longer than its field is refused and asked again, never returned cut short.
TEST_F(GetFunctions, OverlongAnswersAreRefused) {
  struct Said {
    const char* line;
    std::vector<std::string> typed;
    const char* result;
    const char* message;
  };
  // 200 letters are too many, so the choice is refused and asked again, even though -other accepts
  // free text. In the last row "pink" is followed by 300 blanks; trailing blanks do not count
  // towards the length, so it is accepted with no second question. An empty message means that
  // none is looked for.
  for (const Said& s : std::vector<Said>{
           {"[getchoice red green -other]", {std::string(200, 'q'), ""}, "' '", "Invalid choice"},
           {"[getchoice red green -other]", {std::string(200, 'q'), "pink"}, "pink", "Invalid choice"},
           {"[getchoice red green -other]", {"pink" + std::string(300, ' ')}, "pink", ""},
       }) {
    installPopup({-1});
    gvLinesReset();
    gvLineQueue(s.typed);
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(s.line);
    EXPECT_EQ(e.status, 0) << s.line;
    EXPECT_EQ(e.line, s.result) << s.line;
    if (*s.message) {
      EXPECT_TRUE(cap.has(s.message)) << s.line << "\n" << cap.text();
    }
  }
}

TEST_F(GetFunctions, ChoicesSetTheirVariable) {
  // With -pairs the arguments go two by two, a name to show and a value to store. Pick 2 from a 1
  // b 2 returns b and sets x to 2. A typed beginning is completed when it fits a choice: "ban"
  // gives banana, "gr" gives green. Free text such as "pink" needs -other.
  std::vector<Call> calls = {
      {"[getchoice -pairs a 1 b 2 -var x]", {2}, {}, "b"},
      {"[getchoice -pairs apple 1 banana 2 -var x]", {-1}, {"ban"}, "banana"},
      {"[getchoice red green blue]", {-1}, {"gr"}, "green"},
      {"[getchoice red green blue -other]", {-1}, {"pink"}, "pink"},
      {"[getchoice 'one two' three]", {1}, {}, "'one two'"},
      {"[getchoice red green]", {}, {}, "' '"},
  };
  std::vector<std::string> values = {"2", "2", "<undefined>", "<undefined>", "<undefined>", "<undefined>"};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto& c = calls[i];
    installPopup(c.picks);
    gvLineQueue(c.typed);
    MessageCapture cap;
    ZmlExpansion e = zmlExpand(c.line);
    EXPECT_EQ(e.status, 0) << c.line << "\n" << cap.text();
    EXPECT_EQ(e.line, c.result) << c.line;
    // Only the first two calls have -var, so only their values are compared.
    if (i < 2) {
      EXPECT_EQ(zmlVar("x"), values[i]) << c.line;
    }
  }
  // Closed without a choice: the selection is cleared, the variable is set blank.
  installPopup({-99});
  zmlExpand("[getchoice -pairs a 1 b 2 -var y]");
  EXPECT_EQ(zmlVar("y"), "");
}

TEST_F(GetFunctions, LayerListsAreEmpty) {
  for (const char* line : {"[getdeflayers]", "[getdeflayers -point -qel]", "[getdatalayer x]", "[getlayercols x]"}) {
    // The double answers 1 although the list is empty. The functions must treat that as no choice
    // and not read an entry that does not exist.
    installPopup({1});
    ZmlExpansion e = zmlExpand(line);
    EXPECT_EQ(e.status, 0) << line;
    EXPECT_EQ(e.line, "' '") << line;
    ASSERT_EQ(pops().shown.size(), 1u) << line;
    EXPECT_TRUE(pops().shown[0].entries.empty()) << line;
    EXPECT_EQ(pops().shown[0].flags, 0) << line;
  }
}

TEST_F(GetFunctions, ClosedWithoutWindows) {
  coverages();
  // Display class 1 shows nothing: the pick stays "closed" and nothing is chosen, whatever an
  // earlier call picked.
  installPopup({1});
  // This call leaves a pick of 1 behind on purpose. If the next call, which shows no window, did
  // not reset it to -99, it would return parcels again.
  EXPECT_EQ(zmlExpand("[getcover]").line, full("parcels"));
  smgcmn().dclass = 1;
  installPopup({1});
  EXPECT_EQ(zmlExpand("[getcover]").line, "' '");
  EXPECT_TRUE(pops().shown.empty());
  EXPECT_EQ(sortArea().pick, -99);
  // A chosen path longer than the caller's capacity.
  smgcmn().dclass = 2;
  installPopup({1});
  DataSetRequest r;
  int32_t st = 0;
  FUNACV({}, r, st);
  std::string result;
  // The capacity of 5 is shorter than the path that pick 1 selects. FUNCOV reports -1 and leaves
  // the result empty, so a caller does not get a shortened path that could name something else.
  FUNCOV(r, result, 5, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(result, "");
  // An empty directory still offers "_other_" when asked.
  fs::create_directories("empty");
  installPopup({});
  FileRequest f;
  FUNAFL({"empty/*", "-other"}, f, st);
  ASSERT_EQ(st, 0);
  FUNFIL(f, result, 1024, st);
  // Closing the list is not a failure, so the status stays 0. The flags of 6 are 4 for sorting
  // plus 2 for "_other_", and they are passed on although there are no entries.
  EXPECT_EQ(st, 0);
  ASSERT_EQ(pops().shown.size(), 1u);
  EXPECT_TRUE(pops().shown[0].entries.empty());
  EXPECT_EQ(pops().shown[0].flags, 6);
}

// The parsers share one status scheme: 0 for success, -2 for a wrong number of arguments, and
// otherwise the position of the refused argument counted from 1. "* -BOGUS" gives 2. On refusal
// only the status is compared, so the other columns of such rows carry no meaning.
TEST(GetParsers, DataSetOptions) {
  struct Row {
    std::vector<std::string> args;
    int32_t status, cls, code;
    std::string wild, subclass;
  };
  for (const Row& r : std::vector<Row>{
           {{}, 0, 1, 1, "*", ""},
           {{"#", "-ROUTE.roads"}, 0, 2, 8, "*", "roads"},
           {{"*", "-POINT.roads"}, 2, 2, 1, "*", "roads"},
           {{"*", "-BOGUS"}, 2, 1, 1, "*", ""},
           {{"*", "#", "'A prompt'"}, 0, 1, 1, "*", ""},
           {{"-other", "dir/r*", "-tat.names"}, 0, 2, 6, "r*", "names"},
           {{"*", "-annotations.t"}, 0, 3, 6, "*", "t"},
           {{"a", "b", "c", "d"}, -2, 1, 1, "*", ""},
       }) {
    DataSetRequest q;
    int32_t st = 0;
    FUNACV(r.args, q, st);
    EXPECT_EQ(st, r.status) << (r.args.empty() ? "" : r.args.back());
    if (st != 0) continue;
    EXPECT_EQ(q.cls, r.cls);
    EXPECT_EQ(q.code, r.code);
    EXPECT_EQ(q.wild, r.wild);
    EXPECT_EQ(q.subclass, r.subclass);
  }
  DataSetRequest q;
  int32_t st = 0;
  // "dir/r*" is split at the slash into a directory and a pattern. The same request is then
  // reused: FUNAIM must replace both parts, so "imgs", which has no wild card, becomes the
  // directory and the pattern goes back to "*".
  FUNACV({"-other", "dir/r*", "-tat.names"}, q, st);
  EXPECT_EQ(q.dir, "dir");
  EXPECT_EQ(q.flags, 6);
  FUNATN({"a", "b", "c"}, q, st);
  EXPECT_EQ(st, -2);
  FUNAIM({"imgs", "-tiff"}, q, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(q.cls, 80);
  EXPECT_EQ(q.code, 8);
  EXPECT_EQ(q.dir, "imgs");
  EXPECT_EQ(q.wild, "*");
}

TEST(GetParsers, SymbolFileLibraryDatabase) {
  struct Sym {
    std::vector<std::string> args;
    int32_t status, cls, number;
    std::string range, prompt;
  };
  // A number of 1 comes from -number and 2 is the default, and -number or -nonumber may stand
  // before or after -range. Without a range the parser fills in 1-1035. The prompt is still in its
  // quotes at this stage.
  for (const Sym& r : std::vector<Sym>{
           {{"-marker", "-range", "1-10,20->25"}, 0, 2, 2, "1-10,20->25", ""},
           {{"-marker", "-range", "1-10,2000"}, 3, 2, 2, "", ""},
           {{"-line"}, 0, 1, 2, "1-1035", ""},
           {{"-text", "-number"}, 0, 4, 1, "1-1035", ""},
           {{"-text", "'Pick'"}, 0, 4, 2, "1-1035", "'Pick'"},
           {{"-shade", "-number", "-range", "5", "'P'"}, 0, 3, 1, "5", "'P'"},
           {{"-shade", "-range", "5", "-nonumber", "'P'"}, 0, 3, 2, "5", "'P'"},
           {{"-shade", "-range", "5", "x", "'P'"}, 4, 3, 2, "", ""},
           {{"-shade", "-number", "x", "5"}, 3, 3, 1, "", ""},
           {{"-bogus"}, 1, 0, 0, "", ""},
           {{"-line", "-range", "-3"}, 3, 0, 0, "", ""},
       }) {
    SymbolRequest q;
    int32_t st = 0;
    FUNASY(r.args, q, st);
    EXPECT_EQ(st, r.status) << r.args.back();
    if (st != 0) continue;
    EXPECT_EQ(q.cls, r.cls) << r.args.back();
    EXPECT_EQ(q.number, r.number) << r.args.back();
    EXPECT_EQ(q.range, r.range) << r.args.back();
    EXPECT_EQ(q.prompt, r.prompt) << r.args.back();
  }
  int32_t count = 0, width = 0, st = 0;
  LSTCLR();
  // The width is that of the longest entry, 2 for "25". The second call follows without emptying
  // the list, and its count is still 1035, not 16 more, so the count belongs to the range just
  // given.
  FUNLSY(2, "1-10,20->25", count, width, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(width, 2);
  FUNLSY(1, "1-1035", count, width, st);
  EXPECT_EQ(count, 1035);

  struct File {
    std::vector<std::string> args;
    int32_t status, cls, code;
    bool noext;
    std::string wild, prompt;
  };
  // The type decides the class, 50 for -tablo and 60 for files, and a missing type means a file.
  // -noextension is valid only after a type: "* -noextension" is refused at 2. A word that is
  // neither option nor quoted prompt is refused at its own position, as x is at 3 after
  // -directory.
  for (const File& r : std::vector<File>{
           {{"*.dat", "-tablo"}, 0, 50, 1, false, "*.dat", ""},
           {{"-file"}, 1, 0, 0, false, "", ""},
           {{"*", "-file", "-noextension", "'Pick one'"}, 0, 60, 1, true, "*", "'Pick one'"},
           {{"*", "-noextension"}, 2, 0, 0, false, "", ""},
           {{"*", "'A prompt'"}, 0, 60, 1, false, "*", "'A prompt'"},
           {{"*", "x", "y"}, 2, 0, 0, false, "", ""},
           {{"*", "-directory", "x", "y"}, 3, 0, 0, false, "", ""},
           {{"-other", "*", "-workspace", "-noextension"}, 0, 60, 3, true, "*", ""},
           {{"a", "b", "c", "d", "e"}, -2, 0, 0, false, "", ""},
       }) {
    FileRequest q;
    FUNAFL(r.args, q, st);
    EXPECT_EQ(st, r.status) << r.args.back();
    if (st != 0) continue;
    EXPECT_EQ(q.cls, r.cls) << r.args.back();
    EXPECT_EQ(q.code, r.code) << r.args.back();
    EXPECT_EQ(q.noExtension, r.noext) << r.args.back();
    EXPECT_EQ(q.wild, r.wild) << r.args.back();
    EXPECT_EQ(q.prompt, r.prompt) << r.args.back();
  }

  struct Lib {
    std::vector<std::string> args;
    int32_t status, code, subcode;
    std::string library;
  };
  // A layer with a feature type gets code 22 and the type's code as subcode, 3 for -polygon and 8
  // for -route, while a layer without one gets 21 and 1. The library name may be left out only for
  // -library, where it becomes "*"; -tile alone is status -2.
  for (const Lib& r : std::vector<Lib>{
           {{"-library"}, 0, 10, 1, "*"},
           {{"-library", "r*", "'P'"}, 0, 10, 1, "r*"},
           {{"-library", "r*", "'P'", "x"}, 4, 0, 0, ""},
           {{"-tile"}, -2, 0, 0, ""},
           {{"-tile", "roads"}, 0, 11, 1, "roads"},
           {{"-layer", "roads", "-polygon"}, 0, 22, 3, "roads"},
           {{"-layer", "roads", "-route.bus", "'P'"}, 0, 22, 8, "roads"},
           {{"-layer", "roads", "x", "'P'"}, 3, 0, 0, ""},
           {{"-layer", "roads", "'P'"}, 0, 21, 1, "roads"},
           {{"-bogus"}, 1, 0, 0, ""},
       }) {
    LibraryRequest q;
    FUNALB(r.args, q, st);
    EXPECT_EQ(st, r.status) << r.args.back();
    if (st != 0) continue;
    EXPECT_EQ(q.code, r.code) << r.args.back();
    EXPECT_EQ(q.subcode, r.subcode) << r.args.back();
    EXPECT_EQ(q.library, r.library) << r.args.back();
  }

  struct Db {
    std::vector<std::string> args;
    int32_t status, code, subcode;
    std::string database, second, prompt;
  };
  // The owner is joined to the database as db@owner, so second stays "*" there. For -vxlayer and
  // -vxtablotable the library goes into second instead. Names that may be left out become "*", and
  // a missing required one gives -2.
  for (const Db& r : std::vector<Db>{
           {{"-vxdbmstable", "db", "owner"}, 0, 15, 1, "db@owner", "*", ""},
           {{"-vxdbmstable", "db"}, -2, 0, 0, "", "", ""},
           {{"-vxconnect", "'Connect to'"}, 0, 18, 1, "*", "*", "'Connect to'"},
           {{"-vxconnect", "a", "b"}, 3, 0, 0, "", "", ""},
           {{"-database"}, 0, 12, 1, "*", "*", ""},
           {{"-library"}, -2, 0, 0, "", "", ""},
           {{"-vxlayer", "db", "-point", "lib", "'P'"}, 0, 26, 1, "db", "lib", "'P'"},
           {{"-vxlayer", "db", "x", "lib", "'P'"}, 3, 0, 0, "", "", ""},
           {{"-vxhview", "-layer"}, 0, 17, 25, "*", "*", ""},
           {{"-vxtablotable", "db", "lib", "'P'"}, 0, 14, 1, "db", "lib", "'P'"},
           {{"-nothing"}, 1, 0, 0, "", "", ""},
       }) {
    DatabaseRequest q;
    FUNADB(r.args, q, st);
    EXPECT_EQ(st, r.status) << r.args.back();
    if (st != 0) continue;
    EXPECT_EQ(q.code, r.code) << r.args.back();
    EXPECT_EQ(q.subcode, r.subcode) << r.args.back();
    EXPECT_EQ(q.database, r.database) << r.args.back();
    EXPECT_EQ(q.second, r.second) << r.args.back();
    EXPECT_EQ(q.prompt, r.prompt) << r.args.back();
  }
}

TEST(GetValidators, SymbolNumbers) {
  struct Row {
    const char* answer;
    const char* range;
    int32_t status;
    const char* result;
  };
  // FUNVSY rewrites the answer in place, which is how " 12" loses its blank. 0 is accepted even
  // when the range is 5-9, and 15 fails because it falls in the gap between 10 and 20. A range
  // that is itself invalid, 1-2000, refuses even a number inside it.
  for (const Row& r : std::vector<Row>{
           {" 12", "1-100", 0, "12"},
           {"101", "1-100", -1, ""},
           {"0", "5-9", 0, "0"},
           {"22", "1-10,20->25", 0, "22"},
           {"15", "1-10,20->25", -1, ""},
           {"x", "1-100", -1, ""},
           {"5", "1-2000", -1, ""},
       }) {
    std::string a = r.answer;
    int32_t st = 0;
    FUNVSY(a, 1, r.range, st);
    EXPECT_EQ(st, r.status) << r.answer;
    if (st == 0) {
      EXPECT_EQ(a, r.result) << r.answer;
    }
  }
}

TEST(GetValidators, DatesAndTokens) {
  struct Row {
    const char* text;
    const char* format;
    int32_t status;
    double value;
  };
  // The format gives the order of the parts, then 2 or 4 year digits, then the separator; with a
  // blank separator the digits run together. The value is year * 10000 + month * 100 + day, so
  // 31.12.26 gives 20261231. 29 February passes for 2024 and fails for 2023, which is no leap
  // year.
  for (const Row& r : std::vector<Row>{
           {"12/31/2026", "MDY4/ ", 0, 20261231},
           {"31.12.26", "DMY2. ", 0, 20261231},
           {"2024-02-29", "YMD4- ", 0, 20240229},
           {"2023-02-29", "YMD4- ", -1, 0},
           {"20261231", "YMD4  ", 0, 20261231},
           {"13/01/2026", "MDY4/ ", -1, 0},
           {"1/2", "MDY4/ ", -1, 0},
           {"", "MDY4/ ", -1, 0},
       }) {
    double v = 0;
    int32_t st = 0;
    DTENUM(Field::of(r.text), Field::of(r.format), v, st);
    EXPECT_EQ(st, r.status) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
  }
  struct Tok {
    const char* line;
    int32_t mode, count;
    const char* token;
  };
  // Mode 2 splits at the comma and keeps the quotes, while mode 13 keeps the comma in the token
  // and strips the quotes. The count covers the whole line although only the first token is
  // returned: "x y" gives 2 and "x". A blank line gives 0 and an empty token.
  for (const Tok& t : std::vector<Tok>{
           {"roads", 2, 1, "roads"},
           {"a,b", 2, 2, "a"},
           {"a,b", 13, 1, "a,b"},
           {"'two words'", 13, 1, "two words"},
           {"'two words'", 2, 1, "'two words'"},
           {"  ", 2, 0, ""},
           {"x y", 13, 2, "x"},
       }) {
    Chars<64> token;
    int32_t count = 0, st = 0;
    CHRTKN(Field::of(t.line), t.mode, token, count, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(count, t.count) << t.line << " " << t.mode;
    EXPECT_EQ(token.str(), t.token) << t.line << " " << t.mode;
  }
  int32_t st = 0;
  // FUNVLC accepts a single word; a second one makes it fail with -1.
  FUNVLC("one", st);
  EXPECT_EQ(st, 0);
  FUNVLC("one two", st);
  EXPECT_EQ(st, -1);
}

TEST_F(GetFunctions, FileTableLibraryValidators) {
  table();
  std::ofstream("survey.dat") << "x\n";
  fs::create_directories("sub");
  struct Row {
    std::string answer, wild;
    int32_t cls, code;
    bool noext;
    int32_t status;
    std::string result;
  };
  // A table name without a workspace takes it from the wild card and comes back as a full
  // lower-case path, with or without noext. For files, noext lets "survey" borrow the pattern's
  // extension, so *.dat finds survey.dat but *.txt finds nothing. Code 2 wants a directory and
  // refuses the file survey.dat; code 4 takes the answer as typed.
  for (const Row& r : std::vector<Row>{
           {".!LandUse", "*", 50, 1, false, 0, ws_ + "/tablo!gav!landuse"},
           {"landuse", ws_ + "!*", 50, 1, false, 0, ws_ + "/tablo!gav!landuse"},
           {"landuse", ws_ + "!*", 50, 1, true, 0, ws_ + "/tablo!gav!landuse"},
           {"nosuch", ws_ + "!*", 50, 1, false, -1, ""},
           {"survey", "*.dat", 60, 1, true, 0, "survey.dat"},
           {"survey", "*.txt", 60, 1, true, -1, ""},
           {"survey", "*.dat", 60, 1, false, -1, ""},
           {"sub", "*", 60, 2, false, 0, ws_ + "/sub"},
           {"survey.dat", "*", 60, 2, false, -1, ""},
           {"anything", "*", 60, 4, false, 0, "anything"},
       }) {
    FileRequest q;
    q.wild = r.wild;
    q.cls = r.cls;
    q.code = r.code;
    q.noExtension = r.noext;
    std::string a = r.answer;
    int32_t st = 0;
    FUNVFL(a, q, st);
    EXPECT_EQ(st, r.status) << r.answer << " " << r.wild;
    if (st == 0) {
      EXPECT_EQ(a, r.result) << r.answer << " " << r.wild;
    }
  }
  // A map library with a tile index: a tile counts only with a location.
  std::string oldHome = getenv("GAVHOME") ? getenv("GAVHOME") : "";
  // The library validator finds LIBRARIES through GAVHOME, so it is pointed at the test directory.
  // The old value was copied into a string first, because the pointer from getenv may not outlive
  // a setenv.
  setenv("GAVHOME", dir_.c_str(), 1);
  std::string lib = (dir_ / "libs/roads").string();
  fs::create_directories(lib + "/tablo");
  fs::create_directories(lib + "/index");
  addRows((dir_ / "tablo").string(), "LIBRARIES", "GAV", {{"NAME", 32}, {"LOCATION", 128}}, {{"roads", lib}});
  // t1 has a location and t2 a blank one, so the two cases differ only in that column.
  addRows(lib, "INDEX.PAT", "GAV", {{"TILE-NAME", 16}, {"LOCATION", 128}},
          {{"", ""}, {"t1", dir_.string()}, {"t2", ""}});
  struct Lib {
    const char* answer;
    int32_t code;
    int32_t status;
  };
  // Code 11 checks a tile in the index of roads and code 10 checks a library name. t9 fails
  // because it is not in the index at all. Accepted names come back in upper case, "t1" as "T1",
  // although the tables hold them in lower case.
  for (const Lib& r : std::vector<Lib>{{"t1", 11, 0}, {"t2", 11, -1}, {"t9", 11, -1}, {"roads", 10, 0}, {"nolib", 10, -1}}) {
    LibraryRequest q;
    q.library = "roads";
    q.code = r.code;
    std::string a = r.answer;
    int32_t st = 0;
    FUNVLB(a, q, st);
    EXPECT_EQ(st, r.status) << r.answer;
    if (st == 0) {
      EXPECT_EQ(a, upperOf(r.answer)) << r.answer;
    }
  }
  // GAVHOME is put back for later tests in the same process. A value that was empty before is
  // treated like one that was not set. The checks above are EXPECT ones, which do not leave the
  // test early, so a failed check still reaches this point.
  if (oldHome.empty()) unsetenv("GAVHOME");
  else setenv("GAVHOME", oldHome.c_str(), 1);
}


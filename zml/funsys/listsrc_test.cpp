// Form list sources: the dates of choice files, directories, TABLO tables, map libraries and
// Vaultix databases, their failures and messages, the choice-list reader and the TIN check.
#include "zml/funsys/listsrc.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabletest.h"
#include "tests/support/gavtest.h"
#include "zml/funsys/choices.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/records.h"

namespace fs = std::filesystem;

namespace {
// Both members start at 7, a value that no dating routine leaves behind for an undated source. A
// test that then finds date 0 and status -1 knows that the routine wrote both itself.
struct Dated {
  int32_t date = 7, status = 7;
};
Dated choiceDate(const std::string& options) {
  Dated d;
  FUNDCH(options, d.date, d.status);
  return d;
}
// The date of a list whose options the reader parses.
template <class Request>
Dated listDate(const std::string& options, void (*reader)(const std::string&, Request&, int32_t&),
               void (*dating)(const Request&, int32_t&, int32_t&)) {
  // The request goes from reader to dating routine unchanged, so a test covers the two as a form
  // field uses them. The reader's status is checked with EXPECT because ASSERT needs a void
  // function; a refused option string is reported and the dating still runs.
  Request r;
  int32_t st = 0;
  reader(options, r, st);
  EXPECT_EQ(st, 0) << options;
  Dated d;
  dating(r, d.date, d.status);
  return d;
}
Dated fileListDate(const std::string& options) { return listDate<FileRequest>(options, FUNSFL, FUNDFL); }
Dated tinListDate(const std::string& options) { return listDate<DataSetRequest>(options, FUNSTN, FUNDCV); }
// The date of a request of a name and a code.
template <class Request>
Dated codedDate(std::string Request::*field, const std::string& name, int32_t code,
                void (*dating)(const Request&, int32_t&, int32_t&)) {
  // The option readers are passed over and the code is set directly, which lets the tests try
  // codes that the dating routine must reject.
  Request r;
  r.*field = name;
  r.code = code;
  Dated d;
  dating(r, d.date, d.status);
  return d;
}
Dated libraryDate(const std::string& library, int32_t code) {
  return codedDate(&LibraryRequest::library, library, code, FUNDLB);
}
Dated databaseDate(const std::string& name, int32_t code) {
  return codedDate(&DatabaseRequest::database, name, code, FUNDDB);
}
Dated pathDate(const std::string& path) {
  Dated d;
  FUNDCI(path, d.date, d.status);
  return d;
}
std::string listEntry(int32_t n) {
  // The buffer starts as zeros and is two characters longer than the 256 asked for, so the text is
  // still terminated when an entry fills the whole length.
  std::array<char, 258> buf{};
  lstgetC(buf.data(), n, 256);
  return buf.data();
}

// A directory to work in, with GAVHOME pointing into it: the installation's table of libraries
// (<home>/tablo) and its Vaultix definitions (<home>/vaultix).
class ListSources : public ::testing::Test {
 protected:
  // The old GAVHOME is saved before it is replaced, since TearDown has nothing else to restore it
  // from. The tests' relative names, such as "maps" or "ws/tablo", count on the working directory
  // being the temporary one.
  void SetUp() override {
    if (const char* h = getenv("GAVHOME")) oldHome_ = h;
    home_ = (tmp_.path() / "home").string();
    fs::create_directories(home_);
    setenv("GAVHOME", home_.c_str(), 1);
    in_ = std::make_unique<InDir>(tmp_.path());
    zmltrc().reset();
  }
  void TearDown() override {
    zmltrc().reset();
    in_.reset();
    if (oldHome_.empty()) unsetenv("GAVHOME");
    else setenv("GAVHOME", oldHome_.c_str(), 1);
    gvfeatReset();
    gvResetProcessState();
  }
  // Library "roads" in the table of libraries, with its INDEX.PAT and LAYERS tables as asked.
  std::string library(bool index, bool layers) {
    // The tablo directory is made even when no table is asked for. A missing INDEX.PAT or LAYERS
    // then fails at its own step (-4 or -5), not because the library has no table directory. The
    // row says ROADS while the tests ask for "roads", so the lookup must not depend on case.
    std::string lib = (tmp_.path() / "libs" / "roads").string();
    fs::create_directories(lib + "/tablo");
    addRows(home_ + "/tablo", "LIBRARIES", "GAV", {{"NAME", 32}, {"LOCATION", 128}}, {{"ROADS", lib}});
    if (index) addRows(lib + "/tablo", "INDEX.PAT", "GAV", {{"TILE-NAME", 16}, {"LOCATION", 128}}, {{"t1", lib}});
    if (layers) addRows(lib + "/tablo", "LAYERS", "GAV", {{"NAME", 32}, {"COVERAGE", 128}}, {{"STREETS", "s"}});
    return lib;
  }
  // Vaultix database "landdb" at <tmp>/db; its location.
  std::string database() {
    // Only the location and its definition file are made; the directories of the database's
    // libraries are left to each test, which builds just as much as the failure or date it checks
    // needs.
    std::string loc = (tmp_.path() / "db").string();
    fs::create_directories(loc);
    fs::create_directories(fs::path(home_) / "vaultix");
    writeLines(fs::path(home_) / "vaultix" / "landdb", {"LOCATION " + loc, "NODE server1", "DATABASE# 3"});
    return loc;
  }
  // in_ is declared after tmp_ and so is destroyed before it: the working directory is left before
  // the temporary directory goes away.
  TempDir tmp_;
  std::string home_, oldHome_;
  std::unique_ptr<InDir> in_;
};
}  // namespace

TEST_F(ListSources, ChoiceListsAreDatedOnlyByTheirFileOrTable) {
  // The stream is a temporary, closed at the end of this statement, so the file has its final size
  // and time before it is dated. Keeping the stream in a variable could leave the text unwritten
  // at that point.
  std::ofstream("colours.txt") << "red\ngreen\n";
  Dated file = choiceDate("-FILE colours.txt -PROMPT 'Pick one'");
  EXPECT_EQ(file.status, 0);
  EXPECT_GT(file.date, 0);
  EXPECT_EQ(file.date, pathDate("colours.txt").date);
  // The keyword in any case dates the same file.
  Dated lowerCase = choiceDate("-file colours.txt");
  EXPECT_EQ(lowerCase.status, 0);
  EXPECT_EQ(lowerCase.date, file.date);
  // A file named in upper case is read, and dated, as its lower-case form.
  EXPECT_EQ(choiceDate("-FILE COLOURS.TXT").date, file.date);
  // The file grows from 10 to 15 bytes, so its stamp differs by size as well as by modification
  // time.
  std::ofstream("colours.txt", std::ios::app) << "blue\n";
  Dated changed = choiceDate("-FILE colours.txt");
  EXPECT_EQ(changed.status, 0);
  EXPECT_NE(changed.date, file.date);

  // Words and pairs held in the option string itself have no file to date. An empty string, -FILE
  // without a name and a missing file end the same way, with the starting values of date 0 and
  // status -1.
  for (const char* plain : {"red green blue", "-PAIRS a 1 b 2 -VAR X", "", "-FILE", "-FILE missing.txt"}) {
    Dated d = choiceDate(plain);
    EXPECT_EQ(d.status, -1) << plain;
    EXPECT_EQ(d.date, 0) << plain;
  }

  int32_t st = 0;
  WRKCRE(Field::of("ws"), st);
  ASSERT_EQ(st, 0);
  addRows("ws/tablo", "NAMES", "GAV", {{"NAME", 8}}, {{"a"}});
  Dated table = choiceDate("-TABLO ws!gav!names -DISPLAY NAME");
  EXPECT_EQ(table.status, 0);
  // The expected date is that of the table's data file, found through TBLLOC, and not of the
  // user's directory file: the choices come from the rows, so a change of rows has to change the
  // date.
  Chars<1024> data;
  TBLLOC(Field::of("NAMES"), Field::of("ws/tablo"), Field::of("GAV"), data, st);
  ASSERT_EQ(st, 0);
  EXPECT_TRUE(fs::exists(Field::str(data))) << Field::str(data);
  EXPECT_EQ(table.date, pathDate(Field::str(data)).date);
  EXPECT_EQ(choiceDate("-TABLO ws!gav!nosuch -DISPLAY NAME").status, -1);
  TBLLOC(Field::of("NOSUCH"), Field::of("ws/tablo"), Field::of("GAV"), data, st);
  EXPECT_EQ(st, -1);
}

TEST_F(ListSources, FileListDateFollowsItsDirectory) {
  fs::create_directories("maps");
  // The list is dated by the directory, so adding or removing a file changes the date, while
  // rewriting a.dat in place would not. That is enough for a list of names.
  std::ofstream("maps/a.dat") << "a";
  Dated before = fileListDate("maps/*.dat");
  EXPECT_EQ(before.status, 0);
  EXPECT_EQ(before.date, pathDate("maps").date);
  EXPECT_EQ(fileListDate("maps/*.dat").date, before.date);
  // Added and removed at once, well within one second: the date changes each time.
  std::ofstream("maps/b.dat") << "b";
  Dated added = fileListDate("maps/*.dat");
  EXPECT_EQ(added.status, 0);
  EXPECT_NE(added.date, before.date);
  fs::remove("maps/a.dat");
  Dated removed = fileListDate("maps/*.dat");
  EXPECT_NE(removed.date, added.date);
  // A name without directory lists, and dates, the current directory.
  EXPECT_EQ(fileListDate("*.dat").date, pathDate(".").date);
  EXPECT_EQ(fileListDate("nowhere/*.dat").status, -1);

  // The TABLO table list is dated by its directory file.
  int32_t st = 0;
  WRKCRE(Field::of("ws"), st);
  addRows("ws/tablo", "T1", "GAV", {{"A", 4}}, {});
  Dated tables = fileListDate("ws!gav!* -TABLO");
  EXPECT_EQ(tables.status, 0);
  EXPECT_EQ(tables.date, pathDate("ws/tablo/gav.dir").date);
  addRows("ws/tablo", "T2", "GAV", {{"A", 4}}, {});
  EXPECT_NE(fileListDate("ws!gav!* -TABLO").date, tables.date);
}

TEST_F(ListSources, DataSetListsNeedTheirDirectoryOrWorkspace) {
  fs::create_directories("tins");
  // The directory is empty here: a TIN list needs only an existing directory to be dated, not a
  // TIN in it.
  Dated tins = tinListDate("tins");
  EXPECT_EQ(tins.status, 0);
  EXPECT_EQ(tins.date, pathDate("tins").date);
  fs::remove_all("tins");
  Dated gone = tinListDate("tins");
  EXPECT_EQ(gone.status, -1);
  EXPECT_EQ(gone.date, 0);

  // Coverages are dated by their workspace; a plain directory is not dated.
  fs::create_directories("plain");
  // The directory exists, which would be enough for a TIN list, but FUNDCV wants a workspace when
  // the request comes from the coverage reader.
  Dated d = listDate<DataSetRequest>("plain", FUNSCV, FUNDCV);
  EXPECT_EQ(d.status, -1);
  int32_t st = 0;
  WRKCRE(Field::of("ws"), st);
  d = listDate<DataSetRequest>("ws", FUNSCV, FUNDCV);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.date, pathDate("ws").date);
}

TEST_F(ListSources, ItemAndUniqueListsAreDatedByTheirTable) {
  int32_t st = 0;
  WRKCRE(Field::of("ws"), st);
  addRows("ws/tablo", "OWNERS", "GAV", {{"NAME", 8}}, {{"x"}});
  // An item list is dated by the user's directory file, gav.dir, whereas the unique list further
  // down is dated by the table's data file, because it shows values from the rows.
  Dated d = listDate<ItemRequest>("ws!gav!owners -TABLO", FLDITM, FUNDIT);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.date, pathDate("ws/tablo/gav.dir").date);
  ItemRequest items;
  items.cls = 50;
  items.table = " ";
  // d still holds status 0 from the call before, so -1 here shows that the routine sets its
  // results afresh even with a blank table name.
  FUNDIT(items, d.date, d.status);
  EXPECT_EQ(d.status, -1);

  d = listDate<UniqueRequest>("ws!gav!owners -TABLO NAME", FUNSUN, FUNDUI);
  EXPECT_EQ(d.status, 0);
  Chars<1024> data;
  TBLLOC(Field::of("OWNERS"), Field::of("ws/tablo"), Field::of(" "), data, st);
  EXPECT_EQ(d.date, pathDate(Field::str(data)).date);
  UniqueRequest unique;
  // The whole request is read first and only the item is then emptied, so the -1 can come from
  // nothing but the missing item. The same table was dated with status 0 just above.
  FUNSUN("ws!gav!owners -TABLO NAME", unique, st);
  unique.item = "";
  FUNDUI(unique, d.date, d.status);
  EXPECT_EQ(d.status, -1);
}

TEST_F(ListSources, LibraryAndDatabaseFailuresAndTheirMessages) {
  struct Case {
    const char* what;
    std::function<Dated()> date;
    int32_t status;
    const char* message;
  };
  auto check = [](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // Each case has its own capture, so a message from an earlier case cannot satisfy a later
      // one. The date is taken through a function for the same reason: it must run while this
      // capture is in place.
      MessageCapture cap;
      Dated d = c.date();
      EXPECT_EQ(d.status, c.status) << c.what;
      EXPECT_EQ(d.date, 0) << c.what;
      EXPECT_TRUE(cap.has(c.message)) << c.what << ": " << cap.text();
    }
  };
  // These cases must run before library() and database() are called, as they need a GAVHOME with
  // neither a table of libraries nor a vaultix directory in it.
  check({
      {"no table of libraries", [] { return libraryDate("*", 10); }, -2, "Error accessing LIBRARIES"},
      {"no Vaultix directory", [] { return databaseDate("*", 12); }, -2, "Error locating $GAVHOME/vaultix"},
      {"unknown database", [] { return databaseDate("nodb", 13); }, -3, "Error locating Vaultix database directory"},
      {"unknown database of a library", [] { return databaseDate("nodb@gis", 14); }, -3,
       "Error locating Vaultix database directory"},
  });
  library(false, false);
  std::string loc = database();
  // Each directory stops the search at a different step: gis has no tablotabs (-5), bare has an
  // empty one (-1), and maps has a tablo directory without LAYERS (-9). In the cases below,
  // "../db" joined to the location would name an existing directory, yet it is refused as a
  // library name.
  fs::create_directories(loc + "/gis");
  fs::create_directories(loc + "/bare/tablotabs");
  fs::create_directories(loc + "/maps/tablo");
  check({
      {"unknown library", [] { return libraryDate("nosuch", 11); }, -3, "Library does not exist"},
      {"no tile index", [] { return libraryDate("roads", 11); }, -4, "Error accessing INDEX.PAT"},
      {"no layers table", [] { return libraryDate("roads", 21); }, -5, "Error accessing LAYERS"},
      {"no library directory", [] { return databaseDate("landdb@nolib", 14); }, -4,
       "Error locating Vaultix library directory"},
      {"a library that is a path", [] { return databaseDate("landdb@../db", 14); }, -4,
       "Error locating Vaultix library directory"},
      {"no table area", [] { return databaseDate("landdb@gis", 14); }, -5, "Error locating tablotabs directory"},
      {"default library missing", [] { return databaseDate("landdb", 14); }, -4,
       "Error locating Vaultix library directory"},
      {"unknown Vaultix library", [] { return databaseDate("nodb.maps", 25); }, -8, "Error locating Vaultix library"},
      {"no layers file", [] { return databaseDate("landdb.maps", 25); }, -9, "Error accessing LAYERS file"},
  });
  // A table area without workspaces gives no date, and no message.
  MessageCapture cap;
  Dated bare = databaseDate("landdb@bare", 14);
  EXPECT_EQ(bare.status, -1);
  EXPECT_EQ(bare.date, 0);
  // Historical views and connections have no date.
  for (int32_t code : {15, 16, 17, 18, 19, 20}) {
    Dated d = databaseDate("landdb", code);
    EXPECT_EQ(d.status, -1) << code;
    EXPECT_EQ(d.date, 0) << code;
  }
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
}

TEST_F(ListSources, LibraryAndDatabaseDates) {
  std::string lib = library(true, true);
  Dated libraries = libraryDate("*", 10);
  EXPECT_EQ(libraries.status, 0);
  EXPECT_GT(libraries.date, 0);
  Dated tiles = libraryDate("roads", 11);
  EXPECT_EQ(tiles.status, 0);
  // Code 22 leads to the LAYERS table just as 21 does in the failure cases, while 11 leads to
  // INDEX.PAT; the two dates must therefore differ.
  Dated layers = libraryDate("roads", 22);
  EXPECT_EQ(layers.status, 0);
  EXPECT_NE(tiles.date, layers.date);

  std::string loc = database();
  EXPECT_EQ(databaseDate("*", 12).date, pathDate(home_ + "/vaultix").date);
  // The definition file is named landdb, so the upper-case name shows that a database is found
  // whatever case is typed.
  Dated db = databaseDate("LANDDB", 13);
  EXPECT_EQ(db.status, 0);
  EXPECT_EQ(db.date, pathDate(loc).date);
  addRows(loc + "/maps/tablo", "LAYERS", "GAV", {{"NAME", 32}, {"COVERAGE", 128}}, {{"PARCELS", "p"}});
  Dated vxLayers = databaseDate("landdb.maps", 26);
  EXPECT_EQ(vxLayers.status, 0);
  EXPECT_GT(vxLayers.date, 0);
}

TEST_F(ListSources, TableAreaDateIsTheMeanOfItsWorkspaces) {
  // Worked through: 10 + 20 + 30 = 60, divided by 3 is 20, times 1000000 is 20000000. The single
  // date below keeps its last six digits only if the division by 1000000 is not a whole-number
  // one, and the two largest dates would overflow 32 bits if summed unscaled.
  EXPECT_EQ(meanOfDates({10000000, 20000000, 30000000}), 20000000);
  EXPECT_EQ(meanOfDates({123456789}), 123456789);
  EXPECT_EQ(meanOfDates({2147483647, 2147483647}), 2147483647);
  EXPECT_EQ(meanOfDates({}), 0);

  // Owner "gis" of landdb: three workspaces, a plain directory and a file, which do not count.
  std::string area = database() + "/gis/tablotabs";
  std::vector<int32_t> dates;
  for (const char* ws : {"1", "2", "3"}) {
    std::string dir = area + "/" + ws + "/tablo";
    addRows(dir, "T", "GAV", {{"A", 4}}, {});
    // A workspace counts with the date of the directory file in its tablo directory, so the
    // expected mean is built from those files and not from the workspace directories.
    dates.push_back(pathDate(dir + "/gav.dir").date);
  }
  fs::create_directories(area + "/plain");
  std::ofstream(area + "/note.txt") << "x";
  Dated d = databaseDate("landdb@GIS", 14);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.date, meanOfDates(dates));
  // A new table in one workspace of three moves the mean by about a third of that workspace's
  // change, which is enough to make the list out of date.
  addRows(area + "/2/tablo", "U", "GAV", {{"A", 4}}, {});
  EXPECT_NE(databaseDate("landdb@gis", 14).date, d.date);
}

TEST_F(ListSources, InvalidCodesAreFatal) {
  // 12 and 25 are valid for FUNDDB but not here, and 11 is the reverse in the loop below: each
  // routine accepts only its own codes. No library or database is set up, so the refusal does not
  // depend on finding one.
  for (int32_t code : {0, 12, 20, 25}) {
    MessageCapture cap;
    EXPECT_NE(endCode([&] { libraryDate("roads", code); }), -1) << code;
    EXPECT_TRUE(cap.has("Invalid code (FUNDLB)")) << cap.text();
  }
  for (int32_t code : {1, 11, 29}) {
    MessageCapture cap;
    EXPECT_NE(endCode([&] { databaseDate("landdb", code); }), -1) << code;
    EXPECT_TRUE(cap.has("Invalid code (FUNDDB)")) << cap.text();
  }
}

TEST_F(ListSources, TraceLinesWhileTheMenuSwitchIsOn) {
  fs::create_directories("maps");
  {
    MessageCapture cap;
    fileListDate("maps/*");
    EXPECT_TRUE(cap.lines().empty()) << cap.text();
  }
  zmltrc().on[kTrMenu] = 1;
  MessageCapture cap;
  // FUNDFL has the directory dated by FUNDFI, so the trace line carries that name. A failed dating
  // is traced as well, as the FUNDDB line below shows with its status and date 0.
  Dated d = fileListDate("maps/*");
  EXPECT_TRUE(cap.has("FUNDFI, status 0, date " + std::to_string(d.date) + ", directory maps")) << cap.text();
  cap.clear();
  databaseDate("nodb", 13);
  EXPECT_TRUE(cap.has("FUNDDB, status -3, date 0")) << cap.text();
}

TEST_F(ListSources, ChoiceListOfAKeyPair) {
  const std::string options = "-PAIRS 'New York' NY Boston BOS -VAR city -PROMPT 'Pick a city' -SORT";
  int32_t count = 0, longest = 0, flags = 0, st = 0;
  // The placement and the variable start with values the call must overwrite: without placement
  // options the four words become 0. The count is of pairs, not words, and the longest display is
  // "New York" with 8 characters; the prompt keeps its quotes.
  std::array<int32_t, 4> place{1, 1, 1, 1};
  std::string prompt, variable = "old";
  fmChoiceList(options, static_cast<int32_t>(options.size()), count, longest, place, flags, prompt, variable, 0, 4,
               st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(longest, 8);
  EXPECT_EQ(place, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(prompt, "'Pick a city'");
  EXPECT_EQ(variable, "city");
  EXPECT_EQ(listEntry(1), "Boston");
  EXPECT_EQ(listEntry(2), "New York");
  // Displays and values are kept apart: the list shows "New York", but the selection gives back
  // its partner NY, even though -SORT has moved Boston to the front.
  CHCSSL(1, 0, 4);
  Chars<81> value;
  GETVALSEL(0, 4, value, 81);
  EXPECT_EQ(Field::str(value), "NY");
  // Another field keeps its own list; only the given length of the text is read.
  const std::string plain = "red green blue -OTHER";
  // The first 9 characters are exactly "red green", so two choices result and -OTHER is never
  // seen. The variable name left by the call before is cleared, as this list has none.
  fmChoiceList(plain, 9, count, longest, place, flags, prompt, variable, 0, 5, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(variable, "");
  GETVALSEL(0, 4, value, 81);
  EXPECT_EQ(Field::str(value), "NY");
  // A refused list leaves the key pair's list as it was.
  SETCHOICEMSG(0);
  // A display without its value makes the pair list invalid. The message switch is put back
  // straight after the call, before any check, so later calls are not affected.
  fmChoiceList("-PAIRS a", 8, count, longest, place, flags, prompt, variable, 0, 4, st);
  SETCHOICEMSG(1);
  EXPECT_NE(st, 0);
  EXPECT_EQ(variable, "");
  GETVALSEL(0, 4, value, 81);
  EXPECT_EQ(Field::str(value), "NY");
  // The lists belong to their key pairs and not to the fixture, so both are freed here.
  CHCFRE(0, 4);
  CHCFRE(0, 5);
}

TEST_F(ListSources, TinAnswerCheck) {
  fs::create_directories("tins/valley");
  std::ofstream("tins/valley/tinhdr.adf") << "";
  std::string name = "valley";
  int32_t st = 7;
  FUNVTN(name, "tins", st);
  EXPECT_EQ(st, 0);
  // The TIN's name in upper case, which names the same TIN; its directory keeps its case.
  EXPECT_EQ(name, "tins/VALLEY");
  // Here the directory itself is in upper case. "hill" is refused although HILL exists, so the
  // name must be found as typed before its upper-case form is considered.
  fs::create_directories("tins/HILL");
  std::ofstream("tins/HILL/tinhdr.adf") << "";
  name = "hill";
  FUNVTN(name, "tins", st);
  EXPECT_EQ(st, -1);
  name = "HILL";
  FUNVTN(name, "tins", st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(name, "tins/HILL");
  for (const char* bad : {"nosuch", " "}) {
    name = bad;
    FUNVTN(name, "tins", st);
    EXPECT_EQ(st, -1) << bad;
    EXPECT_EQ(name, bad);
  }
}

TEST_F(ListSources, UniqueListOfAnExternalTableFollowsItsRows) {
  int32_t st = 0;
  WRKCRE(Field::of("ws"), st);
  addRows("ws/tablo", "OWNERS", "GAV", {{"NAME", 8}}, {{"x"}});
  Chars<1024> data;
  // The table's first data file is noted before the rows are moved, for comparison later. The
  // workspace is given here without /tablo and the names in lower case, and the table is still
  // found.
  TBLLOC(Field::of("owners"), Field::of("ws"), Field::of("gav"), data, st);
  ASSERT_EQ(st, 0);
  const std::string holder = Field::str(data);
  int32_t h = 0, count = 0, reclen = 0;
  TBLOPN(Field::of("OWNERS"), Field::of("ws/tablo"), Field::of("GAV"), 2, h, count, reclen, st);
  ASSERT_EQ(st, 0);
  const std::string rows = (tmp_.path() / "owners.rows").string();
  TBLXTN(h, Field::of(rows), st);
  ASSERT_EQ(st, 0);
  TBLCLS(h);
  // The rows are in the named file now: it is the table's data file, not its holder.
  TBLLOC(Field::of("OWNERS"), Field::of("ws/tablo"), Field::of("GAV"), data, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Field::str(data), rows);
  EXPECT_NE(Field::str(data), holder);
  // The unique list must follow the file that now holds the rows: dating the old holder would miss
  // later changes to the values shown.
  Dated d = listDate<UniqueRequest>("ws!gav!owners -TABLO NAME", FUNSUN, FUNDUI);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.date, pathDate(rows).date);
  // A field too short for the path gets nothing rather than another file's name.
  Chars<8> shortField;
  TBLLOC(Field::of("OWNERS"), Field::of("ws/tablo"), Field::of("GAV"), shortField, st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(Field::str(shortField), "");
}

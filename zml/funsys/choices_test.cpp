// Choice lists: the argument grammar with its messages, file and table sources, quote removal,
// the per-owner store and the matching of typed choices.
#include "zml/funsys/choices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gvfeat/tablo.h"
#include "tests/support/gavtest.h"
#include "zml/funsys/funsys.h"

namespace fs = std::filesystem;

namespace {
// Builds choice lists with GETCHOICE and compares what comes back with literal expectations. build
// runs one call for an owner key pair and copies the display texts out of the list buffer, while
// value and variable read the store kept per owner. The fixture gives each test a working
// directory of its own, because the file and table sources are named by relative paths. The list
// buffer, the store and the message switch outlive a single call, so the order of builds and reads
// within a test matters.
struct Built {
  int32_t status = 0, count = 0, longest = 0, flags = 0;
  std::string prompt;
  std::vector<std::string> displays;
};
Built build(const std::vector<std::string>& args, int32_t key1 = -1, int32_t key2 = -1) {
  Built b;
  // Starting from ones makes the check below prove that GETCHOICE clears the record, and that it
  // does so for the failing calls of the grammar test too.
  std::array<int32_t, 4> place{1, 1, 1, 1};
  GETCHOICE(args, b.count, b.longest, place, b.flags, b.prompt, key1, key2, b.status);
  EXPECT_EQ(place, (std::array<int32_t, 4>{0, 0, 0, 0}));
  for (int32_t i = 1; i <= b.count; ++i) {
    // Zero-filled and two bytes longer than the 256 asked for, so the text still ends inside the
    // buffer when all 256 are filled.
    std::array<char, 258> buf{};
    lstgetC(buf.data(), i, 256);
    std::string s(buf.data());
    // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    b.displays.push_back(s);
  }
  return b;
}
std::string value(int32_t k1 = -1, int32_t k2 = -1) {
  Chars<1025> v;
  GETVALSEL(k1, k2, v, 1025);
  return Field::str(v);
}
std::string variable(int32_t k1 = -1, int32_t k2 = -1) {
  Chars<81> v;
  GETVALVAR(k1, k2, v, 81);
  return Field::str(v);
}

class Choices : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's directory.
  // Messages are switched on here because the grammar test leaves them off.
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("choices_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    SETCHOICEMSG(1);
  }
  // The old working directory is restored first, so that the process is not standing in the
  // directory being removed.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};
}  // namespace

TEST_F(Choices, GrammarFailuresAndTheirMessages) {
  // With 82 characters the second column of cols.txt is over the display limit. One line thus
  // serves three failures: column 2 is too long, column 3 is absent and column 0 is below the
  // range.
  const std::string longToken(82, 'x');
  std::ofstream("cols.txt") << "a1 " << longToken << "\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-PAIRS", "a", "1", "b", "2"}, "Argument >> <end of arg list> << invalid, function GETCHOICE"},
      {{"-SORT", "a", "b"}, "Argument >> -SORT << invalid, function GETCHOICE"},
      {{"a", "b", "-SORT", "-NOSORT"}, "Argument >> -NOSORT << invalid, function GETCHOICE"},
      {{"a", "b", "-PROMPT", "p", "-PROMPT", "q"}, "Argument >> -PROMPT << invalid, function GETCHOICE"},
      {{"-FILE", "cols.txt", "-VALUE", "2"}, "Argument >> -VALUE << invalid, function GETCHOICE"},
      {{"-PAIRS", "a"}, "Argument >> a << invalid, function GETCHOICE"},
      {{"a", "-PROMPT"}, "Argument >> -PROMPT << invalid, function GETCHOICE"},
      {{"-FILE", "cols.txt", "-DISPLAY", "2"}, "Display item or column is too long in function GETCHOICE"},
      {{"-FILE", "cols.txt", "-DISPLAY", "3"}, "Bad DISPLAY item/column in function GETCHOICE"},
      {{"-FILE", "cols.txt", "-DISPLAY", "0"}, "Bad DISPLAY item/column in function GETCHOICE"},
      {{"-FILE", "cols.txt", "-DISPLAY", "1", "-VALUE", "5", "-VAR", "x"},
       "Bad VALUE item/column in function GETCHOICE"},
      {{"-FILE", "nosuch.txt"}, "Error opening text file in function GETCHOICE"},
      {{"-TABLO", "tablo!nosuch", "-DISPLAY", "NAME"}, "Error opening TABLO file in function GETCHOICE"},
  };
  // The capture is constructed anew for each case, so a message has to come from the case's own
  // call.
  for (const auto& c : cases) {
    MessageCapture cap;
    Built b = build(c.args);
    EXPECT_EQ(b.status, 99) << c.message;
    EXPECT_EQ(b.count, 0);
    EXPECT_TRUE(cap.has(c.message)) << c.message << " / " << cap.text();
  }
  // With messages off a failure is silent.
  SETCHOICEMSG(0);
  MessageCapture cap;
  EXPECT_EQ(build({"-SORT", "a"}).status, 99);
  EXPECT_EQ(cap.text(), "");
}

TEST_F(Choices, WordsPairsAndTheStore) {
  Built b = build({"-PAIRS", "a", "1", "b", "2", "-VAR", "x"});
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.displays, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(chcHasValues(-1, -1));
  EXPECT_EQ(variable(), "x");
  // No selection has been set yet, and the value read is that of the first pair.
  EXPECT_EQ(value(), "1");
  // CHCSSL takes a 0-based index and CHCGSL gives a 1-based position: storing 1 reads back as 2,
  // the pair b with value 2.
  CHCSSL(1, -1, -1);
  int32_t pos = 0;
  CHCGSL(pos, -1, -1);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(value(), "2");
  CHCFRE(-1, -1);
  EXPECT_FALSE(chcHasValues(-1, -1));
  EXPECT_EQ(value(), "");

  // Outer quotes go and a doubled quote inside becomes one, so 'it''s' is listed as it's. The
  // longest length is taken after that: apple pie counts 9, not 11. The flags come out as 1, for
  // -NONE alone, although -SORT was given and applied.
  b = build({"pear", "'apple pie'", "'it''s'", "-SORT", "-PROMPT", "Pick", "-NONE"});
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.displays, (std::vector<std::string>{"apple pie", "it's", "pear"}));
  EXPECT_EQ(b.prompt, "Pick");
  EXPECT_EQ(b.flags, 1);
  EXPECT_EQ(b.longest, 9);

  // A form field owns its own node; one entry with values is selected.
  b = build({"-PAIRS", "only", "v1", "-VAR", "fv"}, 7, 3);
  ASSERT_EQ(b.status, 0);
  CHCGSL(pos, 7, 3);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(value(7, 3), "v1");
  // Values stored for (7, 3) must not appear under (-1, -1), whose last list had none.
  EXPECT_FALSE(chcHasValues(-1, -1));

  // The array has no closing null pointer; the argument count of 2 is what bounds it.
  std::vector<const char*> argv = {"x", "y"};
  int32_t count = 0, longest = 0, flags = 0;
  int32_t place[4];
  char prompt[8];
  EXPECT_EQ(getchoiceC(2, argv.data(), &count, &longest, place, &flags, prompt, 8, -1, -1), 0);
  EXPECT_EQ(count, 2);
}

TEST_F(Choices, FileAndTableSources) {
  // The last line has no newline and must still become an entry.
  std::ofstream("plain.txt") << "first line\nsecond\nlast without end";
  Built b = build({"-FILE", "plain.txt"});
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.displays, (std::vector<std::string>{"first line", "second", "last without end"}));

  // The name's own component is lower-cased; the directory keeps its case.
  std::filesystem::create_directories("Lists");
  std::ofstream("Lists/colours.txt") << "red\ngreen\n";
  b = build({"-FILE", "Lists/COLOURS.TXT"});
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.displays, (std::vector<std::string>{"red", "green"}));

  // Columns are parted by commas or blanks, and a quoted text is one column, so 'Main Street' is
  // column 2 and 10 is column 3.
  std::ofstream("cols.txt") << "R1, 'Main Street', 10\nR2 'Elm' 20\n";
  b = build({"-FILE", "cols.txt", "-DISPLAY", "2", "-VALUE", "3", "-VAR", "w"});
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.displays, (std::vector<std::string>{"Main Street", "Elm"}));
  EXPECT_EQ(value(), "10");
  EXPECT_EQ(variable(), "w");

  int32_t h = 0, st = 0;
  TBLDEF(Field::of("ROADS"), Field::of("tablo"), Field::of(""), 0, h, st);
  ASSERT_EQ(st, 0);
  TBLADI(h, 0, Field::of("NAME"), Field::of(""), Field::of(""), kTblChar, 10, 10, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TBLADI(h, 0, Field::of("LANES"), Field::of(""), Field::of(""), kTblInt, 3, 3, -1, 4, 0, -1, -1, -1, -1, 0, st);
  TblItem name, lanes;
  int32_t ex = 0;
  TBLEXI(h, Field::of("NAME"), name, ex);
  TBLEXI(h, Field::of("LANES"), lanes, ex);
  std::vector<char> row(64);
  int32_t rec = 0;
  // Each record is initialised, gets both items encoded into the same row and is then put under
  // the next number, from 1. The character item takes its text and length, the integer item its
  // number and an empty text.
  for (auto [n, l] : std::vector<std::pair<const char*, int>>{{"oak", 2}, {"birch", 4}}) {
    TBLIBF(h, row, 64, st);
    TBLENC(name, 0, Field::of(n), static_cast<int32_t>(std::strlen(n)), 64, row, st);
    TBLENC(lanes, l, Field::of(""), 0, 64, row, st);
    TBLPUT(h, ++rec, row, st);
  }
  TBLCLS(h);
  // Lower-case names find the table and items defined in capitals. Sorting must move the values
  // along with the displays: birch comes first, so the selected value is 4 and not 2.
  b = build({"-TABLO", "tablo!roads", "-DISPLAY", "name", "-VALUE", "lanes", "-VAR", "n", "-SORT"});
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.displays, (std::vector<std::string>{"birch", "oak"}));
  EXPECT_EQ(value(), "4");
  // Numbers are shown without the blanks of their output width.
  b = build({"-TABLO", "tablo!roads", "-DISPLAY", "lanes"});
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.displays, (std::vector<std::string>{"2", "4"}));
  MessageCapture cap;
  EXPECT_EQ(build({"-TABLO", "tablo!roads", "-DISPLAY", "width"}).status, 99);
  EXPECT_TRUE(cap.has("Bad DISPLAY item/column in function GETCHOICE")) << cap.text();
}

TEST_F(Choices, TypedChoiceMatching) {
  Built b = build({"Roads", "Rivers", "Lakes", "lake shore"});
  ASSERT_EQ(b.status, 0);
  // R is a prefix of both Roads and Rivers, hence ambiguous. For lake the prefix test respects
  // case, so only lake shore fits and Lakes does not compete; roads is no prefix as typed and is
  // found by case folding.
  struct Case {
    std::string typed;
    int32_t flags, status, position;
    std::string result;
  } cases[] = {
      {"Ro", 0, 0, 1, "Roads"},      {"R", 0, -1, -1, "R"},       {"roads", 0, 0, 1, "Roads"},
      {"Lakes", 0, 0, 3, "Lakes"},   {"lake", 0, 0, 4, "lake shore"}, {"x", 0, -1, 0, "x"},
      {"anything", 2, 0, 0, "anything"},
  };
  for (const auto& c : cases) {
    // FUNVCH rewrites its text, so each case works on a copy.
    std::string t = c.typed;
    int32_t st = 0, pos = 0;
    FUNVCH(t, b.count, b.longest, c.flags, st, pos);
    EXPECT_EQ(st, c.status) << c.typed;
    EXPECT_EQ(pos, c.position) << c.typed;
    EXPECT_EQ(t, c.result) << c.typed;
  }
}

// Usage files, lookups, the output line, the decoder on the usage lines' cases, the typed
// accessors and the usage display, with command lines scripted as terminal lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gavlib/clisys/clisys.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/textwords.h"
#include "tests/support/gavtest.h"

namespace {
using Lines = std::vector<std::string>;

// The fixture's table: the leading digit is the command code, "~" joins a line to the next, and
// the comment and blank lines make no entry. LIST and MULTI have two usage lines each, which gives
// 18 entries.
const Lines kUsage = {
    "# usage lines of the tests",
    "",
    "0COPY <COVERAGE in_cover> {INTEGER count (5)}",
    "0REP [{STRING item}]",
    "0KEY <KEYWORD NONE (1) | ALL (2)>",
    "0KN <KEYWORD NONE (1) | NOTE (2)>",
    "0POLY <POLYGON area>",
    "0TWO <STRING a>",
    "1LIST <COVERAGE in_cover> {KEYWORD ALL (1) | NONE (2)}",
    "1LIST <STRING name>",
    "2ADDITEM <STRING item>~",
    "{INTEGER n (5)}",
    "0ADDLABEL <XY point>",
    "0CopyItem <STRING from> <STRING to>",
    "0ONE <KEYWORD ALL (1)>",
    "0PT <XY point>",
    "0MULTI (2) <INTEGER n>",
    "0MULTI (1) <STRING a> <STRING b>",
    "0LONG <STRING aaaaaaaaaaaaaaaaaaaa> <STRING bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb> <STRING cccccccccccccccccccccccccccccc>",
    "0ALL <INTEGER i> <REAL r> <DOUBLE d> <ANGLE a> <VALUE v> <BOX b> <EOL rest>",
    "0BAD <FOO x>",
};

// The decoder and the usage table are static blocks that outlive a test, so SetUp resets both; a
// flag set by one test would otherwise reach the next.
class Usage : public testing::Test {
 protected:
  void SetUp() override {
    clisys().reset();
    usgcmn().reset();
    path_ = dir_.file("test.usage");
    writeLines(path_, kUsage);
    // Starts nonzero so that the check below proves CLIOPN wrote the status.
    int32_t st = 9;
    CLIOPN(Field::of(path_), st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    CLIEND();
    gvLinesReset();
  }
  struct Found {
    int32_t status = 0, code = 0, count = 0;
    std::string name;
    std::vector<std::string> texts;
  };
  // Uses the buffer layout of CLINEXT, ten slots of 600 characters, and copies out as many texts
  // as the count says.
  Found lookup(const char* name) {
    Found f;
    std::vector<char> texts(10 * 600, ' ');
    Chars<16> full;
    USGLOK(Field::of(name), full, Text(texts.data(), texts.size()), 600, f.code, f.count, f.status);
    f.name = full.str();
    for (int32_t k = 0; k < f.count; ++k) f.texts.push_back(Field::str(CText(texts.data() + 600 * k, 600)));
    return f;
  }
  // Reads one command line and decodes it.
  int32_t next(const std::string& line, int32_t& count) {
    gvLineQueue({line});
    Chars<16> name;
    int32_t usage = 0, code = 0, st = 0;
    CLINEXT(0, name, usage, count, code, st);
    return st;
  }
  std::string text(int32_t n) {
    Chars<320> t;
    CLISTR(n, t);
    return t.str();
  }
  int32_t integer(int32_t n) {
    // Comes back as -99 if CLIINT leaves the value alone, which no test here expects.
    int32_t v = -99;
    CLIINT(n, v);
    return v;
  }

  TempDir dir_;
  std::string path_;
};
}  // namespace

TEST_F(Usage, FileEntriesAndLookups) {
  EXPECT_EQ(usgcmn().count, 18);
  Found list = lookup("list");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.code, 1);
  Found add = lookup("ADDITEM");
  ASSERT_EQ(add.count, 1);
  Chars<600> joined;
  // The stored text has its delimiters set apart, so the expected one goes through CHREXP, and its
  // command name is then cut off at the first blank. The match also shows that the "~"
  // continuation was joined.
  CHREXP(Field::of("ADDITEM <STRING item> {INTEGER n (5)}"), Field::of("[]<>{}()|/&"), joined);
  EXPECT_EQ(add.texts[0], joined.str().substr(joined.str().find(' ') + 1));
  EXPECT_EQ(add.code, 2);
  // Unique leading parts only with flag 1.
  EXPECT_EQ(lookup("ADDI").status, -1);
  // "ADDI" begins ADDITEM alone, while "ADD" also begins ADDLABEL and so is ambiguous.
  USGFL1(1);
  Found addi = lookup("ADDI");
  EXPECT_EQ(addi.status, 0);
  EXPECT_EQ(addi.name, "ADDITEM");
  MessageCapture cap;
  EXPECT_EQ(lookup("ADD").status, -10);
  EXPECT_TRUE(cap.has("Command abbreviation not unique.  Possibilities:"));
  EXPECT_TRUE(cap.has("ADDITEM") && cap.has("ADDLABEL")) << cap.text();
  // Upper-case letters and the whole name.
  EXPECT_EQ(lookup("CI").name, "COPYITEM");
  EXPECT_EQ(lookup("copyitem").status, 0);
  EXPECT_EQ(lookup("NOSUCH").status, -1);
  EXPECT_EQ(VALUSG(1), 1);
  EXPECT_EQ(VALUSG(2), 0);
  // Here and below, a result other than -1 from endCode means that the call ended the command.
  EXPECT_NE(endCode([] { VALUSG(4); }), -1);
}

TEST_F(Usage, BadFiles) {
  writeLines(dir_.file("bad.usage"), {"0GOOD <STRING a>", "XBAD <STRING a>"});
  MessageCapture cap;
  int32_t st = 0;
  EXPECT_NE(endCode([&] { USGRD(Field::of(dir_.file("bad.usage")), st); }), -1);
  EXPECT_TRUE(cap.has("Cannot parse command name (USGRD)"));
  USGRD(Field::of(dir_.file("none.usage")), st);
  EXPECT_EQ(st, -1);
  Lines many;
  // 301 entries are one more than the table holds; the count of 0 below shows that no part of them
  // is kept.
  for (int i = 0; i < 301; ++i) many.push_back("0C" + std::to_string(i) + " <STRING a>");
  writeLines(dir_.file("many.usage"), many);
  USGRD(Field::of(dir_.file("many.usage")), st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(usgcmn().count, 0);
  EXPECT_TRUE(cap.has("Usage file holds more than 300 entries"));
}

TEST_F(Usage, InstallationUsageFile) {
  std::string old = std::getenv("GAVHOME") ? std::getenv("GAVHOME") : "";
  setenv("GAVHOME", dir_.path().c_str(), 1);
  writeLines(dir_.file("home.usage"), {"0HOME <STRING a>"});
  // The bare name must not be found as it stands, so the working directory is moved away from
  // dir_; CLIOPN then finds the file through its expanded name, under GAVHOME.
  InDir in(std::filesystem::temp_directory_path());
  int32_t st = 9;
  CLIOPN(Field::of("home.usage"), st);
  setenv("GAVHOME", old.c_str(), 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(usgcmn().count, 1);
  // A blank name succeeds without touching the table.
  CLIOPN(Field::of(""), st);
  EXPECT_EQ(st, 0);
}

TEST(OutputLine, AppendsAndColumns) {
  MessageCapture cap;
  OSTCLR();
  OSTSTR(Field::of("ab"));
  OSTSTR(Field::of("   "));
  int32_t l = 0;
  OSTLEN(l);
  EXPECT_EQ(l, 4);  // "ab" and its blank, then one blank for the blank text
  OSTSTR(Field::of("cdef"));
  // Moves L back from 9 to 2, so that "X" lands in the third column, right after "ab".
  OSTCOL(2);
  OSTSTR(Field::of("X"));
  OSTINT(42);
  OSTLIN();
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].second.substr(0, 3), "abX");
  EXPECT_NE(cap.lines()[0].second.find("42"), std::string::npos);
  OSTCLR();
  OSTSKP(3);
  OSTSTR(Field::of("z"));
  OSTTRM(2);
  OSTLIN();
  EXPECT_EQ(cap.lines()[1].second, " z");
}

TEST_F(Usage, CommandLinesDecode) {
  int32_t n = 0;
  MessageCapture cap;
  EXPECT_EQ(next("copy roads", n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(text(1), "roads");
  // The usage line's "(5)" supplies the missing count; "#" below asks for the same default.
  EXPECT_EQ(integer(2), 5);
  EXPECT_EQ(next("COPY roads #", n), 0);
  EXPECT_EQ(integer(2), 5);
  EXPECT_EQ(next("copy roads 7", n), 0);
  EXPECT_EQ(integer(2), 7);
  // The group in brackets takes as many words as come, one copy of its argument for each.
  EXPECT_EQ(next("rep a b c", n), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(text(3), "c");
  // The group's first copy stands with its default when no word is left for it.
  EXPECT_EQ(next("rep", n), 0);
  EXPECT_EQ(n, 1);
  struct Case {
    const char* line;
    int32_t code;
  };
  // "a" is enough for ALL because NONE does not start with it, and case does not matter.
  for (Case c : {Case{"key a", 2}, Case{"key AL", 2}, Case{"key all", 2}, Case{"key none", 1}}) {
    EXPECT_EQ(next(c.line, n), 0) << c.line;
    EXPECT_EQ(integer(1), c.code) << c.line;
  }
  cap.clear();
  // "no" begins both NONE and NOTE, so it picks neither keyword.
  EXPECT_EQ(next("kn no", n), -20);
  EXPECT_TRUE(cap.has("Keyword token expected.")) << cap.text();
  EXPECT_TRUE(cap.has("Usage: KN {NONE | NOTE}") || cap.has("Usage: KN <NONE | NOTE>")) << cap.text();
  EXPECT_EQ(next("poly 0 0 1 0 1 1", n), 0);
  double xy[20] = {};
  int32_t points = 0;
  CLIPLY(1, xy, points);
  // Three points are typed and four come back: the first one, 0 0, is added at the end to close
  // the polygon.
  EXPECT_EQ(points, 4);
  EXPECT_EQ(xy[6], 0.0);
  EXPECT_EQ(xy[7], 0.0);
  EXPECT_EQ(xy[4], 1.0);
  cap.clear();
  EXPECT_EQ(next("two a b", n), -20);
  EXPECT_TRUE(cap.has("Too many arguments entered")) << cap.text();
  EXPECT_EQ(next("nosuch x", n), -1);
  Chars<1024> last;
  CLIMSG(last);
  EXPECT_EQ(last.str(), "nosuch x");
  // The rest of the current line: a blank one.
  gvLineQueue({"   "});
  Chars<16> name;
  int32_t usage = 0, code = 0, st = 0;
  CLINEXT(1, name, usage, n, code, st);
  EXPECT_EQ(st, -10);
}

TEST_F(Usage, UndecodableUsageEndsTheCommand) {
  int32_t n = 0;
  MessageCapture cap;
  // "FOO" begins no type name, so the usage line itself is refused before "x" is matched.
  EXPECT_NE(endCode([&] { next("bad x", n); }), -1);
  // Messages are held back while usage lines are tried; the last one is repeated.
  EXPECT_TRUE(cap.has("argument: 1   string: FOO")) << cap.text();
  EXPECT_TRUE(cap.has("Cannot decode usage for BAD"));
}

TEST_F(Usage, TypedAccessors) {
  int32_t n = 0;
  // Thirteen words fill seven arguments: the box takes four numbers and the EOL argument all that
  // is left.
  ASSERT_EQ(next("all 3 2.5 1e3 30 -4 1 2 3 4 the rest of it", n), 0);
  EXPECT_EQ(n, 7);
  float r = 0;
  CLIREL(2, r);
  EXPECT_FLOAT_EQ(r, 2.5f);
  double d = 0;
  CLIDBL(3, d);
  EXPECT_DOUBLE_EQ(d, 1000.0);
  CLIREL(4, r);
  EXPECT_NEAR(r, 30.0, 1e-4);
  CLIDBL(5, d);
  EXPECT_DOUBLE_EQ(d, -4.0);
  double box[4] = {};
  CLIBOX(6, box);
  EXPECT_EQ(box[3], 4.0);
  EXPECT_EQ(text(7), "the rest of it");
  MessageCapture cap;
  EXPECT_NE(endCode([&] { text(1); }), -1);
  EXPECT_TRUE(cap.has("Argument type mis-match!"));
  EXPECT_NE(endCode([&] { CLIBOX(1, box); }), -1);
  EXPECT_TRUE(cap.has("Argument type mis-match on 1: got 1, expected 9."));
  // Arguments run from 1 to 7, so these are the numbers just outside.
  for (int32_t bad : {0, 8}) {
    cap.clear();
    EXPECT_NE(endCode([&] { integer(bad); }), -1);
    EXPECT_TRUE(cap.has(std::to_string(bad) + " is a bad argument number!")) << cap.text();
  }
  // CLIGET puts each value into the array of its type.
  gvLineQueue({"copy rivers 9"});
  Chars<16> name;
  int32_t types[10] = {}, ints[10] = {}, code = 0, usage = 0, st = 0;
  float reals[10] = {};
  double doubles[10] = {};
  std::vector<char> texts(10 * 32, ' ');
  // Argument n goes to element n - 1 of its type's array: the count, argument 2, lands in ints[1],
  // and the cover name in text slot 0.
  CLIGET(0, name, n, types, Text(texts.data(), texts.size()), 32, ints, reals, doubles, code, usage, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(types[0], kCliCoverage);
  EXPECT_EQ(types[1], kCliInteger);
  EXPECT_EQ(ints[1], 9);
  EXPECT_EQ(Field::str(CText(texts.data(), 32)), "rivers");
}

TEST_F(Usage, StarForPointsWithFlagThree) {
  int32_t n = 0;
  EXPECT_EQ(next("pt * ", n), -20);
  // Without this flag "*" is no point, as the -20 above shows; SetUp clears the flag for the next
  // test.
  USGFL3(1);
  EXPECT_EQ(next("pt *", n), 0);
  EXPECT_EQ(text(1), "*");
  MessageCapture cap;
  CLIUSG(Field::of("PT"));
  EXPECT_EQ(cap.text(), "Usage: PT <* | point>\n");
}

TEST_F(Usage, DisplayLines) {
  struct Case {
    const char* command;
    std::string out;
  };
  // Labels are shown without their types and defaults; < > marks a required argument, { } an
  // optional one, and a lone required keyword stands bare. The LONG line is broken before the
  // argument that would carry it past 80 characters, and goes on under the first argument.
  const Case cases[] = {
      {"LIST", "Usage: LIST <in_cover> {ALL | NONE}\nUsage: LIST <name>\n"},
      {"ONE", "Usage: ONE ALL\n"},
      {"REP", "Usage: REP [{item}]\n"},
      {"LONG", "Usage: LONG <aaaaaaaaaaaaaaaaaaaa> <bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb>\n"
               "            <cccccccccccccccccccccccccccccc>\n"},
  };
  for (const auto& c : cases) {
    MessageCapture cap;
    CLIUSG(Field::of(c.command));
    EXPECT_EQ(cap.text(), c.out) << c.command;
  }
  MessageCapture cap;
  CLIUSG(Field::of("NONE"));
  EXPECT_TRUE(cap.has("NONE not found"));
  // No usage line fits: the lines by usage code, the best one marked.
  cap.clear();
  int32_t n = 0;
  // "x" is no integer but does fit <a> of the other line, which is therefore the better one and
  // marked. Order by usage code puts that line, code 1, first although it comes second in the
  // file.
  EXPECT_EQ(next("multi x", n), -20);
  EXPECT_NE(cap.text().find(">Usage: MULTI <a> <b>\n Usage: MULTI <n>\n"), std::string::npos) << cap.text();
}

// Variables and scopes: a table of operations with their results and listing lines, and the
// store's round trip through the environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

#include "tests/support/gavtest.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"

namespace {
// Drives the variable store through its calls and compares what comes back: values through get,
// listing and warning lines through a MessageCapture, scope ids and handles directly. Each test
// calls zmlTestStart before it touches the store, which leaves one fresh local scope open, so
// plain names have a place to go. The calls within a test share that store and its current scope,
// so their order matters: a symscp changes where later sets and reads look. An unset name reads as
// the text <undefined>, so one string comparison covers both a value and its absence.
std::string get(const std::string& name, int32_t* foundOut = nullptr) {
  Chars<1024> v;
  int32_t len = 0, found = 0;
  symget(Field::of(name), v, len, found);
  if (foundOut) *foundOut = found;
  return found ? std::string(v.data(), static_cast<std::size_t>(len)) : "<undefined>";
}
std::vector<std::string> texts(const MessageCapture& cap) {
  std::vector<std::string> t;
  for (auto& l : cap.lines()) t.push_back(l.second);
  return t;
}
}  // namespace

TEST(Variables, SetGetAndProgramVariables) {
  zmlTestStart();
  struct Case {
    const char* name;
    const char* value;  // null: only read
    const char* expect;
    const char* message;
  };
  const Case cases[] = {
      {"x", "1", "1", nullptr},
      {"X", nullptr, "1", nullptr},  // names are upper-cased
      {".g", "global", "global", nullptr},
      {"y", nullptr, "<undefined>", nullptr},
      {":program", "new", "DXFIMPORT", "ZML WARNING - Program variable :PROGRAM is read-only"},
      {":other", "v", "<undefined>", "ZML WARNING - Program variable :OTHER does not exist"},
  };
  // The rows run in order on one store: X reads the 1 that the row before it stored under x. A row
  // without a message also demands silence, so reading the unset y must report nothing.
  for (const auto& c : cases) {
    MessageCapture cap;
    if (c.value) symset(Field::of(c.name), Field::of(c.value));
    EXPECT_EQ(get(c.name), c.expect) << c.name;
    if (c.message) EXPECT_TRUE(cap.has(c.message)) << c.name;
    else EXPECT_TRUE(cap.lines().empty()) << c.name;
  }
  int32_t h1 = 0, h2 = 0;
  symhdl(Field::of("X"), h1);
  symset(Field::of("x"), Field::of("two"));
  symhdl(Field::of("x"), h2);
  EXPECT_EQ(h1, h2);  // the handle stays, the text changes
  EXPECT_EQ(get("x"), "two");
  // Both counts are 1: x was set twice but is one entry, .g is the other, and the refused names
  // with a colon added to neither.
  int32_t n = 0;
  symngl(n);
  EXPECT_EQ(n, 1);
  symnlc(n);
  EXPECT_EQ(n, 1);
}

TEST(Variables, SharedScopesAndRelease) {
  zmlTestStart();
  int32_t first = 0;
  symsid(first);
  symscp(0);  // a second scope
  int32_t second = 0;
  symsid(second);
  EXPECT_EQ(second, first + 1);
  // The new scope starts with one holder and -1 adds another. The first -2 takes the count from 2
  // to 1 and v stays readable; the second takes it to 0, the scope goes with v in it, and the
  // scope before it is current again.
  symscp(-1);  // shared: two holders
  symset(Field::of("v"), Field::of("shared"));
  symscp(-2);
  EXPECT_EQ(get("v"), "shared");  // one holder left
  symscp(-2);
  int32_t now = 0;
  symsid(now);
  EXPECT_EQ(now, first);
  EXPECT_EQ(get("v"), "<undefined>");
  // An older scope stays even when its count reaches 0.
  symscp(0);
  int32_t third = 0;
  symsid(third);
  // The older scope is selected by its id and loses its only holder while the third scope still
  // exists. Going to the third and back must still find it usable, which setting and reading a
  // variable there shows.
  symscp(first);
  symscp(-2);
  symscp(third);
  symscp(first);
  symset(Field::of("still"), Field::of("here"));
  EXPECT_EQ(get("still"), "here");
}

TEST(Variables, DeletionByNameAndWildCard) {
  zmlTestStart();
  for (const char* n : {"AA", "AB", "B", ".GA"}) symset(Field::of(n), Field::of("v"));
  int32_t st = 0;
  MessageCapture cap;
  // The lower-case pattern matches without regard to case: AA and AB go, B stays.
  symdel(Field::of("a*"), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(get("AA"), "<undefined>");
  EXPECT_EQ(get("AB"), "<undefined>");
  EXPECT_EQ(get("B"), "v");
  symdel(Field::of("zz*"), st);  // matches nothing: no report
  symdel(Field::of("nosuch"), st);
  EXPECT_TRUE(cap.lines().empty());
  symdel(Field::of(".ga"), st);
  EXPECT_EQ(get(".GA"), "<undefined>");
  // This must follow the check for an empty capture, because a refused deletion gives a warning as
  // well as status -1.
  symdel(Field::of(":PROGRAM"), st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("ZML WARNING - Cannot delete program symbols"));
}

TEST(Variables, Listings) {
  zmlTestStart();
  // At 44 characters this value does not fit beside its name, so the listing puts it on a line of
  // its own, while SHORT keeps name and value together.
  std::string longValue(44, 'w');
  symset(Field::of("short"), Field::of("s"));
  symset(Field::of("long"), Field::of(longValue));
  MessageCapture cap;
  SYMLST(1);
  SYMLST(2);
  SYMLST(3);
  // The name line keeps its padding to 32 columns even with no value after it, so the expected
  // text needs the trailing blanks. LONG is expected before SHORT although it was set later.
  std::string pad32 = [](std::string n) { return n + std::string(32 - n.size(), ' '); }("LONG");
  EXPECT_EQ(texts(cap), (std::vector<std::string>{
                            "Local:", "  " + pad32, "    " + longValue,
                            "  SHORT                             s", "Global:", "   No global variables defined",
                            "Program:", "  :PROGRAM                          DXFIMPORT"}));
  cap.clear();
  // An exact name that is unset still gets a line saying so, unlike symdel, which passes over a
  // missing name in silence.
  symlsv(Field::of("short"));
  symlsv(Field::of(".none"));
  symlsv(Field::of("s*"));
  symlsv(Field::of(":*"));
  EXPECT_EQ(texts(cap),
            (std::vector<std::string>{"Local:    SHORT                             s",
                                      "Global:   .NONE                             undefined variable",
                                      "Local:    SHORT                             s", "Program:",
                                      "  :PROGRAM                          DXFIMPORT"}));
  cap.clear();
  EXPECT_EQ(endCode([] { SYMLST(7); }), 0);
  EXPECT_TRUE(cap.has("invalid symbol type (SYMLST)"));
}

TEST(Variables, FileListingFillsTheTemplate) {
  TempDir d;
  zmlTestStart();
  symset(Field::of(".g"), Field::of("1"));
  symset(Field::of("e"), Field::of(""));
  std::string f = d.file("vars.txt");
  // Selector 3 writes globals and locals, here the global first. The empty value of E is written
  // as one blank, which after the blank of the template gives two at the line's end.
  symfil(3, Field::of(""), Field::of("&sv %1% = %2%"), Field::of(f));
  EXPECT_EQ(fileBytes(f), "&sv .G = 1\n&sv E =  \n");
  MessageCapture cap;
  symfil(1, Field::of(""), Field::of("%1%"), Field::of(d.file("no/such/dir/x")));
  EXPECT_TRUE(cap.has("ZML WARNING - Cannot open file"));
  cap.clear();
  // With an empty file name the filled template goes out as messages, so the capture sees it.
  symfil(2, Field::of(".*"), Field::of("[%1%]"), Field::of(""));
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"[.G]"}));
}

TEST(Variables, ReservedSymbols) {
  zmlTestStart();
  Chars<16> name;
  int32_t len = 0, h = 0;
  symmrs(name, len, h);
  EXPECT_EQ(len, 8);
  // The fixed four zeros hold only while the handle has one digit, as it has in a fresh store.
  EXPECT_EQ(name.str(), "$$$0000" + std::to_string(h));
  // Every handle up to five digits gives its mark, and the mark reads back as the handle.
  for (int32_t k = 0; k < 12000; ++k) {
    symmrs(name, len, h);
    char expect[16];
    std::snprintf(expect, sizeof expect, "$$$%05d", h);
    ASSERT_EQ(name.str(), expect);
    int32_t back = 0;
    symrsv(name, len, back);
    ASSERT_EQ(back, h);
  }
  // Confirms that the loop got past 9999, so marks without leading zeros were tried too.
  EXPECT_GE(h, 10000);
  struct Case {
    const char* name;
    int32_t len;
    int32_t handle;
  };
  // A mark is exactly three dollar signs and five digits with length 8. A letter among the digits,
  // a length of 7 or only two dollar signs gives handle 0.
  const Case cases[] = {{"$$$00012", 8, 12}, {"$$$0001x", 8, 0}, {"$$$00012", 7, 0},
                        {"$$00012 ", 8, 0},   {"$$$99999", 8, 99999}};
  for (const auto& c : cases) {
    symrsv(Field::of(c.name), c.len, h);
    EXPECT_EQ(h, c.handle) << c.name;
  }
}

TEST(Variables, EnvironmentRoundTrip) {
  TempDir d;
  zmlTestStart();
  symset(Field::of(".g"), Field::of("global"));
  symset(Field::of("a"), Field::of("one"));
  symscp(0);
  symset(Field::of("b"), Field::of("two"));
  symscp(-1);
  // In a fresh store the first scope has id 1 and the next id 2. A is in scope 1; B is in scope 2,
  // which has two holders.
  int32_t outer = 1;
  symscp(outer);  // the older scope is current when sent
  // The receiving side must read in the order of sending, variables before strings, since both use
  // one stream. The lambdas capture nothing because plain function pointers are expected.
  zmlStreamRoundTrip(d.file("sym.sfile"), [] {
    symsnd();
    strsnd();
  }, [] {
    symrcv();
    strrcv();
  });
  int32_t id = 0;
  symsid(id);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(get(".G"), "global");
  EXPECT_EQ(get("A"), "one");
  EXPECT_EQ(get("B"), "<undefined>");
  symscp(2);
  EXPECT_EQ(get("B"), "two");
  EXPECT_EQ(symstore().current->refs, 2);
  symscp(0);
  symsid(id);
  EXPECT_EQ(id, 3);  // the id counter travelled
}

// A name found once is answered from the names remembered as written, and a caller's reference
// to a variable holds only while its table and entries stay: every step below reads the
// variables back in both spellings, by symget, symlook and references kept over all steps
// (symlookRef), so that a remembered handle that outlived its variable, its table or its scope
// shows. Values are set by symset and by symput through references kept likewise.
TEST(Variables, RememberedNamesFollowTheirVariables) {
  zmlTestStart();
  const std::string longName(40, 'q');  // longer than any remembered name
  // Each spelling keeps its own reference, and those for reading are separate from those for
  // writing. A change made through one must therefore be noticed by all the others.
  std::map<std::string, SymbolRef> lookRefs, putRefs;
  auto look = [](const std::string& n) {
    std::string_view v;
    return symlook(n, v) ? std::string(v) : "<undefined>";
  };
  auto lookRef = [&](const std::string& n) {
    std::string_view v;
    return symlookRef(lookRefs[n], n, v) ? std::string(v) : "<undefined>";
  };
  struct Step {
    const char* what;
    std::function<void()> run;
    std::vector<std::pair<std::string, std::string>> expect;  // name, value
  };
  // The texts are captured by value because the steps run long after these parameters are gone;
  // only putRefs, which outlives the steps, is captured by reference in put.
  auto set = [](std::string n, std::string v) { return [=] { symset(Field::of(n), Field::of(v)); }; };
  auto put = [&](std::string n, std::string v) {
    return [&putRefs, n, v] { symput(putRefs[n], Field::of(n), Field::of(v)); };
  };
  int32_t st = 0;
  // The steps build on each other and cannot be reordered. For example, i becomes 10 in the third
  // step, is hidden by the new scope, where it is set to inner, and must read 10 again once that
  // scope is released.
  const Step steps[] = {
      {"set", set("i", "1"), {{"i", "1"}, {"I", "1"}, {" i ", "1"}}},
      {"same length", put("I", "2"), {{"i", "2"}, {"I", "2"}}},
      {"longer", put("i", "10"), {{"i", "10"}, {"I", "10"}}},
      {"global", put(".i", "g"), {{".I", "g"}, {"i", "10"}}},
      {"long name", set(longName, "L"), {{longName, "L"}, {"i", "10"}}},
      {"new scope", [] { symscp(0); }, {{"i", "<undefined>"}, {".i", "g"}, {longName, "<undefined>"}}},
      {"put in it", put("i", "inner"), {{"I", "inner"}, {".I", "g"}, {"i", "inner"}}},
      {"scope back", [] { symscp(-2); }, {{"i", "10"}, {"I", "10"}, {longName, "L"}}},
      {"put back", put("i", "11"), {{"i", "11"}, {"I", "11"}}},
      {"deleted", [&] { symdel(Field::of("I"), st); }, {{"i", "<undefined>"}, {"I", "<undefined>"}}},
      {"put again", put("i", "3"), {{"i", "3"}, {"I", "3"}}},
      {"globals cleared", [] { symscp(-4); }, {{".i", "<undefined>"}, {"i", "3"}}},
      {"global put anew", put(".i", "h"), {{".i", "h"}, {".I", "h"}}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    for (const auto& [n, v] : s.expect) {
      EXPECT_EQ(get(n), v) << n;
      EXPECT_EQ(look(n), v) << n;
      EXPECT_EQ(lookRef(n), v) << n;
    }
  }
}

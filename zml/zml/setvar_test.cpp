// &SETVAR through its split way in against the directive reading the whole line, the loop index
// store, and the count of the special-character writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"
#include "zml/zml/envxfer.h"
#include "zml/zml/handlers.h"
#include "zml/zml/nametab.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/setvar.h"
#include "zml/zml/specials.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"

namespace {
void start() {
  zmlTestStart();
  ZMLINI();
}
// Every stored variable with its value: the global table, then each scope from the newest.
std::map<std::string, std::string> variables() {
  std::map<std::string, std::string> out;
  auto add = [&](HashTable* t, const std::string& prefix) {
    HashCursor c;
    if (!t || !hshfst(t, &c)) return;
    do out[prefix + c.name] = strtext(c.value);
    while (hshnxt(t, &c));
  };
  add(symstore().global, "");
  int n = 0;
  for (ScopeNode* s = symstore().head; s; s = s->next) add(s->table, std::to_string(n++) + ":");
  return out;
}
std::vector<std::string> texts(const MessageCapture& cap) {
  std::vector<std::string> t;
  for (const auto& l : cap.lines()) t.push_back(l.second);
  return t;
}
// The statement "&setvar " + rest in the line, as the statement loop leaves it for a handler.
int32_t statementLine(const std::string& rest) {
  auto& c = zmlcmn();
  std::string l = "&setvar " + rest;
  c.text.line.set(l);
  c.ints.lineLength = static_cast<int32_t>(std::min<std::size_t>(l.size(), 1024));
  c.ints.tokenPos = 8;
  return c.ints.tokenPos;
}
struct Outcome {
  bool taken = true;
  int32_t status = 0;
  std::map<std::string, std::string> vars;
  std::vector<std::string> messages;
};
// The statement run by the directive, or by the split way in through ref (taken false when it
// declines or the name is no plain word).
Outcome run(const std::string& rest, SymbolRef* ref) {
  Outcome o;
  MessageCapture cap;
  int32_t pos = statementLine(rest);
  if (!ref) {
    ADSET(o.status);
  } else {
    const auto& c = zmlcmn();
    std::string_view line(c.text.line.c.data(), static_cast<std::size_t>(c.ints.lineLength));
    std::string_view name = zmlSetvarName(line, pos);
    o.taken = !name.empty() && zmlSetvarSplit(*ref, name, line.substr(static_cast<std::size_t>(pos - 1)), o.status);
  }
  o.vars = variables();
  o.messages = texts(cap);
  return o;
}
}  // namespace

TEST(SetvarSplit, GivesWhatTheDirectiveGivesForEveryKindOfLine) {
  const std::string n40(40, 'n'), n130 = std::string(129, 'm') + "Z", v1000(1000, 'v');
  // The variable the line stores ("" for none) and its value, as the directive has always read
  // such lines.
  struct Case {
    std::string rest;
    bool taken;  // whether the split way takes it (else the directive must read the line)
    std::string var{};
    std::string value{};
    const char* message = nullptr;  // the message both give
    int32_t status = 0;
  } cases[] = {
      {"x 5", true, "0:X", "5"},
      {"x = 5", true, "0:X", "5"},
      {"x := 5", true, "0:X", "5"},
      {"x=5 6", true, "0:X=5", "6"},
      {"x ==5", true, "0:X", "==5"},
      {"x", true, "0:X", " "},
      {"x   ", true, "0:X", " "},
      {"x =", true, "0:X", " "},
      {"x :=   ", true, "0:X", " "},
      {"x 5   ", true, "0:X", "5"},
      {"x     5", true, "0:X", "5"},
      {"X 5", true, "0:X", "5"},
      {"x,5", true, "0:X", ",5"},
      {"x\t5", true, "0:X", "\t5"},
      {"x ,= 5", true, "0:X", "5"},
      {"x\t=\t5", true, "0:X", "\t5"},
      {"x 1 + 2", true, "0:X", "3"},
      {"x two words", true, "0:X", "two words"},
      {"x = 1 + 2", true, "0:X", "3"},
      {"x 2 > 1", true, "0:X", ".TRUE."},
      {"x 1D300 * 1D300", true, "", "", "Error converting floating point value", -1},
      {"x a%b", true, "0:X", "a%b"},
      {"x [calc 1]", true, "0:X", "[calc 1]"},
      {".g 7", true, ".G", "7"},
      {".G = seven", true, ".G", "seven"},
      {":program 1", true, "", "", "Program variable :PROGRAM is read-only"},
      {":nosuch 1", true, "", "", "Program variable :NOSUCH does not exist"},
      {n40 + " long", true, "0:" + std::string(40, 'N'), "long"},
      {n130 + " cut", true, "0:" + std::string(128, 'M'), "cut"},
      {std::string(32, 'k') + " 32", true, "0:" + std::string(32, 'K'), "32"},
      {"x " + v1000, true, "0:X", v1000},
      {"x a$b", false},
      {"$$$00001 1", false},
      {"x$ 1", false},
      {"'q' 1", false},
      {"", false},
      {"\1q\2 1", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("&setvar " + k.rest);
    start();
    Outcome direct = run(k.rest, nullptr);
    start();
    const auto before = variables();
    SymbolRef ref;
    Outcome split = run(k.rest, &ref);
    ASSERT_EQ(split.taken, k.taken);
    if (!k.taken) {
      EXPECT_EQ(split.vars, before);
      EXPECT_TRUE(split.messages.empty());
      continue;
    }
    EXPECT_EQ(direct.status, k.status);
    if (k.var.empty()) {
      EXPECT_TRUE(direct.vars.empty());
    } else {
      EXPECT_EQ(direct.vars, (std::map<std::string, std::string>{{k.var, k.value}}));
    }
    EXPECT_EQ(split.status, direct.status);
    EXPECT_EQ(split.vars, direct.vars);
    EXPECT_EQ(split.messages, direct.messages);
    if (k.message) {
      ASSERT_EQ(direct.messages.size(), 1u);
      EXPECT_NE(direct.messages[0].find(k.message), std::string::npos) << direct.messages[0];
    } else {
      EXPECT_TRUE(direct.messages.empty()) << direct.messages[0];
    }
    // Again through the same reference, over the value the first store left.
    Outcome again = run(k.rest, &ref);
    start();
    run(k.rest, nullptr);
    Outcome twice = run(k.rest, nullptr);
    EXPECT_EQ(again.vars, twice.vars);
    EXPECT_EQ(again.messages, twice.messages);
  }
}

TEST(SetvarSplit, AKeptReferenceFollowsScopesDeletionsAndEcho) {
  start();
  SymbolRef ref;
  auto set = [&](const char* rest) {
    int32_t pos = statementLine(rest), st = 0;
    const auto& c = zmlcmn();
    std::string_view line(c.text.line.c.data(), static_cast<std::size_t>(c.ints.lineLength));
    std::string_view name = zmlSetvarName(line, pos);
    return zmlSetvarSplit(ref, name, line.substr(static_cast<std::size_t>(pos - 1)), st) && st == 0;
  };
  ASSERT_TRUE(set("x 1"));
  EXPECT_EQ(zmlVar("x"), "1");
  ASSERT_TRUE(set("x 22"));  // longer
  ASSERT_TRUE(set("x 3"));   // shorter
  EXPECT_EQ(zmlVar("x"), "3");
  // A new scope: the reference must not write into the old one.
  symscp(0);
  ASSERT_TRUE(set("x 4"));
  EXPECT_EQ(zmlVar("x"), "4");
  symscp(-2);
  EXPECT_EQ(zmlVar("x"), "3");
  ASSERT_TRUE(set("x 5"));
  EXPECT_EQ(zmlVar("x"), "5");
  // Deleted, then set again: a new variable.
  int32_t st = 0;
  symdel(Field::of("x"), st);
  EXPECT_EQ(zmlVar("x"), "<undefined>");
  ASSERT_TRUE(set("x 6"));
  EXPECT_EQ(zmlVar("x"), "6");
  // Set by another way in between: the kept reference still writes the one variable.
  symset(Field::of("X"), Field::of("other"));
  ASSERT_TRUE(set("x 7"));
  EXPECT_EQ(zmlVar("x"), "7");
  // A scope released and another opened (its table may take the same memory): the reference
  // made in the first writes the variable of the second, and the outer one is kept.
  {
    SymbolRef inner;
    symscp(0);
    symput(inner, Field::of("y"), Field::of("first"));
    symscp(-2);
    symscp(0);
    symput(inner, Field::of("y"), Field::of("second"));
    EXPECT_EQ(zmlVar("y"), "second");
    int32_t h = 0;
    symhdl(Field::of("y"), h);
    EXPECT_EQ(strview(h), "second");
    symscp(-2);
    EXPECT_EQ(zmlVar("y"), "<undefined>");
    ASSERT_TRUE(set("x 70"));
    EXPECT_EQ(zmlVar("x"), "70");
  }
  // Another variable of the same table deleted: the kept one still writes its own.
  symset(Field::of("gone"), Field::of("1"));
  symdel(Field::of("gone"), st);
  ASSERT_TRUE(set("x 74"));
  EXPECT_EQ(zmlVar("x"), "74");
  EXPECT_EQ(zmlVar("gone"), "<undefined>");
  // New variables made meanwhile, one of them the same name in a new scope.
  for (int k = 0; k < 40; ++k) symset(Field::of("new" + std::to_string(k)), Field::of(std::to_string(k)));
  ASSERT_TRUE(set("x 71"));
  EXPECT_EQ(zmlVar("x"), "71");
  EXPECT_EQ(zmlVar("new39"), "39");
  symscp(0);
  symset(Field::of("x"), Field::of("inner"));
  ASSERT_TRUE(set("x 72"));
  EXPECT_EQ(zmlVar("x"), "72");
  symscp(-2);
  EXPECT_EQ(zmlVar("x"), "71");
  ASSERT_TRUE(set("x 7"));
  // With the echo on the statement is the directive's to run.
  zmlcmn().ints.echoMode = 2;
  EXPECT_FALSE(set("x 8"));
  EXPECT_EQ(zmlVar("x"), "7");
  zmlcmn().ints.echoMode = 1;
  // No local scope at all: nothing is stored, as by the directive.
  symscp(-2);
  ASSERT_TRUE(set("x 9"));
  EXPECT_EQ(variables().count("0:X"), 0u);
}

TEST(IndexStore, EveryWholeIndexReadsAsCHRDBLWritesIt) {
  start();
  auto chrdbl = [](long long v) {
    Chars<128> t;
    CHRDBL(static_cast<double>(v), t);
    return std::string(t.view());
  };
  std::vector<long long> seq;
  for (long long v = -3; v <= 12; ++v) seq.push_back(v);
  for (long long v = 97; v <= 101; ++v) seq.push_back(v);
  for (long long v = 999998; v <= 1000001; ++v) seq.push_back(v);
  for (long long v : {5LL, 9LL, 10LL, 30LL, 26LL, 0LL, 1LL, 999999999999998LL, 999999999999999LL, -999999999999999LL})
    seq.push_back(v);
  IndexStore& r = zmlIndexStore("i");
  for (long long v : seq) {
    symputWhole(r, "i", v);
    ASSERT_EQ(zmlVar("i"), chrdbl(v)) << v;
  }
  // The body overwrites the index; the next store writes the index's own text.
  symputWhole(r, "i", 41);
  symset(Field::of("i"), Field::of("abc"));
  symputWhole(r, "i", 42);
  EXPECT_EQ(zmlVar("i"), "42");
  symputText(r, "i", "0.5");
  EXPECT_EQ(zmlVar("i"), "0.5");
  symputWhole(r, "i", 43);
  EXPECT_EQ(zmlVar("i"), "43");
  // Another index name takes the store over, and gives it back with a fresh text.
  IndexStore& j = zmlIndexStore("j");
  EXPECT_EQ(&j, &r);
  symputWhole(j, "j", 9);
  symputWhole(j, "j", 10);
  IndexStore& i2 = zmlIndexStore("i");
  symputWhole(i2, "i", 44);
  EXPECT_EQ(zmlVar("i"), "44");
  EXPECT_EQ(zmlVar("j"), "10");
}

namespace {
// The special texts and lengths with the write count they were seen at.
struct SpecialsSeen {
  std::array<char, 160> text{};
  std::array<int32_t, 10> length{};
  uint64_t version = 0;
  void take() {
    const auto& c = zmlcmn();
    std::memcpy(text.data(), c.text.special.data(), text.size());
    std::memcpy(length.data(), c.ints.specialLength.data(), sizeof length);
    version = zmlSpecialsVersion;
  }
  bool same() const {
    const auto& c = zmlcmn();
    return std::memcmp(text.data(), c.text.special.data(), text.size()) == 0 &&
           std::memcmp(length.data(), c.ints.specialLength.data(), sizeof length) == 0;
  }
};
SpecialsSeen& seen() {
  static SpecialsSeen s;
  return s;
}
// Changed texts with an unchanged count would let a reader keep what it made for the old ones.
void expectCounted(const std::string& step) {
  SCOPED_TRACE(step);
  if (!seen().same()) {
    EXPECT_NE(zmlSpecialsVersion, seen().version) << "the special characters changed uncounted";
  }
  seen().take();
}
}  // namespace

TEST(SpecialsVersion, EveryWriterOfTheSpecialCharactersCountsAWrite) {
  start();
  TempDir d;
  seen().take();
  // &SETCHAR in each of its forms, each followed by a line the statement loop delivers.
  const char* setchar[] = {
      "&setchar &function << >>",  "&setchar &standard",           "&setchar &ibm",
      "&setchar &expansion <! !>", "&setchar &repetition (( ))",   "&setchar &suppression ^",
      "&setchar &continuation +",  "&setchar &separator !",        "&setchar &substitution #",
      "&setchar &standard",        "&setchar &all a b c d e f g h i k", "&setchar &standard",
      "&setchar &function '' ''",  "&setchar &substitution %",
  };
  for (const char* l : setchar) {
    MessageCapture cap;
    gvLineQueue({l, "mark", "end"});
    Chars<1024> line;
    int32_t request = 0;
    ZMLRDX(line, request);
    expectCounted(l);
  }
  for (int32_t code = 1; code <= 9; ++code) {
    int32_t len = 2;
    ZMLENV(code, Field::of("@@"), len, Field::of("##"), len);
    expectCounted("ZMLENV " + std::to_string(code));
  }
  // The environment receive brings back the texts of the sending command.
  zmlStreamRoundTrip(d.file("env.sfile"),
                     [] {
                       int32_t force = 1;
                       zml::ZMLSND(force);
                       int32_t alternative = 2;
                       ZMLENV(alternative);
                       seen().take();
                     },
                     [] { zml::ZMLRCV(); });
  expectCounted("environment receive");
  gvResetProcessState();
  expectCounted("process reset");
  start();
  expectCounted("start");
  int32_t alternative = 2;
  ZMLENV(alternative);
  seen().take();
  zmlResetRecords();
  expectCounted("records reset");
}

TEST(SetvarSplit, ADollarAnywhereInNameOrRestHandsTheStatementBack) {
  start();
  for (std::size_t n = 1; n <= 40; ++n) {
    for (std::size_t at = 0; at <= n; ++at) {
      std::string value(n, 'v');
      if (at < n) value[at] = '$';
      for (bool inName : {false, true}) {
        SCOPED_TRACE(value + (inName ? " as the name" : " as the value"));
        std::string name = inName ? value : "x", rest = inName ? " 1" : " " + value;
        SymbolRef ref;
        int32_t st = 0;
        EXPECT_EQ(zmlSetvarSplit(ref, name, rest, st), at == n);
      }
    }
  }
}

TEST(SetvarSplit, TheDirectiveKeepsSeveralTargetsApart) {
  start();
  // Statements run in turn, as a loop body setting several variables would; "-" deletes, "+"
  // opens a scope, "<" releases it. Names with the same first and last characters and length
  // share a kept reference and take it from each other.
  struct Step {
    std::string statement;
    std::string name;
    std::string value;
  } steps[] = {
      {"a 1", "a", "1"},     {"b 2", "b", "2"},     {"ab 3", "ab", "3"},     {"axb 4", "axb", "4"},
      {"ayb 5", "axb", "4"}, {"A 6", "a", "6"},     {".a 7", ".a", "7"},     {"a 8", "a", "8"},
      {"-a", "a", "<undefined>"}, {"a 9", "a", "9"}, {"+", "a", "<undefined>"}, {"a 10", "a", "10"},
      {"<", "a", "9"},       {"a 11", "a", "11"},   {"b 12", "b", "12"},     {"ayb 13", "ayb", "13"},
      {"axb 14", "axb", "14"}, {"ayb 15", "ayb", "15"}, {".a", ".a", " "},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.statement);
    int32_t st = 0;
    if (s.statement == "-a") {
      symdel(Field::of("a"), st);
    } else if (s.statement == "+") {
      symscp(0);
    } else if (s.statement == "<") {
      symscp(-2);
    } else {
      statementLine(s.statement);
      ADSET(st);
    }
    EXPECT_EQ(st, 0);
    EXPECT_EQ(zmlVar(s.name.c_str()), s.value);
  }
  EXPECT_EQ(zmlVar("b"), "12");
  EXPECT_EQ(zmlVar("ab"), "3");
}

TEST(SetvarSplit, ABlankAnywhereInTheValueReadsAsTheDirectiveReadsIt) {
  for (std::size_t n = 1; n <= 40; ++n) {
    for (std::size_t at = 0; at <= n; ++at) {
      std::string value(n, 'v');
      if (at < n) value[at] = ' ';
      SCOPED_TRACE("[" + value + "]");
      start();
      run("x " + value, nullptr);
      const std::string direct = zmlVar("x");
      start();
      SymbolRef ref;
      int32_t st = 0;
      ASSERT_TRUE(zmlSetvarSplit(ref, "x", value, st));
      EXPECT_EQ(zmlVar("x"), direct);
      EXPECT_EQ(st, 0);
    }
  }
}

TEST(SetvarSplit, KeptReferencesFollowThePoolWhenItsEntriesMove) {
  start();
  SymbolRef put, look;
  symput(put, Field::of("x"), Field::of("1"));
  std::string_view v;
  ASSERT_TRUE(symlookRef(look, "x", v));
  const std::size_t size = strpool().entries.size();
  // Enough new texts to grow the pool, whose entries then move.
  std::vector<int32_t> made;
  while (strpool().entries.size() == size) made.push_back(strcre(Field::of("t")));
  symput(put, Field::of("x"), Field::of("2"));
  EXPECT_EQ(zmlVar("x"), "2");
  ASSERT_TRUE(symlookRef(look, "x", v));
  EXPECT_EQ(v, "2");
  symput(put, Field::of("x"), Field::of("345"));
  ASSERT_TRUE(symlookRef(look, "x", v));
  EXPECT_EQ(v, "345");
  for (int32_t h : made) strrel(h);
  // The pool sent and received again: every entry is made anew.
  TempDir d;
  zmlStreamRoundTrip(d.file("pool.sfile"), strsnd, strrcv);
  symput(put, Field::of("x"), Field::of("678"));
  EXPECT_EQ(zmlVar("x"), "678");
  ASSERT_TRUE(symlookRef(look, "x", v));
  EXPECT_EQ(v, "678");
}

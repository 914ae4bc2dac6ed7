// The parsed form of cached records: its flags and positions for a table of lines, made again
// when a special character changes or the file is loaded again, and the statement loop giving
// the same lines and messages from a cached file as from the same file read directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"
#include "tests/support/gavtest.h"
#include "zml/zml/filecache.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/recform.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/sources.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"

namespace {
using Lines = std::vector<std::string>;
using F = RecordForm;

void start(Lines typed = {"end"}) {
  zmlTestStart();
  ZMLINI();
  gvLineQueue(std::move(typed));
}
void setSpecial(int32_t code, const char* text) {
  int32_t n = static_cast<int32_t>(std::string_view(text).size()), zero = 0;
  ZMLENV(code, Field::of(text), n, Field::of(""), zero);
}
RecordForm formOf(const std::string& text) {
  RecordForm f;
  recformMake(f, text, recformEpoch());
  return f;
}
int32_t open(const std::string& path) {
  int32_t unit = 0, enc = 0, st = 0;
  KOPEN(unit, 0, Field::of(path), enc, st);
  EXPECT_EQ(st, 0) << path;
  return unit;
}
const RecordForm* readForm(int32_t unit, std::string& text) {
  const char* t = nullptr;
  const RecordForm* f = nullptr;
  int32_t n = 0, st = 0;
  kreadForm(unit, t, n, f, st);
  EXPECT_EQ(st, 0);
  text.assign(t ? t : "", static_cast<std::size_t>(n));
  return f;
}
Lines deliverAll() {
  return zmlLinesUntilEnd(200);
}
}  // namespace

TEST(RecordForm, FlagsAndPositionsOfLines) {
  start();
  ZMLENV(1);  // the standard set: [ ] {! !} (! !) ~ ~ ; %
  struct Case {
    std::string line;
    uint16_t flags;
    int16_t tokenFrom, tokenLength, tokenPos;
    std::vector<std::pair<int16_t, int16_t>> refs;
  };
  const uint16_t P = F::kPlain, V = F::kVariables | F::kSimpleRefs, D = F::kDirective;
  const std::vector<Case> cases = {
      {"&setvar x %i%", P | V | D, 0, 7, 8, {{10, 13}}},
      {"  &end", P | D, 2, 4, 7, {}},
      {",, x", P, 3, 1, 5, {}},
      {"", P, 0, 0, 1, {}},
      {"show %a%%b% c%d%", P | V, 0, 4, 5, {{5, 8}, {8, 11}, {13, 16}}},
      {"show [entryname x]", P | F::kFunctions, 0, 4, 5, {}},
      {"show 'a %b%'", F::kVariables | F::kSimpleRefs, 0, 4, 5, {{8, 11}}},
      {"a 'b' /* kept", 0, 0, 1, 2, {}},
      {"a $$$00001 b", 0, 0, 1, 2, {}},
      {"~&sv x", P | F::kSuppressed, 0, 4, 5, {}},
      {"x ~&sv", P, 0, 1, 2, {}},  // the suppression counts at the first token only
      {"join ~", P | F::kContinued, 0, 4, 5, {}},
      {"a; b", P | F::kSeparated, 0, 2, 3, {}},
      {"show %%", P | F::kVariables, 0, 4, 5, {}},
      {"show %a b%", P | F::kVariables, 0, 4, 5, {}},
      {"show %a", P | F::kVariables, 0, 4, 5, {}},
      {"show x%", P | F::kVariables, 0, 4, 5, {}},
      {"%a%%a%%a%%a%%a%%a%%a%%a%%a%", P | F::kVariables, 0, 27, 28, {}},  // more references than kept
      {"&IF %a% &THEN x", P | V | D, 0, 3, 4, {{4, 7}}},
  };
  for (const auto& c : cases) {
    RecordForm f = formOf(c.line);
    EXPECT_EQ(f.flags, c.flags) << c.line;
    EXPECT_EQ(f.tokenFrom, c.tokenFrom) << c.line;
    EXPECT_EQ(f.tokenLength, c.tokenLength) << c.line;
    EXPECT_EQ(f.tokenPos, c.tokenPos) << c.line;
    EXPECT_EQ(f.entry, -2) << c.line;
    if (f.has(F::kSimpleRefs)) {
      ASSERT_EQ(f.refs, c.refs.size()) << c.line;
      for (std::size_t k = 0; k < c.refs.size(); ++k) {
        EXPECT_EQ(f.ref[k].from, c.refs[k].first) << c.line;
        EXPECT_EQ(f.ref[k].to, c.refs[k].second) << c.line;
      }
    } else {
      EXPECT_TRUE(c.refs.empty()) << c.line;
    }
  }
  // A delimiter of two characters is never taken by the references.
  setSpecial(9, "%%");
  EXPECT_EQ(formOf("show %%a%% b").flags, P | F::kVariables);
  // Without a delimiter nothing counts as one.
  setSpecial(9, "");
  EXPECT_EQ(formOf("show %a%").flags, P);
  setSpecial(8, "");
  EXPECT_EQ(formOf("a; b").flags, P);
}

TEST(RecordForm, MadeAgainWhenASpecialCharacterChanges) {
  start();
  ZMLENV(1);
  TempDir d;
  std::string path = d.file("specials.zml");
  writeLines(path, {"show %a% #b#", "x|y"});
  uint32_t before = recformEpoch();
  EXPECT_EQ(recformEpoch(), before);  // unchanged specials: the same number
  int32_t u = open(path);
  std::string text;
  const RecordForm* f = readForm(u, text);
  EXPECT_EQ(text, "show %a% #b#");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->epoch, before);
  EXPECT_EQ(f->refs, 1);
  EXPECT_EQ(f->ref[0].from, 5);
  EXPECT_FALSE(readForm(u, text)->has(F::kSeparated));
  setSpecial(9, "#");
  setSpecial(8, "|");
  uint32_t after = recformEpoch();
  EXPECT_NE(after, before);
  KREWND(u);
  f = readForm(u, text);
  EXPECT_EQ(f->epoch, after);
  EXPECT_EQ(f->refs, 1);
  EXPECT_EQ(f->ref[0].from, 9);
  EXPECT_TRUE(readForm(u, text)->has(F::kSeparated));
  // Back to the first set: a new number again, and the forms follow.
  ZMLENV(1);
  EXPECT_NE(recformEpoch(), after);
  KREWND(u);
  EXPECT_EQ(readForm(u, text)->ref[0].from, 5);
  KCLOSE(u);
}

TEST(RecordForm, AReloadedFileGetsNewForms) {
  start();
  TempDir d;
  std::string path = d.file("reload.zml");
  writeLines(path, {"show %a%"});
  int32_t u = open(path);
  std::string text;
  EXPECT_TRUE(readForm(u, text)->has(F::kVariables));
  KCLOSE(u);
  writeLines(path, {"&end plain", "second"});
  u = open(path);
  EXPECT_EQ(kcacheRecords(u), 2);
  const RecordForm* f = readForm(u, text);
  EXPECT_EQ(text, "&end plain");
  EXPECT_FALSE(f->has(F::kVariables));
  EXPECT_TRUE(f->has(F::kDirective));
  EXPECT_EQ(f->tokenLength, 4);
  EXPECT_EQ(readForm(u, text)->tokenLength, 6);
  KCLOSE(u);
}

// The statement loop reads a cached file by the forms of its records; read directly, the same
// file goes through every scan. Both must give the same lines and the same messages.
TEST(RecordForm, ACachedFileRunsLikeTheFileReadDirectly) {
  TempDir d;
  std::string path = d.file("mixed.zml");
  writeLines(path, {
      "&severity &error &ignore",
      "&sv a = one",
      "&sv b = %a%",
      "&sv q = 'x y'",
      "&setchar &function << >>",
      "&sv f = [calc 1 + 1]",
      "&setchar &function [ ]",
      "show %f% <<x>>",
      "&do i = 1 &to 3",
      "  show %i% %a%%b% [calc %i% + 1] end",
      "  &sv last = %i%",
      "  show 'quoted %i%' /* comment",
      "  plain /* comment",
      "  first; second %i%",
      "  join ~",
      "more %i%",
      "  ~raw %i%",
      "  show %q%",
      "  &if %i% = 2 &then show two",
      "  &if %i% = 3 &then &setchar &substitution #",
      "&end",
      "show %i% #i# #last#",
      "&setchar &substitution %",
      "show %undefined%",
      "show %a %",
      "&sv %a%x = 5",
      "show %onex%",
      "&nosuch directive",
      "&return",
  });
  auto runIt = [&](bool cached) {
    start({"&run " + path, "end"});
    kfltab().cachingOff = cached ? 0 : 1;
    MessageCapture cap;
    Lines out = deliverAll();
    out.push_back("--- messages");
    for (const auto& t : cap.lines()) out.push_back(t.second);
    return out;
  };
  Lines direct = runIt(false);
  Lines cached = runIt(true);
  EXPECT_EQ(cached, direct);
  // The lines themselves, so that both cannot be wrong together.
  Lines want = {"show 2 <<x>>", "  show 1 oneone 2 end", "  show 'quoted %i%'", "  plain", "  first", " second 1", "  join more 1",
                "raw %i%", "  show 'x y'", "  show 2 oneone 3 end"};
  ASSERT_GE(direct.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(direct[k], want[k]) << k;
  EXPECT_NE(std::find(direct.begin(), direct.end(), " show two"), direct.end());
  // The third pass changed the delimiter: the loop's end and the line after it read with "#".
  EXPECT_NE(std::find(direct.begin(), direct.end(), "show %i% 4 3"), direct.end());
  for (const char* m : {"ZML ERROR   - Undefined variable: undefined", "ZML ERROR   - Blanks invalid between variable delimiters",
                        "ZML ERROR   - Unrecognized directive :  &nosuch"})
    EXPECT_NE(std::find(direct.begin(), direct.end(), m), direct.end()) << m;
}

// The record index answers reads, skips and seeks as walking the block maps did: a skip below
// zero moves the record number only, and a unit past the end reads nothing.
TEST(RecordForm, TheRecordIndexReadsSkipsAndSeeks) {
  start();
  TempDir d;
  std::string path = d.file("index.zml");
  writeLines(path, {"one", std::string(40, 'b'), "three", "four"});
  int32_t u = open(path), st = 0;
  std::string text;
  readForm(u, text);
  EXPECT_EQ(text, "one");
  KSKIP(u, -1, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(readForm(u, text)->tokenLength, 40);
  EXPECT_EQ(text, std::string(40, 'b'));
  KSEEK(u, 4, st);
  EXPECT_EQ(st, 0);
  readForm(u, text);
  EXPECT_EQ(text, "four");
  const char* t = nullptr;
  const RecordForm* f = nullptr;
  int32_t n = 0;
  kreadForm(u, t, n, f, st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(f, nullptr);
  KSEEK(u, 6, st);
  EXPECT_EQ(st, -1);
  kreadForm(u, t, n, f, st);
  EXPECT_EQ(st, 1);
  KSEEK(u, 2, st);
  readForm(u, text);
  EXPECT_EQ(text, std::string(40, 'b'));
  KCLOSE(u);
}

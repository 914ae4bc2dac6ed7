// The vocabulary rows: every code has its row, DIRTAB and FUNTAB hold the rows' names, the
// sorted lookups answer as FNDLST's scan over the tables does, and fundsp checks the counts of
// the rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/resets.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/dirlookup.h"
#include "zml/zml/dispatch.h"
#include "zml/zml/records.h"
#include "zml/zml/startup.h"
#include "zml/zml/vocabulary.h"

namespace {
// Both table-reading tests call this first, because dirtab() and funtab() are filled by the
// start-up initialisers. The row checks in EveryCodeHasItsRow do without it, since they read the
// rows and not the tables.
void fillTables() {
  gvResetProcessState();
  interpreterSteps().tableInitialisers();
}
// The words to look up: every leading part of every name, in both cases, and a few others.
std::vector<std::string> wordsOf(const std::vector<std::string>& names) {
  // A set, because names share leading parts: "&" comes from more than one name but is looked up
  // once. Two of the extra words end in blanks, so padded input is compared as well.
  std::set<std::string> words = {"X", "&", "&Q", "&SETVARX", "ZZZ", "[", "&S ", "&setvar   "};
  for (const auto& n : names)
    for (std::size_t k = 1; k <= n.size(); ++k) {
      // k starts at 1, so no empty word is made; a name "&ON" gives "&", "&O" and "&ON", each also
      // in lower case.
      std::string w = n.substr(0, k), lower = w;
      // The cast matters because std::tolower is undefined for a negative char other than EOF.
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      words.insert(w);
      words.insert(lower);
    }
  return {words.begin(), words.end()};
}
}  // namespace

TEST(Vocabulary, EveryCodeHasItsRow) {
  for (int32_t code = 1; code <= dir::kLast; ++code) {
    const DirectiveRow* r = zmlDirectiveRow(code);
    // Must be an ASSERT, as the next line dereferences the row.
    ASSERT_NE(r, nullptr) << code;
    EXPECT_EQ(r->code, code);
    EXPECT_NE(r->handler, nullptr) << code;
    ASSERT_NE(r->names[0].text, nullptr) << code;
  }
  EXPECT_EQ(zmlDirectiveRow(0), nullptr);
  EXPECT_EQ(zmlDirectiveRow(dir::kLast + 1), nullptr);
  std::set<int> places;
  for (const auto& r : zmlDirectiveRows())
    for (const auto& nm : r.names)
      if (nm.text) {
        // insert reports false for a place already taken, so two names claiming the same DIRTAB
        // entry fail here.
        EXPECT_TRUE(places.insert(nm.place).second) << nm.text;
      }
  // With the two checks below, this proves the places are exactly 1 to kEntries: that many
  // distinct integers between those ends leave no gap.
  EXPECT_EQ(places.size(), static_cast<std::size_t>(DirectiveTable::kEntries));
  EXPECT_EQ(*places.begin(), 1);
  EXPECT_EQ(*places.rbegin(), DirectiveTable::kEntries);
  for (int32_t code = 1; code <= fun::kLast; ++code) {
    // The handler is not checked here, since a function row may hold nullptr for it.
    const FunctionRow* r = zmlFunctionRow(code);
    ASSERT_NE(r, nullptr) << code;
    EXPECT_EQ(r->code, code);
    EXPECT_LE(std::string(r->name).size(), 12u);
    EXPECT_LE(r->minArgs, r->maxArgs) << r->name;
  }
  // Usage texts begin with a form: the command name, a tab, its first line.
  for (const auto& r : zmlDirectiveRows())
    if (r.usage) {
      EXPECT_NE(std::string(r.usage).find('\t'), std::string::npos) << r.names[0].text;
    }
}

TEST(Vocabulary, LookupsAnswerAsTheTableScan) {
  fillTables();
  std::vector<std::string> dnames, fnames;
  std::string dlist, flist;
  for (const auto& n : dirtab().names) {
    dnames.push_back(n.str());
    // The full 18 characters go in, padding included, so that entry n starts at offset 18 * (n -
    // 1), where the scan expects it.
    dlist.append(n.c.data(), 18);
  }
  for (const auto& n : funtab().names) {
    fnames.push_back(n.str());
    flist.append(n.c.data(), 12);
  }
  for (const auto& w : wordsOf(dnames)) {
    int32_t scan = 0;
    FNDLST(Field::of(w), static_cast<int32_t>(w.size()), Field::of(dlist), 18, DirectiveTable::kEntries, 18, scan);
    EXPECT_EQ(zmlDirectiveEntry(w), scan) << "<" << w << ">";
  }
  for (const auto& w : wordsOf(fnames)) {
    int32_t scan = 0, code = 0;
    FNDLST(Field::of(w), static_cast<int32_t>(w.size()), Field::of(flist), 12, FunctionTable::kEntries, 12, scan);
    FUNNDX(Field::of(w), code);
    // The scan gives a 1-based entry, FUNNDX a function code, so a hit is mapped through the
    // table's codes. 0 and -1 pass unchanged, being kUnknown and kAmbiguous too.
    EXPECT_EQ(code, scan > 0 ? funtab().code[static_cast<std::size_t>(scan - 1)] : scan) << "<" << w << ">";
  }
  // The examples the function lookup is known by.
  EXPECT_EQ(funndxC("EXI"), fun::kExists);
  EXPECT_EQ(funndxC("GET"), fun::kAmbiguous);
  EXPECT_EQ(funndxC("XYZ"), fun::kUnknown);
  // This word has 13 characters against the 12 a FUNTAB name can hold, so the lookup must accept a
  // word longer than its entry.
  EXPECT_EQ(funndxC("IACDISCONNECT"), fun::kIacDisconnect);
  EXPECT_EQ(zmlDirectiveCode("&sv"), dir::kSetVar);
  EXPECT_EQ(zmlDirectiveCode("&SE"), -1);
}

TEST(Vocabulary, TheDispatcherChecksTheRowsCounts) {
  fillTables();
  struct Case {
    int32_t code;
    std::vector<std::string> args;
    int32_t status;
    std::string result;
  };
  const std::vector<Case> cases = {
      {fun::kSubstr, {"abc"}, -2, ""},
      {fun::kSubstr, {"abc", "2", "1", "9"}, -2, ""},
      {fun::kSubstr, {"abc", "2"}, 0, "bc"},
      {fun::kLength, {}, 0, "0"},
      {fun::kLength, {"a", "b"}, -2, ""},
      {fun::kTranslate, {"a", "b"}, -2, ""},
      {fun::kTranslate, {"ab"}, 0, "AB"},
      {fun::kMin, {"3", "2"}, 0, "2"},
      {fun::kUnknown, {}, -9, ""},
      {fun::kAmbiguous, {}, -11, ""},
  };
  for (const auto& k : cases) {
    // The handlers may change their arguments in place, and the cases are const, so each call gets
    // a copy.
    std::vector<std::string> args = k.args;
    std::string result;
    int32_t status = 0;
    bool ok = fundsp(k.code, args, result, status);
    EXPECT_EQ(status, k.status) << k.code << " with " << k.args.size();
    EXPECT_EQ(ok, k.status == 0) << k.code;
    // On failure only the status counts; the empty result in those cases is never compared.
    if (ok) {
      EXPECT_EQ(result, k.result) << k.code;
    }
  }
}

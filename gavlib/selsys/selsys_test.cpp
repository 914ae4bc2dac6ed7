/*
 * Builds a small selection file in a temporary directory and checks the option codes, the search
 * and the bit sets against it. Tests append saved selections with add and then call use, which
 * installs a state with the file, the count and a start pointer; until then the module does not
 * see what was added. Names are stored expanded and folded, the form in which SELSEK builds its
 * search key. Ends are set to throw, so that endCode can return from a fatal error and
 * MessageCapture can show its text.
 */
#include "gavlib/selsys/selsys.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/virtfile.h"
#include "platform/gvfeat/tablo.h"
#include "tests/support/gavtest.h"

namespace {

struct SelTest : ::testing::Test {
  TempDir tmp;
  int32_t file = 0;
  int32_t saved = 0;
  void SetUp() override {
    // The selection state is shared by the process, so a selection left by an earlier test would
    // answer here. The reset comes before the switch to throwing ends, which it might otherwise
    // undo.
    gvResetProcessState();
    gvSetEndThrows(true);
    int32_t st = 0;
    std::string name = tmp.file("sel.vf");
    VCREAT(file, Field::of(name), static_cast<int32_t>(name.size()), 0, 0, 0, 0, 40, st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    // Closes whatever handle file holds, so a test that closes the file itself must store an open
    // handle here again.
    VCLOSE(file);
    gvResetProcessState();
  }
  // The key under which the selection file names a TABLO table path.
  static std::string tableKey(const std::string& path) {
    // Takes the same steps as SELSEK for class 0: split the path, expand the directory, compose,
    // fold. If the two differed, no stored name would match.
    Chars<128> dir, expanded, key;
    Chars<8> user;
    Chars<32> table;
    int32_t st = 0;
    TBLPTH(Field::of(path), dir, user, table, st);
    ANAME(dir, expanded, 0);
    selCompositeName(expanded, user, table, key);
    CHRFCS(key);
    return std::string(key.data(), 128);
  }
  // Appends saved selection k: its header and a bit set holding the one record bit.
  void add(const std::string& owner, int32_t cls, int32_t first, int32_t second,
           const std::string& sub, int32_t state, int32_t bit) {
    // Selection k gets records 3k - 2 and 3k - 1. Record 3k is left unwritten, as the search and
    // SELGIB do not read it.
    ++saved;
    std::array<char, 160> bytes{};
    // The offsets 0, 128, 132, 136, 140 and 156 must agree with those in readHeader.
    Field::set(Text(bytes.data(), 128), owner);
    std::memcpy(bytes.data() + 128, &cls, 4);
    std::memcpy(bytes.data() + 132, &first, 4);
    std::memcpy(bytes.data() + 136, &second, 4);
    Field::set(Text(bytes.data() + 140, 16), sub);
    std::memcpy(bytes.data() + 156, &state, 4);
    std::array<int32_t, 40> words{};
    std::memcpy(words.data(), bytes.data(), 160);
    VWRITR(file, 3 * saved - 2, std::span<const int32_t>(words), 40);
    int32_t set = 0, st = 0;
    // The set is needed only until it is written: it is freed here, and SELGIB later reads a new
    // one from the file.
    BITCRE(set);
    BITSET(set, bit);
    BITWRR(file, 3 * saved - 1, set, st);
    BITFRE(set);
  }
  // Copies the count as it stands, so it has to be called again after a further add.
  void use(int32_t pointer = 1) {
    SelectionState s;
    s.file = file;
    s.saved = saved;
    s.pointer = pointer;
    selTestUse(s);
  }
};

TEST_F(SelTest, StartStateHasNoSelection) {
  // Starts at -1 so that the 0 must come from the call. With no data set and no saved selections,
  // neither route in SELGIB can give a set.
  int32_t set = -1;
  SELCB4(Field::of("ROADS.PAT"), Field::of("/nowhere"), Field::of("GAV"), set);
  EXPECT_EQ(set, 0);
  for (int32_t opt : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13}) EXPECT_EQ(VALSEL(opt), 0) << opt;
}

TEST_F(SelTest, OptionCodes) {
  SelectionState s;
  s.flag5 = true;
  s.state = 42;
  s.subclass.set("SUBA");
  s.dataSet.set("/data/roads");
  s.textA.set("TEXT-A");
  s.value13 = 13;
  selTestUse(s);
  int32_t five = 5;
  EXPECT_EQ(VALSEL(five), 1);
  int32_t word = 9;
  SELSTA(word);
  int32_t four = 4;
  EXPECT_EQ(VALSEL(four), 9);
  // 10 to 12 are legal for VALSEL2 but not here, and 0 and 14 lie just outside the range.
  for (int32_t opt : {10, 11, 12, 0, 14}) {
    MessageCapture cap;
    EXPECT_EQ(endCode([&] { VALSEL(opt); }), 0) << opt;
    EXPECT_TRUE(cap.has("Illegal option code: " + std::to_string(opt))) << cap.text();
  }
  struct Case {
    int32_t opt, value;
    const char* text;
  } cases[] = {{10, 0, "SUBA"}, {11, 0, "/data/roads"}, {12, 0, "TEXT-A"}, {13, 13, ""}, {5, 1, ""}};
  for (const Case& c : cases) {
    int32_t opt = c.opt, v = -1;
    // The junk text and the -1 show that both results are overwritten, also the one the option
    // does not use.
    Chars<128> t("junk");
    VALSEL2(opt, v, t);
    EXPECT_EQ(v, c.value) << c.opt;
    EXPECT_EQ(t.str(), c.text) << c.opt;
  }
  MessageCapture cap;
  int32_t bad = 14, v = 0;
  Chars<8> t;
  EXPECT_EQ(endCode([&] { VALSEL2(bad, v, t); }), 0);
  EXPECT_TRUE(cap.has("Illegal option code: 14"));
}

TEST_F(SelTest, ExactMatchWinsAndCountsComeFromTheHeader) {
  std::string path = tmp.path().string() + "!GAV!PARCELS";
  std::string key = tableKey(path);
  // Same name and class as the next one, so only the state word, 7 against 3, makes the search go
  // on to selection 2.
  add(key, 0, 1, 1, "", 7, 1);       // other state word
  add(key, 0, 5, 6, "", 3, 2);       // the match
  use(1);
  int32_t first = 0, second = 0, found = 0;
  SELSEK(Field::of(path), 0, Field::of(" "), 3, first, second, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
  EXPECT_EQ(selState().pointer, 2);
  // No match: found 0, counts 0, the pointer back where the search started.
  SELSEK(Field::of(path), 0, Field::of(" "), 99, first, second, found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(first, 0);
  // The second search starts at 2, looks at 2 and then 1, and stops on returning to 2.
  EXPECT_EQ(selState().pointer, 2);
}

TEST_F(SelTest, PointerPastTheCountRestartsAtOne) {
  std::string path = tmp.path().string() + "!GAV!PARCELS";
  add(tableKey(path), 0, 8, 9, "", 0, 1);
  // The selection file read back from disk, as a command would find it.
  VCLOSE(file);
  SelectionState s;
  s.saved = saved;
  // 5 is beyond the single saved selection, so the search has to restart at 1 instead of reading a
  // header that is not there.
  s.pointer = 5;
  int32_t st = 0;
  selTestOpen(s, Field::of(tmp.file("sel.vf")), st);
  ASSERT_EQ(st, 0);
  // The old handle was closed above. The fixture takes over the new one so that TearDown closes
  // the file that is open now.
  file = selState().file;
  int32_t first = 0, second = 0, found = 0;
  SELSEK(Field::of(path), 0, Field::of(" "), 0, first, second, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(selState().pointer, 1);
}

TEST_F(SelTest, SubclassCountsOnlyForItsClasses) {
  std::string cover = tmp.path().string() + "/roads";
  Chars<128> key;
  ANAME(Field::of(cover), key, 0);
  CHRFCS(key);
  add(std::string(key.data(), 128), 2, 1, 2, "ANY", 0, 1);    // arcs: subclass plays no part
  add(std::string(key.data(), 128), 6, 3, 4, "ROUTE", 0, 1);  // routes: it must match
  use(1);
  int32_t first = 0, second = 0, found = 0;
  SELSEK(Field::of(cover), 2, Field::of("OTHER"), 0, first, second, found);
  EXPECT_EQ(found, 1) << "class 2 ignores the subclass";
  EXPECT_EQ(first, 1);
  // The pointer still stands on selection 1, whose class 2 does not fit, so the search moves on to
  // 2. The lower-case subclass matches because SELSEK folds it before comparing.
  SELSEK(Field::of(cover), 6, Field::of("route"), 0, first, second, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(first, 3);
  SELSEK(Field::of(cover), 6, Field::of("BUS"), 0, first, second, found);
  EXPECT_EQ(found, 0);
}

TEST_F(SelTest, AnyClassSearchTakesTheFirstCandidateUnlessAnExactMatchExists) {
  std::string cover = tmp.path().string() + "/roads";
  Chars<128> covKey, dir, user8, expanded, composite;
  ANAME(Field::of(cover), covKey, 0);
  CHRFCS(covKey);
  Chars<8> user;
  Chars<32> prefix, table;
  // Builds the name of the coverage's class 2 attribute table in the same steps as
  // coverageTableName, so that both selections below qualify as candidates.
  TBLGAV(covKey, dir, user, prefix);
  TBLCOV(prefix, 2, Field::of(" "), table);
  ANAME(dir, expanded, 0);
  selCompositeName(expanded, user, table, composite);
  std::string name(composite.data(), 128);
  add(std::string(covKey.data(), 128), 2, 11, 12, "", 0, 3);  // candidate 1
  add(std::string(covKey.data(), 128), 2, 21, 22, "", 0, 4);  // candidate 2
  use(1);
  int32_t first = 0, second = 0, found = 0;
  // Both headers have class 2, so neither is an exact match for key class 0. The search goes the
  // whole round and then returns to the first candidate, selection 1.
  SELSEK(Field::of(name), -1, Field::of(" "), 0, first, second, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(first, 11);
  EXPECT_EQ(selState().pointer, 1);
  // The table's own saved selection, later in the file, wins over both candidates.
  std::string own = tableKey(name);
  // Class 0 and the table's own key make this an exact match, although it is the third in the
  // file.
  add(own, 0, 31, 32, "", 0, 5);
  use(1);
  SELSEK(Field::of(name), -1, Field::of(" "), 0, first, second, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(first, 31);
  EXPECT_EQ(selState().pointer, 3);
  // SELGIB reads that selection's set and puts the pointer back.
  use(2);
  Chars<128> tdir;
  Chars<32> ttable;
  int32_t st = 0;
  TBLPTH(Field::of(name), tdir, user8, ttable, st);
  int32_t set = 0;
  SELGIB(ttable, tdir, user8, set);
  ASSERT_GT(set, 0);
  // Bit 5 belongs to selection 3 and bit 4 to selection 2, where the search started. The pair
  // shows that the set was read from the selection found and not from the start pointer.
  EXPECT_EQ(BITTST(set, 5), 1);
  EXPECT_EQ(BITTST(set, 4), 0);
  // The search itself had moved the pointer from 2 to 3.
  EXPECT_EQ(selState().pointer, 2);
}

TEST_F(SelTest, OwnSelectionIsCopied) {
  SelectionState s;
  BITCRE(s.current);
  BITSET(s.current, 7);
  Chars<128> expanded;
  ANAME(Field::of(tmp.path().string()), expanded, 0);
  // With class 0 the data set must be the full composite name, because SELGIB compares it directly
  // with the one it builds.
  selCompositeName(expanded, Field::of("GAV"), Field::of("PARCELS"), s.dataSet);
  selTestUse(s);
  int32_t set = 0;
  SELGIB(Field::of("PARCELS"), Field::of(tmp.path().string()), Field::of("GAV"), set);
  ASSERT_GT(set, 0);
  // No selection file is in use here, so the set can only come from the current selection. It must
  // be a new handle, as the caller will own it.
  EXPECT_NE(set, s.current);
  EXPECT_EQ(BITTST(set, 7), 1);
}

TEST_F(SelTest, BadHeaderRecordIsFatal) {
  add("X", 0, 0, 0, "", 0, 1);
  use(1);
  // A status other than -2 must stop the search, whereas -2 would just pass over the selection.
  VCLOSE(file);  // the handle no longer names an open file: status -1
  MessageCapture cap;
  int32_t first = 0, second = 0, found = 0;
  EXPECT_EQ(endCode([&] { SELSEK(Field::of("a!b!c"), 0, Field::of(" "), 0, first, second, found); }), 0);
  EXPECT_TRUE(cap.has("Error in reading selection file. (SELSEK)")) << cap.text();
  int32_t st = 0;
  std::string name = tmp.file("sel.vf");
  // Opens the file again so that TearDown has a valid handle to close.
  VOPEN(file, Field::of(name), 0, 0, st);
}

}  // namespace

// Pulldown menus in both formats: the working copy they give, the stored ids, the iterators,
// and every failure with its message, line number and status (the file closed on every road).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/gvbase/resets.h"
#include "platform/gvbase/units.h"
#include "tests/support/gavtest.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/pdmenu/pdmenu.h"
#include "zml/zml/strpool.h"

namespace {
// Runs each menu text through the full sequence of open, validate and read, on a real file in a
// temporary directory.
class PulldownFiles : public ::testing::Test {
 protected:
  // The process state is reset before the message, string pool and pulldown set-up, so no test
  // starts with the records or handles of an earlier one.
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    PDINI();
  }
  // Opens and checks the file of the given text, then reads it: the status.
  int32_t read(const std::string& text, int32_t type) {
    path_ = dir_.file("p.menu");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // MNOPEN reads it.
    std::ofstream(path_) << text;
    int32_t unit = 0, st = 0, result = 0;
    MNOPEN(Chars<128>(path_), unit, st);
    EXPECT_EQ(st, 0);
    MNVLID(unit, Chars<128>(path_), type, result);
    EXPECT_EQ(result, 0);
    int32_t plain = 0, version = 0;
    // The plain unit number is fetched while the menu is still open, because PDREAD closes it and
    // the check below needs the number.
    MNUNIT(unit, plain, version);
    PDREAD(unit, type, st);
    EXPECT_FALSE(gvUnitIsOpen(plain)) << "the file stays open";
    return st;
  }
  TempDir dir_;
  // Kept after the read, since the store and query calls of a test name the menu by this path.
  std::string path_;
};

// Values that are not handles come out in brackets, such as "<0>", so a failed comparison shows
// them and the pool is not asked for them.
std::string text(int32_t h) { return h > 0 ? strtext(h) : std::string("<") + std::to_string(h) + ">"; }
// Builds the given number of blocks with one item each. The end of the menu takes one more header
// slot, so block(19) fills 20 of them.
std::string block(int headers) {
  std::string s = "8\n&BEGIN_MENU\n";
  for (int i = 0; i < headers; ++i) s += "&BEGIN_BLOCK \"H" + std::to_string(i) + "\"\n&MENUITEM \"x\"\n&END_BLOCK\n";
  return s + "&END_MENU\n";
}
}  // namespace

TEST_F(PulldownFiles, IndentedFormat) {
  ASSERT_EQ(read("1\nFile  &run file\nEdit\n  'Cut text'  &run cut\n  Paste\n  A-choice-text-much-longer-than-32-characters\n",
                 1),
            0);
  // This is a reference to the shared record, not a copy: the second read further down overwrites
  // what it shows.
  const PdRecord& r = pdmenu().rec;
  EXPECT_EQ(r.type, 1);
  EXPECT_EQ(r.headers, 2);
  EXPECT_EQ(r.choices, 3);
  // A header with its own command and no choices.
  EXPECT_EQ(text(r.hdrText[0]), "File");
  EXPECT_EQ(text(r.hdrAction[0]), "&run file");
  EXPECT_EQ(r.hdrCount[0], 0);
  EXPECT_EQ(r.hdrFirst[0], 0);
  // A header of one token is its own command.
  EXPECT_EQ(r.hdrAction[1], r.hdrText[1]);
  // All three indented lines belong to Edit, the latest header above them. Its first choice is
  // number 1, as choices are numbered from 1 across the whole menu.
  EXPECT_EQ(r.hdrCount[1], 3);
  EXPECT_EQ(r.hdrFirst[1], 1);
  EXPECT_EQ(text(r.chText[0]), "Cut text");
  EXPECT_EQ(text(r.chAction[0]), "&run cut");
  EXPECT_EQ(r.chAction[1], r.chText[1]);
  EXPECT_EQ(text(r.chText[2]), "A-choice-text-much-longer-than-32-characters");
  // The text has 44 characters. It is stored whole, but its width counts as 32, and so does the
  // widest choice of the header.
  EXPECT_EQ(r.chWidth[2], 32);
  EXPECT_EQ(r.hdrWidest[1], 32);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r.hdrEnabled[i], 1);
  int32_t id = 0;
  PDSTOR(Chars<128>(path_), Chars<16>("MAIN"), id);
  EXPECT_EQ(id, 1000001);
  int32_t type = 0, found = 0;
  MNQ(Chars<128>(path_), type, found);
  // The stored menu is found again by its file path, with the same id and type.
  EXPECT_EQ(found, id);
  EXPECT_EQ(type, 1);
  // A sidebar file read as a sidebar keeps its type.
  ASSERT_EQ(read("2\nOne\n", 2), 0);
  EXPECT_EQ(pdmenu().rec.type, 2);
}

TEST_F(PulldownFiles, BlockFormat) {
  ASSERT_EQ(read("8\n/* a block menu */\n&begin_menu\n"
                 "&begin_block &ref %view \"View\"\n"
                 "  &menuitem \"Zoom\" &zoom in\n"
                 "  &separator\n"
                 "  &Begin_Block \"More\"\n"
                 "    &menuitem \"One\" &ref %myvar do one\n"
                 "    &menuitem \"Two\"\n"
                 "  &end_block\n"
                 "&end_block\n"
                 "&end_menu\n",
                 8),
            0);
  const PdRecord& r = pdmenu().rec;
  EXPECT_EQ(r.type, 8);
  ASSERT_EQ(r.headers, 2);
  EXPECT_EQ(text(r.hdrText[0]), "View");
  EXPECT_EQ(text(r.hdrRef[0]), "VIEW");
  // The end of the menu is the second header, which is why one block gives two.
  EXPECT_EQ(r.hdrText[1], kPdEndMenu);
  EXPECT_EQ(r.hdrFirst[0], 1);
  // The seven entries are Zoom, the separator, More, One, Two and the two block ends. The nested
  // block opens no header, so its contents count for View as well.
  EXPECT_EQ(r.hdrCount[0], 7);
  // Handle numbers depend on what the pool already holds, so positive actions are folded to 1 and
  // only the kinds are compared exactly.
  const std::vector<int32_t> kinds = {r.chAction[0] > 0 ? 1 : r.chAction[0], r.chAction[1], r.chAction[2],
                                      r.chAction[3] > 0 ? 1 : r.chAction[3], r.chAction[4] > 0 ? 1 : r.chAction[4],
                                      r.chAction[5], r.chAction[6]};
  EXPECT_EQ(kinds, (std::vector<int32_t>{1, kPdSeparator, kPdNested, 1, 1, kPdEndBlock, kPdEndBlock}));
  // Words after "&" outside quotes are upper-cased, commands too (ZML directives ignore case).
  EXPECT_EQ(text(r.chAction[0]), "&ZOOM in");
  EXPECT_EQ(text(r.chText[2]), "More");
  EXPECT_EQ(text(r.chRef[3]), "MYVAR");
  EXPECT_EQ(text(r.chAction[3]), "do one");
  EXPECT_EQ(r.chAction[4], r.chText[4]);  // no command: the text is the command
  // The iterators walk headers to the end mark and choices to each end of block.
  int32_t hi = 1, ci = 1, kind = 9, len = 0, enabled = 0;
  Chars<32> t;
  PDNXBH(hi, kind, t, len, enabled);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(t.str(), "View");
  std::vector<std::string> walk;
  // The index moves on with each call, so the loop ends when it reaches 8, after seven choices.
  do {
    PDNXCH(ci, kind, t, len, enabled);
    walk.push_back(std::to_string(kind) + ":" + t.str());
  } while (ci <= 7);
  EXPECT_EQ(walk, (std::vector<std::string>{"0:Zoom", "-3:", "-2:More", "0:One", "0:Two", "-4:", "-4:"}));
  // The first call moved the header index to 2, where the end mark is.
  PDNXBH(hi, kind, t, len, enabled);
  EXPECT_EQ(kind, kPdEndMenu);
  // The C-side iterators write into a blank-padded buffer of the size given, no further.
  char small[4] = {'x', 'x', 'x', 'x'};
  hi = 1;
  ci = 1;
  // With a size of 3 only "Vie" fits; the last x must survive to show that nothing is written past
  // the size.
  pdNextHeaderC(hi, kind, small, len, enabled, 3);
  EXPECT_EQ(std::string(small, 4), "Viex");
  EXPECT_EQ(hi, 2);
  pdNextChoiceC(ci, kind, small, len, enabled, 4);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(std::string(small, 4), "Zoom");
  pdNextChoiceC(ci, kind, small, len, enabled, 4);
  EXPECT_EQ(kind, kPdSeparator);
  EXPECT_EQ(len, 0);
  // The separator has no text, yet the buffer is blanked, so "Zoom" from the call before is gone.
  EXPECT_EQ(std::string(small, 4), "    ");

  // &BEGIN_MENU then &END_MENU: one header, the end mark.
  ASSERT_EQ(read("8\n&BEGIN_MENU\n&END_MENU\n", 8), 0);
  EXPECT_EQ(pdmenu().rec.headers, 1);
  EXPECT_EQ(pdmenu().rec.hdrText[0], kPdEndMenu);
  // 19 header blocks fit with their end mark.
  EXPECT_EQ(read(block(19), 8), 0);
  EXPECT_EQ(pdmenu().rec.headers, 20);
}

// Each row gives a menu text, the type it is read as, the status expected and a piece of the
// message that must appear.
TEST_F(PulldownFiles, EveryFailureWithItsMessage) {
  std::string many = "1\n";
  // Headers H0 to H20 are 21, one more than the table holds.
  for (int i = 0; i < 21; ++i) many.append("H").append(std::to_string(i)).append("\n");
  std::string choices = "1\nH\n";
  // One choice over the limit of 400, all under a single header so that the header limit is not
  // met first.
  for (int i = 0; i < 401; ++i) choices.append("  c").append(std::to_string(i)).append("\n");
  struct Case {
    const char* name;
    std::string text;
    int32_t type;
    int32_t status;
    std::string message;
  } cases[] = {
      {"21 headers", many, 1, -3, "Maximum limit of 20 menu bar headers reached"},
      {"401 choices", choices, 1, -3, "Maximum limit of 400 sub-menu choices reached"},
      {"choice first", "1\n  early\nH\n", 1, -3, "Incorrect menu file layout."},
      {"no header", "1\n/* nothing */\n\n", 1, -3, "No valid menu bar headers in menu file"},
      {"no begin", "8\n&MENUITEM \"x\"\n", 8, -2, "No &BEGIN_MENU statement."},
      {"top-level item", "8\n&BEGIN_MENU\n&MENUITEM \"x\"\n&END_MENU\n", 8, -2,
       "At least one &BEGIN_BLOCK statement required"},
      {"missing quote", "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"H\"\n&MENUITEM x\n&END_BLOCK\n&END_MENU\n", 8, -2,
       "Error: No quoted string at line 4"},
      {"ref without %", "8\n&BEGIN_MENU\n&BEGIN_BLOCK &REF VAR \"H\"\n&END_BLOCK\n&END_MENU\n", 8, -2,
       "Error: No reference found at line 3"},
      {"20 header blocks", block(20), 8, -3, "Maximum limit of 20 menu bar headers reached"},
      {"end inside a block", "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"H\"\n&MENUITEM \"x\"\n", 8, -2,
       "Unexpected end of menu file at line 4"},
      {"unknown line in a block", "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"H\"\nhello\n", 8, -2,
       "At least one &BEGIN_BLOCK statement required"},
  };
  // The rows share one fixture, so they also show that a read starts cleanly after a failed one.
  // The capture is made anew for each row, so a message from an earlier row cannot satisfy a later
  // one.
  for (const Case& c : cases) {
    MessageCapture cap;
    EXPECT_EQ(read(c.text, c.type), c.status) << c.name;
    EXPECT_TRUE(cap.has(c.message)) << c.name << ": " << cap.text();
  }
}

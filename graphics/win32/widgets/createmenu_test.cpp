// Menus from menu descriptions and block-format files: the ids of entries and headers, greyed
// headers and items, separators, nested blocks, the dynamic list ids, the menu bar's refusal of
// a pop-up, and the "System Error" boxes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/createmenu.h"
#include "graphics/win32/widgets/widgets.h"
#include "graphics/win32/widgets/widgets_testing.h"
#include "platform/gvbase/resets.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"
#include "zml/fmmenu/fmbar.h"
#include "zml/fmmenu/fmrecord.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/pdmenu/pdmenu.h"
#include "zml/zml/strpool.h"

namespace {
class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    MESINI();
    strini();
    PDINI();
    winReset();
    objRegistryReset();
    widgetsReset();
    winSetConfigText("");
    winSetScriptText("");
    static const MenuReaders readers{{pdNextHeaderC, pdNextChoiceC}, {fmNextHeaderC, fmNextChoiceC}};
    pdSetMenuReaders(&readers);
  }
  void TearDown() override {
    menuDescFree();
    widgetsTestEnd();
  }
  // Reads a block-format file into the pulldown working copy; its status.
  int32_t read(const std::string& text) {
    std::string path = dir_.file("p.menu");
    std::ofstream(path) << text;
    int32_t unit = 0, st = 0, result = 0;
    MNOPEN(Chars<128>(path), unit, st);
    EXPECT_EQ(st, 0);
    MNVLID(unit, Chars<128>(path), 8, result);
    EXPECT_EQ(result, 0);
    PDREAD(unit, 8, st);
    return st;
  }
  static std::string text(HMENU m, int pos) {
    char b[64] = {};
    GetMenuString(m, static_cast<UINT>(pos), b, sizeof b, MF_BYPOSITION);
    return b;
  }
  static bool greyed(HMENU m, int pos) {
    return (GetMenuState(m, static_cast<UINT>(pos), MF_BYPOSITION) & MF_GRAYED) != 0;
  }
  TempDir dir_;
};

std::string item(const char* t) { return std::string("&MENUITEM \"") + t + "\" &run " + t + "\n"; }

TEST_F(Menus, BlockEntriesAreNumberedByTheirChoiceIndex) {
  ASSERT_EQ(read("8\n&BEGIN_MENU\n&BEGIN_BLOCK \"File\"\n" + item("Open") + item("Save") +
                 "&END_BLOCK\n&BEGIN_BLOCK \"Edit\"\n" + item("Cut") + "&SEPARATOR\n" + item("Copy") +
                 "&BEGIN_BLOCK \"More\"\n" + item("Deep") + "&END_BLOCK\n&END_BLOCK\n&END_MENU\n"),
            0);
  // The second header is greyed in the working copy.
  pdmenu().rec.hdrEnabled[1] = 0;
  HMENU bar;
  ASSERT_EQ(pdMenuCreate(0, bar, 0), 1);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(text(bar, 0), "File");
  EXPECT_FALSE(greyed(bar, 0));
  EXPECT_TRUE(greyed(bar, 1));
  HMENU file = GetSubMenu(bar, 0), edit = GetSubMenu(bar, 1);
  EXPECT_EQ(GetMenuItemID(file, 0), 3001u);
  EXPECT_EQ(GetMenuItemID(file, 1), 3002u);
  // 3003 is the first block's end; the separator takes 3005.
  ASSERT_EQ(GetMenuItemCount(edit), 4);
  EXPECT_EQ(GetMenuItemID(edit, 0), 3004u);
  EXPECT_EQ(GetMenuState(edit, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(edit, 2), 3006u);
  // The nested block at index 7 is a pop-up whose child is 8.
  HMENU more = GetSubMenu(edit, 3);
  ASSERT_TRUE(more);
  EXPECT_EQ(text(edit, 3), "More");
  EXPECT_EQ(GetMenuItemID(more, 0), 3008u);
  // Enabling by choice index finds the entry after the separator, and inside the nested block.
  EXPECT_EQ(pdMenuEnableChoice(bar, 6, 0), 1);
  EXPECT_TRUE(greyed(edit, 2));
  EXPECT_FALSE(greyed(edit, 0));
  EXPECT_EQ(pdMenuEnableChoice(bar, 8, 0), 1);
  EXPECT_TRUE(greyed(more, 0));
  EXPECT_EQ(pdMenuEnableChoice(bar, 7, 0), 1);
  EXPECT_TRUE(greyed(edit, 3));
  EXPECT_EQ(pdMenuEnableChoice(bar, 6, 1), 1);
  EXPECT_FALSE(greyed(edit, 2));
  EXPECT_EQ(pdMenuEnableChoice(bar, 40, 0), 0);
  EXPECT_EQ(pdMenuEnableHeader(bar, 1, 1), 1);
  EXPECT_FALSE(greyed(bar, 1));
  EXPECT_EQ(pdMenuEnableHeader(bar, 2, 1), 0);
  // As a pop-up menu the same entries come back.
  HMENU popup;
  ASSERT_EQ(pdMenuCreate(1, popup, 0), 1);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(popup, 0), 0), 3001u);
}

TEST_F(Menus, ANestedBlockAtIndexFiveHasChildrenFromSix) {
  ASSERT_EQ(read("8\n&BEGIN_MENU\n&BEGIN_BLOCK \"H\"\n" + item("a") + item("b") + item("c") + item("d") +
                 "&BEGIN_BLOCK \"N\"\n" + item("e") + item("f") + "&END_BLOCK\n&END_BLOCK\n&END_MENU\n"),
            0);
  HMENU bar;
  ASSERT_EQ(pdMenuCreate(0, bar, 0), 1);
  HMENU h = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(h), 5);
  HMENU nested = GetSubMenu(h, 4);
  ASSERT_TRUE(nested);
  EXPECT_EQ(GetMenuItemID(nested, 0), 3006u);
  EXPECT_EQ(GetMenuItemID(nested, 1), 3007u);
}

// An empty nested block is a pop-up entry whose end of block takes its index: the entry after
// it keeps the id of its own index, and enabling by index reaches it.
TEST_F(Menus, AnEmptyNestedBlockCountsItsEndOfBlock) {
  ASSERT_EQ(read("8\n&BEGIN_MENU\n&BEGIN_BLOCK \"H\"\n" + item("a") + "&BEGIN_BLOCK \"x\"\n&END_BLOCK\n" + item("b") +
                 "&END_BLOCK\n&END_MENU\n"),
            0);
  HMENU bar;
  ASSERT_EQ(pdMenuCreate(0, bar, 0), 1);
  HMENU h = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(h), 3);
  EXPECT_EQ(GetMenuItemID(h, 0), 3001u);
  HMENU empty = GetSubMenu(h, 1);
  ASSERT_TRUE(empty) << "the empty block is a pop-up entry";
  EXPECT_EQ(GetMenuItemCount(empty), 0);
  // 2 the block, 3 its end, 4 the entry after it.
  EXPECT_EQ(GetMenuItemID(h, 2), 3004u);
  EXPECT_EQ(pdMenuEnableChoice(bar, 4, 0), 1);
  EXPECT_TRUE(greyed(h, 2));
  EXPECT_FALSE(greyed(h, 0));
  EXPECT_FALSE(greyed(h, 1));
}

TEST_F(Menus, OnlyTheEndMarkGivesAnEmptyBar) {
  ASSERT_EQ(read("8\n&BEGIN_MENU\n&END_MENU\n"), 0);
  HMENU bar;
  ASSERT_EQ(pdMenuCreate(0, bar, 0), 1);
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetMenuItemCount(bar), 0);
}

TEST_F(Menus, AFormsOwnBarIsBuiltTheSameWay) {
  FLDCLR(true, 1, 100);
  int32_t first = 0, st = 0;
  FMRDBH(Field::of("Tools"), Field::of(""), 0, first, st);
  FMRDCH(Field::of("Run"), Field::of(""), Field::of("&run"), kPdItem, first, st);
  FMRDCH(Field::of(""), Field::of(""), Field::of(""), kPdEndBlock, first, st);
  FMRDBH(Field::of(""), Field::of(""), kPdEndMenu, first, st);
  HMENU bar;
  ASSERT_EQ(pdMenuCreate(0, bar, 1), 1);
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  EXPECT_EQ(text(bar, 0), "Tools");
  EXPECT_EQ(text(GetSubMenu(bar, 0), 0), "Run");
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 3001u);
}

TEST_F(Menus, ItemsWithoutAnEndOfBlockBuildNoMenu) {
  // An indented pulldown has no end marks: the walk runs out of choices.
  PDINI();
  int32_t first = 0, st = 0;
  PDRDBH(Field::of("H"), Field::of(""), 0, first, st);
  PDRDCH(Field::of("x"), Field::of(""), Field::of("&x"), kPdItem, first, st);
  HMENU bar;
  EXPECT_EQ(pdMenuCreate(0, bar, 0), 0);
  EXPECT_FALSE(bar);
}

TEST_F(Menus, TheDescriptionBecomesABarWithHeaderCommands) {
  // Three headers, the second without items; the forms bridge numbers items from 0.
  objListCreate(1002);
  ASSERT_EQ(menuDescAddHeader("File", 1, 0, 2), 1);
  ASSERT_EQ(menuDescAddHeader("Quit", 1, -1, -2), 1);
  ASSERT_EQ(menuDescAddHeader("Help", 1, 3, 3), 1);
  int16_t list = 0;
  ASSERT_EQ(menuDescItemList(1, list), 1);
  EXPECT_EQ(list, 1001);
  ASSERT_EQ(menuDescItemList(3, list), 1);
  EXPECT_EQ(list, 1004);  // 1002 exists already
  EXPECT_EQ(menuDescAddItem(0, "Open", 0, nullptr, nullptr, 1, 0, -1), 1);
  EXPECT_EQ(menuDescAddItem(1, "", kMenuItemSeparator, nullptr, nullptr, 1, 0, -1), 1);
  EXPECT_EQ(menuDescAddItem(2, "Save", 0, "two", "three", 0, 1, -1), 1);
  EXPECT_EQ(menuDescAddItem(3, "About", 0, nullptr, nullptr, 1, 0, -1), 1);
  // No header covers -1 or 4.
  EXPECT_EQ(menuDescAddItem(-1, "Lost", 0, nullptr, nullptr, 1, 0, -1), 0);
  EXPECT_EQ(menuDescAddItem(4, "Lost", 0, nullptr, nullptr, 1, 0, -1), 0);
  HMENU bar;
  ASSERT_EQ(menuBarCreate(0, bar), 1);
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_TRUE(GetSubMenu(bar, 0));
  EXPECT_FALSE(GetSubMenu(bar, 1));
  EXPECT_EQ(GetMenuItemID(bar, 1), 25002u);
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemID(file, 0), 1u);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED), MF_GRAYED | MF_CHECKED);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 2), 0), 4u);
  // The description is used up.
  EXPECT_FALSE(objListFind(kMenuHeaderList));
  EXPECT_FALSE(objListFind(1001));
}

TEST_F(Menus, AnItemWithASubListOpensANestedPopup) {
  ASSERT_EQ(menuDescAddHeader("Tools", 1, 0, 1), 1);
  objListCreate(2000);
  ASSERT_EQ(menuDescAddItem(1, "Inner", 0, nullptr, nullptr, 1, 0, -1), 1);
  // Move the inner item to a list of its own, as a nested list.
  int16_t list = 0;
  menuDescItemList(1, list);
  ASSERT_EQ(objListFirst(list), 1);
  void* inner = objListCurrent(list);
  objListDeleteCurrent(list);
  objListAdd(2000, 1, inner);
  ASSERT_EQ(menuDescAddItem(0, "More", 0, nullptr, nullptr, 1, 0, 2000), 1);
  HMENU bar;
  ASSERT_EQ(menuBarCreate(0, bar), 1);
  HMENU more = GetSubMenu(GetSubMenu(bar, 0), 0);
  ASSERT_TRUE(more);
  EXPECT_EQ(GetMenuItemID(more, 0), 2u);
  EXPECT_FALSE(objListFind(2000));
}

TEST_F(Menus, TheButtonColumnHasOneButtonPerHeaderAndItsPopups) {
  ASSERT_EQ(dlgCreate(4, "Side", "MS Sans Serif", 8, WS_VISIBLE, RECT{0, 0, 100, 100}), 1);
  menuDescAddHeader("File", 1, 0, 0);
  menuDescAddHeader("Quit", 1, -1, -2);
  menuDescAddHeader("Help", 1, 1, 1);
  menuDescAddItem(0, "Open", 0, nullptr, nullptr, 1, 0, -1);
  menuDescAddItem(1, "About", 0, nullptr, nullptr, 1, 0, -1);
  ASSERT_EQ(dlgAttachMenu(4, 1), 1);
  EXPECT_FALSE(objListFind(kMenuHeaderList));
  RECT a, b, c;
  ASSERT_EQ(ctlGetRect(4, 20000, a), 1);
  ASSERT_EQ(ctlGetRect(4, 25002, b), 1);
  ASSERT_EQ(ctlGetRect(4, 20002, c), 1);
  EXPECT_EQ(b.top, a.bottom + 4);
  EXPECT_EQ(c.top, b.bottom + 4);
  EXPECT_EQ(b.bottom - b.top, a.bottom - a.top);
  // "File" and "Help" have pop-ups, "Quit" none.
  HWND file, quit;
  ctlWindow(4, 20000, file);
  ctlWindow(4, 25002, quit);
  winSetScriptText("popup none\n");
  EXPECT_EQ(menuTrackPopup(file), 1);
  ASSERT_EQ(winPopupPoints().size(), 1u);
  RECT screen;
  GetWindowRect(file, &screen);
  EXPECT_EQ(winPopupPoints()[0].x, screen.right);
  EXPECT_EQ(winPopupPoints()[0].y, screen.top);
  EXPECT_EQ(menuTrackPopup(quit), 0);
  // Closing the dialog frees its pop-up menus.
  ASSERT_TRUE(objListFind(kPopupMenuList));
  HWND w;
  dlgWindow(4, w);
  SendMessage(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(objListFind(kPopupMenuList));
}

TEST_F(Menus, APopupFlagIsRefusedWithTheAssertionLine) {
  ASSERT_EQ(menuDescAddHeader("File", 1, -1, -2), 1);
  testing::internal::CaptureStderr();
  HMENU bar;
  EXPECT_EQ(menuBarCreate(1, bar), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(bar);
  EXPECT_NE(err.find("\nAssertion failed:  graphics/win32/widgets/menubar.cpp, line "), std::string::npos) << err;
}

TEST_F(Menus, SystemErrorBoxesShowTheirTextsAndTakeTheAnswer) {
  winSetScriptText("answer ok\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(sysErrorAt("_sClose_Dialog", "dlgproc.cpp", 1104), 0);
  EXPECT_EQ(sysErrorBox(HWND{}, "Disk full"), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("System Error"), std::string::npos) << err;
  EXPECT_NE(err.find("Error: _sClose_Dialog\nIn file: dlgproc.cpp on line: 1104"), std::string::npos) << err;
  EXPECT_NE(err.find("Disk full"), std::string::npos) << err;
  EXPECT_NE(err.find("ok"), std::string::npos) << err;
}
}  // namespace

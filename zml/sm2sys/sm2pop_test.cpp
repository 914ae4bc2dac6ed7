// The windowed pop-up choice list of the [GET...] functions: the fixed entries before the list
// entries, the pick counted back to the entry, "_none_" and "_other_", and the empty list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/gvbase/resets.h"
#include "platform/win32/winhost.h"
#include "zml/funsys/funsys.h"
#include "zml/sm2sys/sm2sys.h"

namespace {
struct InputEnded {
  std::string message;
};

class PopupChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    gvResetProcessState();
    winReset();
    objRegistryReset();
    widgetsReset();
    winSetConfigText("");
    winSetEndHook([](const std::string& m) { throw InputEnded{m}; });
  }
  void TearDown() override {
    objRegistryReset();
    widgetsReset();
    winReset();
  }
  // The pick for the script with the entries and options; the dump of the list on the way.
  int32_t choose(const std::vector<std::string>& entries, int32_t flags, const std::string& script,
                 const std::string& title = "") {
    LSTCLR();
    int32_t n = 0;
    for (const std::string& e : entries) LSTPUT(Field::of(e), ++n, static_cast<int32_t>(e.size()));
    winSetScriptText(script);
    int32_t pick = 1234, width = 80, len = static_cast<int32_t>(title.size());
    const int32_t position[4] = {0, 0, 0, 0};
    SM2POP(n, width, flags, position, Field::of(title), len, pick);
    return pick;
  }
};

TEST_F(PopupChoice, PicksCountFromTheListEntries) {
  const std::vector<std::string> five{"a1", "a2", "a3", "a4", "a5"};
  struct Case {
    int32_t flags;
    const char* script;
    int32_t pick;
  };
  const Case cases[] = {
      {3, "select Popup#1101 4 double\n", 3},    // "_other_", "_none_", then the third entry
      {3, "select Popup#1101 1 double\n", 0},    // "_none_"
      {3, "select Popup#1101 0 double\n", -1},   // "_other_"
      {2, "select Popup#1101 0 double\n", -1},   // "_other_" alone comes first
      {2, "select Popup#1101 1 double\n", 1},
      {1, "select Popup#1101 0 double\n", 0},    // "_none_" alone comes first
      {0, "select Popup#1101 4 double\n", 5},
      {0, "click left Popup#1103\n", -99},
      {3, "close Popup\n", -99},
  };
  for (const Case& c : cases) EXPECT_EQ(choose(five, c.flags, c.script), c.pick) << c.flags << " " << c.script;
}

TEST_F(PopupChoice, TheWindowListsTheFixedEntriesFirst) {
  std::string dump = testing::TempDir() + "sm2pop_dump_" + std::to_string(::getpid()) + ".txt";
  // A quoted title is unquoted for the caption.
  EXPECT_EQ(choose({"alpha", "beta"}, 3, "dump \"Pick one\" " + dump + "\nselect \"Pick one#1101\" 2 double\n",
                   "'Pick one'"),
            1);
  std::ifstream in(dump);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("entries \"_other_\" \"_none_\" \"alpha\" \"beta\" selected -1"), std::string::npos) << text;
  std::remove(dump.c_str());
}

TEST_F(PopupChoice, AnEmptyListWithoutOtherHasNothingToSelect) {
  EXPECT_EQ(choose({}, 1, "select \"Nothing to select#1101\" 0 double\n"), 0);
  EXPECT_EQ(choose({}, 0, "select \"Nothing to select#1101\" 0\nclick left \"Nothing to select#1102\"\n"), 0);
  // OK without a selection is no pick, as Cancel is.
  EXPECT_EQ(choose({}, 0, "click left \"Nothing to select#1102\"\n"), -99);
  EXPECT_EQ(choose({}, 0, "close \"Nothing to select\"\n"), -99);
  // With "_other_" offered the empty list is shown with it.
  EXPECT_EQ(choose({}, 2, "select Popup#1101 0 double\n"), -1);
}

TEST_F(PopupChoice, APopupThatCannotOpenGivesNoChoice) {
  HWND other = CreateWindow("static", "Paging", WS_VISIBLE, 0, 0, 10, 10, HWND{}, HMENU{}, nullptr, nullptr);
  ASSERT_EQ(dlgSetModeless(other), 1);
  EXPECT_EQ(choose({"a"}, 0, ""), 0);
  dlgClearModeless();
}
}  // namespace

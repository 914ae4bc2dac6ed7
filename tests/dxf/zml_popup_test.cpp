// The window terminal at dxfimport's layer prompt: after "&terminal 9999" [SHOW] answers the
// screen in pixels and the mouse as the device, and [GETCHOICE] picks in the pop-up list
// window, driven by a window event script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfPopup : public DxfWorkspace {
 protected:
  // Runs dxfimport with the typed line after &terminal 9999 and the window events.
  Outcome run(const std::string& typed, const std::vector<std::string>& events, const std::string& cover,
              const std::vector<std::string>& config = {}) {
    // Opening the two files truncates them, so a test that calls run in a loop leaves no events or
    // settings from the case before. They are closed before the program starts because it reads
    // them from disk, and buffered lines would not be there yet.
    std::ofstream e((dir_ / "events.txt").string());
    for (const std::string& l : events) e << l << "\n";
    e.close();
    std::ofstream c((dir_ / "screen.txt").string());
    for (const std::string& l : config) c << l << "\n";
    c.close();
    // The typed text comes after the terminal is set and before the fixed answers that convert the
    // layer, so a test can tell from the arcs report that the prompt went on normally afterwards.
    return ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), cover},
                       "&terminal 9999\n" + typed + "\nroads arcs\nend\ny\n",
                       {{"GAV_WIN32_SCRIPT", (dir_ / "events.txt").string()},
                        {"GAV_WIN32_CONFIG", (dir_ / "screen.txt").string()}});
  }
  // The line that &type wrote after the typed line.
  static std::string typedAnswer(const std::string& output, const std::string& typed) {
    // The output echoes each typed line, and its answer is the line below. With "&type [show
    // screensize]\n1024,768\n" the search stops at the echo, moves to its line end and returns
    // "1024,768" without the newline. The first echo counts, and the text must be a single typed
    // line, as answers stand between echoes.
    std::size_t at = output.find(typed);
    if (at == std::string::npos) return "<not typed>";
    at = output.find('\n', at);
    if (at == std::string::npos) return "<no answer>";
    std::size_t end = output.find('\n', at + 1);
    // An answer that ends the output without a newline is returned up to the end.
    return output.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
};

TEST_F(DxfPopup, TheWindowTerminalShowsTheScreenInPixels) {
  // Two typed lines go in as one string; each answer is looked up by its own line below.
  const std::string shows = "&type [show screensize]\n&type [show &terminal]";
  struct Case {
    std::vector<std::string> config;
    const char* size;
  };
  // An empty configuration gives the 1024 by 768 screen; the second case shows that the setting
  // replaces it.
  const Case cases[] = {{{}, "1024,768"}, {{"screen 800 600"}, "800,600"}};
  int n = 0;
  for (const Case& c : cases) {
    std::ofstream e((dir_ / "events.txt").string());
    e.close();
    Outcome r = run(shows, {}, "shown" + std::to_string(++n), c.config);
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_EQ(typedAnswer(r.output, "&type [show screensize]"), c.size) << r.output;
    EXPECT_EQ(typedAnswer(r.output, "&type [show &terminal]"), "9999,&MOUSE") << r.output;
  }
}

// Before any terminal there is no screen.
TEST_F(DxfPopup, WithoutATerminalThereIsNoScreen) {
  // This calls gavexec directly because run would type &terminal 9999 first.
  Outcome r = ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), "none"},
                          "&type [show screensize]\n&type [show &terminal]\nroads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(typedAnswer(r.output, "&type [show screensize]"), "0,0") << r.output;
  // "' ',' '" as &type writes it.
  EXPECT_EQ(typedAnswer(r.output, "&type [show &terminal]"), " ,") << r.output;
}

TEST_F(DxfPopup, TheListWindowGivesTheChoice) {
  struct Case {
    const char* typed;
    const char* event;
    const char* answer;
  };
  // List positions in the events count from 0, so position 1 of alpha, beta, gamma is beta. With
  // both options the list is _other_ 0, _none_ 1, alpha 2, beta 3, gamma 4, which makes position 1
  // the blank answer of _none_.
  const Case cases[] = {
      {"&type [getchoice alpha beta gamma]", "select Popup#1101 1 double", "beta"},
      // Cancel is no choice: the function answers a blank.
      {"&type [getchoice alpha beta gamma]", "click left Popup#1103", " "},
      // One click only selects; OK then picks it.
      {"&type [getchoice alpha beta gamma]", "select Popup#1101 2", "<wait>"},
      // "_other_" and "_none_" come first: the fifth line is the third entry.
      {"&type [getchoice alpha beta gamma -none -other]", "select Popup#1101 4 double", "gamma"},
      {"&type [getchoice alpha beta gamma -none -other]", "select Popup#1101 1 double", " "},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::vector<std::string> events{c.event};
    std::string want = c.answer;
    // "<wait>" is a mark of this table, not an answer: the single click leaves the list open, so a
    // click on OK is added and the entry at position 2, gamma, is expected.
    if (want == "<wait>") {
      events.push_back("click left Popup#1102");
      want = "gamma";
    }
    Outcome r = run(c.typed, events, "pick" + std::to_string(++n));
    ASSERT_EQ(r.exit, 0) << c.event << "\n" << r.output;
    EXPECT_EQ(typedAnswer(r.output, c.typed), want) << c.event << "\n" << r.output;
    EXPECT_EQ(r.output.find("End of window input"), std::string::npos) << r.output;
    // The layer answers typed after the list still reach the prompt, so a choice or a cancel
    // leaves the conversion able to finish.
    EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  }
}

TEST_F(DxfPopup, OtherAndNoneStandBeforeTheEntries) {
  std::string dump = (dir_ / "popup.txt").string();
  // The dump comes before the double click because the click closes the list. That is also why the
  // dump shows -1, nothing selected, although beta at position 3 is chosen next.
  Outcome r = run("&type [getchoice alpha beta gamma -none -other]",
                  {"dump Popup " + dump, "select Popup#1101 3 double"}, "listed");
  ASSERT_EQ(r.exit, 0) << r.output;
  std::ifstream in(dump);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The order is fixed by the list, not by the options: -none is typed first, yet _other_ leads.
  EXPECT_NE(text.find("entries \"_other_\" \"_none_\" \"alpha\" \"beta\" \"gamma\" selected -1"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\"&OK\" class button id 1102"), std::string::npos) << text;
  EXPECT_NE(text.find("\"&Cancel\" class button id 1103"), std::string::npos) << text;
  EXPECT_NE(text.find("topmost"), std::string::npos) << text;
  EXPECT_EQ(typedAnswer(r.output, "&type [getchoice alpha beta gamma -none -other]"), "beta") << r.output;
}

}  // namespace

namespace {
class DxfPopupEmpty : public DxfWorkspace {};

// "_other_" is asked in the response form; a list with no entries and no "_other_" shows
// "Nothing to select" with "OK" and chooses nothing.
TEST_F(DxfPopupEmpty, OtherIsAskedAndAnEmptyListHasNothingToSelect) {
  // The directory holds no coverages, which gives getcover a list without entries.
  std::filesystem::create_directory(dir_ / "empty");
  std::string dump = (dir_ / "nothing.txt").string();
  // The temporary stream is closed at the end of this statement, before the program reads the
  // script. The events follow the typed lines: the first three serve getchoice, where position 0
  // is _other_ and opens the response form, and the last two serve getcover. A window name with
  // blanks is quoted, with the control number inside the quotes.
  std::ofstream((dir_ / "events.txt").string()) << "select Popup#1101 0 double\n"
                                                << "text Response#2 \"delta\"\n"
                                                << "click left Response#3\n"
                                                << "dump \"Nothing to select\" " << dump << "\n"
                                                << "select \"Nothing to select#1101\" 0 double\n";
  Outcome r = ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), "other"},
                          "&terminal 9999\n&type [getchoice alpha beta -none -other]\n"
                          "&type [getcover empty -none]\nroads arcs\nend\ny\n",
                          {{"GAV_WIN32_SCRIPT", (dir_ / "events.txt").string()}});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("&type [getchoice alpha beta -none -other]\ndelta\n"), std::string::npos) << r.output;
  std::size_t at = r.output.find("&type [getcover empty -none]\n");
  // Without this stop a missing echo would make the sum below wrap around to 28 and test unrelated
  // text.
  ASSERT_NE(at, std::string::npos) << r.output;
  // The echoed line is 29 characters long with its newline, so the two characters after it are the
  // whole answer, a blank and a line end.
  EXPECT_EQ(r.output.substr(at + 29, 2), " \n") << r.output;
  std::ifstream in(dump);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // OK is an entry of the list here, and picking it still answers a blank. The -none option adds
  // no _none_ entry to an empty list.
  EXPECT_NE(text.find("entries \"OK\" selected -1"), std::string::npos) << text;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}
}  // namespace

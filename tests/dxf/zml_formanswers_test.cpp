// What the windowed menus answer at dxfimport's layer prompt, run from a directory whose name
// holds capitals and digits: the Pause form of &PAUSE, block menus with an empty block, a
// staggered menu shown again, typed choices with their paired values, the lines forms answer
// (to [MENU], for a RETURN field, for a pending QUERY help) and a scrolling symbol list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dxf/dxfrun.h"
#include "tests/support/gavtest.h"

namespace {
namespace fs = std::filesystem;

class DxfFormAnswers : public DxfWorkspace {
 protected:
  // Runs dxfimport from the subdirectory "Run7/Menus2B" of the workspace with the files written
  // there, the typed lines after "&terminal 9999" and the window events.
  Outcome run(const std::vector<std::pair<std::string, std::string>>& files, const std::string& typed,
              const std::vector<std::string>& events, const std::string& cover = "answers") {
    fs::create_directories(at_);
    for (const auto& [name, text] : files) std::ofstream(at_ / name) << text;
    writeLines(at_ / "events.txt", events);
    return runProgram(binPath("gavexec"),
                      {"--session", (dir_ / ".gav").string(), "dxfimport", fixture("two_layers.dxf"), cover}, at_,
                      {{"GAV_WIN32_SCRIPT", (at_ / "events.txt").string()}}, "&terminal 9999\n" + typed);
  }
  std::string here(const std::string& name) const { return (at_ / name).string(); }
  static bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
  // The value that &LISTVAR shows for the variable, without its padding; "<none>" when not listed.
  static std::string listed(const Outcome& r, const std::string& name) {
    std::size_t at = r.output.find("Local:    " + name + " ");
    if (at == std::string::npos) return "<none>";
    std::string line = r.output.substr(at + 10 + name.size(), r.output.find('\n', at) - at - 10 - name.size());
    std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(' ') - first + 1);
  }
  // The dump line of the window with the title.
  static std::string windowLine(const std::string& dump, const std::string& title) {
    std::size_t at = dump.find("\"" + title + "\" class DialogClass");
    return at == std::string::npos ? "<no window>" : dump.substr(at, dump.find('\n', at) - at);
  }
  const fs::path at_ = dir_ / "Run7" / "Menus2B";
};

// &PAUSE without &SECONDS asks in the "Pause" form (its prompt and OK, no input field); the
// next typed line is left to the layer prompt. Closing the form answers it too.
TEST_F(DxfFormAnswers, APauseAsksInThePauseForm) {
  struct Case {
    const char* pause;
    const char* prompt;
    const char* answer;
  };
  int n = 0;
  for (const Case& c : {Case{"&pause 'Look here'", "Look here", "click left Pause#2"},
                        Case{"&pause", "Press OK to continue", "close Pause"}}) {
    SCOPED_TRACE(c.pause);
    const std::string dump = here("pause" + std::to_string(++n) + ".txt");
    Outcome r = run({}, std::string(c.pause) + "\nroads arcs\nend\ny\n", {"dump Pause " + dump, c.answer},
                    "paused" + std::to_string(n));
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
    EXPECT_FALSE(has(r, std::string("\n") + c.prompt)) << "nothing on the console\n" << r.output;
    const std::string d = fileBytes(dump);
    EXPECT_NE(d.find(std::string("\"") + c.prompt + "\" class static id 1"), std::string::npos) << d;
    EXPECT_NE(d.find("\"OK\" class button id 2"), std::string::npos) << d;
    EXPECT_EQ(d.find("class edit"), std::string::npos) << d;
  }
}

// An empty nested block takes its two choice indexes: the entry after it runs its own line,
// and &ENABLE greys that entry, not its neighbour.
TEST_F(DxfFormAnswers, AnEmptyBlockKeepsTheEntriesAfterItInStep) {
  const std::string menu =
      "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"Layers\"\n&MENUITEM \"Arcs\" roads arcs\n&BEGIN_BLOCK \"x\"\n&END_BLOCK\n"
      "&MENUITEM \"Wells\" &REF %wells wells points\n&MENUITEM \"Last\" &type last\n&END_BLOCK\n&END_MENU\n";
  Outcome r = run({{"b.menu", menu}}, "&menu b.menu\nend\ny\n", {"menu Pulldown Layers Wells", "close Pulldown"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "2 Labels written.")) << r.output;

  Outcome off = run({{"b.menu", menu}}, "&thread &create t1 &menu b.menu\n&enable &off t1 wells\n&type [query 'Go on']\n",
                    {"dump t1 " + here("t1.txt"), "click left Query#2"}, "greyed");
  EXPECT_FALSE(has(off, "is not a valid control")) << off.output;
  const std::string d = fileBytes(here("t1.txt"));
  EXPECT_NE(d.find("item \"Wells\" id 3004 greyed\n"), std::string::npos) << d;
  EXPECT_NE(d.find("item \"Arcs\" id 3001\n"), std::string::npos) << d;
  EXPECT_NE(d.find("item \"Last\" id 3005\n"), std::string::npos) << d;
}

// A menu placed by the stagger keeps its place: shown again after a menu it opened was closed,
// it comes back where it stood.
TEST_F(DxfFormAnswers, AStaggeredMenuComesBackAtItsPlace) {
  Outcome r = run({{"a.menu", "1\nOther  &menu b.menu\nRoads  roads arcs\n"}, {"b.menu", "1\nWells  wells points\n"}},
                  "&menu a.menu\nend\ny\n",
                  {"dump Pulldown " + here("a1.txt"), "menu Pulldown Other", "dump Pulldown " + here("b.txt"),
                   "close Pulldown", "dump Pulldown " + here("a2.txt"), "menu Pulldown Roads", "close Pulldown"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
  auto place = [](const std::string& line) {
    std::size_t at = line.find(" at ");
    return at == std::string::npos ? std::string("<no place>") : line.substr(at, line.find(" size ") - at);
  };
  const std::string first = place(windowLine(fileBytes(here("a1.txt")), "Pulldown")),
                    other = place(windowLine(fileBytes(here("b.txt")), "Pulldown")),
                    again = place(windowLine(fileBytes(here("a2.txt")), "Pulldown"));
  EXPECT_NE(first, "<no place>");
  EXPECT_NE(other, first) << "the second menu is staggered";
  EXPECT_EQ(again, first);
}

// A choice typed into a CHOICE INPUT with -VAR gives its paired value to the list's variable, as
// a pick does.
TEST_F(DxfFormAnswers, ATypedChoiceGivesItsPairedValue) {
  const std::string form = "7\nFruit %c\n %g\n%c INPUT fruit 20 CHOICE -PAIRS Apple a Pear p -VAR code\n"
                           "%g BUTTON Go &listvar fruit code\n";
  Outcome r = run({{"f.menu", form}}, "&menu f.menu &form\nend\ny\n",
                  {"text Form#2 \"Pear\"", "key Form#2 RETURN", "click left Form#3", "close Form"});
  EXPECT_NE(r.output.find("FRUIT                             Pear"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("CODE                              p"), std::string::npos) << r.output;
}

// [MENU] over a form answers the "&SET" line of a pick that only sets a variable (an IMMEDIATE
// form's field) as its text, which never runs; as a menu source it hands on no line at all; a
// RETURN field without a RETURN text answers its value; a QUERY help asked while another field holds typed text answers the QUERY line.
TEST_F(DxfFormAnswers, FormsAnswerTheirLines) {
  const std::string immediate = "7\nName %v\n%v INPUT v 40 CHARACTER\n%FORMOPT SETVARIABLES IMMEDIATE\n";
  Outcome menu = run({{"i.menu", immediate}}, "&type got=[menu i.menu -form]\n&listvar v\nend\ny\n",
                     {"text \" gav#2\" \"a;&type INJECTED\"", "key \" gav#2\" RETURN"}, "viamenu");
  EXPECT_TRUE(has(menu, "\ngot=&SET V a;&type INJECTED\n")) << menu.output;
  EXPECT_FALSE(has(menu, "\nINJECTED")) << menu.output;
  EXPECT_NE(menu.output.find("V                                 a;&type INJECTED"), std::string::npos) << menu.output;

  // As a menu source the IMMEDIATE form's pick hands no "&SET" line to the interpreter (none is
  // shown by &ECHO): the typed value reached its variable as data and nothing in it runs, whatever
  // the special characters are; the button's line after it still runs.
  struct Immediate {
    const char* name;
    const char* before;  // typed before &MENU
    const char* value;
  };
  const Immediate rows[] = {
      {"plain", "", "now"},
      {"code", "", "x;&type INJECTED"},
      {"expression", "", "2 + 3"},
      {"assignment", "", "= 2 + 3"},
      {"continued", "", "a ~"},
      {"functions", "&setchar &ibm\n", "(+calc 6 * 7+)"},
      {"separator", "&setchar &separator !\n", "a!wells points"},
  };
  int k = 0;
  for (const Immediate& c : rows) {
    SCOPED_TRACE(c.name);
    // One variable a row: the session keeps its variables from run to run.
    const std::string var = "sv" + std::to_string(++k);
    const std::string form = "7\nName %v\n %b\n%v INPUT " + var + " 40 CHARACTER\n%b BUTTON Go &type pressed\n"
                             "%FORMOPT SETVARIABLES IMMEDIATE\n";
    Outcome r = run({{"s.menu", form}}, std::string(c.before) + "&echo &on\n&menu s.menu &form\n&echo &off\n&listvar " + var + "\nend\ny\n",
                    {"text Form#2 \"" + std::string(c.value) + "\"", "key Form#2 RETURN", "click left Form#3", "close Form"},
                    std::string("immediate") + c.name);
    EXPECT_FALSE(has(r, "&SET SV")) << r.output;  // no "&SET" line is echoed
    EXPECT_FALSE(has(r, "\nINJECTED")) << r.output;
    EXPECT_FALSE(has(r, "Labels written")) << r.output;
    EXPECT_TRUE(has(r, "\npressed\n")) << r.output;
    EXPECT_NE(r.output.find("SV" + std::to_string(k) + "                               " + std::string(c.value) + "\n"),
              std::string::npos)
        << r.output;
  }

  Outcome ret = run({{"r.menu", "7\nLayer %r\n%r INPUT r 40 RETURN '' CHARACTER\n"}}, "&menu r.menu &form\nend\ny\n",
                    {"text Form#2 \"roads arcs\"", "key Form#2 RETURN", "close Form"}, "returned");
  ASSERT_EQ(ret.exit, 0) << ret.output;
  EXPECT_TRUE(has(ret, "2 Arcs written.")) << ret.output;
  const std::string query = "7\nName %v %q\n %b\n%v INPUT qv 20 CHARACTER\n%q INPUT w 20 QUERY '&type asked' CHARACTER\n"
                            "%b BUTTON Go &type go\n";
  Outcome q = run({{"q.menu", query}}, "&menu q.menu &form\n&listvar qv\nend\ny\n",
                  {"text Form#2 \"typed\"", "click right Form#3", "close Form"}, "queried");
  EXPECT_TRUE(has(q, "\nasked\n")) << q.output;
  EXPECT_NE(q.output.find("QV                                typed"), std::string::npos) << q.output;
}

// A RETURN field without a RETURN text answers its value as one line of data (in a session of its
// own: the special characters are the standard ones).
TEST_F(DxfFormAnswers, AReturnFieldAnswersItsValueAsData) {
  // Its ";", [function] and directive never run, and the prompt gets the whole value.
  fs::create_directories(at_);
  std::ofstream(at_ / "victim.txt") << "kept\n";
  int k = 0;
  for (const char* value : {"wells points;&type INJECTED", "[delete victim.txt]"}) {
    SCOPED_TRACE(value);
    const std::string var = "rd" + std::to_string(++k);  // the session keeps its variables
    Outcome data = run({{"r.menu", "7\nLayer %r\n%r INPUT " + var + " 40 RETURN '' CHARACTER\n"}},
                       "&menu r.menu &form\nend\ny\n",
                       {"text Form#2 \"" + std::string(value) + "\"", "key Form#2 RETURN", "close Form"},
                       "returneddata" + std::to_string(k));
    // The prompt gets the whole value, whose option it refuses.
    EXPECT_TRUE(has(data, "INSERT,GRAPHICS,ANNOTATION,ALL or NONE expected")) << data.output;
    EXPECT_FALSE(has(data, "\nINJECTED")) << data.output;
    EXPECT_FALSE(has(data, "Labels written")) << data.output;
    EXPECT_TRUE(fs::exists(at_ / "victim.txt")) << data.output;
  }
}

// [MENU ... -form] whose form the user closes ends with an empty result instead of waiting on a
// window that is gone; the lines after it run.
TEST_F(DxfFormAnswers, AClosedMenuFormEndsTheCall) {
  const std::string form = "7\nName %v\n %b\n%v INPUT v 40 CHARACTER\n%b BUTTON Go &type go\n";
  Outcome r = run({{"m.menu", form}}, "&sv got = [menu m.menu -form]\n&type got=<%got%>\nroads arcs\nend\ny\n",
                  {"close \" gav\""}, "closedmenu");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "\ngot=< >\n") || has(r, "\ngot=<>\n")) << r.output;
  EXPECT_FALSE(has(r, "\ngo\n")) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
}

// [MENU ... -form] over a field typed into and then a button clicked answers one text: the
// field's "&SET" line, "; " and the button's line. The text never runs (no "go" is printed); the
// typed value reached its variable.
TEST_F(DxfFormAnswers, ATypedFieldThenAButtonAnswerBothLinesToMenu) {
  const std::string form = "7\nName %v\n %b\n%v INPUT tv 40 CHARACTER\n%b BUTTON Go &type go\n";
  Outcome r = run({{"m.menu", form}}, "&sv got = [menu m.menu -form]\n&type got=<%got%>\n&listvar tv\nroads arcs\nend\ny\n",
                  {"text \" gav#2\" \"x;&type INJECTED\"", "click left \" gav#3\""}, "typedmenu");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "\ngot=<&SET TV x;&type INJECTED; &type go>\n")) << r.output;
  EXPECT_FALSE(has(r, "\ngo\n")) << r.output;
  EXPECT_FALSE(has(r, "\nINJECTED")) << r.output;
  EXPECT_NE(r.output.find("TV                                x;&type INJECTED"), std::string::npos) << r.output;
}

// A value typed into a field that did not hold the focus is kept as when the user clicks into
// the field first: [MENU] answers its "&SET" line before the button's, and its variable takes
// it. A field left by RETURN or TAB was taken when it was left: the button then answers its own
// line alone, and the value is in its variable.
TEST_F(DxfFormAnswers, AValueTypedIntoAFieldWithoutTheFocusIsKept) {
  const std::string form = "7\nName %v %w\n %g\n%v INPUT tv 8 CHARACTER\n%w INPUT tw 8 CHARACTER\n%g BUTTON Go &type go\n";
  const struct {
    std::vector<std::string> events;
    const char* got;
    const char* tv;
    const char* tw;
  } cases[] = {
      {{"text \" gav#3\" \"y2\"", "click left \" gav#4\""}, "&SET TW y2; &type go", "", "y2"},
      {{"click left \" gav#3\"", "text \" gav#3\" \"y2\"", "click left \" gav#4\""}, "&SET TW y2; &type go", "", "y2"},
      {{"text \" gav#2\" \"x1\"", "key \" gav#2\" RETURN", "click left \" gav#4\""}, "&type go", "x1", ""},
      {{"text \" gav#2\" \"x1\"", "key \" gav#2\" TAB", "click left \" gav#4\""}, "&type go", "x1", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events.front() + " / " + c.events[1]);
    fs::remove_all(dir_ / ".gav");  // each case starts without the values the last one kept
    Outcome r = run({{"m.menu", form}}, "&sv got = [menu m.menu -form]\n&type got=<%got%>\n&listvar tv tw\nroads arcs\nend\ny\n",
                    c.events, "unfocused" + std::to_string(++n));
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_TRUE(has(r, std::string("\ngot=<") + c.got + ">\n")) << r.output;
    EXPECT_FALSE(has(r, "\ngo\n")) << r.output;
    EXPECT_EQ(listed(r, "TV"), c.tv) << r.output;
    EXPECT_EQ(listed(r, "TW"), c.tw) << r.output;
  }
  // As a menu source the form runs the button's line with the typed value in its variable.
  fs::remove_all(dir_ / ".gav");
  Outcome r = run({{"m2.menu", "7\nName %v %w\n %g\n%v INPUT tv 8 CHARACTER\n%w INPUT tw 8 CHARACTER\n"
                               "%g BUTTON Go &listvar tw\n"}},
                  "&menu m2.menu &form\nroads arcs\nend\ny\n", {"text Form#3 \"y2\"", "click left Form#4", "close Form"},
                  "unfocusedsource");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(listed(r, "TW"), "y2") << r.output;
}

// A scrolling INPUT of type SYMBOL is the bitmap list of its symbols on the window terminal.
TEST_F(DxfFormAnswers, AScrollingSymbolInputIsABitmapList) {
  const std::string form = "7\nSymbol %s\n %b\n%s INPUT sym 10 SCROLL YES ROWS 3 SYMBOL -MARKER -RANGE 1-5\n"
                           "%b BUTTON Go &type go\n";
  Outcome r = run({{"s.menu", form}}, "&menu s.menu &form\nend\ny\n",
                  {"dump Form " + here("s.txt"), "click left Form#3", "close Form"});
  EXPECT_TRUE(has(r, "\ngo\n")) << r.output;
  const std::string d = fileBytes(here("s.txt"));
  EXPECT_NE(control(d, 2).find("class BITMAPSCROLLCLASS"), std::string::npos) << d;
  EXPECT_EQ(d.find("class listbox"), std::string::npos) << d;
}

}  // namespace

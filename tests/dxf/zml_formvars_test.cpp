// Form fields and their ZML variables at dxfimport's layer prompt, in the window terminal: fields
// that share a variable, list specifications naming variables, set buttons, the refresh of a
// thread's form after its variables changed, and &ENABLE switching fields and bar items by name.
// Window event scripts pick in the forms; window dumps show what the forms hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gvfeat/tabletest.h"
#include "tests/dxf/dxfrun.h"

namespace {

class DxfFormVars : public DxfWorkspace {
 protected:
  // Runs dxfimport with the typed lines after "&terminal 9999" and the window events.
  Outcome run(const std::string& typed, const std::vector<std::string>& events, const std::string& cover) {
    return scripted(cover, "&terminal 9999\n" + typed, events);
  }
  // Writes the form file f.menu and runs it as the main thread's menu.
  Outcome form(const std::string& body, const std::vector<std::string>& events, const std::string& cover) {
    write("f.menu", "7\n" + body);
    return run("&menu f.menu &form\n", events, cover);
  }
  static bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
  // The dump line of control `id`, from its text to its end of line.
  static std::string control(const std::string& dump, int id) {
    const std::size_t at = dump.find(" id " + std::to_string(id) + " ");
    if (at == std::string::npos) return "<no control " + std::to_string(id) + ">";
    std::size_t start = dump.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return dump.substr(start, dump.find('\n', at) - start);
  }
  // The quoted text of control `id`.
  static std::string textOf(const std::string& dump, int id) {
    std::string line = control(dump, id);
    std::size_t a = line.find('"'), b = line.find('"', a + 1);
    return a == std::string::npos || b == std::string::npos ? line : line.substr(a + 1, b - a - 1);
  }
  static bool state(const std::string& dump, int id, const std::string& word) {
    return (control(dump, id) + " ").find(" " + word + " ") != std::string::npos;
  }
};

// Two INPUTs on one variable show one value; a value that the other field's type refuses puts
// both back to that field's value, with "Can't set new choice" in the message line, and the
// form goes on waiting.
TEST_F(DxfFormVars, TwoInputsOnOneVariableStayEqual) {
  // 1 "Text", 2 the CHARACTER input, 3 "Count", 4 the INTEGER input, 5 the button, 6 the message line.
  const std::string body =
      "Text %a\nCount %n\n %b\n%a INPUT v 20 CHARACTER\n%n INPUT v 10 INTEGER\n%b BUTTON Go &type v=[value v]\n";
  Outcome r = form(body,
                   {"text Form#2 \"12\"", "key Form#2 RETURN", "dump Form " + path("one.txt"), "text Form#2 \"abc\"",
                    "key Form#2 RETURN", "dump Form " + path("two.txt"), "click left Form#5", "close Form"},
                   "twoinputs");
  const std::string one = read("one.txt"), two = read("two.txt");
  EXPECT_EQ(textOf(one, 2), "12") << one;
  EXPECT_EQ(textOf(one, 4), "12") << one;
  EXPECT_EQ(textOf(two, 2), "12") << two;
  EXPECT_EQ(textOf(two, 4), "12") << two;
  EXPECT_EQ(textOf(two, 6), "Can't set new choice") << two;
  EXPECT_TRUE(state(two, 2, "focus")) << two;
  EXPECT_TRUE(has(r, "\nv=12\n")) << r.output;
}

// A list specification naming the variable of an empty field asks for that field first, without
// a message; an unknown variable, blanks between the "%" signs and a lone "%" give their
// messages and the field's error text.
TEST_F(DxfFormVars, VariablesInAListSpecification) {
  // 1 "Cover", 2 its input, then a label and an ITEM input per specification: 4, 6, 8, 10.
  const std::string body =
      "Cover %c\nItem %i\nOdd %o\nGap %g\nLone %l\n %b\n%c INPUT cover 20 CHARACTER\n"
      "%i INPUT it 20 ITEM %COVER% -POLYGON\n%o INPUT ot 20 ITEM %NOSUCH% POLY\n%g INPUT gt 20 ITEM %MY VAR% POLY\n"
      "%l INPUT lt 20 ITEM %COVER POLY\n%b BUTTON Go &type it=[value it]\n";
  struct Case {
    int field;
    const char* message;  // in the output; null: none of the three
    const char* line;     // the message line afterwards
    int focus;
  };
  const Case cases[] = {
      {4, nullptr, "This field must be filled in first", 2},
      {6, "Variable NOSUCH undefined", "Invalid item name", 6},
      {8, "Blanks between variable delimiters", "Invalid item name", 8},
      {10, "Unmatched variable delimiter", "Invalid item name", 10},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string f = "Form#" + std::to_string(c.field);
    Outcome r = form(body, {"text " + f + " \"area\"", "key " + f + " RETURN", "dump Form " + path("d.txt"), "close Form"},
                     "spec" + std::to_string(++n));
    const std::string dump = read("d.txt");
    for (const char* m : {"Variable NOSUCH undefined", "Blanks between variable delimiters", "Unmatched variable delimiter",
                          "Variable COVER undefined"})
      EXPECT_EQ(has(r, m), c.message && std::string(m) == c.message) << m << "\n" << r.output;
    EXPECT_EQ(textOf(dump, 12), c.line) << dump;
    EXPECT_TRUE(state(dump, c.focus, "focus")) << dump;
    EXPECT_EQ(textOf(dump, c.field), "") << "the refused text is taken back\n" << dump;
  }
  // With the cover filled in, the item is checked against the coverage's polygon items and
  // taken as its stored name.
  coverageWith(path("roads"), {3});
  Outcome r = form(body, {"text Form#2 \"roads\"", "key Form#2 RETURN", "text Form#4 \"area\"", "key Form#4 RETURN",
                          "click left Form#11", "close Form"},
                   "specfilled");
  EXPECT_TRUE(has(r, "\nit=AREA\n")) << r.output;
}

// A pressed SETBUTTON writes its value into its variable; typing into an INPUT of that variable
// afterwards releases the button, so the typed value is written.
TEST_F(DxfFormVars, ASetButtonWritesItsValueUntilTypingReleasesIt) {
  // 1 "Value", 2 the input on V, 3 the set button of V, 4 the set button of W, 5 the button.
  const std::string body = "Value %n\n %s %t %b\n%n INPUT v 20 CHARACTER\n%s SETBUTTON Preset v preset\n"
                           "%t SETBUTTON Mode w fast\n%b BUTTON Go &type v=[value v] w=[value w]\n";
  Outcome pressed = form(body, {"click left Form#4", "click left Form#3", "dump Form " + path("p.txt"),
                                "click left Form#5", "close Form"},
                         "pressed");
  EXPECT_TRUE(has(pressed, "\nv=preset w=fast\n")) << pressed.output;
  EXPECT_EQ(textOf(read("p.txt"), 2), "preset") << read("p.txt");
  // Typed after the press: the INPUT's value wins over the button that came later in the form.
  Outcome typed = form(body, {"click left Form#4", "click left Form#3", "text Form#2 \"x\"", "key Form#2 RETURN",
                              "click left Form#5", "close Form"},
                       "released");
  EXPECT_TRUE(has(typed, "\nv=presetx w=fast\n")) << typed.output;
}

}  // namespace

namespace {
class DxfThreadForms : public DxfFormVars {
 protected:
  // 1 "Name", 2 the input on V, 3 "Show", 4 the display of V, 5 "Pick", 6 the choice on C,
  // 7 the button, 8 the message line.
  const std::string form_ = "7\nName %n\nShow %d\nPick %c\n %b\n%n INPUT v 20 CHARACTER\n%d DISPLAY v 20\n"
                            "%c CHOICE c SINGLE red green blue\n%b BUTTON Go &type pressed [value v]\n";
  // The form e.menu with the bar of bar.menu, whose item "Apply" has the field GO's name.
  void writeSwitchForm() {
    write("bar.menu",
          "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"Actions\"\n&MENUITEM \"Apply\" &REF %go &type applied\n"
          "&MENUITEM \"Plain\" &type plain\n&END_BLOCK\n&END_MENU\n");
    // 1 "Go", 2 the input GO, 3 "Level", 4 the slider's type-in box, 5 the slider, 6 and 7 the
    // buttons, 8 the message line; the slider's bounds are 601 and 602.
    write("e.menu",
          "7\n%FORMOPT MENU bar.menu\nGo %go\nLevel %lev\n %on %done\n%go INPUT gv 10 CHARACTER\n"
          "%lev SLIDER lv 20 INTEGER 0 10\n%on BUTTON On &enable &on t2 go; &enable &on t2 LEV\n"
          "%done BUTTON Star &enable &off t2 Lev*\n");
  }
  // The dump's radio buttons of the choice, "1" for the checked one: "100" when red is checked.
  static std::string radios(const std::string& dump) {
    std::string s;
    for (int id : {6, 601, 602}) {
      std::string line = control(dump, id);
      s += line.find(" check 1") != std::string::npos ? "1" : line.find(" check 0") != std::string::npos ? "0" : "?";
    }
    return s;
  }
};

// A form shown by a thread of its own has its window, titled by the thread's name, and takes
// picks; the next command of the session opens it again.
TEST_F(DxfThreadForms, AThreadsFormShowsItsWindowAndTakesPicks) {
  write("f.menu", form_);
  Outcome first = run("&thread &create t2 &menu f.menu &form\n&thread &delete &self\n",
                      {"dump t2 " + path("first.txt"), "text t2#2 \"abc\"", "click left t2#7", "close t2"}, "first");
  EXPECT_TRUE(has(first, "\npressed abc\n")) << first.output;
  const std::string dump = read("first.txt");
  EXPECT_NE(dump.find("\"t2\" class DialogClass"), std::string::npos) << dump;
  EXPECT_EQ(textOf(dump, 1), "Name") << dump;
  EXPECT_NE(control(dump, 2).find("class edit"), std::string::npos) << dump;
  // A command whose main thread never waits for a pick leaves the thread's form to the next one.
  Outcome keep = run("&thread &create t3 &menu f.menu &form\nroads arcs\nend\ny\n", {}, "keep");
  ASSERT_EQ(keep.exit, 0) << keep.output;
  Outcome next = run("&thread &delete &self\n", {"dump t3 " + path("next.txt"), "text t3#2 \"def\"", "click left t3#7",
                                                   "close t3"},
                     "next");
  EXPECT_TRUE(has(next, "\npressed def\n")) << next.output;
  EXPECT_NE(read("next.txt").find("\"t3\" class DialogClass"), std::string::npos) << read("next.txt");
}

// &THREAD &SYNCHRONIZE refreshes the thread's form from the variables that another thread set:
// the INPUT and the DISPLAY after it show the new value, a choice whose variable matches none of
// its choices shows the first; the synchronising thread goes on reading. The dump is taken in
// the wait of a question, where no form is begun.
TEST_F(DxfThreadForms, SynchronizingRefreshesTheFormFromItsVariables) {
  write("f.menu", form_);
  write("p.menu", "1\nRoads  roads arcs\n");
  struct Case {
    const char* sync;
    const char* shown;
    const char* radios;
  };
  const Case cases[] = {
      {"&thread &synchronize t2", "fresh", "100"},
      {"&thread &synchronize &all", "fresh", "100"},  // the pulldown thread is passed over
      {"&type not synchronized", "", "000"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sync);
    std::filesystem::remove_all(dir_ / ".gav");  // a fresh session: no thread of the case before
    Outcome r = run(std::string("&sv v = old\n&sv c = green\n&thread &create t2 &menu f.menu &form\n"
                                "&thread &create t1 &menu p.menu &pulldown\n&sv v = fresh\n&sv c = purple\n") +
                        c.sync + "\n&type [query 'Go on']\n&type [show &thread &self]\n",
                    {"dump t2 " + path("sync.txt"), "click left Query#2"}, "sync" + std::to_string(++n));
    EXPECT_TRUE(has(r, "\n.TRUE.\n")) << "the question was answered by the synchronising thread\n" << r.output;
    EXPECT_TRUE(has(r, "\nthread0001\n")) << r.output;
    const std::string dump = read("sync.txt");
    EXPECT_EQ(textOf(dump, 2), c.shown) << dump;
    EXPECT_EQ(textOf(dump, 4), c.shown) << dump;
    EXPECT_EQ(radios(dump), c.radios) << dump;
  }
}

// &ENABLE on a thread's form: a name shared by a bar item and a field greys both and brings both
// back; a slider's type-in box takes its slider along, the slider's "*" name only the slider;
// names match in any case; an item without a reference name is never switched.
TEST_F(DxfThreadForms, EnableSwitchesFieldsAndBarItemsByName) {
  writeSwitchForm();
  Outcome r = run("&thread &create t2 &menu e.menu &form\n&enable &off t2 go\n&enable &off t2 LEV\n"
                  "&enable &off t2 plain\n&thread &delete &self\n",
                  {"dump t2 " + path("off.txt"), "click left t2#6", "dump t2 " + path("on.txt"), "click left t2#7",
                   "dump t2 " + path("star.txt"), "close t2"},
                  "enable");
  EXPECT_TRUE(has(r, "plain is not a valid control")) << r.output;
  const std::string off = read("off.txt"), on = read("on.txt");
  EXPECT_NE(off.find("item \"Apply\" id 3001 greyed\n"), std::string::npos) << off;
  EXPECT_NE(off.find("item \"Plain\" id 3002\n"), std::string::npos) << off;
  for (int id : {2, 4, 5}) EXPECT_TRUE(state(off, id, "disabled")) << id << "\n" << off;
  for (int id : {1, 3, 6, 7}) EXPECT_FALSE(state(off, id, "disabled")) << id << "\n" << off;
  EXPECT_NE(on.find("item \"Apply\" id 3001\n"), std::string::npos) << on;
  for (int id : {2, 4, 5}) EXPECT_FALSE(state(on, id, "disabled")) << id << "\n" << on;
  const std::string star = read("star.txt");
  EXPECT_TRUE(state(star, 5, "disabled")) << star;
  EXPECT_FALSE(state(star, 4, "disabled")) << star;
}

// &ENABLE on a block-format pulldown of a thread: every item of the reference name is greyed,
// the others stay.
TEST_F(DxfThreadForms, EnableGreysPulldownItemsByReference) {
  write("p.menu",
        "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"File\"\n&MENUITEM \"Save\" &REF %save &type saved\n"
        "&MENUITEM \"Other\" &type other\n&END_BLOCK\n&BEGIN_BLOCK \"Edit\"\n&MENUITEM \"Cut\" &REF %save &type cut\n"
        "&END_BLOCK\n&END_MENU\n");
  Outcome r = run("&thread &create t1 &menu p.menu\n&enable &off t1 Save\n&type [query 'Go on']\n",
                  {"dump t1 " + path("pd.txt"), "click left Query#2"}, "pdenable");
  EXPECT_FALSE(has(r, "is not a valid control")) << r.output;
  const std::string dump = read("pd.txt");
  EXPECT_NE(dump.find("item \"Save\" id 3001 greyed\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("item \"Other\" id 3002\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("item \"Cut\" id 3004 greyed\n"), std::string::npos) << dump;
}

// A field and a bar item switched off stay off when the next command of the session opens the
// thread's form again.
TEST_F(DxfThreadForms, SwitchedOffControlsStayOffInTheNextCommand) {
  writeSwitchForm();
  Outcome first = run("&thread &create t2 &menu e.menu &form\n&enable &off t2 go\n&enable &off t2 lev*\n"
                      "roads arcs\nend\ny\n",
                      {}, "switched");
  ASSERT_EQ(first.exit, 0) << first.output;
  Outcome next = run("&thread &delete &self\n", {"dump t2 " + path("again.txt"), "close t2"}, "again");
  const std::string dump = read("again.txt");
  EXPECT_NE(dump.find("item \"Apply\" id 3001 greyed\n"), std::string::npos) << dump;
  for (int id : {2, 5}) EXPECT_TRUE(state(dump, id, "disabled")) << id << "\n" << dump;
  EXPECT_FALSE(state(dump, 4, "disabled")) << dump;
}

}  // namespace

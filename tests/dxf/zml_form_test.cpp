// Form menus in a window at dxfimport's layer prompt: "&menu FILE &form" after "&terminal 9999"
// opens the form as a dialog, a window event script types into its fields and presses its
// buttons, and what the form answers runs as the interpreter's next lines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfForms : public DxfWorkspace {
 protected:
  // Runs dxfimport with the form file, the typed lines after "&menu f.menu &form" and the
  // window events.
  Outcome run(const std::string& form, const std::string& typed, const std::vector<std::string>& events,
              const std::string& cover, const std::string& before = "") {
    write("f.menu", "7\n" + form);
    return scripted(cover, before + "&terminal 9999\n&menu f.menu &form\n" + typed, events);
  }
  static bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
  // Field 1 the label, 2 the INPUT on V, 3 the button.
  const std::string form_ = "Name %n\n %b\n%n INPUT v 40 CHARACTER\n%b BUTTON Go &TYPE pressed\n";
};

// Text typed into the INPUT reaches V, then the button's line runs; closing the form ends it
// as a source and the session goes on with the next typed line.
TEST_F(DxfForms, TypedTextReachesItsVariableAndTheButtonRuns) {
  Outcome r = run(form_, "&listvar v\n&type next line\nroads arcs\nend\ny\n",
                  {"text Form#2 \"abc\"", "click left Form#3", "close Form"}, "typed");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "\npressed\n")) << r.output;
  EXPECT_NE(r.output.find("V                                 abc"), std::string::npos) << r.output;
  EXPECT_TRUE(has(r, "\nnext line\n")) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
  // The next command of the session still has the variable the form wrote.
  Outcome next = ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), "next"}, "&type v=[value v]\nroads arcs\nend\ny\n");
  ASSERT_EQ(next.exit, 0) << next.output;
  EXPECT_TRUE(has(next, "\nv=abc\n")) << next.output;
}

// Whatever is typed is data: a ";", a [function] or a %variable% reaches V as it was typed,
// and nothing of it runs.
TEST_F(DxfForms, TypedCodeIsStoredAsDataAndNeverRuns) {
  struct Case {
    const char* typed;
    const char* listed;
  };
  const Case cases[] = {
      {"a;&TYPE INJECTED", "a;&TYPE INJECTED"},
      {"[DELETE x]", "[DELETE x]"},
      {"%HOME%", "%HOME%"},
  };
  write("x", "keep me\n");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Outcome r = run(form_, "&listvar v\nend\ny\n",
                    {std::string("text Form#2 \"") + c.typed + "\"", "click left Form#3", "close Form"},
                    "inject" + std::to_string(++n), "&delvar v\n");
    EXPECT_TRUE(has(r, "\npressed\n")) << r.output;
    EXPECT_NE(r.output.find(std::string("V                                 ") + c.listed), std::string::npos)
        << r.output;
    EXPECT_FALSE(has(r, "\nINJECTED")) << r.output;
    EXPECT_TRUE(std::ifstream(path("x")).good()) << "the file named in the typed function was deleted";
  }
}

// A field typed without echo: its value reaches the variable, and trace lines show "#" for it.
TEST_F(DxfForms, TracesHideAValueTypedWithoutEcho) {
  const std::string form = "Pass %p\n %b\n%p INPUT pw 20 NOECHO CHARACTER\n%b BUTTON Go &TYPE go\n";
  Outcome r = run(form, "&trace& sym\n&trace& menu\n&type [length [value pw]]\nend\ny\n",
                  {"text Form#2 \"secret\"", "click left Form#3", "close Form"}, "noecho",
                  "&trace& sym\n&trace& menu\n");
  EXPECT_TRUE(has(r, "\ngo\n")) << r.output;
  EXPECT_TRUE(has(r, "\n6\n")) << r.output;
  EXPECT_TRUE(has(r, "PW value ######")) << r.output;
  EXPECT_FALSE(has(r, "secret")) << r.output;
}

// A CANCEL button runs its line and writes no variable; a RETURN INPUT answers its own text.
TEST_F(DxfForms, CancelWritesNothingAndReturnAnswersItsText) {
  const std::string form =
      "Name %n\n %b %c\n%n INPUT v 40 CHARACTER\n%b BUTTON Go &TYPE pressed\n%c BUTTON CANCEL Stop &TYPE stopped\n";
  Outcome r = run(form, "&listvar v\nend\ny\n", {"text Form#2 \"typed\"", "click left Form#4", "close Form"},
                  "cancel");
  EXPECT_TRUE(has(r, "\nstopped\n")) << r.output;
  EXPECT_TRUE(has(r, "undefined variable")) << r.output;
  EXPECT_FALSE(has(r, "\npressed\n")) << r.output;
}

// A pick that only sets a variable (an IMMEDIATE form's Enter, or typed input completed by a set
// button's press) answers no line: the layer prompt gets nothing from it and the form waits on.
TEST_F(DxfForms, APickThatOnlySetsVariablesAnswersNoLine) {
  struct Case {
    const char* name;
    std::string form;
    const char* pick;
  };
  const Case cases[] = {
      {"immediate", "%FORMOPT SETVARIABLES IMMEDIATE\n" + form_, "key Form#2 RETURN"},
      {"set button", "Name %n\n %b %s\n%n INPUT v 40 CHARACTER\n%b BUTTON Go &TYPE pressed\n%s SETBUTTON Set w x\n",
       "click left Form#4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = run(c.form, "&listvar v\nend\ny\n", {"text Form#2 \"abc\"", c.pick, "click left Form#3", "close Form"},
                    std::string("only") + c.name[0]);
    EXPECT_FALSE(has(r, "Character string expected")) << r.output;
    EXPECT_TRUE(has(r, "pressed\nEnter the 1st layer and options: &listvar v")) << r.output;
    EXPECT_NE(r.output.find("V                                 abc"), std::string::npos) << r.output;
  }
}

}  // namespace

namespace {
class DxfQuestions : public DxfForms {
 protected:
  Outcome ask(const std::string& typed, const std::vector<std::string>& events, const std::string& cover) {
    return scripted(cover, "&terminal 9999\n" + typed + "end\ny\n", events);
  }
};

// [QUERY] in a window: the Query form's buttons answer ".TRUE.", ".FALSE." or the default;
// closing it answers the start field's value.
TEST_F(DxfQuestions, AQueryIsAnsweredInTheQueryForm) {
  struct Case {
    const char* call;
    const char* event;
    const char* answer;
  };
  const Case cases[] = {
      {"[query 'Delete?']", "click left Query#3", ".FALSE."},
      {"[query 'Delete?']", "click left Query#2", ".TRUE."},
      {"[query 'Delete?']", "close Query", ".FALSE."},
      {"[query 'Go on' maybe]", "click left Query#4", "maybe"},
      {"[query 'Go on' maybe]", "click left Query#3", ".FALSE."},
      {"[query 'Go on' maybe]", "close Query", "maybe"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.event);
    Outcome r = ask(std::string("&type answer=") + c.call + "\n", {c.event}, "q" + std::to_string(++n));
    EXPECT_TRUE(has(r, std::string("\nanswer=") + c.answer + "\n")) << r.output;
    EXPECT_FALSE(has(r, "Enter YES, OKAY, NO, or QUIT")) << r.output;
  }
}

// The Query form: the question in row 1, YES at column 12 and NO at 17 under a 7-character
// question; a default answer adds its own button.
TEST_F(DxfQuestions, TheQueryFormLaysOutItsButtons) {
  Outcome r = ask("&type [query 'Delete?']\n&type [query 'Go on' maybe]\n",
                  {"dump Query " + path("q1.txt"), "click left Query#3", "dump Query " + path("q2.txt"),
                   "click left Query#4"},
                  "layout");
  std::string one = read("q1.txt"), two = read("q2.txt");
  EXPECT_NE(one.find("\"YES\" class button id 2"), std::string::npos) << one;
  EXPECT_NE(one.find("\"NO\" class button id 3"), std::string::npos) << one;
  EXPECT_EQ(one.find("class button id 4"), std::string::npos) << "no third button:\n" << one;
  EXPECT_NE(two.find("\"maybe\" class button id 4"), std::string::npos) << two;
  // Column 12 against column 17: NO sits 5 character cells right of YES.
  auto x = [](const std::string& dump, const std::string& label) {
    std::size_t at = dump.find("\"" + label + "\" class button");
    at = dump.find(" at ", at);
    return std::stoi(dump.substr(at + 4));
  };
  EXPECT_GT(x(one, "NO"), x(one, "YES"));
  EXPECT_GT(x(one, "YES"), 0);
}

// [RESPONSE] in a window: the typed answer comes back as data; "*NOINPUT*" shows the Pause form
// with the prompt and OK only; the menu that is the current source goes on after the question.
TEST_F(DxfQuestions, AResponseIsTypedInTheResponseForm) {
  Outcome r = ask("&type got=[response 'Name' ab]\n&type [response 'Wait' *NOINPUT*]\n&type done\n",
                  {"text Response#2 \"c;&type INJECTED\"", "click left Response#3", "dump Pause " + path("p.txt"),
                   "click left Pause#2"},
                  "rsp");
  EXPECT_TRUE(has(r, "\ngot=abc;&type INJECTED\n")) << r.output;
  EXPECT_FALSE(has(r, "\nINJECTED")) << r.output;
  EXPECT_TRUE(has(r, "\ndone\n")) << r.output;
  std::string pause = read("p.txt");
  EXPECT_NE(pause.find("\"Wait\" class static id 1"), std::string::npos) << pause;
  EXPECT_NE(pause.find("\"OK\" class button id 2"), std::string::npos) << pause;
  EXPECT_EQ(pause.find("class edit"), std::string::npos) << pause;
}

// A long question or pause prompt is cut to the form's widest line: the window holds its
// buttons (a wider line would push them out of the client area).
TEST_F(DxfQuestions, LongQuestionsKeepTheirButtonsInTheWindow) {
  const std::string question(300, 'W'), prompt = [] {
    std::string p;
    for (int i = 0; i < 200; ++i) p += "ab ";
    return p;
  }();
  Outcome r = ask("&type [query '" + question + "']\n&type [response '" + prompt + "' *NOINPUT*]\n",
                  {"dump Query " + path("q.txt"), "click left Query#2", "dump Pause " + path("p.txt"), "click left Pause#2"},
                  "long");
  EXPECT_TRUE(has(r, "\n.TRUE.\n")) << r.output;
  EXPECT_FALSE(has(r, "Assertion failed")) << r.output;
  // The right edge of a control against the client width of its window.
  auto number = [](const std::string& dump, std::size_t at, const char* word) {
    return std::stoi(dump.substr(dump.find(word, at) + std::string(word).size()));
  };
  auto inside = [&](const std::string& dump, const std::string& label) {
    const std::size_t window = dump.find("class DialogClass"), line = dump.find("\"" + label + "\" class button");
    if (window == std::string::npos || line == std::string::npos) return false;
    const std::size_t at = dump.find(" at ", line) + 4;
    return std::stoi(dump.substr(at)) + number(dump, at, " size ") <= number(dump, window, " client ");
  };
  const std::string q = read("q.txt"), p = read("p.txt");
  EXPECT_TRUE(inside(q, "YES")) << q;
  EXPECT_TRUE(inside(q, "NO")) << q;
  EXPECT_TRUE(inside(p, "OK")) << p;
}

// A response asked after a query starts afresh at its input field.
TEST_F(DxfQuestions, AResponseAfterAQueryTakesItsTypedText) {
  Outcome r = ask("&type [query 'Delete?']\n&type got=[response 'Name' ab]\n",
                  {"click left Query#3", "text Response#2 \"c\"", "click left Response#3"}, "after");
  EXPECT_TRUE(has(r, "\n.FALSE.\n")) << r.output;
  EXPECT_TRUE(has(r, "\ngot=abc\n")) << r.output;
}

// A question asked by a form's button: the form's record survives the question, and the form
// answers its next pick.
TEST_F(DxfQuestions, AQuestionFromAFormKeepsTheForm) {
  write("f.menu", "7\nName %n\n %b %c\n%n INPUT v 20 CHARACTER\n%b BUTTON Ask &type asked=[query 'Sure']\n"
                  "%c BUTTON Show &type v=[value v]\n");
  Outcome r = ask("&menu f.menu &form\n",
                  {"text Form#2 \"kept\"", "click left Form#3", "click left Query#2", "click left Form#4", "close Form"},
                  "fromform");
  EXPECT_TRUE(has(r, "\nasked=.TRUE.\n")) << r.output;
  EXPECT_TRUE(has(r, "\nv=kept\n")) << r.output;
}
}  // namespace

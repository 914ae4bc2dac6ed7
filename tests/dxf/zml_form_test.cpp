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
  void write(const std::string& name, const std::string& text) { std::ofstream((dir_ / name).string()) << text; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Runs dxfimport with the form file, the typed lines after "&menu f.menu &form" and the
  // window events.
  Outcome run(const std::string& form, const std::string& typed, const std::vector<std::string>& events,
              const std::string& cover, const std::string& before = "") {
    write("f.menu", "7\n" + form);
    std::string e;
    for (const std::string& l : events) e += l + "\n";
    write("events.txt", e);
    return ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), cover}, before + "&terminal 9999\n&menu f.menu &form\n" + typed,
                       {{"GAV_WIN32_SCRIPT", path("events.txt")}});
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

}  // namespace

// dxfimport's prompts answered through the interpreter: the prompt shown with ": ", command
// repetitions and statements in the typed answers, directives run before the command sees a
// line, and the end of standard input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfZml : public DxfWorkspace {};

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(DxfZml, TypedAnswersGoThroughTheInterpreter) {
  // A name that is no ZML variable is read from the environment.
  setenv("GAV_ZML_KIND", "points", 1);
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "sites"},
                      "(!roads!) arcs; wells %GAV_ZML_KIND%\n&nosuch\nend\ny\n");
  unsetenv("GAV_ZML_KIND");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("Enter the 1st layer and options: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ZML ERROR - Unrecognized directive :  &nosuch"), std::string::npos);
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Labels written."), std::string::npos);
  Outcome cov = gvdump({"coverage", "sites"});
  EXPECT_NE(cov.output.find("label 1 id 1 polygon 0 at 20 30"), std::string::npos) << cov.output;
}

TEST_F(DxfZml, DecisionsAndAssignmentsInTypedLines) {
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "decide"},
                      "&sv n = 2 + 3; &type %n%; &if %n% = 5 &then ROADS ARCS\n"
                      "&if 1 = 2 &then WELLS POINTS; &else ROADS ARCS\n"
                      "&select %n%; &when 4,5; &type five; &otherwise; WELLS POINTS; &end\n"
                      "&if 1 = 1 &then WELLS POINTS\n&goto somewhere\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  // A typed line: on its own line (piped answers are echoed after their prompt) or after it.
  auto typed = [&](const std::string& t) {
    return r.output.find("\n" + t + "\n") != std::string::npos ||
           r.output.find("options: " + t + "\n") != std::string::npos;
  };
  EXPECT_TRUE(typed("5")) << r.output;
  // The &ELSE branch offers ROADS a second time; the false branch's WELLS is never offered.
  EXPECT_NE(r.output.find("You already entered ROADS"), std::string::npos) << r.output;
  EXPECT_TRUE(typed("five")) << r.output;
  EXPECT_NE(r.output.find("&IF is valid in ZML files or between line delimiters only"), std::string::npos);
  EXPECT_NE(r.output.find("&GOTO is valid in ZML files only"), std::string::npos);
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" 0 Labels written."), std::string::npos) << r.output;
}

TEST_F(DxfZml, EndOfInputAtTheLayerPromptEnds) {
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "cut"}, "roads arcs\n");
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find("End of input at the layer prompt"), std::string::npos) << r.output;
  // The end-of-input text is delivered once; the prompt after it is the last one.
  EXPECT_EQ(count(r.output, "QUIT"), 1u) << r.output;
  EXPECT_LE(count(r.output, "layer and options: "), 3u) << r.output;
  EXPECT_FALSE(exists("cut"));
}

}  // namespace

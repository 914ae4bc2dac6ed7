// A GET function at dxfimport's layer prompt before any &TERMINAL: the interpreter refuses it
// with its message and shows no list; the line it stood in reaches the prompt empty.
#include <gtest/gtest.h>

#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfGet : public DxfWorkspace {};

TEST_F(DxfGet, AGetFunctionNeedsATerminal) {
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "picked"},
                      "[getcover -other]\nn\nroads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  const std::string refused = "Terminal type has not been set with the &TERMINAL directive";
  std::size_t count = 0;
  for (std::size_t at = r.output.find(refused); at != std::string::npos; at = r.output.find(refused, at + 1)) ++count;
  EXPECT_EQ(count, 1u) << r.output;
  // The refused call leaves an empty line, which the layer prompt refuses in its turn.
  EXPECT_NE(r.output.find("Character string expected."), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Error evaluating function"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Enter a cover name"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}

// Arguments are checked before the terminal: a refused argument gives its own message and no
// word about the terminal; a call whose arguments are right is refused for want of a terminal.
TEST_F(DxfGet, ArgumentsAreCheckedBeforeTheTerminal) {
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "checked"},
                      "[getcover * -bogus]\nn\n[getdatalayer]\nn\n[getitem nosuch -polygon]\nn\n"
                      "roads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("Argument  >> -bogus <<  invalid, function GETCOVER"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Invalid number of arguments, function GETDATALAYER"), std::string::npos) << r.output;
  const std::string refused = "Terminal type has not been set with the &TERMINAL directive";
  std::size_t at = r.output.find(refused);
  ASSERT_NE(at, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(refused, at + 1), std::string::npos) << r.output;
  EXPECT_GT(at, r.output.find("function GETDATALAYER")) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}

}  // namespace
